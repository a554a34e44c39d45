// The runner itself, run headless on a writer-built game with skeleton sprites (the program
// runner_skeleton_game: the runner with the compiled code of that game, see its source): the
// stored kind-2 sprite and a sprite_add of the fixture files load, the instances animate as they
// are drawn, their Animation Events carry the events' maps, and collision_point answers by the
// bounding polygon.
#include "Skeleton_TestSupport.h"
#include "app/Runner_Process.h"
#include "gamefile/GameFile_Sprites.h"
#include "gamefile/GameFile_Writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a small game in memory, runs it in a separate process and compares what it prints. The
// builder ties its parts together by their place in each list: an object's sprite 0 is the stored
// skeleton, and the event {7, 59, {1}} runs the second code entry. The test writes the game beside
// the fixture's skeleton files in a temporary folder, starts the runner there and waits for it to
// end. From the output it keeps the lines that begin with "e2e ", and these have to match the
// expected ones in number and order.
std::vector<uint8_t> SkeletonRunner_Game() {
    gamefile::Writer writer;
    writer.Header({.version = 16, .last_instance_id = 100010, .game_name = "e2e_skeleton", .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "vtl_Object_obj_hero_Other_58", .bytecode = {0, 0, 0, 0}},
                 {.name = "vtl_Object_obj_hero_Other_59", .bytecode = {0, 0, 0, 0}},
                 {.name = "vtl_Object_obj_driver_Create_0", .bytecode = {0, 0, 0, 0}}});
    const std::string png = skeleton_test::PagePng(64, 64);
    gamefile::SpriteDef stored{.name = "spr_hero_stored"};
    stored.extended = true;
    stored.kind = 2;
    stored.kind_data =
        gamefile::SkeletonKindData(skeleton_test::ReadFixture("hero.json"), skeleton_test::ReadFixture("hero.atlas"),
                                   std::vector<uint8_t>(png.begin(), png.end()), 64, 64);
    writer.Sprites({stored});
    writer.Objects({{.name = "obj_hero", .sprite = 0, .events = {{7, 58, {0}}, {7, 59, {1}}}},
                    {.name = "obj_driver", .events = {{0, 0, {2}}}}});
    writer.Rooms({{.name = "rm_skeletons",
                   .speed = 30,
                   .instances = {{.x = 100, .y = 100, .object = 0, .id = 100001},
                                 {.x = 300, .y = 100, .object = 0, .id = 100002},
                                 {.x = 0, .y = 0, .object = 1, .id = 100003}}}});
    return writer.Build();
}

TEST(SkeletonRunner, AHeadlessRunAnimatesSkeletonsAndHitsTheirPolygons) {
    const std::string program = runner_process::FindProgram("runner_skeleton_game");
    ASSERT_FALSE(program.empty()) << "runner_skeleton_game was not found beside the tests";
    skeleton_test::TemporaryFolder folder;
    skeleton_test::WriteHeroFiles(folder.path);
    const std::vector<uint8_t> game = SkeletonRunner_Game();
    skeleton_test::WriteFile(folder.path + "/skeleton.win", std::string(game.begin(), game.end()));
    // The data folder is moved into the temporary folder as well, so that a run neither reads nor
    // leaves files in the user's own.
    const runner_process::RunResult result = runner_process::RunRunner(
        program, folder.path, {"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "skeleton.win"},
        {"XDG_DATA_HOME=" + folder.path + "/data"});
    // The output and both log files are joined, so that a failure shows everything the run said
    // and the searches for errors at the end cover all three.
    const std::string logged = result.output + skeleton_test::ReadFile(folder.path + "/out.txt") +
                               skeleton_test::ReadFile(folder.path + "/debug.txt");
    ASSERT_EQ(result.exitCode, 0) << logged;
    // At 30 steps a second, 30 updates take the one-second animation once around to frame 0, with
    // two footsteps and one shout on the way for each of the two instances. The points are asked
    // about around the first instance, at (100, 100): its number is a hit, and -4 means that no
    // instance was there.
    const std::vector<std::string> expected = {"e2e added 1 kind 2",
                                               "e2e event 100001 footstep integer 5 string left",
                                               "e2e event 100001 footstep integer 5 string left",
                                               "e2e event 100001 shout integer 0 string ",
                                               "e2e 100001 frame 0 updates 30",
                                               "e2e event 100002 footstep integer 5 string left",
                                               "e2e event 100002 footstep integer 5 string left",
                                               "e2e event 100002 shout integer 0 string ",
                                               "e2e 100002 frame 0 updates 30",
                                               "e2e point 100 40 100001",
                                               "e2e point 112 60 100001",
                                               "e2e point 118 40 -4",
                                               "e2e point 100 90 -4"};
    // Only the process output is split into lines, not the joined log, so a line that was also
    // written to a file is not counted twice.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < result.output.size()) {
        // A last line without a line break is taken up to the end of the text, and the loop then
        // stops; going on from npos + 1 would start again at 0.
        const size_t end = result.output.find('\n', start);
        const std::string line =
            result.output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the mark. Other lines the runner prints are ignored.
        if (line.rfind("e2e ", 0) == 0) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    EXPECT_EQ(lines, expected) << logged;
    EXPECT_EQ(logged.find("Spine Error"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

} // namespace
