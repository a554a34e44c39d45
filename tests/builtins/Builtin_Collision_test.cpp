// The collision and query built-ins on a writer-built world with a precise mask (solid in the
// left half of its 16 x 16 box): which targets name what, precise against box tests for every
// shape, not-me, nearest and furthest, grid alignment and the position tests.
#include "Builtin_WorldGame.h"

#include "builtins/Builtin_Direct_Collision.h"

#include <limits>

namespace world_test {
namespace {

// Checks the collision queries by comparing returned instance ids, where -4 stands for none.
// Besides self (100001, at 100,100) and the child (100002, at 200,100) from the base world, the
// fixture adds one precise instance at a known place. Targets are given as an object, which
// includes its children, as an instance id, or as -1 self, -2 other and -3 all; whether -1 and -2
// are understood depends on the built-in. The tests move self and create or destroy instances, so
// the order of steps within a test matters.
class CollisionBuiltins : public WorldGame {
protected:
    void SetUp() override {
        // The base has to build the room first, since the next step creates an instance in it.
        WorldGame::SetUp();
        // A precise instance at (300, 100): box 300..315, mask 300..307.
        precise = Room_Current()->CreateInstance(300, 100, kPrecise);
    }
    CInstance* precise = nullptr;
};

TEST_F(CollisionBuiltins, ShapesAgainstAPreciseMaskAndItsBox) {
    // shape holds two numbers for a point and four for the other shapes, in the argument order of
    // the built-in, so one loop can serve them all.
    struct Case {
        const char* name;
        const char* builtin;
        std::vector<double> shape;
        bool precise;
        double expected;
    };
    const double hit = precise->id;
    // The solid columns are 300 to 307. A rectangle starting at 309 therefore misses in precise
    // mode, while one starting at 307 touches the last solid column. Without precision, anything
    // up to 315 hits.
    const Case cases[] = {
        {"point in the solid half", "collision_point", {303, 105}, true, hit},
        {"point in the empty half, precise", "collision_point", {312, 105}, true, -4},
        {"point in the empty half, box", "collision_point", {312, 105}, false, hit},
        {"rectangle over the empty half", "collision_rectangle", {309, 90, 320, 120}, true, -4},
        {"rectangle over the empty half, box", "collision_rectangle", {309, 90, 320, 120}, false, hit},
        {"rectangle reaching the solid half", "collision_rectangle", {307, 90, 320, 120}, true, hit},
        {"ellipse over the empty half", "collision_ellipse", {309, 100, 330, 115}, true, -4},
        {"ellipse reaching the solid half", "collision_ellipse", {304, 100, 330, 115}, true, hit},
        {"line through the empty half", "collision_line", {311, 80, 311, 130}, true, -4},
        {"line through the solid half", "collision_line", {305, 80, 305, 130}, true, hit},
        {"line missing the box", "collision_line", {280, 80, 280, 130}, false, -4},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double v : c.shape) args.push_back(N(v));
        // After the shape come the target (-3, all), the precise flag and not-me, in that order.
        args.push_back(N(-3));
        args.push_back(N(c.precise));
        args.push_back(N(0));
        EXPECT_EQ(Number(c.builtin, std::move(args)), c.expected) << c.name;
    }
    // The circle is the ellipse in the square around it.
    EXPECT_EQ(Number("collision_circle", {N(318), N(108), N(5), N(-3), N(1), N(0)}), -4);
    // Radius 12 reaches left to 318 - 12 = 306, inside the solid half. Radius 5 stops at 313,
    // which lies in the box but not in the mask, so it hits only when precision is off.
    EXPECT_EQ(Number("collision_circle", {N(318), N(108), N(12), N(-3), N(1), N(0)}), precise->id);
    EXPECT_EQ(Number("collision_circle", {N(318), N(108), N(5), N(-3), N(0), N(0)}), precise->id);
    // instance_position has no precise argument and tests the mask: x 312 is in the empty half,
    // 302 in the solid one.
    EXPECT_EQ(Number("instance_position", {N(312), N(105), N(-3)}), -4);
    EXPECT_EQ(Number("instance_position", {N(302), N(105), N(kPrecise)}), precise->id);
}

// The fast entry compiled code calls gives the registered built-in's answer: for hits, misses,
// not-me, every kind of target and corners that are not finite (read as 0).
TEST_F(CollisionBuiltins, TheEllipseFastEntryAnswersAsTheBuiltIn) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> corners;
        int32_t target;
        bool precise, notme;
    };
    // Covers swapped corners, corners inside a single pixel, infinity and NaN, a child reached
    // through its parent, and an id that belongs to no instance.
    const Case cases[] = {
        {{304, 100, 330, 115}, -3, true, false},     {{309, 100, 330, 115}, -3, true, false},
        {{309, 100, 330, 115}, -3, false, false},    {{330, 115, 304, 100}, kPrecise, true, true},
        {{95, 95, 110, 110}, -3, false, true},       {{95, 95, 110, 110}, -3, false, false},
        {{95, 95, 110, 110}, 100001, false, true},   {{195, 95, 210, 110}, kParent, false, false},
        {{195, 95, 210, 110}, kChild, false, false}, {{-5, -5, inf, 5}, -3, false, false},
        {{nan, 0, 2, 2}, -3, false, false},          {{299.5, 99.5, 300.4, 100.4}, kPrecise, true, false},
        {{400, 400, 410, 410}, -3, false, false},    {{305, 105, 306, 106}, 424242, false, false},
    };
    int32_t found = 0;
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double v : c.corners) args.push_back(N(v));
        args.push_back(N(c.target));
        args.push_back(N(c.precise));
        args.push_back(N(c.notme));
        const double builtin = Number("collision_ellipse", std::move(args));
        // The fast entry takes plain numbers and self directly, without building argument values.
        // Both answers come from the same unchanged world, so any difference lies in the entry
        // itself.
        const double direct = Direct_collision_ellipse(self, c.corners[0], c.corners[1], c.corners[2], c.corners[3],
                                                       c.target, c.precise, c.notme);
        EXPECT_EQ(direct, builtin) << c.corners[0] << " " << c.corners[1] << " target " << c.target;
        // Counts hits because two functions that both answered -4 for everything would agree too.
        found += builtin != -4 ? 1 : 0;
    }
    EXPECT_GE(found, 5); // the table has hits as well as misses
}

TEST_F(CollisionBuiltins, TargetsSelfAndOtherNameNothingInTheShapeQueries) {
    // The point lies in self's box.
    EXPECT_EQ(Number("collision_point", {N(105), N(105), N(-1), N(0), N(0)}), -4);
    // -3 finds self as long as not-me is 0; with not-me set, self is skipped, even when it is
    // named by its own id as in the rectangle below.
    EXPECT_EQ(Number("collision_point", {N(105), N(105), N(-3), N(0), N(0)}), 100001);
    EXPECT_EQ(Number("collision_point", {N(105), N(105), N(-3), N(0), N(1)}), -4);
    EXPECT_EQ(Number("collision_rectangle", {N(90), N(90), N(110), N(110), N(100001), N(0), N(1)}), -4);
    EXPECT_EQ(Number("collision_rectangle", {N(90), N(90), N(110), N(110), N(100001), N(0), N(0)}), 100001);
    // The parent target reaches the child.
    EXPECT_EQ(Number("collision_point", {N(205), N(105), N(kParent), N(0), N(0)}), 100002);
    // The relation runs one way: a parent target reaches its children, but a child target does not
    // reach an instance of the parent.
    EXPECT_EQ(Number("collision_point", {N(105), N(105), N(kChild), N(0), N(0)}), -4);
}

TEST_F(CollisionBuiltins, PlaceMeetingTranslatesSelfAndOtherAndNoone) {
    CInstance* child = CInstance::Find(100002);
    EXPECT_EQ(Number("place_meeting", {N(200), N(100), N(-1)}), 0); // never meets itself
    // -2 stands for the other instance passed to the call, here the child at (200, 100).
    EXPECT_EQ(Number("place_meeting", {N(200), N(100), N(-2)}, self, child), 1);
    EXPECT_EQ(Number("place_meeting", {N(200), N(100), N(-4)}), 0);
    EXPECT_EQ(Number("place_meeting", {N(200), N(100), N(kChild)}), 1);
    // The test is made as if self stood at the given place, and its position must be unchanged
    // afterwards.
    EXPECT_EQ(self->x, 100.0f); // put back
    // Against the precise mask: beside the solid half there is no meeting.
    EXPECT_EQ(Number("place_meeting", {N(308), N(100), N(kPrecise)}), 0);
    // At 300 self covers the solid columns. At 308 it begins just past column 307 and overlaps
    // only the empty half of the box.
    EXPECT_EQ(Number("place_meeting", {N(300), N(100), N(kPrecise)}), 1);
    EXPECT_EQ(Number("instance_place", {N(205), N(100), N(-3)}), 100002);
    // instance_place finds nothing for -2, although place_meeting accepts it.
    EXPECT_EQ(Number("instance_place", {N(205), N(100), N(-2)}, self, child), -4);
    // place_free counts solid instances only.
    Room_Current()->CreateInstance(400, 100, kWall);
    // The child stands there but is not solid, so the place is free without being empty.
    EXPECT_EQ(Number("place_free", {N(200), N(100)}), 1);
    EXPECT_EQ(Number("place_empty", {N(200), N(100)}), 0);
    EXPECT_EQ(Number("place_free", {N(405), N(100)}), 0);
    EXPECT_EQ(Number("place_empty", {N(500), N(300)}), 1);
}

TEST_F(CollisionBuiltins, NearestAndFurthestByPositionWithTheFirstOfEqualsWinning) {
    CInstance* twin = Room_Current()->CreateInstance(300, 100, kParent); // 100 from (200, 100), like self
    EXPECT_EQ(Number("instance_nearest", {N(200), N(100), N(-3)}), 100002);
    // Self and the twin are both 100 away from (200, 100); the one that comes first, self, is
    // returned.
    EXPECT_EQ(Number("instance_furthest", {N(200), N(100), N(kParent)}), 100001);
    EXPECT_EQ(Number("instance_nearest", {N(100), N(100), N(kParent)}), 100001); // self is a candidate
    // An instance id gives no result here, even though that instance exists: these queries take an
    // object or all.
    EXPECT_EQ(Number("instance_nearest", {N(100), N(100), N(100001)}), -4);
    EXPECT_EQ(Number("instance_nearest", {N(0), N(0), N(kWall)}), -4);
    // With self gone, the twin is the furthest kParent instance, at distance 100 against 0 for the
    // child.
    Call("instance_destroy", {N(100001)});
    EXPECT_EQ(Number("instance_furthest", {N(200), N(100), N(kParent)}), twin->id);
}

TEST_F(CollisionBuiltins, PlaceSnappedAllowsAThousandth) {
    struct Case {
        float x, y;
        // A step of 0 leaves that axis unchecked, so x 33 passes with h 0. An offset of 0.0005 is
        // within the tolerance, 0.01 is not, and negative multiples count as aligned.
        double h, v, expected;
    } cases[] = {{32, 48, 16, 16, 1},       {33, 48, 16, 16, 0},     {33, 48, 0, 16, 1},    {33, 47, 0, 0, 1},
                 {32.0005f, 48, 16, 16, 1}, {32.01f, 48, 16, 16, 0}, {-16, -32, 16, 16, 1}, {24, 0, 16, 16, 0}};
    for (const Case& c : cases) {
        self->SetPosition(c.x, c.y);
        EXPECT_EQ(Number("place_snapped", {N(c.h), N(c.v)}), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(CollisionBuiltins, PositionEmptyAndMeeting) {
    // The mask decides here as well: x 312 is inside the box but in its empty half, so the
    // position counts as empty.
    EXPECT_EQ(Number("position_empty", {N(312), N(105)}), 1);
    EXPECT_EQ(Number("position_empty", {N(302), N(105)}), 0);
    // The raw value is inspected because its kind matters: the answer must be a real boolean. Here
    // -1 does name self, unlike in collision_point.
    RValue& meeting = Call("position_meeting", {N(105), N(105), N(-1)});
    EXPECT_EQ(meeting.kind, static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_EQ(meeting.real, 1.0);
    EXPECT_EQ(Call("position_meeting", {N(105), N(105), N(kChild)}).real, 0.0);
    EXPECT_EQ(Call("position_meeting", {N(205), N(105), N(-2)}, self, CInstance::Find(100002)).real, 1.0);
    // An object number that does not exist gives false.
    EXPECT_EQ(Call("position_meeting", {N(105), N(105), N(55)}).real, 0.0);
}

TEST_F(CollisionBuiltins, DestroyedAndDeactivatedInstancesAreNeverFound) {
    Call("instance_destroy", {N(100002)});
    // Deactivation is given an instance id here, so just this one instance drops out of the
    // queries.
    Call("instance_deactivate_object", {N(precise->id)});
    EXPECT_EQ(Number("collision_point", {N(205), N(105), N(-3), N(0), N(0)}), -4);
    EXPECT_EQ(Number("collision_point", {N(303), N(105), N(-3), N(0), N(0)}), -4);
    // The point is the very place of the deactivated instance, yet the answer is self, 200 away,
    // as the child is destroyed too.
    EXPECT_EQ(Number("instance_nearest", {N(300), N(100), N(-3)}), 100001);
    EXPECT_EQ(Number("place_meeting", {N(200), N(100), N(kChild)}), 0);
}

} // namespace
} // namespace world_test
