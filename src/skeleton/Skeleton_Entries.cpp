/*
 * Connects the skeleton code to the sprite and instance code through two sets of function hooks.
 * The instance side holds a skeleton state as an untyped pointer, which the create, clone, free
 * and frame count hooks convert. The collision hooks share one helper that finds the state,
 * publishes the instance as current, marks the state busy and then runs the test with the
 * instance's pose. An instance without a state gives false.
 */
#include "skeleton/Skeleton_Entries.h"

#include "resources/Sprite_Main.h"
#include "skeleton/Skeleton_Context.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Skeleton_Sprite.h"
#include "world/Instance_Class.h"

namespace {

void* SkeletonHooks_Create(CSprite* sprite) {
    if (sprite == nullptr || sprite->skeleton == nullptr) return nullptr;
    // The caller owns the new state and gives it back through SkeletonHooks_Free; the asset is
    // shared with the sprite.
    return new CSkeletonInstance(sprite->skeleton->Asset());
}

void SkeletonHooks_Free(void* state) {
    CSkeletonInstance::Release(static_cast<CSkeletonInstance*>(state));
}

void* SkeletonHooks_Clone(const void* state) {
    return CSkeletonInstance::Clone(static_cast<const CSkeletonInstance*>(state));
}

int32_t SkeletonHooks_FrameCount(void* state) {
    // The state must not be null; the count is that of the animation on track 0.
    return static_cast<CSkeletonInstance*>(state)->FrameCount(0);
}

// Runs a test of the instance's skeleton with the instance published as the current one.
template <typename Test>
bool SkeletonHooks_Test(CInstance* instance, Test test) {
    CSkeletonInstance* state = SkeletonInstance_Of(instance);
    if (state == nullptr) return false;
    // Both guards are in place before the test poses the skeleton, and are undone in reverse order
    // however the test returns.
    SkeletonCurrentInstanceScope current(instance);
    SkeletonInstanceBusy busy(state);
    return test(state, SkeletonInstance_PoseOf(instance));
}

bool SkeletonHooks_Box(CInstance* instance, Sprite_Rect* box) {
    return SkeletonHooks_Test(instance,
                              [box](CSkeletonInstance* s, const SkeletonPose& pose) { return s->GetBBox(box, pose); });
}

bool SkeletonHooks_Point(CInstance* instance, float px, float py) {
    return SkeletonHooks_Test(
        instance, [px, py](CSkeletonInstance* s, const SkeletonPose& pose) { return s->CollidePoint(pose, px, py); });
}

bool SkeletonHooks_Rectangle(CInstance* instance, float x1, float y1, float x2, float y2) {
    return SkeletonHooks_Test(instance, [=](CSkeletonInstance* s, const SkeletonPose& pose) {
        return s->CollideRectangle(pose, x1, y1, x2, y2);
    });
}

bool SkeletonHooks_Ellipse(CInstance* instance, const Sprite_Rect& rectangle) {
    // Capturing by reference is enough, because the test runs before this function returns.
    return SkeletonHooks_Test(instance, [&rectangle](CSkeletonInstance* s, const SkeletonPose& pose) {
        return s->CollideEllipse(pose, rectangle);
    });
}

bool SkeletonHooks_Line(CInstance* instance, float x1, float y1, float x2, float y2) {
    return SkeletonHooks_Test(
        instance, [=](CSkeletonInstance* s, const SkeletonPose& pose) { return s->CollideLine(pose, x1, y1, x2, y2); });
}

bool SkeletonHooks_Skeletons(CInstance* instance, CInstance* other) {
    CSkeletonInstance* theirs = SkeletonInstance_Of(other);
    if (theirs == nullptr) return false;
    // The helper guards only the first instance's state, but CollideSkeleton poses this one too,
    // so it is held here for the whole test.
    SkeletonInstanceBusy keep(theirs);
    return SkeletonHooks_Test(instance, [theirs, other](CSkeletonInstance* s, const SkeletonPose& pose) {
        return s->CollideSkeleton(pose, theirs, SkeletonInstance_PoseOf(other));
    });
}

bool SkeletonHooks_Sprite(CInstance* instance, CInstance* other) {
    // A negative mask index means the other instance collides with the sprite it shows. The other
    // instance must not be null.
    CSprite* mask = Sprite_Data(other->mask_index >= 0 ? other->mask_index : other->sprite_index);
    // The stored box is used as it stands and limits which points are visited.
    const Sprite_Rect box{other->bbox_left, other->bbox_top, other->bbox_right, other->bbox_bottom};
    return SkeletonHooks_Test(instance, [=](CSkeletonInstance* s, const SkeletonPose& pose) {
        // The fraction of the image index is dropped, so 2.9 tests frame 2.
        return s->CollideSprite(pose, mask, box, SkeletonContext_Truncate(other->image_index), other->x, other->y,
                                other->image_xscale, other->image_yscale, other->image_angle);
    });
}

} // namespace

Sprite_SkeletonHooks Skeleton_SpriteHooks() {
    Sprite_SkeletonHooks hooks;
    hooks.fromChunk = SkeletonSprite_FromChunk;
    hooks.fromFile = SkeletonSprite_FromFile;
    hooks.free = SkeletonSprite_Free;
    return hooks;
}

// The signatures must match the hook fields, as the instance code calls these without knowing the
// skeleton types.
Instance_SkeletonHooks Skeleton_InstanceHooks() {
    Instance_SkeletonHooks hooks;
    hooks.create = SkeletonHooks_Create;
    hooks.free = SkeletonHooks_Free;
    hooks.clone = SkeletonHooks_Clone;
    hooks.frameCount = SkeletonHooks_FrameCount;
    hooks.box = SkeletonHooks_Box;
    hooks.point = SkeletonHooks_Point;
    hooks.rectangle = SkeletonHooks_Rectangle;
    hooks.ellipse = SkeletonHooks_Ellipse;
    hooks.line = SkeletonHooks_Line;
    hooks.skeletons = SkeletonHooks_Skeletons;
    hooks.sprite = SkeletonHooks_Sprite;
    return hooks;
}
