// A writer-built version-2 game with room layers, run end to end by the runner with the game's
// compiled functions (runner_layers_game): headless, its instance makes instances that change
// layer and depth, deactivates a layer and saves the game; then a run with frames loads the save
// and finds every instance on the layer it was saved on.
#include "Runner_Process.h"

#include "gamefile/GameFile_Writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using runner_process::FindProgram;
using runner_process::RunRunner;
using runner_process::XvfbServer;

std::vector<uint8_t> RunnerLayers_Game() {
    gamefile::Writer writer;
    writer.Header(
        {.version = 16, .last_instance_id = 100010, .game_name = "e2e_layers", .major = 2, .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "vtl_Object_obj_mover_Create_0", .bytecode = {0, 0, 0, 0}},
                 {.name = "vtl_Object_obj_mover_Step_0", .bytecode = {0, 0, 0, 0}}});
    writer.Objects({{.name = "obj_mover", .events = {{0, 0, {0}}, {3, 0, {1}}}}, {.name = "obj_thing"}});
    gamefile::RoomDef room{.name = "rm_layers", .speed = 60};
    room.version = 2;
    gamefile::LayerDef main{.name = "Main", .id = 1, .type = gamefile::kLayerInstances, .depth = 100};
    main.instances = {100001};
    gamefile::LayerDef other{.name = "Other", .id = 2, .type = gamefile::kLayerInstances, .depth = 50};
    room.layers = {main, other};
    room.instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}};
    writer.Rooms({room});
    return writer.Build();
}

// The lines of `text` that begin with `prefix`, the prefix taken off.
std::string RunnerLayers_Lines(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0) out += line.substr(prefix.size()) + "\n";
    return out;
}

class RunnerLayers : public runner_process::ProgramInFolderTest {
protected:
    RunnerLayers() : ProgramInFolderTest("runner_layers_game", "runner_layers") {}
    void SetUp() override {
        ProgramInFolderTest::SetUp();
        if (HasFatalFailure()) return;
        Write("layers.win", RunnerLayers_Game());
    }
};

TEST_F(RunnerLayers, InstancesChangeLayerAndDepthDeactivateAndComeBackFromASavedGame) {
    const runner_process::RunResult saved = RunRunner(
        program, folder, {"-headless", "-output", "out.txt", "-debugoutput", "debug.txt", "-game", "layers.win"},
        {"XDG_DATA_HOME=" + folder + "/data"});
    const std::string saved_log = saved.output + Read("out.txt");
    ASSERT_EQ(saved.exitCode, 0) << saved_log << Read("debug.txt");
    EXPECT_NE(saved.output.find("layers: made 100011 and 100012\n"), std::string::npos) << saved.output;
    // The first instance left the dynamic layer of depth 30 for "Other" (deactivated there), the
    // second left it for a dynamic layer of depth 40: the emptied layer of depth 30 is gone.
    const std::string state = RunnerLayers_Lines(saved.output, "saved:");
    EXPECT_EQ(state, " depth 100 layer 1: 100001\n"
                     " depth 50 layer 2: 100011(off)\n"
                     " depth 40 layer 4: 100012\n")
        << saved.output;
    EXPECT_EQ(saved_log.find("ERROR"), std::string::npos) << saved_log;

    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    const runner_process::RunResult loaded =
        RunRunner(program, folder, {"-output", "out2.txt", "-game", "layers.win"},
                  {"DISPLAY=" + server.Display(), "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy", "LAYERS_LOAD=1",
                   "XDG_DATA_HOME=" + folder + "/data",
                   // The desktop libraries under the window keep blocks until exit.
                   "ASAN_OPTIONS=detect_leaks=0"});
    const std::string loaded_log = loaded.output + Read("out2.txt");
    ASSERT_EQ(loaded.exitCode, 0) << loaded_log;
    EXPECT_NE(loaded.output.find("layers: load queued\n"), std::string::npos) << loaded.output;
    EXPECT_EQ(RunnerLayers_Lines(loaded.output, "loaded:"), state) << loaded.output;
    // A new instance at depth 40 joins the loaded dynamic layer of that depth; no id repeats.
    EXPECT_NE(loaded.output.find("layers: made 100013\n"), std::string::npos) << loaded.output;
    EXPECT_EQ(RunnerLayers_Lines(loaded.output, "after:"), " depth 100 layer 1: 100001\n"
                                                           " depth 50 layer 2: 100011(off)\n"
                                                           " depth 40 layer 4: 100013 100012\n")
        << loaded.output;
    EXPECT_EQ(loaded_log.find("ERROR"), std::string::npos) << loaded_log;
}

} // namespace
