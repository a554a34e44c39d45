// Vector sprite drawing on the recording device: the stencil states of clipping placements, the
// fringes, the per-mesh point limit, tiling, frame choice, colours and texture coordinates of each
// fill kind, the states left after each call, and draw_shape's clip queue.
#include "gamefile/GameFile_Vector.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/device/recording/Recording_Device.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "resources/Sprite_VectorDraw.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gamefile::VectorDef;
using gamefile::VectorFillDef;
using gamefile::VectorItemDef;
using gamefile::VectorPlacementDef;

// Item i's solid colour, told apart in the drawn vertices (fully opaque, so the draw colour
// white and multiply 256 give 254 per channel of 255: the byte values below are what is drawn).
constexpr uint32_t kVectorDrawTest_Colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};

uint32_t VectorDrawTest_Drawn(uint32_t colour) {
    // Each channel c becomes (256 x ((c x 255) / 256)) / 256 under white at alpha 1.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t c = colour >> shift & 0xFF;
        out |= ((c * 255) / 256) << shift;
    }
    return out;
}

// The same under draw_shape: white at alpha 1, multiply 255 and colour 2 black adding alpha 255.
uint32_t VectorDrawTest_ShapeDrawn(uint32_t colour) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = colour >> shift & 0xFF;
        out |= ((255 * ((c * 255) / 256)) / 256) << shift;
    }
    return out;
}

// Items 0..5: rectangles of 0..200 twentieths in the colours above.
VectorDef VectorDrawTest_Items(int32_t version = 6) {
    VectorDef vector;
    vector.version = version;
    for (int32_t i = 0; i < 6; ++i)
        vector.items.push_back(gamefile::VectorShapeItem(100 + i, gamefile::VectorSolidFill(kVectorDrawTest_Colours[i]),
                                                         gamefile::VectorRectangleMesh(0, 0, 200, 200)));
    vector.bounds = {0, 200, 0, 200};
    return vector;
}

VectorPlacementDef VectorDrawTest_Place(int32_t item, int32_t depth, int32_t clip_depth = 0) {
    VectorPlacementDef placement;
    placement.item = item;
    placement.depth = depth;
    placement.clip_depth = clip_depth;
    return placement;
}

struct VectorDrawTest_Vertex {
    float x, y;
    uint32_t colour;
    float u, v;
};

class VectorDrawTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        GR_SetViewport(0, 0, 64, 64);
        GR_SetViewProjection(0, 0, 64, 64, 0);
        g_GRTransform.depth = 0.0f;
        Sprite_Init();
        GR_Batch_Flush();
        m_device->ClearRecord();
    }
    void TearDown() override {
        GR_Batch_Flush();
        // draw_shape's queue is shared by all sprites: what a test left queued goes with them.
        Sprite_Shutdown();
        RecordingGraphics::TearDown();
    }
    CSprite* Load(const VectorDef& vector) {
        const int32_t index = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Data(index);
        std::string error;
        EXPECT_TRUE(sprite->LoadVector(gamefile::EncodeVectorData(vector), 0, 0, &error)) << error;
        sprite->kind = SPRITE_KIND_VECTOR;
        return sprite;
    }
    const std::vector<gfx::RecordedDraw>& Draws() {
        GR_Batch_Flush();
        return m_device->Draws();
    }
    static std::vector<VectorDrawTest_Vertex> Vertices(const gfx::RecordedDraw& draw) {
        std::vector<VectorDrawTest_Vertex> out;
        for (size_t at = 0; at + size_t(draw.stride) <= draw.vertices.size(); at += size_t(draw.stride)) {
            VectorDrawTest_Vertex vertex{};
            const uint8_t* p = draw.vertices.data() + at;
            std::memcpy(&vertex.x, p, 4);
            std::memcpy(&vertex.y, p + 4, 4);
            std::memcpy(&vertex.colour, p + 12, 4);
            if (draw.stride == 24) {
                std::memcpy(&vertex.u, p + 16, 4);
                std::memcpy(&vertex.v, p + 20, 4);
            }
            out.push_back(vertex);
        }
        return out;
    }
    // Every drawn vertex, in order.
    std::vector<VectorDrawTest_Vertex> AllVertices() {
        std::vector<VectorDrawTest_Vertex> out;
        for (const gfx::RecordedDraw& draw : Draws()) {
            const std::vector<VectorDrawTest_Vertex> some = Vertices(draw);
            out.insert(out.end(), some.begin(), some.end());
        }
        return out;
    }
    // The draws holding vertices of item i's colour (as a frame or draw_shape draws it), in order.
    std::vector<const gfx::RecordedDraw*> DrawsOfItem(int32_t item, bool shape = false) {
        const uint32_t colour = shape ? VectorDrawTest_ShapeDrawn(kVectorDrawTest_Colours[item])
                                      : VectorDrawTest_Drawn(kVectorDrawTest_Colours[item]);
        std::vector<const gfx::RecordedDraw*> out;
        for (const gfx::RecordedDraw& draw : Draws())
            for (const VectorDrawTest_Vertex& vertex : Vertices(draw))
                if (vertex.colour == colour) {
                    out.push_back(&draw);
                    break;
                }
        return out;
    }
    static uint32_t State(const gfx::RecordedDraw* draw, gfx::RenderState state) {
        return draw->renderStates[int32_t(state)];
    }
    using RS = gfx::RenderState;
    static constexpr Vector_DrawOptions kNoAntialias{};
    static constexpr Vector_DrawOptions kAntialias{true, 1.0f, false};
};

TEST_F(VectorDrawTest, AClipOfDepthFiveClipsDepthsThreeAndFiveAndIsTakenOffBeforeSix) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({{},
                             {VectorDrawTest_Place(0, 1, 5), VectorDrawTest_Place(1, 3), VectorDrawTest_Place(2, 5),
                              VectorDrawTest_Place(3, 6)}});
    CSprite* sprite = Load(vector);
    sprite->DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);

    const std::vector<const gfx::RecordedDraw*> clip = DrawsOfItem(0);
    ASSERT_EQ(clip.size(), 2u);
    // On: drawn into the stencil only, incrementing.
    EXPECT_EQ(State(clip[0], RS::StencilEnable), 1u);
    EXPECT_EQ(State(clip[0], RS::StencilFunction), 8u);
    EXPECT_EQ(State(clip[0], RS::StencilPass), 7u);
    EXPECT_EQ(State(clip[0], RS::ColourWriteEnable), 0u);
    EXPECT_EQ(State(clip[0], RS::DepthWriteEnable), 0u);
    // Depths 3 and 5 pass where the one clip lies.
    for (int32_t item : {1, 2}) {
        SCOPED_TRACE(item);
        const std::vector<const gfx::RecordedDraw*> drawn = DrawsOfItem(item);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(State(drawn[0], RS::StencilEnable), 1u);
        EXPECT_EQ(State(drawn[0], RS::StencilFunction), 3u);
        EXPECT_EQ(State(drawn[0], RS::StencilReference), 1u);
        EXPECT_EQ(State(drawn[0], RS::StencilPass), 1u);
        EXPECT_EQ(State(drawn[0], RS::ColourWriteEnable), 0xFu);
    }
    // Off before depth 6: drawn again, decrementing; depth 6 is drawn without the stencil.
    EXPECT_EQ(State(clip[1], RS::StencilPass), 8u);
    EXPECT_EQ(State(clip[1], RS::StencilFunction), 8u);
    EXPECT_EQ(State(clip[1], RS::ColourWriteEnable), 0u);
    const std::vector<const gfx::RecordedDraw*> last = DrawsOfItem(3);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(State(last[0], RS::StencilEnable), 0u);
    // In order: clip on, 3 and 5, clip off, 6.
    const std::vector<gfx::RecordedDraw>& draws = Draws();
    std::vector<const gfx::RecordedDraw*> order;
    for (const gfx::RecordedDraw& draw : draws) order.push_back(&draw);
    EXPECT_LT(std::find(order.begin(), order.end(), clip[0]), std::find(order.begin(), order.end(), DrawsOfItem(1)[0]));
    EXPECT_LT(std::find(order.begin(), order.end(), DrawsOfItem(2)[0]), std::find(order.begin(), order.end(), clip[1]));
    EXPECT_LT(std::find(order.begin(), order.end(), clip[1]), std::find(order.begin(), order.end(), last[0]));
}

TEST_F(VectorDrawTest, NestedClipsCountUpAndClipsLeftAtTheEndComeOff) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back(
        {{}, {VectorDrawTest_Place(0, 1, 10), VectorDrawTest_Place(1, 2, 8), VectorDrawTest_Place(2, 3)}});
    CSprite* sprite = Load(vector);
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);
    const std::vector<const gfx::RecordedDraw*> inner = DrawsOfItem(2);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(State(inner[0], RS::StencilReference), 2u);
    EXPECT_EQ(State(inner[0], RS::StencilFunction), 3u);
    // Both clips come off after the last placement, the inner one first.
    ASSERT_EQ(DrawsOfItem(0).size(), 2u);
    ASSERT_EQ(DrawsOfItem(1).size(), 2u);
    EXPECT_EQ(State(DrawsOfItem(0)[1], RS::StencilPass), 8u);
    EXPECT_EQ(State(DrawsOfItem(1)[1], RS::StencilPass), 8u);
    EXPECT_EQ(State(DrawsOfItem(1)[1], RS::StencilReference), 2u);
}

TEST_F(VectorDrawTest, FringesOnlyWithAntialiasingAndNeverInTheStencilPasses) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({{}, {VectorDrawTest_Place(0, 1, 5), VectorDrawTest_Place(1, 3)}});
    CSprite* sprite = Load(vector);
    struct Case {
        Vector_DrawOptions options;
        size_t clip_vertices, shape_vertices;
    };
    // A rectangle: 2 triangles (6 vertices) and 4 fringe edges (24 vertices).
    for (const Case& c : {Case{kNoAntialias, 6, 6}, Case{kAntialias, 6, 30}}) {
        SCOPED_TRACE(c.options.antialias);
        m_device->ClearRecord();
        sprite->DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1, c.options);
        size_t clip = 0, shape = 0, faded = 0;
        for (const VectorDrawTest_Vertex& vertex : AllVertices()) {
            if (vertex.colour == VectorDrawTest_Drawn(kVectorDrawTest_Colours[0])) ++clip;
            if (vertex.colour == VectorDrawTest_Drawn(kVectorDrawTest_Colours[1])) ++shape;
            // Fringe outer vertices fade to alpha 0.
            if ((vertex.colour >> 24) == 0) ++faded;
        }
        EXPECT_EQ(clip, c.clip_vertices * 2); // on and off again
        EXPECT_EQ(shape + faded, c.shape_vertices);
        EXPECT_EQ(faded, c.options.antialias ? 12u : 0u);
    }
}

TEST_F(VectorDrawTest, AFringeIsAboutOnePixelWideAtLevelOne) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({{}, {VectorDrawTest_Place(0, 1)}});
    CSprite* sprite = Load(vector);
    sprite->DrawVector(0, 0, 0, 10, 10, 2, 2, 0, 0xFFFFFF, 1, kAntialias);
    float left = 1e9f;
    for (const VectorDrawTest_Vertex& vertex : AllVertices()) left = std::min(left, vertex.x);
    // The square's left edge is at x 10; its mitred corner offset (-1, -1) moves out by one pixel.
    EXPECT_NEAR(left, 9.0f, 0.01f);
}

TEST_F(VectorDrawTest, Version4MeshesHaveNoFringesEvenWhenAntialiased) {
    VectorDef vector = VectorDrawTest_Items(4);
    vector.frames.push_back({{}, {VectorDrawTest_Place(0, 1)}});
    CSprite* sprite = Load(vector);
    sprite->DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1, kAntialias);
    EXPECT_EQ(AllVertices().size(), 6u);
}

TEST_F(VectorDrawTest, AMeshOfTooManyPointsIsSkippedWithItsMessageWhileTheRestDraws) {
    VectorDef vector = VectorDrawTest_Items();
    gamefile::VectorMeshDef& big = vector.items[0].subshapes[0].meshes[0];
    big.fill_points.resize(65537, {5, 5});
    big.fill_offsets.resize(65537, {0, 0});
    gamefile::VectorMeshDef& offsets = vector.items[1].subshapes[0].meshes[0];
    offsets.fill_offsets.resize(65537, {0, 0});
    vector.frames.push_back({{}, {VectorDrawTest_Place(0, 1), VectorDrawTest_Place(1, 2), VectorDrawTest_Place(2, 3)}});
    CSprite* sprite = Load(vector);
    {
        ConsoleCapture console;
        sprite->DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);
        EXPECT_EQ(console.debug.text, "SWF subshape has too many verts!!\n");
        EXPECT_TRUE(DrawsOfItem(0).empty());
        EXPECT_EQ(DrawsOfItem(1).size(), 1u);
        EXPECT_EQ(DrawsOfItem(2).size(), 1u);
    }
    m_device->ClearRecord();
    ConsoleCapture console;
    sprite->DrawVector(0, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1, kAntialias);
    EXPECT_EQ(console.debug.text, "SWF subshape has too many verts!!\nSWF subshape has too many aa verts!!\n");
    EXPECT_TRUE(DrawsOfItem(1).empty());
    EXPECT_EQ(DrawsOfItem(2).size(), 1u);
}

TEST_F(VectorDrawTest, StrokesOverThePointLimitAreCutWithoutAMessage) {
    VectorDef vector = VectorDrawTest_Items();
    gamefile::VectorMeshDef& mesh = vector.items[0].subshapes[0].meshes[0];
    vector.items[0].subshapes[0].line_colours = {kVectorDrawTest_Colours[5]};
    mesh.fill = -1;
    mesh.line = 0;
    mesh.stroke_points.resize(65537, {10, 10});
    mesh.stroke_triangles = {{0, 1, 2}};
    vector.frames.push_back({{}, {VectorDrawTest_Place(0, 1)}});
    CSprite* sprite = Load(vector);
    ConsoleCapture console;
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);
    EXPECT_EQ(console.debug.text, "");
    const std::vector<VectorDrawTest_Vertex> vertices = AllVertices();
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[0].colour, VectorDrawTest_Drawn(kVectorDrawTest_Colours[5]));
    EXPECT_FLOAT_EQ(vertices[0].x, 0.5f);
}

TEST_F(VectorDrawTest, LargeMeshesReachTheBatchInPiecesWithNothingLost) {
    VectorDef vector = VectorDrawTest_Items();
    // 30,000 triangles and 12,000 fringe edges: more than one batch request each.
    gamefile::VectorMeshDef& mesh = vector.items[0].subshapes[0].meshes[0];
    mesh.fill_triangles.assign(30000, {0, 1, 2});
    mesh.fill_edges.assign(12000, {0, 1});
    vector.frames.push_back({{}, {VectorDrawTest_Place(0, 1)}});
    CSprite* sprite = Load(vector);
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, kAntialias);
    const std::vector<VectorDrawTest_Vertex> vertices = AllVertices();
    ASSERT_EQ(vertices.size(), 12000u * 6u + 30000u * 3u);
    // The fringes come first, then the triangles, in order: the last vertex is point 2.
    EXPECT_FLOAT_EQ(vertices.back().x, 10.0f);
    EXPECT_FLOAT_EQ(vertices.back().y, 10.0f);
    EXPECT_EQ(vertices[12000 * 6].colour, VectorDrawTest_Drawn(kVectorDrawTest_Colours[0]));
}

TEST_F(VectorDrawTest, FrameMinusOneOfFourFramesIsTheLast) {
    VectorDef vector = VectorDrawTest_Items();
    for (int32_t f = 0; f < 4; ++f) vector.frames.push_back({{}, {VectorDrawTest_Place(f, 1)}});
    CSprite* sprite = Load(vector);
    EXPECT_EQ(sprite->frame_count, 4);
    sprite->DrawVector(-1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);
    EXPECT_EQ(DrawsOfItem(3).size(), 1u);
    EXPECT_TRUE(DrawsOfItem(0).empty());
    m_device->ClearRecord();
    sprite->DrawVector(5, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);
    EXPECT_EQ(DrawsOfItem(1).size(), 1u);
}

TEST_F(VectorDrawTest, TheOriginLandsOnThePositionScaledAndTurned) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({{}, {VectorDrawTest_Place(0, 1)}});
    CSprite* sprite = Load(vector);
    // The square is 10 pixels; origin (5, 5) at (30, 40), scaled 2, turned 90 degrees.
    sprite->DrawVector(0, 5, 5, 30, 40, 2, 2, 90, 0xFFFFFF, 1, kNoAntialias);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const VectorDrawTest_Vertex& vertex : AllVertices()) {
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
        top = std::min(top, vertex.y);
        bottom = std::max(bottom, vertex.y);
    }
    EXPECT_NEAR(left, 20.0f, 1e-3f);
    EXPECT_NEAR(right, 40.0f, 1e-3f);
    EXPECT_NEAR(top, 30.0f, 1e-3f);
    EXPECT_NEAR(bottom, 50.0f, 1e-3f);
}

TEST_F(VectorDrawTest, TilingWithAMirroredScalePutsTheOriginOffsetOnTheOtherSide) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({{}, {VectorDrawTest_Place(0, 1)}});
    CSprite* sprite = Load(vector);
    sprite->origin_x = 2;
    ASSERT_EQ(sprite->width, 10);
    struct Case {
        float xscale;
        std::vector<float> lefts;
    };
    // xscale 1: u = 2, the tiles start at -2; xscale -1: u = 10 - 2 = 8, they start at -8. Either way
    // one tile's origin lies at x = 0.
    for (const Case& c : {Case{1, {-2, 8, 18, 28}}, Case{-1, {-8, 2, 12, 22}}}) {
        SCOPED_TRACE(c.xscale);
        m_device->ClearRecord();
        sprite->DrawVectorTiled(0, 0, 50, c.xscale, 1, true, false, 0, 0, 30, 10, 0xFFFFFF, 1, kNoAntialias);
        const std::vector<VectorDrawTest_Vertex> vertices = AllVertices();
        ASSERT_EQ(vertices.size(), c.lefts.size() * 6);
        for (size_t tile = 0; tile < c.lefts.size(); ++tile) {
            float left = 1e9f, top = 1e9f;
            for (size_t i = tile * 6; i < tile * 6 + 6; ++i) {
                left = std::min(left, vertices[i].x);
                top = std::min(top, vertices[i].y);
            }
            EXPECT_NEAR(left, c.lefts[tile], 1e-3f) << tile;
            // Not tiled vertically: the row stays at y.
            EXPECT_NEAR(top, 50.0f, 1e-3f) << tile;
        }
    }
    m_device->ClearRecord();
    sprite->DrawVectorTiled(0, 0, 0, 0, 1, true, true, 0, 0, 30, 30, 0xFFFFFF, 1, kNoAntialias);
    EXPECT_TRUE(AllVertices().empty());
}

// --- colours and texture coordinates ---------------------------------------------------------------

TEST_F(VectorDrawTest, SolidColoursFollowTheDrawColourAndTheColourTransform) {
    VectorDef vector = VectorDrawTest_Items();
    VectorPlacementDef placement = VectorDrawTest_Place(0, 1);
    placement.multiply = {128, 256, 512, 256}; // red, green, blue, alpha
    placement.add = {10, -20, 30, 0};
    vector.frames.push_back({{}, {placement}});
    vector.items[0].subshapes[0].fills[0] = gamefile::VectorSolidFill(0xC0804020u);
    CSprite* sprite = Load(vector);
    // Draw colour: script 0x00BBGGRR = red 0x40, green 0x80, blue 0xFF; alpha 0.5 (byte 127).
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFF8040, 0.5f, kAntialias);
    auto inner = [](int32_t d, int32_t c, int32_t m, int32_t a) {
        return std::clamp((m * ((d * c) / 256)) / 256 + a, 0, 255);
    };
    const int32_t alpha = int32_t(GR_Colour_ToARGBf(0xFF8040, 0.5f) >> 24);
    const uint32_t expected = uint32_t(inner(0xC0, alpha, 256, 0)) << 24 | uint32_t(inner(0x80, 0x40, 128, 10)) << 16 |
                              uint32_t(inner(0x40, 0x80, 256, -20)) << 8 | uint32_t(inner(0x20, 0xFF, 512, 30));
    // Outer: the script colour with alpha 0 and the outer add (blue 0, green, red, alpha).
    const uint32_t outer = uint32_t(inner(0xC0, 0, 256, 0)) << 24 | uint32_t(inner(0x80, 0x40, 128, 10)) << 16 |
                           uint32_t(inner(0x40, 0x80, 256, -20)) << 8 | uint32_t(inner(0x20, 0xFF, 512, 0));
    size_t inner_count = 0, outer_count = 0;
    for (const VectorDrawTest_Vertex& vertex : AllVertices()) {
        if (vertex.colour == expected) ++inner_count;
        if (vertex.colour == outer) ++outer_count;
    }
    EXPECT_EQ(inner_count, 6u + 12u);
    EXPECT_EQ(outer_count, 12u);
}

class VectorFillDrawTest : public VectorDrawTest {
protected:
    void SetUp() override {
        VectorDrawTest::SetUp();
        // A 64 x 64 texture page and a 2 x 2 bitmap.
        std::vector<uint32_t> page(64 * 64, 0xFFFFFFFFu);
        m_page = GR_Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(page.data()), page.size() * 4);
        ASSERT_TRUE(GR_Texture_Exists(m_page));
        m_entries[0] = TPageEntry{16, 8, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(m_page)};
        // A bitmap kept at half size on the page: 8 x 8 pixels standing for 16 x 16.
        m_entries[1] = TPageEntry{32, 0, 8, 8, 0, 0, 16, 16, 16, 16, int16_t(m_page)};
    }
    // A gradient square -16384..16384 over the item's 0..200 units.
    static gamefile::VectorMatrix GradientSquare() { return {163.84f, 0, -16384, 0, 163.84f, -16384, 0, 0, 1}; }
    CSprite* LoadFill(const VectorFillDef& fill, int32_t version, bool with_entries) {
        VectorDef vector = VectorDrawTest_Items(version);
        vector.items[0].subshapes[0].fills[0] = fill;
        VectorItemDef bitmap;
        bitmap.type = 2;
        bitmap.id = 50;
        bitmap.format = 6;
        bitmap.width = bitmap.height = 2;
        bitmap.data.assign(16, 0xFF);
        bitmap.page_entry = 1;
        vector.items.insert(vector.items.begin(), bitmap);
        VectorPlacementDef placement = VectorDrawTest_Place(1, 1);
        placement.multiply = {256, 256, 128, 256};
        placement.add = {0, 0, 5, 0};
        vector.frames.push_back({{}, {placement}});
        CSprite* sprite = Load(vector);
        if (with_entries) sprite->page_entries = {&m_entries[0], &m_entries[1]};
        return sprite;
    }
    void DrawAndCheck(CSprite* sprite, STexture* texture, const Vector_Matrix& uv, uint32_t address) {
        sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);
        const std::vector<gfx::RecordedDraw>& draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const gfx::RecordedDraw& draw = draws[0];
        ASSERT_EQ(draw.stride, 24);
        EXPECT_EQ(draw.texture, texture->texture);
        EXPECT_EQ(draw.samplerStates[0][int32_t(gfx::SamplerState::AddressU)], address);
        EXPECT_EQ(draw.samplerStates[0][int32_t(gfx::SamplerState::AddressV)], address);
        // Gradient and bitmap fills: the texture's colour under white x multiply + add.
        const uint32_t colour = 0xFFu << 24 | 0xFFu << 16 | 0xFFu << 8 | uint32_t(std::min(255 * 128 / 256 + 5, 255));
        const float corners[4][2] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        const std::vector<VectorDrawTest_Vertex> vertices = Vertices(draw);
        ASSERT_EQ(vertices.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            const float* p = corners[triangles[i]];
            EXPECT_EQ(vertices[i].colour, colour);
            EXPECT_NEAR(vertices[i].u, uv.X(p[0], p[1]), 1e-5f) << i;
            EXPECT_NEAR(vertices[i].v, uv.Y(p[0], p[1]), 1e-5f) << i;
        }
    }
    int32_t m_page = -1;
    TPageEntry m_entries[2];
};

constexpr uint32_t kVectorDrawTest_Wrap = 1, kVectorDrawTest_Clamp = 3;

TEST_F(VectorFillDrawTest, AGradientUsesItsLookupTextureOverTheGradientSquare) {
    const VectorFillDef fill =
        gamefile::VectorGradientFill(0, {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}}, GradientSquare());
    CSprite* sprite = LoadFill(fill, 6, false);
    const int32_t lookup = sprite->vector_items[1].subshapes[0].fills[0].texture;
    // 0..200 units map onto 0..1 in both directions.
    DrawAndCheck(sprite, GR_Texture_Get(lookup), Vector_Matrix::Scaling(1.0f / 200.0f, 1.0f / 200.0f),
                 kVectorDrawTest_Clamp);
}

TEST_F(VectorFillDrawTest, AGradientOnAPageEntryIsMappedIntoTheEntry) {
    const VectorFillDef fill =
        gamefile::VectorGradientFill(0, {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}}, GradientSquare(), 0);
    CSprite* sprite = LoadFill(fill, 8, true);
    // 0..1 becomes source x / 64 .. (source x + width - 1) / 64 on the page.
    const Vector_Matrix uv{15.0f / 64 / 200, 0, 0, 15.0f / 64 / 200, 16.0f / 64, 8.0f / 64};
    DrawAndCheck(sprite, GR_Texture_Get(m_page), uv, kVectorDrawTest_Clamp);
    // Without the sprite's page entries the mesh is skipped.
    m_device->ClearRecord();
    sprite->page_entries.clear();
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(VectorFillDrawTest, BitmapFillsRepeatOrClampByKind) {
    for (int32_t kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        VectorFillDef fill;
        fill.kind = 3;
        fill.bitmap_kind = kind;
        fill.bitmap_id = 50;
        fill.matrix = {0.05f, 0, 0, 0, 0.05f, 0, 0, 0, 1}; // units to the bitmap's pixels
        CSprite* sprite = LoadFill(fill, 6, false);
        const STextureEntry* texture = GR_Texture_Entry(sprite->vector_items[0].texture);
        ASSERT_NE(texture, nullptr);
        m_device->ClearRecord();
        DrawAndCheck(sprite, texture->texture,
                     Vector_Matrix::Scaling(0.05f * texture->texel_width, 0.05f * texture->texel_height),
                     kind == 0 || kind == 2 ? kVectorDrawTest_Wrap : kVectorDrawTest_Clamp);
        m_device->ClearRecord();
    }
}

TEST_F(VectorFillDrawTest, ABitmapOnAPageEntryIsScaledToTheEntrysSourceSize) {
    VectorFillDef fill;
    fill.kind = 3;
    fill.bitmap_kind = 1;
    fill.bitmap_id = 50;
    fill.matrix = {0.05f, 0, 0, 0, 0.05f, 0, 0, 0, 1};
    CSprite* sprite = LoadFill(fill, 8, true);
    // Entry 1 holds the 16 x 16 bitmap at half size: s = 0.5; u = (p / 20 + 32 / 0.5) x 0.5 / 64.
    const Vector_Matrix uv{0.05f * 0.5f / 64, 0, 0, 0.05f * 0.5f / 64, 32.0f / 64, 0};
    DrawAndCheck(sprite, GR_Texture_Get(m_page), uv, kVectorDrawTest_Clamp);
}

TEST_F(VectorFillDrawTest, AFillWithoutItsTextureDrawsNothing) {
    VectorFillDef fill;
    fill.kind = 3;
    fill.bitmap_id = 77; // no such item
    CSprite* sprite = LoadFill(fill, 6, false);
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, kNoAntialias);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(VectorFillDrawTest, UnderAShaderSolidFillsAreDrawnWithTheFirstPageEntrysTexture) {
    CSprite* sprite = LoadFill(gamefile::VectorSolidFill(0xFF808080u), 8, true);
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, Vector_DrawOptions{false, 1.0f, true});
    const std::vector<gfx::RecordedDraw>& draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].stride, 24);
    EXPECT_EQ(draws[0].texture, GR_Texture_Get(m_page)->texture);
    for (const VectorDrawTest_Vertex& vertex : Vertices(draws[0])) {
        EXPECT_FLOAT_EQ(vertex.u, 16.0f / 64);
        EXPECT_FLOAT_EQ(vertex.v, 8.0f / 64);
    }
    // Without page entries the flag is cleared: untextured.
    m_device->ClearRecord();
    sprite->page_entries.clear();
    sprite->DrawVector(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1, Vector_DrawOptions{false, 1.0f, true});
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].stride, 16);
}

// --- states as found ---------------------------------------------------------------------------------

struct VectorDrawTest_Wanted {
    int32_t values[8];
    static VectorDrawTest_Wanted Now() {
        return {{g_GPUState.GetRenderState(kGPUStencilRef), g_GPUState.GetRenderState(kGPUStencilEnable),
                 g_GPUState.GetRenderState(kGPUStencilFunc), g_GPUState.GetRenderState(kGPUStencilPass),
                 g_GPUState.GetRenderState(kGPUColourWriteEnable), g_GPUState.GetRenderState(kGPUZWriteEnable),
                 g_GPUState.GetSamplerState(0, kGPUAddressU), g_GPUState.GetSamplerState(0, kGPUAddressV)}};
    }
    bool operator==(const VectorDrawTest_Wanted& other) const {
        return std::equal(std::begin(values), std::end(values), std::begin(other.values));
    }
};

TEST_F(VectorDrawTest, EveryDrawLeavesTheStatesAsItFoundThem) {
    VectorDef vector = VectorDrawTest_Items();
    vector.items[2].subshapes[0].fills[0] = gamefile::VectorGradientFill(0, {{0, 0xFF000000u}});
    vector.frames.push_back(
        {{}, {VectorDrawTest_Place(0, 1, 5), VectorDrawTest_Place(2, 3), VectorDrawTest_Place(1, 9)}});
    CSprite* sprite = Load(vector);
    g_GPUState.SetRenderState(kGPUStencilRef, 7);
    g_GPUState.SetRenderState(kGPUStencilEnable, 1);
    g_GPUState.SetRenderState(kGPUStencilFunc, 5);
    g_GPUState.SetRenderState(kGPUStencilPass, 2);
    g_GPUState.SetRenderState(kGPUColourWriteEnable, 7);
    g_GPUState.SetRenderState(kGPUZWriteEnable, 1);
    g_GPUState.SetSamplerState(0, kGPUAddressU, 1);
    g_GPUState.SetSamplerState(0, kGPUAddressV, 0);
    const VectorDrawTest_Wanted before = VectorDrawTest_Wanted::Now();
    sprite->DrawVector(0, 0, 0, 5, 5, 1, 1, 0, 0xFFFFFF, 1, kAntialias);
    EXPECT_TRUE(VectorDrawTest_Wanted::Now() == before);
    sprite->DrawVectorTiled(0, 0, 0, 1, 1, true, true, 0, 0, 20, 20, 0xFFFFFF, 1, kNoAntialias);
    EXPECT_TRUE(VectorDrawTest_Wanted::Now() == before);
    // A shape drawn alone leaves them too; only clip shapes keep theirs until id -2.
    sprite->DrawShape(102, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
    EXPECT_TRUE(VectorDrawTest_Wanted::Now() == before);
    // The clip drawing wrote through the colour mask it found.
    bool clipped = false;
    for (const gfx::RecordedDraw& draw : Draws())
        if (draw.renderStates[int32_t(RS::StencilFunction)] == 3) {
            clipped = true;
            EXPECT_EQ(draw.renderStates[int32_t(RS::ColourWriteEnable)], 7u);
        }
    EXPECT_TRUE(clipped);
    g_GPUState.Init();
}

// --- draw_shape -------------------------------------------------------------------------------------

TEST_F(VectorDrawTest, DrawShapeQueuesClipsUntilMinusTwo) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({});
    CSprite* sprite = Load(vector);
    const VectorDrawTest_Wanted before = VectorDrawTest_Wanted::Now();
    sprite->DrawShape(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoAntialias);
    // Two clips, then a shape inside both, then one at depth 6, past the first clip's depth 5.
    sprite->DrawShape(100, 0, 5, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
    sprite->DrawShape(101, 0, 9, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
    EXPECT_EQ(Vector_QueuedClips(), 2u);
    sprite->DrawShape(102, 3, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
    sprite->DrawShape(103, 6, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
    EXPECT_EQ(Vector_QueuedClips(), 1u);
    // The clips stay in force between calls.
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUStencilEnable), 1);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUStencilRef), 1);
    sprite->DrawShape(-2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoAntialias);
    EXPECT_EQ(Vector_QueuedClips(), 0u);
    EXPECT_TRUE(VectorDrawTest_Wanted::Now() == before);

    const std::vector<const gfx::RecordedDraw*> first = DrawsOfItem(0, true), second = DrawsOfItem(1, true);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(State(first[0], RS::StencilPass), 7u);
    EXPECT_EQ(State(second[0], RS::StencilPass), 7u);
    ASSERT_EQ(DrawsOfItem(2, true).size(), 1u);
    EXPECT_EQ(State(DrawsOfItem(2, true)[0], RS::StencilReference), 2u);
    EXPECT_EQ(State(DrawsOfItem(2, true)[0], RS::StencilFunction), 3u);
    // Depth 6 took the first clip off (decrementing) and drew inside the second alone.
    EXPECT_EQ(State(first[1], RS::StencilPass), 8u);
    ASSERT_EQ(DrawsOfItem(3, true).size(), 1u);
    EXPECT_EQ(State(DrawsOfItem(3, true)[0], RS::StencilReference), 1u);
    // -2 took the second off.
    EXPECT_EQ(State(second[1], RS::StencilPass), 8u);
    EXPECT_EQ(State(second[1], RS::ColourWriteEnable), 0u);
}

TEST_F(VectorDrawTest, TheClipQueueRefusesAClipPastTwoHundredAndFiftyFour) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({});
    CSprite* sprite = Load(vector);
    sprite->DrawShape(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoAntialias);
    for (int32_t i = 0; i < 254; ++i) sprite->DrawShape(100, 0, 1000, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
    EXPECT_EQ(Vector_QueuedClips(), 254u);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUStencilRef), 254);
    m_device->ClearRecord();
    {
        ConsoleCapture console;
        sprite->DrawShape(101, 0, 1000, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
        EXPECT_EQ(console.debug.text, "draw_shape: 254 clip shapes are queued already; clip shape 101 refused\n");
    }
    EXPECT_EQ(Vector_QueuedClips(), 254u);
    EXPECT_TRUE(DrawsOfItem(1, true).empty());
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUStencilRef), 254);
    sprite->DrawShape(-2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoAntialias);
    EXPECT_EQ(Vector_QueuedClips(), 0u);
}

TEST_F(VectorDrawTest, DrawShapeColoursComeFromBothColoursAndAMissingItemDrawsNothing) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({});
    vector.items[0].subshapes[0].fills[0] = gamefile::VectorSolidFill(0xFF804020u);
    CSprite* sprite = Load(vector);
    // Colour 1 white at alpha 1; colour 2 adds red 3, green 2, blue 1 (script 0x00BBGGRR) and alpha 255.
    sprite->DrawShape(100, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0x010203, 1, kNoAntialias);
    const std::vector<VectorDrawTest_Vertex> vertices = AllVertices();
    ASSERT_EQ(vertices.size(), 6u);
    auto channel = [](int32_t d, int32_t add) { return std::clamp((255 * ((d * 255) / 256)) / 256 + add, 0, 255); };
    const uint32_t expected = uint32_t(channel(0xFF, 255)) << 24 | uint32_t(channel(0x80, 3)) << 16 |
                              uint32_t(channel(0x40, 2)) << 8 | uint32_t(channel(0x20, 1));
    EXPECT_EQ(vertices[0].colour, expected);
    m_device->ClearRecord();
    sprite->DrawShape(999, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(VectorDrawTest, AFreedSpriteLeavesTheClipQueue) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({});
    CSprite* sprite = Load(vector);
    sprite->DrawShape(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoAntialias);
    sprite->DrawShape(100, 0, 5, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1, kNoAntialias);
    ASSERT_EQ(Vector_QueuedClips(), 1u);
    Sprite_Delete(sprite->index);
    EXPECT_EQ(Vector_QueuedClips(), 0u);
    Load(vector)->DrawShape(-2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoAntialias);
}

TEST_F(VectorDrawTest, ShapeStringsAreScannedAndDrawNothing) {
    VectorDef vector = VectorDrawTest_Items();
    vector.frames.push_back({});
    CSprite* sprite = Load(vector);
    EXPECT_EQ(sprite->DrawShapeString(100, "SCORE 100%", 1), 10);
    EXPECT_EQ(sprite->DrawShapeString(100, "bx", 1), 0);
    EXPECT_EQ(sprite->DrawShapeString(100, nullptr, 1), 0);
    EXPECT_TRUE(Draws().empty());
}

} // namespace
