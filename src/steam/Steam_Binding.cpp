/*
 * Starts, runs and stops the Steam client library for the rest of the program, keeping one
 * process-wide state and one table of service pointers. Steam_Init writes the app id file, opens
 * the library, checks its interface text, binds its functions, then fetches the services and
 * starts the feature modules. Steam_Tick delivers callbacks until Steam_Shutdown settles pending
 * requests and undoes the start. A failed start unloads the library and is remembered, so later
 * Steam_Init calls return at once.
 */
#include "steam/Steam_Binding.h"

#include "core/Console_Output.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"
#include "steam/Steam_Callbacks.h"
#include "steam/Steam_Friends.h"
#include "steam/Steam_Hooks.h"
#include "steam/Steam_RemoteStorage.h"
#include "steam/Steam_UGC.h"
#include "steam/Steam_UserStats.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

// At most one of initialised and startupFailed is true, because Steam_Init refuses to run once
// either is set.
struct SteamBindingState {
    bool initialised = false;
    bool startupFailed = false;
    const char* failureMessage = nullptr;
    void* module = nullptr;
    SteamEntryPoints entry;
};

SteamBindingState s_steamBinding;
SteamInterfaces s_steamInterfaces;

constexpr char kSteamLoadFailure[] = "Error loading libsteam_api.so";
constexpr char kSteamBindFailure[] = "Failed to find steam api functions";
constexpr char kSteamInitSafeFailure[] = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";

// The folder of the executable, without a trailing separator ("." when it is not known).
std::string SteamBinding_ExecutableFolder() {
    const std::string path = Steam_Hooks().executablePath != nullptr ? Steam_Hooks().executablePath() : std::string();
    const std::string folder = Filename_Dir(path.c_str());
    return folder.empty() ? std::string(".") : folder;
}

const char* SteamBinding_DlErrorText() {
    const char* text = dlerror();
    return text != nullptr ? text : "";
}

// Steam's convention is a steam_appid.txt holding just the decimal id: 480 gives three bytes and
// no newline. When the file cannot be opened, Steam_Init still carries on.
void SteamBinding_WriteAppIdFile(int32_t appId) {
    const std::string path = SteamBinding_ExecutableFolder() + "/steam_appid.txt";
    g_DebugConsole->Output("steamfile:%s\n", path.c_str());
    std::FILE* file = LoadSave_fopen(path.c_str(), "wb");
    if (file == nullptr) {
        g_DebugConsole->Output("Failed to open %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "%d", appId);
    std::fclose(file);
}

// Looks one symbol up; a missing one is logged with errno and the loader's text.
void* SteamBinding_FindEntry(const char* name) {
    // Drops any older loader error and errno value, so that what is logged below belongs to this
    // lookup.
    dlerror();
    errno = 0;
    void* symbol = dlsym(s_steamBinding.module, name);
    if (symbol == nullptr) {
        const int error = errno;
        g_DebugConsole->Output("ERROR: Failed to find function %s error %d\n", name, error);
        g_DebugConsole->Output("%s\n", SteamBinding_DlErrorText());
    }
    return symbol;
}

// Function is deduced from the slot, so the slot's declared type alone decides the signature;
// dlsym knows only the name and cannot check it. A missing symbol leaves the slot null.
template <typename Function>
bool SteamBinding_Bind(Function& slot, const char* name) {
    slot = reinterpret_cast<Function>(SteamBinding_FindEntry(name));
    return slot != nullptr;
}

// Runs before initialised is set, so Steam_IsInitialised still answers false during these calls.
// Steam_Shutdown stops the modules in this same order, not in reverse.
void SteamBinding_StartModules() {
    g_DebugConsole->Output("Steam - Steam_UserStats_Init()\n");
    SteamStats_Init();
    g_DebugConsole->Output("Steam - Steam_RemoteStorage_Init()\n");
    SteamRemoteStorage_Init();
    g_DebugConsole->Output("Steam - Steam_Screenshots_Init()\n");
    SteamScreenshots_Init();
    g_DebugConsole->Output("Steam - Steam_Friends_Init()\n");
    SteamFriends_Init();
    g_DebugConsole->Output("Steam - Steam_UGC_Init()\n");
    SteamUGC_Init();
}

// Makes the failure final: startupFailed blocks later Steam_Init calls until Steam_ResetForTests.
// failureMessage points at a constant of this program, so it stays readable after the unload.
void SteamBinding_Fail() {
    s_steamBinding.startupFailed = true;
    if (s_steamBinding.failureMessage != nullptr) {
        g_DebugConsole->Output("SteamInit failed: %s\n", s_steamBinding.failureMessage);
    } else {
        g_DebugConsole->Output("SteamInit failed with no msg\n");
    }
    SteamLib_Unload();
}

} // namespace

// The && chain stops at the first null and the pointers after it keep their former values, so
// Steam_Init calls Clear beforehand. With no user stats service, for example, user to
// matchmakingServers are set, userStats is null and apps to video are untouched. A role the
// program never calls can end the fetch as well.
bool SteamInterfaces::Fetch(const SteamEntryPoints& entry) {
    ISteamClient* client = entry.Client != nullptr ? entry.Client() : nullptr;
    if (client == nullptr) return false;
    const HSteamUser u = entry.GetHSteamUser();
    const HSteamPipe p = entry.GetHSteamPipe();
    // Each pointer is kept as it arrives; the first missing one ends the fetch.
    return (user = client->GetISteamUser(u, p, STEAMUSER_INTERFACE_VERSION)) != nullptr &&
           (friends = client->GetISteamFriends(u, p, STEAMFRIENDS_INTERFACE_VERSION)) != nullptr &&
           (utils = client->GetISteamUtils(p, STEAMUTILS_INTERFACE_VERSION)) != nullptr &&
           (matchmaking = client->GetISteamMatchmaking(u, p, STEAMMATCHMAKING_INTERFACE_VERSION)) != nullptr &&
           (matchmakingServers =
                client->GetISteamMatchmakingServers(u, p, STEAMMATCHMAKINGSERVERS_INTERFACE_VERSION)) != nullptr &&
           (userStats = client->GetISteamUserStats(u, p, STEAMUSERSTATS_INTERFACE_VERSION)) != nullptr &&
           (apps = client->GetISteamApps(u, p, STEAMAPPS_INTERFACE_VERSION)) != nullptr &&
           (networking = client->GetISteamNetworking(u, p, STEAMNETWORKING_INTERFACE_VERSION)) != nullptr &&
           (remoteStorage = client->GetISteamRemoteStorage(u, p, STEAMREMOTESTORAGE_INTERFACE_VERSION)) != nullptr &&
           (screenshots = client->GetISteamScreenshots(u, p, STEAMSCREENSHOTS_INTERFACE_VERSION)) != nullptr &&
           (http = client->GetISteamHTTP(u, p, STEAMHTTP_INTERFACE_VERSION)) != nullptr &&
           (unifiedMessages = client->GetISteamUnifiedMessages(u, p, STEAMUNIFIEDMESSAGES_INTERFACE_VERSION)) !=
               nullptr &&
           (controller = client->GetISteamController(u, p, STEAMCONTROLLER_INTERFACE_VERSION)) != nullptr &&
           (ugc = client->GetISteamUGC(u, p, STEAMUGC_INTERFACE_VERSION)) != nullptr &&
           (appList = client->GetISteamAppList(u, p, STEAMAPPLIST_INTERFACE_VERSION)) != nullptr &&
           (music = client->GetISteamMusic(u, p, STEAMMUSIC_INTERFACE_VERSION)) != nullptr &&
           (musicRemote = client->GetISteamMusicRemote(u, p, STEAMMUSICREMOTE_INTERFACE_VERSION)) != nullptr &&
           (htmlSurface = client->GetISteamHTMLSurface(u, p, STEAMHTMLSURFACE_INTERFACE_VERSION)) != nullptr &&
           (inventory = client->GetISteamInventory(u, p, STEAMINVENTORY_INTERFACE_VERSION)) != nullptr &&
           (video = client->GetISteamVideo(u, p, STEAMVIDEO_INTERFACE_V)) != nullptr;
}

// Both ways of failing set failureMessage. After a failed bind the library is still open, so the
// caller must follow with SteamLib_Unload, as Steam_Init does through SteamBinding_Fail.
bool LoadSteamLib() {
    // The executable's folder first; otherwise the system's own search.
    const std::string beside = SteamBinding_ExecutableFolder() + "/" + STEAM_LIBRARY_NAME;
    const char* path = File_Exists(beside.c_str()) ? beside.c_str() : STEAM_LIBRARY_NAME;
    dlerror();
    errno = 0;
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here and
    // not in a later call.
    s_steamBinding.module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (s_steamBinding.module == nullptr) {
        const int error = errno;
        g_DebugConsole->Output("ERROR: Failed to load %s error %d\n", STEAM_LIBRARY_NAME, error);
        g_DebugConsole->Output("%s\n", SteamBinding_DlErrorText());
        s_steamBinding.failureMessage = kSteamLoadFailure;
        return false;
    }
    if (!SteamLib_BindEntryPoints()) {
        s_steamBinding.failureMessage = kSteamBindFailure;
        return false;
    }
    return true;
}

bool SteamLib_BindEntryPoints() {
    // A library that does not name our interface is never called through it: its layouts are
    // unknown, so nothing else is even looked up.
    SteamAPI_InterfaceVersion_t version = nullptr;
    if (!SteamBinding_Bind(version, STEAM_INTERFACE_VERSION_ENTRY)) return false;
    const char* served = version();
    // The sizeof counts the terminator, 23 characters plus 1, so 24 bytes are compared and the
    // match must be exact: RunnerSteamInterface0012 agrees on the first 23 and is refused at the
    // 24th.
    if (served == nullptr || std::strncmp(served, STEAM_RUNNER_INTERFACE, sizeof STEAM_RUNNER_INTERFACE) != 0) {
        g_DebugConsole->Output("ERROR: %s serves interface %.64s, expected %s\n", STEAM_LIBRARY_NAME,
                               served != nullptr ? served : "(none)", STEAM_RUNNER_INTERFACE);
        return false;
    }
    SteamEntryPoints& e = s_steamBinding.entry;
    // Unlike &&, &= evaluates its right side even when all is already false, so one run logs each
    // missing entry.
    bool all = true;
    all &= SteamBinding_Bind(e.Init, "SteamAPI_Init");
    all &= SteamBinding_Bind(e.InitSafe, "SteamAPI_InitSafe");
    all &= SteamBinding_Bind(e.Client, "SteamClient");
    all &= SteamBinding_Bind(e.RunCallbacks, "SteamAPI_RunCallbacks");
    all &= SteamBinding_Bind(e.Shutdown, "SteamAPI_Shutdown");
    all &= SteamBinding_Bind(e.GetHSteamUser, "SteamAPI_GetHSteamUser");
    all &= SteamBinding_Bind(e.GetHSteamPipe, "SteamAPI_GetHSteamPipe");
    all &= SteamBinding_Bind(e.RegisterCallback, "SteamAPI_RegisterCallback");
    all &= SteamBinding_Bind(e.UnregisterCallback, "SteamAPI_UnregisterCallback");
    all &= SteamBinding_Bind(e.RegisterCallResult, "SteamAPI_RegisterCallResult");
    all &= SteamBinding_Bind(e.UnregisterCallResult, "SteamAPI_UnregisterCallResult");
    return all;
}

// Resets the entries along with the handle, since their addresses lie in the closed library. A
// repeated call closes nothing.
void SteamLib_Unload() {
    if (s_steamBinding.module != nullptr) dlclose(s_steamBinding.module);
    s_steamBinding.module = nullptr;
    s_steamBinding.entry = SteamEntryPoints{};
}

void Steam_Init(int32_t appId) {
    if (s_steamBinding.initialised || s_steamBinding.startupFailed) {
        g_DebugConsole->Output("Steam already initialised\n");
        return;
    }
    // Leaves both flags unset, so a later call with a positive id can still start Steam.
    if (appId <= 0) return;

    SteamBinding_WriteAppIdFile(appId);
    g_DebugConsole->Output("Steam_Init\n");
    s_steamBinding.failureMessage = nullptr;
    if (!LoadSteamLib()) {
        g_DebugConsole->Output("Failed LoadSteamLib() call: %s\n", s_steamBinding.failureMessage);
        SteamBinding_Fail();
        return;
    }

    g_DebugConsole->Output("Steam - SteamAPI_InitSafe\n");
    const bool started = s_steamBinding.entry.InitSafe();
    if (started) {
        s_steamInterfaces.Clear();
        s_steamInterfaces.Fetch(s_steamBinding.entry);
        g_DebugConsole->Output("Steam - SteamClient()->SetWarningMessageHook()\n");
        if (ISteamClient* client = s_steamBinding.entry.Client()) client->SetWarningMessageHook(Steam_WarningHook);
        SteamBinding_StartModules();
        s_steamBinding.initialised = true;
        g_DebugConsole->Output("g_bSteamInitialised being set to true");
    } else {
        g_DebugConsole->Output("SteamAPI_InitSafe() failed\n");
        s_steamBinding.failureMessage = kSteamInitSafeFailure;
    }

    g_DebugConsole->Output("Steam_Init\n");
    if (started) {
        g_DebugConsole->Output("LoadSteamLib and _steamInit both ok\n");
        return;
    }
    SteamBinding_Fail();
}

bool Steam_IsInitialised() {
    return s_steamBinding.initialised;
}

// Callbacks run before the store, so stats changed by an answer arriving now can go out in the
// same tick.
void Steam_Tick() {
    if (!s_steamBinding.initialised) return;
    s_steamBinding.entry.RunCallbacks();
    SteamStats_StoreIfChanged();
}

// The modules stop while the entries and interfaces are still in place. Clear precedes the unload
// because the service pointers come from the library. startupFailed stays false, so Steam_Init may
// start again afterwards.
void Steam_Shutdown() {
    if (!s_steamBinding.initialised) return;
    g_DebugConsole->Output("Steam_Shutdown\n");
    // Answers that have not come by now never will: what waits on them is settled first.
    SteamRequests_AbandonAll();
    SteamStats_Shutdown();
    SteamRemoteStorage_Shutdown();
    SteamScreenshots_Shutdown();
    SteamFriends_Shutdown();
    SteamUGC_Shutdown();
    s_steamBinding.entry.Shutdown();
    s_steamBinding.initialised = false;
    s_steamInterfaces.Clear();
    SteamLib_Unload();
}

// The library's text is an argument, not the format, so a percent sign in it prints as is.
void Steam_WarningHook(int, const char* text) {
    g_DebugConsole->Output("%s", text != nullptr ? text : "");
}

// A live reference: unloading resets the slots behind it, so an entry copied out earlier must not
// be called afterwards.
const SteamEntryPoints& Steam_Entry() {
    return s_steamBinding.entry;
}

const SteamInterfaces& Steam_Api() {
    return s_steamInterfaces;
}

// Null before any failure and after a successful start, so callers must test it.
const char* Steam_FailureMessage() {
    return s_steamBinding.failureMessage;
}

bool Steam_StartupFailed() {
    return s_steamBinding.startupFailed;
}

// The second unload covers a library opened by LoadSteamLib without Steam_Init, where
// Steam_Shutdown returns early. It has to precede the state reset, which would otherwise lose the
// handle.
void Steam_ResetForTests() {
    Steam_Shutdown();
    SteamLib_Unload();
    s_steamBinding = SteamBindingState{};
    s_steamInterfaces.Clear();
}
