// A program started where no window can be seen (an SSH session, a console: no DISPLAY, no
// WAYLAND_DISPLAY) says so in one line and ends with exit code 1 before it does anything else,
// unless it runs headless or the user asked SDL for a video driver (SDL_VIDEODRIVER), end to end
// through `runner` and `barrage`.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include "app/Main_Startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One room whose instance says it ran and ends the game.
std::vector<uint8_t> RunnerNoDisplay_Game() {
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_no_display", .room_order = {0}},
         .code = {{.name = "gml_Object_obj_shown_Create_0",
                   .text = "push.s \"the game ran\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n"
                           "call.i game_end 0\npopz.v\n"}},
         .objects = {{.name = "obj_shown", .events = {{0, 0, {0}}}}},
         .rooms = {{.name = "rm_shown", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
}

// The environment of a console: no display and no video driver named.
const std::vector<std::string> kRunnerNoDisplay_Console = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

class RunnerNoDisplay : public runner_process::ProgramInFolderTest {
protected:
    RunnerNoDisplay() : ProgramInFolderTest("runner", "runner_no_display") {}
    void SetUp() override {
        ProgramInFolderTest::SetUp();
        if (HasFatalFailure()) return;
        Write("shown.win", RunnerNoDisplay_Game());
    }
    runner_process::RunResult Run(const std::string& runWith, const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment) {
        std::vector<std::string> all = kRunnerNoDisplay_Console;
        all.insert(all.end(), environment.begin(), environment.end());
        all.push_back("XDG_DATA_HOME=" + folder + "/data");
        all.push_back("SDL_AUDIODRIVER=dummy");
        all.push_back("ALSOFT_DRIVERS=null");
        // The desktop libraries under the window keep blocks until exit.
        all.push_back("ASAN_OPTIONS=detect_leaks=0");
        return runner_process::RunRunner(runWith, folder, arguments, all);
    }
};

TEST_F(RunnerNoDisplay, WithoutADisplayTheProgramsSaySoAndEndBeforeAnything) {
    const std::string barrage = runner_process::FindProgram("barrage");
    ASSERT_FALSE(barrage.empty()) << "barrage was not found beside the tests";
    for (const std::string& runWith : {program, barrage}) {
        SCOPED_TRACE(runWith);
        const runner_process::RunResult result =
            Run(runWith, {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "shown.win"}, {});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, MAIN_NO_DISPLAY_LINE) << "one line, and nothing else";
        EXPECT_EQ(Read("out.txt") + Read("debug.txt"), "") << "no start-up, no window tried";
    }
}

TEST_F(RunnerNoDisplay, AHeadlessRunOrAVideoDriverTheUserNamedStillRuns) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        const char* device; // what the start-up log names
    };
    const Case cases[] = {
        {"-headless", {"-headless"}, {}, "D24S8, recording"},
        {"SDL_VIDEODRIVER=offscreen", {}, {"SDL_VIDEODRIVER=offscreen"}, "D24S8, OpenGL 3.3 core"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments = c.arguments;
        for (const char* argument : {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "shown.win"})
            arguments.emplace_back(argument);
        const runner_process::RunResult result = Run(program, arguments, c.environment);
        const std::string logged = Read("out.txt") + Read("debug.txt");
        EXPECT_EQ(result.exitCode, 0) << result.output << logged;
        EXPECT_EQ(result.output.find(MAIN_NO_DISPLAY_LINE), std::string::npos) << result.output;
        EXPECT_NE(logged.find("the game ran"), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.device), std::string::npos) << logged;
    }
}

} // namespace
