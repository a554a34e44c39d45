// The application surface and GUI space: the letterboxed placement of the surface in the window
// (a minimised window included), the GUI mapping for the default, sized and maximised GUI, and the
// surface's life on the recording device: created, resized, freed while disabled and made again
// at its remembered size.
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "render/AppSurface_Main.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AppSurfacePlacement, KeepingTheAspectLetterboxesOrPillarboxesTheSurface) {
    struct Case {
        const char* name;
        int32_t sw, sh;
        float w, h;
        bool keep;
        AppSurfaceRect expected;
    };
    const Case cases[] = {
        {"wide window", 640, 480, 1280, 720, true, {160, 0, 960, 720}},
        {"tall window", 640, 480, 640, 960, true, {0, 240, 640, 480}},
        {"same shape", 640, 480, 1280, 960, true, {0, 0, 1280, 960}},
        {"stretched", 640, 480, 1280, 720, false, {0, 0, 1280, 720}},
        {"minimised to 0 x 0", 640, 480, 0, 0, true, {0, 0, 0, 0}},
        {"no height", 640, 480, 1280, 0, true, {0, 0, 1280, 0}},
        {"surface without size", 0, 0, 1280, 720, true, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppSurfaceRect r = AppSurface_Placement(c.sw, c.sh, 0, 0, c.w, c.h, c.keep);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

class GuiMappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, 1280, 720, 0, true));
        g_Display.backBufferWidth = 1280;
        g_Display.backBufferHeight = 720;
        g_Display.keepAspect = true;
        GR_ViewPort_Init();
        AppSurface_ResetForGame(640, 480);
    }
    void TearDown() override {
        Gui_Settings() = GuiSettings{};
        GR_Surface_FreeAll();
        GR_Texture_FreeAll();
        GR_Shutdown();
    }
    // The GUI point of a window pixel, to a thousandth.
    std::pair<float, float> ToGui(float x, float y) {
        float gx = 0, gy = 0;
        Gui_WindowToGui(x, y, &gx, &gy);
        return {std::round(gx * 1000.0f) / 1000.0f, std::round(gy * 1000.0f) / 1000.0f};
    }
    // The window pixel of a GUI point through the device's view matrix and the window's centre.
    std::pair<float, float> ToWindow(float gx, float gy) {
        const gfx::DeviceMatrix& view = g_GRTransform.matrices[kMatrixView];
        return {gx * view.m[0][0] + view.m[3][0] + 640.0f, gy * view.m[1][1] + view.m[3][1] + 360.0f};
    }
};

TEST_F(GuiMappingTest, ByDefaultGuiOriginIsTheLetterboxedSurfacesCorner) {
    GUI_BeginDraw();
    EXPECT_EQ(ToWindow(0, 0), std::make_pair(160.0f, 0.0f));
    EXPECT_EQ(ToGui(160, 0), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(ToGui(170, 5), std::make_pair(10.0f, 5.0f));
}

TEST_F(GuiMappingTest, WithoutKeepingTheAspectGuiOriginIsTheWindowsCorner) {
    g_Display.keepAspect = false;
    GUI_BeginDraw();
    EXPECT_EQ(ToWindow(0, 0), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(ToGui(0, 0), std::make_pair(0.0f, 0.0f));
}

TEST_F(GuiMappingTest, AGuiSizeSpansTheShownSurface) {
    Gui_SetSize(320, 240);
    GUI_BeginDraw();
    // 960 x 720 shown pixels for 320 x 240 GUI units: 3 pixels a unit, from x = 160.
    EXPECT_EQ(ToWindow(10, 10), std::make_pair(190.0f, 30.0f));
    EXPECT_EQ(ToGui(190, 30), std::make_pair(10.0f, 10.0f));
    EXPECT_EQ(Gui_GetWidth(), 320);
}

TEST_F(GuiMappingTest, MaximisedGuiScalesFromTheWindowsCorner) {
    const float scales[] = {2, 2};
    Gui_SetMaximise(2, scales);
    GUI_BeginDraw();
    EXPECT_EQ(ToWindow(0, 0), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(ToWindow(100, 100), std::make_pair(200.0f, 200.0f));
    EXPECT_EQ(ToGui(200, 200), std::make_pair(100.0f, 100.0f));
    const int32_t* box = g_GRTransform.viewBox;
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 640);
    EXPECT_EQ(box[3], 360);
    // Offsets move the origin; a later size puts maximise off again.
    const float moved[] = {1, 1, 50, 20};
    Gui_SetMaximise(4, moved);
    GUI_BeginDraw();
    EXPECT_EQ(ToWindow(0, 0), std::make_pair(50.0f, 20.0f));
    Gui_SetSize(640, 480);
    EXPECT_FALSE(Gui_Settings().maximise);
}

TEST_F(GuiMappingTest, AZeroScaleOrAMinimisedWindowGivesAFiniteMapping) {
    const float zero[] = {0, 0};
    Gui_SetMaximise(2, zero);
    GUI_BeginDraw();
    const auto [gx, gy] = ToGui(100, 100);
    EXPECT_TRUE(std::isfinite(gx));
    EXPECT_TRUE(std::isfinite(gy));
    Gui_SetSize(320, 240);
    g_Display.backBufferWidth = g_Display.backBufferHeight = 0;
    GUI_UpdateMapping();
    const auto [mx, my] = ToGui(0, 0);
    EXPECT_TRUE(std::isfinite(mx));
    EXPECT_TRUE(std::isfinite(my));
}

TEST_F(GuiMappingTest, TheSurfaceIsFreedWhenDisabledAndMadeAgainAtItsRememberedSize) {
    PrepareApplicationSurface();
    const int32_t first = g_ApplicationSurface.id;
    ASSERT_TRUE(GR_Surface_Exists(first));
    EXPECT_EQ(GR_Surface_GetWidth(first), 640);
    EXPECT_EQ(GR_Surface_GetHeight(first), 480);

    AppSurface_RequestResize(200, 100);
    PrepareApplicationSurface();
    EXPECT_EQ(g_ApplicationSurface.id, first);
    EXPECT_EQ(GR_Surface_GetWidth(first), 200);
    EXPECT_EQ(GR_Surface_GetHeight(first), 100);

    AppSurface_Enable(false);
    EXPECT_TRUE(GR_Surface_Exists(first)); // freed by the next pass, not at once
    PrepareApplicationSurface();
    EXPECT_EQ(GR_Surface_Find(first), nullptr);
    EXPECT_EQ(g_ApplicationSurface.id, kNoApplicationSurface);
    EXPECT_FALSE(AppSurface_InUse());
    // While disabled it follows the back buffer.
    EXPECT_EQ(g_ApplicationSurface.width, 1280);
    EXPECT_EQ(g_ApplicationSurface.height, 720);

    AppSurface_Enable(true);
    PrepareApplicationSurface();
    ASSERT_TRUE(GR_Surface_Exists(g_ApplicationSurface.id));
    EXPECT_NE(g_ApplicationSurface.id, first);
    EXPECT_EQ(GR_Surface_GetWidth(g_ApplicationSurface.id), 200);
    EXPECT_EQ(GR_Surface_GetHeight(g_ApplicationSurface.id), 100);
    EXPECT_TRUE(AppSurface_InUse());
    GR_Surface_Free(g_ApplicationSurface.id, true);
    g_ApplicationSurface = SApplicationSurface{};
}

} // namespace
