// The runner as a general engine, end to end: a game file from the writer whose bytecode finds
// constants and assets by name, draws and reads its pixels back, and moves a buffer through a
// surface, run by `runner` on the OpenGL device under an X server of the test's own; the same
// game with a fatal error, run headless, ends with the interpreter's exit code and report. A
// headless run logs no stand-in: every subsystem the start-up and the shutdown reach is built.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// show_debug_message(asset_get_index(name)) for each name.
std::string RunnerWiring_PrintConstants(const std::vector<std::string>& names) {
    std::string code;
    for (const std::string& name : names)
        code += "push.s \"" + name + "\"\nconv.s.v\ncall.i asset_get_index 1\ncall.i show_debug_message 1\npopz.v\n";
    return code;
}

// show_debug_message(<value on the stack>)
constexpr char kRunnerWiring_Print[] = "call.i show_debug_message 1\npopz.v\n";

// The Draw event: a red square into the application surface and its pixel read back; an 8 x 8
// surface cleared to blue, read into a buffer, one pixel written back half-transparent green
// through the buffer (buffer_poke takes a u32 through the signed conversion: the value stays
// below 2^31) and read from the surface; then the game ends.
std::string RunnerWiring_DrawEvent() {
    std::string code = R"(
        push.d 255
        conv.d.v
        call.i draw_set_colour 1
        popz.v
        push.d 0
        conv.d.v
        push.d 16
        conv.d.v
        push.d 16
        conv.d.v
        push.d 0
        conv.d.v
        push.d 0
        conv.d.v
        call.i draw_rectangle 5
        popz.v
        push.d 4
        conv.d.v
        push.d 4
        conv.d.v
        call.i draw_getpixel 2
    )";
    code += kRunnerWiring_Print;
    code += R"(
        push.d 8
        conv.d.v
        push.d 8
        conv.d.v
        call.i surface_create 2
        pop.v.v global.surf
        push.v global.surf
        call.i surface_set_target 1
        popz.v
        push.d 16711680
        conv.d.v
        call.i draw_clear 1
        popz.v
        call.i surface_reset_target 0
        popz.v
        push.d 1
        conv.d.v
        push.d 0
        conv.d.v
        push.d 256
        conv.d.v
        call.i buffer_create 3
        pop.v.v global.buf
        push.d 0
        conv.d.v
        push.d 0
        conv.d.v
        push.d 0
        conv.d.v
        push.v global.surf
        push.v global.buf
        call.i buffer_get_surface 5
        popz.v
        push.d 5
        conv.d.v
        push.d 0
        conv.d.v
        push.v global.buf
        call.i buffer_peek 3
    )";
    code += kRunnerWiring_Print;
    code += R"(
        push.d 2130771712
        conv.d.v
        push.d 5
        conv.d.v
        push.d 0
        conv.d.v
        push.v global.buf
        call.i buffer_poke 4
        popz.v
        push.d 0
        conv.d.v
        push.d 0
        conv.d.v
        push.d 0
        conv.d.v
        push.v global.surf
        push.v global.buf
        call.i buffer_set_surface 5
        popz.v
        push.d 0
        conv.d.v
        push.d 0
        conv.d.v
        push.v global.surf
        call.i surface_getpixel_ext 3
    )";
    code += kRunnerWiring_Print;
    code += "call.i game_end 0\npopz.v\n";
    return code;
}

// One room, one instance of obj_probe: its Create event prints constants and assets found by name
// (and, with `fatal`, then reads a global never set); its Draw event is RunnerWiring_DrawEvent.
std::vector<uint8_t> RunnerWiring_Game(bool fatal) {
    std::string create = RunnerWiring_PrintConstants(
        {"c_red", "vk_escape", "obj_probe", "rm_probe", "ev_cleanup", "os_linux", "no_such_name"});
    if (fatal) create += "push.v global.never\npopz.v\n";
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_wiring", .room_order = {0}},
         .code = {{.name = "gml_Object_obj_probe_Create_0", .text = create},
                  {.name = "gml_Object_obj_probe_Draw_0", .text = RunnerWiring_DrawEvent()},
                  {.name = "gml_Room_rm_probe_Create", .text = "exit.i"}},
         .variables = {.globals = 3,
                       .variables = {{.name = "surf", .scope = -5, .id = 0},
                                     {.name = "buf", .scope = -5, .id = 1},
                                     {.name = "never", .scope = -5, .id = 2}}},
         .objects = {{.name = "obj_probe", .events = {{0, 0, {0}}, {8, 0, {1}}}}},
         .rooms = {{.name = "rm_probe",
                    .speed = 60,
                    .creation_code = 2,
                    .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
}

class RunnerWiring : public runner_process::ProgramInFolderTest {
protected:
    RunnerWiring() : ProgramInFolderTest("runner", "runner_wiring_e2e") {}
    void WriteGame(bool fatal) const { Write("wiring.win", RunnerWiring_Game(fatal)); }
    // The lines of a log from the first one holding `from` on.
    static std::vector<std::string> LinesFrom(const std::string& text, const std::string& from) {
        std::vector<std::string> lines;
        std::istringstream stream(text.substr(std::min(text.find(from), text.size())));
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }
    // The whole numbers the events printed (lines of an integer alone), after the game started.
    static std::vector<std::string> Numbers(const std::string& text) {
        std::vector<std::string> numbers;
        for (const std::string& line : LinesFrom(text, "Run_Start")) {
            const size_t digits = line.find_first_not_of("0123456789", line.rfind('-', 0) == 0 ? 1 : 0);
            if (!line.empty() && line != "-" && digits == std::string::npos) numbers.push_back(line);
        }
        return numbers;
    }
};

// What the Create event prints: c_red, vk_escape, the object's and the room's indices, a
// version-2 constant in a version-1 game (none), os_linux and an unknown name.
const std::vector<std::string> kRunnerWiring_Constants = {"255", "27", "0", "0", "-1", "6", "-1"};

TEST_F(RunnerWiring, OnTheGLDeviceConstantsPixelsAndSurfaceBuffersAreThePartsValues) {
    std::unique_ptr<runner_process::XvfbServer> server;
    if (!runner_process::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    server = std::make_unique<runner_process::XvfbServer>();
    ASSERT_FALSE(server->Display().empty()) << "Xvfb did not report a display";
    WriteGame(false);
    const runner_process::RunResult result = runner_process::RunRunner(
        program, folder, {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "wiring.win"},
        {"DISPLAY=" + server->Display(), "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
         "XDG_DATA_HOME=" + folder + "/data", "ASAN_OPTIONS=detect_leaks=0"});
    const std::string out = Read("out.txt");
    ASSERT_EQ(result.exitCode, 0) << result.output << out;
    // A window and the OpenGL device, not the recording device of headless runs.
    ASSERT_NE((out + Read("debug.txt")).find("Creating device - ARGB=32bit, D24S8, OpenGL 3.3 core\n"),
              std::string::npos)
        << out;
    // The numbers the events print, in order.
    const std::vector<std::string> numbers = Numbers(out);
    std::vector<std::string> expected = kRunnerWiring_Constants;
    // draw_getpixel in the Draw event reads the application surface: the red square.
    expected.push_back("255");
    // The blue surface's first pixel as buffer_u32 bytes B, G, R, A = 255, 0, 0, 255.
    expected.push_back(std::to_string(0xFF0000FFu));
    // Written back through the buffer, surface_getpixel_ext gives it: alpha 127, c_lime.
    expected.push_back(std::to_string(0x7F00FF00u));
    EXPECT_EQ(numbers, expected) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

TEST_F(RunnerWiring, HeadlessAFatalInterpreterErrorEndsWithItsReportAndExitCode) {
    WriteGame(true);
    const runner_process::RunResult result = runner_process::RunRunner(
        program, folder, {"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "wiring.win"},
        {"XDG_DATA_HOME=" + folder + "/data", "ALSOFT_DRIVERS=null"});
    const std::string out = Read("out.txt");
    // Error_RuntimeVM ends the process with -1, which the system reports as 255; nothing of the C
    // run-time's report hook is printed.
    EXPECT_EQ(result.exitCode, 255) << result.output << out;
    EXPECT_EQ(result.output.find("Error type"), std::string::npos) << result.output;
    EXPECT_NE(out.find("FATAL ERROR in\naction number 1\nof Create Event\nfor object obj_probe:\n\n\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Variable global.never(100002, -2147483648) not set before reading it.\n"), std::string::npos)
        << out;
    // The constants were printed before the error.
    EXPECT_EQ(Numbers(out), kRunnerWiring_Constants) << out;
}

TEST_F(RunnerWiring, AHeadlessRunLogsNoStandIn) {
    WriteGame(false);
    // The start-up log (-debugoutput) names each stand-in as it runs.
    const runner_process::RunResult result = runner_process::RunRunner(
        program, folder, {"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "wiring.win"},
        {"XDG_DATA_HOME=" + folder + "/data", "ALSOFT_DRIVERS=null"});
    const std::string out = Read("out.txt") + Read("debug.txt");
    EXPECT_EQ(result.exitCode, 0) << out;
    std::vector<std::string> standIns;
    for (const std::string& line : LinesFrom(out, ""))
        if (line.rfind("stand-in ", 0) == 0) standIns.push_back(line.substr(9));
    EXPECT_EQ(standIns, std::vector<std::string>{}) << out;
}

} // namespace
