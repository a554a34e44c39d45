// Shape and primitive built-ins: each must draw exactly what its back-end shape draws with the
// arguments converted (floats, script colours, boolean or float outline flags, the health bar's
// middle colour), and the user primitive must keep its limits.
#include "Draw_TestSupport.h"

#include "gfx/Colour_Convert.h"
#include "gfx/GR_PageItem.h"
#include "resources/Path_Class.h"
#include "resources/Path_Main.h"

#include <functional>

namespace {

using draw_test::Drawn;

// Setup draws with a non-default colour, half alpha and 24 circle segments. Differences in state
// handling then show up in the recorded draws.
class DrawShapes : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        GR_Draw_SetColour(0x4080FF);
        GR_Draw_SetAlpha(0.5f);
        GR_Draw_SetCirclePrecision(24);
        // Drains anything recorded during setup so the first case compares only its own output.
        Take();
    }
    void TearDown() override {
        GR_Draw_ResetColour();
        GR_Draw_SetAlpha(1.0f);
        GR_Draw_SetCirclePrecision(24);
        DrawBuiltinTest::TearDown();
    }
    // The shape built-in list is built once per fixture and passed to every Run and Call.
    const BuiltinImplList m_list = DrawShapes_Builtins();
};

// Each case names a built-in and its script arguments, and gives a lambda that replays the
// back-end call the built-in is expected to make.
struct ShapeCase {
    const char* name;
    std::vector<double> args;
    std::function<void()> expected; // the back-end call the built-in must make
};

// Fractions that a double and a float tell apart, and colours with every byte distinct.
constexpr double kX1 = 10.3, kY1 = 20.7, kX2 = 50.1, kY2 = 44.9;
// The expected calls use these float-narrowed copies. A built-in that rounded differently, or took
// integers, would produce different vertices.
constexpr float fX1 = float(kX1), fY1 = float(kY1), fX2 = float(kX2), fY2 = float(kY2);
constexpr uint32_t kC1 = 0x123456, kC2 = 0xABCDEF, kC3 = 0x0F1E2D, kC4 = 0x778899;

// Each built-in's recorded draws must equal those of calling its back-end function directly, under
// the same colour, alpha and precision state.
TEST_F(DrawShapes, EachShapeDrawsWhatItsBackEndCallDraws) {
    const std::vector<ShapeCase> cases = {
        {"draw_point", {kX1, kY1}, [] { GR_Draw_Point(fX1, fY1); }},
        {"draw_point_colour", {kX1, kY1, kC1}, [] { GR_Draw_PointColour(fX1, fY1, kC1); }},
        {"draw_line", {kX1, kY1, kX2, kY2}, [] { GR_Draw_Line(fX1, fY1, fX2, fY2); }},
        {"draw_line_width", {kX1, kY1, kX2, kY2, 3.3}, [] { GR_Draw_LineWidth(fX1, fY1, fX2, fY2, 3.3f); }},
        {"draw_line_color", {kX1, kY1, kX2, kY2, kC1, kC2}, [] { GR_Draw_LineColour(fX1, fY1, fX2, fY2, kC1, kC2); }},
        {"draw_line_width_colour",
         {kX1, kY1, kX2, kY2, 2.5, kC1, kC2},
         [] { GR_Draw_LineWidthColour(fX1, fY1, fX2, fY2, 2.5f, kC1, kC2); }},
        {"draw_rectangle", {kX1, kY1, kX2, kY2, 1}, [] { GR_Draw_Rectangle(fX1, fY1, fX2, fY2, 1); }},
        // The plain rectangle's flag is a boolean: 0.3 fills.
        {"draw_rectangle", {kX1, kY1, kX2, kY2, 0.3}, [] { GR_Draw_Rectangle(fX1, fY1, fX2, fY2, 0); }},
        {"draw_rectangle_colour",
         {kX1, kY1, kX2, kY2, kC1, kC2, kC3, kC4, 0},
         [] { GR_Draw_RectangleColour(fX1, fY1, fX2, fY2, kC1, kC2, kC3, kC4, 0); }},
        {"draw_roundrect", {kX1, kY1, kX2, kY2, 1}, [] { GR_Draw_RoundRect(fX1, fY1, fX2, fY2, 10, 10, 1); }},
        // The rounded rectangle with radii reads its flag as a float: 0.3 outlines.
        {"draw_roundrect_ext",
         {kX1, kY1, kX2, kY2, 4.5, 6.5, 0.3},
         [] { GR_Draw_RoundRect(fX1, fY1, fX2, fY2, 4.5f, 6.5f, 1); }},
        {"draw_roundrect_colour",
         {kX1, kY1, kX2, kY2, kC1, kC2, 0},
         [] { GR_Draw_RoundRectColour(fX1, fY1, fX2, fY2, 10, 10, kC1, kC2, 0); }},
        {"draw_roundrect_color_ext",
         {kX1, kY1, kX2, kY2, 3, 5, kC1, kC2, 1},
         [] { GR_Draw_RoundRectColour(fX1, fY1, fX2, fY2, 3, 5, kC1, kC2, 1); }},
        {"draw_triangle",
         {kX1, kY1, kX2, kY1, kX1, kY2, 0.3},
         [] { GR_Draw_Triangle(fX1, fY1, fX2, fY1, fX1, fY2, 1); }},
        {"draw_triangle_colour",
         {kX1, kY1, kX2, kY1, kX1, kY2, kC1, kC2, kC3, 0.3},
         [] { GR_Draw_TriangleColour(fX1, fY1, fX2, fY1, fX1, fY2, kC1, kC2, kC3, 0); }},
        {"draw_circle", {kX1, kY1, 7.7, 0}, [] { GR_Draw_Circle(fX1, fY1, 7.7f, 0); }},
        {"draw_circle_colour", {kX1, kY1, 7.7, kC1, kC2, 1}, [] { GR_Draw_CircleColour(fX1, fY1, 7.7f, kC1, kC2, 1); }},
        {"draw_ellipse", {kX1, kY1, kX2, kY2, 1}, [] { GR_Draw_Ellipse(fX1, fY1, fX2, fY2, 1); }},
        {"draw_ellipse_color",
         {kX1, kY1, kX2, kY2, kC1, kC2, 0},
         [] { GR_Draw_EllipseColour(fX1, fY1, fX2, fY2, kC1, kC2, 0); }},
        {"draw_arrow", {kX1, kY1, kX2, kY2, 8.5}, [] { GR_Draw_Arrow(fX1, fY1, fX2, fY2, 8.5f); }},
        {"draw_button", {kX1, kY1, kX2, kY2, 0}, [] { GR_Draw_Button(fX1, fY1, fX2, fY2, false); }},
        // The middle colour is the even mix of the two ends.
        {"draw_healthbar",
         {0, 0, 100, 10, 50, 0x000000, 0x0000FF, 0x00FF00, 0, 1, 1},
         [] {
             // The health bar arguments run x1, y1, x2, y2, amount, back, min, max, direction,
             // show-back, show-border. The back-end call also takes a middle colour, the 0.5 merge
             // of min and max.
             GR_Draw_Healthbar(0, 0, 100, 10, 50, 0, 0xFF, GR_MergeColour(0xFF, 0xFF00, 0.5f), 0xFF00, 0, true, true);
         }},
        {"draw_healthbar",
         {kX1, kY1, kX2, kY2, 25, kC1, kC2, kC3, 3, 0, 1},
         [] {
             // Direction 3 and show-back 0 pass through as 3 and false, and the middle colour is
             // merged from kC2 and kC3.
             GR_Draw_Healthbar(fX1, fY1, fX2, fY2, 25, kC1, kC2, GR_MergeColour(kC2, kC3, 0.5f), kC3, 3, false, true);
         }},
        // Arguments past the count passed read as 0.
        {"draw_line", {kX1, kY1}, [] { GR_Draw_Line(fX1, fY1, 0, 0); }},
    };
    // Runs the built-in and takes its draws, then replays the expected call and takes those. The
    // two lists are compared in one pass.
    for (const ShapeCase& c : cases) {
        Run(m_list, c.name, c.args);
        const std::vector<Drawn> drawn = Take();
        c.expected();
        const std::vector<Drawn> wanted = Take();
        // If the expected call drew nothing, two empty lists would compare equal and hide a
        // built-in that also drew nothing.
        ASSERT_FALSE(wanted.empty()) << c.name;
        EXPECT_TRUE(drawn == wanted) << c.name << " with " << c.args.size() << " arguments";
    }
    // No case may have raised a fatal message along the way.
    EXPECT_TRUE(m_fatal.Messages().empty());
}

TEST_F(DrawShapes, HealthBarMiddleColourDiffersFromEitherEnd) {
    // Guards the table above: at 25 % the bar is the mix of min and middle, which a wrong middle
    // (min or max passed through) would change.
    Run(m_list, "draw_healthbar", {0, 0, 100, 10, 25, 0, 0x0000FF, 0x00FF00, 0, 0, 0});
    const std::vector<Drawn> drawn = Take();
    // This passes 0xFF (the min colour) as the middle, so the expected draw differs from the
    // built-in's merged middle.
    GR_Draw_Healthbar(0, 0, 100, 10, 25, 0, 0xFF, 0xFF, 0xFF00, 0, false, false);
    EXPECT_FALSE(drawn == Take());
}

// The cases fit a range of 4 to 64 in steps of four: 30 gives 28, 2 and -7 give 4, 100 gives 64,
// and 24 stays 24.
TEST_F(DrawShapes, CirclePrecisionIsClampedAndRoundedDown) {
    const struct {
        double asked;
        int32_t segments;
    } cases[] = {{30, 28}, {2, 4}, {100, 64}, {24, 24}, {-7, 4}};
    for (const auto& c : cases) {
        Run(m_list, "draw_set_circle_precision", {c.asked});
        EXPECT_EQ(GR_Draw_GetCirclePrecision(), c.segments) << c.asked;
    }
}

TEST_F(DrawShapes, UserPrimitiveKeepsAtMost1001VerticesAndDrawsThemAgainOnASecondEnd) {
    Run(m_list, "draw_primitive_begin", {1}); // point list
    // 1005 vertices are laid out on a 60-wide grid. The draw that follows must hold only the first
    // 1001 of them.
    for (int i = 0; i < 1005; ++i) Run(m_list, "draw_vertex", {double(i % 60), double(i / 60)});
    Run(m_list, "draw_primitive_end", {});
    std::vector<Drawn> drawn = Take();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].primitives, 1001);
    // A second end with no new begin draws the kept vertices again as one more draw.
    Run(m_list, "draw_primitive_end", {});
    ASSERT_EQ(Take().size(), 1u);
}

TEST_F(DrawShapes, PrimitivesWithTooFewVerticesDrawNothing) {
    const struct {
        double kind;
        int vertices;
    } cases[] = {{4, 2}, {5, 2}, {6, 1}, {2, 1}, {3, 1}, {7, 9}};
    // Each case pairs a primitive kind with a vertex count the test expects to be too few for it.
    // Begin, vertices and end are repeated per case, so no vertices carry over.
    for (const auto& c : cases) {
        Run(m_list, "draw_primitive_begin", {c.kind});
        for (int i = 0; i < c.vertices; ++i) Run(m_list, "draw_vertex", {double(i), 1});
        Run(m_list, "draw_primitive_end", {});
        EXPECT_TRUE(Take().empty()) << "kind " << c.kind;
    }
}

// Each coloured or textured vertex built-in, inside a kind-1 primitive, must match the same vertex
// added through the back end.
TEST_F(DrawShapes, VertexVariantsMatchTheBackEndVertices) {
    const std::vector<ShapeCase> cases = {
        {"draw_vertex_colour", {kX1, kY1, kC1, 0.25}, [] { GR_Prim_VertexColour(fX1, fY1, kC1, 0.25f); }},
        {"draw_vertex_texture", {kX1, kY1, 0.3, 0.6}, [] { GR_Prim_VertexTexture(fX1, fY1, 0.3f, 0.6f); }},
        {"draw_vertex_texture_color",
         {kX1, kY1, 0.3, 0.6, kC2, 0.75},
         [] { GR_Prim_VertexTextureColour(fX1, fY1, 0.3f, 0.6f, kC2, 0.75f); }},
    };
    for (const ShapeCase& c : cases) {
        Run(m_list, "draw_primitive_begin", {1});
        Run(m_list, c.name, c.args);
        Run(m_list, "draw_primitive_end", {});
        const std::vector<Drawn> drawn = Take();
        // The texture argument -1 makes the expected primitive untextured, as the built-in's
        // primitive is.
        GR_Prim_Begin(1, -1);
        c.expected();
        GR_Prim_End();
        const std::vector<Drawn> wanted = Take();
        ASSERT_EQ(wanted.size(), 1u) << c.name;
        EXPECT_TRUE(drawn == wanted) << c.name;
    }
}

TEST_F(DrawShapes, TextureValuesOfPrimitivesAreCheckedIds) {
    std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
    // A 16x16 all-white texture. The byte count is the pixel count times four bytes per pixel.
    const int32_t texture =
        GR_Texture_CreateFromPixels(16, 16, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
    ASSERT_GE(texture, 0);
    // A valid texture id draws; -1 draws untextured.
    for (double value : {double(texture), -1.0}) {
        // The texture is given as a pointer-kind RValue whose bits are the integer id, so both the
        // real id and -1 arrive as pointers.
        std::vector<RValue> args = {make_real(4), make_ptr(reinterpret_cast<void*>(intptr_t(value)))};
        RValue r = Call(m_list, "draw_primitive_begin_texture", std::move(args));
        RValue_Free(r);
        for (int i = 0; i < 3; ++i) Run(m_list, "draw_vertex_texture", {double(i), double(i * i), 0.5, 0.5});
        Run(m_list, "draw_primitive_end", {});
        EXPECT_EQ(Take().size(), 1u) << value;
    }
    EXPECT_TRUE(m_fatal.Messages().empty());
    // Small values that name no texture, and large ones that name no listed page entry, are
    // refused and draw nothing: a number is never taken as an address.
    for (double bad : {double(texture + 5), 9000.0, 16385.0, 3.0e7, -2.0}) {
        // Clearing before each value lets Only confirm that this value produced exactly one
        // message.
        m_fatal.Clear();
        Run(m_list, "draw_primitive_begin_texture", {4, bad});
        for (int i = 0; i < 3; ++i) Run(m_list, "draw_vertex", {double(i), double(i * i)});
        Run(m_list, "draw_primitive_end", {});
        EXPECT_EQ(m_fatal.Only(), "Illegal texture supplied.") << bad;
        EXPECT_TRUE(Take().empty()) << bad;
    }
}

TEST_F(DrawShapes, PathsAreLineStripsInTheDrawColourMovedOrAbsolute) {
    // Clears the path table so the new path gets a fresh id. The call at the end leaves no path
    // behind for later tests.
    Path_Init();
    const int32_t id = Path_Add();
    CPath* path = Path_Data(id);
    path->SetClosed(false);
    // Three open points give 40 + 20 = 60 pixels of path.
    path->AddPoint(10, 10, 100);
    path->AddPoint(50, 10, 100);
    path->AddPoint(50, 30, 100);
    const struct {
        bool absolute;
        float x, y;
    } cases[] = {{false, 100, 200}, {true, 7, 9}};
    for (const auto& c : cases) {
        Run(m_list, "draw_path", {double(id), c.x, c.y, c.absolute ? 1.0 : 0.0});
        const std::vector<Drawn> drawn = Take();
        // The expected draw is a kind-3 untextured primitive fed with the path's own draw
        // vertices.
        GR_Prim_Begin(3, -1);
        // An absolute draw ignores the given x and y and uses DrawVertices(0, 0, true). A relative
        // draw moves the path so it starts at (x, y).
        for (const PathPosition& p : c.absolute ? path->DrawVertices(0, 0, true) : path->DrawVertices(c.x, c.y, false))
            GR_Prim_Vertex(p.x, p.y);
        GR_Prim_End();
        const std::vector<Drawn> wanted = Take();
        ASSERT_EQ(wanted.size(), 1u);
        EXPECT_EQ(wanted[0].primitives, 15) << "60 pixels long: 15 segments";
        EXPECT_TRUE(drawn == wanted) << (c.absolute ? "absolute" : "relative");
    }
    // A relative path starts at the given point.
    const std::vector<PathPosition> moved = path->DrawVertices(100, 200, false);
    EXPECT_FLOAT_EQ(moved.front().x, 100);
    EXPECT_FLOAT_EQ(moved.front().y, 200);
    Path_Init();
}

// Path 12 and sprite 3 do not exist. The messages are matched word for word, including the wording
// of the path message.
TEST_F(DrawShapes, MissingPathOrShapeSpriteIsReported) {
    Run(m_list, "draw_path", {12, 0, 0, 0});
    EXPECT_TRUE(Reported("Trying to drawn non-existing path."));
    Run(m_list, "draw_shape_string", {3});
    EXPECT_TRUE(Reported("Trying to draw non-existing sprite."));
    EXPECT_TRUE(Take().empty());
}

TEST_F(DrawShapes, ShapeItemsOfSpritesWithoutVectorsNeitherHitNorDraw) {
    for (const char* name : {"collision_shape", "draw_shape"}) {
        // The error console is cleared so Reported sees only this call's message.
        m_consoles.error.text.clear();
        // A missing sprite is reported and no result is set, so the value stays undefined.
        RValue missing = Call(m_list, name, draw_test::Numbers({3, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1}));
        EXPECT_TRUE(Reported("Trying to draw non-existing sprite.")) << name;
        EXPECT_EQ(missing.kind, VALUE_UNDEFINED) << name << ": no result is set";
        RValue_Free(missing);
    }
    const int32_t sprite = Sprite_AddEmpty();
    // One 2x2 white bitmap frame gives the sprite no vector data.
    Sprite_Data(sprite)->SetBitmapFrames({{2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu)}});
    m_consoles.error.text.clear();
    RValue hit = Call(m_list, "collision_shape", draw_test::Numbers({double(sprite), 1, 0, 0, 0, 1, 1, 1, 1}));
    // With no vectors, collision_shape still sets a result, a false bool. draw_shape draws nothing
    // and reports nothing.
    EXPECT_EQ(hit.kind, VALUE_BOOL);
    EXPECT_EQ(hit.real, 0.0);
    RValue_Free(hit);
    Run(m_list, "draw_shape", {double(sprite), 1, 0, 0, 5, 5, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 1});
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(Reports().empty());
}

} // namespace
