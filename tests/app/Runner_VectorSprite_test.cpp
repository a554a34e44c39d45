// A vector sprite end to end: the runner with the vector test game's compiled functions runs a
// room of the art's size under an X server of its own; its instance adds "art.ZOS" (a vector sprite
// file in the game folder) with sprite_add, takes it as its sprite and draws it; the window saved
// through screen_save equals the golden image that the OpenGL device drew offscreen from the same
// art (tests/resources/golden/vector_instance.png).
#include "Runner_Process.h"

#include "gamefile/GameFile_Writer.h"
#include "resources/Vector_TestArt.h"
#include "support/Gfx_Golden.h"
#include "support/Object_TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using runner_process::RunResult;
using runner_process::XvfbServer;

const std::string kVectorE2E_Golden = std::string(RUNNER_SOURCE_DIR) + "/tests/resources/golden/vector_instance.png";

std::vector<uint8_t> VectorE2E_Game() {
    using vector_test_art::kVectorArt_Height;
    using vector_test_art::kVectorArt_Width;
    gamefile::Writer writer;
    writer.Header({.version = 16,
                   .last_instance_id = 100010,
                   .width = kVectorArt_Width,
                   .height = kVectorArt_Height,
                   .room_order = {0}});
    writer.Options({});
    std::vector<gamefile::CodeDef> code = object_test::CodeEntries(2);
    code[0].name = "vtl_Object_obj_art_Create_0";
    code[1].name = "vtl_Object_obj_art_Draw_75";
    writer.Code(code);
    gamefile::ObjectDef art{.name = "obj_art"};
    art.events = {{.type = 0, .sub = 0, .code_ids = {0}}, {.type = 8, .sub = 75, .code_ids = {1}}};
    writer.Objects({art});
    gamefile::RoomDef room{.name = "room_art",
                           .width = kVectorArt_Width,
                           .height = kVectorArt_Height,
                           .speed = 60,
                           .colour = 0x202020,
                           .show_colour = 1};
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    writer.Rooms({room});
    return writer.Build();
}

class VectorSpriteEndToEnd : public runner_process::ProgramInFolderTest {
protected:
    VectorSpriteEndToEnd() : ProgramInFolderTest("runner_vector_game", "runner_vector") {}
    void SetUp() override {
        ProgramInFolderTest::SetUp();
        if (HasFatalFailure()) return;
        Write("art.win", VectorE2E_Game());
        Write("art.ZOS", vector_test_art::Data(false));
    }
};

TEST_F(VectorSpriteEndToEnd, AnInstanceDrawsAZosSpriteAddedAtRunTime) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    const RunResult result = runner_process::RunRunner(
        program, folder, {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "art.win"},
        {"DISPLAY=" + server.Display(), "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy",
         "XDG_DATA_HOME=" + folder + "/data",
         // The desktop libraries under the window keep blocks until exit.
         "ASAN_OPTIONS=detect_leaks=0"});
    const std::string logged = result.output + Read("out.txt") + Read("debug.txt");
    ASSERT_EQ(result.exitCode, 0) << logged;
    EXPECT_NE(logged.find("vector sprite 0\n"), std::string::npos) << logged;
    ASSERT_NE(result.output.find("vector shot saved\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;

    // screen_save writes into the game's save area, below XDG_DATA_HOME.
    std::string shot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder + "/data"))
        if (entry.path().filename() == "vector_shot.png") shot = entry.path().string();
    ASSERT_FALSE(shot.empty()) << "screen_save wrote no vector_shot.png\n" << logged;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = gfx::test::ReadPngRGBA(shot, &width, &height);
    ASSERT_EQ(width, vector_test_art::kVectorArt_Width) << "no screenshot at " << shot << "\n" << logged;
    ASSERT_EQ(height, vector_test_art::kVectorArt_Height);
    // The golden image is written by the drawing's own test; this one only compares.
    gfx::test::ExpectGoldenImage(kVectorE2E_Golden, pixels, width, height, {}, false);
}

} // namespace
