#include "Main_TestSupport.h"

#include <unistd.h>

namespace {

using namespace main_test;

class MainProgram : public MainProgramTest {};

// inject breaks at most one service of the table it is given. The exit code also decides whether
// the frame and end-of-game calls are expected.
struct ExitCase {
    const char* name;
    void (*inject)(RunnerServices&);
    int exitCode;
};

TEST_F(MainProgram, ExitCodes) {
    const ExitCase cases[] = {
        {"game runs", [](RunnerServices&) {}, MAIN_EXIT_SUCCESS},
        {"no game file", [](RunnerServices& s) { s.RunnerLoadGame = Fail; }, MAIN_EXIT_FAILURE},
        {"a damaged first pass", [](RunnerServices& s) { s.Code_Load = Fail; }, MAIN_EXIT_FAILURE},
        {"a start-up step fails",
         [](RunnerServices& s) { s.init[static_cast<int>(MainInitStep::CameraFunctions)] = Fail; }, MAIN_EXIT_FAILURE},
        {"no window", [](RunnerServices& s) { s.Window_Create = Fail; }, MAIN_EXIT_FAILURE},
        {"no graphics", [](RunnerServices& s) { s.Main_InitGraphics = Fail; }, MAIN_EXIT_FAILURE},
        {"game data fails to load", [](RunnerServices& s) { s.LoadGameData = Fail; }, MAIN_EXIT_FAILURE},
        {"a prepare step fails", [](RunnerServices& s) { s.PrepareGame_Steps = Fail; }, MAIN_EXIT_FAILURE},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp resets once per test, not per case. Without this, events from an earlier case
        // would still satisfy Called.
        ResetProcessState();
        // A fresh copy per case, so that one injected failure does not carry over into the next
        // case.
        RunnerServices run = services;
        c.inject(run);
        EXPECT_EQ(Main_Program("runner -game /games/g.win", run), c.exitCode);
        const bool started = c.exitCode == MAIN_EXIT_SUCCESS;
        EXPECT_EQ(Called("Run_Frame"), started);
        EXPECT_EQ(Called("Run_EndGame"), started);
        // The pass is torn down either way.
        EXPECT_TRUE(Called("Window_Destroy"));
        EXPECT_TRUE(Called("Run_FinalCleanup"));
        // The command line named a game, so a cleared flag shows that the settings do not outlive
        // the run.
        EXPECT_FALSE(Main_Settings().hasGameFile);
    }
}

int g_frames = 0;

TEST_F(MainProgram, TheMainLoopRunsFramesWhileRunningThenTearsDownInOrder) {
    g_frames = 0;
    // The lambdas here record nothing, yet their names are in the expected list: a call is
    // recorded apart from the hook's own body, so replacing a hook keeps its event.
    services.Window_Focus = [] { Main_ProgramState().pointerEvents[0] = 42; };
    services.Run_Frame = [] {
        // The frame reads the copy of the pointer events taken just before it.
        EXPECT_EQ(Main_ProgramState().pointerEventsFrame[0], 42u);
        // The flag is looked at after the message pump, not straight after the frame: the third
        // frame clears it and is still followed by its Main_PumpMessages, giving three pairs
        // before Run_EndGame.
        if (++g_frames == 3) StandIn_SetRunning(0);
    };
    EXPECT_EQ(Main_Program("runner -game /games/g.win", services), MAIN_EXIT_SUCCESS);
    EXPECT_EQ(g_frames, 3);
    std::vector<std::string> expected = {"Window_Focus",      "Run_Frame",    "Main_PumpMessages", "Run_Frame",
                                         "Main_PumpMessages", "Run_Frame",    "Main_PumpMessages", "Run_EndGame",
                                         "Run_Finish",        "Main_SendQuit"};
    expected.insert(expected.end(), kShutdownOrder.begin(), kShutdownOrder.end());
    // CallsBetween includes the last name it is given, so the list has to end with it.
    expected.push_back("Run_FinalCleanup");
    EXPECT_EQ(CallsBetween("Window_Focus", "Run_FinalCleanup"), expected);
}

TEST_F(MainProgram, OnlyARunningFlagOfZeroEndsTheGame) {
    // A flag of 2 leaves the loop as well, but without Run_EndGame; Run_Finish runs on both ways
    // out.
    services.Run_Frame = [] { StandIn_SetRunning(2); };
    EXPECT_EQ(Main_Program("runner -game /games/g.win", services), MAIN_EXIT_SUCCESS);
    EXPECT_TRUE(Called("Run_Frame"));
    EXPECT_FALSE(Called("Run_EndGame"));
    EXPECT_TRUE(Called("Run_Finish"));
}

TEST_F(MainProgram, ARelativeGameFileIsMadeAbsolute) {
    static std::string s_seen;
    services.RunnerLoadGame = [] {
        // Copied during the load because the settings are cleared again before the program
        // returns.
        s_seen = Main_Settings().gameFile;
        return true;
    };
    EXPECT_EQ(Main_Program("runner -game sub/../rel.win", services), MAIN_EXIT_SUCCESS);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The path is both prefixed and tidied: started in /work, "sub/../rel.win" becomes
    // "/work/rel.win".
    EXPECT_EQ(s_seen, std::string(cwd) + "/rel.win");
}

// One entry per pass: the game it loads, whether the program counts as restarted, whether it
// is a child run, and its save prefix.
struct PassRecord {
    std::string game;
    bool restarted;
    bool childRun;
    std::string savePrefix;
    bool operator==(const PassRecord&) const = default;
};
std::vector<PassRecord> g_passes;

// Takes the loader's place, so it runs once at the start of a pass. It remembers the game on every
// pass, as only the first remembered name counts; the child therefore does not replace the
// launcher.
bool RecordPass() {
    const MainProgramState& program = Main_ProgramState();
    g_passes.push_back({Main_Settings().gameFile, Main_IsRestarted(), program.childRun, program.savePrefix});
    Main_RememberFirstGame(Main_Settings().gameFile.c_str());
    return true;
}

// The first game launches a child game in its first frame; every other game just ends.
void LaunchChildOnce() {
    // One entry means the first pass is still running, since RecordPass has added it before any
    // frame. Without this condition the child and the returning launcher would request the child
    // again and the passes would not end.
    if (g_passes.size() == 1) Main_RequestGameSwitch("/games/child.win", "/saves/child/");
    StandIn_SetRunning(0);
}

// The request in the first pass yields a command line with "-game" for the child and "-exit" for
// first.win. When the child ends, "-exit" brings first.win back, now restarted but neither a child
// run nor given a save prefix.
TEST_F(MainProgram, ALaunchedGameRunsAndThenTheLauncherAgain) {
    g_passes.clear();
    services.RunnerLoadGame = RecordPass;
    services.Run_Frame = LaunchChildOnce;
    EXPECT_FALSE(Main_IsRestarted());
    EXPECT_EQ(Main_Program("runner -game /games/first.win", services), MAIN_EXIT_SUCCESS);
    const std::vector<PassRecord> expected = {
        {"/games/first.win", false, false, ""},
        {"/games/child.win", true, true, "/saves/child/"},
        {"/games/first.win", true, false, ""},
    };
    EXPECT_EQ(g_passes, expected);
    // There is no "-exit" in the last command line, so the third pass is the final one.
    EXPECT_EQ(Main_ProgramState().commandLine, "-game \"/games/first.win\"");
    EXPECT_TRUE(Called("Error_ClearLatch"));
    EXPECT_FALSE(Main_IsSwitchPending());
}

TEST_F(MainProgram, AChildGameThatFailsToLoadReturnsToTheLauncher) {
    g_passes.clear();
    services.RunnerLoadGame = RecordPass;
    services.Run_Frame = LaunchChildOnce;
    // Only the child's data fails. RunnerLoadGame has already run by then, so the failed child
    // still counts as a pass: first, child, first.
    services.LoadGameData = [] { return Main_Settings().gameFile != "/games/child.win"; };
    EXPECT_EQ(Main_Program("runner -game /games/first.win", services), MAIN_EXIT_SUCCESS);
    ASSERT_EQ(g_passes.size(), 3u);
    EXPECT_EQ(g_passes[2].game, "/games/first.win");
    EXPECT_EQ(debug.text, "Failed to load the game\n");
}

TEST_F(MainProgram, ExitNamesTheGameToRestartWith) {
    g_passes.clear();
    services.RunnerLoadGame = RecordPass;
    // No frame asks for a switch here; "-exit" alone causes the second pass.
    EXPECT_EQ(Main_Program("runner -game /games/a.win -exit /games/b.win", services), MAIN_EXIT_SUCCESS);
    ASSERT_EQ(g_passes.size(), 2u);
    EXPECT_EQ(g_passes[1].game, "/games/b.win");
    EXPECT_TRUE(g_passes[1].restarted);
}

TEST_F(MainProgram, ASwitchThatDoesNotFitTheCommandLineIsRefused) {
    struct Case {
        std::string game;
    };
    // The first name alone is as long as the whole command line may be. The second holds a quote,
    // which would end the quoted "-game" argument too early.
    const Case cases[] = {{"/games/" + std::string(MAIN_SWITCH_COMMAND_LINE_SIZE, 'x') + ".win"},
                          {"/games/quote\".win"}};
    for (const Case& c : cases) {
        ResetProcessState();
        error.text.clear();
        Main_RequestGameSwitch(c.game.c_str(), "/saves/");
        MainSettings settings;
        EXPECT_FALSE(Main_SwitchGame(Main_ProgramState(), settings, services));
        EXPECT_FALSE(Main_ProgramState().restart);
        // A refused request is dropped, so a later pass cannot pick it up.
        EXPECT_FALSE(Main_IsSwitchPending());
        EXPECT_NE(error.text.find("Game switch refused"), std::string::npos);
    }
}

TEST_F(MainProgram, SwitchCommandLines) {
    MainProgramState& program = Main_ProgramState();
    MainSettings settings;
    // Without a first game there is nothing to return to.
    Main_RequestGameSwitch("/g/next.win", "/s/");
    ASSERT_TRUE(Main_SwitchGame(program, settings, services));
    EXPECT_EQ(program.commandLine, "-game \"/g/next.win\"");
    EXPECT_FALSE(program.childRun);
    EXPECT_EQ(program.savePrefix, "/s/");

    Main_RememberFirstGame("/g/first.win");
    // The second name is ignored: the "-exit" below still points to first.win.
    Main_RememberFirstGame("/g/later.win");
    Main_RequestGameSwitch("/g/next.win", "/s2/");
    ASSERT_TRUE(Main_SwitchGame(program, settings, services));
    EXPECT_EQ(program.commandLine, "-game \"/g/next.win\" -exit \"/g/first.win\"");
    EXPECT_TRUE(program.childRun);

    // Nothing pending and no "-exit": the loop ends.
    program.restart = false;
    EXPECT_FALSE(Main_SwitchGame(program, settings, services));
    EXPECT_FALSE(program.restart);
}

} // namespace
