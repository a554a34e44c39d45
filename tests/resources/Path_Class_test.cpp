// CPath: computed points, lengths, positions along the path, and the editing operations.
#include "resources/Path_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks CPath from the outside: each test sets kind, precision or closedness, puts control points
// in, and compares what the path derives from them with values worked out by hand. Most tests go
// through Fill, then read back either the control points or the computed points as plain Pt lists,
// so one comparison helper serves both. Lengths, times and positions are read from the same path
// and must agree with the computed points. No state is shared between tests except the constant
// square, so each can run alone and in any order.
struct Pt {
    float x, y, speed;
};

// Clearing first lets a test refill one path several times. Closedness, kind and precision survive
// the clearing, so settings made before the first Fill still hold for the later ones.
void Fill(CPath* path, const std::vector<Pt>& points) {
    path->ClearPoints();
    for (const Pt& p : points) path->AddPoint(p.x, p.y, p.speed);
}

std::vector<Pt> ComputedXYS(const CPath& path) {
    std::vector<Pt> out;
    for (const PathComputedPoint& c : path.Computed()) out.push_back(Pt{c.x, c.y, c.speed});
    return out;
}

std::vector<Pt> ControlPoints(const CPath& path) {
    std::vector<Pt> out;
    for (const PathPoint& p : path.Points()) out.push_back(Pt{p.x, p.y, p.speed});
    return out;
}

// With the default tolerance of 0 the values must match exactly. The size check is an ASSERT
// because the loop indexes both lists; it returns from this helper only, so the calling test
// carries on after a mismatch.
void ExpectPoints(const std::vector<Pt>& actual, const std::vector<Pt>& expected, float tolerance = 0.0f) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].speed, expected[i].speed, tolerance) << "point " << i;
    }
}

// Side 10 and speed 100 throughout: each side adds 10 to the length and, at speed 100, 10 to the
// time.
const std::vector<Pt> kSquare = {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}};

TEST(PathClass, NewPathDefaults) {
    CPath path;
    EXPECT_EQ(path.GetNumber(), 0);
    EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetPrecision(), 4);
    EXPECT_EQ(path.GetLength(), 0.0f);
    // An empty path has no point to report, so the position falls back to the origin at speed 100.
    const PathPosition p = path.GetPosition(0.5);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.speed, 100.0f);
}

// `computed` counts the computed points, including the closing copy of the first point on a closed
// path. `time` is length divided by speed / 100, so at speed 100 it equals the length.
struct StraightCase {
    const char* what;
    std::vector<Pt> points;
    bool closed;
    size_t computed;
    float length;
    float time;
};

TEST(PathClass, StraightComputedPointsLengthAndTime) {
    // A segment is timed at the mean of its end speeds. From 100 to 50 the mean is 75, so length
    // 10 takes 10 / 0.75, about 13.33; the 3-4-5 segment at 50 takes 5 / 0.5 = 10. A single closed
    // point yields two computed points at the same place and length 0.
    const StraightCase cases[] = {
        {"one point, open", {{3, 4, 100}}, false, 1, 0.0f, 0.0f},
        {"one point, closed", {{3, 4, 100}}, true, 2, 0.0f, 0.0f},
        {"segment", {{0, 0, 100}, {10, 0, 100}}, false, 2, 10.0f, 10.0f},
        {"segment, closed", {{0, 0, 100}, {10, 0, 100}}, true, 3, 20.0f, 20.0f},
        {"square, closed", kSquare, true, 5, 40.0f, 40.0f},
        {"square, open", kSquare, false, 4, 30.0f, 30.0f},
        {"3-4-5 at half speed", {{0, 0, 50}, {3, 4, 50}}, false, 2, 5.0f, 10.0f},
        {"speeds 100 and 50", {{0, 0, 100}, {10, 0, 50}}, false, 2, 10.0f, 10.0f / 0.75f},
    };
    for (const StraightCase& c : cases) {
        CPath path;
        path.SetClosed(c.closed);
        Fill(&path, c.points);
        EXPECT_EQ(path.Computed().size(), c.computed) << c.what;
        EXPECT_FLOAT_EQ(path.GetLength(), c.length) << c.what;
        EXPECT_FLOAT_EQ(path.GetTime(), c.time) << c.what;
        if (c.closed) {
            EXPECT_EQ(path.Computed().back().x, c.points[0].x) << c.what;
            EXPECT_EQ(path.Computed().back().y, c.points[0].y) << c.what;
        }
        // The last computed point's distance must be the total length itself, not merely close to
        // it, since positions are found by distance along the path.
        EXPECT_EQ(path.Computed().back().distance, path.GetLength()) << c.what;
    }
}

// `t` is a fraction of the path's length, not of its point count or its time.
struct PositionCase {
    double t;
    float x, y, speed;
};

void ExpectPositions(const CPath& path, const std::vector<PositionCase>& cases) {
    for (const PositionCase& c : cases) {
        const PathPosition p = path.GetPosition(c.t);
        EXPECT_FLOAT_EQ(p.x, c.x) << "t = " << c.t;
        EXPECT_FLOAT_EQ(p.y, c.y) << "t = " << c.t;
        EXPECT_FLOAT_EQ(p.speed, c.speed) << "t = " << c.t;
        // The single-value getters must agree exactly with GetPosition, so these comparisons have
        // no rounding allowance, unlike the ones against the expected numbers.
        EXPECT_EQ(path.GetX(c.t), p.x);
        EXPECT_EQ(path.GetY(c.t), p.y);
        EXPECT_EQ(path.GetSpeed(c.t), p.speed);
    }
}

TEST(PathClass, PositionsOnAnOpenStraightSegment) {
    CPath path;
    path.SetClosed(false);
    Fill(&path, {{0, 0, 100}, {10, 0, 50}});
    // Speed is interpolated along with the place: at 0.25 it is 100 - 0.25 * 50 = 87.5. Values of
    // t outside 0..1 are held to the ends, including 1.0000001, which lies just past 1.
    ExpectPositions(path, {{0.0, 0, 0, 100},
                           {0.5, 5, 0, 75},
                           {0.25, 2.5f, 0, 87.5f},
                           {1.0, 10, 0, 50},
                           {-1.0, 0, 0, 100},
                           {2.0, 10, 0, 50},
                           {1.0000001, 10, 0, 50}});
}

TEST(PathClass, PositionsOnAClosedSquare) {
    CPath path;
    Fill(&path, kSquare);
    // The length is 40, so 0.625 means distance 25: two whole sides and 5 along the third, at (5,
    // 10). A t of 7.0 is held to 1 and does not wrap round, even though the path is closed.
    ExpectPositions(path, {{0.0, 0, 0, 100},
                           {0.25, 10, 0, 100},
                           {0.5, 10, 10, 100},
                           {0.625, 5, 10, 100},
                           {0.875, 0, 5, 100},
                           {1.0, 0, 0, 100},
                           {7.0, 0, 0, 100},
                           {-0.5, 0, 0, 100}});
}

// The total length is 0, so there is no segment to interpolate in, and dividing by its length
// would give NaN. Each t must yield the point itself with its own speed, here 70.
TEST(PathClass, PositionsOnAZeroLengthPath) {
    for (bool closed : {false, true}) {
        CPath path;
        path.SetClosed(closed);
        Fill(&path, {{3, 4, 70}});
        ExpectPositions(path, {{0.0, 3, 4, 70}, {0.5, 3, 4, 70}, {1.0, 3, 4, 70}, {2.0, 3, 4, 70}});
    }
}

// Repeated points make segments of length 0; the walk passes over them to the segment that
// holds the distance.
TEST(PathClass, PositionsAcrossRepeatedPoints) {
    CPath path;
    path.SetClosed(false);
    Fill(&path, {{0, 0, 100}, {0, 0, 20}, {10, 0, 100}, {10, 0, 40}, {20, 0, 100}});
    // The length is 20. At 0.25 the distance is 5, halfway from speed 20 to 100, so 60. At 0.5 it
    // falls on the repeated pair at x = 10, where the later point's speed 40 is expected, not 100.
    // At 0.75 it is halfway from 40 to 100, so 70.
    ExpectPositions(path, {{0.25, 5, 0, 60}, {0.5, 10, 0, 40}, {0.75, 15, 0, 70}});
}

TEST(PathClass, SmoothOpenPathsWithTwoPointsOrNoPrecisionAreStraight) {
    CPath path;
    path.SetClosed(false);
    path.SetKind(PATH_KIND_SMOOTH);
    Fill(&path, {{0, 0, 100}, {10, 0, 50}});
    // The default precision is still in force here, but two points have no corner between them to
    // round off.
    ExpectPoints(ComputedXYS(path), {{0, 0, 100}, {10, 0, 50}});
    EXPECT_FLOAT_EQ(path.GetLength(), 10.0f);

    Fill(&path, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}});
    // Changing the precision recomputes the path without a refill. With no subdivision the corner
    // contributes nothing, so (100, 0) disappears and only the two ends remain.
    path.SetPrecision(0);
    ExpectPoints(ComputedXYS(path), {{0, 0, 100}, {100, 100, 100}});

    // One point: the first and the last point are the same.
    Fill(&path, {{3, 4, 60}});
    ExpectPoints(ComputedXYS(path), {{3, 4, 60}, {3, 4, 60}});
    EXPECT_EQ(path.GetLength(), 0.0f);
}

// The corner (100, 0) between (0, 0) and (100, 100) becomes the quadratic curve from (50, 0)
// to (100, 50); each level of precision adds the midpoints of the halves.
TEST(PathClass, SmoothCornerSubdivision) {
    CPath path;
    path.SetClosed(false);
    path.SetKind(PATH_KIND_SMOOTH);
    Fill(&path, {{0, 0, 100}, {100, 0, 20}, {100, 100, 100}});

    path.SetPrecision(1);
    // Speed is curved like the coordinates. The curve runs from (50, 0) at 60 over (100, 0) at 20
    // to (100, 50) at 60; its middle is (start + 2 * control + end) / 4, giving x = 350 / 4 =
    // 87.5, y = 50 / 4 = 12.5 and speed 160 / 4 = 40.
    ExpectPoints(ComputedXYS(path), {{0, 0, 100}, {87.5f, 12.5f, 40}, {100, 100, 100}});
    // Both legs have the same length, because the second one spans 12.5 by 87.5, the first one's
    // sides swapped.
    const float leg = std::sqrt(87.5f * 87.5f + 12.5f * 12.5f);
    EXPECT_FLOAT_EQ(path.GetLength(), leg + leg);

    path.SetPrecision(2);
    // The first half has its control point at (75, 0) with speed 40, so its middle is x = (50 +
    // 150 + 87.5) / 4 = 71.875 with speed (60 + 80 + 40) / 4 = 45.
    ExpectPoints(ComputedXYS(path),
                 {{0, 0, 100}, {71.875f, 3.125f, 45}, {87.5f, 12.5f, 40}, {96.875f, 28.125f, 45}, {100, 100, 100}});
    path.SetPrecision(8);
    // A depth of 3 gives at most 7 curve points plus the two ends, so more than 9 shows that
    // subdivision went deeper.
    EXPECT_GT(path.Computed().size(), 9u);
    // Every computed point of the curve stays inside the corner's triangle.
    for (const PathComputedPoint& c : path.Computed()) {
        EXPECT_GE(c.x, 0.0f);
        EXPECT_LE(c.y, c.x);
    }
}

// Subdivision stops once the control point is within 4 units of the piece's end.
TEST(PathClass, SmoothSmallCornerStopsEarly) {
    CPath path;
    path.SetClosed(false);
    path.SetKind(PATH_KIND_SMOOTH);
    path.SetPrecision(8);
    Fill(&path, {{0, 0, 100}, {8, 0, 100}, {8, 8, 100}});
    ExpectPoints(ComputedXYS(path), {{0, 0, 100}, {7, 1, 100}, {8, 8, 100}});
}

// A closed smooth path does not begin at its first control point. The corner at (10, 0) is cut
// between the side midpoints (5, 0) and (10, 5), so the path starts at (8.75, 1.25). The length is
// 30, and t = 0.125 is 3.75 further on, at y = 5.
TEST(PathClass, SmoothClosedPathEndsWhereItBegins) {
    CPath path;
    path.SetKind(PATH_KIND_SMOOTH);
    path.SetPrecision(1);
    Fill(&path, kSquare);
    // One curve point per corner, starting at the corner of the second point, then the first
    // computed point again.
    ExpectPoints(
        ComputedXYS(path),
        {{8.75f, 1.25f, 100}, {8.75f, 8.75f, 100}, {1.25f, 8.75f, 100}, {1.25f, 1.25f, 100}, {8.75f, 1.25f, 100}});
    EXPECT_FLOAT_EQ(path.GetLength(), 4 * 7.5f);
    ExpectPositions(path, {{0.0, 8.75f, 1.25f, 100}, {1.0, 8.75f, 1.25f, 100}, {0.125, 8.75f, 5, 100}});

    Fill(&path, {{3, 4, 60}});
    ExpectPoints(ComputedXYS(path), {{3, 4, 60}, {3, 4, 60}});
}

// A closed smooth path of precision 0 gets no curve point from its corners; it becomes the
// polygon through the midpoints of its sides instead of reading an empty list.
TEST(PathClass, SmoothClosedPathWithoutPrecision) {
    CPath path;
    path.SetKind(PATH_KIND_SMOOTH);
    path.SetPrecision(0);
    Fill(&path, kSquare);
    // The first vertex is the midpoint of the first side, (5, 0), and it is repeated at the end to
    // close the polygon. Each side spans 5 by 5, hence the square root of 50.
    ExpectPoints(ComputedXYS(path), {{5, 0, 100}, {10, 5, 100}, {5, 10, 100}, {0, 5, 100}, {5, 0, 100}});
    EXPECT_FLOAT_EQ(path.GetLength(), 4 * std::sqrt(50.0f));
    ExpectPositions(path, {{0.5, 5, 10, 100}, {2.0, 5, 0, 100}});

    Fill(&path, {{3, 4, 60}});
    // A single point is its own neighbour, so the midpoint is the point itself.
    ExpectPoints(ComputedXYS(path), {{3, 4, 60}, {3, 4, 60}});
    path.ClearPoints();
    EXPECT_TRUE(path.Computed().empty());
}

TEST(PathClass, SettersLimitTheirValues) {
    struct KindCase {
        int32_t set;
        uint32_t stored;
    };
    for (const KindCase& c : {KindCase{1, 1}, KindCase{0, 0}, KindCase{2, 0}, KindCase{-1, 0}}) {
        CPath path;
        // Starting from kind 1 shows that an unknown kind is stored as 0 rather than leaving the
        // old value in place.
        path.SetKind(1);
        path.SetKind(c.set);
        EXPECT_EQ(path.GetKind(), c.stored) << c.set;
    }
    struct PrecisionCase {
        int32_t set, stored;
    };
    // Precision is held to the nearest end of 0..8, so 12 becomes 8 and -3 becomes 0.
    for (const PrecisionCase& c :
         {PrecisionCase{12, 8}, PrecisionCase{-3, 0}, PrecisionCase{8, 8}, PrecisionCase{0, 0}, PrecisionCase{5, 5}}) {
        CPath path;
        path.SetPrecision(c.set);
        EXPECT_EQ(path.GetPrecision(), c.stored) << c.set;
    }
    CPath path;
    Fill(&path, {{0, 0, 100}, {10, 0, 100}});
    EXPECT_FLOAT_EQ(path.GetLength(), 20.0f);
    // Opening the path takes away the way back, so the length halves at once without the points
    // being set again.
    path.SetClosed(false);
    EXPECT_FLOAT_EQ(path.GetLength(), 10.0f);
}

TEST(PathClass, PointAccessOutsideTheList) {
    CPath path;
    Fill(&path, {{1, 2, 30}});
    // An index outside the list yields a point at the origin with speed 1, which differs from the
    // speed 100 that GetPosition gives on an empty path.
    for (int32_t n : {-1, 1, 1000}) {
        EXPECT_EQ(path.GetPoint(n).x, 0.0f);
        EXPECT_EQ(path.GetPoint(n).y, 0.0f);
        EXPECT_EQ(path.GetPoint(n).speed, 1.0f);
    }
    EXPECT_EQ(path.GetPoint(0).speed, 30.0f);
}

TEST(PathClass, EditingPoints) {
    CPath path;
    path.SetClosed(false);
    EXPECT_EQ(path.AddPoint(0, 0, 100), 0);
    EXPECT_EQ(path.AddPoint(10, 0, 100), 1);
    // The index given is the one the new point takes, so 0 up to and including the current count
    // is accepted. Later points move up by one.
    path.InsertPoint(1, 5, 5, 50);   // between
    path.InsertPoint(0, -5, 0, 10);  // at the front
    path.InsertPoint(4, 20, 0, 90);  // at the end (n == count)
    path.InsertPoint(6, 99, 99, 1);  // beyond: ignored
    path.InsertPoint(-1, 99, 99, 1); // ignored
    ExpectPoints(ControlPoints(path), {{-5, 0, 10}, {0, 0, 100}, {5, 5, 50}, {10, 0, 100}, {20, 0, 90}});

    // Changing needs an existing point, so index 5 is already outside with five points, whereas
    // inserting there would be accepted. Moving point 2 onto the line makes the path straight from
    // -5 to 20, length 25.
    path.ChangePoint(2, 5, 0, 60);
    path.ChangePoint(5, 1, 1, 1);  // ignored
    path.ChangePoint(-1, 1, 1, 1); // ignored
    ExpectPoints(ControlPoints(path), {{-5, 0, 10}, {0, 0, 100}, {5, 0, 60}, {10, 0, 100}, {20, 0, 90}});
    EXPECT_FLOAT_EQ(path.GetLength(), 25.0f);

    path.DeletePoint(0);
    path.DeletePoint(4);  // ignored
    path.DeletePoint(-1); // ignored
    ExpectPoints(ControlPoints(path), {{0, 0, 100}, {5, 0, 60}, {10, 0, 100}, {20, 0, 90}});
    EXPECT_FLOAT_EQ(path.GetLength(), 20.0f);
    EXPECT_EQ(path.Computed().size(), 4u);

    path.ClearPoints();
    EXPECT_EQ(path.GetNumber(), 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_EQ(path.GetTime(), 0.0f);
    EXPECT_TRUE(path.Computed().empty());
}

TEST(PathClass, AppendAndAssign) {
    CPath a, b;
    a.SetClosed(false);
    Fill(&a, {{0, 0, 100}, {10, 0, 100}});
    Fill(&b, {{10, 10, 50}});
    // Only the points of b are taken over. a stays open although b is closed, so the length is 10
    // + 10 with no closing side.
    a.Append(&b);
    ExpectPoints(ControlPoints(a), {{0, 0, 100}, {10, 0, 100}, {10, 10, 50}});
    EXPECT_FLOAT_EQ(a.GetLength(), 20.0f);

    // Source and target are the same list here, so the number of points to copy has to be fixed
    // beforehand; a loop over the live count would never reach its end.
    a.Append(&a); // doubles the list
    EXPECT_EQ(a.GetNumber(), 6);
    EXPECT_EQ(a.GetPoint(3).x, 0.0f);
    EXPECT_EQ(a.GetPoint(5).speed, 50.0f);

    CPath empty;
    a.Append(&empty);
    a.Append(nullptr);
    EXPECT_EQ(a.GetNumber(), 6);

    CPath copy;
    a.SetKind(PATH_KIND_SMOOTH);
    a.SetPrecision(3);
    // Unlike Append, Assign carries over kind, closedness and precision as well as the points, so
    // both paths compute the same points.
    copy.Assign(a);
    EXPECT_EQ(copy.GetKind(), PATH_KIND_SMOOTH);
    EXPECT_FALSE(copy.GetClosed());
    EXPECT_EQ(copy.GetPrecision(), 3);
    ExpectPoints(ControlPoints(copy), ControlPoints(a));
    EXPECT_EQ(copy.GetLength(), a.GetLength());
    EXPECT_EQ(copy.Computed().size(), a.Computed().size());
}

struct TransformCase {
    const char* what;
    void (*apply)(CPath*);
    std::vector<Pt> expected;
};

// Points (0, 0), (10, 0), (10, 4) with distinct speeds: bounding box 0..10 x 0..4, centre
// (5, 2).
TEST(PathClass, TransformsAboutTheCentre) {
    // The distinct speeds show which point ended up where: they travel with their points, and only
    // reversing changes the order.
    const std::vector<Pt> base = {{0, 0, 10}, {10, 0, 20}, {10, 4, 30}};
    // Rescaling works on offsets from the centre: (0, 0) becomes x = 5 - 5 * 2 = -5 and y = 2 + 2
    // * 0.5 = 3, so a negative factor also flips. Rotating by 90 turns the offset (-5, -2) into
    // (-2, 5), which puts that point at (3, 7).
    const TransformCase cases[] = {
        {"reverse", [](CPath* p) { p->Reverse(); }, {{10, 4, 30}, {10, 0, 20}, {0, 0, 10}}},
        {"shift", [](CPath* p) { p->Shift(3, -2); }, {{3, -2, 10}, {13, -2, 20}, {13, 2, 30}}},
        {"mirror", [](CPath* p) { p->Mirror(); }, {{10, 0, 10}, {0, 0, 20}, {0, 4, 30}}},
        {"flip", [](CPath* p) { p->Flip(); }, {{0, 4, 10}, {10, 4, 20}, {10, 0, 30}}},
        {"rescale", [](CPath* p) { p->Rescale(2, -0.5f); }, {{-5, 3, 10}, {15, 3, 20}, {15, 1, 30}}},
        {"rotate 90", [](CPath* p) { p->Rotate(90); }, {{3, 7, 10}, {3, -3, 20}, {7, -3, 30}}},
        {"rotate 180", [](CPath* p) { p->Rotate(180); }, {{10, 4, 10}, {0, 4, 20}, {0, 0, 30}}},
        {"rotate -90", [](CPath* p) { p->Rotate(-90); }, {{7, -3, 10}, {7, 7, 20}, {3, 7, 30}}},
    };
    for (const TransformCase& c : cases) {
        CPath path;
        path.SetClosed(false);
        Fill(&path, base);
        c.apply(&path);
        // ExpectPoints reports its own lines on failure, so the trace is what names the transform
        // being checked.
        SCOPED_TRACE(c.what);
        ExpectPoints(ControlPoints(path), c.expected, 1e-5f);
        // The computed points follow the change at once.
        ExpectPoints(ComputedXYS(path), c.expected, 1e-5f);
    }
}

// With y growing downwards, as on screen, the right end (10, 0) moves to (5, -5), which is above
// the centre (5, 0).
TEST(PathClass, RotateTurnsCounterClockwiseOnScreen) {
    CPath path;
    Fill(&path, {{0, 0, 100}, {10, 0, 100}});
    path.Rotate(90);
    ExpectPoints(ControlPoints(path), {{5, 5, 100}, {5, -5, 100}}, 1e-5f);
}

TEST(PathClass, TransformsOfAnEmptyOrSinglePointPath) {
    CPath path;
    path.Mirror();
    path.Rotate(45);
    path.Rescale(3, 3);
    path.Reverse();
    EXPECT_EQ(path.GetNumber(), 0);
    // Non-zero start values show that GetCentre writes both results even when there are no points.
    float cx = 1, cy = 1;
    path.GetCentre(&cx, &cy);
    EXPECT_EQ(cx, 0.0f);
    EXPECT_EQ(cy, 0.0f);

    // The centre of a single point is the point itself, so scaling, turning and mirroring act on a
    // zero offset and leave it in place.
    Fill(&path, {{4, -6, 100}});
    path.Rescale(10, 10);
    path.Rotate(33);
    path.Mirror();
    path.Reverse();
    ExpectPoints(ControlPoints(path), {{4, -6, 100}}, 1e-5f);
}

TEST(PathClass, DrawVertices) {
    CPath path;
    path.SetClosed(false);
    Fill(&path, {{10, 20, 100}, {110, 20, 100}}); // length 100: 25 segments
    // Without the absolute flag the strip is moved so that the path's start lies at the given
    // position, here (0, 0) instead of (10, 20). Segments are 4 long, and 25 of them need 26
    // vertices.
    std::vector<PathPosition> strip = path.DrawVertices(0, 0, false);
    ASSERT_EQ(strip.size(), 26u);
    EXPECT_FLOAT_EQ(strip[0].x, 0.0f);
    EXPECT_FLOAT_EQ(strip[0].y, 0.0f);
    EXPECT_FLOAT_EQ(strip[1].x, 4.0f);
    EXPECT_FLOAT_EQ(strip[25].x, 100.0f);

    // With the absolute flag the given position is added to the path's own coordinates: 10 + 1 and
    // 20 + 2.
    strip = path.DrawVertices(1, 2, true);
    ASSERT_EQ(strip.size(), 26u);
    EXPECT_FLOAT_EQ(strip[0].x, 11.0f);
    EXPECT_FLOAT_EQ(strip[0].y, 22.0f);
    EXPECT_FLOAT_EQ(strip[25].x, 111.0f);

    // The segment count is length / 4 rounded: 0.25 becomes 0, and then not even a single vertex
    // is returned. A length of 6 gives 1.5, which becomes 2 segments and 3 vertices.
    Fill(&path, {{0, 0, 100}, {1, 0, 100}}); // length 1: no segment
    EXPECT_TRUE(path.DrawVertices(0, 0, false).empty());
    Fill(&path, {{0, 0, 100}, {6, 0, 100}}); // 1.5 segments: ties go to the even count
    EXPECT_EQ(path.DrawVertices(0, 0, false).size(), 3u);

    // 10000 long: 2500 segments, of which the primitive keeps the first 1000.
    Fill(&path, {{0, 0, 100}, {10000, 0, 100}});
    // The limit cuts the strip off rather than stretching its steps: 1000 segments of 4 end at x =
    // 4000, well short of the path's end at 10000.
    strip = path.DrawVertices(0, 0, true);
    ASSERT_EQ(strip.size(), static_cast<size_t>(CPath::PATH_DRAW_MAX_VERTICES));
    EXPECT_FLOAT_EQ(strip.back().x, 4000.0f);
}

} // namespace
