// Debug drawing on the recording device: what the library draws through the renderer for each
// flag, the renderer's colours and shapes, and one object's own outlines and joint marks.
#include "physics/PhysicsDebug_Render.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Failure.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Transform.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace physics_debug_test {

// One recorded vertex in room pixels. The kind is kept so that tests can tell filled triangles
// from lines.
struct DrawnVertex {
    gfx::PrimitiveKind kind;
    float x, y;
    uint32_t colour;
};

// Gives each test an empty world at 0.1 metres per pixel on a device that records draws. Bodies
// are placed in metres and the drawn results are read in pixels, so expected values are ten times
// the metres.
class PhysicsDebugDrawing : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        // The check hook is global, so the earlier one is kept and put back in TearDown for the
        // tests that follow.
        saved_ = Physics_SetCheckHook(nullptr);
        world = std::make_unique<CPhysicsWorld>(0.1f, 60);
        // Debug drawing changes the draw colour and leaves it changed, so each test starts from a
        // known one.
        GR_Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override {
        // The objects hold plain pointers to the world and its bodies, so they must go before the
        // world does.
        objects.clear();
        world.reset();
        Physics_SetCheckHook(saved_);
        RecordingGraphics::TearDown();
    }
    // Every vertex of the primitives drawn since the last call, in room pixels (the drawing
    // offset taken off again).
    std::vector<DrawnVertex> Drawn() {
        // Vertices wait in the batch until it is flushed. Without this the last shapes would be
        // missing here and turn up in the next call.
        GR_Batch_Flush();
        std::vector<DrawnVertex> out;
        for (const gfx::RecordedDraw& draw : m_device->Draws()) {
            // Both vertex sizes begin with the same 16 bytes of position and colour, so one copy
            // serves for either. Draws with other layouts are passed over.
            if (draw.stride != 16 && draw.stride != 24) continue;
            for (int32_t i = 0; i < draw.vertexCount; ++i) {
                GR_ColourVertex v;
                std::memcpy(&v, draw.vertices.data() + static_cast<size_t>(i * draw.stride), 16);
                out.push_back({draw.kind, v.x - g_GRTransform.drawOffsetX, v.y - g_GRTransform.drawOffsetY, v.colour});
            }
        }
        m_device->ClearRecord();
        return out;
    }
    // Sizes are half extents in metres: Box(10, 5, 1, 1) covers 90 to 110 by 40 to 60 pixels. The
    // fixture copies the shape, so the local one may go. The returned pointer stays owned by the
    // list.
    CPhysicsObject* Box(float x, float y, float halfWidth, float halfHeight, b2BodyType type) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = world->World()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        body->CreateFixture(&box, 1.0f);
        objects.push_back(std::make_unique<CPhysicsObject>(world.get(), body, -1, 0.0f, 0.0f));
        return objects.back().get();
    }

    std::unique_ptr<CPhysicsWorld> world;
    std::vector<std::unique_ptr<CPhysicsObject>> objects;

private:
    PhysicsCheckHook saved_ = nullptr;
};

TEST_F(PhysicsDebugDrawing, FlagsSelectWhatTheLibraryDraws) {
    Box(10, 5, 1, 1, b2_dynamicBody);
    // The row with shapes alone must come first, because the next row measures what the centre of
    // mass adds to its vertex count.
    const struct {
        uint32_t flags;
        bool drawn;
    } cases[] = {
        {PHYSICS_DEBUG_SHAPES, true},       {PHYSICS_DEBUG_SHAPES | PHYSICS_DEBUG_COMS, true},
        {PHYSICS_DEBUG_AABB, true},         {PHYSICS_DEBUG_OBB, false},
        {PHYSICS_DEBUG_CORE_SHAPES, false}, {0, false},
    };
    size_t shapesOnly = 0;
    for (const auto& c : cases) {
        world->DrawDebug(c.flags);
        const std::vector<DrawnVertex> drawn = Drawn();
        EXPECT_EQ(!drawn.empty(), c.drawn) << c.flags;
        if (c.flags == PHYSICS_DEBUG_SHAPES) shapesOnly = drawn.size();
        if (c.flags == (PHYSICS_DEBUG_SHAPES | PHYSICS_DEBUG_COMS)) {
            // The centre of mass adds its two axes, red and blue, 0.4 metres (4 pixels) long.
            ASSERT_EQ(drawn.size(), shapesOnly + 4);
            EXPECT_FLOAT_EQ(drawn[shapesOnly].x, 100.0f);
            EXPECT_FLOAT_EQ(drawn[shapesOnly + 1].x, 104.0f);
            EXPECT_EQ(drawn[shapesOnly].colour & 0xFFFFFF, 0xFF0000u);
            EXPECT_EQ(drawn[shapesOnly + 2].colour & 0xFFFFFF, 0x0000FFu);
            EXPECT_FLOAT_EQ(drawn[shapesOnly + 3].y, 54.0f);
        }
    }
    // A solid box is a fan of two filled triangles in pixels.
    std::vector<DrawnVertex> box = [&] {
        world->DrawDebug(PHYSICS_DEBUG_SHAPES);
        return Drawn();
    }();
    // Only triangles are counted, as the outline's lines are recorded too. Two triangles of three
    // vertices make 6.
    size_t triangles = 0;
    for (const DrawnVertex& v : box)
        if (v.kind == gfx::PrimitiveKind::TriangleList) ++triangles;
    EXPECT_EQ(triangles, 6u);
}

// Red goes in the lowest byte. Values are held to the range 0 to 255, so -1 gives 0 and 2 gives
// 255; without that, a bright channel would spill into the next byte.
TEST_F(PhysicsDebugDrawing, LibraryColoursBecomeBytesWithOneAsTheBrightest) {
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(0.5f, 0.9f, 0.5f)), 128u | (230u << 8) | (128u << 16));
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(1.0f, 0.0f, 1.0f)), 255u | (255u << 16));
    EXPECT_EQ(PhysicsDebug_Colour(b2Color(-1.0f, 2.0f, 0.0f)), 255u << 8);
}

TEST_F(PhysicsDebugDrawing, TheRendererDrawsItsSlotsInPixels) {
    CPhysicsDebugRender render(world.get());
    const b2Vec2 square[4] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    render.DrawPolygon(square, 4, b2Color(1, 1, 1));
    std::vector<DrawnVertex> drawn = Drawn();
    // Four edges of two vertices each. The last pair runs from (1, 2) back to (1, 1), so the
    // outline is closed without repeating the first corner.
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_FLOAT_EQ(drawn[6].x, 10.0f);
    EXPECT_FLOAT_EQ(drawn[6].y, 20.0f);
    EXPECT_FLOAT_EQ(drawn[7].x, 10.0f);
    EXPECT_FLOAT_EQ(drawn[7].y, 10.0f);
    render.DrawSolidPolygon(square, 2, b2Color(1, 1, 1));
    EXPECT_TRUE(Drawn().empty()) << "under three vertices nothing is filled";
    render.DrawSegment(b2Vec2(0, 0), b2Vec2(3, 4), b2Color(0, 1, 0));
    drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[1].x, 30.0f);
    EXPECT_EQ(drawn[1].colour & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFF, 0x00FF00u) << "the draw colour stays changed";
}

TEST_F(PhysicsDebugDrawing, AnObjectDrawsItsOutlinesAndARevoluteCross) {
    CPhysicsObject* a = Box(10, 5, 1, 1, b2_dynamicBody);
    CPhysicsObject* b = Box(20, 5, 1, 1, b2_dynamicBody);
    ASSERT_GT(world->CreateRevoluteJoint(a, b, 100, 50, 0, 0, false, 0, 0, false, false), 0);
    GR_Draw_SetColour(0x123456);
    // The argument is pixels per metre, the inverse of the world's scale: 1 / 0.1 = 10.
    a->DrawDebug(1.0f / world->Scale());
    const std::vector<DrawnVertex> drawn = Drawn();
    // Four outline edges, then the cross of the joint at (100, 50).
    ASSERT_EQ(drawn.size(), 12u);
    // The device stores red and blue the other way round from the draw colour, so 0x123456 arrives
    // as 0x563412.
    for (const DrawnVertex& v : drawn) EXPECT_EQ(v.colour & 0xFFFFFF, 0x563412u) << "the current draw colour";
    // The cross reaches 2 pixels each way from the joint: one line from (98, 48) to (102, 52), the
    // other running from y 52 to y 48.
    EXPECT_NEAR(drawn[8].x, 98.0f, 1e-4f);
    EXPECT_NEAR(drawn[8].y, 48.0f, 1e-4f);
    EXPECT_NEAR(drawn[9].x, 102.0f, 1e-4f);
    EXPECT_NEAR(drawn[9].y, 52.0f, 1e-4f);
    EXPECT_NEAR(drawn[10].y, 52.0f, 1e-4f);
    EXPECT_NEAR(drawn[11].y, 48.0f, 1e-4f);
}

} // namespace physics_debug_test
