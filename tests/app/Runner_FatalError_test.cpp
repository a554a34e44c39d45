// A fatal error in the middle of a game, end to end through the runner executable (headless):
// the process ends at once with the error's exit code, whatever the game had made (data
// structures, buffers, surfaces, vertex formats and buffers, particle systems, paths, sprites),
// with nothing reported by the test build's sanitizers, and what the game wrote to a file of the
// old file functions (a stream of the C library's, written as it goes) that it had not closed is
// in the file.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// name(args...), its result dropped or kept in global.u.
std::string RunnerFatal_Call(const std::string& name, const std::vector<std::string>& args, bool keep = false) {
    std::string code;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg)
        code += arg->rfind("global.", 0) == 0 ? "push.v " + *arg + "\n" : "push.d " + *arg + "\nconv.d.v\n";
    code += "call.i " + name + " " + std::to_string(args.size()) + "\n";
    code += keep ? "pop.v.v global.u\n" : "popz.v\n";
    return code;
}

// One room, one instance of obj_fatal running `create`; the globals u (set) and never (not set).
std::vector<uint8_t> RunnerFatal_Game(const std::string& create) {
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_fatal", .room_order = {0}},
         .code = {{.name = "gml_Object_obj_fatal_Create_0", .text = create},
                  {.name = "gml_Room_rm_fatal_Create", .text = "exit.i"}},
         .variables = {.globals = 2,
                       .variables = {{.name = "u", .scope = -5, .id = 0}, {.name = "never", .scope = -5, .id = 1}}},
         .objects = {{.name = "obj_fatal", .events = {{0, 0, {0}}}}},
         .rooms = {
             {.name = "rm_fatal", .creation_code = 1, .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}}});
}

class RunnerFatalError : public runner_process::ProgramInFolderTest {
protected:
    RunnerFatalError() : ProgramInFolderTest("runner", "runner_fatal") {}

    // Writes the game running `create` as `file` and runs it headless; `logged` gets what the
    // runner wrote to its output file.
    runner_process::RunResult RunGame(const std::string& file, const std::string& create, std::string* logged) {
        Write(file, RunnerFatal_Game(create));
        runner_process::RunResult result = runner_process::RunRunner(
            program, folder, {"-headless", "-output", "out.txt", "-game", file}, {"XDG_DATA_HOME=" + folder + "/data"});
        *logged = Read("out.txt");
        return result;
    }
};

// Calls that make one of each kind of thing a game can leave behind: data structures, buffers,
// surfaces, vertex formats and buffers, particle systems, paths, sprites.
std::string RunnerFatal_MakeEverything() {
    std::string create;
    for (const char* maker :
         {"ds_map_create", "ds_list_create", "ds_stack_create", "ds_queue_create", "ds_priority_create",
          "part_system_create", "part_type_create", "path_add", "vertex_create_buffer", "vertex_format_begin"})
        create += RunnerFatal_Call(maker, {});
    create += RunnerFatal_Call("vertex_format_add_position", {});
    create += RunnerFatal_Call("vertex_format_end", {});
    create += RunnerFatal_Call("ds_grid_create", {"4", "4"});
    create += RunnerFatal_Call("buffer_create", {"64", "1", "1"});
    create += RunnerFatal_Call("surface_create", {"8", "8"}, true);
    create += RunnerFatal_Call("sprite_create_from_surface", {"global.u", "0", "0", "8", "8", "0", "0", "0", "0"});
    return create;
}

TEST_F(RunnerFatalError, EndsTheProcessAtOnceWhateverTheGameMadeAndKeepsWhatItWrote) {
    std::string create = RunnerFatal_MakeEverything();
    // file_open_write("kept.txt"); file_write_string("written before the error"), not closed
    create += "push.s \"kept.txt\"\nconv.s.v\ncall.i file_open_write 1\npopz.v\n";
    create += "push.s \"written before the error\"\nconv.s.v\ncall.i file_write_string 1\npopz.v\n";
    create += "push.v global.never\npopz.v\n";
    std::string logged;
    const runner_process::RunResult result = RunGame("fatal.win", create, &logged);
    EXPECT_EQ(result.exitCode, 255) << logged << result.output;
    EXPECT_NE(logged.find("FATAL ERROR in\naction number 1\nof Create Event\nfor object obj_fatal:\n\n\n"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Variable global.never(100001, -2147483648) not set before reading it.\n"), std::string::npos)
        << logged;
    EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
    const std::string kept = runner_process::FindFileBelow(folder, "kept.txt");
    ASSERT_FALSE(kept.empty()) << logged;
    EXPECT_EQ(runner_process::ReadWholeFile(kept), "written before the error");
}

// The same things left behind by a game that ends itself normally: the program ends cleanly, with
// nothing reported by the test build's sanitizers (their leak check runs after the process's
// static objects are gone, so whatever holds the game's things must still hold them then).
TEST_F(RunnerFatalError, AGameThatEndsItselfLeavingEverythingMadeEndsCleanly) {
    const std::string create = RunnerFatal_MakeEverything() + RunnerFatal_Call("game_end", {});
    std::string logged;
    const runner_process::RunResult result = RunGame("ends.win", create, &logged);
    EXPECT_EQ(result.exitCode, 0) << logged << result.output;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
    EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
}

} // namespace
