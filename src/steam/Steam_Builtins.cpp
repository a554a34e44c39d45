// The steam_* built-ins of the overlay, user and application queries, cloud files, screenshots,
// stats and leaderboards. Each checks that Steam is on (SteamBuiltin_On), reads its arguments
// and calls its module.
#include "steam/Steam_Builtins.h"

#include "core/Function_Table.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_BuiltinSupport.h"
#include "steam/Steam_Friends.h"
#include "steam/Steam_RemoteStorage.h"
#include "steam/Steam_Text.h"
#include "steam/Steam_UserStats.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Both limits are handed to Steam_Text with the text the library returned. The larger one serves
// the single current language as well as the list of available ones.
constexpr size_t kBuiltinPersonaNameSize = 128;
constexpr size_t kBuiltinLanguagesSize = 4096;

// Scripts get a number, not a boolean. Together with the off value -1 this gives most yes/no
// built-ins three answers: 1 for yes, 0 for no, -1 when Steam or a needed interface is missing.
void SteamBuiltin_SetFlag(RValue& result, bool on) {
    RValue_SetReal(result, on ? 1 : 0);
}

// The text goes over as a zero-terminated string, so it ends at its first zero byte: a string
// holding "ab", a zero byte and "cd" arrives as "ab".
void SteamBuiltin_SetText(RValue& result, const std::string& text) {
    RValue_SetString(result, text.c_str());
}

// ---- overlay, persona, user and application ----------------------------------------------------

BUILTIN_ROUTINE(F_SteamActivateOverlay) {
    // With STEAM_NEEDS_NOTHING the check only asks whether Steam is initialised. No interface is
    // tested here, so a missing one is left to the module being called.
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_NOTHING)) return;
    RValue_SetReal(result, SteamFriends_ActivateOverlay(SteamArgs{argc, args}.Int(0)));
}

BUILTIN_ROUTINE(F_SteamIsOverlayEnabled) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_NOTHING)) return;
    ISteamUtils* utils = Steam_Api().utils;
    // The interface is tested here and not through the needs mask, so a missing utils interface
    // answers 0 while -1 is kept for Steam being off. The null test must stay on the left of the
    // &&, or the call would go through a null pointer.
    SteamBuiltin_SetFlag(result, utils != nullptr && utils->IsOverlayEnabled());
}

BUILTIN_ROUTINE(F_SteamIsOverlayActivated) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_NOTHING)) return;
    SteamBuiltin_SetFlag(result, SteamFriends_OverlayActive());
}

BUILTIN_ROUTINE(F_SteamGetPersonaName) {
    if (!SteamBuiltin_On(result, SteamOff::Empty, STEAM_NEEDS_NOTHING)) return;
    ISteamFriends* friends = Steam_Api().friends;
    // There are two fallbacks: an initialised Steam without the friends interface answers
    // "Unknown", while Steam being off has already answered the empty string above.
    SteamBuiltin_SetText(result, friends != nullptr ? Steam_Text(friends->GetPersonaName(), kBuiltinPersonaNameSize)
                                                    : "Unknown");
}

BUILTIN_ROUTINE(F_SteamInitialised) {
    // This one skips SteamBuiltin_On on purpose of its answer: being off is a plain 0 here, so a
    // script can test the result directly without meeting -1.
    SteamBuiltin_SetFlag(result, Steam_IsInitialised());
}

BUILTIN_ROUTINE(F_SteamIsScreenshotRequested) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_NOTHING)) return;
    SteamBuiltin_SetFlag(result, SteamScreenshots_TakeRequest());
}

BUILTIN_ROUTINE(F_SteamSendScreenshot) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_SCREENSHOTS)) return;
    const SteamArgs a{argc, args};
    // Arguments the script left out read as "" and 0, so a short call still reaches the module
    // with those values and is not stopped here.
    RValue_SetReal(result, SteamScreenshots_Send(a.Text(0), a.Int(1), a.Int(2)));
}

BUILTIN_ROUTINE(F_SteamIsUserLoggedOn) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_USER)) return;
    // The pointer is used without a null test because STEAM_NEEDS_USER in the check above has
    // already proved it. Where a built-in uses an interface directly like this, the mask and the
    // pointer must name the same interface; changing one without the other brings back a possible
    // null call.
    SteamBuiltin_SetFlag(result, Steam_Api().user->BLoggedOn());
}

BUILTIN_ROUTINE(F_SteamGetUserSteamId) {
    if (!SteamBuiltin_On(result, SteamOff::Int64MinusOne, STEAM_NEEDS_USER)) return;
    // The id is returned as a 64-bit integer because a real cannot hold it exactly. Ids of
    // ordinary accounts start around 76561197960265728, which is above 2^53, and doubles of that
    // size are 16 apart, so neighbouring users would collapse into one number.
    SteamBuiltin_SetInt64(result, static_cast<int64_t>(Steam_Api().user->GetSteamID()));
}

BUILTIN_ROUTINE(F_SteamGetUserAccountId) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_USER)) return;
    // The cast keeps the low 32 bits of the id, which are the account number: 76561197960265729
    // gives 1. An unsigned 32-bit value fits a real exactly, so no 64-bit result is needed here.
    RValue_SetReal(result, static_cast<uint32_t>(Steam_Api().user->GetSteamID()));
}

BUILTIN_ROUTINE(F_SteamGetAppId) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_UTILS)) return;
    RValue_SetReal(result, Steam_Api().utils->GetAppID());
}

BUILTIN_ROUTINE(F_SteamCurrentGameLanguage) {
    if (!SteamBuiltin_On(result, SteamOff::Empty, STEAM_NEEDS_APPS)) return;
    SteamBuiltin_SetText(result, Steam_Text(Steam_Api().apps->GetCurrentGameLanguage(), kBuiltinLanguagesSize));
}

BUILTIN_ROUTINE(F_SteamAvailableLanguages) {
    if (!SteamBuiltin_On(result, SteamOff::Empty, STEAM_NEEDS_APPS)) return;
    SteamBuiltin_SetText(result, Steam_Text(Steam_Api().apps->GetAvailableGameLanguages(), kBuiltinLanguagesSize));
}

BUILTIN_ROUTINE(F_SteamActivateOverlayBrowser) {
    // The overlay openers use 0 as their off value and 1 otherwise. The 1 below only says that the
    // request was passed on; nothing is read back about whether the overlay really opened.
    if (!SteamBuiltin_On(result, SteamOff::Zero, STEAM_NEEDS_FRIENDS)) return;
    Steam_Api().friends->ActivateGameOverlayToWebPage(SteamArgs{argc, args}.Text(0));
    RValue_SetReal(result, 1);
}

BUILTIN_ROUTINE(F_SteamActivateOverlayUser) {
    if (!SteamBuiltin_On(result, SteamOff::Zero, STEAM_NEEDS_FRIENDS)) return;
    const SteamArgs a{argc, args};
    // The user id is read with Int64, since reading it as a 32-bit integer would lose its upper
    // half. The first argument goes to the library unchanged and selects what the overlay shows.
    Steam_Api().friends->ActivateGameOverlayToUser(a.Text(0), static_cast<CSteamID>(a.Int64(1)));
    RValue_SetReal(result, 1);
}

BUILTIN_ROUTINE(F_SteamActivateOverlayStore) {
    if (!SteamBuiltin_On(result, SteamOff::Zero, STEAM_NEEDS_FRIENDS)) return;
    Steam_Api().friends->ActivateGameOverlayToStore(static_cast<AppId_t>(SteamArgs{argc, args}.Int(0)), 0);
    RValue_SetReal(result, 1);
}

BUILTIN_ROUTINE(F_SteamGetUserPersonaName) {
    if (!SteamBuiltin_On(result, SteamOff::Zero, STEAM_NEEDS_FRIENDS)) return;
    // The result is a number from the module, not the name itself. Only the off answer, 0, is
    // decided here.
    RValue_SetReal(result, SteamFriends_RequestPersonaName(static_cast<CSteamID>(SteamArgs{argc, args}.Int64(0))));
}

// ---- cloud files ----------------------------------------------------------------------------

ISteamRemoteStorage* SteamBuiltin_Storage() {
    // Returns the pointer untested, so a caller must first pass SteamBuiltin_On with
    // STEAM_NEEDS_REMOTE_STORAGE. It is looked up on each call and not kept, because a shutdown
    // followed by a new Steam_Init fetches the interfaces again.
    return Steam_Api().remoteStorage;
}

BUILTIN_ROUTINE(F_SteamIsCloudEnabledForApp) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    SteamBuiltin_SetFlag(result, SteamBuiltin_Storage()->IsCloudEnabledForApp());
}

BUILTIN_ROUTINE(F_SteamIsCloudEnabledForAccount) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    SteamBuiltin_SetFlag(result, SteamBuiltin_Storage()->IsCloudEnabledForAccount());
}

BUILTIN_ROUTINE(F_SteamFilePersisted) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    SteamBuiltin_SetFlag(result, SteamBuiltin_Storage()->FilePersisted(SteamArgs{argc, args}.Text(0)));
}

BUILTIN_ROUTINE(F_SteamFileDelete) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    SteamBuiltin_SetFlag(result, SteamBuiltin_Storage()->FileDelete(SteamArgs{argc, args}.Text(0)));
}

BUILTIN_ROUTINE(F_SteamFileExists) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    SteamBuiltin_SetFlag(result, SteamBuiltin_Storage()->FileExists(SteamArgs{argc, args}.Text(0)));
}

BUILTIN_ROUTINE(F_SteamFileSize) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    RValue_SetReal(result, SteamBuiltin_Storage()->GetFileSize(SteamArgs{argc, args}.Text(0)));
}

// Shared body of the two quota built-ins. One library call fills both numbers and `total` picks
// which one is answered. Both start at 0, so a call that writes nothing yields 0. The conversion
// to a real is exact up to 2^53 bytes.
void SteamBuiltin_Quota(RValue& result, bool total) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    uint64_t totalBytes = 0;
    uint64_t available = 0;
    SteamBuiltin_Storage()->GetQuota(&totalBytes, &available);
    RValue_SetReal(result, static_cast<double>(total ? totalBytes : available));
}

BUILTIN_ROUTINE(F_SteamGetQuotaTotal) {
    SteamBuiltin_Quota(result, true);
}

BUILTIN_ROUTINE(F_SteamGetQuotaFree) {
    SteamBuiltin_Quota(result, false);
}

// The size is clamped to the text: no more bytes are written than the text holds.
BUILTIN_ROUTINE(F_SteamFileWrite) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    const SteamArgs a{argc, args};
    const char* data = a.Text(1);
    // The length counts up to the first zero byte. It is held in 64 bits so that the clamp below
    // compares both values in one type without narrowing the length first.
    const int64_t length = static_cast<int64_t>(std::strlen(data));
    // For the text "hello" a requested size of 3 writes 3 bytes, 9 writes 5 and -1 writes 0. A
    // size argument left out reads as 0 and so also gives an empty write. The cast back to 32 bits
    // cannot overflow, because the clamped value is never above the larger of 0 and the 32-bit
    // request.
    const int32_t size = static_cast<int32_t>(std::clamp<int64_t>(a.Int(2), 0, length));
    RValue_SetReal(result, SteamRemoteStorage_WriteFile(a.Text(0), data, size));
}

BUILTIN_ROUTINE(F_SteamFileWriteFile) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamRemoteStorage_WriteLocalFile(a.Text(0), a.Text(1)));
}

BUILTIN_ROUTINE(F_SteamFileRead) {
    if (!SteamBuiltin_On(result, SteamOff::Empty, STEAM_NEEDS_REMOTE_STORAGE)) return;
    std::string text;
    // The outcome of the read is not looked at. If the module puts nothing into `text`, the answer
    // is the empty string, which a script cannot tell from an empty file or from Steam being off;
    // steam_file_exists can separate these cases.
    SteamRemoteStorage_ReadFile(SteamArgs{argc, args}.Text(0), &text);
    SteamBuiltin_SetText(result, text);
}

BUILTIN_ROUTINE(F_SteamFileShare) {
    // Needs are combined with |, and all of them must be met: with remote storage present but no
    // user interface the answer is still -1 and the module is not called.
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_REMOTE_STORAGE | STEAM_NEEDS_USER)) return;
    RValue_SetReal(result, SteamRemoteStorage_ShareFile(SteamArgs{argc, args}.Text(0)));
}

BUILTIN_ROUTINE(F_SteamPublishWorkshopFile) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne,
                         STEAM_NEEDS_REMOTE_STORAGE | STEAM_NEEDS_USER | STEAM_NEEDS_UTILS)) {
        return;
    }
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamRemoteStorage_PublishWorkshopFile(a.Text(0), a.Text(1), a.Text(2), a.Text(3)));
}

// ---- stats and achievements -------------------------------------------------------------------

// A stats operation on the name in argument 0.
template <typename Answer>
void SteamBuiltin_StatsByName(RValue& result, int argc, RValue* args, Answer (*operation)(const char* name)) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_USER_STATS)) return;
    // `Answer` is deduced from the function passed in, so operations with different return types
    // share this body as long as RValue_SetReal accepts the value. An operation that takes more
    // than the name, such as the stat setters, cannot go through here.
    RValue_SetReal(result, operation(SteamArgs{argc, args}.Text(0)));
}

BUILTIN_ROUTINE(F_SteamSetAchievement) {
    SteamBuiltin_StatsByName(result, argc, args, SteamStats_SetAchievement);
}

BUILTIN_ROUTINE(F_SteamGetAchievement) {
    SteamBuiltin_StatsByName(result, argc, args, SteamStats_GetAchievement);
}

BUILTIN_ROUTINE(F_SteamClearAchievement) {
    SteamBuiltin_StatsByName(result, argc, args, SteamStats_ClearAchievement);
}

BUILTIN_ROUTINE(F_SteamGetStatInt) {
    SteamBuiltin_StatsByName(result, argc, args, SteamStats_GetStatInt);
}

BUILTIN_ROUTINE(F_SteamGetStatFloat) {
    SteamBuiltin_StatsByName(result, argc, args, SteamStats_GetStatFloat);
}

BUILTIN_ROUTINE(F_SteamSetStatInt) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_USER_STATS)) return;
    const SteamArgs a{argc, args};
    // The integer and float setters differ in how the value is read: this one converts it to a
    // 32-bit integer, while the float version below keeps it as a real.
    RValue_SetReal(result, SteamStats_SetStatInt(a.Text(0), a.Int(1)));
}

BUILTIN_ROUTINE(F_SteamSetStatFloat) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_USER_STATS)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamStats_SetStatFloat(a.Text(0), a.Real(1)));
}

BUILTIN_ROUTINE(F_SteamSetStatAvgRate) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_USER_STATS)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamStats_SetAvgRate(a.Text(0), a.Real(1), a.Real(2)));
}

BUILTIN_ROUTINE(F_SteamResetAllStats) {
    // Neither path writes the result, so a script sees the same prepared value whether the reset
    // was made or Steam was off.
    if (!SteamBuiltin_On(result, SteamOff::Untouched, STEAM_NEEDS_NOTHING)) return;
    // This flag is the only difference between the two reset built-ins: false here, true for
    // steam_reset_all_stats_achievements.
    SteamStats_ResetAll(false);
}

BUILTIN_ROUTINE(F_SteamResetAllStatsAchievements) {
    if (!SteamBuiltin_On(result, SteamOff::Untouched, STEAM_NEEDS_NOTHING)) return;
    SteamStats_ResetAll(true);
}

BUILTIN_ROUTINE(F_SteamStatsReady) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, STEAM_NEEDS_NOTHING)) return;
    // The answer can be 0 while Steam is on, so a script should compare with 1: the off value -1
    // is not zero either.
    SteamBuiltin_SetFlag(result, SteamStats_Ready());
}

// ---- leaderboards ------------------------------------------------------------------------------

constexpr uint32_t kSteamLeaderboardNeeds = STEAM_NEEDS_USER | STEAM_NEEDS_USER_STATS;

BUILTIN_ROUTINE(F_SteamCreateLeaderboard) {
    // The leaderboard built-ins ask for the user interface as well as the stats one, so they can
    // answer -1 while the plain stat built-ins still work.
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, kSteamLeaderboardNeeds)) return;
    const SteamArgs a{argc, args};
    RValue_SetReal(result, SteamStats_CreateLeaderboard(a.Text(0), a.Int(1), a.Int(2)));
}

// An upload: `buffer` and `force` say which arguments the built-in has.
void SteamBuiltin_Upload(RValue& result, int argc, RValue* args, bool buffer, bool force) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, kSteamLeaderboardNeeds)) return;
    const SteamArgs a{argc, args};
    // A built-in without a buffer argument passes -1. That is distinct from 0, which is what a
    // buffer built-in passes when the script leaves the argument out.
    const int32_t bufferId = buffer ? a.Int(2) : -1;
    // The force argument comes last, so its place depends on the buffer: name, score, force puts
    // it at index 2, and name, score, buffer, force at index 3. When `force` is false the argument
    // is not read at all, and an extra one passed by the script has no effect.
    const bool forced = force && a.Bool(buffer ? 3 : 2);
    RValue_SetReal(result, SteamStats_UploadScore(a.Text(0), a.Int(1), bufferId, forced));
}

BUILTIN_ROUTINE(F_SteamUploadScore) {
    SteamBuiltin_Upload(result, argc, args, false, false);
}

BUILTIN_ROUTINE(F_SteamUploadScoreExt) {
    SteamBuiltin_Upload(result, argc, args, false, true);
}

BUILTIN_ROUTINE(F_SteamUploadScoreBuffer) {
    SteamBuiltin_Upload(result, argc, args, true, false);
}

BUILTIN_ROUTINE(F_SteamUploadScoreBufferExt) {
    SteamBuiltin_Upload(result, argc, args, true, true);
}

// SteamBuiltin_Download request types.
constexpr int32_t kSteamDownloadGlobal = 0;
// These numbers go unchanged to SteamStats_DownloadScores as its type argument, so they cannot be
// renumbered here alone.
constexpr int32_t kSteamDownloadAroundUser = 1;
constexpr int32_t kSteamDownloadFriends = 2;

void SteamBuiltin_Download(RValue& result, int argc, RValue* args, int32_t type) {
    if (!SteamBuiltin_On(result, SteamOff::MinusOne, kSteamLeaderboardNeeds)) return;
    const SteamArgs a{argc, args};
    // The friends download has no range: it passes 0 and 0 and ignores further arguments. The
    // other two pass arguments 1 and 2 as given, without clamping or ordering them, so a range
    // around the user such as -4 to 5 arrives intact.
    const bool ranged = type != kSteamDownloadFriends;
    RValue_SetReal(result, SteamStats_DownloadScores(a.Text(0), type, ranged ? a.Int(1) : 0, ranged ? a.Int(2) : 0));
}

BUILTIN_ROUTINE(F_SteamDownloadScores) {
    SteamBuiltin_Download(result, argc, args, kSteamDownloadGlobal);
}

BUILTIN_ROUTINE(F_SteamDownloadScoresAroundUser) {
    SteamBuiltin_Download(result, argc, args, kSteamDownloadAroundUser);
}

BUILTIN_ROUTINE(F_SteamDownloadFriendsScores) {
    SteamBuiltin_Download(result, argc, args, kSteamDownloadFriends);
}

// The routines above are local to this file, so this table is the only way a script reaches them:
// a new built-in needs both a routine and an entry here. Two names may share one routine.
const BuiltinImpl kSteamBuiltins[] = {
    {"steam_activate_overlay", F_SteamActivateOverlay},
    {"steam_is_overlay_enabled", F_SteamIsOverlayEnabled},
    {"steam_is_overlay_activated", F_SteamIsOverlayActivated},
    {"steam_get_persona_name", F_SteamGetPersonaName},
    {"steam_initialised", F_SteamInitialised},
    {"steam_is_cloud_enabled_for_app", F_SteamIsCloudEnabledForApp},
    {"steam_is_cloud_enabled_for_account", F_SteamIsCloudEnabledForAccount},
    {"steam_file_persisted", F_SteamFilePersisted},
    {"steam_get_quota_total", F_SteamGetQuotaTotal},
    {"steam_get_quota_free", F_SteamGetQuotaFree},
    {"steam_file_write", F_SteamFileWrite},
    {"steam_file_write_file", F_SteamFileWriteFile},
    {"steam_file_read", F_SteamFileRead},
    {"steam_file_delete", F_SteamFileDelete},
    {"steam_file_exists", F_SteamFileExists},
    {"steam_file_size", F_SteamFileSize},
    {"steam_file_share", F_SteamFileShare},
    {"steam_publish_workshop_file", F_SteamPublishWorkshopFile},
    {"steam_is_screenshot_requested", F_SteamIsScreenshotRequested},
    {"steam_send_screenshot", F_SteamSendScreenshot},
    {"steam_is_user_logged_on", F_SteamIsUserLoggedOn},
    {"steam_get_user_steam_id", F_SteamGetUserSteamId},
    {"steam_current_game_language", F_SteamCurrentGameLanguage},
    {"steam_available_languages", F_SteamAvailableLanguages},
    {"steam_activate_overlay_browser", F_SteamActivateOverlayBrowser},
    {"steam_activate_overlay_user", F_SteamActivateOverlayUser},
    {"steam_activate_overlay_store", F_SteamActivateOverlayStore},
    {"steam_get_user_persona_name", F_SteamGetUserPersonaName},
    {"steam_set_achievement", F_SteamSetAchievement},
    {"steam_get_achievement", F_SteamGetAchievement},
    {"steam_clear_achievement", F_SteamClearAchievement},
    {"steam_set_stat_int", F_SteamSetStatInt},
    {"steam_set_stat_float", F_SteamSetStatFloat},
    {"steam_set_stat_avg_rate", F_SteamSetStatAvgRate},
    {"steam_get_stat_int", F_SteamGetStatInt},
    {"steam_get_stat_float", F_SteamGetStatFloat},
    // The average-rate stat reads back as a float stat.
    {"steam_get_stat_avg_rate", F_SteamGetStatFloat},
    {"steam_reset_all_stats", F_SteamResetAllStats},
    {"steam_reset_all_stats_achievements", F_SteamResetAllStatsAchievements},
    {"steam_stats_ready", F_SteamStatsReady},
    {"steam_create_leaderboard", F_SteamCreateLeaderboard},
    {"steam_upload_score", F_SteamUploadScore},
    {"steam_download_scores_around_user", F_SteamDownloadScoresAroundUser},
    {"steam_download_scores", F_SteamDownloadScores},
    {"steam_download_friends_scores", F_SteamDownloadFriendsScores},
    {"steam_upload_score_buffer", F_SteamUploadScoreBuffer},
    {"steam_upload_score_ext", F_SteamUploadScoreExt},
    {"steam_upload_score_buffer_ext", F_SteamUploadScoreBufferExt},
    {"steam_get_app_id", F_SteamGetAppId},
    {"steam_get_user_account_id", F_SteamGetUserAccountId},
};

} // namespace

// The gate in front of nearly all steam_* built-ins, those of the workshop list included. On false
// the result is already set, so the caller must return at once and leave it alone.
bool SteamBuiltin_On(RValue& result, SteamOff off, uint32_t needs) {
    const SteamInterfaces& api = Steam_Api();
    // Each clause reads as "not needed, or present". With needs of STEAM_NEEDS_USER |
    // STEAM_NEEDS_UTILS (1 + 4 = 5) only the user and utils pointers are tested and the other
    // clauses hold by themselves. A new SteamNeeds bit must get a clause here; without one the bit
    // would be ignored and a null interface would pass as present.
    const bool on = Steam_IsInitialised() && ((needs & STEAM_NEEDS_USER) == 0 || api.user != nullptr) &&
                    ((needs & STEAM_NEEDS_FRIENDS) == 0 || api.friends != nullptr) &&
                    ((needs & STEAM_NEEDS_UTILS) == 0 || api.utils != nullptr) &&
                    ((needs & STEAM_NEEDS_USER_STATS) == 0 || api.userStats != nullptr) &&
                    ((needs & STEAM_NEEDS_APPS) == 0 || api.apps != nullptr) &&
                    ((needs & STEAM_NEEDS_REMOTE_STORAGE) == 0 || api.remoteStorage != nullptr) &&
                    ((needs & STEAM_NEEDS_SCREENSHOTS) == 0 || api.screenshots != nullptr) &&
                    ((needs & STEAM_NEEDS_UGC) == 0 || api.ugc != nullptr);
    if (on) return true;
    // The off value has the same kind as the built-in's normal answer, so a script that expects
    // text or a 64-bit integer does not suddenly receive a real.
    switch (off) {
    case SteamOff::MinusOne:
        RValue_SetReal(result, -1);
        break;
    case SteamOff::Zero:
        RValue_SetReal(result, 0);
        break;
    case SteamOff::Empty:
        RValue_SetString(result, "");
        break;
    case SteamOff::Int64MinusOne:
        // A 64-bit -1, not a real, so the answer keeps the type of the ids and handles these
        // built-ins otherwise return.
        SteamBuiltin_SetInt64(result, -1);
        break;
    case SteamOff::Untouched:
        break;
    }
    return false;
}

// The table has static storage, so whatever the list refers to in it stays valid for the whole
// run.
BuiltinImplList Steam_Builtins() {
    return MakeBuiltinImplList(kSteamBuiltins);
}
