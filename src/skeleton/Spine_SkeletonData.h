// The data layer of a skeleton: the immutable description the JSON reader builds (bones, slots,
// skins, events, animations and the three kinds of constraint, each with its setup values) and
// the name finders. Any number of posable skeletons and animation states are made from one
// SkeletonData and read it.
//
// Reals are single precision, angles degrees, lengths skeleton units. Records are owned by the
// SkeletonData (arrays of pointers in file order); references between them are plain pointers.
// Finders answer what a scan in array order with exact, case-sensitive comparisons would (the
// first match wins) through name indexes kept beside the arrays (Spine_NameIndex.h).
#pragma once

#include "skeleton/Spine_NameIndex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spine {

struct Attachment;
struct Animation;

enum BlendMode : int32_t { BLEND_NORMAL = 0, BLEND_ADDITIVE = 1, BLEND_MULTIPLY = 2, BLEND_SCREEN = 3 };
enum PositionMode : int32_t { POSITION_FIXED = 0, POSITION_PERCENT = 1 };
enum SpacingMode : int32_t { SPACING_LENGTH = 0, SPACING_FIXED = 1, SPACING_PERCENT = 2 };
enum RotateMode : int32_t { ROTATE_TANGENT = 0, ROTATE_CHAIN = 1, ROTATE_CHAIN_SCALE = 2 };

struct BoneData {
    int32_t index = 0;
    std::string name;
    BoneData* parent = nullptr;
    float length = 0;
    float x = 0, y = 0;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;
    int32_t inheritRotation = 1;
    int32_t inheritScale = 1;
};

struct SlotData {
    int32_t index = 0;
    std::string name;
    BoneData* boneData = nullptr;
    std::optional<std::string> attachmentName;
    float r = 1, g = 1, b = 1, a = 1;
    int32_t blend = BLEND_NORMAL;
};

struct SkinEntry {
    int32_t slotIndex = 0;
    std::string name;
    Attachment* attachment = nullptr; // owned by the skin
};

// Entries are kept in the order they were added; lookups and walks go newest first.
struct Skin {
    std::string name;
    std::vector<SkinEntry> entries;
    mutable SlotNameIndex entryNames; // Skin_GetAttachment's index of `entries`
};

struct EventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One firing of an event, made by the reader for each key of an event timeline.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct IkConstraintData {
    std::string name;
    std::vector<BoneData*> bones; // one or two, parent first
    BoneData* target = nullptr;
    int32_t bendDirection = 1;
    float mix = 1;
};

struct TransformConstraintData {
    std::string name;
    std::vector<BoneData*> bones;
    BoneData* target = nullptr;
    float rotateMix = 0, translateMix = 0, scaleMix = 0, shearMix = 0;
    float offsetRotation = 0;
    float offsetX = 0, offsetY = 0;
    float offsetScaleX = 0, offsetScaleY = 0;
    float offsetShearY = 0;
};

struct PathConstraintData {
    std::string name;
    std::vector<BoneData*> bones;
    SlotData* target = nullptr;
    int32_t positionMode = POSITION_FIXED;
    int32_t spacingMode = SPACING_LENGTH;
    int32_t rotateMode = ROTATE_TANGENT;
    float offsetRotation = 0;
    float position = 0;
    float spacing = 0;
    float rotateMix = 0, translateMix = 0;
};

struct SkeletonData {
    std::string version;
    std::string hash;
    float width = 0, height = 0;
    std::vector<BoneData*> bones;
    std::vector<SlotData*> slots;
    std::vector<Skin*> skins;
    Skin* defaultSkin = nullptr;
    std::vector<EventData*> events;
    std::vector<Animation*> animations;
    std::vector<IkConstraintData*> ikConstraints;
    std::vector<TransformConstraintData*> transformConstraints;
    std::vector<PathConstraintData*> pathConstraints;
    // The finders' indexes of the arrays above.
    mutable NameIndex boneNames, slotNames, skinNames, eventNames, animationNames;
    mutable NameIndex ikConstraintNames, transformConstraintNames, pathConstraintNames;
    mutable SlotNameOwnerIndex skinEntryOwners; // SkeletonData_SkinsWithEntry's
};

SkeletonData* SkeletonData_Create();
void SkeletonData_Dispose(SkeletonData* data);

BoneData* BoneData_Create(int32_t index, const char* name, BoneData* parent);
void BoneData_Dispose(BoneData* data);
SlotData* SlotData_Create(int32_t index, const char* name, BoneData* boneData);
// Null clears the setup attachment.
void SlotData_SetAttachmentName(SlotData* data, const char* name);
void SlotData_Dispose(SlotData* data);

Skin* Skin_Create(const char* name);
void Skin_AddAttachment(Skin* skin, int32_t slotIndex, const char* name, Attachment* attachment);
// The newest entry of the slot index with that name, or null.
Attachment* Skin_GetAttachment(const Skin* skin, int32_t slotIndex, const char* name);
void Skin_Dispose(Skin* skin);

EventData* EventData_Create(const char* name);
void EventData_Dispose(EventData* data);
Event* Event_Create(const EventData* data, float time);
void Event_Dispose(Event* event);

IkConstraintData* IkConstraintData_Create(const char* name);
void IkConstraintData_Dispose(IkConstraintData* data);
TransformConstraintData* TransformConstraintData_Create(const char* name);
void TransformConstraintData_Dispose(TransformConstraintData* data);
PathConstraintData* PathConstraintData_Create(const char* name);
void PathConstraintData_Dispose(PathConstraintData* data);

BoneData* SkeletonData_FindBone(const SkeletonData* data, const char* name);
int32_t SkeletonData_FindBoneIndex(const SkeletonData* data, const char* name);
SlotData* SkeletonData_FindSlot(const SkeletonData* data, const char* name);
int32_t SkeletonData_FindSlotIndex(const SkeletonData* data, const char* name);
Skin* SkeletonData_FindSkin(const SkeletonData* data, const char* name);
EventData* SkeletonData_FindEvent(const SkeletonData* data, const char* name);
Animation* SkeletonData_FindAnimation(const SkeletonData* data, const char* name);
IkConstraintData* SkeletonData_FindIkConstraint(const SkeletonData* data, const char* name);
TransformConstraintData* SkeletonData_FindTransformConstraint(const SkeletonData* data, const char* name);
PathConstraintData* SkeletonData_FindPathConstraint(const SkeletonData* data, const char* name);
// The positions in `skins`, in order, of the skins that have an entry of the slot index and name:
// the only skins where Skin_GetAttachment can find it. Indexed on first use; a data's skins are
// complete once it is read.
const std::vector<int32_t>& SkeletonData_SkinsWithEntry(const SkeletonData* data, int32_t slotIndex, const char* name);
// The constraint's position in its array, or -1.
int32_t SkeletonData_FindIkConstraintIndex(const SkeletonData* data, const char* name);
int32_t SkeletonData_FindTransformConstraintIndex(const SkeletonData* data, const char* name);
int32_t SkeletonData_FindPathConstraintIndex(const SkeletonData* data, const char* name);

} // namespace spine
