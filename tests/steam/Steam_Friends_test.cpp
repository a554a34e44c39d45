// The overlay, persona names, screenshots and the user and application queries on the fake
// library, through the built-ins.
#include "Steam_TestSupport.h"

#include "support/Builtin_ListCaller.h"

#include "steam/Steam_Builtins.h"

#include <fstream>
#include <sys/stat.h>

namespace {

using steam_test::EventMap;
using steam_test::SteamTest;

// Calls a built-in by name from the Steam list and gives its answer as a number. The arguments are
// taken by value and moved on, so callers can write them in place.
double SteamFriendsTest_Number(const char* name, std::vector<RValue> args) {
    return NumberFromList(Steam_Builtins(), name, std::move(args));
}

class SteamFriends : public SteamTest {
protected:
    void SetUp() override {
        // The base comes first, because it prepares the fake library and the console that the
        // start needs. The tests below compare the whole log and the whole call list, so both must
        // be empty once the start has settled.
        SteamTest::SetUp();
        StartSettled();
    }
};

TEST_F(SteamFriends, TheOverlayOpensOnlyOnTheSixDialogs) {
    const char* const names[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup", "Achievements"};
    // The number is an index into the dialog names: 0 opens Friends and 5 opens Achievements.
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(SteamFriendsTest_Number("steam_activate_overlay", {make_real(index)}), 1);
        EXPECT_EQ(fake->calls.back(), std::string("ActivateGameOverlay ") + names[index]);
    }
    fake->calls.clear();
    // -1 and 6 are the nearest numbers outside the range 0 to 5. Both answer 0, and the empty call
    // list shows that they are turned away before the library is reached.
    EXPECT_EQ(SteamFriendsTest_Number("steam_activate_overlay", {make_real(-1)}), 0);
    EXPECT_EQ(SteamFriendsTest_Number("steam_activate_overlay", {make_real(6)}), 0);
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(SteamFriendsTest_Number("steam_activate_overlay_browser", {make_string("https://example.invalid")}), 1);
    // The user id goes in as a 64-bit integer. Real Steam ids are larger than 2^53, beyond which a
    // double can no longer hold every whole number.
    EXPECT_EQ(SteamFriendsTest_Number("steam_activate_overlay_user", {make_string("steamid"), make_int64(77)}), 1);
    EXPECT_EQ(SteamFriendsTest_Number("steam_activate_overlay_store", {make_real(480)}), 1);
    EXPECT_EQ(fake->calls,
              (std::vector<std::string>{"ActivateGameOverlayToWebPage https://example.invalid",
                                        "ActivateGameOverlayToUser steamid 77", "ActivateGameOverlayToStore 480 0"}));
}

TEST_F(SteamFriends, TheOverlayFlagFollowsSteamsNotices) {
    // Enabled and activated are separate answers: the overlay can be available while it is not
    // open.
    EXPECT_EQ(SteamFriendsTest_Number("steam_is_overlay_enabled", {}), 1);
    EXPECT_EQ(SteamFriendsTest_Number("steam_is_overlay_activated", {}), 0);
    fake->QueueNotice(GameOverlayActivated_t{1});
    // The notice only waits in the queue until the step delivers it, and the flag changes then.
    Step();
    EXPECT_EQ(SteamFriendsTest_Number("steam_is_overlay_activated", {}), 1);
    fake->QueueNotice(GameOverlayActivated_t{0});
    Step();
    EXPECT_EQ(SteamFriendsTest_Number("steam_is_overlay_activated", {}), 0);
    // One line per notice and nothing else; asking for the flag does not log.
    EXPECT_EQ(console.debug.text, "Steam overlay now active\nSteam overlay now inactive\n");
}

TEST_F(SteamFriends, AScreenshotRequestIsAnsweredOnce) {
    EXPECT_EQ(SteamFriendsTest_Number("steam_is_screenshot_requested", {}), 0);
    fake->QueueNotice(ScreenshotRequested_t{});
    Step();
    // Asking also takes the request back, so the same question on the next line already answers 0.
    EXPECT_EQ(SteamFriendsTest_Number("steam_is_screenshot_requested", {}), 1);
    EXPECT_EQ(SteamFriendsTest_Number("steam_is_screenshot_requested", {}), 0);
}

TEST_F(SteamFriends, AScreenshotFileIsFoundInTheSaveAreaFirst) {
    mkdir((folder + "/save").c_str(), 0755);
    mkdir((folder + "/game").c_str(), 0755);
    // The save area is the first argument; the game folder serves for both others.
    LoadSave_SetFolders((folder + "/save").c_str(), (folder + "/game").c_str(), (folder + "/game").c_str());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the built-in looks for it. All three files have the same content, and only the path
    // in the recorded call tells which one was chosen.
    std::ofstream(folder + "/save/shot.png") << "png";
    std::ofstream(folder + "/game/shot.png") << "png";
    std::ofstream(folder + "/game/title.png") << "png";
    // shot.png lies in both folders and is taken from the save area. title.png lies only in the
    // game folder and is found there as the second choice.
    EXPECT_EQ(
        SteamFriendsTest_Number("steam_send_screenshot", {make_string("shot.png"), make_real(640), make_real(480)}), 1);
    EXPECT_EQ(
        SteamFriendsTest_Number("steam_send_screenshot", {make_string("title.png"), make_real(32), make_real(16)}), 2);
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"AddScreenshotToLibrary " + folder + "/save/shot.png - 640 480",
                                                     "AddScreenshotToLibrary " + folder + "/game/title.png - 32 16"}));
    EXPECT_EQ(SteamFriendsTest_Number("steam_send_screenshot", {make_string("none.png"), make_real(1), make_real(1)}),
              -1);
    EXPECT_EQ(console.debug.text, "steam_send_screenshot: failed to find file none.png\n");
    // The folders are a setting outside the fixture, so they are cleared before the next test
    // runs.
    LoadSave_SetFolders(nullptr, nullptr, nullptr);
}

TEST_F(SteamFriends, APersonaNameKnownToSteamComesAsAnEventPerRequest) {
    fake->personaNames[77] = "Friend";
    // Steam has no name at hand for user 88, so that request gets a number but no event here.
    fake->unknownUsers = {88};
    const double first = SteamFriendsTest_Number("steam_get_user_persona_name", {make_int64(77)});
    const double second = SteamFriendsTest_Number("steam_get_user_persona_name", {make_int64(77)});
    const double unknown = SteamFriendsTest_Number("steam_get_user_persona_name", {make_int64(88)});
    // Each request gets its own number, even for the same user, so a program can match an event to
    // the question it asked.
    EXPECT_NE(first, second);
    EXPECT_NE(second, unknown);
    const std::vector<EventMap> events = Events();
    // Three requests give two events. The assertion ends the test otherwise, because both are read
    // by index below.
    ASSERT_EQ(events.size(), 2u);
    // The number comes back as a double and is turned into an int first, so that its text has no
    // decimals, as in the event.
    EXPECT_EQ(events[0]["id"], std::to_string(static_cast<int>(first)));
    EXPECT_EQ(events[1]["id"], std::to_string(static_cast<int>(second)));
    for (const EventMap& event : events) {
        EXPECT_EQ(event.sub, 69);
        EXPECT_EQ(event["event_type"], "\"user_persona_name\"");
        EXPECT_EQ(event["persona_name"], "\"Friend\"");
        EXPECT_EQ(event["steamid"], "i64:77");
        // Four values and no more: the id, the event type, the persona name and the Steam id.
        EXPECT_EQ(event.values.size(), 4u);
    }
}

TEST_F(SteamFriends, UserAndApplicationQueries) {
    EXPECT_EQ(steam_test::TextFromList(Steam_Builtins(), "steam_get_persona_name", {}), "Player");
    EXPECT_EQ(SteamFriendsTest_Number("steam_is_user_logged_on", {}), 1);
    EXPECT_EQ(SteamFriendsTest_Number("steam_get_user_account_id", {}), 66);
    EXPECT_EQ(SteamFriendsTest_Number("steam_get_app_id", {}), 480);
    EXPECT_EQ(steam_test::TextFromList(Steam_Builtins(), "steam_current_game_language", {make_real(0)}), "english");
    EXPECT_EQ(steam_test::TextFromList(Steam_Builtins(), "steam_available_languages", {make_real(0)}),
              "english,french");
    RValue id = CallFromList(Steam_Builtins(), "steam_get_user_steam_id", {});
    EXPECT_EQ(id.kind, VALUE_INT64);
    // The value is signed and the fake's id unsigned, so the cast compares the same 64 bits
    // without a sign mismatch.
    EXPECT_EQ(static_cast<uint64_t>(id.i64), fake->steamId);
    // A persona name longer than a name can be is cut at 128 bytes.
    fake->personaName = std::string(300, 'n');
    // Of the 300 letters exactly 128 remain.
    EXPECT_EQ(steam_test::TextFromList(Steam_Builtins(), "steam_get_persona_name", {}), std::string(128, 'n'));
}

} // namespace
