// The state record: dirty tracking, translation to device values, the state stack, setters.
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "support/Gfx_Test_Support.h"

#include <cstring>

using namespace gfx;

namespace {
// Sets engine states in the g_GPUState record and checks which of them reach the device, and as
// what values. Setters change the record and mark it dirty; GR_Batch_Flush or Apply then sends
// what differs from the device's values. Push and Pop save and bring back the recorded values.
// Fixture tests get a recording device ready made, while the last test builds its own in order to
// choose the device's capabilities.
class GPUStateTest : public gfx::test::RecordingGraphics {};

// Float states such as the fog range are stored in integer slots as their bit pattern, so expected
// values are converted the same way and compared exactly.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

TEST_F(GPUStateTest, OnlyChangedValuesReachTheDeviceAtApply) {
    g_GPUState.SetRenderState(kGPUCullMode, 2);
    g_GPUState.SetRenderState(kGPUAlphaTestRef, 40);
    g_GPUState.SetRenderState(kGPUAlphaTestRef, 0); // back to what the device has
    EXPECT_TRUE(g_GPUState.anyDirty);
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::SetRenderState), 0) << "nothing is sent before the flush";
    GR_Batch_Flush();
    // The one call is the cull mode. The alpha reference went to 40 and back to 0, so it has
    // nothing to send.
    ASSERT_EQ(m_device->CountCalls(RecordedCallKind::SetRenderState), 1);
    EXPECT_EQ(m_device->GetRenderState(RenderState::CullMode), uint32_t(CullMode::CounterClockwise));
    EXPECT_FALSE(g_GPUState.anyDirty);
    GR_Batch_Flush();
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::SetRenderState), 1) << "a second flush sends nothing";
}

TEST_F(GPUStateTest, EngineValuesTranslateToDeviceValues) {
    // Values without a translation fall back to a fixed one: source blend 40 becomes Zero and cull
    // mode 9 becomes None. The write mask keeps its low four bits, so 0x35 is sent as 5.
    struct Case {
        int32_t id, value;
        RenderState state;
        uint32_t sent;
    } cases[] = {
        {kGPUSrcBlend, 5, RenderState::SourceBlend, uint32_t(BlendFactor::SourceAlpha)},
        {kGPUSrcBlend, 40, RenderState::SourceBlend, uint32_t(BlendFactor::Zero)},
        {kGPUZFunc, 0, RenderState::DepthFunction, uint32_t(CompareFunction::Always)},
        {kGPUAlphaTestFunc, 7, RenderState::AlphaFunction, uint32_t(CompareFunction::GreaterEqual)},
        {kGPUCullMode, 1, RenderState::CullMode, uint32_t(CullMode::Clockwise)},
        {kGPUCullMode, 9, RenderState::CullMode, uint32_t(CullMode::None)},
        {kGPUFillMode, 2, RenderState::FillMode, uint32_t(FillMode::Wireframe)},
        {kGPUStencilPass, 12, RenderState::StencilPass, uint32_t(StencilOperation::Keep)},
        {kGPUColourWriteEnable, 0x35, RenderState::ColourWriteEnable, 5},
        {kGPUFogTableMode, 7, RenderState::FogTableMode, uint32_t(FogMode::Linear)},
    };
    for (const Case& test : cases) {
        g_GPUState.SetRenderState(test.id, test.value);
        // Applying inside the loop matters because some ids appear twice, and a later value would
        // otherwise replace the earlier one unsent.
        g_GPUState.Apply();
        EXPECT_EQ(m_device->GetRenderState(test.state), test.sent) << test.id << " = " << test.value;
    }
    // The game's interpolation and repeat options are off: point filtering and clamping.
    g_GPUState.SetSamplerState(2, kGPUMagFilter, 1);
    g_GPUState.SetSamplerState(2, kGPUAddressU, 0);
    g_GPUState.SetSamplerState(2, kGPUMaxAniso, 4);
    // Cleared after the setters and before Apply, so the count below covers this one Apply: the
    // filter and the U address.
    m_device->ClearRecord();
    g_GPUState.Apply();
    EXPECT_EQ(m_device->GetSamplerState(2, SamplerState::MagFilter), uint32_t(TextureFilter::Linear));
    EXPECT_EQ(m_device->GetSamplerState(2, SamplerState::AddressU), uint32_t(TextureAddress::Wrap));
    EXPECT_EQ(m_device->GetSamplerState(2, SamplerState::AddressV), uint32_t(TextureAddress::Clamp));
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::SetSamplerState), 2) << "anisotropy is kept, not sent";
    EXPECT_EQ(g_GPUState.GetSamplerState(2, kGPUMaxAniso), 4);
}

TEST_F(GPUStateTest, StackSavesThirtyTwoFramesAndUnderflowReloadsTheBottom) {
    for (int32_t frame = 0; frame < 33; ++frame) {
        g_GPUState.SetRenderState(kGPUAlphaTestRef, frame);
        g_GPUState.Push();
    }
    EXPECT_EQ(g_GPUState.stackCount, 32);
    // The first pop yields 31, not 32: the stack was full at the 33rd push, which saved nothing
    // and left the older sets in place.
    for (int32_t frame = 31; frame >= 0; --frame) {
        g_GPUState.Pop();
        EXPECT_EQ(g_GPUState.GetRenderState(kGPUAlphaTestRef), frame);
    }
    // A value that was never pushed, so a pop that did nothing would show as 99 instead of 0.
    g_GPUState.SetRenderState(kGPUAlphaTestRef, 99);
    g_GPUState.Pop(); // the 33rd pop restores the first saved set again
    EXPECT_EQ(g_GPUState.stackCount, 0);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUAlphaTestRef), 0);
    EXPECT_EQ(g_GPUState.GetRenderState(36), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(8, 0), 0);
}

TEST_F(GPUStateTest, SettersWriteTheirIds) {
    GR_SetBlendMode(3);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUSrcBlend), 1);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlend), 4);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlendAlpha), 4);
    GR_SetColourWriteEnable(true, false, true, true);
    // Red, green, blue and alpha are the bits 1, 2, 4 and 8; without green that is 1 + 4 + 8 = 13.
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUColourWriteEnable), 13);
    GR_SetCulling(true);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUCullMode), 2);
    GR_Texture_SetRepeatAll(true);
    EXPECT_EQ(g_GPUState.GetSamplerState(7, kGPUAddressV), 0);
    GR_Texture_SetInterpolationStage(3, false);
    EXPECT_EQ(g_GPUState.GetSamplerState(3, kGPUMinFilter), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(2, kGPUMinFilter), 0) << "the game's interpolation option was off";
}

TEST_F(GPUStateTest, FogRangeIsNormalisedForOrthographicProjections) {
    GR_SetFog(true, 0x0000FF, 1.0 + 31999.0 / 2, 32000.0 + 65536.0); // end wraps as a 16-bit value
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUFogEnable), 1);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUFogTableMode), 3);
    EXPECT_EQ(uint32_t(g_GPUState.GetRenderState(kGPUFogColour)), 0xFFFF0000u);
    // The start of 16000.5 loses its fraction and becomes 16000, about 0.5 of the range from 1 to
    // 32000. The end of 97536 wraps to 97536 - 65536 = 32000, which gives exactly 1.
    EXPECT_EQ(uint32_t(g_GPUState.GetRenderState(kGPUFogStart)), Bits((16000.0f - 1.0f) / 31999.0f));
    EXPECT_EQ(uint32_t(g_GPUState.GetRenderState(kGPUFogEnd)), Bits((32000.0f - 1.0f) / 31999.0f));
}

TEST(GPUStateNoFog, FogOnADeviceWithoutFogEndsOff) {
    g_Display = SDisplayState{};
    // Apart from the texture size the capabilities keep their defaults, which describe a device
    // without fog.
    DeviceCaps caps;
    caps.maxTextureWidth = caps.maxTextureHeight = 1024;
    g_Display.device = new RecordingDevice({}, &caps);
    g_GPUState.Init();
    GR_SetFog(true, 0, 0, 100);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUFogEnable), 0);
    EXPECT_FALSE(g_GPUSetters.fog);
    // This test made the device itself, so it deletes it and clears the global pointer, which
    // would otherwise dangle for the tests that follow.
    delete g_Display.device;
    g_Display.device = nullptr;
}
