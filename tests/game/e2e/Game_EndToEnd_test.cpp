// The whole game as a player uses it: the real `barrage` program in a window under an X server of
// the test's own, driven by an input script (keys at frame numbers), writing the world's hash
// (and a few of the run's globals) after every frame. A played run goes from the intro through the
// title, the difficulty and the player into the game room, shoots, focuses, moves and bombs,
// pauses (a screenshot of the paused game) and returns to the title. A run of over three minutes
// against the boss, with grazes and bombs, saves its replay from the pause menu and plays it back
// from the title's replay entry: the playback's world equals the recorded run's frame by frame,
// in the same program and in a second one built apart (the optimised build folder).
//
// On a 1280 x 1024 screen with no window manager, full screen chosen in the options (or read from
// config.ini at the start) makes the window cover the screen, as the X server reports it, with the
// game's picture stretched over it; full screen off gives back the chosen size, centred. The
// window is named after the game all along.
#include "app/Runner_Process.h"
#include "support/Child_Process.h"
#include "support/Gfx_Golden.h"
#include "support/X_Windows.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using runner_process::XvfbServer;

constexpr int kIntro = 0, kTitle = 1, kMenu2 = 2, kGameRoom = 3;

// An input script in the program's format, built by frame.
class Script {
public:
    Script& Tap(int frame, const char* key) { return Line(frame, std::string("tap ") + key); }
    Script& Hold(int frame, int frames, const char* key) {
        return Line(frame, "hold " + std::to_string(frames) + " " + key);
    }
    Script& Down(int frame, const char* key) { return Line(frame, std::string("down ") + key); }
    Script& Up(int frame, const char* key) { return Line(frame, std::string("up ") + key); }
    Script& Screenshot(int frame, const char* file) { return Line(frame, std::string("screenshot ") + file); }
    Script& Quit(int frame) { return Line(frame, "quit"); }
    // Letters and digits as keys, one every few frames so that each is released before the next.
    Script& Type(int frame, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) Tap(frame + 6 * static_cast<int>(i), std::string(1, text[i]).c_str());
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    Script& Line(int frame, const std::string& action) {
        text_ += std::to_string(frame) + " " + action + "\n";
        return *this;
    }
    std::string text_;
};

struct FrameHash {
    int64_t frame = 0;
    int room = -1;
    uint64_t hash = 0;
    std::string globals; // " graze=.. value=.." as the program wrote them
};

// The alpha bytes of a PNG file as written (the golden-image reader makes every pixel opaque).
std::vector<uint8_t> PngAlpha(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) return {};
    std::vector<uint8_t> alpha;
    for (size_t i = 3; i < rgba.size(); i += 4) alpha.push_back(rgba[i]);
    return alpha;
}

// The globals written beside each hash: the graze count, the point value, the multiplier, the
// bombs in stock, the boss's health, and the runner's score and lives.
constexpr const char* kFrameGlobals = "graze,value,multiplier,bombs,bossHealth,score,lives";

// A global's value on a hash line's tail; NaN when the line does not have it.
double GlobalOf(const FrameHash& entry, const std::string& name) {
    const size_t at = entry.globals.find(" " + name + "=");
    if (at == std::string::npos) return std::nan("");
    const char* value = entry.globals.c_str() + at + name.size() + 2;
    return *value == '?' ? std::nan("") : std::strtod(value, nullptr);
}

// The road from the program's start into the game room: "Game Start" on the title (shown from
// frame 107), LUNATIC (one step up from EASY), the player. The game room starts near frame
// 373; the run plays from kPlayStart to kPause, then pauses.
constexpr int kPlayStart = 440;
constexpr int kPause = 1040;

Script RoadAndPlay() {
    Script script;
    script.Tap(200, "Z").Tap(240, "Up").Tap(300, "Z").Tap(340, "Z");
    // Shots all along; focus and moves in four directions; skip held through the stage's
    // dialogue (from about frame 700), which brings the boss in; one bomb.
    script.Down(kPlayStart, "Z");
    script.Hold(kPlayStart + 60, 200, "Left Shift");
    script.Hold(kPlayStart + 80, 60, "Left").Hold(kPlayStart + 160, 90, "Right");
    script.Hold(kPlayStart + 260, 150, "Left Ctrl");
    script.Hold(kPlayStart + 420, 40, "Up").Hold(kPlayStart + 480, 40, "Down");
    script.Tap(kPlayStart + 540, "X");
    script.Up(kPause - 10, "Z");
    script.Tap(kPause, "Escape");
    return script;
}

// The logs of a run, in its folder.
const std::vector<std::string> kLogArguments = {"-output", "out.txt", "-debugoutput", "debug.txt"};

// A scripted run on the X server `display` (script.txt in `folder`, the save area below it),
// its frame hashes and globals written to `hashFile`.
std::vector<std::string> PlayEnvironment(const std::string& display, const std::string& folder,
                                         const std::string& hashFile) {
    return {"DISPLAY=" + display, "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + folder + "/data",
            "RUNNER_INPUT_SCRIPT=" + folder + "/script.txt", "RUNNER_FRAME_HASHES=" + folder + "/" + hashFile,
            std::string("RUNNER_FRAME_GLOBALS=") + kFrameGlobals,
            // The desktop libraries under the window keep blocks until exit.
            "ASAN_OPTIONS=detect_leaks=0"};
}

// The runtime errors the logs report.
std::vector<std::string> RuntimeErrors(const std::string& logs) {
    std::vector<std::string> errors;
    for (size_t at = logs.find("ERROR in"); at != std::string::npos; at = logs.find("ERROR in", at + 1))
        errors.push_back(logs.substr(at, logs.find("####", at) - at));
    return errors;
}

// A suite of runs of the game on an X server of its own, started once for the suite with the
// screen `Suite::kScreen` (width x height x depth); each test runs in a folder of its own.
template <typename Suite>
class GameOnAServer : public runner_process::ProgramInFolderTest {
protected:
    explicit GameOnAServer(const char* folderPrefix) : ProgramInFolderTest("barrage", folderPrefix) {}
    static void SetUpTestSuite() {
        if (XvfbServer::Installed()) server_ = new XvfbServer(Suite::kScreen);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
        ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not report a display";
        ProgramInFolderTest::SetUp();
    }

    static inline XvfbServer* server_ = nullptr;
};

class GameEndToEnd : public GameOnAServer<GameEndToEnd> {
protected:
    friend class GameOnAServer<GameEndToEnd>;
    static constexpr const char* kScreen = "800x600x24";

    GameEndToEnd() : GameOnAServer("barrage_e2e") {}

    // Runs the program (this build's unless another is named) with the script; its frame hashes go
    // to `hashFile`. The save area lies in the test's folder. A run still going after `bound`
    // seconds is ended and fails the test.
    runner_process::RunResult Play(const Script& script, const std::string& hashFile) {
        return Play(script, hashFile, program);
    }
    runner_process::RunResult Play(const Script& script, const std::string& hashFile, const std::string& runWith,
                                   unsigned bound = test_support::kChildBound.count()) {
        Write("script.txt", script.Text());
        return runner_process::RunRunner(runWith, folder, kLogArguments,
                                         PlayEnvironment(server_->Display(), folder, hashFile), bound);
    }

    std::string Logs() const { return Read("out.txt") + Read("debug.txt"); }
    std::string SaveArea() const { return folder + "/data/Barrage/"; }

    std::vector<FrameHash> Hashes(const std::string& hashFile) const {
        std::vector<FrameHash> hashes;
        std::istringstream lines(Read(hashFile));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            FrameHash entry;
            std::string hex;
            if (!(words >> entry.frame >> entry.room >> hex)) break;
            entry.hash = std::stoull(hex, nullptr, 16);
            std::getline(words, entry.globals);
            hashes.push_back(entry);
        }
        return hashes;
    }

    // The rooms in the order the run went through them, each stay once.
    static std::vector<int> Rooms(const std::vector<FrameHash>& hashes) {
        std::vector<int> rooms;
        for (const FrameHash& entry : hashes) {
            if (rooms.empty() || rooms.back() != entry.room) rooms.push_back(entry.room);
        }
        return rooms;
    }
    // The frame at which the n-th stay (from 0) in `room` starts; -1 when there is none.
    static int64_t StayStart(const std::vector<FrameHash>& hashes, int room, int n) {
        int seen = -1;
        for (size_t i = 0; i < hashes.size(); ++i) {
            if (hashes[i].room == room && (i == 0 || hashes[i - 1].room != room) && ++seen == n) return hashes[i].frame;
        }
        return -1;
    }
};

TEST_F(GameEndToEnd, APlayedRunReachesTheGameRoomPausesAndReturnsToTheTitle) {
    Script script = RoadAndPlay();
    script.Screenshot(kPause + 30, "paused.png");
    // "Unpause", "Retry", "Return to Title".
    script.Tap(kPause + 60, "Down").Tap(kPause + 70, "Down").Tap(kPause + 80, "Z");
    script.Quit(kPause + 320);
    const runner_process::RunResult result = Play(script, "hashes.txt");
    const std::string logs = Logs();
    ASSERT_EQ(result.exitCode, 0) << result.output << logs;
    const std::vector<std::string> errors = RuntimeErrors(logs);
    EXPECT_TRUE(errors.empty()) << errors.front();

    const std::vector<FrameHash> hashes = Hashes("hashes.txt");
    ASSERT_FALSE(hashes.empty());
    EXPECT_EQ(hashes.back().frame, kPause + 320) << "the run ends at the quit";
    EXPECT_EQ(hashes.size(), static_cast<size_t>(kPause + 321)) << "one hash per frame, from frame 0";
    EXPECT_EQ(Rooms(hashes), (std::vector<int>{kIntro, kTitle, kMenu2, kGameRoom, kTitle}));
    const int64_t gameStart = StayStart(hashes, kGameRoom, 0);
    ASSERT_GT(gameStart, 0);
    ASSERT_LT(gameStart, kPlayStart) << "the game room is reached before the play starts";
    EXPECT_GT(StayStart(hashes, kTitle, 1), kPause + 80) << "back at the title only after Return to Title";

    // The world moves every frame of the play: the shots, the player and the bomb.
    int changes = 0;
    for (size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i].frame > kPlayStart && hashes[i].frame < kPause && hashes[i].hash != hashes[i - 1].hash) ++changes;
    }
    EXPECT_GT(changes, (kPause - kPlayStart) * 9 / 10);

    // The paused game: the pause menu's first entry, "Unpause", in red over the game.
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = gfx::test::ReadPngRGBA(SaveArea() + "paused.png", &width, &height);
    ASSERT_EQ(width, 640) << "screen_save wrote no paused.png in " << SaveArea();
    ASSERT_EQ(height, 480);
    int red = 0;
    for (int y = 255; y < 290; ++y) {
        for (int x = 200; x < 330; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
        }
    }
    EXPECT_GT(red, 200) << "no red \"Unpause\" entry in the paused screenshot";
    // The screenshot holds what the window shows: no pixel of it is transparent (the window shows
    // none, whatever alpha the drawing left in the back buffer), and the 3D pass is in it: below
    // the menu, the play field shows the corridor's stone (blue above red above green, lightened
    // by the pause), not the black the application surface is cleared to.
    const std::vector<uint8_t> alpha = PngAlpha(SaveArea() + "paused.png");
    ASSERT_EQ(alpha.size(), pixels.size() / 4);
    EXPECT_EQ(std::count_if(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 255; }), 0)
        << "pixels of the paused screenshot that are not opaque";
    int stone = 0, area = 0;
    for (int y = 380; y < 460; ++y) {
        for (int x = 100; x < 540; ++x, ++area) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (p[2] > p[0] && p[0] > p[1] && p[1] > 40) ++stone;
        }
    }
    EXPECT_GT(stone, area / 2) << "the corridor is missing from the paused screenshot";
}

// Over three minutes of play from the game room's start: shots held throughout, the dialogue
// skipped, then the player weaving below the boss (focused every other round) so that bullets pass
// close, and the bomb key held three times for a while (a bomb goes off once the respawn shield is down).
constexpr int kLongPause = kPlayStart + 3 * 60 * 60 + 120;

Script LongPlay() {
    Script script;
    script.Tap(200, "Z").Tap(240, "Up").Tap(300, "Z").Tap(340, "Z");
    script.Down(kPlayStart, "Z");
    script.Hold(kPlayStart + 260, 150, "Left Ctrl");
    int round = 0;
    for (int at = kPlayStart + 600; at + 240 < kLongPause - 20; at += 240, ++round) {
        script.Hold(at, 50, "Left").Hold(at + 60, 100, "Right").Hold(at + 170, 50, "Left");
        if (round % 2 == 1) script.Hold(at, 230, "Left Shift");
        if (round % 5 == 2) script.Hold(at + 100, 40, "Up").Hold(at + 150, 40, "Down");
    }
    script.Hold(kPlayStart + 1500, 400, "X").Hold(kPlayStart + 4000, 400, "X").Hold(kPlayStart + 7000, 400, "X");
    script.Up(kLongPause - 10, "Z");
    script.Tap(kLongPause, "Escape");
    return script;
}

// From the title (shown from frame `title`): "Replay" (the fourth entry), the name, Enter; the
// replay page; Z plays it. Gives the frame of the Z.
int WatchReplay(Script& script, int title, const std::string& name) {
    script.Tap(title, "Down").Tap(title + 10, "Down").Tap(title + 20, "Down").Tap(title + 30, "Z");
    script.Type(title + 70, name).Tap(title + 70 + 6 * static_cast<int>(name.size()) + 10, "Return");
    const int play = title + 200;
    script.Tap(play, "Z");
    return play;
}

// The number of frames, from the starts given, whose hash or globals differ; the first in `first`.
int Differences(const std::vector<FrameHash>& a, int64_t fromA, const std::vector<FrameHash>& b, int64_t fromB,
                int64_t frames, int64_t* first) {
    int differ = 0;
    *first = -1;
    for (int64_t i = 0; i < frames; ++i) {
        const FrameHash& x = a[static_cast<size_t>(fromA + i)];
        const FrameHash& y = b[static_cast<size_t>(fromB + i)];
        if (x.hash != y.hash || x.globals != y.globals) {
            if (*first < 0) *first = i;
            ++differ;
        }
    }
    return differ;
}

TEST_F(GameEndToEnd, AThreeMinuteRunWithGrazesPlaysBackAlikeInThisProgramAndInOneBuiltApart) {
    const std::string optimised = BARRAGE_OPTIMISED_EXECUTABLE;
    if (optimised.empty()) GTEST_SKIP() << "no optimised build folder (RUNNER_OPTIMISED_RUNS is off)";

    // Recorded and played back by the optimised program.
    Script script = LongPlay();
    // "Save to Replay", the name "long", Enter: the file is written and the game fades to the title.
    script.Tap(kLongPause + 60, "Down").Tap(kLongPause + 70, "Down").Tap(kLongPause + 80, "Down");
    script.Tap(kLongPause + 90, "Z");
    script.Type(kLongPause + 130, "long").Tap(kLongPause + 170, "Return");
    const int playback = WatchReplay(script, kLongPause + 400, "long");
    script.Quit(playback + 200 + (kLongPause - kPlayStart) + 200);
    // A run of several minutes under the sanitizers on a busy two-core machine may take many times
    // that; the bound only stops a program that hangs.
    constexpr unsigned kLongRunBound = 1800;
    runner_process::RunResult result = Play(script, "recorded.txt", optimised, kLongRunBound);
    std::string logs = Logs();
    ASSERT_EQ(result.exitCode, 0) << result.output << logs;
    std::vector<std::string> errors = RuntimeErrors(logs);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_FALSE(runner_process::ReadWholeFile(SaveArea() + "long.rpy").empty())
        << "no replay file long.rpy in " << SaveArea();

    const std::vector<FrameHash> hashes = Hashes("recorded.txt");
    ASSERT_FALSE(hashes.empty());
    ASSERT_EQ(hashes.back().frame + 1, static_cast<int64_t>(hashes.size())) << "one hash per frame, from frame 0";
    ASSERT_EQ(Rooms(hashes), (std::vector<int>{kIntro, kTitle, kMenu2, kGameRoom, kTitle, kMenu2, kGameRoom}));
    const int64_t recorded = StayStart(hashes, kGameRoom, 0);
    const int64_t played = StayStart(hashes, kGameRoom, 1);
    ASSERT_GT(played, recorded);
    const int64_t frames = kLongPause - recorded;
    ASSERT_GE(frames, 3 * 60 * 60) << "over three minutes in the game room";
    ASSERT_LT(played + frames, static_cast<int64_t>(hashes.size()));

    // The run grazed, bombed and fought the boss.
    const FrameHash& paused = hashes[static_cast<size_t>(kLongPause)];
    EXPECT_GT(GlobalOf(paused, "graze"), 20) << paused.globals;
    int bombsUsed = 0;
    double lowestBossHealth = 1e9;
    for (int64_t i = recorded + 1; i < kLongPause; ++i) {
        const double before = GlobalOf(hashes[static_cast<size_t>(i - 1)], "bombs");
        if (GlobalOf(hashes[static_cast<size_t>(i)], "bombs") < before) ++bombsUsed;
        lowestBossHealth = std::min(lowestBossHealth, GlobalOf(hashes[static_cast<size_t>(i)], "bossHealth"));
    }
    EXPECT_GE(bombsUsed, 2);
    EXPECT_LT(lowestBossHealth, 100) << "the shots hurt the boss";
    EXPECT_GT(GlobalOf(paused, "score"), 0) << paused.globals;
    EXPECT_EQ(GlobalOf(paused, "lives"), 10) << "the run's lives, which losing a life does not lower";

    // Every frame the recording ran before its pause, in the playback's frames from its start.
    int64_t first = -1;
    EXPECT_EQ(Differences(hashes, recorded, hashes, played, frames, &first), 0)
        << "the playback's world leaves the recording's at game-room frame " << first;

    // The same file played back by this build's program, built apart with other flags.
    Script again;
    const int secondPlayback = WatchReplay(again, 200, "long");
    again.Quit(secondPlayback + 200 + (kLongPause - kPlayStart) + 200);
    result = Play(again, "again.txt", program, kLongRunBound);
    logs = Logs();
    ASSERT_EQ(result.exitCode, 0) << result.output << logs;
    errors = RuntimeErrors(logs);
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::vector<FrameHash> second = Hashes("again.txt");
    ASSERT_EQ(Rooms(second), (std::vector<int>{kIntro, kTitle, kMenu2, kGameRoom}));
    const int64_t replayed = StayStart(second, kGameRoom, 0);
    ASSERT_LT(replayed + frames, static_cast<int64_t>(second.size()));
    EXPECT_EQ(Differences(hashes, recorded, second, replayed, frames, &first), 0)
        << "the other program's playback leaves the recording at game-room frame " << first;
}

// --- Full screen on a screen larger than the game, with no window manager ------------------------

// The title (shown from frame 107) to the options' full-screen list, the entry `entry` of it
// ("Fullscreen On" 0, "Fullscreen Off" 1), back in the options to "Exit", which writes the
// settings and restarts the game with them: the restart's title shows from frame kRestartedTitle.
constexpr int kRestartedTitle = 410 + 107;

void SwitchFullScreen(Script& script, int entry) {
    for (int down = 0; down < 5; ++down) script.Tap(200 + 10 * down, "Down");
    script.Tap(250, "Z").Tap(270, "Down").Tap(280, "Z");
    if (entry == 1) script.Tap(290, "Down");
    script.Tap(300, "Z");
    for (int down = 0; down < 8; ++down) script.Tap(320 + 10 * down, "Down");
    script.Tap(400, "Z");
}

// A screenshot of the title, the switch to the full-screen list's entry `entry` and the
// restart, a screenshot of the restarted title, the end.
Script SwitchBetweenScreenshots(int entry, const char* before, const char* after) {
    Script script;
    script.Screenshot(150, before);
    SwitchFullScreen(script, entry);
    script.Screenshot(kRestartedTitle + 40, after).Quit(kRestartedTitle + 50);
    return script;
}

// The box of the title's near-white pixels (the logo, its subtitle and the lightest entries),
// in pixels of the picture; empty when there are none.
struct LightBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};
LightBox LightPixels(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    LightBox box{1e9, 1e9, -1, -1};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (p[0] < 230 || p[1] < 200 || p[2] < 230) continue;
            box = {std::min(box.left, double(x)), std::min(box.top, double(y)), std::max(box.right, double(x + 1)),
                   std::max(box.bottom, double(y + 1))};
        }
    }
    return box;
}

class GameOnALargeScreen : public GameOnAServer<GameOnALargeScreen> {
protected:
    friend class GameOnAServer<GameOnALargeScreen>;
    static constexpr const char* kScreen = "1280x1024x24";
    static constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

    GameOnALargeScreen() : GameOnAServer("barrage_screen") {}

    // Runs the game with the script, watching its window as the X server has it.
    void Play(const Script& script) {
        test_support::XWindowWatch watch(server_->Display());
        ASSERT_TRUE(watch.Open()) << "no connection to " << server_->Display();
        ASSERT_EQ(watch.ScreenWidth(), kScreenWidth);
        ASSERT_EQ(watch.ScreenHeight(), kScreenHeight);
        Write("script.txt", script.Text());
        const runner_process::RunResult result = runner_process::RunRunnerWatched(
            program, folder, kLogArguments, PlayEnvironment(server_->Display(), folder, "hashes.txt"), 600,
            watch.Descriptor(), [&watch] { watch.Read(); });
        watch.Read();
        const std::string logs = Read("out.txt") + Read("debug.txt");
        ASSERT_EQ(result.exitCode, 0) << result.output << logs;
        const std::vector<std::string> errors = RuntimeErrors(logs);
        EXPECT_TRUE(errors.empty()) << errors.front();
        shapes = watch.Shapes();
        ASSERT_FALSE(shapes.empty()) << "the X server saw no window of the game";
        for (const test_support::XWindowShape& shape : shapes) {
            EXPECT_EQ(shape.window, shapes.front().window) << "a second window: " << test_support::Describe(shape);
            EXPECT_EQ(shape.name, "Barrage") << "the window's name as the X server has it";
        }
    }

    // The window took the place and size of `first`, later those of `last`, and kept them.
    void ExpectTheWindowToGo(const test_support::XWindowShape& first, const test_support::XWindowShape& last) const {
        const int from = Taken(first), to = Taken(last);
        EXPECT_GE(from, 0) << Shapes();
        EXPECT_GT(to, from) << Shapes();
        EXPECT_EQ(to, static_cast<int>(shapes.size()) - 1) << "kept to the end" << Shapes();
    }
    // Where the shape stands among those the window took; -1 when it never took it.
    int Taken(const test_support::XWindowShape& wanted) const {
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i].x == wanted.x && shapes[i].y == wanted.y && shapes[i].width == wanted.width &&
                shapes[i].height == wanted.height)
                return static_cast<int>(i);
        }
        return -1;
    }
    std::string Shapes() const {
        std::string list;
        for (const test_support::XWindowShape& shape : shapes) list += "\n  " + test_support::Describe(shape);
        return list;
    }

    // The screenshot in the save area at its size; its light pixels' box scaled to the other.
    std::vector<uint8_t> Screenshot(const std::string& name, int32_t width, int32_t height) const {
        int32_t w = 0, h = 0;
        std::vector<uint8_t> pixels = gfx::test::ReadPngRGBA(folder + "/data/Barrage/" + name, &w, &h);
        EXPECT_EQ(w, width) << name;
        EXPECT_EQ(h, height) << name;
        if (w != width || h != height) pixels.clear();
        return pixels;
    }
    // The full-screen picture is the windowed one stretched over the whole screen: the title's
    // light pixels stand where the windowed picture's would, scaled to the screen.
    void ExpectTheSamePictureStretched(const std::string& windowed, int32_t width, int32_t height,
                                       const std::string& fullScreen) const {
        const std::vector<uint8_t> small = Screenshot(windowed, width, height);
        const std::vector<uint8_t> large = Screenshot(fullScreen, kScreenWidth, kScreenHeight);
        if (small.empty() || large.empty()) return;
        const LightBox from = LightPixels(small, width, height), to = LightPixels(large, kScreenWidth, kScreenHeight);
        ASSERT_GT(from.right, from.left) << "no light pixels in " << windowed;
        const double sx = double(kScreenWidth) / width, sy = double(kScreenHeight) / height;
        EXPECT_NEAR(to.left, from.left * sx, sx + 2);
        EXPECT_NEAR(to.right, from.right * sx, sx + 2);
        EXPECT_NEAR(to.top, from.top * sy, sy + 2);
        EXPECT_NEAR(to.bottom, from.bottom * sy, sy + 2);
    }

    std::vector<test_support::XWindowShape> shapes;
};

TEST_F(GameOnALargeScreen, FullScreenFromTheOptionsCoversTheScreenWithThePicture) {
    Play(SwitchBetweenScreenshots(0, "windowed.png", "fullscreen.png"));
    if (HasFatalFailure()) return;
    // The window centred at the game's size, then over the whole screen.
    ExpectTheWindowToGo({.x = 320, .y = 272, .width = 640, .height = 480},
                        {.x = 0, .y = 0, .width = kScreenWidth, .height = kScreenHeight});
    ExpectTheSamePictureStretched("windowed.png", 640, 480, "fullscreen.png");
}

TEST_F(GameOnALargeScreen, AFullScreenStartAt800x600CoversTheScreenAndFullScreenOffGivesTheWindowBack) {
    std::filesystem::create_directories(folder + "/data/Barrage");
    Write("data/Barrage/config.ini", "[reso]\nheight=\"600.000000\"\nwidth=\"800.000000\"\n[fs]\nvalue=\"1.000000\"\n");
    Play(SwitchBetweenScreenshots(1, "fullscreen.png", "windowed.png"));
    if (HasFatalFailure()) return;
    // Over the whole screen, then at the chosen size, centred.
    ExpectTheWindowToGo({.x = 0, .y = 0, .width = kScreenWidth, .height = kScreenHeight},
                        {.x = 240, .y = 212, .width = 800, .height = 600});
    ExpectTheSamePictureStretched("windowed.png", 800, 600, "fullscreen.png");
    const std::string settings = Read("data/Barrage/config.ini");
    const size_t section = settings.find("[fs]");
    ASSERT_NE(section, std::string::npos) << settings;
    EXPECT_EQ(settings.find("value=\"0.000000\"", section), settings.find_first_not_of("[fs]\r\n", section))
        << "full screen off kept in config.ini:\n"
        << settings;
}

} // namespace
