// Bounding boxes and the shape tests of collision bodies, against rectangle and precise masks.
#include "world/Collision_Shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 16 x 16 sprite with origin (8, 8) and box (0, 0, 15, 15). The precise one is solid in its
// left half only (columns 0..7), so its box is full while half of it is empty.
void MakeSprite(CSprite* sprite, bool precise) {
    // The box edges are inclusive, so a width of 16 goes with a right edge of 15. Placed at x 100
    // with origin 8, the box covers 100 - 8 = 92 to 100 - 8 + 15 = 107.
    sprite->width = 16;
    sprite->height = 16;
    sprite->frame_count = 1;
    sprite->origin_x = 8;
    sprite->origin_y = 8;
    sprite->bbox = Sprite_Rect{0, 0, 15, 15};
    sprite->precise = precise;
    // One byte per pixel, row by row: pixel (x, y) sits at y * 16 + x, so (3, 2) is byte 35. A
    // non-precise sprite gets every byte set, a precise one only those with x below 8.
    std::vector<uint8_t> mask(256, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) mask[y * 16 + x] = (!precise || x < 8) ? 1 : 0;
    // One mask to match the frame count of 1. Both are filled by hand, so a change to one needs
    // the other changed too.
    sprite->masks = {mask};
    sprite->masks_ready = true;
}

// Builds a body the way the shape tests need it: the position and scale fields and the box come
// from the same arguments, so they cannot disagree. The body keeps the sprite pointer, so the
// sprite must outlive it, and later changes to the sprite show through the body.
Collision_Body Place(CSprite* sprite, float x, float y, float xscale = 1, float yscale = 1, float angle = 0) {
    Collision_Body body;
    body.mask = sprite;
    body.x = x;
    body.y = y;
    body.xscale = xscale;
    body.yscale = yscale;
    body.angle = angle;
    // The call also fills precise_mask, which is why the tests can check that flag without setting
    // it.
    body.box = Collision_ComputeBox(sprite, x, y, xscale, yscale, angle, COLLISION_ROUND_NEAREST, &body.precise_mask);
    return body;
}

// --- bounding boxes ---------------------------------------------------------------------------

TEST(CollisionBox, OriginScaleAndAngle) {
    CSprite square;
    MakeSprite(&square, false);
    CSprite wide; // 32 x 16, origin at the top left
    MakeSprite(&wide, false);
    wide.width = 32;
    wide.bbox = Sprite_Rect{0, 0, 31, 15};
    wide.origin_x = wide.origin_y = 0;
    CSprite inset; // box (2, 3, 9, 12), origin (4, 4)
    MakeSprite(&inset, false);
    inset.bbox = Sprite_Rect{2, 3, 9, 12};
    inset.origin_x = inset.origin_y = 4;
    struct Case {
        const char* name;
        CSprite* sprite;
        float x, y, xscale, yscale, angle;
        Sprite_Rect box;
    };
    // The far edge is the scaled outer border minus one pixel. Scale 2 gives 100 + 8 * 2 - 1 =
    // 115, scale 0.5 gives 100 + 4 - 1 = 103. The mirrored inset box runs from 50 - (10 - 4) = 44
    // to 50 + 2 - 1 = 51. A quarter turn of the wide sprite points its 32 pixels upward, so y
    // covers 68 to 99. At 45 degrees the corners lie 8 * 1.414 = 11.31 from the centre, giving -11
    // and 11 - 1 = 10.
    const Case cases[] = {
        {"plain", &square, 100, 100, 1, 1, 0, {92, 92, 107, 107}},
        {"mirrored x", &square, 100, 100, -1, 1, 0, {92, 92, 107, 107}},
        {"mirrored y", &square, 100, 100, 1, -1, 0, {92, 92, 107, 107}},
        {"mirrored both", &square, 100, 100, -1, -1, 0, {92, 92, 107, 107}},
        {"scale 2", &square, 100, 100, 2, 2, 0, {84, 84, 115, 115}},
        {"scale 0.5", &square, 100, 100, 0.5f, 0.5f, 0, {96, 96, 103, 103}},
        {"inset box", &inset, 50, 60, 1, 1, 0, {48, 59, 55, 68}},
        {"inset box mirrored", &inset, 50, 60, -1, 1, 0, {44, 59, 51, 68}},
        {"quarter turn", &wide, 100, 100, 1, 1, 90, {100, 68, 115, 99}},
        {"half turn", &wide, 100, 100, 1, 1, 180, {68, 84, 99, 99}},
        {"square quarter turn", &square, 100, 100, 1, 1, 90, {92, 92, 107, 107}},
        {"eighth turn", &square, 0, 0, 1, 1, 45, {-11, -11, 10, 10}},
    };
    for (const Case& c : cases) {
        // Starts as true so that the check for false below proves the call wrote it.
        bool precise = true;
        Sprite_Rect box =
            Collision_ComputeBox(c.sprite, c.x, c.y, c.xscale, c.yscale, c.angle, COLLISION_ROUND_NEAREST, &precise);
        EXPECT_EQ(box, c.box) << c.name << ": " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        EXPECT_FALSE(precise) << c.name;
    }
}

TEST(CollisionBox, RoundingModes) {
    CSprite dot; // a one-pixel box at the origin
    MakeSprite(&dot, true);
    dot.bbox = Sprite_Rect{0, 0, 0, 0};
    dot.origin_x = dot.origin_y = 0;
    struct Case {
        float x;
        Collision_Rounding rounding;
        int32_t left;
    };
    // Nearest sends ties to the even neighbour: 100.5 becomes 100 but 101.5 becomes 102, and -2.5
    // becomes -2 while -3.5 becomes -4. Truncation drops the fraction toward zero, so -3.5 becomes
    // -3 and not -4.
    const Case cases[] = {
        {100.5f, COLLISION_ROUND_NEAREST, 100},  {101.5f, COLLISION_ROUND_NEAREST, 102},
        {101.5f, COLLISION_ROUND_TRUNCATE, 101}, {-2.5f, COLLISION_ROUND_NEAREST, -2},
        {-3.5f, COLLISION_ROUND_NEAREST, -4},    {-3.5f, COLLISION_ROUND_TRUNCATE, -3},
        {7.6f, COLLISION_ROUND_TRUNCATE, 7},     {7.6f, COLLISION_ROUND_NEAREST, 8},
    };
    for (const Case& c : cases) {
        bool precise = false;
        Sprite_Rect box = Collision_ComputeBox(&dot, c.x, 0, 1, 1, 0, c.rounding, &precise);
        EXPECT_EQ(box.left, c.left) << c.x;
        // A one-pixel box must stay one pixel wide under either rounding, so the right edge equals
        // the left.
        EXPECT_EQ(box.right, c.left) << c.x;
        EXPECT_TRUE(precise);
    }
}

TEST(CollisionBox, NoSpriteIsThePixelAtTheTruncatedPosition) {
    bool precise = true;
    // Scale 3, angle 30 and the nearest rounding are passed to show that they have no effect here:
    // rounding to nearest would give 101 and -5, not 100 and -4.
    EXPECT_EQ(Collision_ComputeBox(nullptr, 100.9f, -4.7f, 3, 3, 30, COLLISION_ROUND_NEAREST, &precise),
              (Sprite_Rect{100, -4, 100, -4}));
    EXPECT_FALSE(precise);
    // The mask member is left as constructed. The point (100, 0) lies inside the box set by hand,
    // so the false answer comes from the lack of a sprite and not from a miss.
    Collision_Body body;
    body.x = 100.9f;
    body.box = Sprite_Rect{100, 0, 100, 0};
    EXPECT_FALSE(Collision_BodyPoint(body, 100, 0, false));
}

TEST(CollisionBox, PointInEllipse) {
    const Sprite_Rect e{0, 0, 20, 10}; // centre (10, 5), radii (10, 5)
    EXPECT_TRUE(Collision_PointInEllipse(e, 10, 5));
    // Points on the outline count as inside: (20, 5) is exactly one radius from the centre, as is
    // (10, 0) below.
    EXPECT_TRUE(Collision_PointInEllipse(e, 20, 5));
    EXPECT_TRUE(Collision_PointInEllipse(e, 10, 0));
    // Inside the rectangle but outside the curve: (9 / 10)² + (4 / 5)² = 0.81 + 0.64 = 1.45, which
    // is above 1.
    EXPECT_FALSE(Collision_PointInEllipse(e, 19, 1));
    EXPECT_FALSE(Collision_PointInEllipse(e, 0, 0));
    // Odd extents halve toward zero: (0, 0, 5, 5) has centre (2, 2) and radius 2.
    EXPECT_TRUE(Collision_PointInEllipse(Sprite_Rect{0, 0, 5, 5}, 4, 2));
    // x 5 is the rectangle's own right edge, yet it is 3 away from centre 2, and 9 / 4 is above 1.
    // The halving leaves that last column out.
    EXPECT_FALSE(Collision_PointInEllipse(Sprite_Rect{0, 0, 5, 5}, 5, 2));
}

// --- shapes against rectangle and precise masks -----------------------------------------------

enum Shape { POINT, RECTANGLE, ELLIPSE, LINE };

// One shape with three expected answers. A point uses x1 and y1 only, and its rows hold 0 in the
// other two.
struct ShapeCase {
    const char* name;
    Shape shape;
    float x1, y1, x2, y2;
    bool rect_mask;      // the result against the full (non-precise) mask, precise asked
    bool precise_mask;   // against the half-solid precise mask, precise asked
    bool precise_coarse; // against the precise mask, precise not asked
};

// Lets one table drive the four shape functions. The precise flag is passed on unchanged, so the
// caller picks the fine or the coarse test.
bool RunShape(const Collision_Body& body, const ShapeCase& c, bool precise) {
    switch (c.shape) {
    case POINT:
        return Collision_BodyPoint(body, c.x1, c.y1, precise);
    case RECTANGLE:
        return Collision_BodyRectangle(body, c.x1, c.y1, c.x2, c.y2, precise);
    case ELLIPSE:
        return Collision_BodyEllipse(body, c.x1, c.y1, c.x2, c.y2, precise);
    case LINE:
        return Collision_BodyLine(body, c.x1, c.y1, c.x2, c.y2, precise);
    }
    // Each enumerator returns inside the switch, so this line only serves a value outside the
    // enum.
    return false;
}

TEST(CollisionShapes, AgainstRectangleAndPreciseMasks) {
    CSprite full, half;
    MakeSprite(&full, false);
    MakeSprite(&half, true);
    // Both at (100, 100): box (92, 92, 107, 107); the precise one is solid on x 92..99.
    Collision_Body a = Place(&full, 100, 100);
    Collision_Body b = Place(&half, 100, 100);
    // These stop the test at once, because without the right flags the precise column of the table
    // would not be testing a precise mask.
    ASSERT_FALSE(a.precise_mask);
    ASSERT_TRUE(b.precise_mask);
    // Some rows overlap the box's surroundings without touching it. The ellipse (60, 60, 93, 93)
    // has centre 76 and radius 16, so corner (92, 92) scores 1 + 1 = 2 and is out. The line from
    // (60, 100) to (100, 60) is at y 68 when it reaches column 92. The slanted line enters the box
    // near x 92.6 and leaves near 95.6, all within the solid half. Rows with swapped corners or
    // ends must give the same kind of answer as ordered ones.
    const ShapeCase cases[] = {
        {"point in solid half", POINT, 95, 100, 0, 0, true, true, true},
        {"point in empty half", POINT, 104, 100, 0, 0, true, false, true},
        {"point on the right edge pixel", POINT, 107.9f, 100, 0, 0, true, false, true},
        {"point past the right edge", POINT, 108, 100, 0, 0, false, false, false},
        {"point left of the box", POINT, 91.9f, 100, 0, 0, false, false, false},
        {"rect over the solid corner", RECTANGLE, 80, 80, 95, 95, true, true, true},
        {"rect over the empty half", RECTANGLE, 120, 120, 102, 80, true, false, true},
        {"rect touching the last column", RECTANGLE, 107, 0, 200, 200, true, false, true},
        {"rect past the last column", RECTANGLE, 108, 0, 200, 200, false, false, false},
        {"zero-width ellipse on the empty half", ELLIPSE, 104, 80, 104, 120, true, false, true},
        {"zero-width ellipse on the solid half", ELLIPSE, 94, 80, 94, 120, true, true, true},
        {"ellipse beside a corner, missing it", ELLIPSE, 60, 60, 93, 93, false, false, false},
        {"ellipse holding a corner", ELLIPSE, 60, 60, 110, 110, true, true, true},
        {"ellipse on the empty half", ELLIPSE, 102, 96, 112, 104, true, false, true},
        {"line across", LINE, 80, 100, 120, 100, true, true, true},
        {"line across reversed", LINE, 120, 100, 80, 100, true, true, true},
        {"line through the empty half", LINE, 102, 90, 106, 110, true, false, true},
        {"line passing above", LINE, 0, 0, 200, 50, false, false, false},
        {"line passing below", LINE, 0, 108, 200, 300, false, false, false},
        {"line left of the box", LINE, 10, 80, 91, 120, false, false, false},
        {"slanted line clipped to the columns", LINE, 90, 120, 98, 80, true, true, true},
        {"line passing the top-left corner", LINE, 60, 100, 100, 60, false, false, false},
    };
    for (const ShapeCase& c : cases) {
        // The precise test is asked for here too, but the sprite is not precise, so the box
        // decides. That is why this column matches the coarse one in each row.
        EXPECT_EQ(RunShape(a, c, true), c.rect_mask) << c.name << " (rectangle mask)";
        EXPECT_EQ(RunShape(b, c, true), c.precise_mask) << c.name << " (precise mask)";
        EXPECT_EQ(RunShape(b, c, false), c.precise_coarse) << c.name << " (precise mask, coarse test)";
    }
}

TEST(CollisionShapes, MirroredPreciseMaskFlipsTheSolidHalf) {
    CSprite half;
    MakeSprite(&half, true);
    // Column 0 now lands on x 107 and column 7 on x 100, so x 100 to 107 is solid and 92 to 99 is
    // empty. The box stays put because the origin is at the sprite's middle.
    Collision_Body b = Place(&half, 100, 100, -1, 1);
    EXPECT_EQ(b.box, (Sprite_Rect{92, 92, 107, 107}));
    EXPECT_TRUE(Collision_BodyPoint(b, 104, 100, true));
    EXPECT_FALSE(Collision_BodyPoint(b, 95, 100, true));
    EXPECT_TRUE(Collision_BodyRectangle(b, 102, 96, 106, 104, true));
    EXPECT_FALSE(Collision_BodyLine(b, 93, 80, 98, 120, true));
}

TEST(CollisionShapes, MarkedOrFramelessBodiesMeetNothing) {
    CSprite half;
    MakeSprite(&half, true);
    Collision_Body b = Place(&half, 100, 100);
    // All four shapes below would hit this box if the body were not marked, and the coarse test is
    // used so that the mask plays no part.
    b.marked = true;
    EXPECT_FALSE(Collision_BodyPoint(b, 95, 100, false));
    EXPECT_FALSE(Collision_BodyRectangle(b, 0, 0, 200, 200, false));
    EXPECT_FALSE(Collision_BodyEllipse(b, 0, 0, 200, 200, false));
    EXPECT_FALSE(Collision_BodyLine(b, 0, 100, 200, 100, false));
    b.marked = false;
    // The body still points at this sprite, so it sees the change while keeping the box computed
    // earlier. A point then misses even in the coarse test, whereas a rectangle misses only when
    // the precise one is asked for.
    half.frame_count = 0;
    EXPECT_FALSE(Collision_BodyPoint(b, 95, 100, false));
    EXPECT_FALSE(Collision_BodyRectangle(b, 0, 0, 200, 200, true));
    EXPECT_TRUE(Collision_BodyRectangle(b, 0, 0, 200, 200, false)); // box answer without the mask
}

TEST(CollisionShapes, PairsOfBodies) {
    CSprite full, half;
    MakeSprite(&full, false);
    MakeSprite(&half, true);
    Collision_Body a = Place(&full, 100, 100); // 92..107
    Collision_Body p = Place(&half, 100, 100); // 92..107, solid 92..99
    struct Case {
        const char* name;
        bool first_precise;
        float x;
        bool precise_result, coarse_result;
    };
    // At x 112 the other box is 104 to 119 and overlaps 92 to 107, but solid 104 to 111 never
    // meets solid 92 to 99. At x 105 the solid parts share columns 97 to 99.
    const Case cases[] = {
        {"boxes share one column", false, 115, true, true}, // 107..122
        {"boxes apart by one column", false, 116, false, false},
        {"precise solid halves apart", true, 112, false, true},  // other solid 104..111
        {"precise solid halves overlap", true, 105, true, true}, // other solid 97..104
    };
    for (const Case& c : cases) {
        const Collision_Body& first = c.first_precise ? p : a;
        Collision_Body other = Place(c.first_precise ? &half : &full, c.x, 100);
        EXPECT_EQ(Collision_BodyPair(first, other, true, false), c.precise_result) << c.name;
        // The answer must not depend on which body comes first.
        EXPECT_EQ(Collision_BodyPair(other, first, true, false), c.precise_result) << c.name << " (swapped)";
        EXPECT_EQ(Collision_BodyPair(first, other, false, false), c.coarse_result) << c.name << " (coarse)";
    }
    // A body never meets itself, although its box trivially overlaps.
    EXPECT_FALSE(Collision_BodyPair(a, a, false, false));
    // Placed exactly on the first body, so only the mark can make the answer false.
    Collision_Body marked = Place(&full, 100, 100);
    marked.marked = true;
    EXPECT_FALSE(Collision_BodyPair(a, marked, false, false));
}

} // namespace
