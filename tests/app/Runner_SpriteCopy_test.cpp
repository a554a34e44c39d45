// Sprite copies end to end: the runner with the sprite copy test game's compiled functions
// (programs/Runner_SpriteCopyGame.cpp) runs under an X server of its own and draws, on OpenGL,
// copies made with sprite_duplicate and sprite_assign of a sprite added at run time and of
// sprites whose frames lie on the game file's texture page, some after their source was deleted,
// one with frames merged in. The window saved through screen_save shows every frame with the
// pixels of the image it was copied from, also when the game file's pages get their textures
// only when first used (options.ini's CreateTexturesOnDemand).
#include "Runner_Process.h"
#include "programs/Runner_SpriteCopyLayout.h"

#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Screen.h"
#include "support/Gfx_Golden.h"
#include "support/Text_Count.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace copies = sprite_copy_game;
using runner_process::RunResult;
using runner_process::XvfbServer;

// Colours as 0xRRGGBB.
constexpr uint32_t kCopyRoom = copies::kRoomColour; // the same in either byte order

// The strip: frame f's pixel (x, y).
uint32_t StripPixel(int32_t frame, int32_t x, int32_t y) {
    return uint32_t(0x20 * x + 0x10) << 16 | uint32_t(0x20 * y + 0x10) << 8 | (frame == 0 ? 0x40u : 0xC0u);
}

// The texture page, 32 x 8: spr_page's first frame at (0, 0); its second frame's 6 x 6 cut-out at
// (8, 0), which sits at (1, 1) of the frame; spr_half's frame at (16, 0), 4 x 4 for an 8 x 8
// image. Nothing else on the page is ever drawn.
uint32_t PagePixel(int32_t x, int32_t y) {
    if (x < 8) return uint32_t(0x20 * x + 0x10) << 16 | 0x8000u | uint32_t(0x20 * y + 0x10);
    if (x < 14 && y < 6) return 0xF00000u | uint32_t(0x20 * (x - 8) + 0x10) << 8 | uint32_t(0x20 * y + 0x10);
    if (x >= 16 && x < 20 && y < 4)
        return uint32_t(0x40 * (x - 16) + 0x20) << 16 | uint32_t(0x40 * y + 0x20) << 8 | 0xE0u;
    return 0xFF00FFu;
}

// What frame `frame` of a drawn sprite shows at its pixel (x, y).
uint32_t CopiedPixel(copies::Drawn sprite, int32_t frame, int32_t x, int32_t y) {
    auto pageFrame = [&](int32_t f) {
        if (f == 0) return PagePixel(x, y);
        return x >= 1 && x < 7 && y >= 1 && y < 7 ? PagePixel(8 + x - 1, y - 1) : kCopyRoom;
    };
    switch (sprite) {
    case copies::kStrip:
    case copies::kStripCopy:
    case copies::kStripAssigned:
        return StripPixel(frame, x, y);
    case copies::kPageAssigned:
        return pageFrame(frame);
    case copies::kPageCopy:
        return frame < 2 ? pageFrame(frame) : StripPixel(frame - 2, x, y);
    case copies::kHalf:
    case copies::kHalfCopy:
        return PagePixel(16 + x / 2, y / 2);
    case copies::kDrawnCount:
        break;
    }
    return 0;
}

std::vector<uint8_t> StripPng() {
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < copies::kFrameSize; ++y)
        for (int32_t x = 0; x < 2 * copies::kFrameSize; ++x) {
            const uint32_t c = StripPixel(x / copies::kFrameSize, x % copies::kFrameSize, y);
            rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0xFF});
        }
    std::string png;
    EXPECT_TRUE(GR_EncodePNG(rgba.data(), 2 * copies::kFrameSize, copies::kFrameSize, &png));
    return std::vector<uint8_t>(png.begin(), png.end());
}

std::vector<uint8_t> CopyGame() {
    gamefile::Writer writer;
    writer.Header({.version = 16,
                   .last_instance_id = 100010,
                   .width = copies::kRoomWidth,
                   .height = copies::kRoomHeight,
                   .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "vtl_Object_obj_copy_Create_0", .bytecode = {0, 0, 0, 0}},
                 {.name = "vtl_Object_obj_copy_Draw_0", .bytecode = {0, 0, 0, 0}},
                 {.name = "vtl_Object_obj_copy_Draw_75", .bytecode = {0, 0, 0, 0}}});
    std::vector<uint32_t> page;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 32; ++x) page.push_back(0xFF000000u | PagePixel(x, y));
    writer.TexturePages({{.png = gamefile::RawTexturePage(32, 8, page)}});
    writer.PageEntries({{.x = 0,
                         .y = 0,
                         .width = 8,
                         .height = 8,
                         .target_width = 8,
                         .target_height = 8,
                         .full_width = 8,
                         .full_height = 8,
                         .page = 0},
                        {.x = 8,
                         .y = 0,
                         .width = 6,
                         .height = 6,
                         .target_x = 1,
                         .target_y = 1,
                         .target_width = 6,
                         .target_height = 6,
                         .full_width = 8,
                         .full_height = 8,
                         .page = 0},
                        {.x = 16,
                         .y = 0,
                         .width = 4,
                         .height = 4,
                         .target_width = 8,
                         .target_height = 8,
                         .full_width = 8,
                         .full_height = 8,
                         .page = 0}});
    gamefile::SpriteDef pageSprite{.name = "spr_page",
                                   .width = copies::kFrameSize,
                                   .height = copies::kFrameSize,
                                   .bbox_right = 7,
                                   .bbox_bottom = 7};
    pageSprite.entries = {0, 1};
    gamefile::SpriteDef half = pageSprite;
    half.name = "spr_half";
    half.entries = {2};
    writer.Sprites({pageSprite, half});
    gamefile::ObjectDef copier{.name = "obj_copy"};
    copier.events = {{.type = 0, .sub = 0, .code_ids = {0}},
                     {.type = 8, .sub = 0, .code_ids = {1}},
                     {.type = 8, .sub = 75, .code_ids = {2}}};
    writer.Objects({copier});
    gamefile::RoomDef room{.name = "room_copies",
                           .width = copies::kRoomWidth,
                           .height = copies::kRoomHeight,
                           .speed = 60,
                           .colour = copies::kRoomColour,
                           .show_colour = 1};
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    writer.Rooms({room});
    return writer.Build();
}

class SpriteCopyEndToEnd : public runner_process::ProgramInFolderTest {
protected:
    SpriteCopyEndToEnd() : ProgramInFolderTest("runner_sprite_copy_game", "runner_sprite_copy") {}
    void SetUp() override {
        ProgramInFolderTest::SetUp();
        if (HasFatalFailure()) return;
        Write("copies.win", CopyGame());
        Write(copies::kStripFile, StripPng());
    }
    // Runs the game on the display and checks what it printed, logged and drew.
    void CheckCopies(const std::string& display, bool onDemand);
};

// Twice: with the game file's pages made into textures at load, and with options.ini holding them
// back until their first use, so that the copies made in the first Create read pages that have no
// texture yet.
TEST_F(SpriteCopyEndToEnd, CopiesOfRunTimeAndGameFileSpritesDrawTheirSourcesFrames) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    for (const bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand ? "pages made on first use" : "pages made at load");
        std::filesystem::remove_all(folder + "/data");
        std::filesystem::remove(folder + "/out.txt");
        std::filesystem::remove(folder + "/debug.txt");
        if (onDemand)
            Write("options.ini", std::string("[Windows]\nCreateTexturesOnDemand=1\n"));
        else
            std::filesystem::remove(folder + "/options.ini");
        CheckCopies(server.Display(), onDemand);
    }
}

void SpriteCopyEndToEnd::CheckCopies(const std::string& display, bool onDemand) {
    // No dialogs: the game's options turn error dialogs on once it is loaded ("-noerrors" holds
    // only until then), and the refused merge would wait in an open box; without one its report
    // goes to the error console, its text to stderr.
    const RunResult result = runner_process::RunRunner(
        program, folder, {"-output", "out.txt", "-debugoutput", "debug.txt", "-game", "copies.win"},
        {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + folder + "/data", "RUNNER_NO_DIALOGS=1",
         // The desktop libraries under the window keep blocks until exit.
         "ASAN_OPTIONS=detect_leaks=0"});
    const std::string logged = result.output + Read("out.txt") + Read("debug.txt");
    EXPECT_EQ(logged.find("options.ini Exists") != std::string::npos, onDemand) << logged;
    ASSERT_EQ(result.exitCode, 0) << logged;
    EXPECT_NE(logged.find("OpenGL 3.3 core"), std::string::npos) << logged;
    // Slots 0 and 1 are the game file's; the strip's two loads, the copies and the deleted copies
    // come after them.
    EXPECT_NE(result.output.find("sprite copies 2 5 6 7 8 1 9\n"), std::string::npos) << logged;
    EXPECT_NE(result.output.find("sprite frames 2 2 2 4 2 1 1\n"), std::string::npos) << logged;
    ASSERT_NE(result.output.find("copies saved\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Error attempting to draw sprite"), std::string::npos) << logged;
    // Only the assigned copy of spr_page, which shares the page's frames, refuses the merge.
    const std::string refusal = "sprite_merge() requires the destination sprite to have been duplicated";
    const std::string errors = Read("out.txt");
    EXPECT_EQ(TextCount(errors, refusal), 1) << errors;
    EXPECT_EQ(logged.find("requires the source sprite"), std::string::npos) << logged;

    const std::string shot = runner_process::FindFileBelow(folder, "copies.png");
    ASSERT_FALSE(shot.empty()) << "screen_save wrote no copies.png\n" << logged;
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = gfx::test::ReadPngRGBA(shot, &width, &height);
    ASSERT_EQ(width, copies::kRoomWidth);
    ASSERT_EQ(height, copies::kRoomHeight);
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    // Every pixel of every cell, and a ring of the room's colour around it.
    for (const copies::Cell& cell : copies::kCells) {
        int32_t wrong = 0;
        std::string first;
        for (int32_t y = -1; y <= copies::kFrameSize; ++y)
            for (int32_t x = -1; x <= copies::kFrameSize; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < copies::kFrameSize && y < copies::kFrameSize;
                const uint32_t expected = inside ? CopiedPixel(cell.sprite, cell.frame, x, y) : kCopyRoom;
                const uint32_t got = at(cell.x + x, cell.y + y);
                if (got == expected) continue;
                if (wrong++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel %d, %d is %06X, not %06X", x, y, got, expected);
                    first = text;
                }
            }
        EXPECT_EQ(wrong, 0) << "sprite " << cell.sprite << " frame " << cell.frame << ": " << first;
    }
}

} // namespace
