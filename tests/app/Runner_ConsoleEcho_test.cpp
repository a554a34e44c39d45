// What the consoles put on standard output, end to end through `runner` with a window (SDL's
// offscreen driver): a game of the first version prints each text as it is given, one whose
// header asks for version-2 mode echoes each text as lines (each CR LF pair one line end).
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One room, one instance whose Create shows "first", CR LF, "second", and ends the game.
std::vector<uint8_t> RunnerEcho_Game(int32_t major) {
    return runner_bytecode_game::Build(
        {.header =
             {.version = 16, .game_name = "e2e_echo", .major = major, .width = 64, .height = 64, .room_order = {0}},
         .code = {{.name = "gml_Object_obj_echo_Create_0",
                   .text = "push.s \"first\"\nconv.s.v\n"
                           "push.d 13\nconv.d.v\ncall.i chr 1\nadd.v.v\n"
                           "push.d 10\nconv.d.v\ncall.i chr 1\nadd.v.v\n"
                           "push.s \"second\"\nconv.s.v\nadd.v.v\n"
                           "call.i show_debug_message 1\npopz.v\n"
                           "call.i game_end 0\npopz.v\n"}},
         .objects = {{.name = "obj_echo", .events = {{0, 0, {0}}}}},
         .rooms = {{.name = "rm_echo", .width = 64, .height = 64, .instances = {{.object = 0, .id = 100001}}}}});
}

class RunnerConsoleEcho : public runner_process::ProgramInFolderTest {
protected:
    RunnerConsoleEcho() : ProgramInFolderTest("runner", "runner_console_echo") {}

    // The run's standard output and error.
    std::string Run(int32_t major) {
        Write("echo.win", RunnerEcho_Game(major));
        const runner_process::RunResult result = runner_process::RunRunner(
            program, folder, {"-game", "echo.win"}, runner_process::OffscreenRunEnvironment(folder));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
};

TEST_F(RunnerConsoleEcho, AVersion2GameEchoesEachTextAsLinesOfItsOwn) {
    const std::string first = Run(1);
    EXPECT_NE(first.find("\nfirst\r\nsecond\n"), std::string::npos) << "printed as given:\n" << first;

    const std::string second = Run(2);
    EXPECT_NE(second.find("\nfirst\nsecond\n"), std::string::npos) << "one line end for CR LF:\n" << second;
    EXPECT_EQ(second.find("first\r"), std::string::npos) << second;
}

} // namespace
