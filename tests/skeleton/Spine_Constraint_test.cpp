// Constraints against hand-worked poses: one- and two-bone IK (reachable and unreachable targets,
// bend direction, mix 0, a bone without a parent), transform constraints, and bones laid along a
// path.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Constraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using skeleton_test::BuiltData;
using skeleton_test::SkeletonOf;

// The tolerance for world positions and for angles in degrees that went through trigonometry.
// Values that should come out untouched are compared more strictly.
constexpr float kConstraintNear = 1e-3f;

// Collects the data a test builds. Bones are numbered in the order they are made, and the tests
// rely on that when they pick bones by index.
class SpineConstraints : public ::testing::Test {
protected:
    // The axis direction outlives a test, so it is set again before each one. The expected angles
    // and signs below hold for this setting.
    void SetUp() override { spine::Bone_SetYDown(false); }
    // The world point at the end of a bone.
    static void Tip(const spine::Bone& bone, float* x, float* y) {
        // The point (length, 0) in the bone's own space goes through its world matrix, so the
        // result includes rotation, scale and shear. It is right only after the world transform
        // was updated.
        spine::Bone_LocalToWorld(&bone, bone.data->length, 0, x, y);
    }
    BuiltData built;
};

// The arm starts at the origin along x and the target is at (0, 10), so the full turn is 90
// degrees.
TEST_F(SpineConstraints, OneBoneIkTurnsTheBoneTowardTheTarget) {
    built.Bone("root");
    built.Bone("arm", "root")->length = 10;
    built.Bone("target", "root")->y = 10;
    spine::IkConstraintData* ik = spine::IkConstraintData_Create("ik");
    // Index 0 is the root, 1 the arm and 2 the target.
    ik->bones = {built.data->bones[1]};
    ik->target = built.data->bones[2];
    built.data->ikConstraints.push_back(ik);
    SkeletonOf skeleton(built.data);
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&skeleton->bones[1]), 90.0f, kConstraintNear);
    EXPECT_FLOAT_EQ(skeleton->bones[1].rotation, 0.0f); // local values stay
    // The mix is changed on the skeleton's constraint, not on the shared data. The next update
    // starts from the untouched local rotation 0 and goes half of the way to 90. Had it started
    // from the solved pose, the angle would have stayed at 90.
    skeleton->ikConstraints[0]->mix = 0.5f;
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&skeleton->bones[1]), 45.0f, kConstraintNear);
}

// A root has no parent matrix to turn the target into local space with, so the solver has to take
// the world itself as the parent space.
TEST_F(SpineConstraints, IkOnABoneWithoutAParentWorksInTheWorldsSpace) {
    built.Bone("root")->length = 10;
    built.Bone("target", "root")->x = 5;
    spine::IkConstraintData* ik = spine::IkConstraintData_Create("ik");
    ik->bones = {built.data->bones[0]};
    ik->target = built.data->bones[1];
    built.data->ikConstraints.push_back(ik);
    SkeletonOf skeleton(built.data);
    // The rotation is set on the posed bone, not the data, and takes effect with the next update.
    // It carries the target to 5 units along the 30 degree direction, so the angle to the target
    // equals the bone's own.
    skeleton->bones[0].rotation = 30;
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    // The target moved with the root (it is its child): still straight ahead.
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&skeleton->bones[0]), 30.0f, kConstraintNear);
    // Guards against a division by values of a parent that is not there, which would leave the
    // matrix infinite or NaN.
    EXPECT_TRUE(std::isfinite(skeleton->bones[0].a));
}

// parent (length 10) and child (length 10) at the root; the target at (tx, ty).
class SpineTwoBoneIk : public SpineConstraints {
protected:
    // Lays the chain out along x from the origin, with a reach of 20. The root is left at the
    // origin, so tx and ty are world coordinates too.
    void Build(float tx, float ty, int32_t bend = 1) {
        built.Bone("root");
        built.Bone("parent", "root")->length = 10;
        spine::BoneData* child = built.Bone("child", "parent");
        // Puts the child's origin at the parent's tip, so the child's world position is the
        // chain's elbow.
        child->x = 10;
        child->length = 10;
        spine::BoneData* target = built.Bone("target", "root");
        target->x = tx;
        target->y = ty;
        spine::IkConstraintData* ik = spine::IkConstraintData_Create("ik");
        // The order matters: the upper bone comes first and its child second.
        ik->bones = {built.data->bones[1], built.data->bones[2]};
        ik->target = target;
        ik->bendDirection = bend;
        built.data->ikConstraints.push_back(ik);
        // The skeleton is made last, when the data is complete. A test that changes the data
        // afterwards makes a new one in the same way.
        skeleton = std::make_unique<SkeletonOf>(built.data);
    }
    // Index 0 is the root, so the chain is at 1 and 2. The references end when the skeleton is
    // replaced.
    spine::Bone& Parent() { return (*skeleton)->bones[1]; }
    spine::Bone& Child() { return (*skeleton)->bones[2]; }
    std::unique_ptr<SkeletonOf> skeleton;
};

// The target is about 14.1 from the origin, within the reach of 20, so two elbow positions put the
// tip on it. The bend direction picks one of them.
TEST_F(SpineTwoBoneIk, AReachableTargetBringsTheChainsEndOntoIt) {
    Build(10, 10);
    spine::Skeleton_UpdateWorldTransform(skeleton->skeleton);
    float x = 0, y = 0;
    Tip(Child(), &x, &y);
    EXPECT_NEAR(x, 10.0f, kConstraintNear);
    EXPECT_NEAR(y, 10.0f, kConstraintNear);
    // With the bend the other way the elbow is mirrored about the line to the target.
    const float elbowY = Child().worldY;
    BuiltData other;
    // The second Build needs empty data, or its bones would be added behind the first ones and the
    // indexes would be wrong. The old data moves into other, which keeps it alive until Build has
    // replaced the skeleton made from it.
    std::swap(built.data, other.data);
    Build(10, 10, -1);
    spine::Skeleton_UpdateWorldTransform(skeleton->skeleton);
    Tip(Child(), &x, &y);
    EXPECT_NEAR(x, 10.0f, kConstraintNear);
    EXPECT_NEAR(y, 10.0f, kConstraintNear);
    // Elbows at (0, 10) and (10, 0): mirrored about the diagonal.
    EXPECT_NEAR(Child().worldY + elbowY, 10.0f, kConstraintNear);
    // A sum of 10 and a difference of 10 leave 0 and 10 as the two elbow heights, in either order.
    // The test thus does not fix which bend gives which elbow.
    EXPECT_NEAR(std::fabs(Child().worldY - elbowY), 10.0f, kConstraintNear);
}

// The target is 100 away and the chain reaches 20. There is no triangle to solve, so both bones
// have to point along the line to the target.
TEST_F(SpineTwoBoneIk, AnUnreachableTargetStretchesTheChainStraightTowardIt) {
    Build(0, 100);
    spine::Skeleton_UpdateWorldTransform(skeleton->skeleton);
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&Parent()), 90.0f, kConstraintNear);
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&Child()), 90.0f, kConstraintNear);
    float x = 0, y = 0;
    Tip(Child(), &x, &y);
    EXPECT_NEAR(x, 0.0f, kConstraintNear);
    // The two lengths of 10 added up.
    EXPECT_NEAR(y, 20.0f, kConstraintNear);
}

// Perpendicular axes show in the matrix as a zero dot product of the x axis (a, c) and the y axis
// (b, d), which is what the solved pose is checked for.
TEST_F(SpineTwoBoneIk, MixZeroLeavesTheParentAndTheParentsShearIsDropped) {
    Build(10, 10);
    built.data->bones[1]->shearX = 20;
    // The shear was put into the data after Build had made its skeleton, so a new skeleton is made
    // to start from the changed values.
    skeleton = std::make_unique<SkeletonOf>(built.data);
    spine::Skeleton_UpdateWorldTransform(skeleton->skeleton);
    // Solved: the parent's axes are square again.
    EXPECT_NEAR(Parent().a * Parent().b + Parent().c * Parent().d, 0.0f, kConstraintNear);
    (*skeleton)->ikConstraints[0]->mix = 0;
    spine::Skeleton_UpdateWorldTransform(skeleton->skeleton);
    // shearX turns the x axis alone, so a shear of 20 with no rotation reads as a world angle of
    // 20.
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&Parent()), 20.0f, kConstraintNear); // its own sheared pose
    // The child sits at (10, 0) in its parent's space, so its origin is ten times the parent's x
    // axis plus the parent's position. This shows that the child was placed from the unsolved
    // parent, not from the earlier solved one.
    EXPECT_NEAR(Child().worldX, Parent().a * 10 + Parent().worldX, kConstraintNear);
}

// With scaleY 2 on the parent the child's tip moves on an ellipse, 10 along one axis and 20 along
// the other, instead of a circle. The triangle of two fixed lengths no longer fits and the solver
// has to meet the target another way. The target is about 13.4 away, and the tolerance is wider
// here.
TEST_F(SpineTwoBoneIk, NonUniformParentScaleStillReachesTheTarget) {
    Build(12, 6);
    built.data->bones[1]->scaleY = 2;
    skeleton = std::make_unique<SkeletonOf>(built.data);
    spine::Skeleton_UpdateWorldTransform(skeleton->skeleton);
    float x = 0, y = 0;
    Tip(Child(), &x, &y);
    EXPECT_NEAR(x, 12.0f, 0.05f);
    EXPECT_NEAR(y, 6.0f, 0.05f);
}

// The offset is in the target's space: the target is turned by 90 degrees, so (4, 0) becomes (0,
// 4) in the world and the point is (50, 4). The bone's own angle of 30 has to survive, since no
// rotate mix is set.
TEST_F(SpineConstraints, TranslateOnlyMovesEachOriginOntoTheTargetsOffsetPoint) {
    built.Bone("root");
    built.Bone("a", "root")->rotation = 30;
    spine::BoneData* target = built.Bone("target", "root");
    target->x = 50;
    target->rotation = 90;
    spine::TransformConstraintData* transform = spine::TransformConstraintData_Create("t");
    transform->bones = {built.data->bones[1]};
    transform->target = target;
    transform->translateMix = 1;
    transform->offsetX = 4;
    built.data->transformConstraints.push_back(transform);
    SkeletonOf skeleton(built.data);
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    const spine::Bone& a = skeleton->bones[1];
    EXPECT_NEAR(a.worldX, 50.0f, kConstraintNear);
    EXPECT_NEAR(a.worldY, 4.0f, kConstraintNear); // 4 along the target's turned x axis
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&a), 30.0f, kConstraintNear);
}

// Each mix works by itself. Half of the turn from 0 to 90 gives 45, while the full scale mix takes
// the x axis from length 1 to the target's 3.
TEST_F(SpineConstraints, RotateAndScaleMixesBlendTowardTheTarget) {
    built.Bone("root");
    built.Bone("a", "root");
    spine::BoneData* flat = built.Bone("flat", "root");
    // A bone whose x axis has length 0 gives no ratio to scale by: the step from its own length to
    // the target's 3 would divide by zero.
    flat->scaleX = 0;
    spine::BoneData* target = built.Bone("target", "root");
    target->rotation = 90;
    target->scaleX = 3;
    spine::TransformConstraintData* transform = spine::TransformConstraintData_Create("t");
    transform->bones = {built.data->bones[1], flat};
    transform->target = target;
    transform->rotateMix = 0.5f;
    transform->scaleMix = 1;
    built.data->transformConstraints.push_back(transform);
    SkeletonOf skeleton(built.data);
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    const spine::Bone& a = skeleton->bones[1];
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&a), 45.0f, kConstraintNear);
    // The world scale along x is the length of the axis (a, c), which the rotation does not
    // change.
    EXPECT_NEAR(std::sqrt(a.a * a.a + a.c * a.c), 3.0f, kConstraintNear);
    // A bone of zero scale along x collapses that axis.
    const spine::Bone& collapsed = skeleton->bones[2];
    EXPECT_FLOAT_EQ(collapsed.a, 0.0f);
    EXPECT_FLOAT_EQ(collapsed.c, 0.0f);
}

// Two bones of length 10 laid along an open path from (0, 0) to (40, 0) shown by slot "path".
class SpinePathConstraint : public SpineConstraints {
protected:
    // Builds the whole setup and poses it once, so the tests just read the result. With
    // regionInstead the slot shows an attachment that has no path to follow.
    void Build(int32_t positionMode, float position, bool constantSpeed, bool regionInstead = false) {
        built.Bone("root");
        built.Bone("one", "root")->length = 10;
        built.Bone("two", "one")->length = 10;
        built.data->bones[2]->x = 10;
        spine::SlotData* slot = built.Slot("path", "root");
        // The slot names its attachment, and the default skin set below supplies it, so a new
        // skeleton shows the path without further calls.
        spine::SlotData_SetAttachmentName(slot, "path");
        spine::Skin* skin = spine::Skin_Create("default");
        if (regionInstead) {
            spine::Skin_AddAttachment(skin, 0, "path", spine::RegionAttachment_Create("path"));
        } else {
            spine::PathAttachment* path = spine::PathAttachment_Create("path");
            // Nine points, in threes of incoming handle, point on the path and outgoing handle.
            // The points are x = 0, 20 and 40, so there are two curves of 20. The handles at -5
            // and 45 lie outside and give the tangents at the ends.
            path->vertices = {-5, 0, 0, 0, 5, 0, 15, 0, 20, 0, 25, 0, 35, 0, 40, 0, 45, 0};
            path->worldLength = 18;
            // Running totals, not single lengths: the first curve ends at 20, the second at 40.
            path->lengths = {20, 40, 60};
            path->constantSpeed = constantSpeed;
            spine::Skin_AddAttachment(skin, 0, "path", path);
        }
        built.data->skins.push_back(skin);
        built.data->defaultSkin = skin;
        spine::PathConstraintData* data = spine::PathConstraintData_Create("p");
        data->bones = {built.data->bones[1], built.data->bones[2]};
        data->target = slot;
        data->positionMode = positionMode;
        // The gap between the bones comes from their own lengths, here 10.
        data->spacingMode = spine::SPACING_LENGTH;
        data->rotateMode = spine::ROTATE_CHAIN;
        data->position = position;
        // Full mixes put the bones wholly on the path. A smaller mix would leave part of their own
        // pose in the results.
        data->rotateMix = 1;
        data->translateMix = 1;
        built.data->pathConstraints.push_back(data);
        skeleton = std::make_unique<SkeletonOf>(built.data);
        spine::Skeleton_UpdateWorldTransform(skeleton->skeleton);
    }
    spine::Bone& One() { return (*skeleton)->bones[1]; }
    spine::Bone& Two() { return (*skeleton)->bones[2]; }
    std::unique_ptr<SkeletonOf> skeleton;
};

// The first bone goes to 5 and the second one bone length further, to 15.
TEST_F(SpinePathConstraint, FixedPositionsLayTheBonesOneLengthApart) {
    Build(spine::POSITION_FIXED, 5, true);
    // Constant speed spreads positions by estimated arc length: close to, not exactly, the distance.
    EXPECT_NEAR(One().worldX, 5.0f, 0.1f);
    EXPECT_NEAR(One().worldY, 0.0f, kConstraintNear);
    EXPECT_NEAR(Two().worldX, 15.0f, 0.1f);
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&Two()), 0.0f, kConstraintNear);
}

// Half of the length 40 is 20. The percentage applies to the position alone: the spacing is still
// the bone length of 10, so the second bone is at 30.
TEST_F(SpinePathConstraint, APercentPositionOnAConstantSpeedPathIsThatShareOfItsLength) {
    Build(spine::POSITION_PERCENT, 0.5f, true);
    EXPECT_NEAR(One().worldX, 20.0f, 0.1f);
    EXPECT_NEAR(Two().worldX, 30.0f, 0.1f);
}

TEST_F(SpinePathConstraint, APathGivenByCurveLengthsPlacesTheSameWay) {
    Build(spine::POSITION_FIXED, 5, false);
    // 5 of the first curve's stated length 20: the Bezier at parameter 0.25 (control points 0, 5, 15, 20).
    EXPECT_NEAR(One().worldX, 4.53125f, kConstraintNear);
    EXPECT_TRUE(std::isfinite(Two().worldX));
}

// A position of -5 starts 5 before the path and brings the second bone to 5, back on it. A
// position of 38 leaves the second bone 8 past the end at 40. Both ends are thus tried.
TEST_F(SpinePathConstraint, PositionsOffTheEndsContinueAlongTheEndTangents) {
    Build(spine::POSITION_FIXED, -5, true);
    EXPECT_NEAR(One().worldX, -5.0f, kConstraintNear);
    EXPECT_NEAR(Two().worldX, 5.0f, 0.1f);
    BuiltData other;
    // As in the bend test, Build has to start from empty data, while the old data stays alive in
    // other until its skeleton is replaced.
    std::swap(built.data, other.data);
    Build(spine::POSITION_FIXED, 38, true);
    EXPECT_NEAR(One().worldX, 38.0f, 0.1f);
    EXPECT_NEAR(Two().worldX, 48.0f, kConstraintNear);
    EXPECT_NEAR(Two().worldY, 0.0f, kConstraintNear);
}

// The expected values are the bones' unconstrained pose: the first at the root, the second at its
// own x of 10.
TEST_F(SpinePathConstraint, ASlotShowingARegionLeavesTheBonesAlone) {
    Build(spine::POSITION_FIXED, 5, true, true);
    EXPECT_NEAR(One().worldX, 0.0f, kConstraintNear);
    EXPECT_NEAR(Two().worldX, 10.0f, kConstraintNear);
}

// Runs the constraints of the loaded fixture data together, where a solver that divides by zero
// would show as infinite or NaN values.
TEST_F(SpineConstraints, TheFixturesConstraintsPoseToFiniteValues) {
    skeleton_test::HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    SkeletonOf skeleton(hero.data);
    // This pose needs the other axis direction. It is turned back right after the update because
    // the setting would carry over to tests that run later.
    spine::Bone_SetYDown(true);
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    spine::Bone_SetYDown(false);
    for (const spine::Bone& bone : skeleton->bones) {
        EXPECT_TRUE(std::isfinite(bone.a) && std::isfinite(bone.b) && std::isfinite(bone.c) && std::isfinite(bone.d))
            << bone.data->name;
        EXPECT_TRUE(std::isfinite(bone.worldX) && std::isfinite(bone.worldY)) << bone.data->name;
    }
    // The tail follows the path: its first bone 10% along the 40 long curve.
    const spine::Bone* tail1 = spine::Skeleton_FindBone(skeleton.skeleton, "tail1");
    // A tenth of 40 is 4.
    EXPECT_NEAR(tail1->worldX, 4.0f, 0.1f);
}

} // namespace
