// The drawing pass on real pixels: the test room (tiled checker background, tiles at two depths,
// three sprites at three depths, view 0 following obj_green at twice the size) and a GUI-layer
// rectangle, drawn by the OpenGL device on Mesa's software renderer (SDL's offscreen driver) and
// compared with the golden image tests/render/golden/room_draw.png.
//
// The drawing runs in a child process that leaves with _exit, so that the driver's threads do not
// meet the leak checker at the end of the test process.
#include "Room_Draw_TestGame.h"

#include "gfx/GR_Frame.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "render/AppSurface_Main.h"
#include "render/Room_Draw.h"
#include "support/Child_Process.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace room_draw_test {
namespace {

constexpr int kSkipped = test_support::kChildSkipped;
const std::string kGolden = std::string(RUNNER_SOURCE_DIR) + "/tests/render/golden/room_draw.png";

// A yellow bar with a white frame at the top left of GUI space.
void DrawGuiBar(CInstance*) {
    GR_Draw_SetColour(0x00FFFF);
    GR_Draw_Rectangle(8, 8, 120, 24, 0);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_Rectangle(6, 6, 122, 26, 1);
}

int RenderAndCompare() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!gfx::test::OpenWindowOnGL(kRoomWidth, kRoomHeight).empty()) return kSkipped;
    GR_ViewPort_Init();
    AppSurface_ResetForGame(kRoomWidth, kRoomHeight);
    DrawGame game;
    if (!game.Start()) {
        std::fprintf(stderr, "the game did not load: %s\n", game.data.error.c_str());
        return 3;
    }
    Actions()[kGuiDraw] = DrawGuiBar;
    if (!GR_BeginFrame()) return 3;
    DrawRoom();
    const std::vector<uint8_t> bgra = gfx::test::ReadBackBufferBGRA(kRoomWidth, kRoomHeight);
    const std::string problem = gfx::test::CompareWithGolden(
        kGolden, gfx::test::RGBAFromBGRA(bgra.data(), kRoomWidth, kRoomHeight), kRoomWidth, kRoomHeight);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}

TEST(RoomDrawGolden, TheRoomThroughItsViewAndTheGuiDrawAsTheGoldenImage) {
    test_support::RunInChildProcess(RenderAndCompare, "no OpenGL 3.3 context can be made here", "the drawing process");
}

} // namespace
} // namespace room_draw_test
