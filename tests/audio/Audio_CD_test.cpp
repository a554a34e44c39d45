// CD audio, raw MCI commands and the legacy music player: the command strings each operation
// sends (to a stand-in that records them and answers as a machine with a CD would), and what
// the machine without any multimedia device, this one, answers.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_CD.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "audio/Sound_Music.h"
#include "platform/File_SaveArea.h"

#include <cstring>
#include <functional>
#include <map>

namespace {

using namespace audio_test;

// A machine with a CD of ten tracks: replies by command, every command recorded.
struct FakeMci {
    // Holds the commands in the order they came, including those that then fail, since each is
    // recorded before the outcome is decided.
    std::vector<std::string> sent;
    // Keyed by the exact command text. A command with no entry still succeeds, with an empty
    // reply.
    std::map<std::string, std::string> replies;
    std::function<uint32_t(const std::string&)> fail; // an error code for a command, or 0
};
// The lambdas in the table below capture nothing, so the state they record into and answer from
// lives at namespace scope.
FakeMci g_mci;

// A command passes through three steps: it is recorded, the fail hook may turn it into an error
// code, and otherwise its reply is looked up. The second function turns an error code into the
// text that the failure messages are checked for.
const MciCalls kFakeMci = {
    [](const char* command, char* reply, size_t size) -> uint32_t {
        g_mci.sent.emplace_back(command);
        if (g_mci.fail) {
            // An error returns before the reply buffer is written, so the caller's buffer keeps
            // what it held.
            if (const uint32_t error = g_mci.fail(command)) return error;
        }
        const auto found = g_mci.replies.find(command);
        const std::string text = found != g_mci.replies.end() ? found->second : "";
        // Cuts the reply to the caller's size less one for the terminator: 600 characters into 256
        // bytes leave 255.
        std::snprintf(reply, size, "%s", text.c_str());
        return 0;
    },
    [](uint32_t error) { return "error " + std::to_string(error); },
};

class CdAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops the commands, replies and fail hook of the test before, as the fake is shared by
        // all the tests of this fixture.
        g_mci = FakeMci{};
        // The position is in the tmsf format, track:minutes:seconds:frames, so it means track 3 at
        // 12 minutes 34 seconds and 56 frames. Tests change single entries to model another state
        // of the drive.
        g_mci.replies = {
            {"status cdaudio media present", "true"},  {"status cdaudio number of tracks", "10"},
            {"status cdaudio mode", "stopped"},        {"status cdaudio position", "03:12:34:56"},
            {"status cdaudio length wait", "2700000"}, {"status cdaudio length track 4", "215000"},
        };
        Mci_SetCalls(&kFakeMci);
        // Relative music names are opened under this folder, as the expected path of
        // music/theme.mp3 shows.
        LoadSave_SetFolders(nullptr, "/games/barrage", nullptr);
    }
    // The installed table outlasts a test, so it is taken out here; otherwise later tests would go
    // on talking to the fake.
    void TearDown() override { Mci_SetCalls(nullptr); }
    // Closes whatever file an earlier playing left open, so that aliases count from 1.
    void ResetMusic() {
        // MP3_Stop closes a file only when its mode reply says it is still active, so the current
        // alias is first made to answer "playing". The alias counter lives in the player and
        // carries over from test to test.
        g_mci.replies["status MediaFile" + std::to_string(MP3_AliasNumber()) + " mode"] = "playing";
        MP3_Stop();
        ASSERT_EQ(MP3_AliasNumber(), 0);
    }
    // The commands sent by `act` alone.
    std::vector<std::string> Sent(const std::function<void()>& act) {
        // Clearing first leaves out what the test sent before. Queries made by expectations inside
        // the act are recorded too.
        g_mci.sent.clear();
        act();
        return g_mci.sent;
    }
    ConsoleCapture console_;
};

using Commands = std::vector<std::string>;
const std::string kOpen = "open cdaudio";
const std::string kMedia = "status cdaudio media present";

TEST_F(CdAudio, QueriesSendTheirCommandsAndReadTheReplies) {
    // The close goes first, before the device is opened anew.
    EXPECT_EQ(Sent(CD_Init), (Commands{"close cdaudio", kOpen}));
    EXPECT_EQ(Sent([] { EXPECT_TRUE(CD_Present()); }), (Commands{kOpen, kMedia}));
    // The second open and the media query are the pair that CD_Present sends, as the check above
    // shows; the track count is asked for only after them.
    EXPECT_EQ(Sent([] { EXPECT_EQ(CD_TrackCount(), 10); }),
              (Commands{kOpen, kOpen, kMedia, "status cdaudio number of tracks"}));
    // The format is set to tmsf before the position is read, because the track number is the first
    // field of that format.
    EXPECT_EQ(Sent([] { EXPECT_EQ(CD_CurrentTrack(), 3); }),
              (Commands{kOpen, "set cdaudio time format tmsf wait", kOpen, kMedia, "status cdaudio position"}));
    // Minutes and seconds give 754000 ms; the 56 frames are left out of the result.
    EXPECT_EQ(Sent([] { EXPECT_EQ(CD_TrackPosition(), 12 * 60000 + 34 * 1000); }).back(), "status cdaudio position");
    // The length is read in milliseconds, and the format is then put back to tmsf, which the track
    // and position queries parse.
    EXPECT_EQ(Sent([] { EXPECT_EQ(CD_Length(), 2700000); }),
              (Commands{kOpen, "set cdaudio time format ms wait", kOpen, kMedia, "status cdaudio length wait",
                        "set cdaudio time format tmsf wait"}));
    EXPECT_EQ(CD_TrackLength(4), 215000);
    // Track 11 is above the count of 10, so the last command is the count query and no length is
    // asked for.
    EXPECT_EQ(Sent([] { EXPECT_EQ(CD_TrackLength(11), 0); }).back(), "status cdaudio number of tracks");
    EXPECT_EQ(CD_TrackLength(0), 0);
    EXPECT_FALSE(CD_IsPlaying());
    // A drive that reports "stopped" counts as paused.
    EXPECT_TRUE(CD_IsPaused());
    g_mci.replies["status cdaudio mode"] = "playing";
    EXPECT_TRUE(CD_IsPlaying());
    EXPECT_FALSE(CD_IsPaused());
}

TEST_F(CdAudio, PlayingChoosesItsRangeByTheTrackCount) {
    struct Case {
        int32_t first, last;
        const char* last_command;
    };
    // The end of an MCI range is exclusive, so playing through track 3 sends "to 4". When the last
    // track is the disc's last, 10, the end is left out. A first track below 1 is raised to 1, and
    // a last track before the first sends no play command.
    const Case cases[] = {
        {2, 3, "play cdaudio from 2 to 4"},
        {2, 10, "play cdaudio from 2"},
        {-4, 1, "play cdaudio from 1 to 2"},
        {3, 2, "set cdaudio time format tmsf wait"}, // nothing after the format
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sent([&c] { CD_Play(c.first, c.last); }).back(), c.last_command) << c.first << " " << c.last;
}

TEST_F(CdAudio, PositionsAreSetBySeekingOrPlayingFromThem) {
    // 75000 ms is 1 minute 15 seconds, placed on the current track, 3, which gives 3:1:15.
    const Commands stopped = Sent([] { CD_SetTrackPosition(75000); });
    // The index size() - 2 would wrap round on a shorter list, so the length is asserted first.
    ASSERT_GE(stopped.size(), 2u);
    EXPECT_EQ(stopped[stopped.size() - 2], "seek cdaudio to 3:1:15");
    EXPECT_EQ(stopped.back(), "set cdaudio time format tmsf");
    // A position on the whole disc goes out as plain milliseconds, without a track or a split into
    // minutes.
    const Commands seek = Sent([] { CD_SetPosition(90000); });
    EXPECT_EQ(seek[seek.size() - 2], "seek cdaudio to 90000");
    // The mode reply decides the verb: a playing disc is told to play from the new position, a
    // stopped one to seek there.
    g_mci.replies["status cdaudio mode"] = "playing";
    const Commands playing = Sent([] { CD_SetTrackPosition(75000); });
    EXPECT_EQ(playing[playing.size() - 2], "play cdaudio from 3:1:15");
    const Commands played = Sent([] { CD_SetPosition(5); });
    EXPECT_EQ(played[played.size() - 2], "play cdaudio from 5");
    EXPECT_EQ(Sent(CD_OpenDoor), (Commands{kOpen, "set cdaudio door open"}));
    EXPECT_EQ(Sent(CD_CloseDoor), (Commands{kOpen, "set cdaudio door closed"}));
    EXPECT_EQ(Sent(CD_Pause).back(), "pause cdaudio");
    EXPECT_EQ(Sent(CD_Resume).back(), "play cdaudio");
    EXPECT_EQ(Sent(CD_Stop).back(), "stop cdaudio");
}

TEST_F(CdAudio, WithoutACdOnlyTheOpenAndFormatCommandsAreSent) {
    g_mci.replies[kMedia] = "false";
    EXPECT_EQ(CD_TrackCount(), 0);
    EXPECT_EQ(CD_CurrentTrack(), 0);
    // Without a CD the length query is skipped, yet the format is still put back to tmsf.
    EXPECT_EQ(Sent([] { EXPECT_EQ(CD_Length(), 0); }),
              (Commands{kOpen, "set cdaudio time format ms wait", kOpen, kMedia, "set cdaudio time format tmsf wait"}));
    EXPECT_EQ(Sent([] { CD_Play(1, 2); }), (Commands{kOpen, kMedia}));
    EXPECT_EQ(Sent(CD_Stop), (Commands{kOpen, kMedia}));
}

TEST_F(CdAudio, RawCommandsGiveTheReplyCutToItsBuffer) {
    g_mci.replies["sysinfo all quantity"] = "7";
    g_mci.replies["long"] = std::string(600, 'x');
    EXPECT_EQ(MCI_Command("sysinfo all quantity"), "7");
    EXPECT_EQ(MCI_Command("long"), std::string(255, 'x'));
    // The reply for this command is still in the table, so the empty result comes from the error
    // code alone.
    g_mci.fail = [](const std::string&) { return 277u; };
    EXPECT_EQ(MCI_Command("sysinfo all quantity"), "");
}

// This machine: no multimedia device answers.
TEST(CdAudioHere, EveryQueryIsZeroAndEveryRawCommandEmpty) {
    // This test has no fixture, so it takes out any fake itself rather than rely on an earlier
    // teardown.
    Mci_SetCalls(nullptr);
    CD_Init();
    EXPECT_FALSE(CD_Present());
    EXPECT_EQ(CD_TrackCount(), 0);
    EXPECT_FALSE(CD_IsPlaying());
    EXPECT_FALSE(CD_IsPaused());
    EXPECT_EQ(CD_CurrentTrack(), 0);
    EXPECT_EQ(CD_Length(), 0);
    EXPECT_EQ(CD_Position(), 0);
    EXPECT_EQ(CD_TrackPosition(), 0);
    EXPECT_EQ(MCI_Command("open cdaudio"), "");
    // The buffer starts with known text to show that a failed send does not write to it.
    char reply[8] = "kept";
    EXPECT_EQ(Mci_Send("status cdaudio mode", reply, sizeof reply), MCI_NO_DEVICE);
    EXPECT_STREQ(reply, "kept");
}

// ---- the music player --------------------------------------------------------------------

TEST_F(CdAudio, TheMusicPlayerOpensEachFileUnderTheNextAliasAndClosesItWhenStopped) {
    ResetMusic();
    // The capital letter is deliberate input: the mode is matched whatever its case, as other
    // tests answer "playing".
    g_mci.replies["status MediaFile1 mode"] = "Playing";
    const Commands opened = Sent([] { MP3_Play("music/theme.mp3", true); });
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_NE(opened[0].find("type mpegvideo alias MediaFile1"), std::string::npos);
    EXPECT_EQ(opened[0], "open \"/games/barrage/music/theme.mp3\" type mpegvideo alias MediaFile1");
    EXPECT_EQ(opened[1], "set MediaFile1 time format milliseconds");
    EXPECT_EQ(opened[2], "set MediaFile1 seek exactly on");
    EXPECT_EQ(opened[3], "play MediaFile1 repeat");
    EXPECT_EQ(opened[4], "setaudio MediaFile1 volume to 1000");
    EXPECT_TRUE(MP3_IsPlaying());
    // Volume 1 maps to 1000, so 0.5 becomes 500.
    EXPECT_EQ(Sent([] { MP3_SetVolume(0.5f); }), (Commands{"setaudio MediaFile1 volume to 500"}));
    EXPECT_EQ(Sent(MP3_Stop),
              (Commands{"status MediaFile1 mode", "seek MediaFile1 to start", "stop MediaFile1", "close MediaFile1"}));
    EXPECT_EQ(MP3_AliasNumber(), 0);
    // A file that played out by itself stays open, and the next one takes the next alias.
    g_mci.replies["status MediaFile1 mode"] = "stopped";
    EXPECT_EQ(Sent([] { MP3_Play("/abs/a.mp3", false); })[0], "open \"/abs/a.mp3\" type mpegvideo alias MediaFile1");
    // For a stopped file only the mode is asked; nothing is closed and the alias number stays at
    // 1.
    EXPECT_EQ(Sent(MP3_Stop), (Commands{"status MediaFile1 mode"}));
    EXPECT_EQ(Sent([] { MP3_Play("/abs/b.mp3", false); })[3], "play MediaFile2");
    // A paused file is closed like a playing one, and the number goes from 2 straight back to 0.
    g_mci.replies["status MediaFile2 mode"] = "paused";
    MP3_Stop();
    EXPECT_EQ(MP3_AliasNumber(), 0);
}

TEST_F(CdAudio, MusicFailuresAreLoggedWithTheirTextAndLongNamesRefused) {
    // This must come before the fail hook is set: with a failing mode query MP3_Stop would leave
    // the alias open.
    ResetMusic();
    g_mci.fail = [](const std::string&) { return 263u; };
    MP3_Play("/x/theme.mp3", false);
    // A reference, so the later searches also see lines logged after this point.
    const std::string& log = console_.debug.text;
    EXPECT_NE(log.find("error opening mp3 file /x/theme.mp3 - error 263\n"), std::string::npos) << log;
    // A failed open does not end the sequence: format, play and volume are still sent, and each
    // logs its own failure.
    EXPECT_NE(log.find("error opening set file time format for /x/theme.mp3 - error 263\n"), std::string::npos);
    EXPECT_NE(log.find("error playing file for /x/theme.mp3 - error 263\n"), std::string::npos);
    EXPECT_NE(log.find("error setting mp3 volume to 1(1000) - error 263\n"), std::string::npos);
    EXPECT_FALSE(MP3_IsPlaying());
    EXPECT_NE(log.find("error getting mp3 status - error 263\n"), std::string::npos);
    MP3_Stop(); // not playing: the alias stays open
    g_mci.fail = nullptr;
    g_mci.replies["status MediaFile1 mode"] = "playing";
    MP3_Stop();
    ASSERT_EQ(MP3_AliasNumber(), 0);
    // The name is 2005 characters long. It is refused before any command is sent, and no alias is
    // used up.
    const std::string longName = "/" + std::string(2000, 'n') + ".mp3";
    EXPECT_TRUE(Sent([&longName] { MP3_Play(longName.c_str(), false); }).empty());
    EXPECT_NE(log.find("the file name is too long"), std::string::npos);
    EXPECT_EQ(MP3_AliasNumber(), 0);
}

} // namespace
