// A version-2 bytecode game run end to end through `runner` (SDL's offscreen driver): an instance
// deactivated in a persistent room stays with that room while the game runs elsewhere. In the
// other room nothing reaches it (a layer at its depth, activation of every kind, its id), a saved
// game loaded there frees every room once, and back in the kept room it is found and activates;
// restarting or ending the game from the other room ends cleanly. The test build's sanitizers
// watch every run.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRunnerKept_Sleeper = 100002;

// Code that pushes a number.
std::string RunnerKept_Number(double value) {
    std::ostringstream text;
    text << "push.d " << value << "\nconv.d.v\n";
    return text.str();
}
std::string RunnerKept_Text(const std::string& text) {
    return "push.s \"" + text + "\"\nconv.s.v\n";
}

// name(args...) with each argument's code given; the result is left on the stack.
std::string RunnerKept_Call(const std::string& name, const std::vector<std::string>& args) {
    std::string code;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) code += *arg;
    return code + "call.i " + name + " " + std::to_string(args.size()) + "\n";
}
std::string RunnerKept_Do(const std::string& name, const std::vector<std::string>& args = {}) {
    return RunnerKept_Call(name, args) + "popz.v\n";
}
// Shows "kept: <label> <value>" on the output console.
std::string RunnerKept_Show(const std::string& label, const std::string& value) {
    return RunnerKept_Do("show_debug_message",
                         {RunnerKept_Text("kept: " + label + " ") + RunnerKept_Call("string", {value}) + "add.v.v\n"});
}
std::string RunnerKept_Sleepers() {
    return RunnerKept_Call("instance_number", {RunnerKept_Number(1)});
}
std::string RunnerKept_SleeperExists() {
    return RunnerKept_Call("instance_exists", {RunnerKept_Number(kRunnerKept_Sleeper)});
}

// The controller's Step: its phase is the length of a list that grows by one every step (a list
// is no part of a saved game, so a load does not turn the phases back), and phase n runs
// phases[n].
std::string RunnerKept_Step(const std::vector<std::string>& phases) {
    std::string code = RunnerKept_Call("ds_list_size", {"push.v global.log\n"}) + "pop.v.v global.n\n" +
                       RunnerKept_Do("ds_list_add", {"push.v global.log\n", RunnerKept_Number(0)});
    for (size_t n = 0; n < phases.size(); ++n) {
        code += "push.v global.n\npush.d " + std::to_string(n) + "\nset.d.v eq\nbf phase" + std::to_string(n + 1) +
                "\n" + phases[n] + "b done\nphase" + std::to_string(n + 1) + ":\n";
    }
    return code + "done:\n";
}

// Room 0 (rm_keep, persistent) holds the persistent controller obj_ctl (100001) on layer "Ctl"
// (depth -100) and the sleeper obj_sleeper (100002) on layer "Inst" (depth 0); rooms 1
// (rm_other) and 2 (rm_third) have a layer at depth 50 each. The controller's Create makes the
// list of its phases once (a restart keeps the global variables).
std::vector<uint8_t> RunnerKept_Game(const std::vector<std::string>& phases) {
    runner_bytecode_game::Game game{
        .header = {.version = 16,
                   .last_instance_id = 100010,
                   .game_name = "e2e_kept_room",
                   .major = 2,
                   .width = 320,
                   .height = 240,
                   .room_order = {0, 1, 2}},
        .variables = {.globals = 3,
                      .variables = {{.name = "log", .scope = -5, .id = 0},
                                    {.name = "n", .scope = -5, .id = 1},
                                    {.name = "ids", .scope = -5, .id = 2}}},
    };
    game.code.push_back({.name = "gml_Object_obj_ctl_Create_0",
                         .text = RunnerKept_Call("variable_global_exists", {RunnerKept_Text("log")}) +
                                 "conv.v.b\nbt made\n" + RunnerKept_Call("ds_list_create", {}) +
                                 "pop.v.v global.log\nmade:\n"});
    game.code.push_back({.name = "gml_Object_obj_ctl_Step_0", .text = RunnerKept_Step(phases)});
    game.objects = {{.name = "obj_ctl", .persistent = true, .events = {{0, 0, {0}}, {3, 0, {1}}}},
                    {.name = "obj_sleeper"}};
    gamefile::RoomDef keep{.name = "rm_keep", .width = 320, .height = 240, .persistent = 1};
    keep.version = 2;
    keep.instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}, {.x = 40, .y = 40, .object = 1, .id = 100002}};
    keep.layers = {{.name = "Ctl", .id = 1, .type = gamefile::kLayerInstances, .depth = -100, .instances = {100001}},
                   {.name = "Inst", .id = 2, .type = gamefile::kLayerInstances, .depth = 0, .instances = {100002}}};
    gamefile::RoomDef other{.name = "rm_other", .width = 320, .height = 240};
    other.version = 2;
    other.layers = {{.name = "Other", .id = 3, .type = gamefile::kLayerInstances, .depth = 50}};
    gamefile::RoomDef third{.name = "rm_third", .width = 320, .height = 240};
    third.version = 2;
    third.layers = {{.name = "Third", .id = 4, .type = gamefile::kLayerInstances, .depth = 50}};
    game.rooms = {keep, other, third};
    return runner_bytecode_game::Build(game);
}

// The first phase: the sleeper deactivated in the persistent room, then the other room.
std::string RunnerKept_DeactivateAndLeave() {
    return RunnerKept_Do("instance_deactivate_object", {RunnerKept_Number(1)}) +
           RunnerKept_Do("room_goto", {RunnerKept_Number(1)});
}

// The lines the game showed, without the prefix.
std::string RunnerKept_Lines(const std::string& logged) {
    std::istringstream lines(logged);
    std::string line, out;
    while (std::getline(lines, line))
        if (line.rfind("kept: ", 0) == 0) out += line.substr(6) + "\n";
    return out;
}

class RunnerKeptRoom : public runner_process::ProgramInFolderTest {
protected:
    RunnerKeptRoom() : ProgramInFolderTest("runner", "runner_kept_room") {}

    // Runs the game of `phases`; the game's lines, or a failure with what the run wrote.
    std::string Run(const std::string& file, const std::vector<std::string>& phases) {
        Write(file, RunnerKept_Game(phases));
        const runner_process::RunResult result =
            runner_process::RunRunner(program, folder, {"-manualvsync", "-output", file + ".out", "-game", file},
                                      runner_process::OffscreenRunEnvironment(folder));
        const std::string logged = Read(file + ".out");
        EXPECT_EQ(result.exitCode, 0) << result.output << logged;
        EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
        EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
        return RunnerKept_Lines(logged);
    }
};

// In the other room: no layer at the sleeper's depth, and activating every layer at that depth,
// everything, its object and its id reaches nothing; a game saved there and loaded there frees
// the rooms once. Through a third room back in the kept room, the sleeper is still deactivated
// and activates; saved and loaded there, it comes back active.
TEST_F(RunnerKeptRoom, ADeactivatedInstanceStaysWithItsPersistentRoomThroughOtherRoomsAndLoads) {
    const std::vector<std::string> phases = {
        RunnerKept_DeactivateAndLeave(),
        // rm_other
        RunnerKept_Call("layer_get_id_at_depth", {RunnerKept_Number(0)}) + "pop.v.v global.ids\n" +
            RunnerKept_Show("other: layer at depth 0", "push.e 0\npush.v global.ids[]\n") +
            RunnerKept_Do("instance_activate_layer", {"push.e 0\npush.v global.ids[]\n"}) +
            RunnerKept_Do("instance_activate_all") +
            RunnerKept_Do("instance_activate_object", {RunnerKept_Number(kRunnerKept_Sleeper)}) +
            RunnerKept_Do("game_save", {RunnerKept_Text("other.sav")}),
        RunnerKept_Show("other: exists", RunnerKept_SleeperExists()) +
            RunnerKept_Show("other: sleepers", RunnerKept_Sleepers()) +
            RunnerKept_Do("game_load", {RunnerKept_Text("other.sav")}),
        // the loaded game, in rm_other
        RunnerKept_Show("loaded other: exists", RunnerKept_SleeperExists()) +
            RunnerKept_Do("room_goto", {RunnerKept_Number(2)}),
        RunnerKept_Do("room_goto", {RunnerKept_Number(0)}),
        // rm_keep again
        RunnerKept_Show("back: sleepers", RunnerKept_Sleepers()) +
            RunnerKept_Do("instance_activate_object", {RunnerKept_Number(1)}),
        RunnerKept_Show("activated: sleepers", RunnerKept_Sleepers()) +
            RunnerKept_Show("activated: exists", RunnerKept_SleeperExists()) +
            RunnerKept_Do("game_save", {RunnerKept_Text("keep.sav")}) +
            RunnerKept_Do("instance_deactivate_object", {RunnerKept_Number(1)}),
        RunnerKept_Show("deactivated: sleepers", RunnerKept_Sleepers()) +
            RunnerKept_Do("game_load", {RunnerKept_Text("keep.sav")}),
        RunnerKept_Show("loaded keep: sleepers", RunnerKept_Sleepers()) +
            RunnerKept_Show("loaded keep: exists", RunnerKept_SleeperExists()) + RunnerKept_Do("game_end"),
    };
    EXPECT_EQ(Run("kept.win", phases), "other: layer at depth 0 -1\n"
                                       "other: exists 0\n"
                                       "other: sleepers 0\n"
                                       "loaded other: exists 0\n"
                                       "back: sleepers 0\n"
                                       "activated: sleepers 1\n"
                                       "activated: exists 1\n"
                                       "deactivated: sleepers 0\n"
                                       "loaded keep: sleepers 1\n"
                                       "loaded keep: exists 1\n");
}

// game_restart and game_end in the other room free the kept room and its deactivated instance
// once; the restarted game starts the persistent room afresh, the sleeper active.
TEST_F(RunnerKeptRoom, RestartingOrEndingTheGameFromTheOtherRoomEndsCleanly) {
    EXPECT_EQ(
        Run("restart.win", {RunnerKept_DeactivateAndLeave(), RunnerKept_Do("game_restart"),
                            RunnerKept_Show("restarted: sleepers", RunnerKept_Sleepers()) + RunnerKept_Do("game_end")}),
        "restarted: sleepers 1\n");
    EXPECT_EQ(Run("end.win", {RunnerKept_DeactivateAndLeave(),
                              RunnerKept_Show("ending: sleepers", RunnerKept_Sleepers()) + RunnerKept_Do("game_end")}),
              "ending: sleepers 0\n");
}

} // namespace
