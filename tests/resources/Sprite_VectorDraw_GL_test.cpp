// Vector sprites on real pixels (the OpenGL device on Mesa's software renderer, SDL's offscreen
// driver): solid, linear, radial and bitmap fills, a placement clipped by a circle through the
// stencil, and one square drawn without and with anti-aliased fringes. The scene drawn into the
// back buffer must match tests/resources/golden/vector_sprites.png, and drawn into a surface that
// is then copied to the back buffer, the same image. A few pixels are also checked on their own.
// The first frame alone is the golden image (vector_instance.png) of the runner's end-to-end test,
// where an instance draws the same art added from a ".zos" file.
//
// Each drawing runs in a child process that leaves with _exit, so that the driver's threads do
// not meet the leak checker at the end of the test process.
#include "Vector_TestArt.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "resources/Sprite_Class.h"
#include "support/Child_Process.h"
#include "support/Gfx_Golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using vector_test_art::kVectorArt_Height;
using vector_test_art::kVectorArt_Width;
constexpr int32_t kVectorGL_Width = kVectorArt_Width, kVectorGL_Height = kVectorArt_Height;
const std::string kVectorGL_Golden = std::string(RUNNER_SOURCE_DIR) + "/tests/resources/golden/vector_sprites.png";
// Frame 0 alone at (0, 0): what an instance of the art shows in a room of the art's size.
const std::string kVectorGL_InstanceGolden =
    std::string(RUNNER_SOURCE_DIR) + "/tests/resources/golden/vector_instance.png";

enum class VectorGL_Mode { BackBuffer, Surface, FrameZero };

void VectorGL_Draw(CSprite& sprite, bool squares) {
    const Vector_DrawOptions plain{}, smooth{true, 1.0f, false};
    sprite.DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, plain);
    if (squares) {
        sprite.DrawVector(1, 0, 0, 110, 100, 1, 1, 30, 0xFFFFFF, 1, plain);
        sprite.DrawVector(1, 0, 0, 140, 100, 1, 1, 30, 0xFFFFFF, 1, smooth);
    }
    GR_Batch_Flush();
}

struct VectorGL_RGB {
    int r, g, b;
};
VectorGL_RGB VectorGL_At(const std::vector<uint8_t>& rgba, int x, int y) {
    const uint8_t* p = rgba.data() + (size_t(y) * kVectorGL_Width + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

// Pixels in a column through an edge whose colour lies strictly between the two sides.
int VectorGL_BlendedAlong(const std::vector<uint8_t>& rgba, int x, int top, int bottom) {
    int blended = 0;
    for (int y = top; y <= bottom; ++y) {
        const int grey = VectorGL_At(rgba, x, y).g;
        if (grey > 0x30 && grey < 0xF0) ++blended;
    }
    return blended;
}

// Pixel checks that hold whatever the golden image says.
int VectorGL_CheckPixels(const std::vector<uint8_t>& rgba, bool squares) {
    int failures = 0;
    auto expect = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "pixel check failed: %s\n", what);
            ++failures;
        }
    };
    const VectorGL_RGB red = VectorGL_At(rgba, 25, 25);
    expect(red.r > 0xD0 && red.g < 0x30 && red.b < 0x30, "the solid square is red");
    const VectorGL_RGB dark = VectorGL_At(rgba, 52, 25), light = VectorGL_At(rgba, 77, 25);
    expect(dark.g < 0x30 && light.g > 0xD0, "the linear gradient runs from black to white");
    const VectorGL_RGB middle = VectorGL_At(rgba, 105, 25), rim = VectorGL_At(rgba, 105, 12);
    expect(middle.r > 0xE0 && rim.b > 0xD0 && rim.r < 0x90, "the radial gradient is white within, blue at the rim");
    const VectorGL_RGB first = VectorGL_At(rgba, 12, 52), second = VectorGL_At(rgba, 22, 52);
    expect(first.g < 0x60 && second.g > 0xD0, "the bitmap's red and white blocks repeat");
    const VectorGL_RGB inside = VectorGL_At(rgba, 65, 58), corner = VectorGL_At(rgba, 52, 52);
    expect(inside.g > 0xA0 && inside.r < 0x40, "the green square shows inside the clip disc");
    expect(corner.g < 0x30 && corner.r < 0x30, "the green square is cut off outside the clip disc");
    const VectorGL_RGB bar = VectorGL_At(rgba, 45, 64);
    expect(bar.r > 0xC0 && bar.g > 0xC0, "the bar after the clip's depth is drawn unclipped");
    if (squares) {
        const int hard = VectorGL_BlendedAlong(rgba, 110, 80, 120), soft = VectorGL_BlendedAlong(rgba, 140, 80, 120);
        expect(soft > hard, "the anti-aliased square's edges blend into the background");
    }
    return failures;
}

int VectorGL_Render(VectorGL_Mode mode) {
    const bool into_surface = mode == VectorGL_Mode::Surface, squares = mode != VectorGL_Mode::FrameZero;
    const std::string why = gfx::test::OpenDrawingOnGL(kVectorGL_Width, kVectorGL_Height);
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        gfx::test::CloseDrawingOnGL();
        return test_support::kChildSkipped;
    }
    std::unique_ptr<CSprite> sprite = std::make_unique<CSprite>();
    std::string error;
    if (!sprite->LoadVector(vector_test_art::Data(squares), 0, 0, &error)) {
        std::fprintf(stderr, "the vector data did not load: %s\n", error.c_str());
        return 3;
    }
    if (into_surface) {
        const int32_t surface = GR_Surface_Create(kVectorGL_Width, kVectorGL_Height, -1);
        if (!GR_Surface_SetTarget(0, surface)) return 3;
        GR_Draw_Clear(0xFF202020u);
        VectorGL_Draw(*sprite, squares);
        if (!GR_Surface_ResetTarget()) return 3;
        // Copied as it is: the fringes' alpha in the surface must not blend a second time.
        g_GPUState.SetRenderState(kGPUBlendEnable, 0);
        GR_Surface_Draw(surface, 0, 0);
        GR_Batch_Flush();
        g_GPUState.SetRenderState(kGPUBlendEnable, 1);
    } else {
        VectorGL_Draw(*sprite, squares);
    }
    const std::vector<uint8_t> rgba = gfx::test::ReadBackBufferRGBA(kVectorGL_Width, kVectorGL_Height);
    int status = VectorGL_CheckPixels(rgba, squares) == 0 ? 0 : 1;
    const std::string problem =
        gfx::test::CompareWithGolden(squares ? kVectorGL_Golden : kVectorGL_InstanceGolden, rgba, kVectorGL_Width,
                                     kVectorGL_Height, {}, !into_surface);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        status = 1;
    }
    sprite.reset();
    GR_Surface_FreeAll();
    gfx::test::CloseDrawingOnGL();
    return status;
}

TEST(VectorSpritesGolden, FillsClipsAndFringesInTheBackBufferMatchTheGoldenImage) {
    test_support::RunInChildProcess([] { return VectorGL_Render(VectorGL_Mode::BackBuffer); },
                                    "no OpenGL 3.3 context can be made here", "the drawing process");
}

TEST(VectorSpritesGolden, TheSameSceneDrawnIntoASurfaceWithItsOwnStencilMatchesIt) {
    test_support::RunInChildProcess([] { return VectorGL_Render(VectorGL_Mode::Surface); },
                                    "no OpenGL 3.3 context can be made here", "the drawing process");
}

// The golden image of the runner's end-to-end drawing of the art by an instance.
TEST(VectorSpritesGolden, TheArtsFirstFrameAloneMatchesTheInstanceGoldenImage) {
    test_support::RunInChildProcess([] { return VectorGL_Render(VectorGL_Mode::FrameZero); },
                                    "no OpenGL 3.3 context can be made here", "the drawing process");
}

} // namespace
