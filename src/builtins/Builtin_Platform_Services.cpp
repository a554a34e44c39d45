// The platform family's services that have no back end on this system: achievements and
// leaderboards, cloud saving, advertising and the shop, the social network, the extension stubs
// and the console platforms. Each reads the arguments its service would take (type errors are
// reported as usual), makes the checks the service makes, and gives a fixed result.
#include "builtins/Builtin_Platform.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "ds/Async_Requests.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_Map.h"
#include "platform/Achievement_Cache.h"
#include "platform/File_SaveArea.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace {

// What a service without a back end gives: untouched leaves the 0 every call starts with.
enum class Fixed { Untouched, Zero, EmptyText, Idle };

// Untouched writes nothing, so a routine using it hands back whatever result held on entry. The
// other cases overwrite both the kind and the value. There is no default case, so a new Fixed
// value without its own case would behave like Untouched.
void SetFixed(RValue& result, Fixed fixed) {
    switch (fixed) {
    case Fixed::Untouched:
        break;
    case Fixed::Zero:
        RValue_SetReal(result, 0);
        break;
    case Fixed::EmptyText:
        RValue_SetString(result, "");
        break;
    case Fixed::Idle:
        RValue_SetString(result, "IDLE");
        break;
    }
}

// Reads the arguments a service takes, by position: 't' a text, 'i' a number as an integer,
// 'f' a number as a float; only positions the call passed are read.
void ReadArguments(const char* reads, int argc, RValue* args) {
    // Stops at the end of the pattern or of the call, whichever comes first. With "tiii" and two
    // arguments it reads one text and one integer and then ends; with six arguments the last two
    // are never looked at. Neither case is reported as a wrong count here.
    for (int i = 0; reads[i] != '\0' && i < argc; ++i) {
        switch (reads[i]) {
        case 't':
            // The value is dropped; the read is made for the type check that comes with it.
            ZOGetString(args, i);
            break;
        case 'i':
            ZOGetInt32(args, i);
            break;
        // Any letter other than 't' and 'i' lands here, so a mistyped pattern still builds and
        // reads a float.
        default:
            ZOGetFloat(args, i);
            break;
        }
    }
}

// Each pair of pattern and result becomes a function of its own, so a table row needs only a
// function pointer and no extra data. Reads must point to an array with static storage, such as
// the constants below, because a string literal cannot be a template argument of this type.
template <const char* Reads, Fixed Result>
BUILTIN_ROUTINE(F_Service) {
    // Reading comes before the result is set, so the accessors meet the arguments while result
    // still holds its starting value.
    ReadArguments(Reads, argc, args);
    SetFixed(result, Result);
}

// The name of a pattern spells its letters: kTTIIT is two texts, two integers and a text. Rows
// with the same pattern and result share one instantiation of F_Service.
constexpr char kNone[] = "";
constexpr char kT[] = "t";
constexpr char kTT[] = "tt";
constexpr char kTTT[] = "ttt";
constexpr char kTTTT[] = "tttt";
constexpr char kTTTTTTT[] = "ttttttt";
constexpr char kI[] = "i";
constexpr char kII[] = "ii";
constexpr char kIII[] = "iii";
constexpr char kIIIII[] = "iiiii";
constexpr char kIT[] = "it";
constexpr char kTIII[] = "tiii";
constexpr char kTTII[] = "ttii";
constexpr char kTTIIT[] = "ttiit";
constexpr char kTII[] = "tii";
constexpr char kTTI[] = "tti";
constexpr char kTTTTI[] = "tttti";
constexpr char kTI[] = "ti";
// No table row names this pattern or kTI; F_AchievementPost picks between the two.
constexpr char kTF[] = "tf";

// ---- achievements -------------------------------------------------------------------------

BUILTIN_ROUTINE(F_AchievementsAvailable) {
    // The answer follows Achievements_Enabled() at the moment of the call, unlike the fixed
    // results of the neighbouring routines.
    RValue_SetReal(result, Achievements_Enabled() ? 1 : 0);
}

// achievement_post and its kin: exactly a name and a number. No achievement service takes the
// post here; the arguments are read as it would read them.
template <bool AsInt>
BUILTIN_ROUTINE(F_AchievementPost) {
    // Set before the checks, so that each early return below leaves a defined 0.
    RValue_SetReal(result, 0);
    // The count must be settled first, since the type test below uses args[1]; with a single
    // argument that would read past the ones passed. The explicit return keeps the routine from
    // going on once the report is made.
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count", false);
        return;
    }
    // Order matters as well as kind: a number followed by a text fails on the first test.
    if (!is_string(args[0]) || !is_number(args[1])) {
        Error_ReportRuntime("Illegal argument type", false);
        return;
    }
    // With the count fixed at two, both letters of the pattern are read. The score rows
    // instantiate this with true and read an integer; the post and increment rows use false and
    // read a float.
    ReadArguments(AsInt ? kTI : kTF, argc, args);
}

// The trace line is written before the argument is read, so it appears whatever was passed. There
// is no count check: a call without arguments reads nothing and still gives 0.
BUILTIN_ROUTINE(F_AchievementEvent) {
    g_ErrorConsole->Output("Calling F_Ruvo_AchievementEvent\n");
    ReadArguments(kT, argc, args);
    RValue_SetReal(result, 0);
}

// ---- cloud saving ---------------------------------------------------------------------------

// The common checks of the saving built-ins: two arguments, not both other than texts.
bool CheckCloudArguments(int argc, RValue* args) {
    // Comes first because the next test touches both arguments.
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count", false);
        return false;
    }
    // One text is enough to pass, so a text with a number gets through in either order. The
    // callers then read both positions with ZOGetString, which is where the other argument is
    // dealt with.
    if (!is_string(args[0]) && !is_string(args[1])) {
        Error_ReportRuntime("Illegal argument type", false);
        return false;
    }
    return true;
}

// Looks for the file in the save area and then in the bundle, and reads it whole to find out
// whether it can be opened. The content is then freed and the request id given. A call that fails
// on the way returns the 0 set at the top.
BUILTIN_ROUTINE(F_CloudFileSave) {
    RValue_SetReal(result, 0);
    if (!CheckCloudArguments(argc, args)) return;
    const char* name = ZOGetString(args, 0);
    // The description is read for its type only; nothing below uses it.
    ZOGetString(args, 1);
    // A null name becomes an empty text, so the lookups and the %s of the message get a valid
    // pointer.
    const char* shown = name != nullptr ? name : "";
    std::string path;
    // Both parts must hold: the file exists, and its name maps to a path. If the mapping fails,
    // the file counts as not being in the save area and the bundle is tried.
    const bool inSave = LoadSave_SaveFileExists(shown) && LoadSave_MapSave(shown, &path);
    // Tested only when the save area gave nothing, so a saved file hides a bundled one of the same
    // name. After this test, path belongs to the area that was chosen.
    if (!inSave && !(LoadSave_BundleFileExists(shown) && LoadSave_MapBundle(shown, &path))) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", shown);
        return;
    }
    int size = 0;
    // Must read from the area chosen above, otherwise the content and the path in the message
    // could belong to different files.
    void* content = inSave ? LoadSave_ReadSaveFile(shown, &size) : LoadSave_ReadBundleFile(shown, &size);
    // A file that passed the existence test can still fail to be read. This message shows the
    // mapped path, while the one above shows the name as the call gave it, since no path was
    // settled there.
    if (content == nullptr) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    // The service would take the content and the description; the request id it would get is
    // the answer.
    MEM_FREE(content);
    RValue_SetReal(result, Async_PeekRequestId());
}

// The same frame as F_CloudFileSave without a file: 0 when the common checks fail, otherwise both
// arguments are read as texts and the request id is the answer.
BUILTIN_ROUTINE(F_CloudStringSave) {
    RValue_SetReal(result, 0);
    if (!CheckCloudArguments(argc, args)) return;
    ReadArguments(kTT, argc, args);
    RValue_SetReal(result, Async_PeekRequestId());
}

// Makes no checks and reads no arguments, so it gives the request id for any call.
BUILTIN_ROUTINE(F_CloudSynchronise) {
    RValue_SetReal(result, Async_PeekRequestId());
}

// ---- advertising ----------------------------------------------------------------------------

constexpr int32_t kAdSlots = 5;

// Reads the slot at `position`; false (after the report) for a slot outside 0..4, or when the
// call did not pass it.
bool CheckAdSlot(int argc, RValue* args, int position) {
    // Keeps the read within the arguments passed, and reports nothing. F_AdsMove asks for position
    // 2, so a call with two arguments ends here without a message.
    if (argc <= position) return false;
    const int32_t slot = ZOGetInt32(args, position);
    // Slots 0 and 4 pass; -1 and 5 go on to the report.
    if (slot >= 0 && slot < kAdSlots) return true;
    Error_ReportRuntime("Illegal advertising slot number", false);
    return false;
}

// The outcome of the check is ignored because the possible report is the only effect. The result
// is not written here and keeps its starting value.
BUILTIN_ROUTINE(F_AdsDisable) {
    CheckAdSlot(argc, args, 0);
}

// The first two arguments are read as integers before the slot in the third is checked, so a type
// error in them is met ahead of a bad slot number.
BUILTIN_ROUTINE(F_AdsMove) {
    ReadArguments(kII, argc, args);
    CheckAdSlot(argc, args, 2);
}

// Serves both the width and the height. Only a valid slot writes the 0; otherwise the result stays
// as it was on entry.
BUILTIN_ROUTINE(F_AdsDisplaySize) {
    if (CheckAdSlot(argc, args, 0)) RValue_SetReal(result, 0);
}

// ---- other platforms --------------------------------------------------------------------------

// Every console-platform, matchmaking and video name: -1, nothing read.
BUILTIN_ROUTINE(Builtin_OtherPlatformStub) {
    // Since the arguments are not looked at, a wrong count or type goes unreported by this
    // routine.
    RValue_SetReal(result, -1);
}

// Rows hold just a name and its routine; argument counts and flags come from the family tables
// when Builtin_RegisterTable looks the name up. Several names may share a routine, but a name
// should occur once: BuiltinBinder keeps the first row it meets and lists later ones as
// duplicates.
constexpr BuiltinImpl kPlatformServiceBuiltins[] = {
    {"Ruvo_LoginAchievements", F_Service<kNone, Fixed::Untouched>},
    {"Ruvo_LogoutAchievements", F_Service<kNone, Fixed::Untouched>},
    {"Ruvo_PostAchievement", F_AchievementPost<false>},
    {"Ruvo_PostScore", F_AchievementPost<true>},
    {"Ruvo_AchievementsAvailable", F_AchievementsAvailable},
    {"achievement_available", F_AchievementsAvailable},
    {"achievement_post_score", F_AchievementPost<true>},
    {"achievement_post", F_AchievementPost<false>},
    {"achievement_increment", F_AchievementPost<false>},
    {"achievement_event", F_AchievementEvent},
    {"achievement_login", F_Service<kNone, Fixed::Untouched>},
    {"achievement_logout", F_Service<kNone, Fixed::Untouched>},
    {"achievement_reset", F_Service<kNone, Fixed::Untouched>},
    {"achievement_show_achievements", F_Service<kNone, Fixed::Untouched>},
    {"achievement_show", F_Service<kIT, Fixed::Untouched>},
    {"achievement_show_leaderboards", F_Service<kNone, Fixed::Untouched>},
    {"achievement_load_friends", F_Service<kNone, Fixed::Untouched>},
    {"achievement_load_leaderboard", F_Service<kTIII, Fixed::Zero>},
    {"achievement_get_pic", F_Service<kT, Fixed::Untouched>},
    {"achievement_get_info", F_Service<kT, Fixed::Zero>},
    {"achievement_load_progress", F_Service<kNone, Fixed::Zero>},
    {"achievement_send_challenge", F_Service<kTTIIT, Fixed::Zero>},
    {"achievement_get_challenges", F_Service<kNone, Fixed::Untouched>},
    {"achievement_show_challenge_notifications", F_Service<kIII, Fixed::Untouched>},
    {"cloud_file_save", F_CloudFileSave},
    {"cloud_string_save", F_CloudStringSave},
    {"cloud_synchronise", F_CloudSynchronise},
    {"Ruvo_EnableAds", F_Service<kII, Fixed::Untouched>},
    {"Ruvo_DisableAds", F_AdsDisable},
    {"Ruvo_LeaveRating", F_Service<kTTTT, Fixed::Untouched>},
    {"ads_enable", F_Service<kIII, Fixed::Untouched>},
    {"ads_disable", F_AdsDisable},
    {"ads_event", F_Service<kT, Fixed::Untouched>},
    {"ads_event_preload", F_Service<kT, Fixed::Untouched>},
    {"ads_get_display_width", F_AdsDisplaySize},
    {"ads_get_display_height", F_AdsDisplaySize},
    {"ads_move", F_AdsMove},
    {"ads_interstitial_available", F_Service<kNone, Fixed::Zero>},
    {"ads_interstitial_display", F_Service<kNone, Fixed::Zero>},
    {"ads_engagement_available", F_Service<kNone, Fixed::Zero>},
    {"ads_engagement_launch", F_Service<kNone, Fixed::Untouched>},
    {"ads_engagement_active", F_Service<kNone, Fixed::Zero>},
    {"ads_setup", F_Service<kT, Fixed::Untouched>},
    {"ads_set_reward_callback", F_Service<kNone, Fixed::Untouched>},
    {"clickable_add", F_Service<kNone, Fixed::Untouched>},
    {"clickable_add_ext", F_Service<kNone, Fixed::Untouched>},
    {"clickable_change", F_Service<kNone, Fixed::Untouched>},
    {"clickable_change_ext", F_Service<kNone, Fixed::Untouched>},
    {"clickable_delete", F_Service<kNone, Fixed::Untouched>},
    {"clickable_exists", F_Service<kNone, Fixed::Untouched>},
    {"clickable_set_style", F_Service<kNone, Fixed::Untouched>},
    {"shop_leave_rating", F_Service<kTTTT, Fixed::Untouched>},
    {"Ruvo_OF_StartDashboard", F_Service<kNone, Fixed::Untouched>},
    {"Ruvo_OF_AddAchievement", F_Service<kTT, Fixed::Untouched>},
    {"Ruvo_OF_AddLeaderboard", F_Service<kTTI, Fixed::Untouched>},
    {"Ruvo_OF_SendChallenge", F_Service<kTTT, Fixed::Untouched>},
    {"Ruvo_OF_SendInvite", F_Service<kT, Fixed::Untouched>},
    {"Ruvo_OF_SendSocial", F_Service<kTTT, Fixed::Untouched>},
    {"Ruvo_OF_SetURL", F_Service<kT, Fixed::Untouched>},
    {"Ruvo_OF_AcceptChallenge", F_Service<kNone, Fixed::EmptyText>},
    {"Ruvo_OF_IsOnline", F_Service<kNone, Fixed::Zero>},
    {"Ruvo_OF_SendChallengeResult", F_Service<kIT, Fixed::Untouched>},
    {"openfeint_start", F_Service<kNone, Fixed::Untouched>},
    {"achievement_map_achievement", F_Service<kTT, Fixed::Untouched>},
    {"achievement_map_leaderboard", F_Service<kTTI, Fixed::Untouched>},
    {"openfeint_send_challenge", F_Service<kTTT, Fixed::Untouched>},
    {"openfeint_send_invite", F_Service<kT, Fixed::Untouched>},
    {"openfeint_send_social", F_Service<kTTT, Fixed::Untouched>},
    {"openfeint_set_url", F_Service<kT, Fixed::Untouched>},
    {"openfeint_accept_challenge", F_Service<kNone, Fixed::EmptyText>},
    {"achievement_login_status", F_Service<kNone, Fixed::Zero>},
    {"openfeint_send_result", F_Service<kIT, Fixed::Untouched>},
    {"facebook_init", F_Service<kNone, Fixed::Zero>},
    {"facebook_login", F_Service<kII, Fixed::Zero>},
    {"facebook_status", F_Service<kNone, Fixed::Idle>},
    {"facebook_graph_request", F_Service<kTTII, Fixed::Zero>},
    {"facebook_dialog", F_Service<kTII, Fixed::Zero>},
    {"facebook_logout", F_Service<kNone, Fixed::Zero>},
    {"facebook_user_id", F_Service<kNone, Fixed::EmptyText>},
    {"facebook_accesstoken", F_Service<kNone, Fixed::EmptyText>},
    {"facebook_launch_offerwall", F_Service<kNone, Fixed::Zero>},
    {"facebook_post_message", F_Service<kTTTTTTT, Fixed::Zero>},
    {"facebook_send_invite", F_Service<kTTTTI, Fixed::Zero>},
    {"facebook_check_permission", F_Service<kNone, Fixed::Zero>},
    {"facebook_request_read_permissions", F_Service<kNone, Fixed::Zero>},
    {"facebook_request_publish_permissions", F_Service<kNone, Fixed::Zero>},
    {"extension_stubfunc_real", F_Service<kNone, Fixed::Zero>},
    {"extension_stubfunc_string", F_Service<kNone, Fixed::EmptyText>},
};

// The console-platform and video names, from ps4_share_screenshot_enable to video_set_volume.
// clang-format off
constexpr const char* kOtherPlatformNames[] = {
    "ps4_share_screenshot_enable", "ps4_share_video_enable", "xboxone_get_user_count", "xboxone_get_user",
    "xboxone_get_activating_user", "xboxone_user_is_active", "xboxone_user_is_guest", "xboxone_user_is_signed_in",
    "xboxone_user_is_remote", "xboxone_gamedisplayname_for_user", "xboxone_appdisplayname_for_user",
    "xboxone_user_id_for_user", "xboxone_agegroup_for_user", "xboxone_gamerscore_for_user",
    "xboxone_reputation_for_user", "xboxone_user_for_pad", "xboxone_pad_count_for_user", "xboxone_pad_for_user",
    "xboxone_sponsor_for_user", "xboxone_show_account_picker", "xboxone_sprite_add_from_gamerpicture",
    "xboxone_show_profile_card_for_user", "xboxone_generate_player_session_id", "xboxone_set_savedata_user",
    "xboxone_get_savedata_user", "xboxone_get_file_error", "xboxone_was_terminated", "xboxone_is_suspending",
    "xboxone_is_constrained", "xboxone_suspend", "xboxone_show_help", "xboxone_check_privilege",
    "xboxone_fire_event", "xboxone_get_stats_for_user", "xboxone_stats_setup", "xboxone_set_rich_presence",
    "xboxone_matchmaking_create", "xboxone_matchmaking_find", "xboxone_matchmaking_start",
    "xboxone_matchmaking_stop", "xboxone_matchmaking_session_get_users", "xboxone_matchmaking_session_leave",
    "xboxone_matchmaking_send_invites", "xboxone_matchmaking_set_joinable_session",
    "xboxone_matchmaking_join_invite", "xboxone_chat_add_user_to_channel", "xboxone_chat_remove_user_from_channel",
    "xboxone_chat_set_muted", "xboxone_set_service_configuration_id", "xboxone_read_player_leaderboard",
    "xboxlive_get_user_count", "xboxlive_get_user", "xboxlive_get_activating_user", "xboxlive_user_is_active",
    "xboxlive_user_is_guest", "xboxlive_user_is_signed_in", "xboxlive_user_is_signing_in",
    "xboxlive_user_is_remote", "xboxlive_gamedisplayname_for_user", "xboxlive_appdisplayname_for_user",
    "xboxlive_gamertag_for_user", "xboxlive_user_id_for_user", "xboxlive_agegroup_for_user",
    "xboxlive_gamerscore_for_user", "xboxlive_reputation_for_user", "xboxlive_user_for_pad",
    "xboxlive_pad_count_for_user", "xboxlive_pad_for_user", "xboxlive_sponsor_for_user",
    "xboxlive_show_account_picker", "xboxlive_sprite_add_from_gamerpicture", "xboxlive_show_profile_card_for_user",
    "xboxlive_generate_player_session_id", "xboxlive_read_player_leaderboard", "xboxlive_set_savedata_user",
    "xboxlive_get_savedata_user", "xboxlive_get_file_error", "uwp_was_terminated", "uwp_is_suspending",
    "uwp_is_constrained", "uwp_suspend", "uwp_show_help", "uwp_check_privilege", "xboxlive_fire_event",
    "xboxlive_get_stats_for_user", "xboxlive_stats_setup", "xboxlive_set_rich_presence",
    "xboxlive_matchmaking_create", "xboxlive_matchmaking_find", "xboxlive_matchmaking_start",
    "xboxlive_matchmaking_stop", "xboxlive_matchmaking_session_get_users", "xboxlive_matchmaking_session_leave",
    "xboxlive_matchmaking_send_invites", "xboxlive_matchmaking_set_joinable_session",
    "xboxlive_matchmaking_join_invite", "xboxlive_chat_add_user_to_channel",
    "xboxlive_chat_remove_user_from_channel", "xboxlive_chat_set_muted", "xboxlive_set_service_configuration_id",
    "psn_get_leaderboard_score_range", "psn_default_user_name", "psn_name_for_pad", "psn_unlock_trophy",
    "psn_init_np_libs", "psn_exit_np_libs", "psn_get_leaderboard_score", "psn_post_leaderboard_score",
    "psn_post_leaderboard_score_comment", "psn_check_np_availability", "psn_tick_error_dialog",
    "psn_get_friends_scores", "psn_name_for_user", "psn_default_user", "psn_user_for_pad",
    "matchmaking_reset_create_params", "matchmaking_add_create_param", "matchmaking_session_create",
    "matchmaking_session_get_users", "matchmaking_session_get_owner", "matchmaking_session_set_closed",
    "matchmaking_session_set_open", "matchmaking_reset_find_params", "matchmaking_add_find_param",
    "matchmaking_session_find", "matchmaking_session_join", "matchmaking_session_leave",
    "matchmaking_session_update", "matchmaking_start", "matchmaking_stop", "matchmaking_send_invites",
    "matchmaking_tick_invites", "matchmaking_join_invite", "psn_set_content_restriction", "psn_load_modules",
    "psn_get_avatar_url", "psn_get_tus_data", "psn_set_tus_data", "psn_get_tus_variable", "psn_set_tus_variable",
    "psn_delete_tus_data", "psn_content_restriction_add", "psn_net_check", "psn_setup_trophies", "psn_tick",
    "psn_init_trophy", "psn_np_status", "psn_show_error_dialog", "psn_check_free_space", "video_open",
    "video_close", "video_draw", "video_set_volume",
};
// clang-format on

// The services' rows followed by one row per console-platform name.
struct ServiceRows {
    // The size is worked out from both source arrays, so adding a name to either one needs no
    // change here.
    BuiltinImpl rows[std::size(kPlatformServiceBuiltins) + std::size(kOtherPlatformNames)];
    // rows() gives each element a value before the loops run, which constant evaluation needs
    // before C++20. The loops then overwrite them all, and `at` ends equal to the array's size. A
    // write past the end would stop the build, because the object is made at compile time.
    constexpr ServiceRows() : rows() {
        size_t at = 0;
        for (const BuiltinImpl& row : kPlatformServiceBuiltins) rows[at++] = row;
        // Each name is paired with the one shared stub, so a new console name needs an entry in
        // the list and no routine.
        for (const char* name : kOtherPlatformNames) rows[at++] = {name, Builtin_OtherPlatformStub};
    }
};
// Being built at compile time, the table is ready before any run-time initialiser and lasts for
// the whole run, which lets PlatformService_Builtins hand out a pointer into it.
constexpr ServiceRows kServiceRows;

// The texts of a cloud request's data: the first up to its zero byte, and the one after it.
void SplitData(const CloudRequest& request, std::string* first, std::string* second) {
    // Both strings are left as the caller made them, which is empty in Cloud_MakeResultMap. A
    // negative length has to be dropped before the cast below, which would turn it into a huge
    // size.
    if (request.data == nullptr || request.length <= 0) return;
    const size_t length = static_cast<size_t>(request.length);
    // The search is bounded by the length because the data need not contain a zero byte.
    const char* end = static_cast<const char*>(std::memchr(request.data, 0, length));
    // Without a zero byte the whole block is the first text.
    const size_t firstLength = end != nullptr ? static_cast<size_t>(end - request.data) : length;
    first->assign(request.data, firstLength);
    // True only if at least one byte follows the zero. For "ab", a zero and "cd" the length is 5
    // and firstLength is 2, so 3 < 5 and the second text starts at offset 3. For "ab" and a zero
    // alone, 3 < 3 fails and the second stays empty, as it does when no zero was found.
    if (firstLength + 1 < length) {
        const char* rest = request.data + firstLength + 1;
        // In the five-byte example 5 - 2 - 1 = 2 bytes are left to search.
        const char* restEnd = static_cast<const char*>(std::memchr(rest, 0, length - firstLength - 1));
        // The second text ends at its own zero byte or at the end of the data; anything after that
        // zero is dropped.
        second->assign(rest, restEnd != nullptr ? static_cast<size_t>(restEnd - rest) : length - firstLength - 1);
    }
}

// The key is added either way, so a reader of the map finds it whatever the status. A null pointer
// stands for "does not apply" and gives the number 0, while a pointer to an empty string still
// gives a text. The caller must hold DsMutex().
void AddTextOrZero(int32_t map, const char* key, const std::string* text) {
    if (text != nullptr)
        DS_MapAddStringLocked(map, key, text->c_str());
    else
        DS_MapAddRealLocked(map, key, 0);
}

} // namespace

// The sign of the status decides what the two texts mean. Below 0 the first is the error; at 0 the
// first is the description and the second the result; above 0 the first is the result. With status
// 0 and the data "slot", a zero and "hello", description is "slot", resultString is "hello" and
// errorString is the number 0.
int32_t Cloud_MakeResultMap(const CloudRequest& request, int32_t* mapId) {
    std::string first, second;
    // Done before the lock is taken, since it touches only the request and local strings.
    SplitData(request, &first, &second);
    // Held until the return, so that other threads taking this lock cannot see the map with only
    // some of its keys.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    const int32_t map = CreateDsMap(0);
    DS_MapAddRealLocked(map, "id", request.id);
    AddTextOrZero(map, "errorString", request.status < 0 ? &first : nullptr);
    // For a negative status this is the number 0, as the first text has gone to errorString.
    AddTextOrZero(map, "resultString", request.status == 0 ? &second : request.status > 0 ? &first : nullptr);
    DS_MapAddRealLocked(map, "status", request.status);
    AddTextOrZero(map, "description", request.status == 0 ? &first : nullptr);
    // The map's id leaves only through this pointer, which may be null; the return value is the
    // same for every status.
    if (mapId != nullptr) *mapId = map;
    return 67;
}

// Returns a view of the static table without copying it; the count covers the service rows and the
// console names together.
BuiltinImplList PlatformService_Builtins() {
    return {kServiceRows.rows, std::size(kServiceRows.rows)};
}
