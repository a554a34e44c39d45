// Runs the built runner executable as a separate process, in a temporary folder, and checks
// its exit code and what it prints.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"
#include "support/Text_Count.h"
#include "support/Text_InOrder.h"

#include "gamefile/GameFile_Bytecode.h"
#include "gamefile/GameFile_Writer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace runner_process;

class RunnerEndToEnd : public ProgramInFolderTest {
protected:
    RunnerEndToEnd() : ProgramInFolderTest("runner", "runner_e2e") {}

    // A headless run writes nothing on standard output: its log lines go to the "-output" file
    // (error console) and the "-debugoutput" file (debug console).
    std::string RunLogged(const std::string& game, bool startupLog = true) {
        std::remove((folder + "/out.txt").c_str());
        std::remove((folder + "/debug.txt").c_str());
        std::vector<std::string> arguments = {"-headless", "-output", "out.txt"};
        if (startupLog) arguments.insert(arguments.end(), {"-debugoutput", "debug.txt"});
        arguments.insert(arguments.end(), {"-game", game});
        // The save area of the game lies in the test's folder.
        lastExitCode = RunRunner(program, folder, arguments, {"XDG_DATA_HOME=" + folder + "/data"}).exitCode;
        return Read("out.txt") + Read("debug.txt");
    }
    int lastExitCode = -1;
};

TEST_F(RunnerEndToEnd, BadOrMissingGameFilesEndWithAnErrorCodeAndMessage) {
    Write("junk.win", "this is not a game file");
    // A FORM image whose length field promises more than the file holds.
    Write("short.win", std::string("FORM\x40\x00\x00\x00", 8) + "GEN8");
    struct Case {
        const char* game;
        const char* message;
    };
    const Case cases[] = {
        {"missing.win", "Unable to find game!!: "},
        {"junk.win", "Failed to load the game\n"},
        {"short.win", "Failed to load the game\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        const std::string logged = RunLogged(c.game);
        EXPECT_EQ(lastExitCode, 1);
        EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
    }
    // The game file is named by its absolute path.
    const std::string missing = RunLogged("missing.win");
    EXPECT_NE(missing.find("Unable to find game!!: " + folder + "/missing.win"), std::string::npos) << missing;
}

// A small game: two objects (one inheriting from the other), a room placing both, a timeline,
// and code entries for their handlers.
gamefile::Writer SmallGame() {
    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "e2e_game", .room_order = {0}});
    writer.Options({});
    // Each handler's bytecode is one "exit" word.
    writer.Code({{.name = "create", .bytecode = {0, 0, 0, 0x9D}}, {.name = "step", .bytecode = {0, 0, 0, 0x9D}}});
    writer.Objects({{.name = "obj_base", .events = {{0, 0, {0}}, {3, 0, {1}}}}, {.name = "obj_child", .parent = 0}});
    writer.Rooms({{.name = "rm_first", .instances = {{.x = 8, .y = 8, .object = 1, .id = 100001}}}});
    writer.Timelines({{.name = "tl_first", .moments = {{.time = 30, .code_ids = {1}}}}});
    return writer;
}

TEST_F(RunnerEndToEnd, AWriterBuiltGameLogsItsWholeStartUpAndPrepareSteps) {
    gamefile::Writer writer = SmallGame();
    Write("game.win", writer.Build());
    const std::string logged = RunLogged("game.win");
    EXPECT_EQ(lastExitCode, 0) << logged;
    EXPECT_TRUE(TextInOrder(logged, {
                                        "Ruvo Works Runner v",
                                        "RunnerLoadGame: " + folder + "/game.win\n",
                                        "Reading File " + folder + "/game.win\n",
                                        "IFF wad found\n",
                                        "Get Resolution\n",
                                        "Get Header Information\n",
                                        "Code_Load()\n",
                                        "Create Window\n",
                                        "Init Graphics\n",
                                        "Do The Work\n",
                                        "LoadGameData()\n",
                                        "initialise everything!\n",
                                        "Process Chunk: GEN8   ",
                                        "Process Chunk: OBJT   ",
                                        "Process Chunk: ROOM   ",
                                        "Process Chunk: TMLN   ",
                                        "PrepareGame()\n",
                                        "Extension_Prepare() \n",
                                        "Code_Constant_Prepare() \n",
                                        "Script_Prepare() \n",
                                        "TimeLine_Prepare() \n",
                                        "Object_Prepare() \n",
                                        "Preparing 2 objects:\n\tObjects 0: obj_base\n\tObjects 1: obj_child\n",
                                        "Room_Prepare() \n",
                                        "Sound_Prepare() \n",
                                        "InitGraphics() \n",
                                        "Finished PrepareGame() \n",
                                        "Run_Start\n",
                                    }));
    EXPECT_EQ(logged.find("Game file error"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Failed"), std::string::npos) << logged;
}

// The real main loop starts the game: a headless run sets up the first room and ends with exit
// code 0 without running a frame, so it never announces the main loop.
TEST_F(RunnerEndToEnd, AHeadlessRunEndsOnceItsFirstRoomIsSetUp) {
    gamefile::Writer writer = SmallGame();
    Write("game.win", writer.Build());
    const std::string logged = RunLogged("game.win");
    EXPECT_EQ(lastExitCode, 0) << logged;
    EXPECT_TRUE(TextInOrder(logged, {"Run_Start\n"}));
    EXPECT_EQ(logged.find("Entering main loop."), std::string::npos) << logged;
    EXPECT_EQ(logged.find("stand-in Run_Start"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("stand-in Run_Frame"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("stand-in Run_EndGame"), std::string::npos) << logged;
}

// A game whose bytecode names a variable and a script: both resolve and the game starts; a
// name that nothing knows ends the load with its fatal text and exit code 1.
TEST_F(RunnerEndToEnd, NamesResolveOrEndTheRunWithTheFatalLoadError) {
    struct Case {
        const char* what;
        const char* function;
        int exitCode;
        const char* message; // null: no error at all
    };
    const Case cases[] = {
        {"resolving", "scr_go", 0, nullptr},
        {"missing function", "no_such_function", 1,
         "ERROR!!! :: Error on load\nUnable to find function no_such_function\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gamefile::Writer writer = SmallGame();
        writer.Variables(
            {.globals = 1, .instances = 1, .variables = {{.name = "lives", .scope = -5, .id = 0, .uses = {{0, 0}}}}});
        writer.Functions({.functions = {{.name = c.function, .uses = {{1, 0}}}}});
        writer.Scripts({{.name = "scr_go", .code_id = 1}});
        Write("names.win", writer.Build());
        const std::string logged = RunLogged("names.win");
        EXPECT_EQ(lastExitCode, c.exitCode) << logged;
        if (c.message == nullptr) {
            EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
            EXPECT_NE(logged.find("Run_Start\n"), std::string::npos) << logged;
        } else {
            EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
            EXPECT_NE(logged.find("Failed to load the game\n"), std::string::npos) << logged;
            EXPECT_EQ(logged.find("Run_Start\n"), std::string::npos) << logged;
        }
    }
}

TEST_F(RunnerEndToEnd, ABadGameFileEndsWithTheLoadersTextAndExitCodeOne) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        const char* message;
    };
    gamefile::Writer loop;
    loop.Header({.room_order = {0}});
    loop.Objects({{.name = "obj_a", .parent = 1}, {.name = "obj_b", .parent = 0}});
    gamefile::Writer room;
    room.Header({});
    room.Raw("ROOM", {0xFF, 0xFF, 0, 0});
    gamefile::Writer unknown = SmallGame();
    unknown.Raw("ZZZZ", {1, 2, 3, 4});
    gamefile::Writer code;
    code.Header({});
    code.Code({{.name = "only", .bytecode = {0, 0, 0, 0}}});
    code.Objects({{.name = "obj_a", .events = {{3, 0, {5}}}}});
    // Damage the first pass reads: a string list whose count runs past its chunk.
    gamefile::Writer strings;
    strings.Header({});
    strings.Raw("STRG", {0xFF, 0, 0, 0});
    gamefile::Writer huge;
    huge.Header({.width = 100000, .height = 80000});
    gamefile::Writer empty;
    empty.Header({.width = 0, .height = 480});
    const Case cases[] = {
        {"string list", strings.Build(), "Game file error in chunk STRG: count 255 runs past the chunk\n"},
        {"huge window", huge.Build(),
         "Game file error in chunk GEN8: window size 100000 x 80000 is outside 1..16384\n"},
        {"empty window", empty.Build(), "Game file error in chunk GEN8: window size 0 x 480 is outside 1..16384\n"},
        {"parent loop", loop.Build(),
         "Game file error in chunk OBJT: object 0 (obj_a): its parent chain loops back on itself\n"},
        {"room count", room.Build(), "Game file error in chunk ROOM: count 65535 runs past the chunk\n"},
        {"unknown chunk", unknown.Build(), "unknown Chunk ZZZZ:"},
        {"missing code entry", code.Build(),
         "Game file error in chunk OBJT: object 0 (obj_a): event 3,0 names code entry 5, which does not exist\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("bad.win", c.image);
        const std::string logged = RunLogged("bad.win");
        EXPECT_EQ(lastExitCode, 1) << logged;
        EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
        EXPECT_NE(logged.find("Failed to load the game\n"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("PrepareGame()"), std::string::npos) << logged;
    }
}

TEST_F(RunnerEndToEnd, HeadlessRunsWriteNothingOnStandardOutput) {
    const RunResult result = RunRunner(program, folder, {"-headless", "-game", "missing.win"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
}

TEST_F(RunnerEndToEnd, DebugOutputShowsTheStartUpLog) {
    const std::string quiet = RunLogged("missing.win", false);
    EXPECT_EQ(quiet.find("Ruvo Works Runner"), std::string::npos) << quiet;
    const std::string logged = RunLogged("missing.win");
    EXPECT_EQ(lastExitCode, 1);
    EXPECT_NE(logged.find("**********************************.\nRuvo Works Runner v"), std::string::npos) << logged;
}

TEST_F(RunnerEndToEnd, AtSignFilesOfTheWorkingFolderAreMovedAtStart) {
    Write("music@stage@one.ogg", "ogg");
    RunRunner(program, folder, {"-headless", "-game", "missing.win"});
    std::ifstream moved(folder + "/music/stage/one.ogg");
    std::string contents;
    moved >> contents;
    EXPECT_EQ(contents, "ogg");
    EXPECT_NE(access((folder + "/music@stage@one.ogg").c_str(), F_OK), 0);
}

// ---- the runner with a compiled game: frames until the game ends itself -----------------

// One room with one instance of obj_counter, whose Step event is the compiled function of
// code entry 0 in the runner_e2e_game program.
gamefile::Writer CounterGame() {
    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "e2e_counter", .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "vtl_Object_obj_counter_Step_0", .bytecode = {0, 0, 0, 0}}});
    writer.Objects({{.name = "obj_counter", .events = {{3, 0, {0}}}}});
    writer.Rooms({{.name = "rm_counter", .speed = 60, .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}});
    return writer;
}

class CompiledGameEndToEnd : public RunnerEndToEnd {
protected:
    void SetUp() override {
        RunnerEndToEnd::SetUp();
        game = FindProgram("runner_e2e_game");
        ASSERT_FALSE(game.empty()) << "runner_e2e_game was not found beside the tests";
        Write("counter.win", CounterGame().Build());
    }
    std::string game;
};

TEST_F(CompiledGameEndToEnd, UnderAnXServerTheGameRunsFramesUntilItEndsItself) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    const RunResult result =
        RunRunner(game, folder, {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "counter.win"},
                  {"DISPLAY=" + server.Display(), "RUNNER_NO_DIALOGS=1", "E2E_GAME_STEPS=20", "SDL_AUDIODRIVER=dummy",
                   "XDG_DATA_HOME=" + folder + "/data",
                   // The desktop libraries under the window (D-Bus, the GL driver) keep
                   // blocks until exit; leak checks stay with the headless runs.
                   "ASAN_OPTIONS=detect_leaks=0"});
    const std::string logged = result.output + Read("out.txt") + Read("debug.txt");
    EXPECT_EQ(result.exitCode, 0) << logged;
    // A window and the OpenGL device, not the headless recording device.
    EXPECT_NE(logged.find("Creating device - ARGB=32bit, D24S8, OpenGL 3.3 core\n"), std::string::npos) << logged;
    // The Step event ran 20 times, once a frame, and its last step ended the game.
    EXPECT_NE(result.output.find("e2e steps 20\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

// A game whose code references one name of every family loads (every name resolves), and its
// Create event calls built-ins through the call table before the headless run ends.
gamefile::Writer CallerGame() {
    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "e2e_caller", .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "vtl_Object_obj_counter_Step_0", .bytecode = {0, 0, 0, 0}},
                 {.name = "vtl_Object_obj_caller_Create_0", .bytecode = {0, 0, 0, 0}}});
    // clang-format off
    const char* oneOfEachFamily[] = {
        "view_get_camera", "instance_create", "abs", "draw_circle", "action_move", "json_decode",
        "sprite_get_width", "keyboard_check", "d3d_start", "part_system_create", "date_current_datetime",
        "ds_list_create", "audio_play_sound", "physics_world_create", "gamepad_is_connected", "buffer_create",
        "vertex_begin", "network_create_socket", "shader_set", "vertex_format_begin", "steam_initialised",
        "push_local_notification", "achievement_login", "@@This@@", "win8_search_enable", "layer_get_id"};
    // clang-format on
    gamefile::FunctionsDef functions;
    for (const char* name : oneOfEachFamily) functions.functions.push_back({.name = name});
    writer.Functions(functions);
    writer.Objects({{.name = "obj_caller", .events = {{0, 0, {1}}}}});
    writer.Rooms({{.name = "rm_caller", .speed = 60, .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}});
    return writer;
}

TEST_F(CompiledGameEndToEnd, AGameNamingEveryFamilyLoadsAndItsCodeCallsBuiltIns) {
    Write("caller.win", CallerGame().Build());
    const RunResult result =
        RunRunner(game, folder, {"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "caller.win"},
                  {"E2E_GAME_CALLS=show_debug_message,date_current_datetime,ds_exists,win8_search_enable,"
                   "push_get_first_local_notification,game_get_speed"});
    const std::string logged = result.output + Read("out.txt") + Read("debug.txt");
    EXPECT_EQ(result.exitCode, 0) << logged;
    EXPECT_TRUE(
        TextInOrder(result.output, {"e2e called show_debug_message\n", "e2e called date_current_datetime\n",
                                    "e2e called ds_exists\n", "e2e called win8_search_enable\n",
                                    "e2e called push_get_first_local_notification\n", "e2e called game_get_speed\n"}));
    // show_debug_message(0) on the output console, which the start-up log shares with "-debugoutput".
    EXPECT_TRUE(TextInOrder(Read("out.txt"), {"Run_Start\n", "0\n"}));
    EXPECT_NE(logged.find("Windows8 functionality not supported\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

// A built-in's runtime error (here a number where http_get wants a URL text) ends the run with
// the fatal report naming the event, and the call does not return to the game's code.
TEST_F(CompiledGameEndToEnd, ABuiltInsRuntimeErrorEndsTheRunWithTheFatalReport) {
    Write("caller.win", CallerGame().Build());
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/tmp"));
    const RunResult result = RunRunner(game, folder, {"-headless", "-output", "out.txt", "-game", "caller.win"},
                                       {"E2E_GAME_CALLS=http_get", "TMPDIR=" + folder + "/tmp"});
    const std::string logged = result.output + Read("out.txt");
    EXPECT_EQ(result.exitCode, 1) << logged;
    EXPECT_NE(logged.find("http_get argument 1 incorrect type (number) expecting a String"), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("of Create Event\nfor object obj_caller:"), std::string::npos) << logged;
    EXPECT_EQ(result.output.find("e2e called"), std::string::npos) << logged;
    // The run's temporary folder went with it.
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/tmp"));
}

TEST_F(CompiledGameEndToEnd, AHeadlessRunEndsBeforeTheFirstFrame) {
    const RunResult result = RunRunner(game, folder, {"-headless", "-game", "counter.win"},
                                       {"E2E_GAME_STEPS=1", "XDG_DATA_HOME=" + folder + "/data"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("e2e steps"), std::string::npos) << result.output;
}

// One room with one instance of obj_files, whose Game Start event is the compiled function of
// code entry 2 in the runner_e2e_game program.
gamefile::Writer FilesGame() {
    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "e2e_files", .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "vtl_Object_obj_counter_Step_0", .bytecode = {0, 0, 0, 0}},
                 {.name = "vtl_Object_obj_caller_Create_0", .bytecode = {0, 0, 0, 0}},
                 {.name = "vtl_Object_obj_files_Other_2", .bytecode = {0, 0, 0, 0}}});
    writer.Objects({{.name = "obj_files", .events = {{7, 2, {2}}}}});
    writer.Rooms({{.name = "rm_files", .instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}}}});
    return writer;
}

TEST_F(CompiledGameEndToEnd, AGameStartEventWritesAndReadsAFileInTheSaveAreaOfTheGame) {
    Write("files.win", FilesGame().Build());
    const RunResult result = RunRunner(game, folder, {"-headless", "-game", "files.win"},
                                       {"XDG_DATA_HOME=" + folder + "/data", "HOME=" + folder + "/home"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("e2e file read: written at game start\n"), std::string::npos) << result.output;
    EXPECT_EQ(Read("data/e2e_files/e2e/notes.txt"), "written at game start");
    // The ini file left open with a change is written when the program ends.
    EXPECT_EQ(Read("data/e2e_files/config.ini"), "[Settings]\r\nvolume=\"0.500000\"\r\n");
    struct stat info;
    EXPECT_NE(stat((folder + "/e2e").c_str(), &info), 0) << "nothing is written beside the game";
    EXPECT_NE(stat((folder + "/home").c_str(), &info), 0) << "XDG_DATA_HOME wins over the home folder";
}

// ---- a game whose code is bytecode ---------------------------------------------------------

// obj_calc's Create event sums the squares of 1 to 10 through the script scr_square, in
// bytecode, into the global total and hands it to the function `report` (none when empty).
// `create` replaces the Create event's code when given. The room and its instance have creation
// code too (each a single exit).
std::vector<uint8_t> BytecodeGame(const std::string& report, const std::string& create = "") {
    const std::string sum = R"(
        push.e 0
        conv.i.v
        pop.v.v global.total
        push.e 1
        conv.i.v
        pop.v.v global.i
    loop:
        push.v global.i
        push.d 10
        set.d.v le
        bf done
        push.v global.total
        push.v global.i
        call.i scr_square 1
        add.v.v
        pop.v.v global.total
        push.v global.i
        push.e 1
        add.i.v
        pop.v.v global.i
        b loop
    done:
    )";
    const std::string reporting = report.empty() ? "" : "push.v global.total\ncall.i " + report + " 1\npopz.v\n";
    const std::string square = R"(
        push.v builtin.argument0
        push.v builtin.argument0
        mul.v.v
        ret.v
    )";
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_bytecode", .room_order = {0}},
         .code = {{.name = "gml_Object_obj_calc_Create_0", .text = create.empty() ? sum + reporting : create},
                  {.name = "gml_Script_scr_square", .text = square},
                  {.name = "gml_Room_rm_calc_Create", .text = "exit.i"},
                  {.name = "gml_RoomCC_rm_calc_0_Create", .text = "exit.i"}},
         .variables = {.globals = 2,
                       .instances = 1,
                       .variables = {{.name = "argument0", .scope = -6, .id = -6},
                                     {.name = "i", .scope = -5, .id = 1},
                                     {.name = "total", .scope = -5, .id = 0}}},
         .scripts = {{.name = "scr_square", .code_id = 1}},
         .objects = {{.name = "obj_calc", .events = {{0, 0, {0}}}}},
         .rooms = {{.name = "rm_calc",
                    .creation_code = 2,
                    .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001, .creation_code = 3}}}}});
}

TEST_F(RunnerEndToEnd, TheRunnerRunsACreateEventWrittenInBytecode) {
    Write("bytecode.win", BytecodeGame(""));
    std::remove((folder + "/debug.txt").c_str());
    const RunResult result =
        RunRunner(program, folder,
                  {"-headless", "-trace", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "bytecode.win"});
    const std::string logged = Read("out.txt") + Read("debug.txt");
    EXPECT_EQ(result.exitCode, 0) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
    // The Create event ran, and called its script once for each number; the instance's and the
    // room's creation code ran after it.
    EXPECT_TRUE(TextInOrder(logged, {"script = gml_Object_obj_calc_Create_0\n",
                                     "script = gml_RoomCC_rm_calc_0_Create\n", "script = gml_Room_rm_calc_Create\n"}))
        << logged;
    EXPECT_EQ(TextCount(logged, "script call = scr_square\n"), 10) << logged;
}

TEST_F(RunnerEndToEnd, AnErrorInBytecodeIsAFatalReportNamingTheEventAndTheCode) {
    Write("broken.win", BytecodeGame("", "push.v global.total\npopz.v\n"));
    const std::string logged = RunLogged("broken.win");
    EXPECT_NE(lastExitCode, 0) << logged;
    EXPECT_TRUE(TextInOrder(logged, {"FATAL ERROR in\naction number 1\nof Create Event\nfor object obj_calc:\n\n\n",
                                     "Variable global.total(100000, -2147483648) not set before reading it.\n",
                                     "at gml_Object_obj_calc_Create_0\n"}))
        << logged;
}

// ---- a game in script-object mode --------------------------------------------------------

// obj_js's Create event, in bytecode of script-object mode: an object literal read back, a throw
// from the script scr_throw caught by a try around its call, and a for-in over the object, each
// reported with show_debug_message. Header info flags as given; `create` replaces the event.
const char* const kScriptObjectsCreate = R"(
        push.s "hello"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewObject@@ 2
        pop.v.v global.o
        push.v global.o
        push.v stacktop.a
        call.i show_debug_message 1
        popz.v
        push.i -1
        conv.i.v
        push.i @caught
        conv.i.v
        call.i @@try_hook@@ 2
        popz.v
        call.i scr_throw 0
        popz.v
        call.i @@try_unhook@@ 0
        popz.v
        b after
    caught:
        pop.v.v global.e
        call.i @@try_unhook@@ 0
        popz.v
        call.i @@finish_catch@@ 0
        popz.v
        push.s "caught "
        conv.s.v
        push.v global.e
        add.v.v bits8=1
        call.i show_debug_message 1
        popz.v
    after:
        push.v global.o
        call.i @@ForInIterator@@ 1
    next:
        dup.v 0
        call.i @@ForInIteratorGetNext@@ 1
        pop.v.v global.k
        push.v global.k
        call.i @@typeof@@ 1
        push.s "undefined"
        conv.s.v
        set.v.v 14
        bt done
        push.s "key "
        conv.s.v
        push.v global.k
        add.v.v bits8=1
        call.i show_debug_message 1
        popz.v
        b next
    done:
        call.i @@ForInIteratorDelete@@ 1
        popz.v
    )";

// Instance variables (scope -1) name object properties (slot 0 and 1 are the reserved slots of
// script objects); globals (scope -5) hold the program's values.
const gamefile::VariablesDef kScriptGameVariables = {.globals = 4,
                                                     .instances = 3,
                                                     .variables = {{.name = "prototype", .scope = -1, .id = 0},
                                                                   {.name = "arguments", .scope = -1, .id = 1},
                                                                   {.name = "a", .scope = -1, .id = 2},
                                                                   {.name = "o", .scope = -5, .id = 0},
                                                                   {.name = "e", .scope = -5, .id = 1},
                                                                   {.name = "k", .scope = -5, .id = 2},
                                                                   {.name = "Error", .scope = -5, .id = 3}}};

std::vector<uint8_t> ScriptObjectGame(uint32_t infoFlags, const std::string& create = kScriptObjectsCreate,
                                      const gamefile::VariablesDef& variables = kScriptGameVariables) {
    // The catch block's offset comes from a first assembly's labels (a string's operand is one
    // word whatever its index, so the positions do not depend on the string table).
    std::string text = create;
    const size_t at = text.find("@caught");
    if (at != std::string::npos) {
        std::string first = text;
        first.replace(at, 7, "0");
        text.replace(at, 7, std::to_string(gamefile::Assemble(first).labels.at("caught")));
    }
    // A function's code does not start its block: the block's start (run once at load, as
    // script-object mode runs every script that starts at 0) only exits.
    const std::string thrower = R"(
        exit.i
        push.s "boom"
        conv.s.v
        push.v global.Error
        call.i @@new@@ 2
        call.i @@throw@@ 1
        popz.v
        push.e 0
        conv.i.v
        ret.v
    )";
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_objects", .info_flags = infoFlags, .room_order = {0}},
         .code = {{.name = "gml_Object_obj_js_Create_0", .text = text},
                  {.name = "gml_Script_scr_throw", .text = thrower, .start_offset = 4},
                  {.name = "gml_Room_rm_js_Create", .text = "exit.i"}},
         .variables = variables,
         .scripts = {{.name = "scr_throw", .code_id = 1}},
         .objects = {{.name = "obj_js", .events = {{0, 0, {0}}}}},
         .rooms = {{.name = "rm_js", .creation_code = 2, .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
}

TEST_F(RunnerEndToEnd, AGameOfScriptObjectsRunsItsObjectsExceptionsAndForIn) {
    Write("objects.win", ScriptObjectGame(0x8000));
    const std::string logged = RunLogged("objects.win");
    EXPECT_EQ(lastExitCode, 0) << logged;
    // The error console's lines (every console line goes to "-output"): the event's three.
    EXPECT_NE(Read("out.txt").find("\nhello\ncaught Error: boom\nkey a\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

TEST_F(RunnerEndToEnd, WithoutBitFifteenAHookNeedingObjectsEndsTheRunNamingItAndTheBit) {
    Write("plain.win", ScriptObjectGame(0));
    const std::string logged = RunLogged("plain.win");
    EXPECT_EQ(lastExitCode, 1) << logged;
    EXPECT_NE(logged.find("@@NewObject@@: script objects are off: bit 15 (0x8000) of the game file header's info "
                          "flags is clear"),
              std::string::npos)
        << logged;
}

TEST_F(RunnerEndToEnd, AnExceptionNothingCatchesEndsTheRunWithItsText) {
    Write("uncaught.win", ScriptObjectGame(0x8000, "call.i scr_throw 0\npopz.v\n"));
    const std::string logged = RunLogged("uncaught.win");
    EXPECT_EQ(lastExitCode, 1) << logged;
    EXPECT_NE(logged.find("Unable to find a handler for exception Error: boom"), std::string::npos) << logged;
}

// The standard objects in a game's Create event, called as members through call.v: the JSON text
// of an object literal, (255).toString(16), new Date(-1).toISOString(), "a,b,,c".split(",").join("|"),
// vt.show_debug_message and last vt.instance_destroy() with the built-ins object as its this (the
// running instance is destroyed: no instance of the object exists after it).
const char* const kStandardObjectsCreate = R"(
        push.s "x"
        conv.s.v
        push.s "b"
        conv.s.v
        push.d 1
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewObject@@ 4
        push.v global.JSON
        dup.v 0
        push.v stacktop.stringify
        call.v 1
        call.i show_debug_message 1
        popz.v
        push.d 16
        conv.d.v
        push.d 255
        conv.d.v
        dup.v 0
        push.v stacktop.toString
        call.v 1
        call.i show_debug_message 1
        popz.v
        push.d -1
        conv.d.v
        push.v global.Date
        call.i @@new@@ 2
        dup.v 0
        push.v stacktop.toISOString
        call.v 0
        call.i show_debug_message 1
        popz.v
        push.s "|"
        conv.s.v
        push.s ","
        conv.s.v
        push.s "a,b,,c"
        conv.s.v
        dup.v 0
        push.v stacktop.split
        call.v 1
        dup.v 0
        push.v stacktop.join
        call.v 1
        call.i show_debug_message 1
        popz.v
        push.s "through vt"
        conv.s.v
        push.v global.vt
        dup.v 0
        push.v stacktop.show_debug_message
        call.v 1
        popz.v
        push.v global.vt
        dup.v 0
        push.v stacktop.instance_destroy
        call.v 0
        popz.v
        push.s "destroyed "
        conv.s.v
        push.i 0
        conv.i.v
        call.i instance_exists 1
        add.v.v bits8=1
        call.i show_debug_message 1
        popz.v
    )";

// The members are read by name: their names are instance variables (their own slots in every
// object); "a" and "b" are not, so the literal's properties are named properties. Error is the
// global the game's scr_throw uses.
const gamefile::VariablesDef kStandardObjectsVariables = {
    .globals = 4,
    .instances = 9,
    .variables = {{.name = "prototype", .scope = -1, .id = 0},
                  {.name = "arguments", .scope = -1, .id = 1},
                  {.name = "stringify", .scope = -1, .id = 2},
                  {.name = "toString", .scope = -1, .id = 3},
                  {.name = "toISOString", .scope = -1, .id = 4},
                  {.name = "split", .scope = -1, .id = 5},
                  {.name = "join", .scope = -1, .id = 6},
                  {.name = "show_debug_message", .scope = -1, .id = 7},
                  {.name = "instance_destroy", .scope = -1, .id = 8},
                  {.name = "JSON", .scope = -5, .id = 0},
                  {.name = "Date", .scope = -5, .id = 1},
                  {.name = "vt", .scope = -5, .id = 2},
                  {.name = "Error", .scope = -5, .id = 3}}};

TEST_F(RunnerEndToEnd, AGameCallsTheStandardObjectsAndTheBuiltinsThroughFunctionValues) {
    Write("standard.win", ScriptObjectGame(0x8000, kStandardObjectsCreate, kStandardObjectsVariables));
    const std::string logged = RunLogged("standard.win");
    EXPECT_EQ(lastExitCode, 0) << logged;
    EXPECT_NE(Read("out.txt").find("\n{ \"b\": \"x\", \"a\": 1.000000 }\nff\n1969-12-31T23:59:59.999Z\na|b||c\n"
                                   "through vt\ndestroyed 0\n"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

// The room's creation code runs with a temporary instance of object 0 that is on no object's
// lists; deleting object 0 there leaves that instance and the room's instance of it without an
// object, and the temporary instance's end touches no freed object (the sanitizers watch).
TEST_F(RunnerEndToEnd, RoomCreationCodeMayDeleteTheObjectOfItsTemporaryInstance) {
    using runner_bytecode_game::Call;
    using runner_bytecode_game::PushNumber;
    using runner_bytecode_game::Show;
    const std::string creation = Show("object 0 deleted: ", Call("object_delete", {PushNumber("0")})) +
                                 Show("object_exists(0) = ", Call("object_exists", {PushNumber("0")})) +
                                 Show("object_get_name(0) = ", Call("object_get_name", {PushNumber("0")})) + "exit.i\n";
    Write("delete.win",
          runner_bytecode_game::Build({.header = {.version = 16, .game_name = "e2e_delete", .room_order = {0}},
                                       .code = {{.name = "gml_Object_obj_zero_Create_0",
                                                 .text = Show("created ", PushNumber("1")) + "exit.i\n"},
                                                {.name = "gml_Room_rm_delete_Create", .text = creation}},
                                       .objects = {{.name = "obj_zero", .events = {{0, 0, {0}}}}},
                                       .rooms = {{.name = "rm_delete",
                                                  .creation_code = 1,
                                                  .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}}));
    const std::string logged = RunLogged("delete.win", false);
    EXPECT_EQ(lastExitCode, 0) << logged;
    EXPECT_TRUE(TextInOrder(Read("out.txt"), {"created 1\n", "object 0 deleted: 1\n", "object_exists(0) = 0\n",
                                              "object_get_name(0) = <undefined>\n"}))
        << logged;
}

TEST_F(CompiledGameEndToEnd, ABytecodeCreateEventComputesAndReportsItsValue) {
    Write("bytecode.win", BytecodeGame("e2e_print"));
    const RunResult result =
        RunRunner(game, folder, {"-headless", "-output", "out.txt", "-game", "bytecode.win"}, {"E2E_GAME_BYTECODE=1"});
    EXPECT_EQ(result.exitCode, 0) << result.output << Read("out.txt");
    // 1 + 4 + 9 + ... + 100
    EXPECT_EQ(result.output, "e2e value 385\n") << Read("out.txt");
}

} // namespace
