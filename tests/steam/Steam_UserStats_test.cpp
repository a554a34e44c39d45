// Stats, achievements and leaderboards on the fake library, through the built-ins: when stats
// are ready, storing changes once per tick, finding and creating leaderboards, the queue of
// requests waiting for a find, upload details, the downloaded entries text and its event, and
// every request ending in an event even when the library gives no call handle or Steam stops.
#include "Steam_TestSupport.h"

#include "support/Builtin_ListCaller.h"

#include "ds/Buffer_Table.h"
#include "ds/DS_Json.h"
#include "steam/Steam_Builtins.h"
#include "steam/Steam_UserStats.h"

#include <cstring>

namespace {

using steam_test::EventMap;
using steam_test::SteamTest;

// NumberFromList adds a test failure and returns -999999 when a built-in gives no number, so this
// helper only suits built-ins that answer one. The reset test below goes through CallFromList
// instead, because that built-in gives undefined.
double SteamStatsTest_Call(const char* name, std::vector<RValue> args) {
    return NumberFromList(Steam_Builtins(), name, std::move(args));
}

// Works on the fake library and the console of SteamTest; the leaderboard tests build on it in
// turn.
class SteamStats : public SteamTest {
protected:
    // Steam up with its stats delivered.
    void StartReady() {
        StartSettled();
        // A failing ASSERT leaves only this helper, not the test that called it, so the test still
        // runs on and may report further failures that follow from this one.
        ASSERT_EQ(SteamStatsTest_Call("steam_stats_ready", {}), 1);
    }
    // Matches by prefix, so the text may include arguments ("FindLeaderboard hiscores") or just
    // the call's name. It counts since the last fake->calls.clear(), so a test that clears the
    // list starts again from 0.
    size_t CallCount(const std::string& prefix) const { return fake->CallsStartingWith(prefix).size(); }
};

TEST_F(SteamStats, StatsAreReadyOnlyWhenTheStatsOfThisGameArrive) {
    // Makes the fake deliver its stats under another game's id. Such a delivery must neither make
    // the stats ready nor write the log line that a real one gives.
    fake->statsGameId = 12345;
    Start();
    Step();
    EXPECT_EQ(SteamStatsTest_Call("steam_stats_ready", {}), 0);
    EXPECT_EQ(console.debug.text.find("Received stats"), std::string::npos);
    // Not ready: operations answer 0 and call nothing.
    EXPECT_EQ(SteamStatsTest_Call("steam_set_achievement", {make_string("ACH_WIN")}), 0);
    EXPECT_EQ(CallCount("SetAchievement"), 0u);
    // A failed delivery for this game is logged, and leaves the stats unready.
    fake->QueueNotice(UserStatsReceived_t{fake->appId, 2, fake->steamId});
    Step();
    EXPECT_NE(console.debug.text.find("RequestStats - failed: 2\n"), std::string::npos);
    EXPECT_EQ(SteamStatsTest_Call("steam_stats_ready", {}), 0);
    // The earlier failure is not final: a later good delivery for this game still makes the stats
    // ready.
    fake->QueueNotice(UserStatsReceived_t{fake->appId, STEAM_RESULT_OK, fake->steamId});
    Step();
    EXPECT_NE(console.debug.text.find("Received stats and achievements from Steam\n"), std::string::npos);
    EXPECT_EQ(SteamStatsTest_Call("steam_stats_ready", {}), 1);
}

TEST_F(SteamStats, AChangeIsStoredOnceAtTheNextTickAndARefusedStoreIsTriedAgain) {
    StartReady();
    EXPECT_EQ(SteamStatsTest_Call("steam_set_stat_int", {make_string("kills"), make_real(5)}), 1);
    EXPECT_EQ(SteamStatsTest_Call("steam_set_stat_float", {make_string("accuracy"), make_real(0.5)}), 1);
    // Setting a stat only marks the stats as changed. The store waits for the tick, which is how
    // the two sets above end in a single StoreStats.
    EXPECT_EQ(CallCount("StoreStats"), 0u);
    Step();
    EXPECT_EQ(CallCount("StoreStats"), 1u);
    EXPECT_EQ(TextCount(console.debug.text, "StoreStats called\n"), 1);
    // This tick must not store again, since the first store was accepted.
    Step();
    EXPECT_EQ(CallCount("StoreStats"), 1u);
    EXPECT_NE(console.debug.text.find("StoreStats - success\n"), std::string::npos);

    // Traced from a count of 1: the two ticks under refusal each try once (2, 3). The first tick
    // after the library accepts again makes the fourth call, and the one after it adds none,
    // because the change is no longer pending.
    fake->storeStatsResult = false;
    EXPECT_EQ(SteamStatsTest_Call("steam_set_achievement", {make_string("ACH_WIN")}), 1);
    Step();
    Step();
    EXPECT_EQ(CallCount("StoreStats"), 3u);
    fake->storeStatsResult = true;
    Step();
    Step();
    EXPECT_EQ(CallCount("StoreStats"), 4u);
    // A refused set changes nothing to store.
    fake->setStatsSucceed = false;
    EXPECT_EQ(SteamStatsTest_Call("steam_clear_achievement", {make_string("ACH_WIN")}), 0);
    Step();
    EXPECT_EQ(CallCount("StoreStats"), 4u);
}

TEST_F(SteamStats, GettersAnswerTheStoredValuesOrZero) {
    fake->intStats["kills"] = 12;
    // 0.25 has an exact binary form, so the float survives widening to double and can be compared
    // with EXPECT_EQ below.
    fake->floatStats["accuracy"] = 0.25f;
    fake->achievements["ACH_WIN"] = true;
    fake->achievements["ACH_LOSE"] = false;
    StartReady();
    EXPECT_EQ(SteamStatsTest_Call("steam_get_stat_int", {make_string("kills")}), 12);
    EXPECT_EQ(SteamStatsTest_Call("steam_get_stat_int", {make_string("missing")}), 0);
    EXPECT_EQ(SteamStatsTest_Call("steam_get_stat_float", {make_string("accuracy")}), 0.25);
    EXPECT_EQ(SteamStatsTest_Call("steam_get_achievement", {make_string("ACH_WIN")}), 1);
    EXPECT_EQ(SteamStatsTest_Call("steam_get_achievement", {make_string("ACH_LOSE")}), 0);
    EXPECT_EQ(SteamStatsTest_Call("steam_set_stat_avg_rate", {make_string("rate"), make_real(30), make_real(2)}), 1);
    // The average is the amount over the duration: 30 / 2 = 15.
    EXPECT_EQ(SteamStatsTest_Call("steam_get_stat_avg_rate", {make_string("rate")}), 15);
    // The reset leaves the result as it was and stores at the next tick.
    RValue reset = CallFromList(Steam_Builtins(), "steam_reset_all_stats_achievements", {});
    // CallFromList starts the result as undefined when no preset is given, so undefined here means
    // that the built-in did not write to it.
    EXPECT_EQ(reset.kind, VALUE_UNDEFINED);
    EXPECT_EQ(fake->calls.back(), "ResetAllStats 1");
    // Clears the recorded calls so that the count below covers the next tick alone. The avg-rate
    // change is still waiting at this point, since no tick has run since it was made.
    fake->calls.clear();
    Step();
    EXPECT_EQ(CallCount("StoreStats"), 1u) << "the avg-rate change and the reset are stored together";
}

TEST_F(SteamStats, StoreAndAchievementNoticesAreLoggedOnlyForThisGame) {
    StartReady();
    const uint64_t game = fake->appId;
    fake->QueueNotice(UserStatsStored_t{game, STEAM_RESULT_INVALID_PARAM});
    fake->QueueNotice(UserStatsStored_t{game, 3});
    // Same failure code as the line before, but for another game: the single "Error storing stats"
    // in the expected text shows that this one was skipped.
    fake->QueueNotice(UserStatsStored_t{game + 1, 3});
    UserAchievementStored_t achievement{};
    achievement.gameId = game;
    fake->QueueNotice(achievement);
    achievement.gameId = game + 1;
    fake->QueueNotice(achievement);
    Step();
    // Compares the whole text, not a part of it, so a line logged for the other game or logged
    // twice would fail. This needs StartReady to leave the debug text empty.
    EXPECT_EQ(console.debug.text,
              "StoreStats - some failed to validate\nError storing stats\nachievement store SUCCESS\n");
}

// ---- leaderboards ---------------------------------------------------------------------------

class SteamLeaderboards : public SteamStats {
protected:
    // Gives each board its own nonzero handle (50, 51 and so on). Entry i has user 1000 + i, rank
    // i + 1 and score 100000 - i, so the scores fall as the ranks rise: entry 0 is rank 1 with
    // 100000, entry 99 is rank 100 with 99901.
    void AddBoard(const std::string& name, size_t entries = 0) {
        SteamFakeLeaderboard board;
        board.handle = 50 + fake->leaderboards.size();
        board.name = name;
        for (size_t i = 0; i < entries; ++i)
            board.entries.push_back({1000 + i, static_cast<int32_t>(i + 1), static_cast<int32_t>(100000 - i), {}});
        fake->leaderboards.push_back(board);
    }
    // A leaderboard found already.
    void Found(const std::string& name) {
        // Any request on an unknown name starts a find, and a download changes no score. The first
        // Step answers the find and sends the waiting download, the second delivers its answer.
        // The board must have been added and Steam started before; the events of both steps are
        // dropped.
        SteamStatsTest_Call("steam_download_friends_scores", {make_string(name.c_str())});
        Step();
        Step();
        // Clears what the setup itself caused, so that a test sees only its own calls and log
        // lines.
        fake->calls.clear();
        console.debug.text.clear();
    }
    std::vector<std::string> Uploads() const { return fake->CallsStartingWith("UploadLeaderboardScore"); }
};

TEST_F(SteamLeaderboards, TwoUploadsDuringAFindWaitNewestFirstAndAreSentKeepingTheBest) {
    AddBoard("hiscores");
    StartReady();
    // The results 1 and 2 are post ids. They come back as post_id in the events, which is how a
    // game matches an answer to its upload.
    EXPECT_EQ(SteamStatsTest_Call("steam_upload_score_ext", {make_string("hiscores"), make_real(100), make_real(1)}),
              1);
    EXPECT_EQ(SteamStatsTest_Call("steam_upload_score", {make_string("hiscores"), make_real(200)}), 2);
    // The second upload joins the find already under way instead of starting another.
    EXPECT_EQ(CallCount("FindLeaderboard hiscores"), 1u);
    EXPECT_EQ(SteamStats_QueuedCount(), 2);
    EXPECT_TRUE(Uploads().empty());

    // This tick answers the find and sends both uploads. Their own answers arrive one tick later,
    // so there is no event yet.
    EXPECT_TRUE(Step().empty());
    // The upload of 100 was asked with the force argument set, yet it leaves the queue with method
    // 1, like the other. Method 2 appears only for the forced upload sent directly at the end of
    // this test.
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"UploadLeaderboardScore hiscores method 1 score 200 details 0",
                                                   "UploadLeaderboardScore hiscores method 1 score 100 details 0"}));
    EXPECT_NE(console.debug.text.find("found leaderboard: hiscores\nSending queued LB post: hiscores, 200 \n"
                                      "Sending queued LB post: hiscores, 100 \n"),
              std::string::npos)
        << console.debug.text;
    EXPECT_EQ(SteamStats_QueuedCount(), 0);

    const std::vector<EventMap> events = Step();
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i].sub, 69);
        // The event map keeps values as text, with strings in quotes and numbers bare. The quotes
        // therefore also check the type of the value.
        EXPECT_EQ(events[i]["event_type"], "\"leaderboard_upload\"");
        EXPECT_EQ(events[i]["lb_name"], "\"hiscores\"");
        EXPECT_EQ(events[i]["success"], "1");
        EXPECT_EQ(events[i]["updated"], "1");
        // Six values are the four checked above plus post_id and score, so an extra key would fail
        // here.
        EXPECT_EQ(events[i].values.size(), 6u);
    }
    EXPECT_EQ(events[0]["post_id"], "2");
    EXPECT_EQ(events[0]["score"], "200");
    EXPECT_EQ(events[1]["post_id"], "1");
    EXPECT_NE(console.debug.text.find("uploaded score 200 to lb hiscores - score was updated\n"), std::string::npos);

    // Once found, an upload goes out at once, and a forced one forces.
    fake->calls.clear();
    EXPECT_EQ(SteamStatsTest_Call("steam_upload_score_ext", {make_string("hiscores"), make_real(5), make_real(1)}), 3);
    EXPECT_EQ(Uploads(), std::vector<std::string>{"UploadLeaderboardScore hiscores method 2 score 5 details 0"});
}

TEST_F(SteamLeaderboards, CreatingALeaderboardTwiceWhileItIsBeingCreatedAsksOnce) {
    StartReady();
    EXPECT_EQ(SteamStatsTest_Call("steam_create_leaderboard", {make_string("new"), make_real(1), make_real(2)}), 1);
    EXPECT_EQ(SteamStatsTest_Call("steam_create_leaderboard", {make_string("new"), make_real(1), make_real(2)}), 1);
    // Both calls answered 1, although the second only found the creation already under way and
    // asked the library nothing.
    EXPECT_EQ(fake->CallsStartingWith("FindOrCreateLeaderboard"),
              std::vector<std::string>{"FindOrCreateLeaderboard new 1 2"});
    Step();
    EXPECT_NE(console.debug.text.find("found leaderboard: new\n"), std::string::npos);
    // Found: nothing more is asked.
    EXPECT_EQ(SteamStatsTest_Call("steam_create_leaderboard", {make_string("new"), make_real(1), make_real(2)}), 1);
    EXPECT_EQ(CallCount("FindOrCreateLeaderboard"), 1u);
    // Three requests for one name leave a single record.
    EXPECT_EQ(SteamStats_LeaderboardCount(), 1);
}

TEST_F(SteamLeaderboards, WithoutALoggedOnUserNothingIsAskedAndEachRequestSaysWhy) {
    StartReady();
    // Switched off only after StartReady, so that the refusals come from the missing logon and not
    // from stats that are not ready.
    fake->loggedOn = false;
    EXPECT_EQ(SteamStatsTest_Call("steam_create_leaderboard", {make_string("b"), make_real(1), make_real(1)}), 0);
    EXPECT_EQ(SteamStatsTest_Call("steam_upload_score", {make_string("b"), make_real(1)}), -1);
    EXPECT_EQ(SteamStatsTest_Call("steam_download_scores", {make_string("b"), make_real(1), make_real(10)}), -1);
    EXPECT_EQ(console.debug.text,
              "Create leaderboard failed: must be logged on\nUpload score failed: must be logged on\n"
              "Download scores failed: must be logged on\n");
    EXPECT_TRUE(fake->calls.empty());
    // No request is left pending, so no event will follow: the 0 or -1 returned above is all the
    // caller gets.
    EXPECT_EQ(Async_PendingCount(), 0);
}

TEST_F(SteamLeaderboards, BufferDetailsAreSentAsLittleEndianWordsAtMostSixtyFour) {
    AddBoard("b");
    StartReady();
    Found("b");
    const int big = Buffer_Create(300, 1, 1);
    const int small = Buffer_Create(5, 1, 1);
    ASSERT_GE(big, 0);
    ASSERT_GE(small, 0);
    // The cast keeps the low byte, so the values run from 0 to 255 and then start again. Bytes 0
    // to 3 make the first word 03020100, and bytes 252 to 255 make the 64th, fffefdfc; the 44
    // bytes from 256 on must not be sent.
    for (int i = 0; i < 300; ++i) Buffer_Get(big)->GetData()[i] = static_cast<uint8_t>(i);
    const uint8_t five[] = {1, 2, 3, 4, 5};
    std::memcpy(Buffer_Get(small)->GetData(), five, sizeof five);

    SteamStatsTest_Call("steam_upload_score_buffer", {make_string("b"), make_real(7), make_real(big)});
    EXPECT_NE(console.debug.text.find(
                  "steam_upload_score_buffer: requested upload of 300 bytes was truncated to max of 256 bytes\n"),
              std::string::npos);
    SteamStatsTest_Call("steam_upload_score_buffer_ext",
                        {make_string("b"), make_real(8), make_real(small), make_real(1)});
    // A buffer that does not exist costs only the details: the score is still uploaded, with a
    // count of 0.
    SteamStatsTest_Call("steam_upload_score_buffer", {make_string("b"), make_real(9), make_real(9999)});
    const std::vector<std::string> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 3u);
    // rfind with position 0 can only match at the start, so this is a test for a prefix that
    // leaves the other words of the upload unchecked.
    EXPECT_EQ(uploads[0].rfind("UploadLeaderboardScore b method 1 score 7 details 64 03020100 07060504", 0), 0u);
    EXPECT_NE(uploads[0].find(" fffefdfc"), std::string::npos) << "the 64th word holds bytes 252 to 255";
    // Five bytes need two words, the last one filled up with zeros: 1 2 3 4 gives 04030201 and the
    // lone 5 gives 00000005.
    EXPECT_EQ(uploads[1], "UploadLeaderboardScore b method 2 score 8 details 2 04030201 00000005");
    EXPECT_EQ(uploads[2], "UploadLeaderboardScore b method 1 score 9 details 0");
    EXPECT_NE(console.debug.text.find("buffer index 9999 does not exist - no data will be uploaded\n"),
              std::string::npos);
    Buffer_Delete(big);
    Buffer_Delete(small);
}

TEST_F(SteamLeaderboards, ADownloadReportsAtMostAHundredEntriesAsJsonText) {
    AddBoard("b", 150);
    // A reference into the vector: adding another board after this line could move the elements
    // and leave it dangling.
    SteamFakeLeaderboard& board = fake->leaderboards.back();
    // As little-endian bytes these are 01 00 00 00 04 03 02 01, whose base64 form is the
    // "AQAAAAQDAgE=" expected below. The second entry has no details and must come out with no
    // "data" key at all.
    board.entries[0].details = {1, 0x01020304};
    // Only the quote and the backslash by letter: the slash as it is, control bytes by number.
    fake->personaNames[board.entries[0].user] = "Ana \"Ace\" \\ B\x01/\n\f";
    fake->personaNames[board.entries[1].user] = "Bo";
    StartReady();
    const double id = SteamStatsTest_Call("steam_download_scores", {make_string("b"), make_real(1), make_real(150)});
    EXPECT_TRUE(Step().empty());
    // The range goes to the library as it was asked, 1 to 150. The limit of 100 shows only in the
    // entries reported by the event.
    EXPECT_EQ(fake->CallsStartingWith("DownloadLeaderboardEntries"),
              std::vector<std::string>{"DownloadLeaderboardEntries b 0 1 150"});
    EXPECT_NE(
        console.debug.text.find("Sending queued LB get: b, " + std::to_string(static_cast<int>(id)) + ", 0, 1, 150 \n"),
        std::string::npos);
    const std::vector<EventMap> events = Step();
    ASSERT_EQ(events.size(), 1u);
    const EventMap& event = events[0];
    EXPECT_EQ(event.sub, 69);
    EXPECT_EQ(event["event_type"], "\"leaderboard_download\"");
    EXPECT_EQ(event["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(event["status"], "0");
    EXPECT_EQ(event["lb_name"], "\"b\"");
    EXPECT_EQ(event["num_entries"], "100");
    EXPECT_NE(console.debug.text.find("got scores for lb:b 100 entries\n"), std::string::npos);

    const std::string quoted = event["entries"];
    // Takes off the quotes that the event map puts around a string, leaving the JSON text itself.
    const std::string text = quoted.substr(1, quoted.size() - 2);
    EXPECT_EQ(text.rfind("{\n\"entries\": [\n{ \"name\":\"Ana \\\"Ace\\\" \\\\ B\\u0001/\\u000a\\u000c\" , "
                         "\"score\":100000 , \"rank\":1, "
                         "\"data\":\"AQAAAAQDAgE=\" },\n{ \"name\":\"Bo\" , \"score\":99999 , \"rank\":2 },\n",
                         0),
              0u)
        << text.substr(0, 300);
    // The list closes right after the last entry, with no comma left behind, which a strict JSON
    // reader would refuse.
    EXPECT_EQ(text.substr(text.size() - 3), "\n]}");
    const JsonTree parsed(json_tokener_parse(text.c_str()));
    ASSERT_NE(parsed, nullptr);
    // The json-c lookups below return borrowed pointers into the tree held by parsed. They must
    // not be released here, and they are valid only while parsed lives.
    json_object* entries = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(parsed.get(), "entries", &entries));
    ASSERT_EQ(json_object_array_length(entries), 100u);
    json_object* first = json_object_array_get_idx(entries, 0);
    json_object* field = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(first, "name", &field));
    // Reading the text back gives the exact name that went in, control bytes included, so the
    // escaping loses nothing.
    EXPECT_STREQ(json_object_get_string(field), "Ana \"Ace\" \\ B\x01/\n\f");
    ASSERT_TRUE(json_object_object_get_ex(json_object_array_get_idx(entries, 99), "score", &field));
    EXPECT_EQ(json_object_get_int(field), 100000 - 99);
}

TEST_F(SteamLeaderboards, AMissingLeaderboardFailsItsDownloadsAndDropsItsUploads) {
    StartReady();
    const double id =
        SteamStatsTest_Call("steam_download_scores_around_user", {make_string("nope"), make_real(-5), make_real(5)});
    // Waits on the same find as the download above, so one failed answer has to settle both.
    SteamStatsTest_Call("steam_upload_score", {make_string("nope"), make_real(10)});
    const std::vector<EventMap> events = Step();
    EXPECT_NE(console.debug.text.find("Failed to find leaderboard \"nope\"\n"), std::string::npos);
    // One event for two requests: the download is reported as failed, while the waiting upload is
    // dropped without an event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event_type"], "\"leaderboard_download\"");
    EXPECT_EQ(events[0]["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(events[0]["status"], "-1");
    // A bare 0 is a number: a failed download gives no name and no entries text, so a game has to
    // look at status before it uses them.
    EXPECT_EQ(events[0]["lb_name"], "0");
    EXPECT_EQ(events[0]["num_entries"], "0");
    EXPECT_EQ(events[0]["entries"], "0");
    EXPECT_EQ(SteamStats_LeaderboardCount(), 0);
    EXPECT_EQ(SteamStats_QueuedCount(), 0);
    // A further tick brings nothing late for either request.
    EXPECT_TRUE(Step().empty());
}

TEST_F(SteamLeaderboards, AFindThatFailsItsIoIsRetriedUntilItAnswers) {
    AddBoard("b");
    StartReady();
    // The first two answers to the find fail. The upload starts find 1, the first two ticks each
    // log the error and ask again (finds 2 and 3), and the third tick gets the answer and sends
    // the upload that waited all along.
    fake->failNextResults = 2;
    SteamStatsTest_Call("steam_upload_score", {make_string("b"), make_real(10)});
    Step();
    Step();
    EXPECT_EQ(TextCount(console.debug.text, "IO Error finding leaderboard \"b\" - retrying\n"), 2);
    Step();
    EXPECT_EQ(CallCount("FindLeaderboard b"), 3u);
    EXPECT_EQ(Uploads().size(), 1u);
}

// Calls that give no call handle end their requests at once instead of leaving them waiting.
TEST_F(SteamLeaderboards, WithoutCallHandlesEveryRequestStillEndsInAFailureEvent) {
    AddBoard("b");
    StartReady();
    // Has to come before the handles are switched off, since the find itself needs one.
    Found("b");
    fake->zeroCallHandles = true;
    // Found leaderboard: the upload and the download cannot go out.
    const double post = SteamStatsTest_Call("steam_upload_score", {make_string("b"), make_real(3)});
    const double get = SteamStatsTest_Call("steam_download_scores", {make_string("b"), make_real(1), make_real(2)});
    // Unknown leaderboard: the find cannot start.
    SteamStatsTest_Call("steam_upload_score", {make_string("other"), make_real(4)});
    SteamStatsTest_Call("steam_download_scores", {make_string("other"), make_real(1), make_real(2)});
    EXPECT_EQ(SteamStats_QueuedCount(), 0);
    // Read without a Step: the four requests have already ended inside the calls that made them.
    const std::vector<EventMap> events = Events();
    ASSERT_EQ(events.size(), 4u);
    int uploads = 0;
    int downloads = 0;
    for (const EventMap& event : events) {
        if (event["event_type"] == "\"leaderboard_upload\"") {
            ++uploads;
            EXPECT_EQ(event["success"], "0");
            // The ids tell the request on the found board from the one on the unknown board; only
            // the former has its name checked.
            if (event["post_id"] == std::to_string(static_cast<int>(post))) {
                EXPECT_EQ(event["lb_name"], "\"b\"");
            }
        } else {
            ++downloads;
            EXPECT_EQ(event["status"], "-1");
            if (event["id"] == std::to_string(static_cast<int>(get))) {
                // Even for a found board, a failed download gives the number 0 in place of the
                // name.
                EXPECT_EQ(event["lb_name"], "0");
            }
        }
    }
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(downloads, 2);
    EXPECT_EQ(TextCount(console.debug.text, "Failed to upload score "), 2);
}

TEST_F(SteamLeaderboards, AtShutdownWaitingDownloadsEndFailedAndNoHandlerIsLeft) {
    AddBoard("b");
    AddBoard("c");
    StartReady();
    // Only "c" is found beforehand. That puts its requests in flight at once, while the one for
    // "b" has to wait for a find, so shutdown meets both states.
    Found("c");
    SteamStatsTest_Call("steam_download_scores", {make_string("b"), make_real(1), make_real(2)}); // queued
    SteamStatsTest_Call("steam_download_scores", {make_string("c"), make_real(1), make_real(2)}); // in flight
    SteamStatsTest_Call("steam_upload_score", {make_string("c"), make_real(1)});                  // in flight
    EXPECT_EQ(SteamStats_QueuedCount(), 1);
    EXPECT_GT(SteamRequests_LiveCount(), 0);
    Steam_Shutdown();
    EXPECT_EQ(SteamRequests_LiveCount(), 0);
    // The library side must be empty too: a handler still registered there could be called after
    // its request is gone.
    EXPECT_TRUE(fake->callResults.empty());
    const std::vector<EventMap> events = Events();
    // Two events for three requests: the queued download and the one in flight both end with
    // status -1, and the upload in flight ends without an event.
    ASSERT_EQ(events.size(), 2u);
    for (const EventMap& event : events) EXPECT_EQ(event["status"], "-1");
}

TEST_F(SteamLeaderboards, ADownloadAnswerWhoseRequestIsGoneIsLoggedAndIgnored) {
    AddBoard("b");
    StartReady();
    Found("b");
    SteamStatsTest_Call("steam_download_scores", {make_string("b"), make_real(1), make_real(2)});
    // Forgets the pending requests while the library still owes the answer, so the download's
    // handler is called in the next Step with nothing left to report to.
    Async_ResetRequests();
    EXPECT_TRUE(Step().empty());
    EXPECT_NE(console.debug.text.find("ERROR: failed to identify context for leaderboard download result\n"),
              std::string::npos);
    // The handler is released even though its answer could not be used.
    EXPECT_EQ(SteamRequests_LiveCount(), 0);
}

} // namespace
