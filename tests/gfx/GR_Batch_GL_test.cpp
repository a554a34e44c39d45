// The whole path on real pixels: start-up on a window, the batch, the state record and a
// render target, drawn by the OpenGL device and read back.
#include "gfx/GR_Batch.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "support/Gfx_Test_Support.h"

#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

class BatchOnGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skip = OpenWindowOnGL(64, 64);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(GR_BeginFrame());
        GR_Clear(0, 1.0f, 7);
        // The tests count their own draw calls only.
        GR_Batch_Flush();
        GR_Batch_ResetStatistics();
    }
    void TearDown() override { CloseWindowOnGL(); }
    // An axis-aligned quad of the white texture in a device colour.
    void Rectangle(STexture* texture, float x0, float y0, float x1, float y1, uint32_t colour) {
        auto* v = static_cast<TexturedVertex*>(GR_Batch_Alloc(4, texture, 24, 6));
        ASSERT_NE(v, nullptr);
        v[0] = {x0, y0, 0, colour, 0, 0};
        v[1] = {x1, y0, 0, colour, 1, 0};
        v[2] = {x0, y1, 0, colour, 0, 1};
        v[3] = {x1, y0, 0, colour, 1, 0};
        v[4] = {x1, y1, 0, colour, 1, 1};
        v[5] = {x0, y1, 0, colour, 0, 1};
    }
};

void Expect(const std::vector<uint8_t>& pixels, int32_t x, int32_t y, int r, int g, int b) {
    Pixel p = PixelAt(pixels.data(), 64, x, y);
    EXPECT_NEAR(p.r, r, 3) << x << "," << y;
    EXPECT_NEAR(p.g, g, 3) << x << "," << y;
    EXPECT_NEAR(p.b, b, 3) << x << "," << y;
}

} // namespace

TEST_F(BatchOnGLTest, TintedQuadsThroughTheBatchLandOnTheirPixels) {
    STexture* white = GR_WhiteTexture();
    ASSERT_NE(white, nullptr);
    Rectangle(white, 0, 0, 32, 32, GR_Colour_ToARGBf(0x0000FF, 1.0));   // red
    Rectangle(white, 32, 32, 64, 64, GR_Colour_ToARGBf(0x00FF00, 1.0)); // green
    GR_SetBlendMode(1);                                                 // additive from here
    Rectangle(white, 16, 16, 48, 48, GR_Colour_ToARGBf(0xFF0000, 0.5)); // half blue, added
    auto pixels = ReadBackBufferBGRA(64, 64);
    Expect(pixels, 4, 4, 255, 0, 0);
    Expect(pixels, 60, 60, 0, 255, 0);
    Expect(pixels, 20, 20, 255, 0, 128);
    Expect(pixels, 40, 40, 0, 255, 128);
    Expect(pixels, 60, 4, 0, 0, 0);
    // Exactly the pixels of each rectangle: the half-pixel convention puts edges on pixel borders.
    Expect(pixels, 31, 4, 255, 0, 0);
    Expect(pixels, 32, 4, 0, 0, 0);
    EXPECT_EQ(GR_Batch_Statistics().drawCalls, 2) << "the blend change split the batch once";
}

TEST_F(BatchOnGLTest, ASurfaceDrawnIntoIsDrawnOnTheScreen) {
    STexture* surface = GR_Tex_Create(32, 32, kTexOptionRenderTarget, kTexKindARGB32);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(GR_Target_Push());
    ASSERT_TRUE(GR_Target_Set(0, surface));
    GR_SetViewport(0, 0, 32, 32);
    GR_SetViewProjection(0, 0, 32, 32, 0);
    GR_Clear(0x00FFFF00u | 0xFF000000u, 1.0f, 1); // cyan
    Rectangle(GR_WhiteTexture(), 0, 0, 16, 32, GR_Colour_ToARGBf(0x0000FF, 1.0));
    ASSERT_TRUE(GR_Target_Pop());
    GR_SetViewport(0, 0, 64, 64);
    GR_SetViewProjection(0, 0, 64, 64, 0);
    GR_SetBlendMode(0);
    Rectangle(surface, 0, 0, 64, 64, 0xFFFFFFFFu);
    auto pixels = ReadBackBufferBGRA(64, 64);
    Expect(pixels, 8, 30, 255, 0, 0);
    Expect(pixels, 56, 30, 0, 255, 255);
    EXPECT_FALSE(surface->flags & kTexDirtyTarget);
    GR_Tex_Free(surface);
}

TEST_F(BatchOnGLTest, QuadRunsAndRunsMixingQuadsWithOtherTrianglesDrawTheirOwnPixels) {
    // Quads reserved as quads are drawn by the device as a quad list; a run that also holds
    // triangles of another order (the rectangles here) must be drawn as the plain list it is.
    STexture* white = GR_WhiteTexture();
    ASSERT_NE(white, nullptr);
    auto quad = [&](float x0, float y0, float x1, float y1, uint32_t colour) {
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        const uint32_t colours[4] = {colour, colour, colour, colour};
        GR_Batch_AddQuad(white, xs, ys, 0, 0, 1, 1, colours, false);
    };
    const uint32_t red = GR_Colour_ToARGBf(0x0000FF, 1.0), green = GR_Colour_ToARGBf(0x00FF00, 1.0),
                   blue = GR_Colour_ToARGBf(0xFF0000, 1.0);
    for (bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "quads, then rectangles" : "quads only");
        GR_Clear(0, 1.0f, 7);
        GR_Batch_ResetStatistics();
        quad(0, 0, 32, 32, red);
        quad(32, 0, 64, 32, green);
        if (mixed) {
            Rectangle(white, 0, 32, 32, 64, blue);
            quad(32, 32, 64, 64, red);
        }
        auto pixels = ReadBackBufferBGRA(64, 64);
        EXPECT_EQ(GR_Batch_Statistics().drawCalls, 1);
        Expect(pixels, 4, 4, 255, 0, 0);
        Expect(pixels, 60, 4, 0, 255, 0);
        Expect(pixels, 4, 60, 0, 0, mixed ? 255 : 0);
        Expect(pixels, 60, 60, mixed ? 255 : 0, 0, 0);
        Expect(pixels, 31, 31, 255, 0, 0);
        Expect(pixels, 32, 31, 0, 255, 0);
    }
}
