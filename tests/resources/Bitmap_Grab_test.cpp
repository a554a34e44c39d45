// Grabs of the back buffer and of surfaces as TBitmaps, on the recording device.
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Transform.h"
#include "resources/Bitmap_Grab.h"
#include "resources/Bitmap_TBitmap.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GrabTest : public gfx::test::RecordingGraphics {
protected:
    // Each test runs inside an open frame with a 64 x 64 view, which the grabs are clipped to;
    // TearDown ends the frame before the device is torn down.
    void SetUp() override {
        RecordingGraphics::SetUp();
        ASSERT_TRUE(GR_BeginFrame());
        GR_SetViewProjection(0, 0, 64, 64, 0);
    }
    void TearDown() override {
        GR_EndFrame(false);
        RecordingGraphics::TearDown();
    }
    // Bytes blue, green, red, alpha of pixel (x, y).
    static const uint8_t* Pixel(TBitmap& bitmap, int x, int y) {
        uint8_t* row = nullptr;
        int stride = 0;
        bitmap.GetScanline(y, &row, &stride);
        return row ? row + x * 4 : nullptr;
    }
};

TEST_F(GrabTest, ScreenGrabsAreCutToTheViewArea) {
    g_Display.clientWidth = g_Display.clientHeight = 64;
    GR_Draw_Clear(0xFF0000FFu);
    // The request spans x -5 to 95 and y 10 to 18; clipping to the view leaves 64 x 8.
    std::unique_ptr<TBitmap> bitmap(GR_ScreenGrabBitmap(-5, 10, 100, 8));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 64);
    EXPECT_EQ(bitmap->GetHeight(), 8);
    EXPECT_EQ(bitmap->GetFormat(), uint32_t(kBitmapFormat32));
    const uint8_t* pixel = Pixel(*bitmap, 63, 7);
    ASSERT_NE(pixel, nullptr);
    // Byte 2 is red in the blue, green, red, alpha order, so the clear colour reads back with red
    // 255 and blue 0.
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[0], 0);
    // A rectangle starting at x 64 lies wholly outside the view and gives no bitmap.
    EXPECT_EQ(GR_ScreenGrabBitmap(64, 0, 4, 4), nullptr);
}

TEST_F(GrabTest, SurfaceGrabsKeepTheirSizeOutsideTheSurface) {
    const int32_t surface = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Draw_Clear(0xFF00FF00u);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    // The grab keeps 4 x 4 though only its top-left 2 x 2 overlaps the 8 x 8 surface: (1, 1) maps
    // to surface pixel (7, 7) and is green, while (2, 1) maps to (8, 7) and has alpha 0.
    std::unique_ptr<TBitmap> bitmap(GR_Surface_GrabBitmap(surface, 6, 6, 4, 4));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 4);
    EXPECT_EQ(bitmap->GetHeight(), 4);
    EXPECT_EQ(Pixel(*bitmap, 1, 1)[1], 255);
    EXPECT_EQ(Pixel(*bitmap, 2, 1)[3], 0);
    // An id with no surface behind it gives no bitmap.
    EXPECT_EQ(GR_Surface_GrabBitmap(surface + 1000, 0, 0, 4, 4), nullptr);
    GR_Surface_Free(surface, false);
}

} // namespace
