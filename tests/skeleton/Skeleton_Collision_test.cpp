// Collisions of skeleton instances by their bounding polygons: the box, points, lines, rectangles,
// ellipses, other skeletons and sprite pixels; and the bone maps of the bone built-ins.
#include "Skeleton_TestSupport.h"
#include "core/Value_Convert.h"
#include "ds/DS_Map.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Spine_Bounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A U-shaped polygon open at the top (y down): arms x 0..10 and 20..30, joined along y 0..10.
const char* const kSkeletonCollision_U = R"({
    "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 3, "rotation": 90, "length": 7}],
    "slots": [{"name": "hit", "bone": "root", "attachment": "u"}, {"name": "other", "bone": "root"}],
    "skins": {"default": {
        "hit": {"u": {"type": "boundingbox", "vertexCount": 8,
                      "vertices": [0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30]},
                "odd": {"type": "boundingbox", "vertexCount": 4,
                        "vertices": [-2.7, 1.2, 10.4, 1.2, 10.4, 8.5, -2.7, 8.5]}}}}
})";

// Works on a CSkeletonInstance directly, without a sprite, a CInstance or the built-ins. The asset
// is parsed from the JSON above and the instance made from it, so the asset comes first in SetUp
// and goes last in TearDown. A test picks the polygon with SetAttachment where it needs another
// one and passes the pose to each query. With the pose of At(), a world point minus (100, 200) is
// a point of the U, which is how the coordinates in the tests are to be read.
class SkeletonCollision : public ::testing::Test {
protected:
    void SetUp() override {
        // With this setting a larger y in the JSON is a larger y in the world, which the point
        // coordinates below rely on.
        spine::Bone_SetYDown(false);
        asset = skeleton_test::AssetFromJson(kSkeletonCollision_U);
        instance = std::make_unique<CSkeletonInstance>(asset);
    }
    void TearDown() override {
        instance.reset();
        asset.reset();
    }
    // Posed at (100, 200), unscaled.
    SkeletonPose At(float x = 100, float y = 200) const { return SkeletonPose{0, x, y, 1, 1, 0}; }

    std::shared_ptr<SkeletonAsset> asset;
    std::unique_ptr<CSkeletonInstance> instance;
};

TEST_F(SkeletonCollision, TheBoxIsThePolygonsExtentRoundedToNearest) {
    // The "odd" polygon has fractional corners, which the U lacks, so that the rounding can be
    // seen.
    instance->SetAttachment("hit", "odd", false);
    Sprite_Rect box;
    ASSERT_TRUE(instance->GetBBox(&box, SkeletonPose{0, 0, 0, 1, 1, 0}));
    // The expected edges are the extents plus 0.5 with the fraction cut off: -2.7 gives -2.2 and
    // then -2, 1.2 gives 1, 10.4 gives 10 and 8.5 gives 9.
    EXPECT_EQ(box, (Sprite_Rect{-2, 1, 10, 9}));
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // GetMinMax takes no pose. It reports the extent left by the GetBBox call above, without
    // rounding.
    ASSERT_TRUE(instance->GetMinMax(&minX, &minY, &maxX, &maxY));
    EXPECT_FLOAT_EQ(minX, -2.7f);
    EXPECT_FLOAT_EQ(maxY, 8.5f);
}

TEST_F(SkeletonCollision, NoPolygonAtTheLastPoseMeansNoBoxWithoutPosingAgain) {
    // A null name empties the slot, so the first pose finds no polygon.
    instance->SetAttachment("hit", nullptr, false);
    Sprite_Rect box;
    EXPECT_FALSE(instance->GetBBox(&box, SkeletonPose{4, 0, 0, 1, 1, 0}));
    EXPECT_EQ(instance->frame, 4); // the first time it is posed
    instance->SetAttachment("hit", "u", false);
    // The polygon is back on the slot, but the bounds are still those of frame 4. GetBBox trusts
    // them and returns before posing, so the order of these calls is the point of the test.
    EXPECT_FALSE(instance->GetBBox(&box, SkeletonPose{6, 0, 0, 1, 1, 0}));
    EXPECT_EQ(instance->frame, 4);          // not posed: the last pose had no polygon
    EXPECT_EQ(instance->GetNumBounds(), 1); // the bounds brought up to date without posing
    // GetNumBounds has refreshed the bounds, so this call finds a polygon and goes on to pose.
    EXPECT_TRUE(instance->GetBBox(&box, SkeletonPose{6, 0, 0, 1, 1, 0}));
    EXPECT_FALSE(instance->CollidePoint(SkeletonPose{6, 0, 0, 1, 1, 0}, 500, 500));
}

TEST_F(SkeletonCollision, PointsCountInsideThePolygonNotJustInsideTheBox) {
    EXPECT_TRUE(instance->CollidePoint(At(), 105, 215));  // in the left arm
    // In the polygon's own coordinates this is (15, 25), in the gap where x is 10 to 20 and y is
    // above 10.
    EXPECT_FALSE(instance->CollidePoint(At(), 115, 225)); // between the arms, inside the box
    EXPECT_FALSE(instance->CollidePoint(At(), 95, 215));
    // Scaled and turned with the pose.
    EXPECT_TRUE(instance->CollidePoint(SkeletonPose{0, 100, 200, 2, 2, 0}, 115, 230));
    // Scale 2 halves the offset: (30, 40) becomes (15, 20), in the gap. The point before it
    // becomes (7.5, 15), in the left arm.
    EXPECT_FALSE(instance->CollidePoint(SkeletonPose{0, 100, 200, 2, 2, 0}, 130, 240));
}

TEST_F(SkeletonCollision, LinesCrossEdgesAndALineWhollyInsideDoesNot) {
    EXPECT_TRUE(instance->CollideLine(At(), 90, 215, 105, 215));
    // From (2, 5) to (8, 25) in the polygon's coordinates, the line stays within the left arm and
    // meets no edge.
    EXPECT_FALSE(instance->CollideLine(At(), 102, 205, 108, 225));
    EXPECT_FALSE(instance->CollideLine(At(), 112, 220, 118, 228));
}

TEST_F(SkeletonCollision, RectanglesTestTheirDiagonalAndEdges) {
    EXPECT_TRUE(instance->CollideRectangle(At(), 95, 212, 105, 218));   // across the left edge
    EXPECT_FALSE(instance->CollideRectangle(At(), 102, 212, 108, 218)); // wholly inside an arm
    // The diagonal from the least to the greatest corner runs from (-50, -50) to (100, 40) around
    // the U. It is at y -20 where x is 0 and at y -2 where x is 30, so it passes just beside the
    // polygon. The other diagonal would cross it.
    EXPECT_FALSE(instance->CollideRectangle(At(), 50, 150, 200, 240));  // the polygon wholly inside it
    EXPECT_FALSE(instance->CollideRectangle(At(), 112, 215, 118, 225)); // in the gap
}

TEST_F(SkeletonCollision, EllipsesTestThePointsTheyHoldInsideTheBox) {
    // The ellipse is centred on (3, 15) of the polygon, inside the left arm, so it holds points
    // that count although part of it lies outside.
    EXPECT_TRUE(instance->CollideEllipse(At(), Sprite_Rect{96, 210, 110, 220}));
    EXPECT_FALSE(instance->CollideEllipse(At(), Sprite_Rect{111, 215, 119, 229}));
    EXPECT_FALSE(instance->CollideEllipse(At(), Sprite_Rect{150, 150, 160, 160}));
    // Without width the ellipse is its rectangle: a segment across the bottom edge.
    EXPECT_TRUE(instance->CollideEllipse(At(), Sprite_Rect{105, 195, 105, 205}));
    // The segment from (5, 5) to (5, 15) is wholly inside the arm and crosses no edge, so it does
    // not count, as with lines.
    EXPECT_FALSE(instance->CollideEllipse(At(), Sprite_Rect{105, 205, 105, 215}));
}

TEST_F(SkeletonCollision, SkeletonsMeetWhereTheirEdgesCross) {
    CSkeletonInstance other(asset);
    // The other U is moved by (25, 20). Its left edge at x 25 crosses the end of this one's right
    // arm at y 30.
    EXPECT_TRUE(instance->CollideSkeleton(At(), &other, At(125, 220)));
    EXPECT_FALSE(instance->CollideSkeleton(At(), &other, At(300, 200)));
    // The same polygon at the same place: every edge lies on one of the other's edges.
    EXPECT_TRUE(instance->CollideSkeleton(At(), &other, At()));
}

TEST_F(SkeletonCollision, SpritePixelsCountInsideThePolygon) {
    CSprite sprite;
    sprite.width = 4;
    sprite.height = 4;
    sprite.frame_count = 1;
    // When the sprite is not precise, its whole box counts and no mask is needed.
    sprite.precise = false;
    const Sprite_Rect nearBox{100, 214, 104, 218};
    EXPECT_TRUE(instance->CollideSprite(At(), &sprite, nearBox, 0, 100, 214, 1, 1, 0));
    // Moved by the pose, the box covers x 12 to 16 and y 14 to 18, all within the gap.
    const Sprite_Rect gapBox{112, 214, 116, 218};
    EXPECT_FALSE(instance->CollideSprite(At(), &sprite, gapBox, 0, 112, 214, 1, 1, 0));
    // A precise sprite counts only its set pixels: one set pixel lies in the gap.
    sprite.precise = true;
    sprite.masks = {std::vector<uint8_t>(16, 0)};
    sprite.masks_ready = true;
    sprite.masks[0][0] = 1;
    // The box spans x 8 to 12 of the polygon, across the arm's edge at x 10. Whether there is a
    // hit then depends on where the set pixel falls.
    const Sprite_Rect acrossBox{108, 214, 112, 218};
    EXPECT_FALSE(instance->CollideSprite(At(), &sprite, acrossBox, 0, 111, 214, 1, 1, 0));
    sprite.masks[0][0] = 0;
    sprite.masks[0][1] = 1;
    EXPECT_FALSE(instance->CollideSprite(At(), &sprite, acrossBox, 0, 111, 214, 1, 1, 0));
    // Pixel 1 of a sprite drawn at x 108 is at 109, x 9 of the polygon and inside the arm. Drawn
    // at 111, the same pixel was at x 12, in the gap.
    EXPECT_TRUE(instance->CollideSprite(At(), &sprite, acrossBox, 0, 108, 214, 1, 1, 0));
    // Nothing without frames.
    sprite.frame_count = 0;
    // With frames this would be a hit: the set pixel falls at x 1 of the polygon, inside the arm.
    // The zero frame count alone makes it false.
    EXPECT_FALSE(instance->CollideSprite(At(), &sprite, nearBox, 0, 100, 214, 1, 1, 0));
}

// --- bones -----------------------------------------------------------------------------------

class SkeletonBones : public SkeletonCollision {
protected:
    void SetUp() override {
        SkeletonCollision::SetUp();
        map = DS_MapCreate();
    }
    void TearDown() override {
        // The map is destroyed before the base class clears the skeleton, the reverse of SetUp.
        DS_MapDestroy(map);
        SkeletonCollision::TearDown();
    }
    // The key value is made for the lookup alone and freed after it. Find does not need it once
    // the entry is known.
    bool Has(const char* key) const {
        RValue name = make_string(key);
        const bool found = DS_MapFromIndex(map)->Find(name) != nullptr;
        RValue_Free(name);
        return found;
    }
    double Number(const char* key) const {
        RValue name = make_string(key);
        const CDS_MapEntry* entry = DS_MapFromIndex(map)->Find(name);
        RValue_Free(name);
        // The odd number marks a missing key. It differs from all the values the tests expect, so
        // an absent key cannot pass for a real one.
        return entry != nullptr ? RValue_ReadReal(entry->value) : -12345.0;
    }
    std::string Text(const char* key) const {
        RValue name = make_string(key);
        const CDS_MapEntry* entry = DS_MapFromIndex(map)->Find(name);
        RValue_Free(name);
        // A missing key and a value that is no text both give "", so absence is checked with Has
        // instead.
        return entry != nullptr && is_string(entry->value) ? RValue_GetText(entry->value) : "";
    }
    int32_t map = -1;
};

TEST_F(SkeletonBones, DataMapsHoldTheSetupValuesAndTheParentsName) {
    ASSERT_TRUE(instance->GetBoneData("arm", map));
    EXPECT_EQ(Number("x"), 3.0);
    EXPECT_EQ(Number("angle"), 90.0);
    EXPECT_EQ(Number("length"), 7.0);
    // The JSON gives "arm" no scale, so this is the default.
    EXPECT_EQ(Number("xscale"), 1.0);
    EXPECT_EQ(Text("parent"), "root");
    // The root writes no "parent" key. Without the clear, the one left by "arm" would still be
    // found.
    DS_MapClear(map);
    ASSERT_TRUE(instance->GetBoneData("root", map));
    EXPECT_FALSE(Has("parent"));
    EXPECT_FALSE(instance->GetBoneData("nobody", map));
    EXPECT_FALSE(instance->GetBoneData("arm", map + 1000));
}

TEST_F(SkeletonBones, StateMapsHoldThePose) {
    // The world values come from posing, so Update has to run before the state is read.
    instance->Update(At(), nullptr);
    ASSERT_TRUE(instance->GetBoneState("arm", map));
    EXPECT_EQ(Number("x"), 3.0);
    EXPECT_NEAR(Number("worldAngleX"), 90.0, 1e-3);
    // This is 3 and not 103: the position of the pose is not part of the bone's world values in
    // the map.
    EXPECT_EQ(Number("worldX"), 3.0);
    EXPECT_EQ(Number("worldSignX"), 1.0);
    EXPECT_EQ(Number("appliedAngle"), 90.0);
    EXPECT_EQ(Text("parent"), "root");
    EXPECT_FALSE(Has("length"));
}

TEST_F(SkeletonBones, SettersCopyOnlyTheKeysTheMapHolds) {
    DS_MapAddReal(map, "x", 12);
    DS_MapAddReal(map, "angle", 45);
    ASSERT_TRUE(instance->SetBoneData("arm", map));
    // The setup data is read from the asset itself, to show that the setter wrote there and not
    // just to this instance's bone.
    const spine::BoneData* data = spine::SkeletonData_FindBone(asset->data, "arm");
    EXPECT_FLOAT_EQ(data->x, 12.0f);
    EXPECT_FLOAT_EQ(data->rotation, 45.0f);
    EXPECT_FLOAT_EQ(data->length, 7.0f); // no "length": unchanged
    // Shared by every skeleton of the sprite.
    CSkeletonInstance other(asset);
    // The second skeleton is made after the change and takes its x from the changed setup data.
    EXPECT_FLOAT_EQ(spine::Skeleton_FindBone(other.skeleton, "arm")->x, 12.0f);
    // With "x" and "angle" gone, the state setter is given "yscale" alone.
    DS_MapClear(map);
    DS_MapAddReal(map, "yscale", 3);
    ASSERT_TRUE(instance->SetBoneState("arm", map));
    EXPECT_FLOAT_EQ(spine::Skeleton_FindBone(instance->skeleton, "arm")->scaleY, 3.0f);
    EXPECT_FALSE(instance->SetBoneState("nobody", map));
}

} // namespace
