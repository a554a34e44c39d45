// The Steam binding: when the game file names a Steam application, the application id file is
// written beside the executable, the client library (Steam_Api.h) is loaded and its entry
// points bound, the API is started, the service interfaces are fetched and the service modules
// (stats and leaderboards, cloud files, screenshots, overlay and friends, workshop items) come
// up. Steam_Tick delivers the library's callbacks once per step; Steam_Shutdown takes it all
// down again.
//
// States: off (no application id) -> loaded -> initialised -> shut down. A failed start-up is
// remembered and never retried; after a shutdown a later Steam_Init (a game switch) starts the
// binding anew. Every log line goes to the debug console. Main thread only.
#pragma once

#include "steam/Steam_Api.h"

#include <cstdint>
#include <string>

// The eleven entry points, bound by name in this order.
struct SteamEntryPoints {
    SteamAPI_Init_t Init = nullptr; // bound, never called
    SteamAPI_InitSafe_t InitSafe = nullptr;
    SteamClient_t Client = nullptr;
    SteamAPI_RunCallbacks_t RunCallbacks = nullptr;
    SteamAPI_Shutdown_t Shutdown = nullptr;
    SteamAPI_GetHSteamUser_t GetHSteamUser = nullptr;
    SteamAPI_GetHSteamPipe_t GetHSteamPipe = nullptr;
    SteamAPI_RegisterCallback_t RegisterCallback = nullptr;
    SteamAPI_UnregisterCallback_t UnregisterCallback = nullptr;
    SteamAPI_RegisterCallResult_t RegisterCallResult = nullptr;
    SteamAPI_UnregisterCallResult_t UnregisterCallResult = nullptr;
};
constexpr int STEAM_ENTRY_POINT_COUNT = 11;

// The twenty interfaces, in record order (the fetch asks in another order). Null until fetched;
// an interface the fetch did not obtain stays null, and every operation that needs it answers
// its off value.
struct SteamInterfaces {
    ISteamUser* user = nullptr;
    ISteamFriends* friends = nullptr;
    ISteamUtils* utils = nullptr;
    void* matchmaking = nullptr;
    ISteamUserStats* userStats = nullptr;
    ISteamApps* apps = nullptr;
    void* matchmakingServers = nullptr;
    void* networking = nullptr;
    ISteamRemoteStorage* remoteStorage = nullptr;
    ISteamScreenshots* screenshots = nullptr;
    void* http = nullptr;
    void* unifiedMessages = nullptr;
    void* controller = nullptr;
    ISteamUGC* ugc = nullptr;
    void* appList = nullptr;
    void* music = nullptr;
    void* musicRemote = nullptr;
    void* htmlSurface = nullptr;
    void* inventory = nullptr;
    void* video = nullptr;

    void Clear() { *this = SteamInterfaces{}; }
    // Asks the client for every interface in the fetch order; the first one missing ends the
    // fetch (false), leaving the later ones null. False too without a client interface.
    bool Fetch(const SteamEntryPoints& entry);
};

// The start-up, run by the Steam family's registration before the names are registered;
// `appId` is the game file header's Steam application id (0 or less: Steam stays off and
// nothing is logged).
void Steam_Init(int32_t appId);
// Loads the library (the executable's folder first, then the system's search) and binds its
// entry points, the interface-version entry first. False with the failure message set.
bool LoadSteamLib();
bool SteamLib_BindEntryPoints();
// Frees the library when one is held.
void SteamLib_Unload();

bool Steam_IsInitialised();
// Once per step, after the network step: delivers the library's callbacks and call results,
// then stores changed stats. Nothing while Steam is off.
void Steam_Tick();
// At program end (and before a game switch restarts the program): settles every request
// still waiting for an answer, shuts the modules down, stops the API and unloads the library.
// Nothing while Steam is off.
void Steam_Shutdown();
// The warning-message hook handed to the client interface: the text on the debug console.
void Steam_WarningHook(int severity, const char* text);

// The bound entry points and the fetched interfaces (valid while initialised).
const SteamEntryPoints& Steam_Entry();
const SteamInterfaces& Steam_Api();

// The failure message of the last start-up (null when none) and whether a start-up failed.
const char* Steam_FailureMessage();
bool Steam_StartupFailed();
// Forgets a failed start-up and everything the binding holds (tests only; Steam must be off).
void Steam_ResetForTests();
