// The recording device keeps calls and the state in force at each draw, and its resources
// behave like a real device's memory.
#include "gfx/device/Device_Factory.h"
#include "gfx/device/recording/Recording_Device.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gfx;

namespace {
// Three floats and a packed colour make 16 bytes, the stride of kFvfPositionColour, so
// sizeof(Vertex16) can be passed as the stride and recorded bytes can be compared or copied
// straight into it.
struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
} // namespace

TEST(RecordingDevice, DrawsKeepKindCountTextureStatesAndVertices) {
    RecordingDevice device;
    DeviceTexture* texture = device.CreateTexture(4, 4, 1, false, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    ASSERT_NE(texture, nullptr);
    device.SetTexture(0, texture);
    device.SetRenderState(RenderState::AlphaBlendEnable, 1);
    device.SetRenderState(RenderState::SourceBlend, uint32_t(BlendFactor::SourceAlpha));
    device.SetSamplerState(0, SamplerState::MagFilter, uint32_t(TextureFilter::Linear));
    device.SetFvf(kFvfPositionColour);
    const Vertex16 strip[4] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}, {1, 1, 0, 4}};
    // A strip of 2 triangles uses 2 + 2 = 4 vertices, so the record should hold the whole 64-byte
    // array.
    ASSERT_TRUE(device.DrawPrimitiveUp(PrimitiveKind::TriangleStrip, 2, strip, sizeof(Vertex16)));
    // State is changed after the first draw on purpose. The first record must still show blending
    // on and the texture set, which holds only if a draw takes a copy of the state and does not
    // refer to the device's current one.
    device.SetRenderState(RenderState::AlphaBlendEnable, 0);
    device.SetTexture(0, nullptr);
    // One line reads two vertices, so just the first half of the array belongs to this draw.
    ASSERT_TRUE(device.DrawPrimitiveUp(PrimitiveKind::LineList, 1, strip, sizeof(Vertex16)));

    ASSERT_EQ(device.Draws().size(), 2u);
    const RecordedDraw& first = device.Draws()[0];
    EXPECT_EQ(first.kind, PrimitiveKind::TriangleStrip);
    EXPECT_EQ(first.primitiveCount, 2);
    EXPECT_EQ(first.vertexCount, 4);
    EXPECT_EQ(first.texture, texture);
    EXPECT_EQ(first.fvf, kFvfPositionColour);
    EXPECT_EQ(first.renderStates[int32_t(RenderState::AlphaBlendEnable)], 1u);
    EXPECT_EQ(first.renderStates[int32_t(RenderState::SourceBlend)], uint32_t(BlendFactor::SourceAlpha));
    EXPECT_EQ(first.samplerStates[0][int32_t(SamplerState::MagFilter)], uint32_t(TextureFilter::Linear));
    ASSERT_EQ(first.vertices.size(), sizeof strip);
    EXPECT_EQ(std::memcmp(first.vertices.data(), strip, sizeof strip), 0);
    const RecordedDraw& second = device.Draws()[1];
    EXPECT_EQ(second.kind, PrimitiveKind::LineList);
    EXPECT_EQ(second.vertexCount, 2);
    EXPECT_EQ(second.texture, nullptr);
    EXPECT_EQ(second.renderStates[int32_t(RenderState::AlphaBlendEnable)], 0u);

    // Two render states were set before the first draw and one after it; the sampler state is not
    // counted under this kind.
    EXPECT_EQ(device.CountCalls(RecordedCallKind::SetRenderState), 3);
    EXPECT_EQ(device.CountCalls(RecordedCallKind::DrawPrimitiveUp), 2);
    // The texture was unset from the device above, so this drops the last reference. The recorded
    // draw still has the pointer, but merely as a value to compare: it does not keep the texture
    // alive, and must not be followed from here on.
    texture->Release();
    EXPECT_EQ(device.LiveObjects(), 2) << "only the device's own back buffer and depth surface remain";
}

TEST(RecordingDevice, PrimitiveCountsFollowTheKind) {
    // Left-over vertices are dropped: 3 vertices make one line of a list and 7 make two triangles.
    // Strips share vertices, so 6 make 6 - 2 = 4 triangles. With too few vertices for one
    // primitive the count is 0, as for a triangle fan of 2.
    struct Case {
        PrimitiveKind kind;
        int32_t vertices, primitives;
    } cases[] = {
        {PrimitiveKind::PointList, 5, 5},    {PrimitiveKind::LineList, 3, 1},     {PrimitiveKind::LineStrip, 4, 3},
        {PrimitiveKind::TriangleList, 2, 0}, {PrimitiveKind::TriangleList, 7, 2}, {PrimitiveKind::TriangleStrip, 6, 4},
        {PrimitiveKind::TriangleFan, 2, 0},
    };
    for (const Case& test : cases)
        EXPECT_EQ(PrimitiveCountFor(test.kind, test.vertices), test.primitives)
            << int(test.kind) << " " << test.vertices;
    // The strides add up from the parts: position 12 + colour 4 = 16, with texture coordinates 8
    // more = 24, with a normal 12 more = 36.
    EXPECT_EQ(FvfStride(kFvfPositionColour), 16);
    EXPECT_EQ(FvfStride(kFvfPositionColourTexture), 24);
    EXPECT_EQ(FvfStride(kFvfPositionNormalColourTexture), 36);
}

TEST(RecordingDevice, StreamDrawsCopyFromTheBufferAtItsOffsetAndRejectOverruns) {
    RecordingDevice device;
    DeviceVertexBuffer* buffer = device.CreateVertexBuffer(6 * 16, true, kFvfPositionColour, MemoryPool::Default);
    ASSERT_NE(buffer, nullptr);
    // Offset 0 with size 0 asks for the whole buffer; the loop below writes all six vertices
    // through the pointer.
    auto* vertices = static_cast<Vertex16*>(buffer->Lock(0, 0, kLockDiscard));
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(buffer->Lock(0, 0, kLockNone), nullptr) << "a locked buffer cannot be locked again";
    for (int i = 0; i < 6; ++i) vertices[i] = Vertex16{float(i), 0, 0, uint32_t(i)};
    ASSERT_TRUE(buffer->Unlock());
    device.SetFvf(kFvfPositionColour);
    // The stream starts 48 bytes in, so vertex 0 of a draw is vertex 3 of the buffer. That is why
    // the first recorded colour is 3.
    device.SetStreamSource(buffer, 3 * 16, 16);
    // Takes buffer vertices 3 to 5, bytes 48 to 96, which ends exactly at the buffer's end.
    // Starting one vertex later would need bytes up to 112, so the next draw is refused and leaves
    // no record.
    ASSERT_TRUE(device.DrawPrimitive(PrimitiveKind::TriangleList, 0, 1));
    EXPECT_FALSE(device.DrawPrimitive(PrimitiveKind::TriangleList, 1, 1));
    ASSERT_EQ(device.Draws().size(), 1u);
    Vertex16 firstDrawn;
    std::memcpy(&firstDrawn, device.Draws()[0].vertices.data(), sizeof firstDrawn);
    EXPECT_EQ(firstDrawn.colour, 3u);
    EXPECT_EQ(buffer->Lock(90, 16, kLockNone), nullptr) << "range past the end";
    device.FailVertexBufferLocks(true);
    // The range is valid and the buffer is unlocked, so the null comes from the failure switch
    // alone.
    EXPECT_EQ(buffer->Lock(0, 16, kLockNone), nullptr);
    // Unset before the release, so that the device is not left with a stream source that points at
    // a released buffer.
    device.SetStreamSource(nullptr, 0, 0);
    buffer->Release();
}

TEST(RecordingDevice, ClearFillsTheTargetWithinTheViewportAndReadsBack) {
    PresentParameters parameters;
    parameters.backBufferWidth = 8;
    parameters.backBufferHeight = 4;
    RecordingDevice device(parameters);
    DeviceSurface* backBuffer = device.GetBackBuffer();
    ASSERT_TRUE(device.Clear(kClearTarget, 0xFF102030u, 1.0f, 0));
    // Covers columns 2 and 3 of rows 1 and 2. The pixels checked below lie inside this square or
    // directly beside it, so a clear that is off by one shows up.
    device.SetViewport(Viewport{2, 1, 2, 2, 0.0f, 1.0f});
    ASSERT_TRUE(device.Clear(kClearTarget | kClearDepth, 0x80FF0000u, 1.0f, 0));
    uint8_t pixels[8 * 4 * 4];
    ASSERT_TRUE(device.ReadPixels(backBuffer, 0, 0, 8, 4, pixels));
    // Four bytes a pixel, in memory order blue, green, red, alpha: 0xFF102030 reads back as 0x30
    // at byte 0 and 0x10 at byte 2.
    auto at = [&](int x, int y) { return pixels + (y * 8 + x) * 4; };
    EXPECT_EQ(at(0, 0)[0], 0x30);
    EXPECT_EQ(at(0, 0)[2], 0x10);
    EXPECT_EQ(at(2, 1)[2], 0xFF);
    EXPECT_EQ(at(2, 1)[3], 0x80);
    EXPECT_EQ(at(4, 1)[2], 0x10);
    EXPECT_EQ(at(3, 2)[2], 0xFF) << "every row of the viewport";
    EXPECT_EQ(at(2, 3)[2], 0x10) << "no row below it";
    EXPECT_EQ(at(1, 2)[2], 0x10) << "no column left of it";
    // Columns 4 to 8 are asked for, but the last one is 7. The read is refused, not cut short.
    EXPECT_FALSE(device.ReadPixels(backBuffer, 4, 0, 5, 1, pixels)) << "beyond the surface";
    ASSERT_EQ(device.CountCalls(RecordedCallKind::Clear), 2);
    // For a clear, the second recorded argument is the colour.
    EXPECT_EQ(device.Calls().back().second, 0x80FF0000u);
    backBuffer->Release();
}

TEST(RecordingDevice, ARecordOfManyFramesStartsAfreshAtASceneOnceItIsLarge) {
    RecordingDevice device;
    device.SetFvf(kFvfPositionColour);
    const Vertex16 line[2] = {{0, 0, 0, 1}, {1, 1, 0, 2}};
    // A failing ASSERT in this lambda returns from the lambda and not from the test, so the size
    // checks below still run.
    auto frame = [&](size_t draws) {
        ASSERT_TRUE(device.BeginScene());
        for (size_t i = 0; i < draws; ++i)
            ASSERT_TRUE(device.DrawPrimitiveUp(PrimitiveKind::LineList, 1, line, sizeof(Vertex16)));
        ASSERT_TRUE(device.EndScene());
    };
    frame(3);
    frame(3);
    EXPECT_EQ(device.Draws().size(), 6u) << "a few frames are all kept";
    // The limit is looked at when a scene begins. This frame starts with 6 draws on record, so
    // they are kept, and the record may grow past the limit until the frame ends.
    frame(RecordingDevice::kRecordDrawLimit);
    EXPECT_EQ(device.Draws().size(), RecordingDevice::kRecordDrawLimit + 6);
    frame(2);
    EXPECT_EQ(device.Draws().size(), 2u) << "only the frame begun after the limit was passed";
    // The old record is dropped before the new scene's own call is added, so BeginScene comes
    // first and the SetFvf call from the start of the test is gone.
    EXPECT_EQ(device.Calls().front().kind, RecordedCallKind::BeginScene);
}

TEST(RecordingDevice, RenderTargetsAreReferencedWhileSetAndTextureLevelsCopy) {
    RecordingDevice device;
    DeviceTexture* target = device.CreateTexture(4, 4, 1, true, PixelFormat::A8R8G8B8, MemoryPool::Default);
    ASSERT_NE(target, nullptr);
    DeviceSurface* surface = target->GetSurfaceLevel(0);
    // GetRenderTarget hands out a reference that the caller must release. Holding it also lets the
    // test put the original target back at the end.
    DeviceSurface* saved = device.GetRenderTarget(0);
    ASSERT_TRUE(device.SetRenderTarget(0, surface));
    EXPECT_EQ(device.GetViewport().width, 4) << "setting a target resets the viewport";
    ASSERT_TRUE(device.Clear(kClearTarget, 0xFF00FF00u, 1.0f, 0));
    // With both of the test's references gone, the target lives on through the device's reference
    // alone.
    surface->Release();
    target->Release();
    EXPECT_GT(device.LiveObjects(), 2) << "the device still holds the target it draws into";
    DeviceTexture* copy = device.CreateTexture(2, 2, 1, false, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    DeviceSurface* copyLevel = copy->GetSurfaceLevel(0);
    DeviceSurface* current = device.GetRenderTarget(0);
    // Source and destination differ in size, 4x4 against 2x2, so this copy has to scale. The
    // source was cleared to green, which is byte 1 of a pixel.
    ASSERT_TRUE(device.StretchRect(current, copyLevel));
    LockedRect locked;
    ASSERT_TRUE(copy->Lock(0, nullptr, &locked, kLockReadOnly));
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[1], 0xFF);
    copy->Unlock(0);
    // Target 0 cannot be unset, and 4 is not a valid target index. Both calls must fail without
    // disturbing the current target.
    EXPECT_FALSE(device.SetRenderTarget(0, nullptr));
    EXPECT_FALSE(device.SetRenderTarget(4, saved));
    // The device lets go of the texture's surface here, and the release of current then drops the
    // last hold on it. Before that the live count could not come back to 2.
    ASSERT_TRUE(device.SetRenderTarget(0, saved));
    current->Release();
    copyLevel->Release();
    copy->Release();
    saved->Release();
    EXPECT_EQ(device.LiveObjects(), 2);
}

TEST(RecordingDevice, InjectedCreationFailuresAndSizeLimits) {
    DeviceCaps caps;
    caps.maxTextureWidth = 4096;
    caps.maxTextureHeight = 4096;
    RecordingDevice device({}, &caps);
    EXPECT_EQ(device.CreateTexture(5000, 16, 1, false, PixelFormat::A8R8G8B8, MemoryPool::Managed), nullptr);
    // The argument is a number of failures to inject: the next creation fails and the one after it
    // succeeds.
    device.FailTextureCreations(1);
    EXPECT_EQ(device.CreateTexture(16, 16, 1, false, PixelFormat::A8R8G8B8, MemoryPool::Managed), nullptr);
    DeviceTexture* texture = device.CreateTexture(16, 16, 0, false, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    ASSERT_NE(texture, nullptr);
    // The chain halves down to one pixel: 16, 8, 4, 2, 1.
    EXPECT_EQ(texture->Levels(), 5) << "0 levels asks for the full chain";
    texture->Release();
    device.FailVertexBufferCreations(1);
    EXPECT_EQ(device.CreateVertexBuffer(64, true, 0, MemoryPool::Default), nullptr);
}

TEST(DeviceFactory, HeadlessRunsRecord) {
    // With a null second argument the recording back end is chosen whichever value the first one
    // has.
    EXPECT_EQ(ChooseDeviceBackEnd(true, nullptr), DeviceBackEnd::Recording);
    EXPECT_EQ(ChooseDeviceBackEnd(false, nullptr), DeviceBackEnd::Recording);
    std::string error;
    GfxDevice* device = CreateGfxDevice(DeviceBackEnd::Recording, nullptr, PresentParameters{}, &error);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<RecordingDevice*>(device), nullptr);
    // The factory hands ownership to the caller.
    delete device;
    // Creating the OpenGL device with a null second argument fails with a null result and a
    // message, so callers must check the pointer.
    EXPECT_EQ(CreateGfxDevice(DeviceBackEnd::OpenGL, nullptr, PresentParameters{}, &error), nullptr);
    EXPECT_FALSE(error.empty());
}
