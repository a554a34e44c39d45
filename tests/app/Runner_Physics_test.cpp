// The physics test game on the screen end to end: runner_physics_game runs it in its window under
// an X server of its own (Mesa's software OpenGL), with the world's debug view and the particles
// drawn by the game's Draw event; a scripted screenshot after 240 frames equals the golden image
// tests/app/golden/physics_debug.png (RUNNER_WRITE_GOLDEN=1 writes it instead).
#include "Runner_Process.h"

#include "app/Physics_GameFile.h"
#include "support/Gfx_Golden.h"

#include <gtest/gtest.h>

#include <fstream>

namespace runner_physics_test {

using namespace runner_process;

const std::string kPhysicsGolden = std::string(RUNNER_SOURCE_DIR) + "/tests/app/golden/physics_debug.png";

class PhysicsEndToEnd : public runner_process::ProgramInFolderTest {
protected:
    PhysicsEndToEnd() : ProgramInFolderTest("runner_physics_game", "runner_physics") {}
    void SetUp() override {
        ProgramInFolderTest::SetUp();
        if (HasFatalFailure()) return;
        Write("physics.win", physics_game::BuildGameFile(2));
        Write("script.txt", "240 screenshot physics_shot.png\n");
    }
};

TEST_F(PhysicsEndToEnd, TheDebugViewAndTheParticlesMatchTheGoldenImage) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    const RunResult result = RunRunner(
        program, folder, {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "physics.win"},
        {"DISPLAY=" + server.Display(), "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy",
         "XDG_DATA_HOME=" + folder + "/data", "RUNNER_INPUT_SCRIPT=" + folder + "/script.txt", "PHYSICS_GAME_STEPS=260",
         // The desktop libraries under the window keep blocks until exit.
         "ASAN_OPTIONS=detect_leaks=0"},
        180);
    const std::string logged = result.output + Read("out.txt") + Read("debug.txt");
    ASSERT_EQ(result.exitCode, 0) << logged;
    EXPECT_NE(logged.find("OpenGL 3.3 core"), std::string::npos) << logged;
    EXPECT_NE(result.output.find("physics game: joint 1, group 0 of "), std::string::npos) << logged;
    EXPECT_NE(result.output.find("physics game: steps 260"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;

    const std::string shot = FindFileBelow(folder, "physics_shot.png");
    ASSERT_FALSE(shot.empty()) << "no physics_shot.png below " << folder;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = gfx::test::ReadPngRGBA(shot, &width, &height);
    ASSERT_EQ(width, physics_game::kRoomWidth);
    ASSERT_EQ(height, physics_game::kRoomHeight);
    gfx::test::GoldenCheck check;
    check.background = 0x102030;
    gfx::test::ExpectGoldenImage(kPhysicsGolden, pixels, width, height, check);
}

} // namespace runner_physics_test
