// Poses: bone world matrices against hand-worked values (flips, y-down, the three inheritance
// forms), the update order that interleaves bones and constraints, skins and attachment lookup,
// and the world vertices of attachments.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Constraint.h"
#include "skeleton/Spine_Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The matrices come from sines and cosines in float, where the cosine of 90 degrees is a tiny
// number and not exactly 0. Comparisons of posed values need this tolerance.
constexpr float kPoseNear = 1e-4f;

using skeleton_test::BuiltData;
using skeleton_test::SkeletonOf;

// The y-down flag is process-wide: every test leaves it off.
class SpinePose : public ::testing::Test {
protected:
    // Cleared beforehand as well, so that a flag left set by some other suite in the same process
    // can't reach these tests.
    void SetUp() override { spine::Bone_SetYDown(false); }
    // GoogleTest runs this after a failed ASSERT too, so a test that stops early while the flag is
    // on doesn't pass it to the next one.
    void TearDown() override { spine::Bone_SetYDown(false); }
};

// The columns of the matrix are the bone's axes: (a, c) is where its x axis points in the world
// and (b, d) its y axis. A local point maps to (a * x + b * y + worldX, c * x + d * y + worldY),
// which is how the expected values here are worked out.
void ExpectMatrix(const spine::Bone& bone, float a, float b, float c, float d, float x, float y) {
    EXPECT_NEAR(bone.a, a, kPoseNear);
    EXPECT_NEAR(bone.b, b, kPoseNear);
    EXPECT_NEAR(bone.c, c, kPoseNear);
    EXPECT_NEAR(bone.d, d, kPoseNear);
    EXPECT_NEAR(bone.worldX, x, kPoseNear);
    EXPECT_NEAR(bone.worldY, y, kPoseNear);
}

TEST_F(SpinePose, ARootBoneTakesItsLocalMatrixWithTheFlips) {
    BuiltData built;
    spine::BoneData* root = built.Bone("root");
    root->x = 10;
    root->y = 20;
    // The x axis turns to point up with length 2, so (a, c) is (0, 2). The y axis turns to point
    // left with length 3, so (b, d) is (-3, 0).
    root->rotation = 90;
    root->scaleX = 2;
    root->scaleY = 3;
    SkeletonOf skeleton(built.data);
    // The reference refers to the live bone, so each later update shows through it without
    // fetching the bone again.
    spine::Bone& bone = skeleton->bones[0];
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    ExpectMatrix(bone, 0, -3, 2, 0, 10, 20);
    EXPECT_EQ(bone.worldSignX, 1.0f);
    EXPECT_FLOAT_EQ(bone.appliedAngle, 90.0f);

    // Mirroring along x negates the x row only: a, b and the position's x change sign, while c, d
    // and y stay. Here b goes from -3 to 3 and the position from 10 to -10.
    skeleton->flipX = true;
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    ExpectMatrix(bone, 0, 3, 2, 0, -10, 20);
    // flipY the same as the y-down flag leaves y alone; different negates y, c and d.
    skeleton->flipX = false;
    // What counts is whether flipY and the flag differ. Now they do, so y, c and d are negated;
    // once flipY is set as well they agree again and the first matrix comes back.
    spine::Bone_SetYDown(true);
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    ExpectMatrix(bone, 0, -3, -2, 0, 10, -20);
    skeleton->flipY = true;
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    ExpectMatrix(bone, 0, -3, 2, 0, 10, 20);
    // A scale of exactly 0 has the sign -1.
    bone.scaleX = 0;
    // The scale was changed on the posed bone and not in its setup data, and an update works from
    // the posed values.
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    EXPECT_EQ(bone.worldSignX, -1.0f);
}

// The flip enters at the root and reaches the other bones through their parents' matrices. If each
// bone applied it once more, the sign of d would alternate from one generation to the next, and a
// grandchild would stand upright again below an inverted child.
TEST_F(SpinePose, UnderTheFlipsEveryGenerationTurnsTheSameWay) {
    BuiltData built;
    built.Bone("root");
    spine::BoneData* child = built.Bone("child", "root");
    child->x = 10;
    child->y = 5;
    spine::BoneData* grandchild = built.Bone("grandchild", "child");
    grandchild->x = 10;
    grandchild->y = 5;
    spine::BoneData* unscaled = built.Bone("unscaled", "child");
    unscaled->x = 10;
    unscaled->y = 5;
    // Without inherited scale the matrix is composed in a different way from the plain product
    // with the parent's. No bone here is scaled, so the result has to equal that of "grandchild",
    // which makes any difference in the handling of the flips show up.
    unscaled->inheritScale = 0;
    SkeletonOf skeleton(built.data);
    // y down: every bone's y goes the other way, its own and its parent's alike.
    spine::Bone_SetYDown(true);
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    // The child's local (10, 5) goes through the root's matrix (1, 0, 0, -1) and becomes (10, -5).
    // The next generation adds the same step again and reaches (20, -10).
    ExpectMatrix(skeleton->bones[1], 1, 0, 0, -1, 10, -5);
    ExpectMatrix(skeleton->bones[2], 1, 0, 0, -1, 20, -10);
    ExpectMatrix(skeleton->bones[3], 1, 0, 0, -1, 20, -10);
    // Mirrored along x as well.
    skeleton->flipX = true;
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    ExpectMatrix(skeleton->bones[2], -1, 0, 0, -1, -20, -10);
    ExpectMatrix(skeleton->bones[3], -1, 0, 0, -1, -20, -10);
}

// The two flags of the child and the matrix they should lead to. The position isn't part of a row
// because it comes out the same in all of them.
struct InheritCase {
    int32_t inheritRotation, inheritScale;
    float a, b, c, d;
};

// SpinePose is a plain fixture, so the parameter interface is added beside it. That keeps its
// resetting of the y-down flag for these cases too.
class SpinePoseInherit : public SpinePose, public ::testing::WithParamInterface<InheritCase> {};

TEST_P(SpinePoseInherit, AChildTakesWhatItsFlagsSayOfAParentTurnedAndScaled) {
    const InheritCase& c = GetParam();
    BuiltData built;
    spine::BoneData* parent = built.Bone("parent");
    // Turned by 90 degrees and doubled, the parent's matrix is (0, -2, 2, 0). Through it the
    // child's local (10, 0) becomes (0, 20), whatever the flags say.
    parent->rotation = 90;
    parent->scaleX = 2;
    parent->scaleY = 2;
    spine::BoneData* child = built.Bone("child", "parent");
    child->x = 10;
    child->inheritRotation = c.inheritRotation;
    child->inheritScale = c.inheritScale;
    SkeletonOf skeleton(built.data);
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    // The child's origin is always placed by the parent's full matrix: 10 along the turned axis, doubled.
    ExpectMatrix(skeleton->bones[1], c.a, c.b, c.c, c.d, 0, 20);
}

// The child has no rotation or scale of its own, so each row shows purely what is inherited.
// Leaving out the scale halves the entries from 2 to 1; leaving out the rotation moves them back
// onto the diagonal.
INSTANTIATE_TEST_SUITE_P(Flags, SpinePoseInherit,
                         ::testing::Values(InheritCase{1, 1, 0, -2, 2, 0},  // turned and doubled
                                           InheritCase{1, 0, 0, -1, 1, 0},  // turned only
                                           InheritCase{0, 1, 2, 0, 0, 2},   // doubled only
                                           InheritCase{0, 0, 1, 0, 0, 1})); // neither

// Shear along x turns only the x axis, so both axes end up pointing up, with lengths 1 and 2. The
// matrix is (0, 0, 1, 2), which flattens the plane onto a line.
TEST_F(SpinePose, ShearedAndScaledLocalMatrix) {
    BuiltData built;
    spine::BoneData* root = built.Bone("root");
    root->shearX = 90; // the x axis turns, the y axis stays
    root->scaleY = 2;
    SkeletonOf skeleton(built.data);
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    ExpectMatrix(skeleton->bones[0], 0, 0, 1, 2, 0, 0);
    float x = 0, y = 0;
    // Both coordinates add to the height alone: 1 * 3 + 2 * 4 = 11, and x stays 0.
    spine::Bone_LocalToWorld(&skeleton->bones[0], 3, 4, &x, &y);
    EXPECT_NEAR(x, 0, kPoseNear);
    EXPECT_NEAR(y, 11, kPoseNear);
    // Each angle is taken from its own column of the matrix. They agree here because the axes
    // coincide, where an unsheared bone would have its y axis 90 degrees further on.
    EXPECT_NEAR(spine::Bone_GetWorldAngleX(&skeleton->bones[0]), 90.0f, kPoseNear);
    EXPECT_NEAR(spine::Bone_GetWorldAngleY(&skeleton->bones[0]), 90.0f, kPoseNear);
}

// The update order as "bone name" and "ik"/"path"/"transform" items.
std::vector<std::string> OrderOf(const spine::Skeleton* skeleton) {
    std::vector<std::string> order;
    for (const spine::UpdateItem& item : skeleton->updateOrder) {
        // The item's object pointer doesn't tell its type, so `kind` has to decide the cast. A
        // cast that doesn't match the kind would read one struct as another.
        switch (item.kind) {
        case spine::UPDATE_BONE:
            order.push_back(static_cast<const spine::Bone*>(item.object)->data->name);
            break;
        case spine::UPDATE_IK:
            order.push_back("ik " + static_cast<const spine::IkConstraint*>(item.object)->data->name);
            break;
        case spine::UPDATE_PATH:
            order.push_back("path");
            break;
        // Whatever isn't a bone, IK or path item is listed as a transform constraint, so a new
        // kind of item would need its own case here to be told apart.
        default:
            order.push_back("transform");
            break;
        }
    }
    return order;
}

TEST_F(SpinePose, WithoutBonesThereIsNoRootAndNothingToUpdate) {
    BuiltData built;
    SkeletonOf skeleton(built.data);
    EXPECT_EQ(skeleton->root, nullptr);
    // The update order is filled when the skeleton is created, not by the first update. That is
    // why the tests below complete their data before they make the skeleton and never call an
    // update.
    EXPECT_TRUE(skeleton->updateOrder.empty());
}

TEST_F(SpinePose, AnIkChainIsOrderedAfterItsTargetAndItsLastBoneHasNoItem) {
    BuiltData built;
    built.Bone("root");
    built.Bone("parent", "root");
    built.Bone("child", "parent");
    built.Bone("target", "root");
    built.Bone("other", "root");
    spine::IkConstraintData* ik = spine::IkConstraintData_Create("arm");
    // The chain is listed from the parent down to the child, and its first bone is the one whose
    // depth counts when constraints are sorted.
    ik->bones = {built.data->bones[1], built.data->bones[2]};
    ik->target = built.data->bones[3];
    built.data->ikConstraints.push_back(ik);
    SkeletonOf skeleton(built.data);
    // The target comes before the chain although the data lists it later, because the constraint
    // needs its finished position. "child" has no item since solving the constraint poses it too.
    // "other" takes no part in any of this and is added at the end.
    EXPECT_EQ(OrderOf(skeleton.skeleton), (std::vector<std::string>{"root", "target", "parent", "ik arm", "other"}));
}

TEST_F(SpinePose, IkConstraintsOfEqualDepthAreSolvedInReverseDataOrder) {
    BuiltData built;
    built.Bone("root");
    built.Bone("a", "root");
    built.Bone("b", "root");
    built.Bone("deep", "a");
    for (const char* name : {"first", "second", "deeper"}) {
        spine::IkConstraintData* ik = spine::IkConstraintData_Create(name);
        // "first" is tied to bone "a", "second" to "b" and "deeper" to "deep", a child of "a". The
        // first two thus start at the same depth and the third one level further down.
        ik->bones = {built.data->bones[std::string(name) == "first" ? 1 : std::string(name) == "second" ? 2 : 3]};
        // All three share the root as target, so the order found can only come from the bones they
        // constrain.
        ik->target = built.data->bones[0];
        built.data->ikConstraints.push_back(ik);
    }
    SkeletonOf skeleton(built.data);
    std::vector<std::string> solving;
    for (const spine::IkConstraint* ik : skeleton->ikOrder) solving.push_back(ik->data->name);
    // Shallower chains are solved first, since they move the bones that deeper ones hang from.
    // Between equal depths the later entry wins, so "second" precedes "first". The result of a
    // pose can depend on this order where constraints affect one another.
    EXPECT_EQ(solving, (std::vector<std::string>{"second", "first", "deeper"}));
}

TEST_F(SpinePose, ABoneBelowAConstrainedBoneIsUpdatedAgainAfterTheConstraint) {
    BuiltData built;
    built.Bone("root");
    built.Bone("arm", "root");
    built.Bone("hand", "arm");
    spine::TransformConstraintData* transform = spine::TransformConstraintData_Create("t");
    transform->bones = {built.data->bones[1]};
    // The target hangs below the bone it constrains. "hand" has to be updated before the
    // constraint, which reads its position, and that position is out of date as soon as the
    // constraint has moved "arm".
    transform->target = built.data->bones[2];
    built.data->transformConstraints.push_back(transform);
    SkeletonOf skeleton(built.data);
    // "hand" appears twice for that reason: once to give the constraint its target, and once more
    // to follow the moved "arm".
    EXPECT_EQ(OrderOf(skeleton.skeleton), (std::vector<std::string>{"root", "arm", "hand", "transform", "hand"}));
}

TEST_F(SpinePose, TheFixturesOrderCoversEveryConstraint) {
    skeleton_test::HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    SkeletonOf skeleton(hero.data);
    // The order is determined by the constraints and not by the data's bone list. "armTarget"
    // comes right after the root because "reach" is solved first and asks for its target, and the
    // lower of the two bones of "reach" is missing because the constraint poses it. The path
    // follows both tail bones, and the transform constraint closes the list after "cape".
    const std::vector<std::string> order = OrderOf(skeleton.skeleton);
    // Both IK chains start at depth 3: the later one in the data is solved first.
    EXPECT_EQ(order,
              (std::vector<std::string>{"root", "armTarget", "hip", "torso", "upperArm", "ik reach", "neckTarget",
                                        "head", "ik lookAt", "tail1", "tail2", "path", "cape", "transform"}));
}

TEST_F(SpinePose, SkinsReplaceWhatTheSlotsShow) {
    skeleton_test::HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    SkeletonOf skeleton(hero.data);
    spine::Slot* head = spine::Skeleton_FindSlot(skeleton.skeleton, "head");
    spine::Slot* body = spine::Skeleton_FindSlot(skeleton.skeleton, "body");
    spine::Attachment* defaultHead = head->attachment;
    ASSERT_NE(defaultHead, nullptr);
    // The setup pose shows this attachment before any skin has been chosen, so the skeleton takes
    // it from the data's default skin. 4 is the index of the "head" slot.
    EXPECT_EQ(defaultHead, spine::Skin_GetAttachment(hero.data->defaultSkin, 4, "head"));
    EXPECT_EQ(spine::Skeleton_FindSlot(skeleton.skeleton, "extra")->attachment, nullptr);

    // 1 reports that the name was found. The change takes effect at once: the slot that shows
    // "head" gets the attachment of the same name from the new skin, without a reset.
    EXPECT_EQ(spine::Skeleton_SetSkinByName(skeleton.skeleton, "red"), 1);
    const spine::Skin* red = spine::SkeletonData_FindSkin(hero.data, "red");
    EXPECT_EQ(skeleton->skin, red);
    EXPECT_EQ(head->attachment, spine::Skin_GetAttachment(red, 4, "head"));
    // A skin without the shown attachment leaves the slot as it is; lookups fall back to the default.
    EXPECT_EQ(body->attachment, spine::Skin_GetAttachment(hero.data->defaultSkin, 2, "body"));
    // "red" has no "body", so the lookup goes on to the default skin and returns what the slot
    // already shows.
    EXPECT_EQ(spine::Skeleton_GetAttachment(skeleton.skeleton, 2, "body"), body->attachment);
    EXPECT_EQ(spine::Skeleton_GetAttachment(skeleton.skeleton, -1, "body"), nullptr);

    // An unknown name returns 0 and changes nothing, so the skin chosen before stays in use.
    EXPECT_EQ(spine::Skeleton_SetSkinByName(skeleton.skeleton, "nope"), 0);
    EXPECT_EQ(skeleton->skin, red);
    EXPECT_EQ(spine::Skeleton_SetSkinByName(skeleton.skeleton, "default"), 1);
    EXPECT_EQ(head->attachment, defaultHead);
    // A null name is a valid request to have no skin, hence the 1. It takes the skin away but
    // leaves the slots showing what they did, so "head" doesn't go blank.
    EXPECT_EQ(spine::Skeleton_SetSkinByName(skeleton.skeleton, nullptr), 1);
    EXPECT_EQ(skeleton->skin, nullptr);
    EXPECT_EQ(head->attachment, defaultHead);
}

TEST_F(SpinePose, SettingTheShownAttachmentAgainKeepsItsDeformAndTime) {
    skeleton_test::HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    SkeletonOf skeleton(hero.data);
    spine::Slot* cape = spine::Skeleton_FindSlot(skeleton.skeleton, "cape");
    cape->deform.assign(8, 1.0f);
    cape->deformCount = 8;
    // A time other than 0 makes a wrong time stamp visible: had setting the same attachment
    // counted as a change, attachmentTime would now be 3.
    skeleton->time = 3;
    spine::Slot_SetAttachment(cape, cape->attachment);
    EXPECT_EQ(cape->deformCount, 8);
    EXPECT_FLOAT_EQ(cape->attachmentTime, 0.0f);
    spine::Slot_SetAttachment(cape, nullptr);
    // Deform values belong to one attachment's vertices, so a real change has to drop them. It
    // does so through the count, and the change is stamped with the skeleton's time.
    EXPECT_EQ(cape->deformCount, 0);
    EXPECT_FLOAT_EQ(cape->attachmentTime, 3.0f);
    // The setup attachment name cleared: a reset leaves the slot empty.
    spine::SlotData* data = hero.data->slots[1];
    spine::SlotData_SetAttachmentName(data, nullptr);
    // The reset goes back to the slot's setup data, which is why clearing the name there is enough
    // and the cape isn't restored.
    spine::Skeleton_ResetSlots(skeleton.skeleton);
    EXPECT_EQ(cape->attachment, nullptr);
}

TEST_F(SpinePose, FindersTakeTheFirstOfEqualNames) {
    BuiltData built;
    built.Bone("twin");
    built.Bone("twin");
    EXPECT_EQ(spine::SkeletonData_FindBone(built.data, "twin"), built.data->bones[0]);
    // Searches by index report a missing name as -1, which can't be confused with the first entry.
    EXPECT_EQ(spine::SkeletonData_FindBoneIndex(built.data, "missing"), -1);
    spine::Skin* skin = spine::Skin_Create("s");
    spine::Attachment* older = spine::BoundingBoxAttachment_Create("a");
    spine::Attachment* newer = spine::BoundingBoxAttachment_Create("a");
    spine::Skin_AddAttachment(skin, 0, "a", older);
    spine::Skin_AddAttachment(skin, 0, "a", newer);
    // A skin answers with the attachment added last under the same slot and name, while the search
    // for a bone returns the one listed first.
    EXPECT_EQ(spine::Skin_GetAttachment(skin, 0, "a"), newer);
    EXPECT_EQ(spine::Skin_GetAttachment(skin, 1, "a"), nullptr);
    // The skin goes to the data, so the test doesn't dispose of it or its two attachments itself.
    built.data->skins.push_back(skin);
}

// --- attachments ---------------------------------------------------------------------------------

TEST_F(SpinePose, ARegionWithoutTrimHasItsCornersAboutItsPosition) {
    std::unique_ptr<spine::RegionAttachment> region(spine::RegionAttachment_Create("r"));
    region->x = 5;
    region->y = 7;
    region->width = 10;
    region->height = 4;
    // Equal packed and original sizes mean that nothing was trimmed, so the picture fills the
    // attachment's whole 10 by 4 frame.
    region->regionWidth = region->regionOriginalWidth = 20;
    region->regionHeight = region->regionOriginalHeight = 8;
    // The offsets are derived values: changing a size or position has no effect on them until this
    // is called again.
    spine::RegionAttachment_UpdateOffset(region.get());
    // Pairs of x and y, in the order bottom left, top left, top right, bottom right. The frame
    // reaches 5 to either side of x = 5 and 2 above and below y = 7.
    const float corners[8] = {0, 5, 0, 9, 10, 9, 10, 5};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(region->offset[i], corners[i], kPoseNear) << i;
    // A trimmed region's offsets move the packed part inside the untrimmed frame.
    region->regionOffsetX = 2;
    // The scale is the width over the original width, 10 / 20 = 0.5. The left edge moves from 0 by
    // 2 * 0.5 to 1, and the packed width of 10 covers 5 units, so the right edge is at 6.
    region->regionWidth = 10;
    spine::RegionAttachment_UpdateOffset(region.get());
    EXPECT_NEAR(region->offset[0], 1.0f, kPoseNear);
    EXPECT_NEAR(region->offset[4], 6.0f, kPoseNear);

    spine::RegionAttachment_SetUVs(region.get(), 0.25f, 0.5f, 0.75f, 1.0f, false);
    EXPECT_EQ(std::vector<float>(region->uvs, region->uvs + 8),
              (std::vector<float>{0.25f, 1.0f, 0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1.0f}));
    // For a region packed with a turn the same four pairs move on by one corner: the bottom left
    // now has (0.75, 1), which belonged to the bottom right before.
    spine::RegionAttachment_SetUVs(region.get(), 0.25f, 0.5f, 0.75f, 1.0f, true);
    EXPECT_EQ(std::vector<float>(region->uvs, region->uvs + 8),
              (std::vector<float>{0.75f, 1.0f, 0.25f, 1.0f, 0.25f, 0.5f, 0.75f, 0.5f}));
}

TEST_F(SpinePose, ARegionWithoutAnUntrimmedSizeIsTakenAsUntrimmed) {
    std::unique_ptr<spine::RegionAttachment> region(spine::RegionAttachment_Create("r"));
    region->width = 10;
    region->height = 4;
    // Only the packed size is set. With no original size to divide by, the packed one takes its
    // place, so the corners lie at half of 10 and half of 4 around the origin.
    region->regionWidth = 20;
    region->regionHeight = 8;
    spine::RegionAttachment_UpdateOffset(region.get());
    const float corners[8] = {-5, -2, -5, 2, 5, 2, 5, -2};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(region->offset[i], corners[i], kPoseNear) << i;
    // No size at all: every corner is finite.
    region->regionWidth = region->regionHeight = 0;
    spine::RegionAttachment_UpdateOffset(region.get());
    // With both sizes 0 a plain division would give infinity or NaN, and such a corner would spoil
    // every vertex computed from it.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(std::isfinite(region->offset[i])) << i;
}

TEST_F(SpinePose, VertexAttachmentsUseDeformValuesWhenTheSlotHasThem) {
    BuiltData built;
    spine::BoneData* root = built.Bone("root");
    root->x = 100;
    built.Bone("up", "root")->y = 10;
    built.Slot("s", "root");
    SkeletonOf skeleton(built.data);
    skeleton->x = 1;
    // World vertices are built from the bones' world matrices, so the pose has to be updated
    // before any of them are computed.
    spine::Skeleton_UpdateWorldTransform(skeleton.skeleton);
    spine::Slot* slot = &skeleton->slots[0];

    spine::BoundingBoxAttachment plain("plain");
    plain.vertices = {0, 0, 2, 0, 2, 2};
    plain.worldLength = 6;
    float out[6] = {};
    spine::VertexAttachment_ComputeAllWorldVertices(&plain, slot, out);
    // The root's 100 and the skeleton's 1 add up to 101, and each vertex is shifted by that much.
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{101, 0, 103, 0, 103, 2}));
    slot->deform = {5, 5, 6, 6, 7, 7};
    slot->deformCount = 6;
    spine::VertexAttachment_ComputeAllWorldVertices(&plain, slot, out);
    // For an unweighted attachment the deform values replace the vertices and aren't added to
    // them: (5, 5) lands at (106, 5).
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{106, 5, 107, 6, 108, 7}));

    // Weighted: vertex 0 on the root, vertex 1 half on each bone, vertex 2 on "up".
    spine::BoundingBoxAttachment weighted("weighted");
    // A bone count followed by bone indices for each vertex: {1, 0}, {2, 0, 1} and {1, 1}.
    // `vertices` holds an x, y, weight triple for each of the four weights, with x and y local to
    // that bone.
    weighted.bones = {1, 0, 2, 0, 1, 1, 1};
    weighted.vertices = {1, 0, 1, 2, 0, 0.5f, 2, 0, 0.5f, 3, 0, 1};
    weighted.worldLength = 6;
    // The count alone says whether deform values are in use. The six left in the vector are
    // ignored once it is 0.
    slot->deformCount = 0;
    spine::VertexAttachment_ComputeAllWorldVertices(&weighted, slot, out);
    // Vertex 1 is at (103, 0) by the root and at (103, 10) by "up", which sits 10 higher. Half of
    // each gives (103, 5).
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{102, 0, 103, 5, 104, 10}));
    // Starting at the third vertex skips three weight triples and their deform pairs.
    slot->deform = {0, 0, 0, 0, 0, 0, 10, 20};
    // Weighted attachments have one deform pair per weight and not per vertex, so four weights
    // need 8 floats.
    slot->deformCount = 8;
    float last[2] = {};
    spine::VertexAttachment_ComputeWorldVertices(&weighted, 4, 2, slot, last, 0);
    // With weights the deform is added to the local position: (3, 0) plus (10, 20) is (13, 20),
    // and "up" at (101, 10) brings it to (114, 30). The start 4 and the count 2 are in floats of
    // the result, so they pick the third vertex alone.
    EXPECT_EQ(std::vector<float>(last, last + 2), (std::vector<float>{114, 30}));
}

TEST_F(SpinePose, DisposingALinkedMeshLeavesItsParentWhole) {
    std::unique_ptr<spine::MeshAttachment> parent(spine::MeshAttachment_Create("parent"));
    parent->vertices = {0, 0, 1, 0, 1, 1};
    parent->regionUVs = {0, 0, 1, 0, 1, 1};
    parent->triangles = {0, 1, 2};
    parent->worldLength = 6;
    // A raw pointer, because this mesh is disposed of in the middle of the test while the parent
    // stays with its unique_ptr.
    spine::MeshAttachment* linked = spine::MeshAttachment_Create("linked");
    spine::MeshAttachment_SetParentMesh(linked, parent.get());
    EXPECT_EQ(linked->triangles, parent->triangles);
    // After linking, both meshes show the same geometry. Disposing of one must not free or empty
    // anything the other uses, and the parent has to remain usable for further links.
    spine::Attachment_Dispose(linked);
    EXPECT_EQ(parent->vertices.size(), 6u);
    EXPECT_EQ(parent->triangles.size(), 3u);
}

TEST_F(SpinePose, MeshUvsFollowTheRegionAndItsRotation) {
    std::unique_ptr<spine::MeshAttachment> mesh(spine::MeshAttachment_Create("m"));
    mesh->regionU = 0.5f;
    mesh->regionV = 0.25f;
    mesh->regionU2 = 1.0f;
    mesh->regionV2 = 0.75f;
    mesh->regionUVs = {0, 0, 1, 0.5f};
    spine::MeshAttachment_UpdateUVs(mesh.get());
    // Each value is placed between the region's edges: u is 0.5 + 1 * 0.5 = 1 and v is 0.25 + 0.5
    // * 0.5 = 0.5 for the second vertex.
    EXPECT_EQ(mesh->uvs, (std::vector<float>{0.5f, 0.25f, 1.0f, 0.5f}));
    mesh->regionRotate = true;
    // The result is worked out from `regionUVs` each time and not from the previous `uvs`, so
    // repeated calls don't add up. Turned, the second vertex's v of 0.5 runs along the page's u,
    // 0.5 + 0.5 * 0.5 = 0.75, and its u of 1 runs backwards along the page's v, 0.75 - 1 * 0.5 =
    // 0.25.
    spine::MeshAttachment_UpdateUVs(mesh.get());
    EXPECT_EQ(mesh->uvs, (std::vector<float>{0.5f, 0.75f, 0.75f, 0.25f}));
}

} // namespace
