// What the program's process wiring gives the lower folders, seen from where they are used: the
// waits of the clock pump the window's messages through the program's pump entry, and the
// runner's own message boxes (a failed prepare step, a constant name that is not valid, a stack
// overflow in bytecode) are the platform's dialogs, under the game's display name where the box
// names no caption of its own, shown once a full-screen game has left full screen; where no dialog
// can be shown their text is logged. Each check runs
// the program's installation in a child process (it changes process-wide state for good).
#include "Runner_BytecodeGame.h"

#include "app/Main_Services.h"
#include "app/Main_Startup.h"
#include "core/Support_Timer.h"
#include "ds/Async_Requests.h"
#include "gfx/GR_Display.h"
#include "gfx/device/recording/Recording_Device.h"
#include "platform/Dialog_Backend.h"
#include "support/Child_Process.h"
#include "support/Scratch_Folder.h"
#include "support/Test_Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int g_processWiringPumps = 0;

TEST(MainProcessWiring, TheFrameWaitPumpsTheWindowMessagesThroughTheProgramsPump) {
    test_support::RunInChildProcess(
        [] {
            Main_InstallProcessWiring();
            Main_Services().Main_PumpMessages = [] { ++g_processWiringPumps; };
            // A clock that moves only when read (1 ms a reading) or slept on.
            int64_t waited = 0;
            {
                TestClock clock(0, 1000);
                // 30 ms: 20 of them asleep, the last 10 (the sleep margin) spinning, one reading a turn.
                Timing_Wait(30000);
                waited = Timing_Time();
            }
            EXPECT_GE(waited, 30000);
            EXPECT_GE(g_processWiringPumps, 9) << "each turn of the spin pumps the messages";
            return testing::Test::HasFailure() ? 1 : 0;
        },
        "", "the wiring process");
}

struct ProcessWiring_Boxes {
    std::vector<std::string> shown; // "caption|text"
    // The display as each box found it: full screen or windowed, and the device resets made so far.
    std::vector<std::string> display;
    DialogAnswer answer = DialogAnswer::Ok;
};
ProcessWiring_Boxes g_processWiringBoxes;

std::string ProcessWiring_Display() {
    const auto* device = dynamic_cast<const gfx::RecordingDevice*>(g_Display.device);
    const int32_t resets = device != nullptr ? device->CountCalls(gfx::RecordedCallKind::Reset) : -1;
    return std::string(g_Display.fullScreen ? "full screen" : "windowed") + ", resets " + std::to_string(resets);
}

const DialogBackend kProcessWiring_Dialogs = {
    [](const char* caption, const char* text) {
        g_processWiringBoxes.shown.push_back(std::string(caption) + "|" + text);
        g_processWiringBoxes.display.push_back(ProcessWiring_Display());
        return g_processWiringBoxes.answer;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    false,
};

std::string ProcessWiring_Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the game headless through the program's own wiring and table, with the dialogs answering
// `answer`, and gives the program's exit code; the boxes asked for are in g_processWiringBoxes
// and the error console's lines in `folder`/out.txt.
int ProcessWiring_Run(const std::string& folder, const std::vector<uint8_t>& game, DialogAnswer answer) {
    const std::string path = folder + "/game.win";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(game.size()));
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    // An earlier test of this process may have left a map service behind: the program installs its own.
    Async_SetMapService(nullptr);
    Main_InstallProcessWiring();
    g_processWiringBoxes = ProcessWiring_Boxes{};
    g_processWiringBoxes.answer = answer;
    Dialog_SetBackend(&kProcessWiring_Dialogs);
    const std::string command = "runner -headless -output " + folder + "/out.txt -game " + path;
    const int exitCode = Main_Program(command.c_str(), Main_Services());
    Dialog_SetBackend(nullptr);
    return exitCode;
}

// A game whose constants include a name that is not valid: the constants step fails. `infoFlags`:
// the header's (1: full screen).
std::vector<uint8_t> ProcessWiring_BadConstantGame(uint32_t infoFlags = 0) {
    return runner_bytecode_game::Build(
        {.header = {.version = 16,
                    .game_name = "wiring",
                    .info_flags = infoFlags,
                    .display_name = "Wired Game",
                    .room_order = {0}},
         .options = {.constants = {{"GOOD", "1"}, {"1bad", "2"}}},
         .code = {{.name = "gml_Object_obj_one_Create_0", .text = "exit.i"}},
         .objects = {{.name = "obj_one", .events = {{0, 0, {0}}}}},
         .rooms = {{.name = "rm_one", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
}

TEST(MainProcessWiring, AFailedPrepareStepIsShownInAMessageBoxUnderTheGamesName) {
    ScratchFolder folder("process_wiring_");
    test_support::RunInChildProcess(
        [&] {
            EXPECT_EQ(ProcessWiring_Run(folder.Path(), ProcessWiring_BadConstantGame(), DialogAnswer::Ok),
                      MAIN_EXIT_FAILURE);
            EXPECT_EQ(g_processWiringBoxes.shown,
                      (std::vector<std::string>{"Wired Game|Constant name 1bad  is not valid.",
                                                "Wired Game|Failed to define the constants."}));
            const std::string logged = ProcessWiring_Read(folder.Path() + "/out.txt");
            EXPECT_EQ(logged.find("Failed to define the constants."), std::string::npos) << logged;
            return testing::Test::HasFailure() ? 1 : 0;
        },
        "", "the wiring process");
}

TEST(MainProcessWiring, AFullScreenGamesMessageBoxesAreShownAfterTheGameLeftFullScreen) {
    struct Case {
        const char* what;
        std::vector<uint8_t> game;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"show_message in the Create event",
         runner_bytecode_game::Build(
             {.header = {.version = 16,
                         .game_name = "wiring",
                         .info_flags = 1,
                         .display_name = "Wired Game",
                         .room_order = {0}},
              .code = {{.name = "gml_Object_obj_one_Create_0",
                        .text = "push.s \"hello\"\nconv.s.v\ncall.i show_message 1\npopz.v\n"}},
              .objects = {{.name = "obj_one", .events = {{0, 0, {0}}}}},
              .rooms = {{.name = "rm_one", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}}),
         {"Wired Game|hello"}},
        {"a failed prepare step",
         ProcessWiring_BadConstantGame(1),
         {"Wired Game|Constant name 1bad  is not valid.", "Wired Game|Failed to define the constants."}},
    };
    for (const Case& c : cases) {
        ScratchFolder folder("process_wiring_");
        test_support::RunInChildProcess(
            [&] {
                ProcessWiring_Run(folder.Path(), c.game, DialogAnswer::Ok);
                EXPECT_EQ(g_processWiringBoxes.shown, c.shown) << c.what;
                // The first box made the one reset that leaves full screen; the next found it left.
                EXPECT_EQ(g_processWiringBoxes.display, std::vector<std::string>(c.shown.size(), "windowed, resets 1"))
                    << c.what;
                return testing::Test::HasFailure() ? 1 : 0;
            },
            "", c.what);
    }
}

TEST(MainProcessWiring, WhereNoDialogCanBeShownTheMessageIsLogged) {
    ScratchFolder folder("process_wiring_");
    test_support::RunInChildProcess(
        [&] {
            EXPECT_EQ(ProcessWiring_Run(folder.Path(), ProcessWiring_BadConstantGame(), DialogAnswer::Unavailable),
                      MAIN_EXIT_FAILURE);
            EXPECT_EQ(g_processWiringBoxes.shown.size(), 2u) << "both boxes were tried";
            const std::string logged = ProcessWiring_Read(folder.Path() + "/out.txt");
            EXPECT_NE(logged.find("Constant name 1bad  is not valid.\nFailed to define the constants.\n"),
                      std::string::npos)
                << logged;
            return testing::Test::HasFailure() ? 1 : 0;
        },
        "", "the wiring process");
}

TEST(MainProcessWiring, AStackOverflowInBytecodeIsShownInAMessageBoxNamingTheCode) {
    ScratchFolder folder("process_wiring_");
    const std::vector<uint8_t> game = runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "wiring", .room_order = {0}},
         .code = {{.name = "gml_Object_obj_deep_Create_0", .text = "push.d 5\nconv.d.v\ncall.i scr_deep 1\npopz.v\n"},
                  {.name = "gml_Script_scr_deep", .text = "push.s \"held\"\nconv.s.v\ncall.i scr_deep 1\nret.v\n"}},
         .scripts = {{.name = "scr_deep", .code_id = 1}},
         .objects = {{.name = "obj_deep", .events = {{0, 0, {0}}}}},
         .rooms = {{.name = "rm_one", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
    test_support::RunInChildProcess(
        [&] {
            // The run survives the overflow.
            EXPECT_EQ(ProcessWiring_Run(folder.Path(), game, DialogAnswer::Ok), MAIN_EXIT_SUCCESS);
            EXPECT_EQ(g_processWiringBoxes.shown, std::vector<std::string>{"Stack overflow...|gml_Script_scr_deep"});
            const std::string logged = ProcessWiring_Read(folder.Path() + "/out.txt");
            EXPECT_EQ(logged.find("Stack overflow..."), std::string::npos) << logged;
            return testing::Test::HasFailure() ? 1 : 0;
        },
        "", "the wiring process");
}

} // namespace
