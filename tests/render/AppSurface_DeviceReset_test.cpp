// The application surface across a device reset: the reset takes every surface's image but keeps
// the records, and the next drawing pass makes the application surface again under its id and at
// its size, so that the views have a target again (without it every later frame stayed black).
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "render/AppSurface_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <gtest/gtest.h>

namespace {

TEST(AppSurfaceDeviceReset, TheNextPassMakesTheLostSurfaceAgainUnderItsIdAndSize) {
    g_Display = SDisplayState{};
    ASSERT_TRUE(GR_D3D_Init(nullptr, 800, 600, 0, true));
    ASSERT_TRUE(GR_BeginFrame());
    GR_ViewPort_Init();
    AppSurface_ResetForGame(640, 480);
    PrepareApplicationSurface();
    const int32_t id = g_ApplicationSurface.id;
    ASSERT_TRUE(GR_Surface_Exists(id));

    GR_EndFrame(false);
    ASSERT_TRUE(GR_Display_Reset());
    ASSERT_TRUE(GR_BeginFrame());
    EXPECT_FALSE(GR_Surface_Exists(id)) << "lost with the device";
    PrepareApplicationSurface();
    EXPECT_TRUE(GR_Surface_Exists(id)) << "made again";
    EXPECT_EQ(g_ApplicationSurface.id, id);
    EXPECT_EQ(Variable_GlobalState().application_surface, id);
    EXPECT_EQ(GR_Surface_GetWidth(id), 640);
    EXPECT_EQ(GR_Surface_GetHeight(id), 480);
    EXPECT_TRUE(GR_Surface_SetTarget(0, id)) << "the views can draw into it";
    EXPECT_TRUE(GR_Surface_ResetTarget());

    GR_EndFrame(false);
    GR_Surface_FreeAll();
    GR_Texture_FreeAll();
    GR_Shutdown();
}

} // namespace
