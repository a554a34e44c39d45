// Shaders on the OpenGL device (SDL's offscreen driver on Mesa): the translated programs draw
// what their HLSL says, uploads reach exactly their member of the linked program, and the
// drawings match golden PNG images in tests/gfx/golden (support/Gfx_Golden.h).
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"
#include "support/Shader_Sources.h"

#include "builtins/Builtin_Draw.h"
#include "core/Error_Runtime.h"
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Light.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Transform.h"
#include "gfx/device/gl/GL_Shader.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace src = shader_sources;

// Draws small textured quads with translated HLSL programs into a 64 x 64 back buffer and checks
// the pixels read back. The fixture opens the GL device, or skips the test when it can't, and
// makes the texture the quads use. A test loads its shader chunk, makes shader 0 current through
// the script builtins, sets uniforms by handle and queues quads; Frame then flushes the batch and
// returns the pixels, which are compared at chosen points and with a golden image. The first test
// reads the linked program's uniforms back instead.
constexpr int32_t kShaderGLSize = 64;

class ShaderOnGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = gfx::test::OpenDrawingOnGL(kShaderGLSize, kShaderGLSize);
        if (!reason.empty()) GTEST_SKIP() << reason;
        // Lights are global state that the lights test changes, so TearDown puts this copy back.
        m_savedLights = g_Lights;
        // A 2 x 2 texture: red, green over blue, white.
        const uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        m_texture = GR_Texture_CreateFromPixels(2, 2, reinterpret_cast<const uint8_t*>(pixels), sizeof pixels);
        ASSERT_GE(m_texture, 0);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp has skipped, when there may be no device to
        // clean up.
        if (!g_Display.device) return;
        Shader_FreeAll();
        g_Lights = m_savedLights;
        gfx::test::CloseDrawingOnGL();
    }
    // A fatal assertion in here leaves only this helper, so the test body still goes on after a
    // failed load.
    void Load(const std::vector<gamefile::ShaderDef>& shaders) {
        ASSERT_TRUE(src::LoadShaderChunk(shaders, &m_image));
        for (int32_t i = 0; i < Shader_Count(); ++i)
            if (Shader_Exists(i)) {
                ASSERT_FALSE(Shader_Data(i)->failed) << Shader_Data(i)->error;
            }
    }
    double Call(const char* name, std::vector<RValue> args) {
        return TakeNumber(CallFromList(Shader_Builtins(), name, std::move(args)));
    }
    int32_t Uniform(int32_t shader, const char* name) {
        return int32_t(Call("shader_get_uniform", {make_real(shader), make_string(name)}));
    }
    // A size x size quad of the texture at (x, y) in the vertex colour (0xAARRGGBB).
    void Quad(float x, float y, float size, uint32_t colour = 0xFFFFFFFFu, STexture* texture = nullptr) {
        auto* v = static_cast<GR_QuadVertex*>(GR_Batch_Alloc(4, texture ? texture : GR_Texture_Get(m_texture), 24, 6));
        ASSERT_NE(v, nullptr);
        const float xs[6] = {x, x + size, x, x + size, x + size, x};
        const float ys[6] = {y, y, y + size, y, y + size, y + size};
        const float us[6] = {0, 1, 0, 1, 1, 0}, vs[6] = {0, 0, 1, 0, 1, 1};
        for (int i = 0; i < 6; ++i) v[i] = GR_QuadVertex{xs[i], ys[i], 0.0f, colour, us[i], vs[i]};
    }
    std::vector<uint8_t> Frame() {
        // Quads only wait in the batch until it is flushed, so reading first would miss them.
        GR_Batch_Flush();
        return gfx::test::ReadBackBufferRGBA(kShaderGLSize, kShaderGLSize);
    }
    static gfx::test::Pixel At(const std::vector<uint8_t>& rgba, int32_t x, int32_t y) {
        // Rows are packed without padding, four bytes a pixel: (6, 6) starts at byte (6 * 64 + 6)
        // * 4 = 1560.
        const uint8_t* p = &rgba[(size_t(y) * kShaderGLSize + size_t(x)) * 4];
        return {p[2], p[1], p[0], p[3]};
    }
    void Golden(const char* name, const std::vector<uint8_t>& rgba) {
        gfx::test::ExpectGoldenImage(std::filesystem::path(RUNNER_GOLDEN_DIR) / (std::string(name) + ".png"), rgba,
                                     kShaderGLSize, kShaderGLSize);
    }

    int32_t m_texture = -1;
    std::vector<uint8_t> m_image;
    SLightState m_savedLights;
};

// Allows a difference of 2 per channel, so a product such as 255 * 0.5 = 127.5 may round either
// way. Alpha is not compared.
void ShaderOnGL_ExpectColour(const gfx::test::Pixel& p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(p.r, r, 2) << what;
    EXPECT_NEAR(p.g, g, 2) << what;
    EXPECT_NEAR(p.b, b, 2) << what;
}

TEST_F(ShaderOnGLTest, EachUploadReachesOnlyItsMemberOfTheLinkedProgram) {
    Load({gamefile::ShaderDef::Hlsl("sh_registers", src::kRegistersVertex, src::kColourPixel)});
    Call("shader_set", {make_real(0)});
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float v[9] = {21, 22, 23, 24, 25, 26, 27, 28, 29};
    Call("shader_set_uniform_f", {make_real(Uniform(0, "a")), make_real(1.5)});
    // b is a single float, so the 99 and 98 are surplus; the checks on c1 below expect 2.5 alone.
    Call("shader_set_uniform_f", {make_real(Uniform(0, "b")), make_real(2.5), make_real(99), make_real(98)});
    ASSERT_TRUE(Shader_SetUniformMatrix(Uniform(0, "m"), 1, m));
    ASSERT_TRUE(Shader_SetUniformFArray(Uniform(0, "v"), v));
    Quad(0, 0, 8);
    Frame(); // the uploads reach the program at the draw
    auto* program = dynamic_cast<gfx::GLShaderProgram*>(g_Display.device->GetShader());
    ASSERT_NE(program, nullptr);
    auto read = [&](const char* name, int count) {
        // glGetUniformfv writes as many floats as the uniform's type holds, up to 16 for a 4 x 4
        // matrix, whatever count the caller wants. The buffer therefore has room for 16 and is cut
        // down afterwards. A name that isn't found leaves the -1 filler, which matches none of the
        // expected values.
        std::vector<float> out(16, -1.0f);
        const GLint location = glGetUniformLocation(program->Name(), name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0) glGetUniformfv(program->Name(), location, out.data());
        out.resize(size_t(count));
        return out;
    };
    EXPECT_EQ(read("vt_VertexGlobals0.c0", 1), std::vector<float>({1.5f}));
    EXPECT_EQ(read("vt_VertexGlobals0.c1", 1), std::vector<float>({2.5f}));
    // One register per matrix column: the GLSL matrix (the HLSL one turned around) holds the
    // registers transposed.
    std::vector<float> expected(16);
    // For c = 0 this picks m[0], m[4], m[8], m[12], so expected starts 1, 5, 9, 13.
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) expected[size_t(c * 4 + k)] = m[k * 4 + c];
    EXPECT_EQ(read("vt_VertexGlobals0.c2", 16), expected);
    EXPECT_EQ(read("vt_VertexGlobals0.c3[0]", 3), std::vector<float>({21, 22, 23}));
    // The nine floats given for v are packed by threes, so element 2 takes the seventh to ninth:
    // 27, 28, 29.
    EXPECT_EQ(read("vt_VertexGlobals0.c3[2]", 3), std::vector<float>({27, 28, 29}));
    // A matrix array too long for m stops at m's last register: v keeps its values.
    float two[32];
    std::memcpy(two, m, sizeof m);
    std::memcpy(two + 16, m, sizeof m);
    ASSERT_TRUE(Shader_SetUniformMatrix(Uniform(0, "m"), 2, two));
    // A second draw is needed, because the uniforms read below change only when something is
    // drawn.
    Quad(0, 0, 8);
    Frame();
    EXPECT_EQ(read("vt_VertexGlobals0.c3[0]", 3), std::vector<float>({21, 22, 23}));
    EXPECT_EQ(read("vt_VertexGlobals0.c1", 1), std::vector<float>({2.5f}));
}

TEST_F(ShaderOnGLTest, PassThroughDrawsExactlyWhatTheFixedFunctionPipelineDraws) {
    Load({gamefile::ShaderDef::Hlsl("sh_pass", src::kPassVertex, src::kPassPixel)});
    Quad(4, 4, 24);
    Quad(33, 5, 17, 0xC0FF8040u);
    const std::vector<uint8_t> fixed = Frame();
    // Wipes the first frame. Without this, a shader that drew nothing would leave the
    // fixed-function picture in place and still compare equal.
    GR_Clear(0x202020, 1.0f, 1);
    Call("shader_set", {make_real(0)});
    Quad(4, 4, 24);
    Quad(33, 5, 17, 0xC0FF8040u);
    const std::vector<uint8_t> shaded = Frame();
    Call("shader_reset", {});
    size_t differing = 0;
    // Counts differing bytes, so a failure prints one number and not two buffers of 16384 bytes.
    for (size_t i = 0; i < fixed.size(); ++i) differing += fixed[i] != shaded[i];
    EXPECT_EQ(differing, 0u);
    ShaderOnGL_ExpectColour(At(shaded, 6, 6), 255, 0, 0, "top-left texel");
    ShaderOnGL_ExpectColour(At(shaded, 26, 26), 255, 255, 255, "bottom-right texel");
    Golden("shader_pass", shaded);
}

TEST_F(ShaderOnGLTest, TintMultipliesByTheScriptColour) {
    Load({gamefile::ShaderDef::Hlsl("sh_tint", src::kPassVertex, src::kTintPixel)});
    Call("shader_set", {make_real(0)});
    Call("shader_set_uniform_f",
         {make_real(Uniform(0, "tint")), make_real(1.0), make_real(0.5), make_real(0.25), make_real(1.0)});
    Quad(8, 8, 48);
    const std::vector<uint8_t> frame = Frame();
    ShaderOnGL_ExpectColour(At(frame, 12, 12), 255, 0, 0, "red texel");
    // White times the tint is 255, 127.5, 63.75, which rounds to 255, 128, 64. The red texel above
    // has no green or blue to scale, so it stays as it was.
    ShaderOnGL_ExpectColour(At(frame, 50, 50), 255, 128, 64, "white texel");
    Golden("shader_tint", frame);
}

TEST_F(ShaderOnGLTest, ASecondSamplerReadsTheTextureOfItsStage) {
    const char* pixel = R"(
sampler2D vt_BaseTexture;
sampler2D mask;
struct PixelInput { float4 colour : COLOR0; float2 uv : TEXCOORD0; };
float4 main(PixelInput input) : COLOR0 {
    return tex2D(vt_BaseTexture, input.uv) * tex2D(mask, float2(1.0 - input.uv.x, input.uv.y));
}
)";
    Load({gamefile::ShaderDef::Hlsl("sh_two", src::kPassVertex, pixel)});
    const uint32_t grey[1] = {0xFF808080u};
    const int32_t mask = GR_Texture_CreateFromPixels(1, 1, reinterpret_cast<const uint8_t*>(grey), 4);
    ASSERT_GE(mask, 0);
    const int32_t stage = int32_t(Call("shader_get_sampler_index", {make_real(0), make_string("mask")}));
    // The base texture is declared first and mask second, so mask gets stage 1.
    EXPECT_EQ(stage, 1);
    Call("shader_set", {make_real(0)});
    Call("texture_set_stage", {make_real(stage), make_real(mask)});
    Quad(8, 8, 48);
    const std::vector<uint8_t> frame = Frame();
    // 0x80 is 128, so a full channel times the grey gives 255 * 128 / 255 = 128. The mask has a
    // single texel, so the mirrored u coordinate in the shader doesn't change the result.
    ShaderOnGL_ExpectColour(At(frame, 12, 12), 128, 0, 0, "red times grey");
    ShaderOnGL_ExpectColour(At(frame, 50, 50), 128, 128, 128, "white times grey");
    Golden("shader_second_sampler", frame);
    // Takes the mask off its stage before it is freed, so the stage isn't left naming a texture
    // that is gone.
    Call("texture_set_stage", {make_real(stage), make_real(-1)});
    GR_Texture_Free(mask);
}

TEST_F(ShaderOnGLTest, AUniformMatrixMovesTheDrawing) {
    const char* vertex = R"(
struct VertexInput { float4 position : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
struct VertexOutput { float4 position : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
float4x4 vt_Matrices[5];
float4x4 move;
VertexOutput main(VertexInput input) {
    VertexOutput output;
    output.position = mul(vt_Matrices[1], mul(vt_Matrices[0], mul(move, input.position)));
    output.colour = input.colour;
    output.uv = input.uv;
    return output;
}
)";
    Load({gamefile::ShaderDef::Hlsl("sh_move", vertex, src::kPassPixel)});
    Call("shader_set", {make_real(0)});
    // The builtin is given just a handle and takes its values from the current world matrix, so
    // the translation is placed there first. It sits in row 3: 32 to the right and 16 down.
    gfx::DeviceMatrix world = gfx::DeviceMatrix::Identity();
    world.m[3][0] = 32.0f;
    world.m[3][1] = 16.0f;
    GR_Matrix_Set(kMatrixWorld, world);
    Call("shader_set_uniform_matrix", {make_real(Uniform(0, "move"))});
    // Back to identity before the quad is drawn, so that the uniform alone moves it and the world
    // matrix doesn't add a second shift.
    GR_Matrix_Set(kMatrixWorld, gfx::DeviceMatrix::Identity());
    Quad(0, 0, 16);
    const std::vector<uint8_t> frame = Frame();
    // The quad now covers x 32 to 47 and y 16 to 31 with texels 8 pixels wide, so (34, 18) lies in
    // the red one.
    ShaderOnGL_ExpectColour(At(frame, 34, 18), 255, 0, 0, "moved top-left texel");
    ShaderOnGL_ExpectColour(At(frame, 4, 4), 0x20, 0x20, 0x20, "nothing left where the quad was");
    Golden("shader_matrix_translation", frame);
}

TEST_F(ShaderOnGLTest, EngineLightsReachTheirUniforms) {
    const char* vertex = R"(
struct VertexInput { float4 position : POSITION; float4 colour : COLOR0; };
struct VertexOutput { float4 position : POSITION; float4 colour : COLOR0; };
float4x4 vt_Matrices[5];
float4 vt_Lights_Colour[8];
float4 vt_AmbientColour;
bool vt_LightingEnabled;
VertexOutput main(VertexInput input) {
    VertexOutput output;
    output.position = mul(vt_Matrices[4], input.position);
    float3 lit = vt_AmbientColour.rgb;
    if (vt_LightingEnabled) lit += vt_Lights_Colour[0].rgb + vt_Lights_Colour[3].rgb;
    output.colour = float4(lit, 1.0);
    return output;
}
)";
    Load({gamefile::ShaderDef::Hlsl("sh_lights", vertex, src::kColourPixel)});
    // Light colours carry red in the lowest byte, unlike the 0xAARRGGBB vertex colours.
    Light_SetAmbient(0x000040);                // red 0x40
    Light_SetPoint(0, 0, 0, 0, 100, 0x008000); // green 0x80, on
    Light_SetEnabled(0, true);
    Light_SetPoint(3, 0, 0, 0, 100, 0xFF0000); // blue, off
    // The shader adds light 3 without asking whether it is on, so the expected blue of 0 holds
    // only if a disabled light reaches the uniform as black.
    Light_SetEnabled(3, false);
    Light_SetLighting(true);
    Call("shader_set", {make_real(0)});
    Quad(0, 0, 32);
    // Both quads are read back in one frame, so the first must be drawn with the lighting values
    // from before this switch; otherwise the left half would show ambient only.
    Light_SetLighting(false);
    Call("shader_reset", {});
    Call("shader_set", {make_real(0)});
    Quad(32, 0, 32);
    const std::vector<uint8_t> frame = Frame();
    ShaderOnGL_ExpectColour(At(frame, 16, 16), 0x40, 0x80, 0, "ambient and the enabled light");
    ShaderOnGL_ExpectColour(At(frame, 48, 16), 0x40, 0, 0, "lighting off: ambient only");
    Golden("shader_lights", frame);
}

TEST_F(ShaderOnGLTest, DrawingIntoASurfaceKeepsItsOrientation) {
    Load({gamefile::ShaderDef::Hlsl("sh_tint", src::kPassVertex, src::kTintPixel)});
    const int32_t surface = GR_Surface_Create(32, 32, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_Clear(0x000000, 1.0f, 1);
    Call("shader_set", {make_real(0)});
    Call("shader_set_uniform_f",
         {make_real(Uniform(0, "tint")), make_real(0.5), make_real(1.0), make_real(1.0), make_real(1.0)});
    Quad(0, 0, 32);
    // Draws the waiting quad while the surface is still the target.
    GR_Batch_Flush();
    ASSERT_TRUE(GR_Surface_ResetTarget());
    // The surface is drawn without the shader. Tinting it a second time would bring red down from
    // 128 to 64.
    Call("shader_reset", {});
    ASSERT_TRUE(GR_Surface_Draw(surface, 16, 16));
    const std::vector<uint8_t> frame = Frame();
    // The surface lies at 16 to 47 both ways with texels 16 pixels wide, so (20, 20) is in its
    // top-left texel. An upside-down surface would show blue here and red at (20, 44).
    ShaderOnGL_ExpectColour(At(frame, 20, 20), 128, 0, 0, "top-left: red at half");
    ShaderOnGL_ExpectColour(At(frame, 44, 20), 0, 255, 0, "top-right: green");
    ShaderOnGL_ExpectColour(At(frame, 20, 44), 0, 0, 255, "bottom-left: blue");
    Golden("shader_surface", frame);
    // Freed only after Frame has flushed the batch, since the queued draw reads from the surface.
    GR_Surface_Free(surface, true);
}

} // namespace
