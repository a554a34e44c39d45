// The game's options at work, end to end through the runner executable (headless): the spatial
// index truncates boxes unless the rounding flag is also set, a box query at 0, 0 finds no
// instance (not the one camera and layer scripts run with, which stands there with the first
// object and its sprite), and "abort on all errors" makes a report that is not fatal a fatal one:
// the game ends at the frame's end and no later report shows.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include "gamefile/Game_Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kRunnerOptions_Plain = 0x10 | 0x200; // show cursor, Alt+Enter

std::string RunnerOptions_Show(const std::string& pushed) {
    return pushed + "call.i show_debug_message 1\npopz.v\n";
}
std::string RunnerOptions_Number(double value) {
    return "push.d " + std::to_string(value) + "\nconv.d.v\n";
}
std::string RunnerOptions_Text(const std::string& text) {
    return "push.s \"" + text + "\"\nconv.s.v\n";
}

// A version-2 game of one room whose one instance (obj_box, a 16 x 16 sprite) moves to x = 10.6
// when created, then shows "opts:", its box's left edge, what collision_rectangle finds of all
// within (0, 0)-(6, 6) and within (12, 45)-(14, 47), and "shown"; then twice it reports an error that is not fatal and
// shows that it went on. The headless run ends once the room is set up.
std::vector<uint8_t> RunnerOptions_Game(uint32_t flags) {
    runner_bytecode_game::Game game{
        .header = {.version = 16,
                   .last_instance_id = 100001,
                   .game_name = "e2e_options",
                   .major = 2,
                   .width = 320,
                   .height = 240,
                   .room_order = {0}},
        .options = {.flags = flags},
        .variables = {.variables = {{.name = "x", .scope = -6, .id = -6},
                                    {.name = "bbox_left", .scope = -6, .id = -6}}},
    };
    std::string create = RunnerOptions_Number(10.6) + "pop.v.v builtin.x\n";
    create += RunnerOptions_Show(RunnerOptions_Text("opts:"));
    create += RunnerOptions_Show("push.v builtin.bbox_left\n");
    // collision_rectangle(x1, y1, x2, y2, all, false, false), the arguments pushed last first.
    for (const std::vector<double>& corners : {std::vector<double>{0, 0, 6, 6}, std::vector<double>{12, 45, 14, 47}}) {
        std::string query = RunnerOptions_Number(0) + RunnerOptions_Number(0) + RunnerOptions_Number(-3);
        for (auto corner = corners.rbegin(); corner != corners.rend(); ++corner) query += RunnerOptions_Number(*corner);
        create += RunnerOptions_Show(query + "call.i collision_rectangle 7\n");
    }
    create += RunnerOptions_Show(RunnerOptions_Text("shown"));
    for (const char* report : {"first report", "second report"}) {
        create += RunnerOptions_Number(0) + RunnerOptions_Text(report) + "call.i show_error 2\npopz.v\n";
        create += RunnerOptions_Show(RunnerOptions_Text(std::string("after the ") + report));
    }
    game.code.push_back({.name = "gml_Object_obj_box_Create_0", .text = create});
    game.objects = {{.name = "obj_box", .sprite = 0, .events = {{0, 0, {0}}}}};
    runner_bytecode_game::AddWhiteSquareSprite(game, "spr_box", 16);
    gamefile::RoomDef room{.name = "rm_options", .width = 320, .height = 240};
    room.version = 2;
    room.instances = {{.x = 10, .y = 40, .object = 0, .id = 100001}};
    room.layers = {{.name = "Inst", .id = 1, .type = gamefile::kLayerInstances, .depth = 0, .instances = {100001}}};
    game.rooms = {room};
    return runner_bytecode_game::Build(game);
}

class RunnerGameOptions : public runner_process::ProgramInFolderTest {
protected:
    RunnerGameOptions() : ProgramInFolderTest("runner", "runner_game_options") {}

    // Runs the game of `flags`; what the runner and the game wrote.
    std::string Run(uint32_t flags) {
        Write("options.win", RunnerOptions_Game(flags));
        const runner_process::RunResult result = runner_process::RunRunner(
            program, folder, {"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "options.win"},
            {"XDG_DATA_HOME=" + folder + "/data"});
        exitCode = result.exitCode;
        EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << result.output;
        return Read("out.txt") + Read("debug.txt");
    }
    int exitCode = -1;
};

TEST_F(RunnerGameOptions, TheSpatialIndexAndItsRoundingShapeBoxesAndQueriesFindOnlyTheRoomsInstances) {
    struct Case {
        const char* what;
        uint32_t flags;
        int bbox_left; // of x = 10.6
    };
    const Case cases[] = {
        {"no spatial index: rounded", kRunnerOptions_Plain, 11},
        {"spatial index: truncated", kRunnerOptions_Plain | OPTION_SPATIAL_INDEX, 10},
        {"spatial index with the rounding flag", kRunnerOptions_Plain | OPTION_SPATIAL_INDEX | OPTION_BOX_ROUNDING, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string logged = Run(c.flags);
        EXPECT_EQ(exitCode, 0) << logged;
        EXPECT_NE(logged.find("opts:\n" + std::to_string(c.bbox_left) + "\n-4\n100001\nshown\n"), std::string::npos)
            << "the box's left edge, noone at 0, 0 and the instance where it stands:\n"
            << logged;
        for (const char* line : {"first report", "after the first report", "second report", "after the second report"})
            EXPECT_NE(logged.find("\n" + std::string(line) + "\n"), std::string::npos)
                << "a report that is not fatal lets the game go on\n"
                << logged;
    }
}

TEST_F(RunnerGameOptions, AbortOnAllErrorsMakesAReportThatIsNotFatalAFatalOne) {
    const std::string logged = Run(kRunnerOptions_Plain | OPTION_ABORT_ON_ALL_ERRORS);
    EXPECT_EQ(exitCode, 0) << logged;
    EXPECT_NE(logged.find("ERROR in\naction number 1\nof Create Event\nfor object obj_box:\n\n\nfirst report\n"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("after the first report"), std::string::npos) << "the code runs on to the frame's end\n"
                                                                        << logged;
    EXPECT_EQ(logged.find("\nsecond report\n"), std::string::npos) << "after a fatal report no other shows\n" << logged;
}

} // namespace
