// Built-ins called with fewer, exactly and more arguments than they are registered with, end to
// end through the runner executable (headless) in one bytecode game: no call is refused for its
// count; extra arguments are ignored; a built-in with optional arguments or an exact count tests
// the count itself (the layer family's own messages, the game going on); and a short call of a
// built-in that reads an argument it was not given reads undefined, whose getter ends the game
// with its type error rather than reading the value under the call.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"
#include "support/Text_InOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cases, each shown as "<label><value>" (the label says what was called), then the short call
// that ends the game.
std::string CallCounts_Create() {
    const auto num = runner_bytecode_game::PushNumber;
    const auto text = runner_bytecode_game::PushText;
    const auto call = runner_bytecode_game::Call;
    const auto show = runner_bytecode_game::Show;
    const auto global = runner_bytecode_game::PushGlobal;
    std::string code;
    // More arguments than registered: the extra ones are ignored.
    code += show("sqrt(16, 1) = ", call("sqrt", {num("16"), num("1")}));
    code += show("point_distance(0, 0, 3, 4, 99) = ",
                 call("point_distance", {num("0"), num("0"), num("3"), num("4"), num("99")}));
    code += show("make_colour_rgb(1, 2, 3, 4) = ", call("make_colour_rgb", {num("1"), num("2"), num("3"), num("4")}));
    // Exactly the registered count, and a built-in of any count.
    code += show("sqrt(16) = ", call("sqrt", {num("16")}));
    code += show("max(1, 5, 3) = ", call("max", {num("1"), num("5"), num("3")}));
    // Fewer than registered where the built-in takes optional arguments: layer_create(depth[, name])
    // (registered with 2) and ds_map_create([buckets]) (registered with 0, one more given).
    code += call("layer_create", {num("100")}) + "pop.v.v global.layer\n";
    code += show("layer_create(100) made a layer of depth ", call("layer_get_depth", {global("layer")}));
    code += call("layer_create", {num("110"), text("named")}) + "popz.v\n";
    code += show("layer_create(110, named) made a layer of depth ", call("layer_get_depth", {text("named")}));
    code += show("ds_map_create(64) made a map: ", call("ds_exists", {call("ds_map_create", {num("64")}), num("1")}));
    // A wrong count where the built-in insists on its count: its own message, its default result.
    code += show("layer_get_depth() = ", call("layer_get_depth", {}));
    code += show("layer_exists(layer, 1) = ", call("layer_exists", {global("layer"), num("1")}));
    code += show("layer_create() = ", call("layer_create", {}));
    code += show("the game goes on: ", num("1"));
    // make_colour_rgb(255, 0) with a number under the call on the stack: the missing blue is undefined.
    code += num("1000") + call("make_colour_rgb", {num("255"), num("0")}) + "add.v.v\npopz.v\n";
    code += show("not reached: ", num("0"));
    return code;
}

std::vector<uint8_t> CallCounts_Game() {
    gamefile::RoomDef room{.name = "rm_calls", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}};
    room.version = 2;
    gamefile::LayerDef instances{.name = "Instances", .id = 1, .type = gamefile::kLayerInstances, .depth = 0};
    instances.instances = {100001};
    room.layers = {instances};
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .last_instance_id = 100001, .game_name = "e2e_calls", .major = 2, .room_order = {0}},
         .code = {{.name = "gml_Object_obj_calls_Create_0", .text = CallCounts_Create()}},
         .variables = {.globals = 1, .variables = {{.name = "layer", .scope = -5, .id = 0}}},
         .objects = {{.name = "obj_calls", .events = {{0, 0, {0}}}}},
         .rooms = {room}});
}

class RunnerCallCounts : public runner_process::ProgramInFolderTest {
protected:
    RunnerCallCounts() : ProgramInFolderTest("runner", "runner_calls") {}
};

TEST_F(RunnerCallCounts, BuiltInsTakeFewerExactAndMoreArgumentsAsTheyTestThemselves) {
    Write("calls.win", CallCounts_Game());
    const runner_process::RunResult result =
        runner_process::RunRunner(program, folder, {"-headless", "-output", "out.txt", "-game", "calls.win"},
                                  {"XDG_DATA_HOME=" + folder + "/data"});
    const std::string logged = Read("out.txt");
    EXPECT_TRUE(TextInOrder(logged,
                            {
                                "sqrt(16, 1) = 4\n",
                                "point_distance(0, 0, 3, 4, 99) = 5\n",
                                "make_colour_rgb(1, 2, 3, 4) = 197121\n",
                                "sqrt(16) = 4\n",
                                "max(1, 5, 3) = 5\n",
                                "layer_create(100) made a layer of depth 100\n",
                                "layer_create(110, named) made a layer of depth 110\n",
                                "ds_map_create(64) made a map: 1\n",
                                "ERROR!!! :: layer_get_depth() - wrong number of arguments\n",
                                "layer_get_depth() = -1\n",
                                "ERROR!!! :: layer_exists() - wrong number of arguments\n",
                                "layer_exists(layer, 1) = 0\n",
                                "ERROR!!! :: layer_create() - must have at least 1 argument\n",
                                "layer_create() = -1\n",
                                "the game goes on: 1\n",
                                "FATAL ERROR in\naction number 1\nof Create Event\nfor object obj_calls:\n\n\n",
                                "make_colour_rgb argument 3 incorrect type (undefined) expecting a Number "
                                "(ZOGI32)",
                            }))
        << result.output;
    EXPECT_EQ(logged.find("not reached"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("called with"), std::string::npos) << logged;
    EXPECT_EQ(result.exitCode, 1) << logged << result.output; // a built-in's fatal error
    EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
}

} // namespace
