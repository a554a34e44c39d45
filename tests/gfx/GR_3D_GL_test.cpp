// 3D drawing through the d3d_*, light and vertex built-ins on the OpenGL device (SDL's offscreen
// driver on Mesa), compared with golden images in tests/gfx/golden: the stage's perspective
// corridor drawn into a surface with fog and depth test, a block lit by a directional and a point
// light, and a vertex buffer of a user format drawn with a texture.
#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_TestSupport.h"
#include "builtins/Builtin_Vertex.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Light.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "gfx/Window_Main.h"
#include "support/Builtin_Results.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

constexpr int32_t k3DWidth = 128, k3DHeight = 96;

// Calls a built-in of the 3D, light or vertex lists with numbers; its numeric result.
double D3D(const char* name, std::vector<double> numbers) {
    static const BuiltinImplList kLists[] = {D3D_Builtins(), D3DLight_Builtins(), Vertex_Builtins(),
                                             VertexFormat_Builtins()};
    std::vector<RValue> args;
    for (double number : numbers) args.push_back(make_real(number));
    return TakeNumber(CallFromLists(kLists, name, std::move(args)));
}

// A size x size texture of `cells` x `cells` squares in two colours (0xAARRGGBB), with a one-pixel
// white frame so that each repeat shows.
int32_t CheckerTexture(int32_t size, int32_t cells, uint32_t colourA, uint32_t colourB) {
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4u);
    const int32_t cell = size / cells;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const bool frame = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            const uint32_t argb = frame ? 0xFFFFFFFFu : (((x / cell) + (y / cell)) % 2 ? colourA : colourB);
            uint8_t* p = pixels.data() + (size_t(y) * size_t(size) + size_t(x)) * 4u;
            p[0] = uint8_t(argb), p[1] = uint8_t(argb >> 8), p[2] = uint8_t(argb >> 16), p[3] = uint8_t(argb >> 24);
        }
    }
    return GR_Texture_CreateFromPixels(size, size, pixels.data(), pixels.size());
}

class D3DOnGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = OpenDrawingOnGL(k3DWidth, k3DHeight);
        if (!reason.empty()) GTEST_SKIP() << reason;
    }
    void TearDown() override {
        if (!g_Display.device) return;
        D3D("d3d_set_lighting", {0});
        D3D("d3d_set_fog", {0, 0, 0, 0});
        for (int i = 0; i < kLightCount; ++i) D3D("d3d_light_enable", {double(i), 0});
        D3D("d3d_end", {});
        CloseDrawingOnGL();
    }

    void ExpectGolden(const std::string& name, const GoldenCheck& check = {}) {
        ExpectGoldenImage(std::filesystem::path(RUNNER_GOLDEN_DIR) / (name + ".png"),
                          ReadBackBufferRGBA(k3DWidth, k3DHeight), k3DWidth, k3DHeight, check);
    }
};

// The stage's corridor: the camera 512 up, tilted 35 degrees down the corridor; walls 512 high at
// x = -512 and 512 repeating their texture 40 times along 20480 units; the floor 25 below them.
// Here the fog closes in from 600 to 3000 units.
TEST_F(D3DOnGLTest, PerspectiveCorridorIntoASurfaceThenToTheScreen) {
    const int32_t wall = CheckerTexture(32, 4, 0xFF3060C0u, 0xFF102040u);
    const int32_t floor = CheckerTexture(32, 2, 0xFF40A040u, 0xFF205020u);
    const int32_t surface = GR_Surface_Create(k3DWidth, k3DHeight, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Draw_ClearAlpha(0x000000, 1.0f);
    GR_Draw_SetColour(0xFFFFFF);
    EXPECT_EQ(D3D("d3d_start", {}), 1.0);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUZTestEnable), 1) << "3D mode draws with the depth test";
    D3D("d3d_set_fog", {1, 0x402010, 600, 3000});
    const double y = 0, z = 512, direction = 270, tilt = 35;
    const double radians = M_PI / 180.0;
    const double toX = 180 * std::cos(direction * radians) * std::cos(tilt * radians);
    const double toY = y - 180 * std::sin(direction * radians) * std::cos(tilt * radians);
    const double toZ = z - 180 * std::sin(tilt * radians);
    D3D("d3d_set_projection_ext",
        {0, y, z, toX, toY, toZ, 0, 0, 1, 60, double(k3DWidth) / double(k3DHeight), 1, 32000});
    D3D("d3d_draw_wall", {-512, 0, 512, -512, 20480, 0, double(wall), 40, 1});
    D3D("d3d_draw_wall", {512, 0, 512, 512, 20480, 0, double(wall), 40, 1});
    D3D("d3d_draw_floor", {-1024, 0, -25, 1024, 20480, -25, double(floor), 1, 20});
    D3D("d3d_end", {});
    D3D("d3d_set_fog", {0, 0, 0, 0});
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    ASSERT_TRUE(GR_Surface_Draw(surface, 0, 0));
    GR_Batch_Flush();
    ExpectGolden("corridor");
    GR_Surface_Free(surface, false);
}

// A block seen from above one corner, lit by a white directional light from the upper left and a
// red point light near its front face, over a dim blue ambient.
TEST_F(D3DOnGLTest, BlockLitByADirectionalAndAPointLight) {
    GR_Draw_SetColour(0xFFFFFF);
    D3D("d3d_start", {});
    D3D("d3d_set_projection_ext",
        {-140, -180, 160, 0, 0, 0, 0, 0, 1, 45, double(k3DWidth) / double(k3DHeight), 1, 2000});
    D3D("d3d_light_define_ambient", {0x401010});
    D3D("d3d_light_define_direction", {0, 1, 0.5, -1, 0xC0C0C0});
    D3D("d3d_light_define_point", {1, -20, -120, 20, 160, 0x2020FF});
    D3D("d3d_light_enable", {0, 1});
    D3D("d3d_light_enable", {1, 1});
    D3D("d3d_set_lighting", {1});
    D3D("d3d_draw_block", {-50, -50, -50, 50, 50, 50, -1, 1, 1});
    GR_Batch_Flush();
    ExpectGolden("lit_block");
}

// A format of texture coordinates, colour and a 3D position (in that order). One buffer holds a
// strip of two tinted triangles with the checker texture repeated twice each way, a frozen one a
// triangle list.
TEST_F(D3DOnGLTest, VertexBufferOfAUserFormatWithATexture) {
    const int32_t texture = CheckerTexture(16, 4, 0xFFFFC040u, 0xFF4040FFu);
    GR_Texture_SetRepeatAll(true);
    D3D("vertex_format_begin", {});
    D3D("vertex_format_add_textcoord", {});
    D3D("vertex_format_add_colour", {});
    D3D("vertex_format_add_position_3d", {});
    const double format = D3D("vertex_format_end", {});
    struct Corner {
        double u, v, x, y;
        uint32_t colour;
    };
    auto fill = [format](std::initializer_list<Corner> corners) {
        const double buffer = D3D("vertex_create_buffer", {});
        D3D("vertex_begin", {buffer, format});
        for (const Corner& c : corners) {
            D3D("vertex_texcoord", {buffer, c.u, c.v});
            D3D("vertex_colour", {buffer, double(c.colour), 1});
            D3D("vertex_position_3d", {buffer, c.x, c.y, 0});
        }
        D3D("vertex_end", {buffer});
        return buffer;
    };
    const double strip =
        fill({{0, 0, 8, 8, 0xFFFFFF}, {2, 0, 72, 8, 0x8080FF}, {0, 2, 8, 88, 0xFF8080}, {2, 2, 72, 88, 0xFFFFFF}});
    const double list = fill({{0, 0, 84, 16, 0x80FF80}, {1, 0, 120, 16, 0x80FF80}, {0.5, 1, 102, 80, 0xFFFFFF}});
    EXPECT_EQ(D3D("vertex_get_number", {strip}), 4.0);
    D3D("vertex_freeze", {list});
    D3D("vertex_submit", {strip, 5, double(texture)});
    D3D("vertex_submit", {list, 4, double(texture)});
    GR_Batch_Flush();
    ExpectGolden("vertex_buffer_user_format");
    D3D("vertex_delete_buffer", {strip});
    D3D("vertex_delete_buffer", {list});
    D3D("vertex_format_delete", {format});
    GR_Texture_SetRepeatAll(false);
}

} // namespace
