// A posable skeleton made from a SkeletonData: a bone for every bone data, a slot for every
// slot data, a draw order, live copies of the constraints, the current skin, a tint, a position
// and two flip flags. Animations write the bones' local values and the slots' colours,
// attachments and deform vertices; Skeleton_UpdateWorldTransform then turns local values into
// world matrices in an update order that interleaves bones with constraint solvers.
//
// A local point (lx, ly) maps to the world as (a lx + b ly + worldX, c lx + d ly + worldY).
#pragma once

#include "skeleton/Spine_SkeletonData.h"

#include <cstdint>
#include <vector>

namespace spine {

struct Skeleton;
struct IkConstraint;
struct TransformConstraint;
struct PathConstraint;

struct Bone {
    const BoneData* data = nullptr;
    Skeleton* skeleton = nullptr;
    Bone* parent = nullptr;
    std::vector<Bone*> children;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float appliedAngle = 0;
    float a = 0, b = 0, worldX = 0;
    float c = 0, d = 0, worldY = 0;
    float worldSignX = 0, worldSignY = 0;
    bool ordered = false;
};

struct Slot {
    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    Attachment* attachment = nullptr; // owned by a skin (or by the skeleton instance)
    std::vector<float> deform;        // its size is the capacity
    int32_t deformCount = 0;          // floats in use; 0 means no deform
    float attachmentTime = 0;
};

// The most steps one pose may take, counted while the update order is built: one per item; one per
// ancestor a bone's world computation walks (a bone that inherits rotation or scale but not both
// rebuilds them from its parents); for an IK constraint, those of the one or two bones it computes
// again; for a transform or path constraint, one per constrained bone; for a path constraint also
// the values (vertices, weights and lengths) of the largest path its target slot may show. A bone
// is appended again after each constraint that unmarks it, so a few thousand constraints over a
// deep chain would ask for hundreds of millions of items, and a chain of thousands of bones that
// do not inherit scale, or thousands of path constraints over one large path, for seconds a pose;
// a real skeleton's pose takes some thousands of steps. Skeleton_Create refuses a skeleton whose
// pose would take more.
constexpr uint64_t kSkeletonMaxPoseSteps = uint64_t(1) << 20;

enum UpdateKind : int32_t { UPDATE_BONE = 0, UPDATE_IK = 1, UPDATE_PATH = 2, UPDATE_TRANSFORM = 3 };

struct UpdateItem {
    int32_t kind;
    void* object;
};

struct Skeleton {
    const SkeletonData* data = nullptr;
    std::vector<Bone> bones; // data order; never resized after creation
    Bone* root = nullptr;
    std::vector<Slot> slots; // data order; never resized after creation
    std::vector<Slot*> drawOrder;
    std::vector<IkConstraint*> ikConstraints;
    std::vector<IkConstraint*> ikOrder;
    std::vector<TransformConstraint*> transformConstraints;
    std::vector<PathConstraint*> pathConstraints;
    const Skin* skin = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    float time = 0;
    bool flipX = false, flipY = false;
    float x = 0, y = 0;
    std::vector<UpdateItem> updateOrder;
};

// The process-wide y-down flag (the sprite drawing code sets it before it poses skeletons).
void Bone_SetYDown(bool yDown);
bool Bone_IsYDown();

void Bone_ComputeWorld(Bone* bone, float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                       float shearY);
void Bone_UpdateWorldTransform(Bone* bone);
float Bone_GetWorldAngleX(const Bone* bone);
float Bone_GetWorldAngleY(const Bone* bone);
void Bone_LocalToWorld(const Bone* bone, float x, float y, float* worldX, float* worldY);

void Slot_SetAttachment(Slot* slot, Attachment* attachment);
void Slot_ResetToSetup(Slot* slot);

// Null, after "Spine Error:Skeleton too large to pose" for a pose past kSkeletonMaxPoseSteps, or
// for a slot without a bone.
Skeleton* Skeleton_Create(const SkeletonData* data);
void Skeleton_Dispose(Skeleton* skeleton);
// Builds the update order; false (the order left empty) when a pose would pass
// kSkeletonMaxPoseSteps.
bool Skeleton_BuildUpdateOrder(Skeleton* skeleton);
void Skeleton_UpdateWorldTransform(Skeleton* skeleton);
void Skeleton_ResetSlots(Skeleton* skeleton);
Bone* Skeleton_FindBone(Skeleton* skeleton, const char* name);
Slot* Skeleton_FindSlot(Skeleton* skeleton, const char* name);
int32_t Skeleton_FindSlotIndex(const Skeleton* skeleton, const char* name);
// Slot index -1 gives null; else the current skin's entry, else the default skin's.
Attachment* Skeleton_GetAttachment(const Skeleton* skeleton, int32_t slotIndex, const char* name);
void Skeleton_SetSkin(Skeleton* skeleton, const Skin* skin);
// 0 for a name no skin has (nothing changes); a null name clears the skin.
int32_t Skeleton_SetSkinByName(Skeleton* skeleton, const char* name);
void Skin_ReplaceAttachments(const Skin* newSkin, Skeleton* skeleton, const Skin* oldSkin);

} // namespace spine
