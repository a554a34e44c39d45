// Surfaces on the recording device: ids, the application surface, the target stack and its
// limits, loss with the device, grabs, and the refusal to draw freed or lost surfaces.
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Transform.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <cstring>
#include <string>

using namespace gfx;
using namespace gfx::test;

namespace {

// Part of the text that a refused draw or target call leaves behind; Refused searches the last
// error text for it.
constexpr char kNoSurface[] = "Trying to use non-existing surface.";

// Runs each test inside an open frame with empty error text. A test that stops early can leave
// surfaces on the target stack, so TearDown unwinds it before ending the frame.
class SurfaceTest : public RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        Error_ResetState();
        g_ErrorState.headless = true;
        Error_SetLastText("");
        ASSERT_TRUE(GR_BeginFrame());
    }
    void TearDown() override {
        // Ends by itself, because GR_Surface_ResetTarget returns false once the stack is empty.
        while (GR_Surface_ResetTarget()) {
        }
        GR_EndFrame(false);
        Error_ResetState();
        RecordingGraphics::TearDown();
    }
    // The last error text stays until something overwrites it, so a test that checks two refusals
    // has to clear it in between.
    static bool Refused() { return std::string(Error_LastText()).find(kNoSurface) != std::string::npos; }
};

TEST_F(SurfaceTest, IdsAreNeverReused) {
    const int32_t first = GR_Surface_Create(8, 8, -1);
    const int32_t second = GR_Surface_Create(8, 8, -1);
    GR_Surface_Free(first, false);
    const int32_t third = GR_Surface_Create(8, 8, -1);
    EXPECT_NE(first, second);
    // The new id is above the second even though the first is free again, so a stale id can't come
    // to mean another surface.
    EXPECT_GT(third, second);
    EXPECT_FALSE(GR_Surface_Exists(first));
    EXPECT_TRUE(GR_Surface_Exists(second));
    EXPECT_EQ(GR_Surface_Create(8, 8, first), -1); // a freed id names nothing
    GR_Surface_Free(second, false);
    GR_Surface_Free(third, false);
}

TEST_F(SurfaceTest, ApplicationSurfaceIsKeptUnlessForced) {
    const int32_t id = GR_Surface_Create(40, 30, -1);
    g_ApplicationSurface.id = id;
    // Passing an existing id makes the surface again under that id with the new size, instead of
    // creating a second one.
    GR_Surface_Create(48, 36, id);
    EXPECT_EQ(GR_Surface_GetWidth(id), 48);
    EXPECT_EQ(GR_Surface_GetHeight(id), 36);
    // Without force the call leaves the application surface alone; the forced call further down
    // does free it.
    GR_Surface_Free(id, false);
    EXPECT_TRUE(GR_Surface_Exists(id));
    GR_Surface_Resize(id, 20, 10);
    EXPECT_EQ(GR_Surface_GetWidth(id), 20);
    GR_Surface_Free(id, true);
    EXPECT_FALSE(GR_Surface_Exists(id));
    // The global still names a freed surface, so it is cleared for the tests that follow.
    g_ApplicationSurface = SApplicationSurface{};
}

TEST_F(SurfaceTest, SettingATargetPushesTheViewAndResettingRestoresIt) {
    GR_SetViewport(0, 0, 64, 64);
    GR_SetViewProjection(0, 0, 64, 64, 0);
    const int32_t id = GR_Surface_Create(32, 16, -1);
    // Setting a target saves the current view and replaces it with one of the surface's size, 32 x
    // 16. The reset must bring back the 64 x 64 set above.
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    EXPECT_EQ(GR_Surface_TargetId(0), id);
    EXPECT_EQ(GR_Target_Current(0), GR_Texture_Get(GR_Surface_GetTexture(id)));
    EXPECT_EQ(g_GRTransform.viewport.width, 32);
    EXPECT_EQ(g_GRTransform.viewWidth, 32.0f);
    EXPECT_EQ(g_GRTransform.viewHeight, 16.0f);
    EXPECT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_TargetId(0), -1);
    EXPECT_EQ(GR_Target_Current(0), nullptr);
    EXPECT_EQ(g_GRTransform.viewport.width, 64);
    EXPECT_EQ(g_GRTransform.viewWidth, 64.0f);
    GR_Surface_Free(id, false);
}

TEST_F(SurfaceTest, UnbalancedResetIsRefused) {
    EXPECT_FALSE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    const int32_t id = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    EXPECT_TRUE(GR_Surface_ResetTarget());
    // The pair above is balanced, so one reset more finds nothing to pop. Both depths stay at 0
    // instead of going negative.
    EXPECT_FALSE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(GR_Target_Depth(), 0);
    GR_Surface_Free(id, false);
}

TEST_F(SurfaceTest, NinthNestedTargetOverflowsTheTargetStackAndLeavesBothStacksInStep) {
    ConsoleCapture capture;
    const int32_t id = GR_Surface_Create(8, 8, -1);
    // The same surface may be nested in itself; each call still takes a level of its own.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(GR_Surface_SetTarget(0, id)) << i;
    EXPECT_FALSE(GR_Surface_SetTarget(0, id));
    EXPECT_NE(capture.error.text.find(
                  "surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."),
              std::string::npos);
    // The ninth call must undo or skip its work on both stacks. If one were left a level deeper,
    // later resets would restore the wrong target.
    EXPECT_EQ(GR_Surface_StackDepth(), 8);
    EXPECT_EQ(GR_Target_Depth(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(GR_Surface_ResetTarget()) << i;
    EXPECT_FALSE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    GR_Surface_Free(id, false);
}

TEST_F(SurfaceTest, FreeingTheCurrentTargetResetsItOnce) {
    const int32_t outer = GR_Surface_Create(8, 8, -1);
    const int32_t inner = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, outer));
    ASSERT_TRUE(GR_Surface_SetTarget(0, inner));
    // Freeing the target in use pops its level as well: the depth goes from 2 to 1 and the outer
    // surface is the target again, so a single reset remains.
    GR_Surface_Free(inner, false);
    EXPECT_EQ(GR_Surface_StackDepth(), 1);
    EXPECT_EQ(GR_Surface_TargetId(0), outer);
    EXPECT_TRUE(GR_Surface_ResetTarget());
    GR_Surface_Free(outer, false);
}

TEST_F(SurfaceTest, DrawingAFreedSurfaceIsRefused) {
    const int32_t id = GR_Surface_Create(8, 8, -1);
    GR_Surface_Free(id, false);
    EXPECT_FALSE(GR_Surface_Draw(id, 0, 0));
    EXPECT_TRUE(Refused());
    // Cleared so that the next check sees the message of GR_Surface_SetTarget and not the one left
    // by the draw.
    Error_SetLastText("");
    EXPECT_FALSE(GR_Surface_SetTarget(0, id));
    EXPECT_TRUE(Refused());
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
}

TEST_F(SurfaceTest, ASurfaceLostWithTheDeviceKeepsItsIdUntilMadeAgain) {
    const int32_t id = GR_Surface_Create(24, 12, -1);
    // The device is reset between two frames: the open one is ended first and a new one begun
    // afterwards, which TearDown will end.
    GR_EndFrame(false);
    ASSERT_TRUE(GR_Display_Reset());
    ASSERT_TRUE(GR_BeginFrame());
    // A lost surface still has its record, with id and size, but Exists is false because there is
    // nothing to draw from.
    ASSERT_NE(GR_Surface_Find(id), nullptr);
    EXPECT_FALSE(GR_Surface_Exists(id));
    EXPECT_EQ(GR_Surface_GetWidth(id), 24);
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and calls with
        // different arguments fit in one table.
        bool (*draw)(int32_t);
    } draws[] = {
        {"draw", [](int32_t s) { return GR_Surface_Draw(s, 0, 0); }},
        {"ext", [](int32_t s) { return GR_Surface_DrawExt(s, 0, 0, 1, 1, 0, 0xFFFFFF, 1); }},
        {"stretched", [](int32_t s) { return GR_Surface_DrawStretched(s, 0, 0, 4, 4, 0xFFFFFF, 1); }},
        {"part", [](int32_t s) { return GR_Surface_DrawPart(s, 0, 0, 4, 4, 0, 0, 1, 1, 0xFFFFFF, 1); }},
        {"target", [](int32_t s) { return GR_Surface_SetTarget(0, s); }},
    };
    for (const auto& d : draws) {
        Error_SetLastText("");
        EXPECT_FALSE(d.draw(id)) << d.what;
        EXPECT_TRUE(Refused()) << d.what;
    }
    // Making it again with the old id gives back that id, so ids held elsewhere work again.
    EXPECT_EQ(GR_Surface_Create(24, 12, id), id);
    EXPECT_TRUE(GR_Surface_Exists(id));
    EXPECT_TRUE(GR_Surface_Draw(id, 0, 0));
    GR_Surface_Free(id, false);
}

TEST_F(SurfaceTest, GrabOutsideTheSurfaceReadsTransparentBlack) {
    ConsoleCapture capture;
    const int32_t id = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, id));
    // Red is the lowest byte and alpha the highest, so the probes below expect 255 in both for a
    // pixel inside the surface.
    GR_Draw_Clear(0xFF0000FFu); // opaque red
    ASSERT_TRUE(GR_Surface_ResetTarget());
    uint8_t* inside = GR_Surface_GrabPixels(id, 2, 2, 4, 4);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(PixelAt(inside, 4, 3, 3).r, 255);
    EXPECT_EQ(capture.debug.text, "");
    // The grabbed pixels belong to the caller and must be given back with MEM_FREE.
    MEM_FREE(inside);
    // Covers x from -2 to 1 and y from 6 to 9 on an 8 x 8 surface. Just the right two columns and
    // top two rows of the result lie inside.
    uint8_t* half = GR_Surface_GrabPixels(id, -2, 6, 4, 4);
    ASSERT_NE(half, nullptr);
    EXPECT_NE(capture.debug.text.find("Trying to grab data from outside surface bounds: x = -2, y = 6, w = 4, h = 4"),
              std::string::npos);
    // Probes are positions in the result: (2, 0) is surface pixel (0, 6) and red, while (1, 1) is
    // (-1, 7) and (2, 2) is (0, 8), both outside and therefore zero.
    const struct {
        int32_t x, y;
        int r, a;
    } probes[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 255, 255}, {3, 1, 255, 255}, {2, 2, 0, 0}, {3, 3, 0, 0}};
    for (const auto& p : probes) {
        Pixel pixel = PixelAt(half, 4, p.x, p.y);
        EXPECT_EQ(pixel.r, p.r) << p.x << "," << p.y;
        EXPECT_EQ(pixel.a, p.a) << p.x << "," << p.y;
    }
    MEM_FREE(half);
    GR_Surface_Free(id, false);
}

} // namespace
