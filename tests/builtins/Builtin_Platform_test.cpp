// The platform family's built-ins by name: every one of its 340 names answers here (the URL names
// in the URL layer), the fixed results of the services without a back end, their checks and
// messages, the digests, the application surface, game switching, virtual keys, the device mouse
// and the GUI size.
#include "Builtin_Platform_TestSupport.h"

#include "builtins/Builtins_Hooks.h"
#include "core/Code_Entry.h"
#include "core/Support_Md5.h"
#include "ds/Async_Requests.h"
#include "ds/DS_Map.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Surface.h"
#include "input/Input_Hooks.h"
#include "input/Input_Services.h"
#include "input/Input_State.h"
#include "input/VirtualButton_Table.h"
#include "load/Game_Load.h"
#include "platform/External_TestFolders.h"
#include "support/Scoped_Env.h"
#include "support/Test_Clock.h"
#include "world/AppSurface_Main.h"

#include <set>

namespace {

// The family's names in registration order.
// clang-format off
const char* const kFamilyNames[] = {
    "Ruvo_AddVirtualKey", "Ruvo_DeleteVirtualKey", "Ruvo_ShowVirtualKey", "Ruvo_HideVirtualKey", "virtual_key_add",
    "virtual_key_delete", "virtual_key_show", "virtual_key_hide", "Ruvo_LoginAchievements",
    "Ruvo_LogoutAchievements", "Ruvo_PostAchievement", "Ruvo_PostScore", "Ruvo_AchievementsAvailable",
    "achievement_available", "achievement_post_score", "achievement_post", "achievement_increment",
    "achievement_event", "achievement_login", "achievement_logout", "achievement_reset",
    "achievement_show_achievements", "achievement_show", "achievement_show_leaderboards",
    "achievement_load_friends", "achievement_load_leaderboard", "achievement_get_pic", "achievement_get_info",
    "achievement_load_progress", "achievement_send_challenge", "achievement_get_challenges",
    "achievement_show_challenge_notifications", "cloud_file_save", "cloud_string_save", "cloud_synchronise",
    "Ruvo_OpenURL", "Ruvo_OpenURL_ext", "Ruvo_OpenURL_full", "url_open", "url_open_ext", "url_open_full",
    "url_get_domain", "Ruvo_EnableAds", "Ruvo_DisableAds", "Ruvo_LeaveRating", "ads_enable", "ads_disable",
    "ads_event", "ads_event_preload", "ads_get_display_width", "ads_get_display_height", "ads_move",
    "ads_interstitial_available", "ads_interstitial_display", "ads_engagement_available", "ads_engagement_launch",
    "ads_engagement_active", "ads_setup", "ads_set_reward_callback", "clickable_add", "clickable_add_ext",
    "clickable_change", "clickable_change_ext", "clickable_delete", "clickable_exists", "clickable_set_style",
    "shop_leave_rating", "Ruvo_GetTimer", "Ruvo_GetPlatform", "Ruvo_GetDevice", "Ruvo_GetCPUDetails",
    "Ruvo_GetConfig", "get_timer", "os_get_config", "os_get_info", "os_get_language", "os_get_region",
    "os_request_permission", "os_check_permission", "code_is_compiled", "display_get_dpi_x", "display_get_dpi_y",
    "display_set_gui_size", "display_get_gui_width", "display_get_gui_height", "display_set_gui_maximise",
    "Ruvo_OF_StartDashboard", "Ruvo_OF_AddAchievement", "Ruvo_OF_AddLeaderboard", "Ruvo_OF_SendChallenge",
    "Ruvo_OF_SendInvite", "Ruvo_OF_SendSocial", "Ruvo_OF_SetURL", "Ruvo_OF_AcceptChallenge", "Ruvo_OF_IsOnline",
    "Ruvo_OF_SendChallengeResult", "openfeint_start", "achievement_map_achievement", "achievement_map_leaderboard",
    "openfeint_send_challenge", "openfeint_send_invite", "openfeint_send_social", "openfeint_set_url",
    "openfeint_accept_challenge", "achievement_login_status", "openfeint_send_result", "Ruvo_MouseCheckButton",
    "Ruvo_MouseCheckButtonPressed", "Ruvo_MouseCheckButtonReleased", "Ruvo_MouseX", "Ruvo_MouseY",
    "Ruvo_MouseXRaw", "Ruvo_MouseYRaw", "Ruvo_GetTiltX", "Ruvo_GetTiltY", "Ruvo_GetTiltZ", "Ruvo_IsKeypadOpen",
    "device_mouse_check_button", "device_mouse_check_button_pressed", "device_mouse_check_button_released",
    "device_mouse_x", "device_mouse_y", "device_mouse_raw_x", "device_mouse_raw_y", "device_mouse_x_to_gui",
    "device_mouse_y_to_gui", "device_get_tilt_x", "device_get_tilt_y", "device_get_tilt_z",
    "device_is_keypad_open", "facebook_init", "facebook_login", "facebook_status", "facebook_graph_request",
    "facebook_dialog", "facebook_logout", "facebook_user_id", "facebook_accesstoken", "facebook_launch_offerwall",
    "facebook_post_message", "facebook_send_invite", "facebook_check_permission",
    "facebook_request_read_permissions", "facebook_request_publish_permissions", "Ruvo_OSPauseEvent",
    "os_is_paused", "window_has_focus", "base64_encode", "base64_decode", "md5_string_unicode", "md5_string_utf8",
    "md5_file", "sha1_string_unicode", "sha1_string_utf8", "sha1_file", "os_is_network_connected",
    "os_powersave_enable", "os_lock_orientation", "analytics_event", "analytics_event_ext", "winphone_tile_title",
    "winphone_tile_count", "winphone_tile_back_title", "winphone_tile_back_content",
    "winphone_tile_back_content_wide", "winphone_tile_front_image", "winphone_tile_front_image_small",
    "winphone_tile_front_image_wide", "winphone_tile_back_image", "winphone_tile_back_image_wide",
    "winphone_tile_background_color", "winphone_tile_background_colour", "winphone_tile_icon_image",
    "winphone_tile_small_icon_image", "winphone_tile_wide_content", "winphone_tile_cycle_images",
    "winphone_tile_small_background_image", "vtl_release_mode", "application_surface_draw_enable",
    "application_get_position", "application_surface_enable", "application_surface_is_enabled", "zow_player_run",
    "zow_player_restarted", "zow_player_launch_args", "extension_stubfunc_real", "extension_stubfunc_string",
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
// Bound by the URL layer.
const std::set<std::string> kUrlNames = {"Ruvo_OpenURL", "Ruvo_OpenURL_ext", "Ruvo_OpenURL_full", "url_open",
                                         "url_open_ext", "url_open_full",    "url_get_domain"};

// Checks the lists against the table in both directions: each name must be provided once, or not
// at all when the URL layer binds it, and no list may hold a name the table lacks. Adding a
// built-in to one of the three lists therefore means adding its name to the table and changing the
// count of 340.
TEST(PlatformFamily, EveryNameOfTheFamilyHasOneFunctionHere) {
    static_assert(std::size(kFamilyNames) == 340);
    // A multiset keeps repeated names, so a name registered twice gives a count of 2 and fails. A
    // plain set would hide it.
    std::multiset<std::string> provided;
    for (const BuiltinImplList list : {PlatformDevice_Builtins(), PlatformService_Builtins(), PlatformApp_Builtins()})
        for (size_t i = 0; i < list.count; ++i) provided.insert(list.rows[i].name);
    for (const char* name : kFamilyNames) {
        EXPECT_EQ(provided.count(name), kUrlNames.count(name) != 0 ? 0u : 1u) << name;
        // Erasing by value drops every copy of the name, so what is left after the loop is just
        // the names the table does not know.
        provided.erase(name);
    }
    // The message is built only when the check fails, so begin() is not dereferenced on an empty
    // set.
    EXPECT_TRUE(provided.empty()) << *provided.begin() << " is not a name of the family";
}

// Adds nothing to the base fixture, which gives each test fresh console captures and a clean error
// state. Hooks, display settings, GUI settings and the key table are not restored there, so a test
// that changes them has to put them back itself.
class PlatformBuiltins : public PlatformBuiltinTest {};

// Hashes raw bytes directly, so a test can state the exact byte sequence that a text built-in
// should have digested. Returns lower-case hex, the form the built-ins give.
std::string Md5Hex(std::vector<uint8_t> bytes) {
    MD5Context md5;
    MD5_Init(&md5);
    MD5_Update(&md5, bytes.data(), bytes.size());
    MD5_Final(&md5);
    char text[33];
    // Each call writes two digits and a terminating zero, which the next call overwrites. The last
    // zero lands at index 32, hence the 33 characters. The 02 keeps leading zeros, so byte 5
    // becomes 05.
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", md5.digest[i]);
    return text;
}

TEST_F(PlatformBuiltins, ServicesWithoutABackEndGiveTheirFixedResults) {
    // A row expects a number unless it has a text. The empty text is still a text here: only a
    // null pointer selects the number, so {..., 0, ""} expects an empty string and ignores the 0.
    struct Case {
        const char* name;
        std::vector<double> args;
        double number; // when text is null
        const char* text = nullptr;
    } cases[] = {
        {"Ruvo_GetPlatform", {}, 0},
        {"Ruvo_GetDevice", {}, -1},
        {"Ruvo_GetCPUDetails", {}, 0},
        {"code_is_compiled", {}, 1},
        {"achievement_available", {}, 0},
        {"Ruvo_AchievementsAvailable", {}, 0},
        {"achievement_login_status", {}, 0},
        {"achievement_load_progress", {}, 0},
        {"ads_interstitial_available", {}, 0},
        {"os_request_permission", {1}, 0},
        {"os_check_permission", {1}, 0},
        {"os_lock_orientation", {3}, 0},
        {"device_get_tilt_x", {}, 0},
        {"Ruvo_GetTiltZ", {}, 0},
        {"device_is_keypad_open", {}, 0},
        {"facebook_init", {}, 0},
        {"facebook_login", {1, 2}, 0},
        {"extension_stubfunc_real", {}, 0},
        {"zow_player_restarted", {}, 0},
        {"psn_tick", {}, -1},
        {"video_set_volume", {1}, -1},
        {"xboxone_get_user_count", {}, -1},
        {"matchmaking_stop", {}, -1},
        {"facebook_status", {}, 0, "IDLE"},
        {"facebook_user_id", {}, 0, ""},
        {"facebook_accesstoken", {}, 0, ""},
        {"extension_stubfunc_string", {}, 0, ""},
        {"Ruvo_OF_AcceptChallenge", {}, 0, ""},
        {"openfeint_accept_challenge", {}, 0, ""},
        {"zow_player_launch_args", {}, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(N(a));
        // The two helpers also check the kind of the result, so a built-in that answers 0 where an
        // empty text is due fails, and the other way round.
        if (c.text == nullptr)
            EXPECT_EQ(CallNumber(c.name, args), c.number) << c.name;
        else
            EXPECT_EQ(CallText(c.name, args), c.text) << c.name;
    }
    // Every console-platform name is the -1 stub, whatever it is given.
    const std::vector<std::string> names(std::begin(kFamilyNames), std::end(kFamilyNames));
    // The block is found by its first name and runs to the end of the table, so the order of the
    // table matters. The count of 153 fails if a name is added after that point or if the first
    // name is gone, before the loop calls anything unintended.
    const auto first = std::find(names.begin(), names.end(), "ps4_share_screenshot_enable");
    ASSERT_EQ(names.end() - first, 153);
    // The string is made anew for each call because the call releases its arguments. One text
    // argument suits few of these names, so a stub that checked its arguments would show up in the
    // error console afterwards.
    for (auto name = first; name != names.end(); ++name) EXPECT_EQ(CallNumber(name->c_str(), {S("x")}), -1) << *name;
    EXPECT_EQ(console.error.text, "");
}

// All five names share one check: first the count, which must be exactly two, then the types, text
// followed by number. The result is 0 whether or not the call is accepted, so only the error
// console tells the cases apart.
TEST_F(PlatformBuiltins, AchievementPostsNeedExactlyANameAndANumber) {
    for (const char* name : {"achievement_post", "Ruvo_PostAchievement", "achievement_increment",
                             "achievement_post_score", "Ruvo_PostScore"}) {
        struct Case {
            std::vector<RValue> args;
            const char* report;
        };
        // The rows are rebuilt for each name, since the calls below take the values out of them
        // and release them.
        std::vector<Case> cases;
        cases.push_back({{S("a")}, "Illegal argument count"});
        cases.push_back({{S("a"), N(1), N(2)}, "Illegal argument count"});
        cases.push_back({{N(1), N(2)}, "Illegal argument type"});
        cases.push_back({{S("a"), S("b")}, "Illegal argument type"});
        cases.push_back({{S("a"), N(2)}, nullptr});
        for (Case& c : cases) {
            // Cleared before each call so that a report from the previous row cannot satisfy this
            // one.
            console.error.text.clear();
            EXPECT_EQ(CallNumber(name, std::move(c.args)), 0) << name;
            if (c.report == nullptr)
                EXPECT_EQ(console.error.text, "") << name;
            else
                EXPECT_NE(console.error.text.find(c.report), std::string::npos) << name << ": " << console.error.text;
        }
    }
    console.error.text.clear();
    EXPECT_EQ(CallNumber("achievement_event", {S("e")}), 0);
    // This one writes its notice to the error console even for a good argument, and the exact
    // comparison shows that nothing else is reported with it.
    EXPECT_EQ(console.error.text, "Calling F_Ruvo_AchievementEvent\n");
}

TEST_F(PlatformBuiltins, AdvertisingSlotsAreZeroToFour) {
    // The rows sit on both sides of the limits: -1 and 5 are refused, 0 and 4 are accepted. For
    // ads_move the slot is the third argument, after the position, so the 10 and 20 there are not
    // checked against the range.
    struct Case {
        const char* name;
        std::vector<double> args;
        bool reported;
    } cases[] = {
        {"ads_disable", {5}, true},           {"ads_disable", {-1}, true},
        {"ads_disable", {4}, false},          {"Ruvo_DisableAds", {0}, false},
        {"ads_move", {10, 20, 5}, true},      {"ads_move", {10, 20, 2}, false},
        {"ads_get_display_width", {7}, true}, {"ads_get_display_height", {3}, false},
    };
    for (const Case& c : cases) {
        console.error.text.clear();
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(N(a));
        EXPECT_EQ(CallNumber(c.name, args), 0) << c.name;
        // Comparing the search result with the flag checks both ways: the message must be there
        // for a bad slot and must be absent for a good one.
        EXPECT_EQ(console.error.text.find("Illegal advertising slot number") != std::string::npos, c.reported)
            << c.name;
    }
}

TEST_F(PlatformBuiltins, CloudSavesGiveTheNextRequestIdWithoutTakingIt) {
    // The id is only peeked at. Two saves and a synchronise all answer with the same number, and
    // the counter reads the same afterwards, so a caller cannot use these ids to tell its requests
    // apart.
    const double next = Async_PeekRequestId();
    EXPECT_EQ(CallNumber("cloud_string_save", {S("data"), S("desc")}), next);
    EXPECT_EQ(CallNumber("cloud_string_save", {S("data"), S("desc")}), next);
    EXPECT_EQ(CallNumber("cloud_synchronise"), next);
    EXPECT_EQ(Async_PeekRequestId(), next);
    // Failed checks answer 0 instead of an id. The count is looked at in this call, and the types
    // in the next one, where two numbers stand in place of two texts.
    EXPECT_EQ(CallNumber("cloud_string_save", {S("data")}), 0);
    EXPECT_NE(console.error.text.find("Illegal argument count"), std::string::npos);
    console.error.text.clear();
    EXPECT_EQ(CallNumber("cloud_string_save", {N(1), N(2)}), 0);
    EXPECT_NE(console.error.text.find("Illegal argument type"), std::string::npos);
}

// The request's data can hold two texts, one after the other, each ended by a zero byte. The
// status decides which key gets which: -1 makes the first the error, 0 makes the first the
// description and the second the result, and 2 makes the first the result.
TEST_F(PlatformBuiltins, CloudResultMapsPlaceTheTextsByStatus) {
    DS_InstallAsyncMapService();
    // An array rather than a pointer, so that sizeof counts past the inner zero: 5 + 1 + 6 + 1 =
    // 13 bytes. With strlen the length would be 5 and the second text would be lost.
    const char data[] = "first\0second";
    struct Case {
        int32_t status;
        const char *error, *result, *description;
    } cases[] = {{-1, "first", nullptr, nullptr}, {0, nullptr, "second", "first"}, {2, nullptr, "first", nullptr}};
    for (const Case& c : cases) {
        int32_t id = -1;
        EXPECT_EQ(Cloud_MakeResultMap({.id = 12, .status = c.status, .data = data, .length = sizeof data}, &id), 67);
        CDS_Map* map = DS_MapFromIndex(id);
        ASSERT_NE(map, nullptr);
        // Reads an entry as text, or as its number printed by to_string when it holds no text. A
        // missing key gives a marker of its own, so it cannot pass for an entry that is present
        // with the value 0.
        auto value = [map](const char* key) {
            ScopedValue name(make_string(key));
            const CDS_MapEntry* entry = map->Find(name.v);
            if (entry == nullptr) return std::string("<missing>");
            const char* text = RValue_GetText(entry->value);
            return text != nullptr ? std::string(text) : std::to_string(entry->value.real);
        };
        // A null in the table means that the key exists and holds the number 0, which to_string
        // prints as 0.000000, just as the lookup above does.
        auto expect = [](const char* text) { return text != nullptr ? std::string(text) : std::to_string(0.0); };
        EXPECT_EQ(value("id"), std::to_string(12.0));
        EXPECT_EQ(value("status"), std::to_string(static_cast<double>(c.status)));
        EXPECT_EQ(value("errorString"), expect(c.error)) << c.status;
        EXPECT_EQ(value("resultString"), expect(c.result)) << c.status;
        EXPECT_EQ(value("description"), expect(c.description)) << c.status;
        // The map stays in the table until it is destroyed, so each round frees its own before the
        // next one is made.
        DS_MapDestroy(id);
    }
}

// A call with acceptable arguments writes the unsupported line, and one with the wrong number or
// kind of arguments writes its usage line. Both go to the debug console, not the error console.
TEST_F(PlatformBuiltins, PhoneTilesWriteTheirLines) {
    const std::string unsupported = "Windows Phone functionality not supported on this platform\n";
    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::string line;
        double result;
    };
    std::vector<Case> cases;
    cases.push_back({"winphone_tile_title", {S("t")}, unsupported, 0});
    cases.push_back({"winphone_tile_title", {N(5)}, "incorrect arguments to winphone_tile_title( title )\n", 0});
    cases.push_back({"winphone_tile_small_background_image",
                     {S("a"), S("b")},
                     "incorrect arguments to winphone_tile_small_background_image( filename )\n",
                     0});
    // The 77 here is the start value passed to the call below. It shows that these two names leave
    // the result alone, while the rows with 0 write a result.
    cases.push_back({"winphone_tile_count", {N(3)}, unsupported, 77});
    cases.push_back({"winphone_tile_background_colour", {}, unsupported, 77});
    // Two numbers pass here, although the title above refuses a number, so not every tile name
    // checks the kinds of its arguments.
    cases.push_back({"winphone_tile_wide_content", {N(1), N(2)}, unsupported, 0});
    cases.push_back({"winphone_tile_cycle_images", {S("a"), N(1), S("c")}, unsupported, 0});
    for (Case& c : cases) {
        console.debug.text.clear();
        ScopedValue result(CallPlatform(c.name, std::move(c.args), N(77)));
        EXPECT_EQ(console.debug.text, c.line) << c.name;
        EXPECT_EQ(result.v.real, c.result) << c.name;
    }
    console.debug.text.clear();
    std::vector<RValue> ten;
    // Ten names are one more than the nine allowed. This is reported twice, as a usage line on the
    // debug console and as an illegal count on the error console.
    for (int i = 0; i < 10; ++i) ten.push_back(S("image"));
    EXPECT_EQ(CallNumber("winphone_tile_cycle_images", std::move(ten)), 0);
    EXPECT_EQ(console.debug.text,
              "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    EXPECT_NE(console.error.text.find("Illegal argument count"), std::string::npos);
}

TEST_F(PlatformBuiltins, AnalyticsPairsMustBeTextAndNumber) {
    // The event name comes first and the pairs follow it: score with 10, time with 3. In the
    // second call the value of the pair is a text, which is reported.
    EXPECT_EQ(CallNumber("analytics_event_ext", {S("level"), S("score"), N(10), S("time"), N(3)}), 0);
    EXPECT_EQ(console.error.text, "");
    EXPECT_EQ(CallNumber("analytics_event_ext", {S("level"), S("score"), S("ten")}), 0);
    EXPECT_EQ(console.error.text, "ERROR!!! :: malformed analytics parameter must be string, number pair\n");
    // The malformed pair is a console message only. The fatal latch stays clear, so the game would
    // go on running.
    EXPECT_FALSE(g_ErrorState.fatalLatch);
}

TEST_F(PlatformBuiltins, DigestsFollowThePublishedTestVectors) {
    // The empty text checks a digest of padding alone. The 56-character text matters for its
    // length: with the padding byte and the 8-byte length it needs 65 bytes, one more than a
    // 64-byte block, so a second block has to be processed.
    struct Case {
        const char* name;
        const char* text;
        const char* digest;
    } cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5_string_utf8", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha1_string_utf8", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"sha1_string_utf8", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Case& c : cases) EXPECT_EQ(CallText(c.name, {S(c.text)}), c.digest) << c.name << "(" << c.text << ")";
    // The text as UTF-16: two bytes per character; "\xC3\xA9" (one character) as E9 00.
    EXPECT_EQ(CallText("md5_string_unicode", {S("abc")}), Md5Hex({'a', 0, 'b', 0, 'c', 0}));
    EXPECT_EQ(CallText("md5_string_unicode", {S("\xC3\xA9")}), Md5Hex({0xE9, 0}));
    // Three UTF-8 bytes become the single unit 20AC, stored as AC 20. Decoding byte by byte would
    // give six bytes and another digest.
    EXPECT_EQ(CallText("md5_string_unicode", {S("\xE2\x82\xAC")}), Md5Hex({0xAC, 0x20}));
    // No characters means no bytes in either encoding, so the digest of the empty text is the same
    // as in the UTF-8 table above.
    EXPECT_EQ(CallText("sha1_string_unicode", {S("")}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_NE(CallText("sha1_string_unicode", {S("abc")}), CallText("sha1_string_utf8", {S("abc")}));
    // A value that is not a text is the empty text after the getter's report.
    EXPECT_EQ(CallText("md5_string_utf8", {N(5)}), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(PlatformBuiltins, Base64RoundTripsAndDecodingStopsAtPadding) {
    // One byte gives two characters and two padding signs, and six bytes fill two groups of four
    // with no padding. The accented letter counts as two bytes, so that text also has six and
    // encodes without padding.
    EXPECT_EQ(CallText("base64_encode", {S("")}), "");
    EXPECT_EQ(CallText("base64_encode", {S("f")}), "Zg==");
    EXPECT_EQ(CallText("base64_encode", {S("foobar")}), "Zm9vYmFy");
    EXPECT_EQ(CallText("base64_encode", {S("h\xC3\xA9llo")}), "aMOpbGxv");
    EXPECT_EQ(CallText("base64_decode", {S("aMOpbGxv")}), "h\xC3\xA9llo");
    // The first group decodes to fo and its padding ends the work. The second group, which would
    // give foo, is not read.
    EXPECT_EQ(CallText("base64_decode", {S("Zm8=Zm9v")}), "fo");
    // Decoded bytes are a text up to the first zero byte.
    EXPECT_EQ(CallText("base64_decode", {S("YQBi")}), "a");
}

// Gives the tests a game folder and a save folder to put files in. It does not derive from
// PlatformBuiltinTest, so it carries a console capture of its own.
class PlatformFiles : public ExternalFolders {
protected:
    // Binary mode puts exactly the given bytes on disk, which the digest comparisons depend on,
    // since a translated line ending would change them. The stream closes on return, so the
    // content is complete before a built-in opens the file, and an existing file is replaced.
    void Write(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    ConsoleCapture console;
};

TEST_F(PlatformFiles, FileDigestsReadTheSaveAreaFirstThenTheGameFolder) {
    // 5000 bytes cover many 64-byte digest blocks and differ in length from the game copy, so this
    // also checks reading a file that is more than one block long.
    std::string big(5000, 'x');
    Write(GameFolder() + "/data.txt", "game copy");
    EXPECT_EQ(CallText("md5_file", {S("data.txt")}), CallText("md5_string_utf8", {S("game copy")}));
    // Both folders now hold data.txt. The digest changes to that of the new content, so the save
    // area is searched first.
    Write(SaveFolder() + "/data.txt", big);
    EXPECT_EQ(CallText("md5_file", {S("data.txt")}), CallText("md5_string_utf8", {S(big.c_str())}));
    EXPECT_EQ(CallText("sha1_file", {S("data.txt")}), CallText("sha1_string_utf8", {S(big.c_str())}));
    // A file that is not found and a path that climbs out of the folders both give an empty text,
    // not the digest of empty content.
    EXPECT_EQ(CallText("md5_file", {S("missing.txt")}), "");
    EXPECT_EQ(CallText("sha1_file", {S("../outside.txt")}), "");
}

TEST_F(PlatformFiles, CloudFileSaveReadsTheFileOrSaysItCannot) {
    Write(GameFolder() + "/save.dat", "content");
    // A file that can be read answers with the id of the next request, as the string form does.
    // One that cannot answers 0 and names the file on the debug console.
    EXPECT_EQ(CallNumber("cloud_file_save", {S("save.dat"), S("desc")}), Async_PeekRequestId());
    EXPECT_EQ(CallNumber("cloud_file_save", {S("nothing.dat"), S("desc")}), 0);
    EXPECT_EQ(console.debug.text, "ERROR!!! :: Failed to open file: nothing.dat\n");
}

// The hook's lambda captures nothing, so it records into this namespace-scope list. The list
// outlives a test run and is therefore cleared before use.
std::vector<std::string> g_switches;

TEST_F(PlatformFiles, PlayerRunSwitchesToTheGameFoundInTheSaveAreaOrTheGameFolder) {
    PlatformProgramServices program{};
    program.requestGameSwitch = [](const char* game, const char* folder) {
        g_switches.push_back(std::string(game) + " | " + folder);
    };
    // The present hooks are copied and only the program part is replaced, so the other hooks keep
    // working. The end of the test clears that one part in the same way.
    BuiltinsHooks builtins = Builtins_Hooks();
    builtins.program = program;
    Builtins_SetHooks(builtins);
    g_switches.clear();
    // The same name is run before and after a copy appears in the save area. The first request
    // names the game folder's file, the second the save area's.
    Write(GameFolder() + "/other.win", "");
    CallPlatform("zow_player_run", {S("other.win"), S("saves"), S(""), S("")});
    Write(SaveFolder() + "/other.win", "");
    CallPlatform("zow_player_run", {S("other.win"), S("saves"), S(""), S("")});
    // This file is in neither folder. The request is still made, with the path it would have in
    // the save area.
    CallPlatform("zow_player_run", {S("new.win"), S("saves"), S(""), S("")});
    // The path leaves the folders, so no request is made: four calls, three entries in the list
    // below. In each entry the second part is the saves folder inside the save area.
    CallPlatform("zow_player_run", {S("../escape.win"), S("saves"), S(""), S("")});
    EXPECT_EQ(g_switches, (std::vector<std::string>{GameFolder() + "/other.win | " + SaveFolder() + "/saves",
                                                    SaveFolder() + "/other.win | " + SaveFolder() + "/saves",
                                                    SaveFolder() + "/new.win | " + SaveFolder() + "/saves"}));
    builtins = Builtins_Hooks();
    builtins.program = {};
    Builtins_SetHooks(builtins);
}

// Filled by the release-mode hook below, whose lambda captures nothing. It is cleared before the
// calls because it keeps its content between runs.
std::vector<bool> g_releaseModes;

TEST_F(PlatformBuiltins, TheReleaseModeAndTheRestartAndLaunchQueriesGoToTheProgram) {
    PlatformProgramServices program{};
    program.setReleaseMode = [](bool checked) { g_releaseModes.push_back(checked); };
    program.isRestarted = [] { return true; };
    program.launchArguments = [] { return "level=3"; };
    BuiltinsHooks builtins = Builtins_Hooks();
    builtins.program = program;
    Builtins_SetHooks(builtins);
    g_releaseModes.clear();
    CallPlatform("vtl_release_mode", {N(1)});
    CallPlatform("vtl_release_mode", {N(0)});
    // The flag handed on is the opposite of the argument: 1 gives false and 0 gives true. A half
    // gives false like 1, so it is not cut down to 0 first.
    CallPlatform("vtl_release_mode", {N(0.5)});
    EXPECT_EQ(g_releaseModes, (std::vector<bool>{false, true, false}));
    // With the hooks set, the answers come from the program. The table of fixed results above has
    // the same two names giving 0 and an empty text when no program is set.
    EXPECT_EQ(CallNumber("zow_player_restarted"), 1);
    EXPECT_EQ(CallText("zow_player_launch_args"), "level=3");
    builtins = Builtins_Hooks();
    builtins.program = {};
    Builtins_SetHooks(builtins);
}

TEST_F(PlatformBuiltins, TheApplicationSurfaceFlagsAndItsPlaceInTheWindow) {
    AppSurface_ResetForGame(640, 480);
    AppSurface_Enable(true);
    g_Display = SDisplayState{};
    g_Display.backBufferWidth = 1280;
    g_Display.backBufferHeight = 720;
    g_Display.keepAspect = true;
    EXPECT_EQ(CallNumber("application_surface_is_enabled"), 1);
    ScopedValue position(CallPlatform("application_get_position"));
    ASSERT_TRUE(is_array(position.v));
    ASSERT_EQ(RValue_ArrayRowLength(position.v, 0), 4);
    // Keeping the aspect, 640 by 480 fits into 1280 by 720 at scale 1.5, the smaller of 2 and 1.5.
    // That makes 960 by 720, leaving (1280 - 960) / 2 = 160 on each side. The four values are
    // left, top, right and bottom, so the third is 160 + 960 = 1120, not a width.
    const double expected[] = {160, 0, 1120, 720};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RefArray_ElementPtr(position.v, i)->real, expected[i]) << i;

    // Flags are true only above one half: 0.4 here and 0.5 below count as off, and 0.6 counts as
    // on.
    EXPECT_EQ(CallNumber("application_surface_enable", {N(0.4)}), 0);
    EXPECT_EQ(CallNumber("application_surface_is_enabled"), 0);
    // Switching the surface off keeps its remembered size, so the width is still 640.
    EXPECT_EQ(AppSurface_Settings().remembered_width, 640);
    // Disabled, the views draw into the whole window.
    ScopedValue whole(CallPlatform("application_get_position"));
    EXPECT_EQ(RefArray_ElementPtr(whole.v, 0)->real, 0);
    EXPECT_EQ(RefArray_ElementPtr(whole.v, 2)->real, 1280);
    CallPlatform("application_surface_draw_enable", {N(0.5)});
    EXPECT_FALSE(AppSurface_Settings().draw_enabled);
    CallPlatform("application_surface_draw_enable", {N(0.6)});
    EXPECT_TRUE(AppSurface_Settings().draw_enabled);
    // These are globals that the fixture does not restore, so the settings, the surface size and
    // the display go back to their defaults for the tests that follow.
    AppSurface_Settings() = AppSurfaceSettings{};
    AppSurface_ResetForGame(0, 0);
    g_Display = SDisplayState{};
}

// A handle is the slot index plus one, which leaves 0 free to be refused. The key is given as
// position and size but stored as edges: x 10 with width 30 gives right 40, and y 20 with height
// 40 gives bottom 60.
TEST_F(PlatformBuiltins, VirtualKeyHandlesAreSlotsPlusOne) {
    VirtualButton_FreeTable();
    VirtualButton_CreateTable();
    EXPECT_EQ(CallNumber("virtual_key_add", {N(10), N(20), N(30), N(40), N(65)}), 1);
    // This pointer into the table is read again after later calls, so the table has to keep a slot
    // in place while keys are added, shown, hidden and deleted.
    const VirtualButton* button = VirtualButton_Get(0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->flags, VIRTUAL_BUTTON_IN_USE);
    EXPECT_EQ(button->right, 40);
    EXPECT_EQ(button->bottom, 60);
    EXPECT_EQ(button->key, 65);
    EXPECT_EQ(CallNumber("Ruvo_AddVirtualKey", {N(0), N(0), N(1), N(1), N(66)}), 2);
    // Showing and hiding change only the visible bit, so the in-use bit survives both. Deleting
    // clears all the flags, which frees the slot.
    CallPlatform("virtual_key_show", {N(1)});
    EXPECT_EQ(button->flags, VIRTUAL_BUTTON_IN_USE | VIRTUAL_BUTTON_VISIBLE);
    CallPlatform("Ruvo_HideVirtualKey", {N(1)});
    EXPECT_EQ(button->flags, VIRTUAL_BUTTON_IN_USE);
    CallPlatform("virtual_key_delete", {N(1)});
    EXPECT_EQ(button->flags, 0);
    EXPECT_EQ(console.error.text, "");
    // Handle 0 would be slot -1 and -1 would be slot -2, while 129 is too high. Each must be
    // reported without touching a slot.
    for (double handle : {0.0, -1.0, 129.0}) {
        console.error.text.clear();
        CallPlatform("virtual_key_show", {N(handle)});
        EXPECT_NE(console.error.text.find("Illegal virtual key handle"), std::string::npos) << handle;
    }
    // Slot 0 was freed by the delete, but slot 1 is still held by the second key. As many adds as
    // there are slots is therefore one more than needed to fill the table, and the next one must
    // answer -1.
    for (int i = 0; i < VIRTUAL_BUTTON_SLOTS; ++i) CallPlatform("virtual_key_add", {N(0), N(0), N(1), N(1), N(70)});
    EXPECT_EQ(CallNumber("virtual_key_add", {N(0), N(0), N(1), N(1), N(70)}), -1);
    VirtualButton_FreeTable();
}

TEST_F(PlatformBuiltins, TheDeviceMouseIsReadPerDeviceAndMappedToGuiSpace) {
    // Only device 3 is given a position, so a built-in that ignored its argument and read device 0
    // would not find 100 and 50.
    IO_ResetState();
    IO_Current().mouseX[3] = 100;
    IO_Current().mouseY[3] = 50;
    InputHooks services{};
    // GUI space at half scale, moved by (10, -4).
    services.guiInverseMatrix = [](float m[16]) {
        // The last row holds the shift. Device 3 maps to 100 * 0.5 + 10.3 = 60.3 and 50 * 0.5 -
        // 4.6 = 20.4, and the built-ins give 60 and 20, so the odd fractions show that a whole
        // number is returned.
        const float matrix[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 10.3f, -4.6f, 0, 1};
        std::copy(std::begin(matrix), std::end(matrix), m);
    };
    services.windowToRoom = [](int32_t x, int32_t y, float* rx, float* ry) {
        *rx = x * 2.0f + 0.75f;
        *ry = y * 2.0f - 0.75f;
    };
    Input_SetHooks(services);
    EXPECT_EQ(CallNumber("device_mouse_raw_x", {N(3)}), 100);
    EXPECT_EQ(CallNumber("Ruvo_MouseYRaw", {N(3)}), 50);
    EXPECT_EQ(CallNumber("device_mouse_x_to_gui", {N(3)}), 60);
    EXPECT_EQ(CallNumber("device_mouse_y_to_gui", {N(3)}), 20);
    // The room hook gives 100 * 2 + 0.75 = 200.75 and 50 * 2 - 0.75 = 99.25. The results 200 and
    // 99 show that the fraction is dropped, since rounding would give 201.
    EXPECT_EQ(CallNumber("device_mouse_x", {N(3)}), 200);
    EXPECT_EQ(CallNumber("Ruvo_MouseY", {N(3)}), 99);
    for (double device : {10.0, -1.0}) {
        EXPECT_EQ(CallNumber("device_mouse_raw_x", {N(device)}), 0) << device;
        // For a device out of range the raw query answers 0, but the GUI query writes nothing.
        // Starting the result at -5 makes that visible, where the usual start of 0 would look like
        // an answer.
        ScopedValue untouched(CallPlatform("device_mouse_x_to_gui", {N(device)}, N(-5)));
        EXPECT_EQ(untouched.v.real, -5) << device;
    }
    // The hooks are global and the fixture does not reset them, so they are emptied here along
    // with the input state.
    Input_SetHooks({});
    IO_ResetState();
}

TEST_F(PlatformBuiltins, TheGuiSizeFollowsTheWindowUntilSet) {
    Gui_Settings() = GuiSettings{};
    g_Display = SDisplayState{};
    g_Display.backBufferWidth = 1024;
    g_Display.backBufferHeight = 768;
    EXPECT_EQ(CallNumber("display_get_gui_width"), 1024);
    // A size of 0 by 0 is kept as a size that was set, not read as a wish to follow the window, so
    // both queries answer 0. Maximising drops the set size, and the width is the window's 1024
    // again.
    EXPECT_EQ(CallNumber("display_set_gui_size", {N(0), N(0)}), 0);
    EXPECT_EQ(CallNumber("display_get_gui_width"), 0);
    EXPECT_EQ(CallNumber("display_get_gui_height"), 0);
    CallPlatform("display_set_gui_maximise");
    EXPECT_EQ(CallNumber("display_get_gui_width"), 1024);
    // With two arguments only the scale is given, so the offset keeps its marker for unset instead
    // of becoming 0.
    CallPlatform("display_set_gui_maximise", {N(2), N(2)});
    EXPECT_EQ(Gui_Settings().scale_x, 2.0f);
    EXPECT_EQ(Gui_Settings().offset_x, kGuiOffsetUnset);
    EXPECT_EQ(CallNumber("display_get_dpi_x"), 96);
    Gui_Settings() = GuiSettings{};
    g_Display = SDisplayState{};
}

TEST_F(PlatformBuiltins, QueriesOfTheClockTheConfigAndTheLocale) {
    {
        // The block ends the clock object's life before the other queries run. Both names hand on
        // its value unchanged, with no scaling.
        TestClock clock;
        clock.now = 2500000;
        EXPECT_EQ(CallNumber("get_timer"), 2500000);
        EXPECT_EQ(CallNumber("Ruvo_GetTimer"), 2500000);
    }

    Game_Data().header.config = "Release";
    EXPECT_EQ(CallText("os_get_config"), "Release");
    // With no configuration name the answer is an empty text, not a failure. Setting the pointer
    // back to null also leaves no name behind for later tests.
    Game_Data().header.config = nullptr;
    EXPECT_EQ(CallText("Ruvo_GetConfig"), "");

    // LC_ALL takes precedence over the other locale variables, so the machine's own settings do
    // not matter. The language is the part before the underscore and the region the part after it,
    // with the encoding suffix left off.
    ScopedEnv locale("LC_ALL", "da_DK.UTF-8");
    EXPECT_EQ(CallText("os_get_language"), "da");
    EXPECT_EQ(CallText("os_get_region"), "DK");
}

} // namespace
