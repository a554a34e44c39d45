// Games with shaders, run end to end by the runner executable (headless, on the recording
// device): a Create event in bytecode sets a shader, finds and sets its uniforms, draws and
// resets; a shader whose pixel program does not compile ends the game with the shader form of
// the error report when it is set; a program the compiler faults on fails only its shader.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"
#include "gamefile/GameFile_Writer.h"
#include "support/Shader_Sources.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
         .rooms = {{.name = "rm_shaded",
                    .creation_code = 1,
                    .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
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
        const runner_process::RunResult result =
            runner_process::RunRunner(program, folder,
                                      {"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game",
                                       "shaders.win"},
                                      {"XDG_DATA_HOME=" + folder + "/data"});
        exitCode = result.exitCode;
        console = result.output;
        return Read("out.txt") + Read("debug.txt");
    }
    int exitCode = -1;
    std::string console; // what the process wrote to its standard output and error
};

TEST_F(RunnerShaders, AGameSetsItsShaderAndUniformsAndDraws) {
    namespace src = shader_sources;
    gamefile::ShaderDef gap;
    gap.present = false;
    const std::string logged =
        Run(RunnerShaders_Game(kRunnerShaders_Create, {gamefile::ShaderDef::Hlsl("sh_tint", src::kPassVertex,
                                                                                 src::kTintPixel),
                                                       gap}));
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

} // namespace
