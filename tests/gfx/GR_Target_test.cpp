// The render-target stack and clears on the recording device.
#include "gfx/GR_Display.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"
#include "support/Gfx_Test_Support.h"

using namespace gfx;

namespace {
// The tests change render targets and clear inside an open scene, then check both the stack's own
// record and what the device was told. Push saves the bound targets, Set binds a surface to a slot
// and Pop brings the saved state back. Surfaces obtained from the device's getters are released by
// the test, and a texture is freed only once no slot refers to it. Calls are counted from after
// the scene has begun.
class TargetTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        ASSERT_TRUE(GR_BeginScene());
        m_device->ClearRecord();
    }
    void TearDown() override {
        // The scene is closed before the base fixture takes the device down.
        GR_EndScene();
        RecordingGraphics::TearDown();
    }
};
} // namespace

TEST_F(TargetTest, EightFramesAreSavedAndANinthIsRefused) {
    for (int32_t i = 0; i < kTargetStackFrames; ++i) ASSERT_TRUE(GR_Target_Push()) << i;
    // The refused push changes nothing, so the depth stays at 8.
    EXPECT_FALSE(GR_Target_Push());
    EXPECT_EQ(GR_Target_Depth(), 8);
    GR_Target_PopAll();
    EXPECT_EQ(GR_Target_Depth(), 0);
    EXPECT_FALSE(GR_Target_Pop());
}

TEST_F(TargetTest, PopRestoresTheSavedTargetAndRecord) {
    STexture* surface = GR_Tex_Create(16, 16, kTexOptionRenderTarget, kTexKindARGB32);
    ASSERT_NE(surface, nullptr);
    // This reference is held until the comparison after the pop and released only then.
    DeviceSurface* backBuffer = m_device->GetRenderTarget(0);
    ASSERT_TRUE(GR_Target_Push());
    ASSERT_TRUE(GR_Target_Set(0, surface));
    DeviceSurface* current = m_device->GetRenderTarget(0);
    EXPECT_EQ(current, surface->surface);
    current->Release();
    EXPECT_FALSE(GR_Target_Set(4, surface)) << "slot out of range";
    ASSERT_TRUE(GR_Target_Pop());
    current = m_device->GetRenderTarget(0);
    EXPECT_EQ(current, backBuffer);
    current->Release();
    backBuffer->Release();
    // A null record means that no texture is bound and the slot is back on the back buffer.
    EXPECT_EQ(GR_Target_Current(0), nullptr);
    GR_Tex_Free(surface);
}

TEST_F(TargetTest, ClearsSendTheDeviceColourAndNothingForNoFlags) {
    GR_Clear(0x00FF0000u | 0x80000000u, 1.0f, 0);
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::Clear), 0);
    GR_Clear(0x80FF0000u, 1.0f, 1); // script blue, alpha 128
    ASSERT_EQ(m_device->CountCalls(RecordedCallKind::Clear), 1);
    // Red and blue change places and alpha stays, so 0x80FF0000 is sent as 0x800000FF.
    EXPECT_EQ(m_device->Calls().back().second, 0x800000FFu);
    EXPECT_EQ(m_device->Calls().back().first, 1);
}

TEST_F(TargetTest, ManualClearOfDepthDrawsAQuadWithColourWritesOff) {
    // The switch is global, so it is turned off again straight after the one clear.
    g_Display.manualClears = true;
    GR_Clear(0x000000FFu, 0.5f, 2);
    g_Display.manualClears = false;
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::Clear), 0);
    ASSERT_EQ(m_device->Draws().size(), 1u);
    const RecordedDraw& quad = m_device->Draws()[0];
    EXPECT_EQ(quad.kind, PrimitiveKind::TriangleStrip);
    EXPECT_EQ(quad.renderStates[int32_t(RenderState::ColourWriteEnable)], 0u);
    EXPECT_EQ(quad.renderStates[int32_t(RenderState::DepthWriteEnable)], 1u);
    // With Always, depth values already stored cannot reject the quad, so it writes every pixel it
    // covers.
    EXPECT_EQ(quad.renderStates[int32_t(RenderState::DepthFunction)], uint32_t(CompareFunction::Always));
    EXPECT_EQ(quad.texture, nullptr);
    // Afterwards the states are back to what they were.
    EXPECT_EQ(m_device->GetRenderState(RenderState::ColourWriteEnable), 15u);
}

TEST_F(TargetTest, SceneEndPopsOneFrameAndDropsDeeperStacks) {
    STexture* surface = GR_Tex_Create(16, 16, kTexOptionRenderTarget, kTexKindARGB32);
    ASSERT_TRUE(GR_Target_Push());
    ASSERT_TRUE(GR_Target_Set(0, surface));
    GR_Target_SceneEnd();
    EXPECT_EQ(GR_Target_Depth(), 0);
    EXPECT_EQ(GR_Target_Current(0), nullptr) << "the one frame was restored";
    ASSERT_TRUE(GR_Target_Push());
    ASSERT_TRUE(GR_Target_Set(0, surface));
    ASSERT_TRUE(GR_Target_Push());
    // With two frames saved, neither is restored, so the surface stays bound. A single frame, as
    // above, is popped normally.
    GR_Target_SceneEnd();
    EXPECT_EQ(GR_Target_Depth(), 0);
    EXPECT_EQ(GR_Target_Current(0), surface) << "deeper stacks are dropped without restoring";
    // The surface is still in slot 0, so both the record and the device's target have to let go of
    // it before it is freed.
    GR_Target_Forget(surface);
    DeviceSurface* backBuffer = m_device->GetBackBuffer();
    m_device->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    GR_Tex_Free(surface);
}

TEST_F(TargetTest, ScreenPixelReadsSwapRedAndBlue) {
    GR_Clear(0x00336699u, 1.0f, 1);
    // The clear swaps red and blue on the way in and the read swaps them back, so the script
    // colour returns unchanged. A position outside the target reads as 0.
    EXPECT_EQ(GR_ScreenGetPixel(3, 3), 0x00336699u);
    EXPECT_EQ(GR_ScreenGetPixel(-1, 3), 0u);
}
