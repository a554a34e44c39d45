// The debug overlay on real pixels: a frame of a run started with "-debug" (timing bars and the
// frame-rate text) and one with the extended panel over it, drawn by the OpenGL device on Mesa's
// software renderer, on a clock driven by hand so that the bars and the rate are the same on every
// run. The back buffer must match the golden images (tests/gfx/golden).
#include "app/Main_CommandLine.h"
#include "devtools/Debug_Overlay.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_FrameStats.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Text.h"
#include "gfx/Image_Table.h"
#include "support/Gfx_Golden.h"
#include "support/Test_Clock.h"
#include "world/Frame_Diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t kOverlayWidth = 320, kOverlayHeight = 120;

class DebugOverlayGL : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skip = gfx::test::OpenDrawingOnGL(kOverlayWidth, kOverlayHeight);
        if (!skip.empty()) GTEST_SKIP() << skip;
        savedMode = Frame_DebugDisplay();
        g_Display.gameWidth = kOverlayWidth;
        g_Display.gameHeight = kOverlayHeight;
        GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize);
        DebugOverlay_ResetState();
        DebugOverlay_Reset();
        GR_LastPresentTime = 4000;
    }
    void TearDown() override {
        Frame_SetDebugDisplay(savedMode);
        DebugOverlay_ResetState();
        GR_LastPresentTime = 0;
        Text_Shutdown();
        gfx::test::CloseDrawingOnGL();
    }
    // A frame of 12.5 ms: a step bar, a drawing bar and a text bar inside "Total", something
    // drawn by the game, then the overlay at the scene's end.
    void DrawFrame() {
        DebugBars_BeginFrame();
        GR_Draw_SetColour(0x40A040);
        GR_Draw_Rectangle(20, 40, 300, 110, false);
        clock.now += 1000;
        DebugBars_Begin(0xFF00C0FFu, "Step");
        clock.now += 4000;
        DebugBars_End();
        DebugBars_Begin(0xFFFF8000u, "Draw");
        clock.now += 2500;
        DebugBars_Begin(0xFFFFFF00u, "Text");
        clock.now += 1000;
        DebugBars_End();
        DebugBars_End();
        clock.now += 4000;
        DebugOverlay_Draw();
        GR_Batch_Flush();
    }
    TestClock clock;
    int32_t savedMode = 0;
};

TEST_F(DebugOverlayGL, ADebugRunShowsItsTimingBarsAndFrameRate) {
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions("runner -debug", settings, parameters);
    Frame_SetDebugDisplay(settings.debugDisplay);
    ASSERT_EQ(Frame_DebugDisplay(), static_cast<int32_t>(DEBUG_OVERLAY_BARS));
    DrawFrame();
    // 1,000,000 / (12,500 + 4,000 of the previous frame's present).
    EXPECT_EQ(DebugOverlay_State().fps, 60);
    const std::vector<uint8_t> pixels = gfx::test::ReadBackBufferRGBA(kOverlayWidth, kOverlayHeight);
    gfx::test::ExpectGoldenImage(std::string(RUNNER_GOLDEN_DIR) + "/debug_overlay.png", pixels, kOverlayWidth,
                                 kOverlayHeight);
}

TEST_F(DebugOverlayGL, TheExtendedPanelLiesOverTheTopOfTheWindow) {
    Frame_SetDebugDisplay(static_cast<int32_t>(DEBUG_OVERLAY_BARS | DEBUG_OVERLAY_PANEL | DEBUG_OVERLAY_EXTENDED));
    DebugOverlay_SetBanner("Ruvo Works Runner v1.0(0)[r1]");
    DrawFrame();
    DebugOverlay_SetBanner(nullptr);
    const std::vector<uint8_t> pixels = gfx::test::ReadBackBufferRGBA(kOverlayWidth, kOverlayHeight);
    gfx::test::ExpectGoldenImage(std::string(RUNNER_GOLDEN_DIR) + "/debug_overlay_panel.png", pixels, kOverlayWidth,
                                 kOverlayHeight);
}

} // namespace
