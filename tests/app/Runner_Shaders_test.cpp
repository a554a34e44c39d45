// Games with shaders, run end to end by the runner executable (headless, on the recording
// device): a Create event in bytecode sets a shader, finds and sets its uniforms, draws and
// resets; a shader whose pixel program does not compile ends the game with the shader form of
// the error report when it is set; a program the compiler faults on fails only its shader; and
// programs that lead the compiler past its bounds of memory are refused at load, on the
// recording device and on OpenGL, while the runner and its children stay small.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"
#include "gamefile/GameFile_Writer.h"
#include "support/Child_Process.h"
#include "support/Shader_Sources.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// A one-room game whose one instance runs `create` (bytecode) as its Create event, with the
// given shaders and the global variable `u`.
std::vector<uint8_t> RunnerShaders_Game(const std::string& create, const std::vector<gamefile::ShaderDef>& shaders) {
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_shaders", .room_order = {0}},
         .code = {{.name = "gml_Object_obj_shaded_Create_0", .text = create},
                  {.name = "gml_Room_rm_shaded_Create", .text = "exit.i"}},
         .variables = {.globals = 1, .variables = {{.name = "u", .scope = -5, .id = 0}}},
         .shaders = shaders,
         .objects = {{.name = "obj_shaded", .events = {{0, 0, {0}}}}},
         .rooms = {
             {.name = "rm_shaded", .creation_code = 1, .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
}

// shader_set(0); u = shader_get_uniform(0, "tint"); shader_set_uniform_f(u, 0.5, 0.25);
// show_debug_message(u); show_debug_message(shader_current()); draw_rectangle(0, 0, 8, 8, 0);
// show_debug_message(shader_is_compiled(1)); shader_reset(); show_debug_message(shader_current())
constexpr char kRunnerShaders_Create[] = R"(
    push.d 0
    conv.d.v
    call.i shader_set 1
    popz.v
    push.s "tint"
    conv.s.v
    push.d 0
    conv.d.v
    call.i shader_get_uniform 2
    pop.v.v global.u
    push.d 0.25
    conv.d.v
    push.d 0.5
    conv.d.v
    push.v global.u
    call.i shader_set_uniform_f 3
    popz.v
    push.v global.u
    call.i show_debug_message 1
    popz.v
    call.i shader_current 0
    call.i show_debug_message 1
    popz.v
    push.d 0
    conv.d.v
    push.d 8
    conv.d.v
    push.d 8
    conv.d.v
    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    call.i draw_rectangle 5
    popz.v
    push.d 1
    conv.d.v
    call.i shader_is_compiled 1
    call.i show_debug_message 1
    popz.v
    call.i shader_reset 0
    popz.v
    call.i shader_current 0
    call.i show_debug_message 1
    popz.v
)";

class RunnerShaders : public runner_process::ProgramInFolderTest {
protected:
    RunnerShaders() : ProgramInFolderTest("runner", "runner_shaders") {}

    std::string Run(const std::vector<uint8_t>& game) {
        Write("shaders.win", game);
        const runner_process::RunResult result = runner_process::RunRunner(
            program, folder, {"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "shaders.win"},
            {"XDG_DATA_HOME=" + folder + "/data"});
        exitCode = result.exitCode;
        console = result.output;
        return Read("out.txt") + Read("debug.txt");
    }
    // Runs the runner with `arguments` and `environment` from a process of its own, so that
    // `largestKilobytes` receives the largest resident size the runner, or any process it made
    // and waited for, reached.
    runner_process::RunResult RunMeasured(const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& environment, long* largestKilobytes) {
        runner_process::RunResult result;
        *largestKilobytes = -1;
        int ends[2];
        if (pipe(ends) != 0) return result;
        const pid_t parent = getpid();
        const pid_t measuring = fork();
        if (measuring == 0) {
            test_support::BecomeTestChild(parent);
            close(ends[0]);
            const runner_process::RunResult run = runner_process::RunRunner(program, folder, arguments, environment);
            rusage usage{};
            getrusage(RUSAGE_CHILDREN, &usage);
            const long header[2] = {long(run.exitCode), usage.ru_maxrss};
            std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
            bytes += run.output;
            for (size_t done = 0; done < bytes.size();) {
                const ssize_t wrote = write(ends[1], bytes.data() + done, bytes.size() - done);
                if (wrote <= 0) break;
                done += size_t(wrote);
            }
            _exit(0);
        }
        close(ends[1]);
        if (measuring < 0) {
            close(ends[0]);
            return result;
        }
        // The run inside has the default bound; the measuring process a little more.
        const std::string bytes =
            test_support::WaitForChild(measuring, ends[0], test_support::kChildBound + std::chrono::seconds(30),
                                       "the measuring process")
                .output;
        long header[2] = {-1, -1};
        if (bytes.size() < sizeof header) return result;
        std::memcpy(header, bytes.data(), sizeof header);
        result.exitCode = int(header[0]);
        result.output = bytes.substr(sizeof header);
        *largestKilobytes = header[1];
        return result;
    }
    int exitCode = -1;
    std::string console; // what the process wrote to its standard output and error
};

TEST_F(RunnerShaders, AGameSetsItsShaderAndUniformsAndDraws) {
    namespace src = shader_sources;
    gamefile::ShaderDef gap;
    gap.present = false;
    const std::string logged = Run(RunnerShaders_Game(
        kRunnerShaders_Create, {gamefile::ShaderDef::Hlsl("sh_tint", src::kPassVertex, src::kTintPixel), gap}));
    EXPECT_EQ(exitCode, 0) << logged;
    EXPECT_EQ(logged.find("FATAL"), std::string::npos) << logged;
    // u is the pixel program's tint, after the vertex program's vt_Matrices (a line of its own:
    // a uniform not found would print -1); shader 1 is the empty slot (an illegal handle: 0,
    // reported).
    const size_t at = logged.find("\n1\n0\n");
    EXPECT_NE(at, std::string::npos) << logged;
    EXPECT_NE(logged.find("Illegal shader handle"), std::string::npos) << logged;
    EXPECT_NE(logged.find("0\n-1\n", at), std::string::npos) << logged;
}

TEST_F(RunnerShaders, AShaderThatDidNotCompileEndsTheGameWhenItIsSet) {
    namespace src = shader_sources;
    const std::string logged = Run(RunnerShaders_Game(
        kRunnerShaders_Create, {gamefile::ShaderDef::Hlsl("sh_broken", src::kPassVertex, src::kBrokenPixel)}));
    EXPECT_NE(exitCode, 0) << logged;
    const size_t at = logged.find("FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_broken\n\n\n");
    ASSERT_NE(at, std::string::npos) << logged;
    EXPECT_NE(logged.find("undeclared_tint", at), std::string::npos) << logged;
    // The game ended there: nothing after shader_set ran.
    EXPECT_EQ(logged.find("\n-1\n", at), std::string::npos) << logged;
}

// A fatal error in a game whose shader compiled ends the process at once, without the shutdown:
// the shader's compiled program goes with the process, not left behind as a leak (the test
// build's leak check would end the process with a signal).
TEST_F(RunnerShaders, AFatalErrorAfterAShaderCompiledEndsTheProcessCleanly) {
    namespace src = shader_sources;
    const std::string logged =
        Run(RunnerShaders_Game(std::string("push.v global.u\npopz.v\n") + kRunnerShaders_Create,
                               {gamefile::ShaderDef::Hlsl("sh_tint", src::kPassVertex, src::kTintPixel)}));
    EXPECT_EQ(exitCode, 255) << logged << console;
    EXPECT_NE(logged.find("FATAL ERROR in\naction number 1\nof Create Event\nfor object obj_shaded:"),
              std::string::npos)
        << logged;
    EXPECT_EQ(console.find("Sanitizer"), std::string::npos) << console;
}

// A program the HLSL compiler itself faults on (a matrix times a one-component vector) fails its
// shader at load, with the reason on the console; the game runs on with the other shader.
TEST_F(RunnerShaders, AProgramTheCompilerFaultsOnFailsOnlyItsShader) {
    namespace src = shader_sources;
    const std::string logged = Run(RunnerShaders_Game(
        kRunnerShaders_Create, {gamefile::ShaderDef::Hlsl("sh_tint", src::kPassVertex, src::kTintPixel),
                                gamefile::ShaderDef::Hlsl("sh_fault", src::kFaultingMulVertex, src::kColourPixel)}));
    EXPECT_EQ(exitCode, 0) << logged;
    EXPECT_EQ(logged.find("FATAL"), std::string::npos) << logged;
    const size_t error = logged.find("Error in vertex shader \"sh_fault\"");
    ASSERT_NE(error, std::string::npos) << logged;
    EXPECT_NE(logged.find("the HLSL compiler stopped on this program", error), std::string::npos) << logged;
    // u, the current shader, shader_is_compiled(1) and the current shader after the reset.
    EXPECT_NE(logged.find("\n1\n0\n0\n-1\n"), std::string::npos) << logged;
}

// The program of 33 lines whose macros each name the one before twice, thirty deep (2^30 terms
// from 1.5 KB), twice, and a program 200,000 brackets deep, beside a shader that compiles: the
// hostile ones are refused at load with a line naming each and why, shader_is_compiled gives 0,
// and the game draws through the good one. The runner stays small, and so does each of the
// children it translates in (without the bound the first one grew by gigabytes): each process
// under 384 MB, so that the runner and a child, which adds at most twice its 64 MB bound to what
// it shares with the runner, stay under 512 MB together. On the recording device and, under an
// X server of the test's own, on OpenGL.
TEST_F(RunnerShaders, ProgramsPastTheCompilersBoundsAreRefusedAtLoadAndTheGameRunsOn) {
    namespace src = shader_sources;
    const std::string macros = src::HostilePixel(src::HostileShape::MacroDoubling, "runner macros");
    const std::vector<gamefile::ShaderDef> shaders = {
        gamefile::ShaderDef::Hlsl("sh_tint", src::kPassVertex, src::kTintPixel),
        gamefile::ShaderDef::Hlsl("sh_macros", src::kPassVertex, macros),
        gamefile::ShaderDef::Hlsl("sh_nesting", src::kPassVertex,
                                  src::HostilePixel(src::HostileShape::DeepNesting, "runner nesting")),
        gamefile::ShaderDef::Hlsl("sh_macros_again", src::kPassVertex, macros),
    };
    Write("hostile.win",
          RunnerShaders_Game(std::string(kRunnerShaders_Create) + "call.i game_end 0\npopz.v\n", shaders));
    auto check = [&](const char* device, const runner_process::RunResult& run, long largestKilobytes) {
        const std::string logged = Read("out.txt") + Read("debug.txt") + run.output;
        EXPECT_EQ(run.exitCode, 0) << device << "\n" << logged;
        EXPECT_EQ(logged.find("FATAL"), std::string::npos) << device << "\n" << logged;
        for (const char* name : {"sh_macros", "sh_macros_again"})
            EXPECT_NE(logged.find(std::string("Error in fragment shader \"") + name +
                                  "\"\n\n the HLSL compiler needed more than 64 MB for this program"),
                      std::string::npos)
                << device << "\n"
                << logged;
        EXPECT_NE(logged.find("Error in fragment shader \"sh_nesting\"\n\n the HLSL compiler stopped on this program"),
                  std::string::npos)
            << device << "\n"
            << logged;
        // u, the current shader, shader_is_compiled(1) and the current shader after the reset.
        EXPECT_NE(logged.find("\n1\n0\n0\n-1\n"), std::string::npos) << device << "\n" << logged;
        EXPECT_GT(largestKilobytes, 0) << device;
        EXPECT_LT(largestKilobytes, 384 * 1024) << device;
    };
    long largest = -1;
    const runner_process::RunResult headless =
        RunMeasured({"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "hostile.win"},
                    {"XDG_DATA_HOME=" + folder + "/data"}, &largest);
    check("recording device", headless, largest);

    if (!runner_process::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    runner_process::XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    Write("out.txt", std::string());
    Write("debug.txt", std::string());
    const runner_process::RunResult drawn =
        RunMeasured({"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "hostile.win"},
                    {"DISPLAY=" + server.Display(), "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy",
                     "XDG_DATA_HOME=" + folder + "/data",
                     // The desktop libraries under the window keep blocks until exit.
                     "ASAN_OPTIONS=detect_leaks=0"},
                    &largest);
    check("OpenGL", drawn, largest);
}

} // namespace
