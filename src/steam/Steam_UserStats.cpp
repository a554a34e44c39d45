// Stats and achievements; the leaderboards live in Steam_Leaderboards.cpp.
#include "steam/Steam_UserStats.h"

#include "core/Console_Output.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Callbacks.h"
#include "steam/Steam_Leaderboards.h"

namespace {

// Raised only by a successful OnUserStatsReceived; until then SteamStats_ReadyInterface hides the
// interface from the setters and getters.
bool s_steamStatsReady = false;
// Raised by accepted changes and by a reset, lowered once StoreStats takes the request.
bool s_steamStatsChanged = false;

// Only notices about this game count.
bool SteamStats_ForThisGame(uint64_t gameId) {
    ISteamUtils* utils = Steam_Api().utils;
    // A game id is 64 bits wide and equals the app id only when its upper parts are zero, hence
    // the widening of the app id and not a narrowing of the game id.
    return utils != nullptr && gameId == static_cast<uint64_t>(utils->GetAppID());
}

// Receives Steam's stats notices for as long as the object lives: its CCallback members register
// when constructed and unregister when destroyed. They hold a pointer to the object, so it is kept
// on the heap at a fixed address and is not copied.
class UserStatCallbacks {
public:
    UserStatCallbacks()
        : stored_(this, &UserStatCallbacks::OnUserStatsStored),
          achievementStored_(this, &UserStatCallbacks::OnUserAchievementStored),
          received_(this, &UserStatCallbacks::OnUserStatsReceived) {}

    void OnUserStatsStored(UserStatsStored_t* result) {
        if (!SteamStats_ForThisGame(result->gameId)) return;
        if (result->result == STEAM_RESULT_OK)
            g_DebugConsole->Output("StoreStats - success\n");
        else if (result->result == STEAM_RESULT_INVALID_PARAM)
            g_DebugConsole->Output("StoreStats - some failed to validate\n");
        else
            g_DebugConsole->Output("Error storing stats\n");
    }
    void OnUserAchievementStored(UserAchievementStored_t* result) {
        if (SteamStats_ForThisGame(result->gameId)) g_DebugConsole->Output("achievement store SUCCESS\n");
    }
    void OnUserStatsReceived(UserStatsReceived_t* result) {
        if (!SteamStats_ForThisGame(result->gameId)) return;
        if (result->result == STEAM_RESULT_OK) {
            g_DebugConsole->Output("Received stats and achievements from Steam\n");
            s_steamStatsReady = true;
        } else {
            // The ready flag is not touched, so after a failed first request the setters and
            // getters go on answering 0.
            g_DebugConsole->Output("RequestStats - failed: %d\n", result->result);
        }
    }

private:
    CCallback<UserStatCallbacks, UserStatsStored_t> stored_;
    CCallback<UserStatCallbacks, UserAchievementStored_t> achievementStored_;
    CCallback<UserStatCallbacks, UserStatsReceived_t> received_;
};

UserStatCallbacks* s_userStatCallbacks = nullptr;

// The interface while stats are ready, else null.
ISteamUserStats* SteamStats_ReadyInterface() {
    // Folds "not ready" and "no interface" into one null, so callers need a single check.
    return s_steamStatsReady ? Steam_Api().userStats : nullptr;
}

// A setter's answer; a change Steam accepted is stored at the next step.
int32_t SteamStats_Changed(bool accepted) {
    // A refusal does not lower the flag, since an earlier accepted change may still be waiting to
    // be stored.
    if (accepted) s_steamStatsChanged = true;
    return accepted ? 1 : 0;
}

} // namespace

void SteamStats_Init() {
    // Makes a repeated start harmless: the old callbacks unregister before new ones exist, so no
    // notice is handled twice.
    delete s_userStatCallbacks;
    s_userStatCallbacks = new UserStatCallbacks();
    Leaderboards_Start();
    s_steamStatsReady = false;
    s_steamStatsChanged = false;
    // Comes last. The callbacks must be registered before the answer can arrive, and the flags
    // must be lowered before it raises one of them.
    if (ISteamUserStats* stats = Steam_Api().userStats) stats->RequestCurrentStats();
}

void SteamStats_Shutdown() {
    delete s_userStatCallbacks;
    s_userStatCallbacks = nullptr;
    Leaderboards_Stop();
    s_steamStatsReady = false;
    // A change not yet stored is forgotten here; only a SteamStats_StoreIfChanged before the
    // shutdown sends it.
    s_steamStatsChanged = false;
}

void SteamStats_StoreIfChanged() {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    if (stats == nullptr || !s_steamStatsChanged) return;
    g_DebugConsole->Output("StoreStats called\n");
    // When StoreStats answers false the flag stays up and the next step tries again; when it
    // answers true, steps without new changes send nothing.
    s_steamStatsChanged = !stats->StoreStats();
}

bool SteamStats_Ready() {
    return s_steamStatsReady;
}

int32_t SteamStats_SetAchievement(const char* name) {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    return stats != nullptr ? SteamStats_Changed(stats->SetAchievement(name)) : 0;
}

int32_t SteamStats_GetAchievement(const char* name) {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    bool achieved = false;
    // Answers 1 only when the lookup succeeded and the achievement is unlocked; an unknown name
    // and a locked achievement both give 0.
    return stats != nullptr && stats->GetAchievement(name, &achieved) && achieved ? 1 : 0;
}

int32_t SteamStats_ClearAchievement(const char* name) {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    return stats != nullptr ? SteamStats_Changed(stats->ClearAchievement(name)) : 0;
}

int32_t SteamStats_SetStatInt(const char* name, int32_t value) {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    return stats != nullptr ? SteamStats_Changed(stats->SetStat(name, value)) : 0;
}

int32_t SteamStats_SetStatFloat(const char* name, double value) {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    // The cast selects the float overload of SetStat and limits the value to float precision:
    // 16777217 is stored as 16777216.
    return stats != nullptr ? SteamStats_Changed(stats->SetStat(name, static_cast<float>(value))) : 0;
}

int32_t SteamStats_SetAvgRate(const char* name, double count, double length) {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    // Only the count is narrowed to float; Steam takes the session length as a double.
    return stats != nullptr ? SteamStats_Changed(stats->UpdateAvgRateStat(name, static_cast<float>(count), length)) : 0;
}

int32_t SteamStats_GetStatInt(const char* name) {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    int32_t value = 0;
    // A failed lookup gives 0, which a caller cannot tell from a stat whose value is 0.
    return stats != nullptr && stats->GetStat(name, &value) ? value : 0;
}

double SteamStats_GetStatFloat(const char* name) {
    ISteamUserStats* stats = SteamStats_ReadyInterface();
    float value = 0;
    return stats != nullptr && stats->GetStat(name, &value) ? value : 0.0;
}

void SteamStats_ResetAll(bool achievementsToo) {
    // Takes the interface directly, so a reset can be requested before the current stats have
    // arrived.
    ISteamUserStats* stats = Steam_Api().userStats;
    if (stats == nullptr) return;
    stats->ResetAllStats(achievementsToo);
    // The store still goes through SteamStats_StoreIfChanged, so a reset made before the stats are
    // ready waits until they are.
    s_steamStatsChanged = true;
}
