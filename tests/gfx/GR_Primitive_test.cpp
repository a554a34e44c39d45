// Untextured shapes and the user primitive, checked vertex by vertex on the recording device.
#include "core/Error_Runtime.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "support/Gfx_Test_Support.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace gfx;
using namespace gfx::test;

namespace {

// One draw call: its kind, texture and vertices (x, y, colour of each).
struct Vertex {
    // Positions are as the device receives them, with the draw offset already added where a shape
    // uses it.
    float x, y;
    uint32_t colour;
};
struct Draw {
    PrimitiveKind kind;
    int32_t primitives;
    // Bytes from one vertex to the next: 16 for position and colour alone, 24 when texture
    // coordinates follow.
    int32_t stride;
    // True when the draw was made with the shared white texture bound.
    bool whiteTexture;
    std::vector<Vertex> vertices;
};

class PrimitiveTest : public RecordingGraphics {
protected:
    // Colour, circle precision and depth are global and outlive a test, so they are set here to
    // known values after the base fixture has its device ready.
    void SetUp() override {
        RecordingGraphics::SetUp();
        GR_Draw_ResetColour();
        GR_Draw_SetCirclePrecision(24);
        g_GRTransform.depth = 0.0f;
        // The expected positions below count on an offset of 1: a circle at (10, 20) is looked for
        // at (11, 21). With another offset nearly every check would fail, so the test stops here
        // instead.
        ASSERT_EQ(g_GRTransform.drawOffsetX, 1.0f);
        ASSERT_EQ(g_GRTransform.drawOffsetY, 1.0f);
    }
    void TearDown() override {
        // Shapes still waiting in the batch are sent while the device is there, before the base
        // fixture takes it down.
        GR_Batch_Flush();
        GR_Draw_ResetColour();
        GR_Draw_SetCirclePrecision(24);
        RecordingGraphics::TearDown();
    }
    // Shapes wait in the batch until it is flushed, so this flushes first, copies what the device
    // recorded, and then empties the record. Each call therefore gives only the draws made since
    // the last one, which the tests with loops rely on.
    std::vector<Draw> Draws() {
        GR_Batch_Flush();
        std::vector<Draw> draws;
        for (const RecordedDraw& recorded : m_device->Draws()) {
            Draw draw{recorded.kind,
                      recorded.primitiveCount,
                      recorded.stride,
                      recorded.texture == GR_WhiteTexture()->texture,
                      {}};
            for (int32_t i = 0; i < recorded.vertexCount; ++i) {
                // Vertices come as raw bytes, so each one is found by the stride of its own draw.
                const uint8_t* at = recorded.vertices.data() + size_t(i) * size_t(recorded.stride);
                Vertex v;
                // x is at byte 0, y at 4 and the colour at 12, for strides 16 and 24 alike; depth,
                // at byte 8, is passed over. The bytes are copied out because a byte array
                // promises no alignment for floats.
                std::memcpy(&v.x, at, 4);
                std::memcpy(&v.y, at + 4, 4);
                std::memcpy(&v.colour, at + 12, 4);
                draw.vertices.push_back(v);
            }
            draws.push_back(draw);
        }
        m_device->ClearRecord();
        return draws;
    }
};

// Global because the reporter is a plain function and has no object to keep messages in. A test
// clears it before use.
std::vector<std::string> g_Errors;
void CollectError(const char* message) {
    g_Errors.emplace_back(message);
}

// --- colour state -------------------------------------------------------------------------------------

TEST_F(PrimitiveTest, ColourAndAlphaKeepEachOther) {
    GR_Draw_SetAlpha(0.5f);
    GR_Draw_SetColour(0x0000FF); // red in script order
    // Alpha 0.5 is 127.5 of 255 and is cut to 127, 0x7F. The device order puts red above blue,
    // while GR_Draw_GetColour below gives script order with red lowest.
    EXPECT_EQ(GR_Draw_GetDeviceColour(), 0x7FFF0000u);
    EXPECT_EQ(GR_Draw_GetColour(), 0x7F0000FFu);
    // Alpha is kept as a byte, so 0.5 reads back as 127/255, about 0.498.
    EXPECT_FLOAT_EQ(GR_Draw_GetAlpha(), 127.0f / 255.0f);
    // Alpha is held between 0 and 1: 2 gives 255 and -1 gives 0.
    GR_Draw_SetAlpha(2.0f);
    EXPECT_EQ(GR_Draw_GetDeviceColour(), 0xFFFF0000u);
    GR_Draw_SetAlpha(-1.0f);
    EXPECT_EQ(GR_Draw_GetAlphaByte(), 0);
    GR_Draw_SetColour(0x00FF00);
    // Setting a colour leaves the alpha at 0, so the shape stays invisible until alpha is set
    // again.
    EXPECT_EQ(GR_Draw_GetDeviceColour(), 0x0000FF00u);
}

// --- circle precision -------------------------------------------------------------------------------

TEST_F(PrimitiveTest, CirclePrecisionIsClampedToMultiplesOfFour) {
    // 30 goes down to 28, while 3 and -7 are raised to the lowest precision, 4, and 100 is cut to
    // 64. A multiple of four is needed for the quarter points to fall exactly on table entries.
    const struct { int32_t asked, given; } cases[] = {{3, 4}, {4, 4}, {30, 28}, {24, 24}, {64, 64}, {100, 64}, {-7, 4}};
    for (const auto& c : cases) {
        GR_Draw_SetCirclePrecision(c.asked);
        EXPECT_EQ(GR_Draw_GetCirclePrecision(), c.given) << c.asked;
    }
}

TEST_F(PrimitiveTest, CircleTablesStartAndEndAtAngleZeroWithQuarterPointsOnTheAxes) {
    for (int32_t precision : {4, 24, 64}) {
        GR_Draw_SetCirclePrecision(precision);
        EXPECT_FLOAT_EQ(GR_Draw_CircleCos(0), 1.0f);
        // The table has precision + 1 entries, the last one repeating angle zero, so a loop over
        // the segments can read i + 1 without wrapping round.
        EXPECT_FLOAT_EQ(GR_Draw_CircleCos(precision), 1.0f);
        EXPECT_NEAR(GR_Draw_CircleSin(precision), 0.0f, 1e-6f);
        EXPECT_NEAR(GR_Draw_CircleSin(precision / 4), 1.0f, 1e-6f) << precision;
        EXPECT_NEAR(GR_Draw_CircleCos(precision / 2), -1.0f, 1e-6f) << precision;
        EXPECT_NEAR(GR_Draw_CircleSin(3 * precision / 4), -1.0f, 1e-6f) << precision;
        // An index past the end reads 0. At precision 4, entry 5 must not still give the value
        // from the table of 24 that SetUp made, the cosine of 75 degrees, about 0.26.
        EXPECT_EQ(GR_Draw_CircleCos(precision + 1), 0.0f);
    }
}

TEST_F(PrimitiveTest, EllipsesFollowThePrecision) {
    GR_Draw_SetCirclePrecision(8);
    GR_Draw_SetColour(0xFFFFFF);
    // The last argument chooses the outline when 1 and the filled shape when 0.
    GR_Draw_Circle(10, 20, 5, 1);
    GR_Draw_Circle(10, 20, 5, 0);
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Outline: a strip of 9 points from angle 0 round to angle 0, the centre moved by the offset.
    EXPECT_EQ(draws[0].kind, PrimitiveKind::LineStrip);
    EXPECT_EQ(draws[0].stride, 16);
    EXPECT_TRUE(draws[0].whiteTexture);
    ASSERT_EQ(draws[0].vertices.size(), 9u);
    // Centre 10 plus offset 1 plus radius 5.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 16.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 21.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].x, 11.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].y, 26.0f); // y points down: a quarter turn is below
    EXPECT_FLOAT_EQ(draws[0].vertices[8].x, draws[0].vertices[0].x);
    // Filled: 8 triangles fanned from the centre.
    EXPECT_EQ(draws[1].kind, PrimitiveKind::TriangleList);
    // Eight separate triangles of three vertices, each with the centre first.
    ASSERT_EQ(draws[1].vertices.size(), 24u);
    for (size_t t = 0; t < 8; ++t) {
        EXPECT_FLOAT_EQ(draws[1].vertices[t * 3].x, 11.0f);
        EXPECT_FLOAT_EQ(draws[1].vertices[t * 3].y, 21.0f);
    }
}

TEST_F(PrimitiveTest, EllipseColoursCentreAndEdgeApart) {
    GR_Draw_SetCirclePrecision(4);
    // The first colour is for the centre and the second for the edge, both in script order:
    // 0x0000FF is red and 0xFF0000 is blue. Vertex 0 of each triangle is the centre, the other two
    // lie on the edge.
    GR_Draw_CircleColour(0, 0, 2, 0x0000FF, 0xFF0000, 0);
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(draws[0].vertices[1].colour, 0xFF0000FFu);
    EXPECT_EQ(draws[0].vertices[2].colour, 0xFF0000FFu);
}

// --- rectangles, lines, arrows ---------------------------------------------------------------------

TEST_F(PrimitiveTest, OnePixelRectangle) {
    // The same corner is given twice, the smallest rectangle there is. The filled one must still
    // cover a pixel and not shrink to nothing.
    GR_Draw_Rectangle(10, 10, 10, 10, 0);
    GR_Draw_Rectangle(10, 10, 10, 10, 1);
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    // Filled: the near edges stay, the far ones take the offset: one pixel is covered.
    EXPECT_EQ(draws[0].kind, PrimitiveKind::TriangleList);
    EXPECT_EQ(draws[0].stride, 24);
    ASSERT_EQ(draws[0].vertices.size(), 6u);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 10.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].x, 11.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].y, 11.0f);
    // Outline: a 5-vertex strip and four points, all at (11, 11).
    EXPECT_EQ(draws[1].kind, PrimitiveKind::LineStrip);
    ASSERT_EQ(draws[1].vertices.size(), 5u);
    EXPECT_EQ(draws[2].kind, PrimitiveKind::PointList);
    // One point for each corner. With all corners in one place the strip has no length, so the
    // points are what marks the pixel.
    ASSERT_EQ(draws[2].vertices.size(), 4u);
    for (const Draw& draw : {draws[1], draws[2]})
        for (const Vertex& v : draw.vertices) {
            EXPECT_FLOAT_EQ(v.x, 11.0f);
            EXPECT_FLOAT_EQ(v.y, 11.0f);
        }
}

TEST_F(PrimitiveTest, RectangleCornersAreOrderedFirst) {
    // The corners come in reversed. They are sorted first, so that the offset goes to the larger
    // edges, 30 to 31 and 40 to 41, and not to the near ones.
    GR_Draw_Rectangle(30, 40, 10, 20, 0);
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 10.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 20.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].x, 31.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].y, 41.0f);
}

TEST_F(PrimitiveTest, ColouredRectangleNudgesWholeFarEdges) {
    GR_Draw_RectangleColour(0, 0, 9, 9.5f, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0);
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, PrimitiveKind::TriangleFan);
    ASSERT_EQ(draws[0].vertices.size(), 5u);
    // The far x of 9 is a whole number and gets 0.01 on top of the offset: 9 + 1 + 0.01. The far y
    // of 9.5 is not whole and gets the offset only, 10.5.
    EXPECT_FLOAT_EQ(draws[0].vertices[2].x, 10.01f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].y, 10.5f);
    // The colours run round the rectangle from the top left, and the fifth vertex repeats the
    // first.
    const uint32_t corners[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(draws[0].vertices[i].colour, corners[i]) << i;
}

TEST_F(PrimitiveTest, ThickLineIsAFanAroundTheSegment) {
    GR_Draw_LineWidth(0, 0, 10, 0, 4);
    // Two equal ends give no direction, and without one there are no sides to place the corners
    // on.
    GR_Draw_LineWidth(5, 5, 5, 5, 4); // no length: nothing
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, PrimitiveKind::TriangleFan);
    // The segment moves to y = 1, and half the width of 4 on either side gives y = 3 and y = -1.
    // The colours here are fillers and are not compared.
    const Vertex expected[4] = {{1, 3, 0}, {11, 3, 0}, {11, -1, 0}, {1, -1, 0}};
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(draws[0].vertices[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(draws[0].vertices[i].y, expected[i].y) << i;
    }
}

TEST_F(PrimitiveTest, ArrowHeadIsClampedToTheLength) {
    // A size of 30 on a line of length 6 is cut to 6. Uncut, the base of the head would lie at x =
    // 7 - 30 = -23, far behind the start of the arrow.
    GR_Draw_Arrow(0, 0, 6, 0, 30);
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].kind, PrimitiveKind::LineList);
    EXPECT_EQ(draws[1].kind, PrimitiveKind::TriangleList);
    // Head of size 6 from the tip (7, 1) back to x = 1, 2 pixels either side.
    EXPECT_FLOAT_EQ(draws[1].vertices[0].x, 1.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[0].y, 3.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[1].x, 7.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[2].y, -1.0f);
}

// --- rounded rectangles, health bars ---------------------------------------------------------------

TEST_F(PrimitiveTest, RoundedRectangleVisitsEveryJointTwice) {
    GR_Draw_SetCirclePrecision(8);
    GR_Draw_RoundRectARGB(0, 0, 20, 10, 4, 4, 0xFF111111u, 0xFF222222u, 0);
    GR_Draw_RoundRectARGB(0, 0, 20, 10, 4, 4, 0xFF111111u, 0xFF222222u, 1);
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    const Draw& fan = draws[0];
    EXPECT_EQ(fan.kind, PrimitiveKind::TriangleFan);
    // At precision 8 each quarter has 8 / 4 + 1 = 3 points, since both of its ends are included.
    // Four quarters make 12, and the centre and the closing point bring it to 14.
    ASSERT_EQ(fan.vertices.size(), 14u); // precision + 6
    EXPECT_EQ(fan.vertices[0].colour, 0xFF111111u);
    EXPECT_FLOAT_EQ(fan.vertices[0].x, 11.0f);
    // The bottom-right arc starts at its rightmost point: centre (11 + 8, 6 + 3), radius 2.
    EXPECT_FLOAT_EQ(fan.vertices[1].x, 21.0f);
    EXPECT_FLOAT_EQ(fan.vertices[1].y, 9.0f);
    // The joint at 90 degrees ends the first arc and starts the second.
    EXPECT_FLOAT_EQ(fan.vertices[3].y, 11.0f);
    EXPECT_FLOAT_EQ(fan.vertices[4].y, 11.0f);
    // The last vertex repeats the first rim point and so closes the fan.
    EXPECT_FLOAT_EQ(fan.vertices[13].x, fan.vertices[1].x);
    const Draw& outline = draws[1];
    EXPECT_EQ(outline.kind, PrimitiveKind::LineStrip);
    // An outline has no centre, so vertex 0 lies on the rim with vertex 1. Otherwise the strip
    // would begin with a line out from the middle. It also takes the edge colour.
    EXPECT_FLOAT_EQ(outline.vertices[0].x, outline.vertices[1].x);
    EXPECT_EQ(outline.vertices[0].colour, 0xFF222222u);
}

TEST_F(PrimitiveTest, HealthBarFillsByAmountInTheMixedColour) {
    struct Case {
        float amount;
        int32_t direction;
        // Tells how many draws to expect: an amount of 0 leaves out the bar and its border, and
        // only two remain.
        size_t draws; // back, border, bar, border
        // The far edges carry the offset and the nudge of 0.01. An amount of 50 from the left ends
        // at 50 + 1 + 0.01 = 51.01, and 25 from the right begins at 100 - 25 = 75.
        float left, right, top, bottom;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0, 2, 0, 0, 0, 0, 0},                        // back and border only
        {150, 0, 4, 0, 101.01f, 0, 11.01f, 0xFF0000FFu}, // clamped to 100: the maximum colour
        {50, 0, 4, 0, 51.01f, 0, 11.01f, 0xFF00FF00u},   // from the left, the middle colour
        {25, 1, 4, 75, 101.01f, 0, 11.01f, 0xFF808000u}, // from the right, half way to the middle
        {50, 2, 4, 0, 101.01f, 0, 6.01f, 0xFF00FF00u},   // from the top
        {50, 3, 4, 0, 101.01f, 5, 11.01f, 0xFF00FF00u},  // from the bottom
    };
    for (const Case& c : cases) {
        // The colours after the back are for minimum, middle and maximum: red, green and blue in
        // script order. At 25 the bar is half way from red to green, 0xFF808000.
        GR_Draw_Healthbar(0, 0, 100, 10, c.amount, 0x404040, 0x0000FF, 0x00FF00, 0xFF0000, c.direction, true, true);
        std::vector<Draw> draws = Draws();
        ASSERT_EQ(draws.size(), c.draws) << c.amount;
        EXPECT_EQ(draws[1].kind, PrimitiveKind::LineStrip);
        EXPECT_EQ(draws[1].vertices[0].colour, 0xFF000000u);
        // Without a bar there is no third draw to look at.
        if (c.draws < 4) continue;
        const Draw& bar = draws[2];
        EXPECT_FLOAT_EQ(bar.vertices[0].x, c.left) << c.amount;
        EXPECT_FLOAT_EQ(bar.vertices[2].x, c.right) << c.amount;
        EXPECT_FLOAT_EQ(bar.vertices[0].y, c.top) << c.amount;
        EXPECT_FLOAT_EQ(bar.vertices[2].y, c.bottom) << c.amount;
        EXPECT_EQ(bar.vertices[0].colour, c.colour) << c.amount;
    }
}

// --- user primitive -----------------------------------------------------------------------------------

TEST_F(PrimitiveTest, UserPrimitiveKeepsAtMost1001Vertices) {
    GR_Prim_Begin(1, -1);
    // One vertex more than fits: the last, with x = 1001, is dropped without disturbing those
    // before it.
    for (int i = 0; i < 1002; ++i) GR_Prim_Vertex(float(i), 0);
    EXPECT_EQ(GR_Prim_Count(), 1001);
    GR_Prim_End();
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices.size(), 1001u);
    EXPECT_FLOAT_EQ(draws[0].vertices[1000].x, 1000.0f); // taken as given: no offset
}

TEST_F(PrimitiveTest, UserPrimitiveNeedsOneWholePrimitive) {
    const struct {
        int32_t kind, vertices;
        // Vertices that reach the device. Two are too few for a triangle of any kind and one is
        // too few for a line. Kind 7 is no primitive kind and draws nothing even with six
        // vertices.
        size_t drawn;
    } cases[] = {{4, 2, 0}, {4, 3, 3}, {2, 1, 0}, {3, 2, 2}, {5, 2, 0}, {6, 3, 3}, {7, 6, 0}};
    for (const auto& c : cases) {
        GR_Prim_Begin(c.kind, -1);
        for (int i = 0; i < c.vertices; ++i) GR_Prim_Vertex(float(i), float(i));
        GR_Prim_End();
        // Also empties the record, so draws[0] belongs to the current case.
        std::vector<Draw> draws = Draws();
        EXPECT_EQ(draws.empty() ? 0u : draws[0].vertices.size(), c.drawn) << c.kind << " " << c.vertices;
    }
}

TEST_F(PrimitiveTest, PartialListPrimitiveIsDrawnAloneSoTheNextShapeKeepsItsVertices) {
    // Four vertices of a triangle list are one triangle and one stray. If the next shape joined
    // the same draw, the stray would become its first corner and shift every vertex after it.
    GR_Prim_Begin(4, -1);
    for (int i = 0; i < 4; ++i) GR_Prim_Vertex(float(i), 0);
    GR_Prim_End();
    GR_Draw_Triangle(0, 0, 5, 0, 0, 5, 0);
    std::vector<Draw> draws = Draws();
    // The stray fourth vertex goes with its own draw; the triangle after it keeps its corners.
    ASSERT_EQ(draws.size(), 2u);
    // Only whole triangles are counted, 4 / 3 = 1, though all four vertices were passed on.
    EXPECT_EQ(draws[0].primitives, 1);
    ASSERT_EQ(draws[1].vertices.size(), 3u);
    EXPECT_FLOAT_EQ(draws[1].vertices[0].x, 1.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[1].x, 6.0f);
    EXPECT_FLOAT_EQ(draws[1].vertices[2].y, 6.0f);
}

TEST_F(PrimitiveTest, UserPrimitiveMapsUvIntoAPageEntry) {
    std::vector<uint32_t> pixels(64 * 32, 0xFFFFFFFFu);
    const int32_t page =
        GR_Texture_CreateFromPixels(64, 32, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
    // The entry covers 8 by 8 pixels at (16, 8) on the 64 by 32 page.
    static TPageEntry entry{16, 8, 8, 8, 0, 0, 8, 8, 8, 8, 0};
    // The page's id is known only once the texture has been made.
    entry.texture = int16_t(page);
    static uint8_t image[64];
    // The entry is copied as bytes to offset 2, the place that the offsets table names.
    std::memcpy(image + 2, &entry, sizeof entry);
    const uint32_t offsets[1] = {2};
    GR_PageEntry_SetTable(image, sizeof image, offsets);
    // The base id plus 0 means the first entry of the table; an id in this range stands for a page
    // entry and not for a texture of its own.
    GR_Prim_Begin(4, kPageEntryIdBase);
    GR_Prim_VertexTexture(0, 0, 0, 0);
    GR_Prim_VertexTexture(1, 0, 1, 0);
    GR_Prim_VertexTextureColour(0, 1, 0.5f, 1, 0x0000FF, 0.5f);
    GR_Prim_End();
    // Flushed by hand, since Draws() leaves out the texture coordinates that matter here.
    GR_Batch_Flush();
    ASSERT_EQ(m_device->Draws().size(), 1u);
    const RecordedDraw& draw = m_device->Draws()[0];
    EXPECT_EQ(draw.texture, GR_Texture_Get(page)->texture);
    GR_QuadVertex v[3];
    std::memcpy(v, draw.vertices.data(), sizeof v);
    // u and v from 0 to 1 run over the entry and not the page: u = 0 is 16 / 64, u = 1 is (16 + 8)
    // / 64, and u = 0.5 is (16 + 4) / 64.
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(v[0].v, 8.0f / 32.0f);
    EXPECT_FLOAT_EQ(v[1].u, 24.0f / 64.0f);
    EXPECT_FLOAT_EQ(v[2].u, 20.0f / 64.0f);
    EXPECT_FLOAT_EQ(v[2].v, 16.0f / 32.0f);
    EXPECT_EQ(v[2].colour, 0x7FFF0000u);
    // The table is taken back before the page it refers to is freed, so that later tests find
    // neither.
    GR_PageEntry_ClearTable();
    GR_Texture_Free(page);
}

TEST_F(PrimitiveTest, IllegalTextureStartsNothing) {
    g_Errors.clear();
    ErrorReporter previous = Error_SetReporter(CollectError);
    GR_Prim_Begin(4, 12345);
    // The former reporter is put back before the first ASSERT, which leaves the test when it fails
    // and would otherwise leave CollectError in place for later tests.
    Error_SetReporter(previous);
    ASSERT_EQ(g_Errors.size(), 1u);
    EXPECT_EQ(g_Errors[0], "Illegal texture supplied.");
}

TEST_F(PrimitiveTest, ClearTakesAlphaFromItsArgument) {
    ASSERT_TRUE(GR_BeginFrame());
    // Emptied after the frame has begun, so that only the clear asked for below is counted.
    m_device->ClearRecord();
    GR_Draw_ClearAlpha(0x0000FF, 0.5f);
    ASSERT_EQ(m_device->CountCalls(RecordedCallKind::Clear), 1);
    for (const RecordedCall& call : m_device->Calls())
        if (call.kind == RecordedCallKind::Clear) {
            EXPECT_EQ(call.first, 7);
            // The argument 0.5 becomes 0x7F, as it does for GR_Draw_SetAlpha, and red moves from
            // the lowest byte to its place in device order.
            EXPECT_EQ(call.second, 0x7FFF0000u);
        }
    GR_EndFrame(false);
}

} // namespace
