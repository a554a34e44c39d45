// 3D primitives and shapes on the recording device: long primitives cut into seamless pieces,
// the colour marking of draw-colour and own-colour vertices, texture coordinates mapped into a
// page, illegal texture values, and the geometry of the shapes with their repeat frame.
#include "core/Value_TestSupport.h"
#include "gfx/GR_3D.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Model_Recorder.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "support/Gfx_Test_Support.h"

#include <cstring>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

// Feeds 3D primitives and shapes to a recording device and compares the recorded draws with values
// worked out by hand. A test issues its calls, Draws() flushes the batch and returns the device's
// record, and Vertices() unpacks the bytes of one draw into vertices. The record grows until
// ClearRecord, so tests that loop over cases clear it before each one. SetUp fixes the draw colour
// the colour checks count on, and TearDown resets the recorder, page table and textures, which are
// global and would otherwise carry over into the next test.
class Prim3DTest : public RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        GR_Draw_SetColour(0x00FF00); // opaque green: device 0xFF00FF00
    }
    void TearDown() override {
        GR_3D_SetRecorder(nullptr);
        // The page entry test sets a table and does not clear it itself, so it relies on this
        // call.
        GR_PageEntry_ClearTable();
        GR_Texture_FreeAll();
        RecordingGraphics::TearDown();
    }
    // The draws so far, the batch flushed first.
    const std::vector<RecordedDraw>& Draws() {
        // Vertices can still be waiting in the batch, and a record read without the flush could
        // miss the last draws.
        GR_Batch_Flush();
        return m_device->Draws();
    }
    static std::vector<GR_Vertex36> Vertices(const RecordedDraw& draw) {
        // The record holds plain bytes, so the count comes from the byte size, and the copy avoids
        // reading floats through a byte pointer that may not be aligned for them.
        std::vector<GR_Vertex36> out(draw.vertices.size() / sizeof(GR_Vertex36));
        std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(GR_Vertex36));
        return out;
    }
    ErrorCapture errors;
};

TEST_F(Prim3DTest, ALongStripContinuesWithItsLastTwoVerticesInOrder) {
    GR_3D_PrimBegin(5, -1);
    // A piece holds 1000 strip vertices. The 1001st needs its two predecessors to form a triangle,
    // so the second piece must open with 999 and 1000; without them the strip would show a gap at
    // the cut.
    for (int i = 1; i <= 1001; ++i) GR_3D_Vertex(float(i), 0, 0);
    GR_3D_PrimEnd();
    const auto& draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].kind, PrimitiveKind::TriangleStrip);
    EXPECT_EQ(draws[0].vertexCount, 1000);
    auto rest = Vertices(draws[1]);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].x, 999.0f);
    EXPECT_EQ(rest[1].x, 1000.0f);
    EXPECT_EQ(rest[2].x, 1001.0f);
}

TEST_F(Prim3DTest, ContinuationKeepsWhatEachKindNeeds) {
    // Strip triangles alternate their winding. After 5 vertices the next triangle (4, 5, 6) is the
    // fourth, a flipped one; opening with 4, 4, 5 spends the first slot on a triangle of no area,
    // so 4, 5, 6 lands on the second slot, also flipped. After 4 vertices the next triangle is the
    // third, unflipped, and 3, 4 are enough.
    struct Case {
        int32_t kind;
        int32_t count;
        std::vector<float> kept; // x of the vertices the next piece starts with
    } cases[] = {
        {5, 5, {4, 4, 5}},                 // odd strip: the second-to-last twice keeps the winding
        {5, 4, {3, 4}},    {6, 5, {1, 5}}, // fan: centre and last
        {3, 5, {5}},                       // line strip: the last
        {4, 6, {}},                        // lists: nothing
        {2, 4, {}},        {1, 3, {}},
    };
    for (const Case& c : cases) {
        m_device->ClearRecord();
        GR_3D_PrimBegin(c.kind, -1);
        for (int i = 1; i <= c.count; ++i) GR_3D_Vertex(float(i), 0, 0);
        // Cutting by hand lets a few vertices test what a full piece would do.
        GR_3D_PrimContinue();
        ASSERT_EQ(GR_3D_PrimCount(), int32_t(c.kept.size())) << c.kind << "/" << c.count;
        GR_3D_PrimEnd(); // submits the kept vertices on their own
        const auto& draws = Draws();
        ASSERT_FALSE(draws.empty()) << c.kind;
        // Positions are compared only when the kept vertices can form a primitive by themselves:
        // three, or two for a line strip. The odd strip's three qualify; a fan's two or a line
        // strip's one are checked by count alone.
        if (c.kept.size() >= 3 || (c.kind == 3 && c.kept.size() >= 2)) {
            auto last = Vertices(draws.back());
            for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(last[i].x, c.kept[i]) << c.kind << " vertex " << i;
        }
    }
}

TEST_F(Prim3DTest, ATriangleListIsCutAfterWholeTriangles) {
    GR_3D_PrimBegin(4, -1);
    // 999 is the largest multiple of 3 below 1000, so the list is cut earlier than a strip. A cut
    // at 1000 would leave one vertex of the 334th triangle behind, and a list carries nothing
    // over.
    for (int i = 0; i < 999; ++i) GR_3D_Vertex(float(i), 0, 0);
    EXPECT_EQ(GR_3D_PrimCount(), 999);
    GR_3D_Vertex(999, 0, 0); // the 1000th starts a new piece
    EXPECT_EQ(GR_3D_PrimCount(), 1);
    GR_3D_PrimEnd();
    EXPECT_EQ(GR_3D_PrimCount(), 0);
}

TEST_F(Prim3DTest, DrawColourVerticesHaveBitZeroClearAndOwnColoursSet) {
    GR_3D_PrimBegin(1, -1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_VertexColour(1, 0, 0, 0x0000FF, 0.5);
    GR_3D_VertexNormalTextureColour(2, 0, 0, 0, 0, 1, 0.25f, 0.75f, 0xFFFFFF, 1);
    GR_3D_VertexNormalTexture(3, 0, 0, 0, 1, 0, 0.5f, 0.5f);
    // The colour changes in the middle of the primitive: vertices 0 and 3 must stay green and only
    // vertex 4 may take the new colour, so the draw colour is read as each vertex is added.
    GR_Draw_SetColour(0x010000); // blue 1: a colour whose device form has bit 0 set
    GR_3D_Vertex(4, 0, 0);
    GR_3D_PrimEnd();
    const auto& draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    auto v = Vertices(draws[0]);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    // The draw colour keeps red in its low byte, while the device form has it in bits 16 to 23.
    // Alpha 0.5 * 255 = 127.5 is cut to 0x7F, which gives 0x7FFF0000, and setting bit 0 as the
    // own-colour mark makes it 0x7FFF0001.
    EXPECT_EQ(v[1].colour, 0x7FFF0001u);
    EXPECT_EQ(v[2].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[3].colour, 0xFF00FF00u);
    EXPECT_EQ(v[3].ny, 1.0f);
    EXPECT_EQ(v[2].u, 0.25f);
    EXPECT_EQ(v[4].colour, 0xFF000000u) << "bit 0 of blue is cleared";
    EXPECT_EQ(draws[0].fvf, kFvfPositionNormalColourTexture);
    EXPECT_EQ(draws[0].texture, nullptr) << "no texture value: no texture";
}

TEST_F(Prim3DTest, PageEntriesMapTextureCoordinatesIntoTheirPage) {
    const uint8_t pixels[64 * 32 * 4] = {};
    int32_t page = GR_Texture_CreateFromPixels(64, 32, pixels, sizeof pixels);
    ASSERT_GE(page, 0);
    TPageEntry entry{};
    entry.x = 16;
    entry.y = 8;
    entry.target_width = 32;
    entry.target_height = 16;
    entry.texture = int16_t(page);
    std::vector<uint8_t> image(64, 0);
    std::memcpy(image.data() + 8, &entry, sizeof entry);
    // Offsets are byte positions within the image, so this one must match the place the entry was
    // copied to.
    const uint32_t offsets[] = {8};
    GR_PageEntry_SetTable(image.data(), image.size(), offsets);
    // The first entry of the table has the id kPageEntryIdBase itself; later entries count up from
    // there.
    GR_3D_PrimBegin(4, kPageEntryIdBase);
    GR_3D_VertexTexture(0, 0, 0, 0, 0);
    GR_3D_VertexTexture(0, 0, 0, 1, 1);
    GR_3D_VertexTexture(0, 0, 0, 0.5f, 2);
    GR_3D_PrimEnd();
    const auto& draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, GR_Texture_Get(page)->texture);
    auto v = Vertices(draws[0]);
    EXPECT_EQ(v[0].u, 16.0f / 64.0f);
    EXPECT_EQ(v[0].v, 8.0f / 32.0f);
    // A coordinate is scaled by the entry's size, moved by its position and divided by the page's
    // size: (16 + 1 * 32) / 64 for u and (8 + 1 * 16) / 32 for v.
    EXPECT_EQ(v[1].u, 48.0f / 64.0f);
    EXPECT_EQ(v[1].v, 24.0f / 32.0f);
    // A v of 2 gives (8 + 2 * 16) / 32 = 1.25: values above 1 run on past the entry and even the
    // page, with no clamping.
    EXPECT_EQ(v[2].v, 40.0f / 32.0f);
    GR_Texture_Free(page);
}

TEST_F(Prim3DTest, IllegalTextureValuesRaiseTheirErrorAndDrawNothing) {
    // One value with no texture behind it, one negative other than the -1 that means no texture,
    // and one page entry id with no table set.
    for (int64_t value : {int64_t(5000), int64_t(-7), int64_t(kPageEntryIdBase + 3)}) {
        errors.Clear();
        GR_3D_PrimBegin(4, value);
        GR_3D_Vertex(0, 0, 0);
        GR_3D_Vertex(1, 0, 0);
        GR_3D_Vertex(0, 1, 0);
        GR_3D_PrimEnd();
        EXPECT_EQ(errors.Only(), "Illegal texture supplied.") << value;
        // Cleared again so that the wall has to raise the error itself and cannot pass on the one
        // from the primitive.
        errors.Clear();
        GR_3D_DrawWall(0, 0, 0, 1, 0, 1, value, 1, 1);
        EXPECT_EQ(errors.Only(), "Illegal texture supplied.") << value;
    }
    EXPECT_TRUE(Draws().empty());
}

TEST_F(Prim3DTest, ShapesDrawWithRepeatOnAndPutTheFlagBack) {
    // Repeat starts off, so the wrap seen during the draw and the clamp seen afterwards can only
    // come from the shape switching the flag and putting it back.
    GR_Texture_SetRepeatAll(false);
    GR_Batch_Flush();
    m_device->ClearRecord();
    GR_3D_DrawWall(0, 0, 0, 10, 0, 5, -1, 2, 1);
    const auto& draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].samplerStates[0][int32_t(SamplerState::AddressU)], uint32_t(TextureAddress::Wrap));
    EXPECT_EQ(draws[0].samplerStates[7][int32_t(SamplerState::AddressV)], uint32_t(TextureAddress::Wrap));
    EXPECT_FALSE(GR_Texture_GetRepeat());
    // The flag can be read back at once, but the device's sampler state is read only after another
    // flush, which lets a pending change reach it.
    GR_Batch_Flush();
    EXPECT_EQ(m_device->GetSamplerState(0, SamplerState::AddressU), uint32_t(TextureAddress::Clamp));
    // A wall or floor of no length draws nothing and leaves the flags alone.
    m_device->ClearRecord();
    GR_3D_DrawWall(3, 4, 0, 3, 4, 9, -1, 1, 1);
    // This floor spans 9 units in y but none in x or z. Its normal comes from the x and z extents,
    // so a length of zero there leaves nothing to divide by.
    GR_3D_DrawFloor(2, 0, 5, 2, 9, 5, -1, 1, 1);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(m_device->CountCalls(RecordedCallKind::SetSamplerState), 0);
}

TEST_F(Prim3DTest, WallAndFloorFansFaceAwayFromTheirLeftHandSide) {
    GR_3D_DrawWall(0, 0, 0, 3, 4, 2, -1, 2, 1);
    GR_3D_DrawFloor(0, 0, 0, 4, 5, 3, -1, 1, 20);
    const auto& draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    auto wall = Vertices(draws[0]), floor = Vertices(draws[1]);
    EXPECT_EQ(draws[0].kind, PrimitiveKind::TriangleFan);
    ASSERT_EQ(wall.size(), 4u);
    // Columns are x, y, z, u, v. The wall runs (3, 4) in plan, length 5, so its unit normal is (4,
    // -3) / 5 = (0.8, -0.6).
    const float wallExpected[4][5] = {{0, 0, 0, 0, 0}, {3, 4, 0, 2, 0}, {3, 4, 2, 2, 1}, {0, 0, 2, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wall[i].x, wallExpected[i][0]);
        EXPECT_EQ(wall[i].y, wallExpected[i][1]);
        EXPECT_EQ(wall[i].z, wallExpected[i][2]);
        EXPECT_EQ(wall[i].u, wallExpected[i][3]);
        EXPECT_EQ(wall[i].v, wallExpected[i][4]);
        EXPECT_FLOAT_EQ(wall[i].nx, 0.8f);
        EXPECT_FLOAT_EQ(wall[i].ny, -0.6f);
    }
    ASSERT_EQ(floor.size(), 4u);
    // The floor rises 3 over 4 units of x, a slope of length 5, which gives the normal (-3, 0, 4)
    // / 5. The repeat of 20 follows y and the repeat of 1 follows x.
    const float floorExpected[4][5] = {{0, 0, 0, 0, 0}, {0, 5, 0, 0, 20}, {4, 5, 3, 1, 20}, {4, 0, 3, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(floor[i].x, floorExpected[i][0]);
        EXPECT_EQ(floor[i].y, floorExpected[i][1]);
        EXPECT_EQ(floor[i].z, floorExpected[i][2]);
        EXPECT_EQ(floor[i].u, floorExpected[i][3]);
        EXPECT_EQ(floor[i].v, floorExpected[i][4]);
        EXPECT_FLOAT_EQ(floor[i].nx, -0.6f);
        EXPECT_FLOAT_EQ(floor[i].nz, 0.8f);
    }
}

TEST_F(Prim3DTest, ABlockIsThirtySixVerticesFaceByFace) {
    GR_3D_DrawBlock(1, 2, 3, 4, 5, 6, -1, 2, 3);
    const auto& draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, PrimitiveKind::TriangleList);
    auto v = Vertices(draws[0]);
    ASSERT_EQ(v.size(), 36u);
    // The first face, z = z1, through (x1,y1), (x1,y2), (x2,y2), (x2,y1).
    const float first[6][5] = {{1, 2, 0, 0}, {1, 5, 0, 3}, {4, 5, 2, 3}, {4, 5, 2, 3}, {4, 2, 2, 0}, {1, 2, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, first[i][0]) << i;
        EXPECT_EQ(v[i].y, first[i][1]) << i;
        EXPECT_EQ(v[i].z, 3.0f) << i;
        EXPECT_EQ(v[i].u, first[i][2]) << i;
        EXPECT_EQ(v[i].v, first[i][3]) << i;
        EXPECT_EQ(v[i].nz, -1.0f) << i;
    }
    // Every face lies on its plane, with its outward normal.
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 6; ++i) {
            const GR_Vertex36& p = v[size_t(face * 6 + i)];
            // A face normal has a single nonzero component: it picks the axis to compare, and the
            // sum of all three gives its sign. A normal of (-1, 0, 0) sums to -1, so x must be 1,
            // the low side.
            float along = p.nx != 0 ? p.x : p.ny != 0 ? p.y : p.z;
            float normal = p.nx + p.ny + p.nz;
            float expected = p.nx != 0 ? (normal > 0 ? 4 : 1) : p.ny != 0 ? (normal > 0 ? 5 : 2) : (normal > 0 ? 6 : 3);
            EXPECT_EQ(along, expected) << "face " << face;
        }
}

TEST_F(Prim3DTest, RoundShapesClampTheirStepsAndCloseTheirEnds) {
    // A side strip has 2 * (steps + 1) vertices, as the first pair is repeated to close the ring:
    // 8 for 3 steps, 258 for 128. An end fan has steps + 2, the centre and a closed rim: 6 for 4
    // steps.
    struct Case {
        int32_t steps;
        bool closed;
        bool cone;
        std::vector<int32_t> counts; // vertices of each draw
    } cases[] = {
        {2, false, false, {8}},       // 3 steps: a strip of 4 pairs
        {500, false, false, {258}},   // 128 steps
        {4, true, false, {6, 10, 6}}, // top fan, side, bottom fan
        {4, true, true, {10, 6}},     // a cone closes its bottom only
    };
    for (const Case& c : cases) {
        m_device->ClearRecord();
        if (c.cone)
            GR_3D_DrawCone(-1, -1, 0, 1, 1, 2, -1, 1, 1, c.closed, c.steps);
        else
            GR_3D_DrawCylinder(-1, -1, 0, 1, 1, 2, -1, 1, 1, c.closed, c.steps);
        const auto& draws = Draws();
        ASSERT_EQ(draws.size(), c.counts.size()) << c.steps;
        for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].vertexCount, c.counts[i]) << c.steps << "/" << i;
    }
    // An ellipsoid of 6 steps: 3 rings of 7 pairs, every point on the unit sphere.
    m_device->ClearRecord();
    GR_3D_DrawEllipsoid(-1, -1, -1, 1, 1, 1, -1, 1, 1, 6);
    const auto& draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    for (const RecordedDraw& draw : draws) {
        EXPECT_EQ(draw.vertexCount, 14);
        // The box from -1 to 1 puts the centre at the origin with radius 1, so the squares must
        // sum to 1 within float rounding.
        for (const GR_Vertex36& p : Vertices(draw)) EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-5f);
    }
}

TEST_F(Prim3DTest, WhileRecordingPrimitivesGoToTheRecorder) {
    GraphicsRecorder recorder;
    GR_3D_SetRecorder(&recorder);
    GR_3D_DrawWall(0, 0, 0, 1, 0, 1, -1, 1, 1);
    // The recorder is a local object, so it is detached before it goes out of scope.
    GR_3D_SetRecorder(nullptr);
    EXPECT_TRUE(Draws().empty());
    // The wall's fan of four corners is recorded as two separate triangles, which makes 6
    // vertices.
    EXPECT_EQ(recorder.triangles.count, 6);
}

} // namespace
