// The fixed-function lights as the OpenGL device's shaders emulate them, on real pixels: quads of
// known normals lit by directional and point lights, the ambient term, lights switched off, and
// lighting off. Each colour is worked out from the lighting formula and read back.
#include "gfx/GR_3D.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Light.h"
#include "gfx/GR_Target.h"
#include "support/Gfx_Test_Support.h"

#include <cmath>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

constexpr int32_t kLightSize = 64;

class LightOnGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skip = OpenWindowOnGL(kLightSize, kLightSize);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(GR_BeginFrame());
        GR_Clear(0, 1.0f, 7);
        GR_SetCulling(false);
    }
    void TearDown() override {
        if (!g_Display.device) return;
        GR_SetLighting(false);
        for (int i = 0; i < kLightCount; ++i) GR_Light_Enable(i, false);
        CloseWindowOnGL();
    }
    // A 16 x 16 quad at (x, y) in the screen's pixels, at depth 0, with one normal and colour.
    void Quad(float x, float y, float nx, float ny, float nz, uint32_t colour) {
        auto* v = static_cast<GR_Vertex36*>(GR_Batch_Alloc(4, nullptr, 36, 6));
        ASSERT_NE(v, nullptr);
        const float xs[6] = {x, x + 16, x, x + 16, x + 16, x}, ys[6] = {y, y, y + 16, y, y + 16, y + 16};
        for (int i = 0; i < 6; ++i) v[i] = GR_Vertex36{xs[i], ys[i], 0, nx, ny, nz, colour, 0, 0};
    }
    Pixel Read(int32_t x, int32_t y) {
        return PixelAt(ReadBackBufferBGRA(kLightSize, kLightSize).data(), kLightSize, x, y);
    }
};

void ExpectGrey(const Pixel& p, double expected, const char* what) {
    EXPECT_NEAR(p.r, expected, 3) << what;
    EXPECT_NEAR(p.g, expected, 3) << what;
    EXPECT_NEAR(p.b, expected, 3) << what;
}

TEST_F(LightOnGLTest, DirectionalLightFollowsTheAngleOfEachFace) {
    // The 2D view looks along +z; a light shining along +z lights faces whose normal is -z fully.
    GR_Light_DefineAmbient(0x404040); // 64 / 255 everywhere
    GR_Light_DefineDirection(0, 0, 0, 1, 0xFFFFFF);
    GR_Light_Enable(0, true);
    GR_SetLighting(true);
    const uint32_t grey = 0xFF808080u;                                 // diffuse 128 / 255
    Quad(0, 0, 0, 0, -1, grey);                                        // facing the light
    Quad(16, 0, 0, std::sin(1.0471976f), -std::cos(1.0471976f), grey); // turned by 60 degrees
    Quad(32, 0, 0, 0, 1, grey);                                        // facing away
    Quad(48, 0, 0, 0, -5, grey);                                       // an unnormalised normal
    Quad(0, 16, 0, 0, 0, grey);                                        // no normal: ambient only
    const double ambient = 64, diffuse = 128;
    ExpectGrey(Read(8, 8), diffuse + ambient, "facing");
    ExpectGrey(Read(24, 8), diffuse * 0.5 + ambient, "60 degrees");
    ExpectGrey(Read(40, 8), ambient, "away");
    ExpectGrey(Read(56, 8), diffuse + ambient, "unnormalised");
    ExpectGrey(Read(8, 24), ambient, "no normal");
}

TEST_F(LightOnGLTest, PointLightsFadeWithDistanceAndStopAtTheirRange) {
    GR_Light_DefineAmbient(0);
    // A red light 100 units in front of the screen plane, reaching 200: at the quad straight
    // below it the fade is 1 / (1 + 100 / 200).
    GR_Light_DefinePoint(3, 8, 8, -100, 200, 0x0000FF);
    GR_Light_Enable(3, true);
    GR_SetLighting(true);
    Quad(0, 0, 0, 0, -1, 0xFFFFFFFFu);
    const Pixel near = Read(8, 8);
    EXPECT_NEAR(near.r, 255.0 / 1.5, 3);
    EXPECT_NEAR(near.g, 0, 1);
    // Out of range, and switched off.
    GR_Light_DefinePoint(3, 8, 8, -300, 200, 0x0000FF);
    Quad(16, 0, 0, 0, -1, 0xFFFFFFFFu);
    EXPECT_NEAR(Read(24, 8).r, 0, 1);
    GR_Light_DefinePoint(3, 40, 8, -100, 200, 0x0000FF);
    GR_Light_Enable(3, false);
    Quad(32, 0, 0, 0, -1, 0xFFFFFFFFu);
    EXPECT_NEAR(Read(40, 8).r, 0, 1);
}

TEST_F(LightOnGLTest, WithLightingOffVertexColoursShowAsTheyAre) {
    GR_Light_DefineAmbient(0xFFFFFF);
    GR_Light_DefineDirection(0, 0, 0, 1, 0xFFFFFF);
    GR_Light_Enable(0, true);
    GR_SetLighting(false);
    Quad(0, 0, 0, 0, 1, 0xFF204060u);
    const Pixel p = Read(8, 8);
    EXPECT_NEAR(p.r, 0x20, 2);
    EXPECT_NEAR(p.g, 0x40, 2);
    EXPECT_NEAR(p.b, 0x60, 2);
    // Alpha comes from the vertex when lit.
    GR_SetLighting(true);
    GR_SetBlendMode(0);
    Quad(16, 0, 0, 0, -1, 0x80FFFFFFu);
    EXPECT_NEAR(Read(24, 8).r, 128, 3);
}

} // namespace
