// The steam_* built-ins as the program registers them: every name of the family has its
// function, and while Steam is off (never started, failed, shut down, or without the interface
// a built-in needs) each answers its off value without touching anything.
#include "Steam_TestSupport.h"

#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Lists.h"
#include "core/Error_Runtime.h"
#include "steam/Steam_Builtins.h"

#include <cstring>

namespace {

using steam_test::SteamTest;

// How a built-in shows that Steam is off: a number given by the row, the empty text, the 64-bit
// number -1, or no write to the result at all.
enum class SteamBuiltinsTest_Off { Real, Text, Int64, Untouched };

// One expected built-in. The rows must stand in the same order as the family's own list, because
// the two are compared index by index; a new built-in goes in at the same place in both.
struct SteamBuiltinsTest_Row {
    const char* name;
    // Serves twice: it is compared with the registered count and sets how many arguments the test
    // passes.
    int argc;
    SteamBuiltinsTest_Off off;
    double real = -1; // the number of a Real answer
};

// Every name of the family, its registered argument count and its off value.
const SteamBuiltinsTest_Row kSteamBuiltinsTest_Table[] = {
    {"steam_activate_overlay", 1, SteamBuiltinsTest_Off::Real},
    {"steam_is_overlay_enabled", 0, SteamBuiltinsTest_Off::Real},
    {"steam_is_overlay_activated", 0, SteamBuiltinsTest_Off::Real},
    {"steam_get_persona_name", 0, SteamBuiltinsTest_Off::Text},
    {"steam_initialised", 0, SteamBuiltinsTest_Off::Real, 0},
    {"steam_is_cloud_enabled_for_app", 0, SteamBuiltinsTest_Off::Real},
    {"steam_is_cloud_enabled_for_account", 0, SteamBuiltinsTest_Off::Real},
    {"steam_file_persisted", 1, SteamBuiltinsTest_Off::Real},
    {"steam_get_quota_total", 0, SteamBuiltinsTest_Off::Real},
    {"steam_get_quota_free", 0, SteamBuiltinsTest_Off::Real},
    {"steam_file_write", 3, SteamBuiltinsTest_Off::Real},
    {"steam_file_write_file", 2, SteamBuiltinsTest_Off::Real},
    {"steam_file_read", 1, SteamBuiltinsTest_Off::Text},
    {"steam_file_delete", 1, SteamBuiltinsTest_Off::Real},
    {"steam_file_exists", 1, SteamBuiltinsTest_Off::Real},
    {"steam_file_size", 1, SteamBuiltinsTest_Off::Real},
    {"steam_file_share", 1, SteamBuiltinsTest_Off::Real},
    {"steam_publish_workshop_file", 4, SteamBuiltinsTest_Off::Real},
    {"steam_is_screenshot_requested", 0, SteamBuiltinsTest_Off::Real},
    {"steam_send_screenshot", 3, SteamBuiltinsTest_Off::Real},
    {"steam_is_user_logged_on", 0, SteamBuiltinsTest_Off::Real},
    {"steam_get_user_steam_id", 0, SteamBuiltinsTest_Off::Int64},
    {"steam_current_game_language", 1, SteamBuiltinsTest_Off::Text},
    {"steam_available_languages", 1, SteamBuiltinsTest_Off::Text},
    {"steam_activate_overlay_browser", 1, SteamBuiltinsTest_Off::Real, 0},
    {"steam_activate_overlay_user", 2, SteamBuiltinsTest_Off::Real, 0},
    {"steam_activate_overlay_store", 1, SteamBuiltinsTest_Off::Real, 0},
    {"steam_get_user_persona_name", 1, SteamBuiltinsTest_Off::Real, 0},
    {"steam_set_achievement", 1, SteamBuiltinsTest_Off::Real},
    {"steam_get_achievement", 1, SteamBuiltinsTest_Off::Real},
    {"steam_clear_achievement", 1, SteamBuiltinsTest_Off::Real},
    {"steam_set_stat_int", 2, SteamBuiltinsTest_Off::Real},
    {"steam_set_stat_float", 2, SteamBuiltinsTest_Off::Real},
    {"steam_set_stat_avg_rate", 3, SteamBuiltinsTest_Off::Real},
    {"steam_get_stat_int", 1, SteamBuiltinsTest_Off::Real},
    {"steam_get_stat_float", 1, SteamBuiltinsTest_Off::Real},
    {"steam_get_stat_avg_rate", 1, SteamBuiltinsTest_Off::Real},
    {"steam_reset_all_stats", 0, SteamBuiltinsTest_Off::Untouched},
    {"steam_reset_all_stats_achievements", 0, SteamBuiltinsTest_Off::Untouched},
    {"steam_stats_ready", 0, SteamBuiltinsTest_Off::Real},
    {"steam_create_leaderboard", 3, SteamBuiltinsTest_Off::Real},
    {"steam_upload_score", 2, SteamBuiltinsTest_Off::Real},
    {"steam_download_scores_around_user", 3, SteamBuiltinsTest_Off::Real},
    {"steam_download_scores", 3, SteamBuiltinsTest_Off::Real},
    {"steam_download_friends_scores", 1, SteamBuiltinsTest_Off::Real},
    {"steam_upload_score_buffer", 3, SteamBuiltinsTest_Off::Real},
    {"steam_upload_score_ext", 3, SteamBuiltinsTest_Off::Real},
    {"steam_upload_score_buffer_ext", 4, SteamBuiltinsTest_Off::Real},
    {"steam_get_app_id", 0, SteamBuiltinsTest_Off::Real},
    {"steam_get_user_account_id", 0, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_download", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_create_item", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_start_item_update", 2, SteamBuiltinsTest_Off::Untouched},
    {"steam_ugc_set_item_title", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_set_item_description", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_set_item_visibility", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_set_item_tags", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_set_item_content", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_set_item_preview", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_submit_item_update", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_get_item_update_progress", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_subscribe_item", 1, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_unsubscribe_item", 1, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_num_subscribed_items", 0, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_get_subscribed_items", 1, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_get_item_install_info", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_get_item_update_info", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_request_item_details", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_create_query_user", 4, SteamBuiltinsTest_Off::Int64},
    {"steam_ugc_create_query_user_ex", 7, SteamBuiltinsTest_Off::Int64},
    {"steam_ugc_create_query_all", 3, SteamBuiltinsTest_Off::Int64},
    {"steam_ugc_create_query_all_ex", 5, SteamBuiltinsTest_Off::Int64},
    {"steam_ugc_query_set_cloud_filename_filter", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_query_set_match_any_tag", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_query_set_search_text", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_query_add_required_tag", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_query_add_excluded_tag", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_query_set_return_long_description", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_query_set_return_total_only", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_query_set_allow_cached_response", 2, SteamBuiltinsTest_Off::Real},
    {"steam_ugc_send_query", 1, SteamBuiltinsTest_Off::Real},
};

// Calls a built-in as the runner does, with the registered count of arguments (each the
// number 0, the tags argument an array of numbers); the result starts as `start`.
RValue SteamBuiltinsTest_Call(const char* name, int argc, RValue start) {
    // Looks the name up in the binder instead of calling the module's function directly, so the
    // test covers what a running program would reach.
    const TRoutine function = Builtin_RunnerBinder().Find(name);
    RValue result = start;
    // A name without a function gives back the start value, which an Untouched row would accept.
    // The test of names and counts below is the one that requires a function for every row.
    if (function == nullptr) return result;
    std::vector<RValue> args(static_cast<size_t>(argc), make_real(0));
    // The record starts zeroed and the name is cut to its size if it is too long, so it always
    // ends in a null byte.
    RFunction record{};
    std::snprintf(record.name, sizeof record.name, "%s", name);
    // The scope is given the address of the record, so it is declared after it: locals go in
    // reverse order, and the scope ends while the record still exists.
    CurrentBuiltinScope running(&record);
    function(result, nullptr, nullptr, argc, args.data());
    // The arguments belong to this helper and are freed here. The result passes to the caller, who
    // frees it when it may hold a text.
    for (RValue& arg : args) RValue_Free(arg);
    return result;
}

// Every row answers its off value; none reports an error.
void SteamBuiltinsTest_ExpectOffValues(const std::string& when) {
    // Static because the reporter is a plain function pointer and its lambda can capture nothing.
    // The variable therefore outlives the call, and the next line sets it back to 0 for each of
    // the three runs.
    static int s_errors = 0;
    s_errors = 0;
    // The replaced reporter is kept and put back after the loop, so that other tests report errors
    // as before.
    const ErrorReporter previous = Error_SetReporter([](const char*) { ++s_errors; });
    for (const SteamBuiltinsTest_Row& row : kSteamBuiltinsTest_Table) {
        // Names the stage and the built-in in a failure message, for example "failed start:
        // steam_file_read".
        SCOPED_TRACE(when + ": " + row.name);
        // The untouched answers are told apart from a set 0 by starting from another value.
        const RValue start = row.off == SteamBuiltinsTest_Off::Untouched ? make_real(12345) : make_real(0);
        RValue result = SteamBuiltinsTest_Call(row.name, row.argc, start);
        switch (row.off) {
        case SteamBuiltinsTest_Off::Real:
            EXPECT_EQ(result.kind, VALUE_REAL);
            // An exact comparison is fine here, since the expected numbers are 0 and -1 and a
            // double holds both exactly.
            EXPECT_EQ(result.real, row.real);
            break;
        case SteamBuiltinsTest_Off::Text:
            // The kind is settled first, because only a string value has a text that the next line
            // can read.
            ASSERT_EQ(result.kind, VALUE_STRING);
            EXPECT_STREQ(RValue_GetText(result), "");
            break;
        case SteamBuiltinsTest_Off::Int64:
            // The kind matters as much as the number: -1 as an ordinary real would be a different
            // answer to the program.
            EXPECT_EQ(result.kind, VALUE_INT64);
            EXPECT_EQ(result.i64, -1);
            break;
        case SteamBuiltinsTest_Off::Untouched:
            EXPECT_EQ(result.kind, VALUE_REAL);
            // 12345 is no off value of any row, so finding it again proves that the built-in did
            // not write to the result.
            EXPECT_EQ(result.real, 12345);
            break;
        }
        RValue_Free(result);
    }
    Error_SetReporter(previous);
    EXPECT_EQ(s_errors, 0) << when;
}

TEST(SteamBuiltins, EveryNameOfTheFamilyHasItsFunctionAndItsCount) {
    const FamilyTable family = Family_Steam();
    // Ends the test on a mismatch, because the loop uses one index for both tables and would
    // otherwise read past the end of the shorter one.
    ASSERT_EQ(family.count, std::size(kSteamBuiltinsTest_Table));
    for (size_t i = 0; i < family.count; ++i) {
        const SteamBuiltinsTest_Row& row = kSteamBuiltinsTest_Table[i];
        SCOPED_TRACE(row.name);
        // The name is compared at the same position, so a change of order fails here even when
        // both tables hold the same names.
        EXPECT_STREQ(family.rows[i].name, row.name);
        EXPECT_EQ(family.rows[i].argCount, row.argc);
        const TRoutine function = Builtin_RunnerBinder().Find(row.name);
        EXPECT_NE(function, nullptr);
        // A name can be bound to the shared placeholder and so have a function that is not null.
        // Both checks together demand a real one.
        EXPECT_NE(function, &Builtin_NotImplemented);
    }
    // Asks the whole binder, so a steam_* name that another family registers as well would also
    // show up.
    EXPECT_TRUE(Builtin_RunnerBinder().Duplicates().empty());
}

class SteamBuiltinsOff : public SteamTest {};

TEST_F(SteamBuiltinsOff, NeverStartedFailedOrShutDownEveryBuiltInAnswersItsOffValue) {
    // The fixture has the fake library at hand but has not started it, so this is the state before
    // any Steam_Init.
    SteamBuiltinsTest_ExpectOffValues("never started");
    // Makes the library refuse to start: it is loaded and bound, yet the binding counts as failed.
    fake->initSafe = false;
    Steam_Init(480);
    SteamBuiltinsTest_ExpectOffValues("failed start");
    Steam_ResetForTests();
    fake->initSafe = true;
    // The reset above has to come first. After a failed start another Steam_Init only logs that
    // Steam is already initialised, and the shutdown stage would never see a running binding.
    Start();
    fake->calls.clear();
    Steam_Shutdown();
    // The shutdown records calls of its own, so the list is emptied once more. Whatever stands in
    // it at the end can then only come from the built-ins.
    fake->calls.clear();
    SteamBuiltinsTest_ExpectOffValues("after Steam_Shutdown");
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(SteamBuiltinsOff, SteamInitialisedAnswersOneOnlyWhileTheBindingIsUp) {
    // Starts from 0 and expects 0, unlike most number answers of the family, which are -1 while
    // Steam is off: a program can use this one directly as a condition.
    RValue off = SteamBuiltinsTest_Call("steam_initialised", 0, make_real(0));
    EXPECT_EQ(off.real, 0);
    Start();
    RValue on = SteamBuiltinsTest_Call("steam_initialised", 0, make_real(0));
    EXPECT_EQ(on.real, 1);
}

// A fetch that stopped early leaves interfaces null: the built-ins that need them answer their
// off values and the library is never called through them.
TEST_F(SteamBuiltinsOff, BuiltInsWhoseInterfaceIsMissingAnswerTheirOffValue) {
    // The user interface is fetched ahead of the others used below. As the fetch stops at the
    // first null, friends, remote storage, stats, UGC and apps are missing too, although the
    // binding itself is up.
    fake->nullInterfaces = {STEAMUSER_INTERFACE_VERSION};
    Start();
    // Confirms the state the test depends on; with the interface present the built-ins would give
    // real answers.
    ASSERT_EQ(Steam_Api().user, nullptr);
    // The start has already called the library, and only calls made by the built-ins are of
    // interest at the end.
    fake->calls.clear();
    struct Case {
        const char* name;
        int argc;
        SteamBuiltinsTest_Off off;
        // Read only for a Real row; the numbers in the other rows have no effect.
        double real;
    };
    // A choice of built-ins across the modules. Most answer as they do with Steam off, but
    // steam_activate_overlay and steam_is_overlay_enabled differ: 0 here, -1 when the binding is
    // down.
    const Case cases[] = {
        {"steam_is_user_logged_on", 0, SteamBuiltinsTest_Off::Real, -1},
        {"steam_get_user_steam_id", 0, SteamBuiltinsTest_Off::Int64, -1},
        {"steam_get_app_id", 0, SteamBuiltinsTest_Off::Real, -1},
        {"steam_file_exists", 1, SteamBuiltinsTest_Off::Real, -1},
        {"steam_file_read", 1, SteamBuiltinsTest_Off::Text, 0},
        {"steam_upload_score", 2, SteamBuiltinsTest_Off::Real, -1},
        {"steam_ugc_create_query_all_ex", 5, SteamBuiltinsTest_Off::Int64, -1},
        {"steam_ugc_start_item_update", 2, SteamBuiltinsTest_Off::Untouched, 0},
        {"steam_activate_overlay_store", 1, SteamBuiltinsTest_Off::Real, 0},
        {"steam_get_user_persona_name", 1, SteamBuiltinsTest_Off::Real, 0},
        {"steam_current_game_language", 1, SteamBuiltinsTest_Off::Text, 0},
        // The overlay and persona built-ins answer for a missing friends interface themselves.
        {"steam_activate_overlay", 1, SteamBuiltinsTest_Off::Real, 0},
        {"steam_is_overlay_enabled", 0, SteamBuiltinsTest_Off::Real, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from 12345 here, so an expected 0 must have been written by the
        // built-in and cannot be left over from the start value.
        RValue result = SteamBuiltinsTest_Call(c.name, c.argc, make_real(12345));
        switch (c.off) {
        case SteamBuiltinsTest_Off::Real:
            EXPECT_EQ(result.real, c.real);
            break;
        case SteamBuiltinsTest_Off::Int64:
            EXPECT_EQ(result.i64, -1);
            EXPECT_EQ(result.kind, VALUE_INT64);
            break;
        case SteamBuiltinsTest_Off::Text:
            EXPECT_STREQ(RValue_GetText(result), "");
            break;
        case SteamBuiltinsTest_Off::Untouched:
            // The item update must leave the result alone in this state as well, just as it does
            // with Steam off.
            EXPECT_EQ(result.real, 12345);
            break;
        }
        RValue_Free(result);
    }
    // With the binding up and no friends interface the name is "Unknown"; with the binding down
    // the same built-in gives the empty text.
    RValue name = SteamBuiltinsTest_Call("steam_get_persona_name", 0, make_real(0));
    EXPECT_STREQ(RValue_GetText(name), "Unknown");
    RValue_Free(name);
    // Covers all the calls since the list was cleared, the persona name included.
    EXPECT_TRUE(fake->calls.empty());
}

} // namespace
