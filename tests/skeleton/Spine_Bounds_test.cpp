// Skeleton bounds: the polygons of the bounding boxes slots show, the box around them, and the
// point (even-odd) and segment tests.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Bounds.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using skeleton_test::BuiltData;
using skeleton_test::SkeletonOf;

// The corners run around the square in order, so each neighbouring pair and the last with the
// first form an edge. The count is in floats, two to a corner, so four corners give 8.
spine::Polygon Square(float left, float top, float right, float bottom) {
    spine::Polygon polygon;
    polygon.vertices = {left, top, right, top, right, bottom, left, bottom};
    polygon.count = 8;
    return polygon;
}

// A point and the answer expected for the square from (0, 0) to (10, 10).
struct PointCase {
    float x, y;
    bool inside;
};

class SpinePolygonPoints : public ::testing::TestWithParam<PointCase> {};

// The cases on the border pin down a half-open rule: x = 0 and y = 0 are outside, x = 10 and y =
// 10 inside. Two squares that share the edge x = 10 therefore do not both claim the point (10, 5).
TEST_P(SpinePolygonPoints, CountWithTheEvenOddRule) {
    const spine::Polygon square = Square(0, 0, 10, 10);
    const PointCase& c = GetParam();
    EXPECT_EQ(spine::Polygon_ContainsPoint(&square, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

// An edge counts a point whose y is above its smaller y and at most its larger; horizontal edges
// never count, and the point must lie left of the crossing.
INSTANTIATE_TEST_SUITE_P(Square, SpinePolygonPoints,
                         ::testing::Values(PointCase{5, 5, true}, PointCase{11, 5, false}, PointCase{-1, 5, false},
                                           PointCase{5, 0, false}, PointCase{5, 10, true}, PointCase{0, 5, false},
                                           PointCase{10, 5, true}, PointCase{5, -0.5f, false}));

// The corners draw a U with a notch between x = 10 and x = 20 below y = 10. At y = 20 the outline
// is crossed at x = 0, 10, 20 and 30. One crossing lies left of x = 5, two left of 15 and three
// left of 25, so the middle point comes out even and thus outside, though the box around the shape
// holds it.
TEST(SpinePolygon, AConcaveShapeHasItsHoleOutside) {
    spine::Polygon shape;
    shape.vertices = {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};
    shape.count = 16;
    EXPECT_TRUE(spine::Polygon_ContainsPoint(&shape, 5, 20));
    EXPECT_FALSE(spine::Polygon_ContainsPoint(&shape, 15, 20));
    EXPECT_TRUE(spine::Polygon_ContainsPoint(&shape, 25, 20));
    spine::Polygon empty;
    EXPECT_FALSE(spine::Polygon_ContainsPoint(&empty, 0, 0));
    EXPECT_FALSE(spine::Polygon_IntersectsSegment(&empty, -1, -1, 1, 1));
}

// The test is against the outline, not the area, so a caller that wants a segment lying inside to
// count must also test one of its ends as a point.
TEST(SpinePolygon, SegmentsCrossEdgesEndsIncluded) {
    const spine::Polygon square = Square(0, 0, 10, 10);
    EXPECT_TRUE(spine::Polygon_IntersectsSegment(&square, -5, 5, 5, 5));
    EXPECT_TRUE(spine::Polygon_IntersectsSegment(&square, -5, 5, 0, 5)); // ends on the edge
    EXPECT_FALSE(spine::Polygon_IntersectsSegment(&square, 2, 2, 8, 8)); // wholly inside
    // This segment stays at x = -1 or less, left of the whole square, though its y range spans the
    // square's.
    EXPECT_FALSE(spine::Polygon_IntersectsSegment(&square, -5, -5, -1, 20));
    // The segment lies on y = -5. It meets the lines through the left and right edges at its own
    // ends, but those edges start at y = 0, so a crossing must be within both the segment and the
    // edge.
    EXPECT_FALSE(spine::Polygon_IntersectsSegment(&square, 0, -5, 10, -5)); // parallel, beside
}

TEST(SpineSkeletonBounds, CollectTheShownBoxesInSlotOrder) {
    // The call names no skeleton: the axis direction is shared by the skeletons posed after it, so
    // it is set before anything is posed.
    spine::Bone_SetYDown(false);
    BuiltData built;
    spine::BoneData* root = built.Bone("root");
    // The offset tells world from local values: big then spans 90 to 110 in x and small 100 to
    // 104.
    root->x = 100;
    built.Slot("first", "root");
    built.Slot("second", "root");
    built.Slot("region", "root");
    spine::BoundingBoxAttachment* big = spine::BoundingBoxAttachment_Create("big");
    big->vertices = {-10, -10, 10, -10, 10, 10, -10, 10};
    // The length is in floats, so it must match the vertices above: 8 for four corners, 6 for the
    // triangle below.
    big->worldLength = 8;
    spine::BoundingBoxAttachment* small = spine::BoundingBoxAttachment_Create("small");
    small->vertices = {0, 0, 4, 0, 4, 4};
    small->worldLength = 6;
    spine::Skin* skin = spine::Skin_Create("default");
    // The slot numbers are the order of the Slot calls above: first is 0, second 1, region 2.
    spine::Skin_AddAttachment(skin, 0, "big", big);
    spine::Skin_AddAttachment(skin, 1, "small", small);
    spine::Skin_AddAttachment(skin, 2, "region", spine::RegionAttachment_Create("region"));
    built.data->skins.push_back(skin);
    built.data->defaultSkin = skin;
    SkeletonOf skeleton(built.data);
    // The bounds come out in world space, so the bones need their world values before the first
    // update.
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    // The deleter disposes of the bounds even when a failed ASSERT leaves the test early.
    std::unique_ptr<spine::SkeletonBounds, void (*)(spine::SkeletonBounds*)> bounds(spine::SkeletonBounds_Create(),
                                                                                    spine::SkeletonBounds_Dispose);

    // Nothing shown: no polygon and the box at its start values.
    spine::SkeletonBounds_Update(bounds.get(), skeleton.skeleton, true);
    EXPECT_EQ(bounds->count, 0);
    // The start values are 2^31 for the minimum and its negative for the maximum. Such an inverted
    // box is replaced by the first real vertex within that range.
    EXPECT_EQ(bounds->minX, 2147483648.0f);
    EXPECT_EQ(bounds->maxY, -2147483648.0f);
    EXPECT_EQ(spine::SkeletonBounds_ContainsPoint(bounds.get(), 100, 0), nullptr);

    // Slot 1 is filled before slot 0 so that the order of showing and the order of slots differ.
    spine::Slot_SetAttachment(&skeleton->slots[1], small);
    spine::Slot_SetAttachment(&skeleton->slots[0], big);
    // A region has no bounding polygon, so three filled slots still give a count of 2.
    spine::Slot_SetAttachment(&skeleton->slots[2], spine::Skin_GetAttachment(skin, 2, "region"));
    spine::SkeletonBounds_Update(bounds.get(), skeleton.skeleton, true);
    ASSERT_EQ(bounds->count, 2);
    EXPECT_EQ(bounds->boundingBoxes[0], big); // slot order, not the order shown
    EXPECT_EQ(bounds->boundingBoxes[1], small);
    EXPECT_EQ(bounds->polygons[1]->count, 6);
    // The root's 100 less and plus big's 10. Small, from 100 to 104, lies within and does not
    // widen the box.
    EXPECT_FLOAT_EQ(bounds->minX, 90.0f);
    EXPECT_FLOAT_EQ(bounds->maxX, 110.0f);
    // The point is in both shapes: at y = 1 small covers x from 101 to 104.
    EXPECT_EQ(spine::SkeletonBounds_ContainsPoint(bounds.get(), 102, 1), big); // the first in slot order
    // The segment crosses big's left edge at x = 90 and ends before small begins at 100.
    EXPECT_EQ(spine::SkeletonBounds_IntersectsSegment(bounds.get(), 80, 0, 95, 0), big);
    EXPECT_EQ(spine::SkeletonBounds_ContainsPoint(bounds.get(), 150, 0), nullptr);

    // Without the box only the polygons are brought up to date.
    spine::Slot_SetAttachment(&skeleton->slots[0], nullptr);
    // This polygon held big's 8 floats so far and takes small's 6 next, so its count has to be set
    // anew on reuse.
    const spine::Polygon* kept = bounds->polygons[0];
    spine::SkeletonBounds_Update(bounds.get(), skeleton.skeleton, false);
    EXPECT_EQ(bounds->count, 1);
    EXPECT_EQ(bounds->boundingBoxes[0], small);
    EXPECT_EQ(bounds->polygons[0], kept); // reused
    // The box goes back to its start values instead of keeping the 90 of the last update, which
    // would describe a shape no longer shown.
    EXPECT_EQ(bounds->minX, 2147483648.0f);
}

// The same bounds object serves a skeleton with one slot and then one with three, which forces its
// polygon storage to grow between the updates.
TEST(SpineSkeletonBounds, GrowingToMoreSlotsKeepsThePolygonsMade) {
    spine::Bone_SetYDown(false);
    BuiltData small;
    small.Bone("root");
    small.Slot("s", "root");
    spine::BoundingBoxAttachment* box = spine::BoundingBoxAttachment_Create("box");
    box->vertices = {0, 0, 1, 0, 1, 1};
    box->worldLength = 6;
    spine::Skin* skin = spine::Skin_Create("default");
    spine::Skin_AddAttachment(skin, 0, "box", box);
    small.data->skins.push_back(skin);
    SkeletonOf one(small.data);
    // The skin was not made the default, so the box is shown by setting it on the slot directly.
    spine::Slot_SetAttachment(&one->slots[0], box);
    std::unique_ptr<spine::SkeletonBounds, void (*)(spine::SkeletonBounds*)> bounds(spine::SkeletonBounds_Create(),
                                                                                    spine::SkeletonBounds_Dispose);
    spine::SkeletonBounds_Update(bounds.get(), one.skeleton, true);
    const spine::Polygon* first = bounds->polygons[0];
    BuiltData large;
    large.Bone("root");
    for (const char* name : {"a", "b", "c"}) large.Slot(name, "root");
    SkeletonOf three(large.data);
    spine::SkeletonBounds_Update(bounds.get(), three.skeleton, true);
    // Capacity follows the number of slots and count the boxes shown: three slots that show
    // nothing give 3 and 0.
    EXPECT_EQ(bounds->capacity, 3);
    // The same pointer shows that growing carried the existing polygon over rather than making a
    // new one in its place.
    EXPECT_EQ(bounds->polygons[0], first);
    EXPECT_EQ(bounds->count, 0);
}

} // namespace
