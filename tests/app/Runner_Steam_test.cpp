// Steam in the real program: the runner with the end-to-end game, placed in a folder of the
// test's own (the binding writes its id file and looks for the library beside the executable),
// runs writer-built games that name a Steam application or none, with and without the fake
// library (tests/support/steam_fake) beside it.
#include "Runner_BytecodeGame.h"
#include "Runner_Process.h"

#include "gamefile/GameFile_Writer.h"
#include "support/Text_InOrder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using runner_process::RunResult;
using runner_process::RunRunner;

// A game whose Create event calls each built-in of `calls` ({name, argument count}, each
// argument the number 0) and prints what it answers through e2e_print.
std::vector<uint8_t> SteamE2E_CallerGame(int32_t steamId, const std::vector<std::pair<std::string, int>>& calls) {
    std::string program;
    for (const auto& [name, count] : calls) {
        for (int i = 0; i < count; ++i) program += "push.d 0\nconv.d.v\n";
        program += "call.i " + name + " " + std::to_string(count) + "\ncall.i e2e_print 1\npopz.v\n";
    }
    return runner_bytecode_game::Build(
        {.header = {.version = 16, .game_name = "e2e_steam", .steam_id = steamId, .room_order = {0}},
         .code = {{.name = "gml_Object_obj_steam_Create_0", .text = program}},
         .objects = {{.name = "obj_steam", .events = {{0, 0, {0}}}}},
         .rooms = {{.name = "rm_steam", .instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}}}}});
}

// The compiled counter game of runner_e2e_game: its Step event ends the game after some frames.
std::vector<uint8_t> SteamE2E_CounterGame(int32_t steamId) {
    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "e2e_steam_frames", .steam_id = steamId, .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "vtl_Object_obj_counter_Step_0", .bytecode = {0, 0, 0, 0}}});
    writer.Objects({{.name = "obj_counter", .events = {{3, 0, {0}}}}});
    writer.Rooms({{.name = "rm_counter", .speed = 60, .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}});
    return writer.Build();
}

class SteamEndToEnd : public runner_process::ProgramInFolderTest {
protected:
    SteamEndToEnd() : ProgramInFolderTest("runner_e2e_game", "steam_e2e", true) {}

    // The program is placed in the folder (Steam's files are looked for beside it): linked,
    // else copied.
    void SetUp() override {
        ProgramInFolderTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string built = program;
        program = folder + "/runner_e2e_game";
        if (link(built.c_str(), program.c_str()) != 0) {
            std::filesystem::copy_file(built, program);
            std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
        }
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder + "/" + name); }
    void PlaceFakeLibrary() const { std::filesystem::create_symlink(RUNNER_STEAM_FAKE, folder + "/libsteam_api.so"); }
    // A headless run of a bytecode game: what it printed, and its debug console in `debug`.
    RunResult RunHeadless(const std::string& game) {
        RunResult result = RunRunner(program, folder, {"-headless", "-debugoutput", "debug.txt", "-game", game},
                                     {"E2E_GAME_BYTECODE=1", "XDG_DATA_HOME=" + folder + "/data"});
        debug = Read("debug.txt");
        return result;
    }

    std::string debug;
};

// Every built-in whose off value shows in what e2e_print writes, with its arguments.
const std::vector<std::pair<std::string, int>> kSteamE2E_OffCalls = {{"steam_initialised", 0},
                                                                     {"steam_get_persona_name", 0},
                                                                     {"steam_get_user_steam_id", 0},
                                                                     {"steam_file_exists", 1},
                                                                     {"steam_activate_overlay_store", 1},
                                                                     {"steam_ugc_create_query_all_ex", 5},
                                                                     {"steam_upload_score", 2},
                                                                     {"steam_stats_ready", 0}};
const char kSteamE2E_OffOutput[] = "e2e value 0\ne2e value \ne2e value -1\ne2e value -1\ne2e value 0\ne2e value -1\n"
                                   "e2e value -1\ne2e value -1\n";

TEST_F(SteamEndToEnd, AGameWithoutASteamApplicationWritesNothingAndLogsNothing) {
    Write("game.win", SteamE2E_CallerGame(0, kSteamE2E_OffCalls));
    const RunResult result = RunHeadless("game.win");
    EXPECT_EQ(result.exitCode, 0) << result.output << debug;
    EXPECT_EQ(result.output, kSteamE2E_OffOutput) << debug;
    EXPECT_FALSE(Exists("steam_appid.txt"));
    EXPECT_EQ(debug.find("Steam"), std::string::npos) << debug;
    EXPECT_EQ(debug.find("steamfile:"), std::string::npos) << debug;
}

TEST_F(SteamEndToEnd, AGameNamingAnApplicationWithoutTheLibraryWritesTheIdAndRunsOff) {
    Write("game.win", SteamE2E_CallerGame(7, kSteamE2E_OffCalls));
    const RunResult result = RunHeadless("game.win");
    EXPECT_EQ(result.exitCode, 0) << result.output << debug;
    EXPECT_EQ(result.output, kSteamE2E_OffOutput) << debug;
    EXPECT_EQ(Read("steam_appid.txt"), "7");
    EXPECT_TRUE(TextInOrder(debug, {"steamfile:" + folder + "/steam_appid.txt\n", "Steam_Init\n",
                                    "ERROR: Failed to load libsteam_api.so error ",
                                    "Failed LoadSteamLib() call: Error loading libsteam_api.so\n",
                                    "SteamInit failed: Error loading libsteam_api.so\n"}));
    EXPECT_EQ(debug.find("Steam_Shutdown"), std::string::npos) << debug;
}

TEST_F(SteamEndToEnd, WithTheLibraryBesideTheProgramTheBuiltInsAnswerFromIt) {
    PlaceFakeLibrary();
    Write("game.win", SteamE2E_CallerGame(480, {{"steam_initialised", 0},
                                                {"steam_get_app_id", 0},
                                                {"steam_get_user_account_id", 0},
                                                {"steam_get_user_steam_id", 0},
                                                {"steam_is_user_logged_on", 0},
                                                {"steam_activate_overlay", 1}}));
    const RunResult result = RunHeadless("game.win");
    EXPECT_EQ(result.exitCode, 0) << result.output << debug;
    EXPECT_EQ(result.output, "e2e value 1\ne2e value 480\ne2e value 66\ne2e value 76561197960265794\ne2e value 1\n"
                             "e2e value 1\n")
        << debug;
    EXPECT_EQ(Read("steam_appid.txt"), "480");
    // Started at the header pass; shut down by the program's shutdown.
    EXPECT_TRUE(TextInOrder(
        debug, {"Steam - SteamAPI_InitSafe\n", "LoadSteamLib and _steamInit both ok\n", "Steam_Shutdown\n"}));
}

TEST_F(SteamEndToEnd, TheFrameLoopTicksSteamSoItsCallbacksArrive) {
    if (!runner_process::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    runner_process::XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    PlaceFakeLibrary();
    Write("frames.win", SteamE2E_CounterGame(480));
    const RunResult result = RunRunner(program, folder, {"-debugoutput", "debug.txt", "-game", "frames.win"},
                                       {"DISPLAY=" + server.Display(), "RUNNER_NO_DIALOGS=1", "E2E_GAME_STEPS=5",
                                        "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + folder + "/data",
                                        // The desktop libraries under the window keep blocks until exit.
                                        "ASAN_OPTIONS=detect_leaks=0"});
    debug = Read("debug.txt");
    EXPECT_EQ(result.exitCode, 0) << result.output << debug;
    EXPECT_NE(result.output.find("e2e steps 5\n"), std::string::npos) << result.output;
    // The stats the start-up asked for are delivered by the tick of a frame.
    EXPECT_TRUE(TextInOrder(debug, {"LoadSteamLib and _steamInit both ok\n",
                                    "Received stats and achievements from Steam\n", "Steam_Shutdown\n"}));
}

} // namespace
