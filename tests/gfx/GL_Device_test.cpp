// Pixels drawn by the OpenGL device on Mesa's software renderer, read back and compared.
#include "gfx/device/gl/GL_Device.h"
#include "support/Gfx_Test_Support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

// Width and height of the window's back buffer. The tests give vertices in pixels, so 64 in a
// vertex is the right or bottom edge.
constexpr int32_t kSize = 64;

// Gives each test a fresh device with a scene begun on a black back buffer. Tests set the states
// they need on top of the device's defaults, draw, and compare what ReadBack returns; nothing
// carries over to the next test because TearDown closes the device.
class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves the test body out, but googletest still calls TearDown, so Close also
        // runs after a failed Open, with m_device still null.
        if (!m_gl.Open(kSize, kSize)) GTEST_SKIP() << "no OpenGL 3.3 context: " << m_gl.reason;
        m_device = m_gl.device;
        // Vertices can then be written in pixels with y growing downwards. Lighting is off so that
        // the vertex colours reach the screen as given.
        m_device->SetTransform(TransformKind::Projection, PixelProjection(kSize, kSize));
        m_device->SetRenderState(RenderState::DepthEnable, 0);
        m_device->SetRenderState(RenderState::Lighting, 0);
        ASSERT_TRUE(m_device->BeginScene());
        ASSERT_TRUE(m_device->Clear(kClearTarget | kClearDepth, 0xFF000000u, 1.0f, 0));
    }
    void TearDown() override { m_gl.Close(); }

    // Returns four bytes a pixel, rows from the top. Null means the back buffer. The failure check
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value; a failed
    // read therefore still returns a buffer of the full size.
    std::vector<uint8_t> ReadBack(DeviceSurface* surface = nullptr) {
        DeviceSurface* from = surface ? surface : m_device->GetBackBuffer();
        std::vector<uint8_t> pixels(size_t(from->Width()) * size_t(from->Height()) * 4u);
        EXPECT_TRUE(m_device->ReadPixels(from, 0, 0, from->Width(), from->Height(), pixels.data()));
        // GetBackBuffer hands out a reference that has to be given back; a surface passed in stays
        // the caller's.
        if (!surface) from->Release();
        return pixels;
    }

    GLFixture m_gl;
    // Borrowed from m_gl, so no test releases it.
    GfxDevice* m_device = nullptr;
};

// `width` is that of the picture read, which is 32 or 96 in some tests, and it sets where each row
// begins. The default tolerance of 3 leaves room for rounding in blending and filtering; 0 asks
// for the exact colour.
void ExpectPixel(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y, int r, int g, int b,
                 int tolerance = 3) {
    Pixel p = PixelAt(pixels.data(), width, x, y);
    EXPECT_NEAR(p.r, r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(p.g, g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(p.b, b, tolerance) << "blue at " << x << "," << y;
}

} // namespace

TEST_F(GLDeviceTest, FilledTriangleIsDrawnAndCounterClockwiseOnesAreCulled) {
    // With y downwards these corners run clockwise, the order that the default cull mode keeps.
    // The two triangles do not overlap: the first lies where x + y is below 64, the second where
    // it is above 70.
    const ColourVertex clockwise[3] = {{4, 4, 0, 0xFF00FF00u}, {60, 4, 0, 0xFF00FF00u}, {4, 60, 0, 0xFF00FF00u}};
    const ColourVertex counterClockwise[3] = {
        {60, 60, 0, 0xFFFF0000u}, {60, 10, 0, 0xFFFF0000u}, {10, 60, 0, 0xFFFF0000u}};
    m_device->SetFvf(kFvfPositionColour);
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, clockwise, sizeof(ColourVertex)));
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, counterClockwise, sizeof(ColourVertex)));
    auto pixels = ReadBack();
    ExpectPixel(pixels, kSize, 10, 10, 0, 255, 0);
    ExpectPixel(pixels, kSize, 6, 50, 0, 255, 0);
    ExpectPixel(pixels, kSize, 50, 6, 0, 255, 0);
    ExpectPixel(pixels, kSize, 55, 55, 0, 0, 0); // the culled triangle left the background
    ExpectPixel(pixels, kSize, 40, 40, 0, 0, 0);

    // The same vertices appear once culling is off, so it was their winding that kept them away
    // before.
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, counterClockwise, sizeof(ColourVertex)));
    ExpectPixel(ReadBack(), kSize, 55, 55, 255, 0, 0);
}

namespace {

// Texture contents read back through the texture's own level.
std::vector<uint8_t> TextureBytes(GfxDevice* device, DeviceTexture* texture) {
    // The level is a reference of its own and is released apart from the texture.
    DeviceSurface* level = texture->GetSurfaceLevel(0);
    std::vector<uint8_t> pixels(size_t(texture->Width()) * size_t(texture->Height()) * 4u);
    EXPECT_TRUE(device->ReadPixels(level, 0, 0, texture->Width(), texture->Height(), pixels.data()));
    level->Release();
    return pixels;
}

} // namespace

TEST_F(GLDeviceTest, UploadsTakeRowsWithAPitchAndLocksWriteOnlyTheirArea) {
    // Small textures lock through a kept buffer, a 512 x 512 one (a megabyte) through mapped memory.
    for (int32_t width : {5, 512}) {
        // Rows are eight bytes further apart than their pixels need. Were the pitch ignored, row 1
        // would start in the padding of row 0 and the pattern would shift.
        const int32_t height = width == 5 ? 3 : 512, pitch = width * 4 + 8;
        DeviceTexture* texture =
            m_device->CreateTexture(width, height, 1, false, PixelFormat::A8R8G8B8, MemoryPool::Managed);
        ASSERT_NE(texture, nullptr);
        std::vector<uint8_t> rows(size_t(pitch) * size_t(height), 0xEE); // the padding must not be taken
        std::vector<uint8_t> expected(size_t(width) * size_t(height) * 4u);
        // Fills the source and the expected picture together, each with its own row distance.
        // Neighbouring rows differ by 13 at the same x, so a row taken from the wrong place shows:
        // byte 2 of row 1 is 14 + 13 = 27.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width * 4; ++x)
                expected[size_t(y) * size_t(width) * 4u + size_t(x)] = rows[size_t(y) * size_t(pitch) + size_t(x)] =
                    uint8_t(x * 7 + y * 13);
        ASSERT_TRUE(texture->Upload(0, rows.data(), pitch));
        EXPECT_EQ(TextureBytes(m_device, texture), expected) << width;

        // A lock of a rectangle changes that rectangle only, whatever the lock memory held before.
        const Rect area{1, 1, 3, 3};
        LockedRect locked;
        ASSERT_TRUE(texture->Lock(0, &area, &locked, kLockNone));
        EXPECT_GE(locked.pitch, 8);
        // The locked bits start at the rectangle's own corner, not at the level's. The rows get
        // 0x40 and 0x41 so that swapped rows would show, and they are stepped by the returned
        // pitch, which may be more than eight.
        for (int32_t y = 0; y < 2; ++y) std::memset(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, 0x40 + y, 8);
        ASSERT_TRUE(texture->Unlock(0));
        // The same two rows in the expected picture, now counted from the level's corner: for
        // width 5, row 1 begins at (5 + 1) * 4 = byte 24.
        for (int32_t y = 1; y < 3; ++y) std::memset(&expected[(size_t(y) * size_t(width) + 1) * 4u], 0x40 + y - 1, 8);
        EXPECT_EQ(TextureBytes(m_device, texture), expected) << width;

        // A whole-level lock hands out memory for the whole level again after the mapped one went back.
        ASSERT_TRUE(texture->Lock(0, nullptr, &locked, kLockDiscard));
        EXPECT_EQ(locked.pitch, width * 4);
        // Writes the level from end to end, so the comparison does not depend on what the
        // discarded memory held.
        for (int32_t y = 0; y < height; ++y)
            std::memset(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch), 0x11,
                        size_t(width) * 4u);
        ASSERT_TRUE(texture->Unlock(0));
        EXPECT_EQ(TextureBytes(m_device, texture), std::vector<uint8_t>(expected.size(), 0x11)) << width;
        texture->Release();
    }
}

TEST_F(GLDeviceTest, TexturedAlphaBlendedRotatedQuad) {
    // 2 x 2 texture: red, green / blue, half-transparent white (bytes B, G, R, A).
    DeviceTexture* texture = m_device->CreateTexture(2, 2, 1, false, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    ASSERT_NE(texture, nullptr);
    LockedRect locked;
    ASSERT_TRUE(texture->Lock(0, nullptr, &locked, kLockNone));
    const uint8_t rows[2][8] = {{0, 0, 255, 255, 0, 255, 0, 255}, {255, 0, 0, 255, 255, 255, 255, 128}};
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, rows[y], 8);
    ASSERT_TRUE(texture->Unlock(0));

    m_device->SetTexture(0, texture);
    // Modulate multiplies texel and vertex colour. The vertices are opaque white, so the texels
    // come through unchanged, alpha included.
    m_device->SetTextureCombine(0, TextureCombine::Modulate);
    m_device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    m_device->SetRenderState(RenderState::SourceBlend, uint32_t(BlendFactor::SourceAlpha));
    // The usual mix: source * alpha + destination * (1 - alpha). White with alpha 128 over black
    // gives 255 * 128 / 255 = 128, the grey expected below.
    m_device->SetRenderState(RenderState::DestinationBlend, uint32_t(BlendFactor::InverseSourceAlpha));
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));

    // A 32 x 32 quad centred at (32, 32), turned by 30 degrees, as a strip.
    const float angle = 30.0f * 3.14159265f / 180.0f, c = std::cos(angle), s = std::sin(angle);
    // Turns a point about the quad's centre, then moves it to (32, 32). Corners are given in the
    // quad's own coordinates, -16 to 16.
    auto place = [&](float x, float y, float u, float v) {
        return TexturedVertex{32.0f + x * c - y * s, 32.0f + x * s + y * c, 0.0f, 0xFFFFFFFFu, u, v};
    };
    // Strip order zigzags: top left, top right, bottom left, bottom right. Four vertices then make
    // two triangles that share the diagonal.
    const TexturedVertex quad[4] = {place(-16, -16, 0, 0), place(16, -16, 1, 0), place(-16, 16, 0, 1),
                                    place(16, 16, 1, 1)};
    m_device->SetFvf(kFvfPositionColourTexture);
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleStrip, 2, quad, sizeof(TexturedVertex)));
    auto pixels = ReadBack();

    // Samples go through the same turn as the corners, so the table can name places in the
    // unturned quad. Each texel covers 16 x 16 units, which puts (-8, -8) at the middle of the
    // first one; it lands on pixel (29, 21).
    auto at = [&](float x, float y) {
        return std::pair<int32_t, int32_t>{int32_t(32.0f + x * c - y * s), int32_t(32.0f + x * s + y * c)};
    };
    struct Case {
        float x, y;
        int r, g, b;
    } cases[] = {
        {-8, -8, 255, 0, 0},   // top-left texel
        {8, -8, 0, 255, 0},    // top-right
        {-8, 8, 0, 0, 255},    // bottom-left
        {8, 8, 128, 128, 128}, // half-transparent white over black
        {-22, 0, 0, 0, 0},     // outside the turned quad
    };
    for (const Case& test : cases) {
        auto [x, y] = at(test.x, test.y);
        ExpectPixel(pixels, kSize, x, y, test.r, test.g, test.b);
    }
    ExpectPixel(pixels, kSize, 2, 2, 0, 0, 0);
    // Unbound before the release, so the device is not left pointing at a texture the test has
    // given up.
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, AlphaTestDiscardsFragmentsBelowTheReference) {
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device->SetRenderState(RenderState::AlphaTestEnable, 1);
    m_device->SetRenderState(RenderState::AlphaFunction, uint32_t(CompareFunction::Greater));
    m_device->SetRenderState(RenderState::AlphaReference, 100);
    // Alpha 0x40 is 64 and fails "greater than 100"; the 0xC0 of the other triangle is 192 and
    // passes. The two cover opposite halves of the target, so each has a pixel of its own to
    // check. The green arrives at its full 255: alpha decides here whether a pixel is written, not
    // how strongly.
    const ColourVertex faint[3] = {{0, 0, 0, 0x40FF0000u}, {64, 0, 0, 0x40FF0000u}, {0, 64, 0, 0x40FF0000u}};
    const ColourVertex solid[3] = {{64, 64, 0, 0xC000FF00u}, {64, 0, 0, 0xC000FF00u}, {0, 64, 0, 0xC000FF00u}};
    m_device->SetFvf(kFvfPositionColour);
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, faint, sizeof(ColourVertex)));
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, solid, sizeof(ColourVertex)));
    auto pixels = ReadBack();
    ExpectPixel(pixels, kSize, 8, 8, 0, 0, 0);
    ExpectPixel(pixels, kSize, 56, 56, 0, 255, 0);
}

TEST_F(GLDeviceTest, RenderTargetIsDrawnIntoThenOntoTheBackBuffer) {
    DeviceTexture* target = m_device->CreateTexture(32, 32, 1, true, PixelFormat::A8R8G8B8, MemoryPool::Default);
    ASSERT_NE(target, nullptr);
    DeviceSurface* surface = target->GetSurfaceLevel(0);
    // Kept so that the back buffer can be made the target again later; like the surface, it is a
    // reference to release.
    DeviceSurface* backBuffer = m_device->GetRenderTarget(0);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(backBuffer, nullptr);

    // Into the target: red, with a blue triangle over its top-left half.
    ASSERT_TRUE(m_device->SetRenderTarget(0, surface));
    // The projection has to follow the target's size. With the 64-pixel one, a vertex at x = 32
    // would land half way across this 32-pixel target.
    m_device->SetTransform(TransformKind::Projection, PixelProjection(32, 32));
    ASSERT_TRUE(m_device->Clear(kClearTarget, 0xFFFF0000u, 1.0f, 0));
    const ColourVertex corner[3] = {{0, 0, 0, 0xFF0000FFu}, {32, 0, 0, 0xFF0000FFu}, {0, 32, 0, 0xFF0000FFu}};
    m_device->SetFvf(kFvfPositionColour);
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, corner, sizeof(ColourVertex)));
    auto inside = ReadBack(surface);
    ExpectPixel(inside, 32, 4, 4, 0, 0, 255);
    ExpectPixel(inside, 32, 28, 28, 255, 0, 0);

    // Then the target's texture over the whole back buffer.
    ASSERT_TRUE(m_device->SetRenderTarget(0, backBuffer));
    m_device->SetTransform(TransformKind::Projection, PixelProjection(kSize, kSize));
    m_device->SetTexture(0, target);
    const TexturedVertex screen[4] = {{0, 0, 0, 0xFFFFFFFFu, 0, 0},
                                      {64, 0, 0, 0xFFFFFFFFu, 1, 0},
                                      {0, 64, 0, 0xFFFFFFFFu, 0, 1},
                                      {64, 64, 0, 0xFFFFFFFFu, 1, 1}};
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device->SetFvf(kFvfPositionColourTexture);
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleStrip, 2, screen, sizeof(TexturedVertex)));
    auto pixels = ReadBack();
    ExpectPixel(pixels, kSize, 8, 8, 0, 0, 255);
    ExpectPixel(pixels, kSize, 56, 56, 255, 0, 0);
    // Catches a picture drawn upside down. This point samples the target near (28, 2), which is
    // blue; flipped, it would sample near (28, 29), which is red.
    ExpectPixel(pixels, kSize, 56, 4, 0, 0, 255);

    // A stretch copy of the back buffer into the target keeps the picture upright.
    ASSERT_TRUE(m_device->StretchRect(backBuffer, surface));
    auto copied = ReadBack(surface);
    // The copy halves the size, so this pixel comes from around (4, 4) of the back buffer and the
    // next from around (58, 58).
    ExpectPixel(copied, 32, 2, 2, 0, 0, 255);
    ExpectPixel(copied, 32, 29, 29, 255, 0, 0);

    m_device->SetTexture(0, nullptr);
    surface->Release();
    backBuffer->Release();
    target->Release();
}

TEST_F(GLDeviceTest, VertexBufferStreamDrawsFromItsOffset) {
    DeviceVertexBuffer* buffer = m_device->CreateVertexBuffer(6 * sizeof(ColourVertex), true, 0, MemoryPool::Default);
    ASSERT_NE(buffer, nullptr);
    auto* vertices = static_cast<ColourVertex*>(buffer->Lock(0, 0, kLockDiscard));
    ASSERT_NE(vertices, nullptr);
    // The first triangle, red at the top left, is there to be skipped; the second, blue at the
    // bottom right, is the one that the stream offset selects.
    const ColourVertex data[6] = {{0, 0, 0, 0xFFFF0000u},   {64, 0, 0, 0xFFFF0000u}, {0, 64, 0, 0xFFFF0000u},
                                  {64, 64, 0, 0xFF0000FFu}, {0, 64, 0, 0xFF0000FFu}, {64, 0, 0, 0xFF0000FFu}};
    std::memcpy(vertices, data, sizeof data);
    ASSERT_TRUE(buffer->Unlock());
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device->SetFvf(kFvfPositionColour);
    // The offset is in bytes and vertex numbers count from it, so vertex 0 of the draw is the
    // buffer's vertex 3.
    m_device->SetStreamSource(buffer, 3 * sizeof(ColourVertex), sizeof(ColourVertex));
    ASSERT_TRUE(m_device->DrawPrimitive(PrimitiveKind::TriangleList, 0, 1));
    // Starting one later needs the buffer's vertices 4, 5 and 6, but the last is 5. The draw must
    // refuse and report it.
    EXPECT_FALSE(m_device->DrawPrimitive(PrimitiveKind::TriangleList, 1, 1)) << "past the end of the buffer";
    auto pixels = ReadBack();
    ExpectPixel(pixels, kSize, 56, 56, 0, 0, 255);
    // Still black, so the red triangle ahead of the offset was not drawn.
    ExpectPixel(pixels, kSize, 4, 4, 0, 0, 0);
    m_device->SetStreamSource(nullptr, 0, 0);
    buffer->Release();
}

TEST_F(GLDeviceTest, LinearFogMixesTowardsTheFogColourByDepth) {
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device->SetRenderState(RenderState::FogEnable, 1);
    m_device->SetRenderState(RenderState::FogTableMode, uint32_t(FogMode::Linear));
    m_device->SetRenderState(RenderState::FogColour, 0xFFFF0000u);
    const float start = 0.0f, end = 1.0f;
    uint32_t bits;
    // Render states are 32-bit integers, and the fog limits travel in them as the bit pattern of a
    // float. A cast would store the number 1 for 1.0f, which read back as a float is almost zero.
    std::memcpy(&bits, &start, 4);
    m_device->SetRenderState(RenderState::FogStart, bits);
    std::memcpy(&bits, &end, 4);
    m_device->SetRenderState(RenderState::FogEnd, bits);
    // Depth 0 is at the fog's start, so this triangle stays white. The other one, at 0.5, is half
    // way to the end: it mixes white and red equally, so red stays 255 and green and blue fall to
    // about 128.
    const ColourVertex near[3] = {{0, 0, 0.0f, 0xFFFFFFFFu}, {32, 0, 0.0f, 0xFFFFFFFFu}, {0, 64, 0.0f, 0xFFFFFFFFu}};
    const ColourVertex middle[3] = {
        {64, 64, 0.5f, 0xFFFFFFFFu}, {64, 0, 0.5f, 0xFFFFFFFFu}, {32, 64, 0.5f, 0xFFFFFFFFu}};
    m_device->SetFvf(kFvfPositionColour);
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, near, sizeof(ColourVertex)));
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, middle, sizeof(ColourVertex)));
    auto pixels = ReadBack();
    ExpectPixel(pixels, kSize, 4, 8, 255, 255, 255);
    ExpectPixel(pixels, kSize, 60, 56, 255, 128, 128);
}

TEST_F(GLDeviceTest, ResetAfterAWindowResizeTakesTheNewBackBufferSize) {
    // The window takes its new size before the device is reset to match it.
    SDL_SetWindowSize(m_gl.window, 96, 48);
    PresentParameters parameters;
    parameters.backBufferWidth = 96;
    parameters.backBufferHeight = 48;
    ASSERT_TRUE(m_device->Reset(parameters));
    DeviceSurface* backBuffer = m_device->GetBackBuffer();
    EXPECT_EQ(backBuffer->Width(), 96);
    EXPECT_EQ(backBuffer->Height(), 48);
    // The viewport follows the new back buffer without being set. Other states fall back to their
    // defaults too, so whatever SetUp chose would have to be set again before drawing.
    EXPECT_EQ(m_device->GetViewport().width, 96);
    EXPECT_EQ(m_device->GetRenderState(RenderState::CullMode), uint32_t(CullMode::CounterClockwise))
        << "a reset puts every state back to its default";
    ASSERT_TRUE(m_device->Clear(kClearTarget, 0xFF00FF00u, 1.0f, 0));
    std::vector<uint8_t> pixels(96 * 48 * 4);
    ASSERT_TRUE(m_device->ReadPixels(backBuffer, 0, 0, 96, 48, pixels.data()));
    // The offscreen driver keeps its first surface size, so only the part both sizes share is read.
    ExpectPixel(pixels, 96, 60, 40, 0, 255, 0);
    backBuffer->Release();
}

// A clear of a texture target is handed to the driver late (when the target is used again): what
// is read, sampled or drawn with the shared depth buffer must still see it, in order.
TEST_F(GLDeviceTest, ClearsOfTextureTargetsShowWhereverTheyAreUsedNext) {
    DeviceTexture* first = m_device->CreateTexture(32, 32, 1, true, PixelFormat::A8R8G8B8, MemoryPool::Default);
    DeviceTexture* second = m_device->CreateTexture(32, 32, 1, true, PixelFormat::A8R8G8B8, MemoryPool::Default);
    // One depth surface serves both colour targets, so the order of their depth clears decides
    // whether a later draw passes.
    DeviceSurface* depth = m_device->CreateDepthStencilSurface(32, 32, PixelFormat::D24S8, 0);
    ASSERT_TRUE(first && second && depth);
    DeviceSurface* a = first->GetSurfaceLevel(0);
    DeviceSurface* b = second->GetSurfaceLevel(0);
    m_device->SetTransform(TransformKind::Projection, PixelProjection(32, 32));
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device->SetRenderState(RenderState::DepthEnable, 1);
    m_device->SetRenderState(RenderState::DepthFunction, uint32_t(CompareFunction::LessEqual));
    // Depth 0.5 lies between the two values the depth buffer is cleared to: under LessEqual it
    // passes against 1 and fails against 0.
    const ColourVertex half[3] = {{0, 0, 0.5f, 0xFFFFFFFFu}, {32, 0, 0.5f, 0xFFFFFFFFu}, {0, 32, 0.5f, 0xFFFFFFFFu}};

    // The shared depth at 1 (read back, so done); then A green with the depth at 0, and B drawn
    // without a depth clear: the depth test sees A's clear.
    ASSERT_TRUE(m_device->SetRenderTarget(0, b));
    ASSERT_TRUE(m_device->SetDepthStencilSurface(depth));
    ASSERT_TRUE(m_device->Clear(kClearDepth, 0xFF000000u, 1.0f, 0));
    ReadBack(b);
    ASSERT_TRUE(m_device->SetRenderTarget(0, a));
    ASSERT_TRUE(m_device->Clear(kClearTarget | kClearDepth, 0xFF00FF00u, 0.0f, 0));
    ASSERT_TRUE(m_device->SetRenderTarget(0, b));
    // Leaves out the depth flag, so the 0 that came with A's clear has to be in the shared buffer
    // by now. The triangle then fails and B stays red; were A's clear still waiting, the depth
    // would be 1 and the triangle would show white.
    ASSERT_TRUE(m_device->Clear(kClearTarget, 0xFFFF0000u, 1.0f, 0));
    m_device->SetFvf(kFvfPositionColour);
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, half, sizeof(ColourVertex)));
    ExpectPixel(ReadBack(b), 32, 4, 4, 255, 0, 0);
    ExpectPixel(ReadBack(a), 32, 28, 28, 0, 255, 0);

    // A blue, then B clears the shared depth again and draws: it passes, A keeps its colour, and
    // B sampling A sees A's clear.
    ASSERT_TRUE(m_device->SetRenderTarget(0, a));
    ASSERT_TRUE(m_device->Clear(kClearTarget | kClearDepth, 0xFF0000FFu, 0.0f, 0));
    ASSERT_TRUE(m_device->SetRenderTarget(0, b));
    // Now the order matters the other way round: depth 0 from A, then 1 from here. If A's clear
    // arrived after this one, the triangle would be rejected.
    ASSERT_TRUE(m_device->Clear(kClearTarget | kClearDepth, 0xFFFF0000u, 1.0f, 0));
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, half, sizeof(ColourVertex)));
    // The next triangle lies at depth 0 and is there to show what A holds, so the depth test is
    // switched off for it.
    m_device->SetRenderState(RenderState::DepthEnable, 0);
    m_device->SetTexture(0, first);
    const TexturedVertex corner[3] = {
        {16, 16, 0, 0xFFFFFFFFu, 0, 0}, {32, 16, 0, 0xFFFFFFFFu, 1, 0}, {16, 32, 0, 0xFFFFFFFFu, 0, 1}};
    m_device->SetFvf(kFvfPositionColourTexture);
    ASSERT_TRUE(m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 1, corner, sizeof(TexturedVertex)));
    m_device->SetTexture(0, nullptr);
    auto drawn = ReadBack(b);
    // One pixel for each layer of B: the white triangle, the corner sampled from A in blue, and
    // the red clear where neither was drawn.
    ExpectPixel(drawn, 32, 4, 4, 255, 255, 255);
    ExpectPixel(drawn, 32, 18, 18, 0, 0, 255);
    ExpectPixel(drawn, 32, 30, 30, 255, 0, 0);
    ExpectPixel(ReadBack(a), 32, 28, 28, 0, 0, 255);

    // This time A is cleared and its surface released with nothing having used it in between. The
    // switch to B has to cope with that, and B must keep its red.
    ASSERT_TRUE(m_device->SetRenderTarget(0, a));
    ASSERT_TRUE(m_device->Clear(kClearTarget, 0xFFFFFF00u, 1.0f, 0));
    a->Release(); // the held-back clear outlives no surface
    ASSERT_TRUE(m_device->SetRenderTarget(0, b));
    ExpectPixel(ReadBack(b), 32, 30, 30, 255, 0, 0);
    b->Release();
    depth->Release();
    first->Release();
    second->Release();
}

namespace {

// Six vertices a quad (corners 0, 1, 2, 2, 3, 0) for `quads` quads turned and overlapping one
// another, each corner of its own colour, half transparent; the last quad is a plain square of
// its own colour at the bottom right.
std::vector<TexturedVertex> GLDeviceTest_QuadVertices(int32_t quads) {
    std::vector<TexturedVertex> vertices;
    for (int32_t q = 0; q < quads; ++q) {
        // Centres stay within 8..47 across and 8..43 down, and half sizes run from 5 to 8, so the
        // quads crowd together and overlap. Their blending then depends on the order they are
        // drawn in. Quad 1, for example, is centred at (21, 15) with a half size of 6.
        const float cx = 8.0f + float((q * 13) % 40), cy = 8.0f + float((q * 7) % 36), half = 5.0f + float(q % 4);
        const float angle = 0.3f * float(q), c = std::cos(angle), s = std::sin(angle);
        const float xs[4] = {-half, half, half, -half}, ys[4] = {-half, -half, half, half};
        TexturedVertex corners[4];
        // Each corner gets one channel: blue, green, red, then blue again. The shift binds tighter
        // than the OR, so it moves the channel byte and leaves the alpha of 0x80 in place. Corner
        // 2 of quad 1 has 80 + 13 = 93, or 0x5D, giving 0x805D0000.
        for (int k = 0; k < 4; ++k)
            corners[k] = TexturedVertex{cx + xs[k] * c - ys[k] * s,
                                        cy + xs[k] * s + ys[k] * c,
                                        0.0f,
                                        0x80000000u | (uint32_t(40 * k + 13 * q) & 0xFFu) << (8 * (k % 3)),
                                        0.0f,
                                        0.0f};
        // Drawn last and opaque, so its colour is exact whatever lies beneath. If the end of the
        // list were dropped, the pixel checked at (56, 56) would show it.
        if (q == quads - 1) {
            const float square[4][2] = {{50, 50}, {62, 50}, {62, 62}, {50, 62}};
            for (int k = 0; k < 4; ++k)
                corners[k] = TexturedVertex{square[k][0], square[k][1], 0.0f, 0xFF20C040u, 0.0f, 0.0f};
        }
        for (int k : {0, 1, 2, 2, 3, 0}) vertices.push_back(corners[k]);
    }
    return vertices;
}

} // namespace

TEST_F(GLDeviceTest, QuadListDrawsExactlyWhatTheTriangleListDraws) {
    m_device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    m_device->SetRenderState(RenderState::SourceBlend, uint32_t(BlendFactor::SourceAlpha));
    m_device->SetRenderState(RenderState::DestinationBlend, uint32_t(BlendFactor::InverseSourceAlpha));
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device->SetFvf(kFvfPositionColourTexture);
    const int32_t stride = sizeof(TexturedVertex);
    // The offset and the first vertex both move the start, in bytes and in vertices. In the flat
    // case the two triangles of a quad start at corners 0 and 2, so the quad list must colour its
    // halves from those same corners.
    struct Case {
        int32_t quads;
        int32_t offsetBytes; // where the stream starts in the buffer (whole vertices or not)
        int32_t firstVertex;
        ShadeMode shade;
    } cases[] = {
        {1, 0, 0, ShadeMode::Gouraud},
        {12, 0, 0, ShadeMode::Gouraud},
        {12, 5 * stride, 0, ShadeMode::Gouraud},
        {12, 8, 6, ShadeMode::Gouraud},            // an offset of no whole vertex
        {12, 3 * stride, 12, ShadeMode::Flat},     // the first vertex of each triangle colours it
        {8193, 2 * stride, 0, ShadeMode::Gouraud}, // more quads than one indexed draw takes
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.quads << " quads from byte " << test.offsetBytes << ", vertex "
                                        << test.firstVertex);
        const std::vector<TexturedVertex> quads = GLDeviceTest_QuadVertices(test.quads);
        // The buffer ends exactly at the last vertex, which lets the last draw below overrun it by
        // starting just one vertex later.
        const int32_t bytes = test.offsetBytes + (test.firstVertex + int32_t(quads.size())) * stride;
        DeviceVertexBuffer* buffer = m_device->CreateVertexBuffer(bytes, true, 0, MemoryPool::Default);
        ASSERT_NE(buffer, nullptr);
        auto* target = static_cast<uint8_t*>(buffer->Lock(0, 0, kLockDiscard));
        ASSERT_NE(target, nullptr);
        // Zeroes what lies ahead of the quads, so a draw from the wrong start meets known bytes
        // instead of leftovers.
        std::memset(target, 0, size_t(bytes));
        std::memcpy(target + test.offsetBytes + test.firstVertex * stride, quads.data(),
                    quads.size() * sizeof quads[0]);
        ASSERT_TRUE(buffer->Unlock());
        m_device->SetRenderState(RenderState::ShadeMode, uint32_t(test.shade));
        m_device->SetStreamSource(buffer, test.offsetBytes, stride);

        ASSERT_TRUE(m_device->Clear(kClearTarget, 0xFF000000u, 1.0f, 0));
        ASSERT_TRUE(m_device->DrawPrimitive(PrimitiveKind::TriangleList, test.firstVertex, 2 * test.quads));
        const std::vector<uint8_t> triangles = ReadBack();
        // Both pictures have to start from the same black, because half-transparent quads mix with
        // what is already there.
        ASSERT_TRUE(m_device->Clear(kClearTarget, 0xFF000000u, 1.0f, 0));
        // Takes the same first vertex as the triangle draw, since the stream holds six vertices a
        // quad either way; the count is in quads, half the number of triangles.
        ASSERT_TRUE(m_device->DrawQuadList(test.firstVertex, test.quads));
        const std::vector<uint8_t> quadList = ReadBack();
        // The full pictures are compared byte for byte, with no tolerance.
        EXPECT_EQ(quadList, triangles);
        ExpectPixel(quadList, kSize, 56, 56, 0x20, 0xC0, 0x40, 0); // the last quad is drawn
        EXPECT_FALSE(m_device->DrawQuadList(test.firstVertex + 1, test.quads)) << "past the end of the buffer";
        m_device->SetStreamSource(nullptr, 0, 0);
        buffer->Release();
    }
    m_device->SetRenderState(RenderState::ShadeMode, uint32_t(ShadeMode::Gouraud));
}

namespace {

// One call's worth of quads, each covering the whole 64 x 64 target in one opaque colour.
std::vector<ColourVertex> GLDeviceTest_CoveringQuads(int32_t quads, uint32_t colour) {
    // Each quad hides the ones before it, so the colour left on the target tells which call was
    // drawn last.
    std::vector<ColourVertex> vertices;
    const float corners[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    for (int32_t q = 0; q < quads; ++q)
        for (int k : {0, 1, 2, 2, 3, 0}) vertices.push_back(ColourVertex{corners[k][0], corners[k][1], 0.0f, colour});
    return vertices;
}

uint32_t GLDeviceTest_CallColour(int32_t call) {
    // Red rises and green falls by 8 with each call, so neighbouring calls differ clearly. Call 29
    // gives red 232 and green 23. The colours repeat after 32 calls, when 32 * 8 = 256 wraps to 0.
    return 0xFF000000u | uint32_t(call * 8 & 0xFF) << 16 | uint32_t((255 - call * 8) & 0xFF) << 8 | 0x40u;
}

} // namespace

// On the software rasteriser the device flushes a target's drawing in parts while it is drawn:
// after 512 triangles, then after 1,024 more, 2,048 more and so on. The count starts again at a
// target switch (the switch itself flushed), the amounts at every frame. What is drawn stays as
// drawn, in order.
TEST_F(GLDeviceTest, ATargetsDrawingIsFlushedInGrowingPartsAndDrawnInOrder) {
    // The flush counters are reached through GLDevice, so the test needs the concrete type.
    auto* gl = dynamic_cast<GLDevice*>(m_device);
    ASSERT_NE(gl, nullptr);
    if (!gl->FlushesWhileDrawing()) GTEST_SKIP() << "not the software rasteriser: " << gl->Description();
    m_device->SetRenderState(RenderState::CullMode, uint32_t(CullMode::None));
    m_device->SetFvf(kFvfPositionColour);
    // Runs on through the whole test, so each call to the device has the next colour and
    // lastColour can work out the newest one.
    int32_t call = 0;
    // 100 quads (200 triangles) a call.
    auto draw = [&](int32_t calls) {
        for (int32_t n = 0; n < calls; ++n, ++call) {
            const std::vector<ColourVertex> quads = GLDeviceTest_CoveringQuads(100, GLDeviceTest_CallColour(call));
            // A failed ASSERT leaves this lambda, not the test around it.
            ASSERT_TRUE(
                m_device->DrawPrimitiveUp(PrimitiveKind::TriangleList, 200, quads.data(), sizeof(ColourVertex)));
        }
    };
    auto lastColour = [&](const std::vector<uint8_t>& pixels) {
        const uint32_t argb = GLDeviceTest_CallColour(call - 1);
        ExpectPixel(pixels, kSize, 31, 31, int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), 0);
    };
    // The counter is never reset here; each check compares it with an earlier reading.
    const int64_t before = gl->FlushesMadeWhileDrawing();
    // 6,000 triangles: flushes after 600 (the first 512 reached), 1,200 more and 2,200 more; the
    // last 2,000 wait for the next.
    draw(30);
    // The count is looked at once a call, so a limit is passed in steps of 200: 512 at call 3,
    // 1,024 more at call 9, 2,048 more at call 20. The last ten calls make 2,000, short of the
    // next limit of 4,096.
    EXPECT_EQ(gl->FlushesMadeWhileDrawing() - before, 3);
    lastColour(ReadBack());

    // A new frame starts again at 512.
    ASSERT_TRUE(m_device->Present());
    const int64_t framed = gl->FlushesMadeWhileDrawing();
    ASSERT_TRUE(m_device->Clear(kClearTarget, 0xFF000000u, 1.0f, 0));
    // Had the limit stayed at 4,096 this would make no flush either; the 600 triangles further
    // down, which do flush, show that it went back to 512.
    draw(2);
    EXPECT_EQ(gl->FlushesMadeWhileDrawing(), framed) << "400 triangles";

    // Another target counts from nothing: 400 more there make no flush, 600 do.
    DeviceTexture* texture = m_device->CreateTexture(kSize, kSize, 1, true, PixelFormat::A8R8G8B8, MemoryPool::Default);
    ASSERT_NE(texture, nullptr);
    DeviceSurface* surface = texture->GetSurfaceLevel(0);
    DeviceSurface* backBuffer = m_device->GetRenderTarget(0);
    ASSERT_TRUE(m_device->SetRenderTarget(0, surface));
    // The back buffer has 400 triangles of its own from before the switch. Counted together they
    // would be 800 and pass 512, so no flush here means the count began again.
    draw(2);
    EXPECT_EQ(gl->FlushesMadeWhileDrawing(), framed) << "400 triangles into the texture";
    draw(1);
    EXPECT_EQ(gl->FlushesMadeWhileDrawing(), framed + 1) << "600 triangles into the texture";
    // The texture shows the newest call, so flushing part way neither lost nor reordered a draw.
    lastColour(ReadBack(surface));
    // The back buffer becomes the target again before the texture's surface is released.
    ASSERT_TRUE(m_device->SetRenderTarget(0, backBuffer));
    surface->Release();
    backBuffer->Release();
    texture->Release();
}
