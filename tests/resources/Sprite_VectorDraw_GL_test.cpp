// Vector sprites on real pixels (the OpenGL device on Mesa's software renderer, SDL's offscreen
// driver): solid, linear, radial and bitmap fills, a placement clipped by a circle through the
// stencil, and one square drawn without and with anti-aliased fringes. The scene drawn into the
// back buffer must match tests/resources/golden/vector_sprites.png, and drawn into a surface that
// is then copied to the back buffer, the same image. A few pixels are also checked on their own.
//
// Each drawing runs in a child process that leaves with _exit, so that the driver's threads do
// not meet the leak checker at the end of the test process.
#include "gamefile/GameFile_Vector.h"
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

using gamefile::VectorFillDef;
using gamefile::VectorItemDef;
using gamefile::VectorPlacementDef;

constexpr int32_t kVectorGL_Width = 160, kVectorGL_Height = 128;
constexpr float kVectorGL_Unit = 20.0f; // twentieths per pixel
const std::string kVectorGL_Golden = std::string(RUNNER_SOURCE_DIR) + "/tests/resources/golden/vector_sprites.png";

VectorPlacementDef VectorGL_Place(int32_t item, int32_t depth, float x, float y, int32_t clip_depth = 0) {
    VectorPlacementDef placement;
    placement.item = item;
    placement.depth = depth;
    placement.clip_depth = clip_depth;
    placement.matrix = gamefile::VectorTranslation(x * kVectorGL_Unit, y * kVectorGL_Unit);
    return placement;
}

// Frame 0: the fills and the clip; frame 1: a white square of 20 pixels about its centre.
std::vector<uint8_t> VectorGL_Data() {
    const float square = 30 * kVectorGL_Unit;
    const float to_gradient = 32768.0f / square;
    gamefile::VectorDef vector;
    // 0: red square.
    vector.items.push_back(
        gamefile::VectorShapeItem(0, gamefile::VectorSolidFill(0xFFE02020u), gamefile::VectorRectangleMesh(0, 0, square, square)));
    // 1: linear gradient, black to white left to right.
    VectorFillDef linear;
    linear.kind = 2;
    linear.gradient_kind = 0;
    linear.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    linear.matrix = {to_gradient, 0, -16384, 0, to_gradient, -16384, 0, 0, 1};
    vector.items.push_back(gamefile::VectorShapeItem(1, linear, gamefile::VectorRectangleMesh(0, 0, square, square)));
    // 2: radial gradient on a disc, white in the middle to blue at the rim.
    VectorFillDef radial;
    radial.kind = 2;
    radial.gradient_kind = 1;
    radial.stops = {{0, 0xFFFFFFFFu}, {255, 0xFF2040FFu}};
    radial.matrix = {to_gradient, 0, 0, 0, to_gradient, 0, 0, 0, 1};
    vector.items.push_back(gamefile::VectorShapeItem(2, radial, gamefile::VectorPolygonMesh(0, 0, square / 2, 32)));
    // 3: a 4 x 4 bitmap of red and white 2 x 2 blocks; 4: a square filled with it, repeated, each
    // texel 5 pixels wide.
    VectorItemDef bitmap;
    bitmap.type = 2;
    bitmap.id = 3;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 4;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const bool red = ((x / 2) + (y / 2)) % 2 == 0;
            bitmap.data.insert(bitmap.data.end(), {0xFF, uint8_t(red ? 0x30 : 0xFF), uint8_t(red ? 0x30 : 0xFF), 0xFF});
        }
    vector.items.push_back(bitmap);
    VectorFillDef pattern;
    pattern.kind = 3;
    pattern.bitmap_kind = 0;
    pattern.bitmap_id = 3;
    pattern.matrix = {1.0f / (5 * kVectorGL_Unit), 0, 0, 0, 1.0f / (5 * kVectorGL_Unit), 0, 0, 0, 1};
    vector.items.push_back(gamefile::VectorShapeItem(4, pattern, gamefile::VectorRectangleMesh(0, 0, square, square)));
    // 5: the clip disc; 6: a green square; 7: a yellow bar.
    vector.items.push_back(
        gamefile::VectorShapeItem(5, gamefile::VectorSolidFill(0xFFFFFFFFu), gamefile::VectorPolygonMesh(0, 0, 15 * kVectorGL_Unit, 32)));
    vector.items.push_back(
        gamefile::VectorShapeItem(6, gamefile::VectorSolidFill(0xFF20C040u), gamefile::VectorRectangleMesh(0, 0, square, square)));
    vector.items.push_back(gamefile::VectorShapeItem(
        7, gamefile::VectorSolidFill(0xFFE0E020u), gamefile::VectorRectangleMesh(0, 0, 44 * kVectorGL_Unit, 6 * kVectorGL_Unit)));
    // 8: the white square about its centre.
    vector.items.push_back(gamefile::VectorShapeItem(
        8, gamefile::VectorSolidFill(0xFFFFFFFFu),
        gamefile::VectorRectangleMesh(-10 * kVectorGL_Unit, -10 * kVectorGL_Unit, 10 * kVectorGL_Unit, 10 * kVectorGL_Unit)));
    vector.bounds = {0, kVectorGL_Width * kVectorGL_Unit, 0, kVectorGL_Height * kVectorGL_Unit};
    vector.frames.push_back({{},
                             {VectorGL_Place(0, 1, 10, 10), VectorGL_Place(1, 2, 50, 10), VectorGL_Place(2, 3, 105, 25),
                              VectorGL_Place(4, 4, 10, 50), VectorGL_Place(5, 5, 65, 65, 6), VectorGL_Place(6, 6, 50, 50),
                              VectorGL_Place(7, 7, 43, 62)}});
    vector.frames.push_back({{}, {VectorGL_Place(8, 1, 0, 0)}});
    return gamefile::EncodeVectorData(vector);
}

void VectorGL_Draw(CSprite& sprite) {
    const Vector_DrawOptions plain{}, smooth{true, 1.0f, false};
    sprite.DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, plain);
    sprite.DrawVector(1, 0, 0, 110, 100, 1, 1, 30, 0xFFFFFF, 1, plain);
    sprite.DrawVector(1, 0, 0, 140, 100, 1, 1, 30, 0xFFFFFF, 1, smooth);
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
int VectorGL_CheckPixels(const std::vector<uint8_t>& rgba) {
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
    const int hard = VectorGL_BlendedAlong(rgba, 110, 80, 120), soft = VectorGL_BlendedAlong(rgba, 140, 80, 120);
    expect(soft > hard, "the anti-aliased square's edges blend into the background");
    return failures;
}

int VectorGL_Render(bool into_surface) {
    const std::string why = gfx::test::OpenDrawingOnGL(kVectorGL_Width, kVectorGL_Height);
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        gfx::test::CloseDrawingOnGL();
        return test_support::kChildSkipped;
    }
    std::unique_ptr<CSprite> sprite = std::make_unique<CSprite>();
    std::string error;
    if (!sprite->LoadVector(VectorGL_Data(), 0, 0, &error)) {
        std::fprintf(stderr, "the vector data did not load: %s\n", error.c_str());
        return 3;
    }
    if (into_surface) {
        const int32_t surface = GR_Surface_Create(kVectorGL_Width, kVectorGL_Height, -1);
        if (!GR_Surface_SetTarget(0, surface)) return 3;
        GR_Draw_Clear(0xFF202020u);
        VectorGL_Draw(*sprite);
        if (!GR_Surface_ResetTarget()) return 3;
        // Copied as it is: the fringes' alpha in the surface must not blend a second time.
        g_GPUState.SetRenderState(kGPUBlendEnable, 0);
        GR_Surface_Draw(surface, 0, 0);
        GR_Batch_Flush();
        g_GPUState.SetRenderState(kGPUBlendEnable, 1);
    } else {
        VectorGL_Draw(*sprite);
    }
    const std::vector<uint8_t> rgba = gfx::test::ReadBackBufferRGBA(kVectorGL_Width, kVectorGL_Height);
    int status = VectorGL_CheckPixels(rgba) == 0 ? 0 : 1;
    const std::string problem =
        gfx::test::CompareWithGolden(kVectorGL_Golden, rgba, kVectorGL_Width, kVectorGL_Height, {}, !into_surface);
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
    test_support::RunInChildProcess([] { return VectorGL_Render(false); }, "no OpenGL 3.3 context can be made here",
                                    "the drawing process");
}

TEST(VectorSpritesGolden, TheSameSceneDrawnIntoASurfaceWithItsOwnStencilMatchesIt) {
    test_support::RunInChildProcess([] { return VectorGL_Render(true); }, "no OpenGL 3.3 context can be made here",
                                    "the drawing process");
}

} // namespace
