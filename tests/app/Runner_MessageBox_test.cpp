// The runner's message boxes end to end through the runner executable. Under an X server of the
// test's own, a runner whose error box is open ends when it gets SIGTERM and when the window
// system closes its window: the box goes with it, and its text is left on stderr; a killed runner
// takes its box with it too. Headless, every
// box the runner cannot show (the built-ins' messages, questions and input boxes, the error
// dialog, the runner's own boxes) leaves its text on stderr.
#include "Runner_Boxes.h"
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

std::string RunnerBox_Text(const std::string& text) {
    return "push.s \"" + text + "\"\nconv.s.v\n";
}
std::string RunnerBox_Number(double value) {
    return "push.d " + std::to_string(value) + "\nconv.d.v\n";
}

// A game of one room whose one instance runs `create` when it is made; `constants` go into its
// options.
std::vector<uint8_t> RunnerBox_Game(const std::string& create,
                                    std::vector<std::pair<std::string, std::string>> constants = {}) {
    runner_bytecode_game::Game game{
        .header = {.version = 16, .game_name = "e2e_boxes", .display_name = "Boxed Game", .room_order = {0}},
        .options = {.constants = std::move(constants)},
        .code = {{.name = "gml_Object_obj_box_Create_0", .text = create}},
        .objects = {{.name = "obj_box", .events = {{0, 0, {0}}}}},
        .rooms = {{.name = "rm_box", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}},
    };
    return runner_bytecode_game::Build(game);
}

class RunnerMessageBox : public runner_process::ProgramInFolderTest {
protected:
    RunnerMessageBox() : ProgramInFolderTest("runner", "runner_message_box") {}
};

// How the runner is asked to end while its box is open, or is killed.
enum class RunnerBox_End { Sigterm, WindowClosed, Killed };

TEST_F(RunnerMessageBox, TheRunnerEndsOnSigtermAndOnTheWindowSystemsCloseWhileItsErrorBoxIsOpen) {
    if (!runner_process::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    runner_process::XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    runner_boxes::XWindows windows(server.Display());
    ASSERT_TRUE(windows.Connected());
    // The report's box, then the end of the game: a runner that cannot show the box ends by itself.
    Write("box.win", RunnerBox_Game(RunnerBox_Number(0) + RunnerBox_Text("held open") +
                                    "call.i show_error 2\npopz.v\ncall.i game_end 0\npopz.v\n"));
    const std::string title = "Code Error";
    for (const RunnerBox_End end : {RunnerBox_End::Sigterm, RunnerBox_End::WindowClosed, RunnerBox_End::Killed}) {
        SCOPED_TRACE(end == RunnerBox_End::Sigterm        ? "SIGTERM"
                     : end == RunnerBox_End::WindowClosed ? "the window closed"
                                                          : "SIGKILL");
        runner_boxes::BackgroundRunner runner(program, folder, {"-output", "out.txt", "-game", "box.win"},
                                              {"DISPLAY=" + server.Display(), "SDL_AUDIODRIVER=dummy",
                                               "ALSOFT_DRIVERS=null", "XDG_DATA_HOME=" + folder + "/data",
                                               "ASAN_OPTIONS=detect_leaks=0", "RUNNER_NO_DIALOGS"},
                                              "console.txt");
        ASSERT_TRUE(runner.Started());
        const unsigned long box = windows.WaitForWindow(title, 60000, runner.EndDescriptor());
        if (box == 0) {
            ASSERT_TRUE(runner.WaitForExit(0)) << "no box within a minute\n" << Read("console.txt");
            EXPECT_NE(Read("console.txt").find("held open"), std::string::npos)
                << "a box that cannot be shown leaves its text on stderr\n"
                << Read("console.txt");
            GTEST_SKIP() << "this X server cannot show SDL's message box (it needs X core fonts: xfonts-base)";
        }
        if (end == RunnerBox_End::Sigterm) {
            runner.Signal(SIGTERM);
        } else if (end == RunnerBox_End::WindowClosed) {
            const std::vector<unsigned long> game = windows.OtherWindows(title);
            ASSERT_EQ(game.size(), 1u) << "the game's window beside its box";
            windows.Close(game[0]);
        } else {
            runner.Signal(SIGKILL);
            ASSERT_TRUE(runner.WaitForExit(20000));
            EXPECT_TRUE(windows.WaitUntilGone(title, 10000)) << "the box outlived the killed runner";
            continue;
        }
        ASSERT_TRUE(runner.WaitForExit(20000)) << "the runner still runs 20 s after it was asked to end\n"
                                               << Read("console.txt");
        EXPECT_EQ(runner.ExitSignal(), 0) << Read("console.txt");
        EXPECT_EQ(runner.ExitCode(), 0) << "the game ends as any game does\n" << Read("console.txt");
        EXPECT_TRUE(windows.WaitUntilGone(title, 10000)) << "the box outlived the runner";
        EXPECT_NE(Read("console.txt").find("held open"), std::string::npos)
            << "the box that was ended leaves its text on stderr\n"
            << Read("console.txt");
        EXPECT_NE(Read("out.txt").find("ERROR!!! :: "), std::string::npos) << Read("out.txt");
    }
}

TEST_F(RunnerMessageBox, AHeadlessRunLeavesTheTextOfEveryBoxOnStderr) {
    // show_message, show_question, get_string, get_integer and a report, then the game's end.
    const std::string create = RunnerBox_Text("a message") + "call.i show_message 1\npopz.v\n" +
                               RunnerBox_Text("a question") + "call.i show_question 1\npopz.v\n" +
                               RunnerBox_Text("typed") + RunnerBox_Text("a text prompt") +
                               "call.i get_string 2\npopz.v\n" + RunnerBox_Number(7) +
                               RunnerBox_Text("a number prompt") + "call.i get_integer 2\npopz.v\n" +
                               RunnerBox_Number(0) + RunnerBox_Text("a report") + "call.i show_error 2\npopz.v\n";
    struct Case {
        const char* what;
        std::vector<uint8_t> game;
        std::vector<std::string> onStderr;
        int exitCode;
    };
    const Case cases[] = {
        {"the built-ins' boxes",
         RunnerBox_Game(create),
         {"Boxed Game\na message\n", "Boxed Game\na question\n", "Boxed Game\na text prompt\n",
          "Boxed Game\na number prompt\n", "a report"},
         0},
        {"the runner's own box: a failed prepare step",
         RunnerBox_Game("exit.i\n", {{"1bad", "2"}}),
         {"Boxed Game\nConstant name 1bad  is not valid.\n", "Boxed Game\nFailed to define the constants.\n"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("boxes.win", c.game);
        const runner_process::RunResult result =
            runner_process::RunRunner(program, folder, {"-headless", "-output", "out.txt", "-game", "boxes.win"},
                                      {"XDG_DATA_HOME=" + folder + "/data"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        // Headless, nothing else is written on standard output.
        size_t at = 0;
        for (const std::string& text : c.onStderr) {
            const size_t found = result.output.find(text, at);
            EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << text << "\n" << result.output;
            if (found != std::string::npos) at = found + text.size();
        }
    }
}

} // namespace
