// Transform state, projections, the world-matrix stack and the frame steps.
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Transform.h"
#include "support/Gfx_Test_Support.h"

#include <cmath>

using namespace gfx;

namespace {
class TransformTest : public gfx::test::RecordingGraphics {};
} // namespace

TEST_F(TransformTest, WorldStackHoldsFiftyOneMatrices) {
    for (int i = 0; i < 51; ++i) ASSERT_TRUE(GR_Transform_StackPush()) << i;
    // The 52nd push is refused with false.
    EXPECT_FALSE(GR_Transform_StackPush());
    GR_Transform_StackClear();
    EXPECT_TRUE(GR_Transform_StackEmpty());
    EXPECT_FALSE(GR_Transform_StackPop());
    // The translation is saved, then overwritten by the identity, so the values checked below can
    // only come from the stack.
    GR_Transform_SetTranslation(5, 6, 7);
    ASSERT_TRUE(GR_Transform_StackPush());
    GR_Transform_SetIdentity();
    // StackTop loads the saved matrix but leaves it on the stack; that is why StackDiscard still
    // finds an entry and the stack is empty only after it.
    ASSERT_TRUE(GR_Transform_StackTop());
    // With row vectors the translation sits in the last row, so m[3][1] is y and m[3][2] is z.
    EXPECT_EQ(g_GRTransform.matrices[kMatrixWorld].m[3][1], 6.0f);
    EXPECT_EQ(m_device->GetTransform(TransformKind::World).m[3][2], 7.0f) << "the device has the world matrix";
    ASSERT_TRUE(GR_Transform_StackDiscard());
    EXPECT_TRUE(GR_Transform_StackEmpty());
}

TEST_F(TransformTest, WorldTransformsComposeInOrder) {
    GR_Transform_SetRotationZ(90.0f);
    // The Set functions replace the world matrix, while the Add functions apply a further step
    // after what is there. In the opposite order (1, 0) would move to (11, 0) first and then turn
    // to (0, -11).
    GR_Transform_AddTranslation(10.0f, 0.0f, 0.0f);
    float x = 1.0f, y = 0.0f, z = 0.0f;
    GR_Transform_Vertex(&x, &y, &z);
    // Rotated first (row vectors: (1,0) turns to (0,-1)), then moved.
    EXPECT_NEAR(x, 10.0f, 1e-5f);
    EXPECT_NEAR(y, -1.0f, 1e-5f);
    // Replaces the earlier matrix, translation included, so x comes out as 0 and not 10.
    GR_Transform_SetRotationAxis(0, 0, 1, 90.0f);
    x = 1.0f, y = 0.0f, z = 0.0f;
    GR_Transform_Vertex(&x, &y, &z);
    EXPECT_NEAR(y, -1.0f, 1e-5f) << "the axis form turns the same way as the single-axis one";
    EXPECT_NEAR(x, 0.0f, 1e-5f);
}

TEST_F(TransformTest, DepthIsClampedIn3DAndZeroIn2D) {
    GR_SetDepth(20000.0f);
    // In 2D the value is dropped, not clamped: 20000 gives 0. Once 3D is on, the same call gives
    // 16000.
    EXPECT_EQ(g_GRTransform.depth, 0.0f);
    GR_3D_SetEnabled(true);
    GR_SetDepth(20000.0f);
    EXPECT_EQ(g_GRTransform.depth, 16000.0f);
    GR_SetDepth(-20000.0f);
    EXPECT_EQ(g_GRTransform.depth, -16000.0f);
    GR_3D_SetEnabled(false);
}

TEST_F(TransformTest, ProjectionsCarryTheHalfPixelOffsetAndMapTheViewToTheTarget) {
    // 2D view of the whole 64 x 64 screen: pixel (0,0) maps near the top-left corner.
    GR_SetViewProjection(0, 0, 64, 64, 0);
    const DeviceMatrix& wvp = g_GRTransform.matrices[kMatrixWorldViewProjection];
    // Multiplies the row vector (px, py, 0, 1) by the matrix. No division by w is needed because
    // the projection is orthographic.
    auto project = [&](float px, float py) {
        return std::pair<float, float>{px * wvp.m[0][0] + py * wvp.m[1][0] + wvp.m[3][0],
                                       px * wvp.m[0][1] + py * wvp.m[1][1] + wvp.m[3][1]};
    };
    auto [x0, y0] = project(0, 0);
    auto [x1, y1] = project(64, 64);
    // The 64 pixels span 2 units, so one pixel is 1/32 and half a pixel 1/64. Both corners move
    // left and up by that amount, and y runs from +1 at the top to -1 at the bottom.
    EXPECT_NEAR(x0, -1.0f - 1.0f / 64, 1e-4f);
    EXPECT_NEAR(y0, 1.0f + 1.0f / 64, 1e-4f);
    EXPECT_NEAR(x1, 1.0f - 1.0f / 64, 1e-4f);
    EXPECT_NEAR(y1, -1.0f + 1.0f / 64, 1e-4f);
    EXPECT_EQ(g_GRTransform.drawOffsetX, 1.0f);
    EXPECT_TRUE(g_GRTransform.projectionIsOrthographic);
}

TEST_F(TransformTest, ViewAreaOfATurnedViewSwapsItsSides) {
    GR_SetViewArea(100, 100, 200, 100, 0);
    // Unturned, the left edge gets one unit of margin, 100 - 1, while the right edge is 100 + 200.
    EXPECT_EQ(g_GRTransform.viewBox[0], 99);
    EXPECT_EQ(g_GRTransform.viewBox[2], 300);
    GR_SetViewArea(100, 100, 200, 100, 90);
    // The centre (200, 150) stays and the half sides 100 and 50 change places: x runs from 150 to
    // 250 and y from 50 to 250, without the margin of the unturned case.
    EXPECT_EQ(g_GRTransform.viewBox[0], 150);
    EXPECT_EQ(g_GRTransform.viewBox[1], 50);
    EXPECT_EQ(g_GRTransform.viewBox[2], 250);
    EXPECT_EQ(g_GRTransform.viewBox[3], 250);
}

TEST_F(TransformTest, ViewBoundsFollowTheInverseWorldTransform) {
    GR_SetViewArea(0, 0, 100, 50, 0);
    GR_Transform_SetTranslation(10, 20, 0);
    // The view is set to the identity, so world-view equals the world matrix and the translation
    // alone decides the result.
    g_GRTransform.matrices[kMatrixView] = DeviceMatrix::Identity();
    g_GRTransform.matrices[kMatrixWorldView] = g_GRTransform.matrices[kMatrixWorld];
    GR_ComputeViewBounds();
    // Moving the world by (10, 20) moves the visible area the other way: 0 - 10, 0 - 20, 100 - 10
    // and 50 - 20.
    EXPECT_EQ(g_GRTransform.viewBounds[0], -10);
    EXPECT_EQ(g_GRTransform.viewBounds[1], -20);
    EXPECT_EQ(g_GRTransform.viewBounds[2], 90);
    EXPECT_EQ(g_GRTransform.viewBounds[3], 30);
    // An all-zero matrix has determinant 0, so there is no inverse and the function reports false.
    DeviceMatrix singular{};
    EXPECT_FALSE(GR_Matrix_Inverse(&singular));
    // A view away from the room's origin does not move the bounds: the box is in room units.
    GR_Transform_SetIdentity();
    GR_SetViewProjection(200, 100, 160, 120, 0);
    GR_ComputeViewBounds();
    // The box starts one unit before (200, 100) and ends at 200 + 160 = 360 and 100 + 120 = 220.
    EXPECT_EQ(g_GRTransform.viewBounds[0], 199);
    EXPECT_EQ(g_GRTransform.viewBounds[1], 99);
    EXPECT_EQ(g_GRTransform.viewBounds[2], 360);
    EXPECT_EQ(g_GRTransform.viewBounds[3], 220);
}

TEST_F(TransformTest, ScreenSizeRepeatedDoesNothing) {
    GR_SetScreenSize(48, 32);
    int32_t width = 0, height = 0;
    GR_GetScreenSize(&width, &height);
    EXPECT_EQ(width, 48);
    EXPECT_EQ(m_device->GetViewport().width, 48);
    // Drops the viewport call of the first size change, so the count below covers the repeated
    // call alone.
    m_device->ClearRecord();
    GR_SetScreenSize(48, 32);
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::SetViewport), 0);
}

TEST_F(TransformTest, EndFrameWithoutPresentEndsTheSceneOnly) {
    ASSERT_TRUE(GR_BeginFrame());
    ASSERT_TRUE(GR_EndFrame(false));
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::EndScene), 1);
    // Without presenting, the scene is closed but nothing reaches the screen. The counts add up
    // over frames, so the 1 at the end belongs to the second frame.
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::Present), 0);
    ASSERT_TRUE(GR_BeginFrame());
    ASSERT_TRUE(GR_EndFrame(true));
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::Present), 1);
}
