// Batching on the recording device: what merges into one draw call and what splits it.
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Texture.h"
#include "gfx/device/recording/Recording_Device.h"
#include "support/Gfx_Test_Support.h"

#include <cstring>

using namespace gfx;
using namespace gfx::test;

namespace {

// Requests vertices from the batcher, flushes, and inspects the draw calls the device recorded.
// Each fixture test starts with two new 16 x 16 pages and an emptied record, so draws and calls
// count from zero. A flush comes before each look at the draws, because requests wait in the
// batcher to be merged. The closing colour test stands apart and uses no device.
class BatchTest : public RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        m_pageA = GR_Tex_Create(16, 16, 0, kTexKindARGB32);
        m_pageB = GR_Tex_Create(16, 16, 0, kTexKindARGB32);
        ASSERT_NE(m_pageA, nullptr);
        ASSERT_NE(m_pageB, nullptr);
        m_device->ClearRecord();
    }
    void TearDown() override {
        GR_Tex_Free(m_pageA);
        GR_Tex_Free(m_pageB);
        RecordingGraphics::TearDown();
    }
    // A quad of two triangles of 24-byte vertices, each vertex's u holding `tag`.
    void Quad(STexture* page, float tag) {
        // The arguments are the primitive kind (4 is a triangle list), the page, the vertex size
        // in bytes and the vertex count. TexturedVertex has to stay at 24 bytes to match the 6 *
        // 24 = 144 bytes asked for.
        auto* vertices = static_cast<TexturedVertex*>(GR_Batch_Alloc(4, page, 24, 6));
        ASSERT_NE(vertices, nullptr);
        for (int i = 0; i < 6; ++i) vertices[i] = TexturedVertex{float(i), 0, 0, 0xFFFFFFFFu, tag, 0};
    }
    STexture* m_pageA = nullptr;
    STexture* m_pageB = nullptr;
};

} // namespace

TEST_F(BatchTest, ConsecutiveQuadsOfOneTextureMergeAndATextureChangeSplits) {
    Quad(m_pageA, 1);
    Quad(m_pageA, 2);
    Quad(m_pageB, 3);
    GR_Batch_Flush();
    const auto& draws = m_device->Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].kind, PrimitiveKind::TriangleList);
    EXPECT_EQ(draws[0].primitiveCount, 4);
    EXPECT_EQ(draws[0].texture, m_pageA->texture);
    EXPECT_EQ(draws[0].fvf, kFvfPositionColourTexture);
    EXPECT_EQ(draws[1].primitiveCount, 2);
    EXPECT_EQ(draws[1].texture, m_pageB->texture);
    // The vertices arrive in order: the first draw holds quads 1 and 2.
    TexturedVertex last;
    // Vertex 11 is the last of the 12 merged ones, at byte 264, and was written by the second
    // quad, so its u must be 2.
    std::memcpy(&last, draws[0].vertices.data() + 11 * sizeof(TexturedVertex), sizeof last);
    EXPECT_EQ(last.u, 2.0f);
    EXPECT_EQ(GR_Batch_Statistics().drawCalls, 2);
}

TEST_F(BatchTest, KindAndLayoutChangesSplit) {
    Quad(m_pageA, 1);
    // All requests here name one page, so the kind (4 to 2) causes the first split and the vertex
    // size (24 to 16) the second.
    ASSERT_NE(GR_Batch_Alloc(2, m_pageA, 24, 2), nullptr); // a line list
    ASSERT_NE(GR_Batch_Alloc(2, m_pageA, 16, 2), nullptr); // same kind, other layout
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 3u);
    EXPECT_EQ(m_device->Draws()[1].kind, PrimitiveKind::LineList);
    EXPECT_EQ(m_device->Draws()[2].fvf, kFvfPositionColour);
    EXPECT_EQ(m_device->Draws()[2].stride, 16);
}

TEST_F(BatchTest, StripsAndFansAreNeverExtended) {
    for (int kind : {3, 5, 6}) {
        m_device->ClearRecord();
        ASSERT_NE(GR_Batch_Alloc(kind, m_pageA, 24, 4), nullptr);
        // In a strip or fan each vertex builds on earlier ones, so appending this request to the
        // first would draw extra primitives joining the two.
        ASSERT_NE(GR_Batch_Alloc(kind, m_pageA, 24, 4), nullptr);
        GR_Batch_Flush();
        EXPECT_EQ(m_device->Draws().size(), 2u) << "kind " << kind;
    }
}

TEST_F(BatchTest, AStateChangeSplitsAndTheFirstBatchIsDrawnWithTheOldState) {
    Quad(m_pageA, 1);
    GR_SetBlendMode(1); // additive
    Quad(m_pageA, 2);
    GR_Batch_Flush();
    const auto& draws = m_device->Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Each recorded draw keeps the render states in force when it was issued. The first quad was
    // still waiting when the blend mode changed, so it has to be drawn before the new state is
    // sent.
    EXPECT_EQ(draws[0].renderStates[int32_t(RenderState::DestinationBlend)], uint32_t(BlendFactor::InverseSourceAlpha));
    EXPECT_EQ(draws[1].renderStates[int32_t(RenderState::DestinationBlend)], uint32_t(BlendFactor::One));
}

TEST_F(BatchTest, AStateSetAndResetBetweenDrawsNeitherSplitsNorReachesTheDevice) {
    Quad(m_pageA, 1);
    GR_SetBlendMode(1);
    GR_SetBlendMode(0);
    g_GPUState.SetRenderState(kGPUBlendEnable, 0);
    g_GPUState.SetRenderState(kGPUBlendEnable, 1);
    // Both pairs of setters end on the value the device already holds, so at this request nothing
    // differs and the quad can join the waiting batch.
    Quad(m_pageA, 2);
    GR_Batch_Flush();
    EXPECT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::SetRenderState), 0);
}

TEST_F(BatchTest, ARequestLargerThanTheSharedBufferGrowsItByDoubling) {
    ASSERT_NE(GR_Batch_Alloc(4, m_pageA, 24, 30000), nullptr); // 720000 bytes
    GR_Batch_Flush();
    // One doubling of 294912 gives 589824, still short of the 720000 bytes needed; the second
    // gives 1179648.
    EXPECT_EQ(GR_Batch_Statistics().sharedBufferBytes, 294912 * 4);
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->Draws()[0].primitiveCount, 10000);
}

TEST_F(BatchTest, ShortCountsDrawNothing) {
    ASSERT_NE(GR_Batch_Alloc(2, m_pageA, 16, 3), nullptr); // three vertices of a line list: one line
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_EQ(m_device->Draws()[0].primitiveCount, 1);
    // Two vertices make 2 / 3 = 0 triangles, so the request succeeds but the draw count below
    // stays at 1.
    ASSERT_NE(GR_Batch_Alloc(4, m_pageA, 16, 2), nullptr); // two vertices of a triangle list
    GR_Batch_Flush();
    EXPECT_EQ(m_device->Draws().size(), 1u);
}

TEST_F(BatchTest, AFailedBufferLockStillTakesTheVerticesAndDrawsThem) {
    m_device->FailVertexBufferLocks(true);
    Quad(m_pageA, 7);
    Quad(m_pageA, 8);
    GR_Batch_Flush();
    m_device->FailVertexBufferLocks(false);
    // Two quads were requested but one failure is counted, and both still end up in a single draw
    // of 4 triangles.
    EXPECT_EQ(GR_Batch_Statistics().lockFailures, 1);
    ASSERT_EQ(m_device->Draws().size(), 1u);
    EXPECT_TRUE(m_device->Draws()[0].fromUserMemory);
    EXPECT_EQ(m_device->Draws()[0].primitiveCount, 4);
    Quad(m_pageA, 9); // and the buffer is used again once locks work
    GR_Batch_Flush();
    EXPECT_FALSE(m_device->Draws().back().fromUserMemory);
}

TEST_F(BatchTest, EveryMethodDrawsTheSameVertices) {
    for (int32_t method : {kBatchMethodShared, kBatchMethodPool, kBatchMethodNoBuffer}) {
        GR_Batch_SetMethod(method);
        // Several frames per method make leftovers from an earlier frame visible: the tags are 0
        // and 10, then 1 and 11, then 2 and 12.
        for (int frame = 0; frame < 3; ++frame) {
            m_device->ClearRecord();
            Quad(m_pageA, float(frame));
            Quad(m_pageA, float(frame + 10));
            GR_Batch_Flush();
            GR_Batch_EndFrame();
            ASSERT_EQ(m_device->Draws().size(), 1u) << "method " << method;
            TexturedVertex first, last;
            std::memcpy(&first, m_device->Draws()[0].vertices.data(), sizeof first);
            std::memcpy(&last, m_device->Draws()[0].vertices.data() + 11 * sizeof last, sizeof last);
            EXPECT_EQ(first.u, float(frame)) << "method " << method;
            EXPECT_EQ(last.u, float(frame + 10)) << "method " << method;
        }
    }
    GR_Batch_SetMethod(kBatchMethodShared);
}

// Red and blue change places, so 0x123456 becomes 0x563412. Alpha is clamped to 0..1 and scaled by
// 255 with the fraction dropped: 0.5 gives 127.5 and so 0x7F, while 2.0 gives 0xFF.
TEST(BatchColour, ScriptColourAndAlphaToDeviceColour) {
    struct Case {
        uint32_t colour;
        double alpha;
        uint32_t device;
    } cases[] = {
        {0x0000FF, 0.5, 0x7FFF0000u},  {0xFF0000, 1.0, 0xFF0000FFu}, {0x00FF00, 2.0, 0xFF00FF00u},
        {0x123456, -1.0, 0x00563412u}, {0xFFFFFF, 0.0, 0x00FFFFFFu},
    };
    for (const Case& test : cases) EXPECT_EQ(GR_Colour_ToARGBf(test.colour, test.alpha), test.device) << test.alpha;
}
