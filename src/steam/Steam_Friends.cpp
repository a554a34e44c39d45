/*
 * Keeps two listener objects, one for the overlay notice and one for the screenshot notice, which
 * exist from their Init call to their Shutdown call. Their handlers record what Steam reported in
 * a flag while the library runs its callbacks, and the game polls those flags later. The remaining
 * functions call the Steam interfaces directly and return a failure value when the interface
 * pointer is null.
 */
#include "steam/Steam_Friends.h"

#include "core/Console_Output.h"
#include "ds/Async_Requests.h"
#include "ds/DS_Map.h"
#include "platform/File_SaveArea.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Callbacks.h"
#include "steam/Steam_Text.h"

#include <iterator>
#include <string>

namespace {

constexpr size_t kFriendsPersonaNameSize = 128;
const char* const kSteamOverlayDialogs[] = {"Friends",  "Community",         "Players",
                                            "Settings", "OfficialGameGroup", "Achievements"};

class CSteamFriendsCallbacks {
public:
    CSteamFriendsCallbacks() : overlay_(this, &CSteamFriendsCallbacks::OnGameOverlayActivated) {}

    void OnGameOverlayActivated(GameOverlayActivated_t* notice) {
        overlayActive = notice->active != 0;
        g_DebugConsole->Output(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }

    bool overlayActive = false;

private:
    // Declared after the flag, so the flag is initialised before the registration and the
    // registration ends before the flag goes away.
    CCallback<CSteamFriendsCallbacks, GameOverlayActivated_t> overlay_;
};

class ScreenshotCallbacks {
public:
    ScreenshotCallbacks() : requested_(this, &ScreenshotCallbacks::OnScreenshotRequested) {}

    void OnScreenshotRequested(ScreenshotRequested_t*) { requested = true; }

    bool requested = false;

private:
    CCallback<ScreenshotCallbacks, ScreenshotRequested_t> requested_;
};

CSteamFriendsCallbacks* s_steamFriendsCallbacks = nullptr;
ScreenshotCallbacks* s_screenshotCallbacks = nullptr;

} // namespace

void SteamFriends_Init() {
    // A repeated Init first unregisters the old listener; the overlay then counts as hidden until
    // the next notice.
    delete s_steamFriendsCallbacks;
    s_steamFriendsCallbacks = new CSteamFriendsCallbacks();
}

void SteamFriends_Shutdown() {
    delete s_steamFriendsCallbacks;
    s_steamFriendsCallbacks = nullptr;
}

void SteamScreenshots_Init() {
    delete s_screenshotCallbacks;
    // Listening starts before the hook is switched on, so a request that follows the hook finds
    // its handler.
    s_screenshotCallbacks = new ScreenshotCallbacks();
    // Steam asks the game for its screenshots instead of taking its own.
    if (ISteamScreenshots* screenshots = Steam_Api().screenshots) screenshots->HookScreenshots(true);
}

void SteamScreenshots_Shutdown() {
    delete s_screenshotCallbacks;
    s_screenshotCallbacks = nullptr;
}

int32_t SteamFriends_ActivateOverlay(int32_t index) {
    ISteamFriends* friends = Steam_Api().friends;
    // The unsigned cast turns negative indexes away as well: -1 becomes 4294967295, which is not
    // below 6.
    if (friends == nullptr || static_cast<uint32_t>(index) >= std::size(kSteamOverlayDialogs)) return 0;
    friends->ActivateGameOverlay(kSteamOverlayDialogs[index]);
    return 1;
}

bool SteamFriends_OverlayActive() {
    return s_steamFriendsCallbacks != nullptr && s_steamFriendsCallbacks->overlayActive;
}

int32_t SteamFriends_RequestPersonaName(CSteamID user) {
    ISteamFriends* friends = Steam_Api().friends;
    if (friends == nullptr) return 0;
    // True means Steam still has to fetch the name: the caller gets an id, but no event is posted
    // for it here.
    if (friends->RequestUserInformation(user, true)) return Async_TakeRequestId();
    const std::string name = Steam_Text(friends->GetFriendPersonaName(user), kFriendsPersonaNameSize);
    const int32_t id = Async_TakeRequestId();
    const int32_t map = DS_MapCreate();
    DS_MapAddReal(map, "id", id);
    DS_MapAddString(map, "event_type", "user_persona_name");
    DS_MapAddString(map, "persona_name", name.c_str());
    DS_MapAddInt64(map, "steamid", static_cast<int64_t>(user));
    Async_PostEvent(map, STEAM_ASYNC_EVENT);
    return id;
}

double SteamScreenshots_Send(const char* file, int32_t width, int32_t height) {
    ISteamScreenshots* screenshots = Steam_Api().screenshots;
    if (screenshots == nullptr) return -1;
    std::string path;
    if (LoadSave_SaveFileExists(file))
        path = LoadSave_SavePath(file);
    else if (LoadSave_BundleFileExists(file))
        path = LoadSave_BundlePath(file);
    if (path.empty()) {
        g_DebugConsole->Output("steam_send_screenshot: failed to find file %s\n", file);
        return -1;
    }
    return screenshots->AddScreenshotToLibrary(path.c_str(), nullptr, width, height);
}

bool SteamScreenshots_TakeRequest() {
    if (s_screenshotCallbacks == nullptr || !s_screenshotCallbacks->requested) return false;
    // Clearing the flag makes several requests between two polls count as one.
    s_screenshotCallbacks->requested = false;
    return true;
}
