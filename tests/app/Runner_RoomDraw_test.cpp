// The room on the screen end to end: the runner with the test room's compiled functions runs the
// room in its window under an X server of its own, saves the window through screen_save after
// ten frames and ends; the saved image equals the golden image that the OpenGL device drew
// offscreen for the same room (tests/render/golden/room_draw.png).
#include "Runner_Process.h"

#include "render/Room_Draw_TestGame.h"
#include "support/Gfx_Golden.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace runner_process;

const std::string kGolden = std::string(RUNNER_SOURCE_DIR) + "/tests/render/golden/room_draw.png";

class RoomDrawEndToEnd : public runner_process::ProgramInFolderTest {
protected:
    RoomDrawEndToEnd() : ProgramInFolderTest("runner_room_draw_game", "runner_room_draw") {}
    void SetUp() override {
        ProgramInFolderTest::SetUp();
        if (HasFatalFailure()) return;
        Write("room.win", room_draw_test::BuildGame());
    }
};

TEST_F(RoomDrawEndToEnd, TheWindowShowsTheRoomThroughItsViewWithTheGui) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    const RunResult result =
        RunRunner(program, folder, {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "room.win"},
                  {"DISPLAY=" + server.Display(), "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy",
                   "XDG_DATA_HOME=" + folder + "/data",
                   // The desktop libraries under the window keep blocks until exit.
                   "ASAN_OPTIONS=detect_leaks=0"});
    const std::string logged = result.output + Read("out.txt") + Read("debug.txt");
    ASSERT_EQ(result.exitCode, 0) << logged;
    EXPECT_NE(logged.find("OpenGL 3.3 core"), std::string::npos) << logged;
    ASSERT_NE(result.output.find("room draw saved\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;

    const std::string shot = FindFileBelow(folder, "room_draw_shot.png");
    ASSERT_FALSE(shot.empty()) << "screen_save wrote no room_draw_shot.png below " << folder;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = gfx::test::ReadPngRGBA(shot, &width, &height);
    ASSERT_EQ(width, room_draw_test::kRoomWidth);
    ASSERT_EQ(height, room_draw_test::kRoomHeight);
    // The golden image is written by the drawing's own test; this one only compares.
    gfx::test::ExpectGoldenImage(kGolden, pixels, width, height, {}, false);
}

} // namespace
