// Sprites drawn by the OpenGL device and read back: scale, rotation, colour and alpha, part
// and tiled forms, compared with the expected colour at probe points inside each drawn region
// (away from edges, so filtering and rasterisation rules do not matter).
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Transform.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Draw.h"
#include "support/Gfx_Test_Support.h"

#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

class SpriteOnGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skip = OpenWindowOnGL(64, 64);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(GR_BeginFrame());
        GR_Clear(0xFF000000u, 1.0f, 7);
        GR_SetViewProjection(0, 0, 64, 64, 0);
        GR_SetBlendMode(0);
        GR_Texture_DeleteAll();
        // An 8 x 8 image in quadrants: red top-left, green top-right, blue bottom-left, white
        // bottom-right.
        std::vector<uint32_t> pixels(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pixels[size_t(y * 8 + x)] = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite);
        m_page = GR_Texture_CreateFromPixels(8, 8, reinterpret_cast<const uint8_t*>(pixels.data()), 256);
        ASSERT_TRUE(GR_Texture_Exists(m_page));
        m_entry = TPageEntry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(m_page)};
        m_sprite.name = "spr_quadrants";
        m_sprite.width = m_sprite.height = 8;
        m_sprite.frame_count = 1;
        m_sprite.page_entries = {&m_entry};
        m_sprite.bounding_radius = m_sprite.ComputeBoundingRadius();
        Sprite_SetNoCulling(true);
    }
    void TearDown() override {
        Sprite_SetNoCulling(false);
        m_sprite.page_entries.clear();
        if (!g_Display.device) return;
        GR_Texture_FreeAll();
        CloseWindowOnGL();
    }
    int32_t m_page = -1;
    TPageEntry m_entry{};
    CSprite m_sprite;
};

struct Probe {
    const char* what;
    int32_t x, y;
    int r, g, b;
};

} // namespace

TEST_F(SpriteOnGLTest, ScaledTurnedTintedPartAndTiledSpritesLandOnTheirPixels) {
    // Scale 2 at (8, 8): quadrants of 8 pixels from 8 to 24.
    m_sprite.Draw(0, 8, 8, 2, 2, 0, 0xFFFFFF, 1);
    // A quarter turn anticlockwise at (40, 24), scale 2: image point (u, v) lands at (40 + v, 24 - u).
    m_sprite.Draw(0, 40, 24, 2, 2, 90, 0xFFFFFF, 1);
    // The white quadrant as a part, scaled 2 at (8, 36), tinted red at half alpha over black.
    m_sprite.DrawPart(0, 4, 4, 4, 4, 8, 36, 2, 2, 0x0000FF, 0.5f);
    // The same frame at (40, 36) tinted blue, scaled 2 x 1.
    m_sprite.Draw(0, 40, 36, 2, 1, 0, 0xFF0000, 1);
    // One row of tiles across the view from x = 2 at y = 54.
    g_GRTransform.viewBox[0] = 0;
    g_GRTransform.viewBox[1] = 0;
    g_GRTransform.viewBox[2] = 64;
    g_GRTransform.viewBox[3] = 64;
    m_sprite.DrawTiled(0, 2, 54, 1, 1, true, false, 0, 0, 64, 64, 0xFFFFFF, 1);
    std::vector<uint8_t> pixels = ReadBackBufferBGRA(64, 64);

    const Probe probes[] = {
        {"scaled red", 12, 12, 255, 0, 0},
        {"scaled green", 20, 12, 0, 255, 0},
        {"scaled blue", 12, 20, 0, 0, 255},
        {"scaled white", 20, 20, 255, 255, 255},
        {"turned red", 44, 20, 255, 0, 0},
        {"turned green", 44, 12, 0, 255, 0},
        {"turned blue", 52, 20, 0, 0, 255},
        {"turned white", 52, 12, 255, 255, 255},
        {"part tinted at half alpha", 12, 40, 127, 0, 0},
        {"part ends at its size", 20, 40, 0, 0, 0},
        {"blue tint keeps blue", 42, 38, 0, 0, 0}, // red x blue tint
        {"blue tint on white", 52, 41, 0, 0, 255},
        {"tile at 2, red", 4, 55, 255, 0, 0},
        {"tile at 2, white", 8, 59, 255, 255, 255},
        {"tile at 50, green", 56, 55, 0, 255, 0},
        {"tile at -6, white", 0, 59, 255, 255, 255},
        {"background", 30, 30, 0, 0, 0},
    };
    for (const Probe& probe : probes) {
        Pixel p = PixelAt(pixels.data(), 64, probe.x, probe.y);
        EXPECT_NEAR(p.r, probe.r, 4) << probe.what;
        EXPECT_NEAR(p.g, probe.g, 4) << probe.what;
        EXPECT_NEAR(p.b, probe.b, 4) << probe.what;
    }
}
