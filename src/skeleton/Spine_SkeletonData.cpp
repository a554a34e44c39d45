/*
 * Creates, frees and searches the setup records that skeletons are built from. The create
 * functions return loose heap records; once the caller puts them into the arrays of a
 * SkeletonData, disposing of that data frees them, and a skin likewise frees its attachments.
 * Finders go through name indexes stored beside the arrays, returning either the record or its
 * position. Those positions matter beyond this layer, because a skeleton lays out its bones, slots
 * and constraints in the same order.
 */
#include "skeleton/Spine_SkeletonData.h"

#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Attachment.h"

#include <cstring>

namespace spine {

namespace {

// Building a std::string from a null pointer is undefined, so a null name is stored as an empty
// one.
const char* TextOr(const char* text) {
    return text != nullptr ? text : "";
}

// The first record whose name equals `name` exactly, or null.
template <typename T>
T* FindNamed(const std::vector<T*>& records, NameIndex& index, const char* name) {
    // The index yields a position, negative when the name is absent, which must be tested before
    // the cast to size_t.
    const int32_t at = index.Find(records, name);
    return at >= 0 ? records[size_t(at)] : nullptr;
}

} // namespace

SkeletonData* SkeletonData_Create() {
    return new SkeletonData;
}

// Skeletons made from the data point into it, so dispose of them first.
void SkeletonData_Dispose(SkeletonData* data) {
    if (data == nullptr) return;
    for (BoneData* bone : data->bones) BoneData_Dispose(bone);
    for (SlotData* slot : data->slots) SlotData_Dispose(slot);
    // The default skin is not freed separately: it must also be in this array, or it would leak.
    for (Skin* skin : data->skins) Skin_Dispose(skin);
    for (EventData* event : data->events) EventData_Dispose(event);
    for (Animation* animation : data->animations) Animation_Dispose(animation);
    for (IkConstraintData* ik : data->ikConstraints) IkConstraintData_Dispose(ik);
    for (TransformConstraintData* transform : data->transformConstraints) TransformConstraintData_Dispose(transform);
    for (PathConstraintData* path : data->pathConstraints) PathConstraintData_Dispose(path);
    delete data;
}

// The index must be the bone's position in the data's array and the parent's must be smaller,
// because Skeleton_Create finds the parent by index and ignores one that does not come earlier.
// The new record is not added to any array.
BoneData* BoneData_Create(int32_t index, const char* name, BoneData* parent) {
    auto* data = new BoneData;
    data->index = index;
    data->name = TextOr(name);
    data->parent = parent;
    return data;
}

void BoneData_Dispose(BoneData* data) {
    delete data;
}

// The index is also the key for skin lookups, so it must match the slot's position in the data's
// array.
SlotData* SlotData_Create(int32_t index, const char* name, BoneData* boneData) {
    auto* data = new SlotData;
    data->index = index;
    data->name = TextOr(name);
    data->boneData = boneData;
    return data;
}

// Null and empty differ: without a name a reset empties the slot, while an empty name is still
// looked up in the skins.
void SlotData_SetAttachmentName(SlotData* data, const char* name) {
    if (name == nullptr) {
        data->attachmentName.reset();
    } else {
        data->attachmentName = name;
    }
}

void SlotData_Dispose(SlotData* data) {
    delete data;
}

Skin* Skin_Create(const char* name) {
    auto* skin = new Skin;
    skin->name = TextOr(name);
    return skin;
}

// The skin takes ownership of the attachment. Duplicates are not checked: after adding two for
// slot 2 under one name, lookups give the second, yet both stay and both are disposed of.
void Skin_AddAttachment(Skin* skin, int32_t slotIndex, const char* name, Attachment* attachment) {
    skin->entries.push_back(SkinEntry{slotIndex, TextOr(name), attachment});
}

// Accepts a null skin. A null result can mean no entry, or an entry that holds a null attachment.
Attachment* Skin_GetAttachment(const Skin* skin, int32_t slotIndex, const char* name) {
    if (skin == nullptr) return nullptr;
    const int32_t at = skin->entryNames.Find(skin->entries, slotIndex, name);
    return at >= 0 ? skin->entries[size_t(at)].attachment : nullptr;
}

void Skin_Dispose(Skin* skin) {
    if (skin == nullptr) return;
    // Entries hold plain pointers, so each attachment is disposed of by hand, newest first. One
    // attachment placed in two entries would be disposed of twice.
    for (auto entry = skin->entries.rbegin(); entry != skin->entries.rend(); ++entry)
        Attachment_Dispose(entry->attachment);
    delete skin;
}

EventData* EventData_Create(const char* name) {
    auto* data = new EventData;
    data->name = TextOr(name);
    return data;
}

void EventData_Dispose(EventData* data) {
    delete data;
}

// Keeps a pointer to the data, which must outlive the event. The data's int, float and string
// values are not copied; they start as zero and empty for the caller to fill in.
Event* Event_Create(const EventData* data, float time) {
    auto* event = new Event;
    event->data = data;
    event->time = time;
    return event;
}

void Event_Dispose(Event* event) {
    delete event;
}

// Starts with a mix of 1 and a bend direction of 1, but with no bones and no target.
IkConstraintData* IkConstraintData_Create(const char* name) {
    auto* data = new IkConstraintData;
    data->name = TextOr(name);
    return data;
}

void IkConstraintData_Dispose(IkConstraintData* data) {
    delete data;
}

// All four mixes start at 0, unlike the IK mix, so the caller has to set those it wants.
TransformConstraintData* TransformConstraintData_Create(const char* name) {
    auto* data = new TransformConstraintData;
    data->name = TextOr(name);
    return data;
}

void TransformConstraintData_Dispose(TransformConstraintData* data) {
    delete data;
}

// Both mixes start at 0; the target is a slot, not a bone as in the other two kinds.
PathConstraintData* PathConstraintData_Create(const char* name) {
    auto* data = new PathConstraintData;
    data->name = TextOr(name);
    return data;
}

void PathConstraintData_Dispose(PathConstraintData* data) {
    delete data;
}

// Null when no bone has the name, as in the other finders that return a record.
BoneData* SkeletonData_FindBone(const SkeletonData* data, const char* name) {
    return FindNamed(data->bones, data->boneNames, name);
}

// The result, or -1, also indexes the bones of any skeleton made from this data.
int32_t SkeletonData_FindBoneIndex(const SkeletonData* data, const char* name) {
    return data->boneNames.Find(data->bones, name);
}

SlotData* SkeletonData_FindSlot(const SkeletonData* data, const char* name) {
    return FindNamed(data->slots, data->slotNames, name);
}

// The same index selects the live slot and is the slot key of skin entries.
int32_t SkeletonData_FindSlotIndex(const SkeletonData* data, const char* name) {
    return data->slotNames.Find(data->slots, name);
}

Skin* SkeletonData_FindSkin(const SkeletonData* data, const char* name) {
    return FindNamed(data->skins, data->skinNames, name);
}

EventData* SkeletonData_FindEvent(const SkeletonData* data, const char* name) {
    return FindNamed(data->events, data->eventNames, name);
}

Animation* SkeletonData_FindAnimation(const SkeletonData* data, const char* name) {
    return FindNamed(data->animations, data->animationNames, name);
}

IkConstraintData* SkeletonData_FindIkConstraint(const SkeletonData* data, const char* name) {
    return FindNamed(data->ikConstraints, data->ikConstraintNames, name);
}

TransformConstraintData* SkeletonData_FindTransformConstraint(const SkeletonData* data, const char* name) {
    return FindNamed(data->transformConstraints, data->transformConstraintNames, name);
}

PathConstraintData* SkeletonData_FindPathConstraint(const SkeletonData* data, const char* name) {
    return FindNamed(data->pathConstraints, data->pathConstraintNames, name);
}

// The numbers index the data's skins: if only skins 0 and 2 have the entry, the list is 0, 2.
const std::vector<int32_t>& SkeletonData_SkinsWithEntry(const SkeletonData* data, int32_t slotIndex, const char* name) {
    return data->skinEntryOwners.Find(data->skins, slotIndex, name);
}

// Skeleton_Create copies constraints in array order, so this position also picks the live
// constraint in a skeleton's ikConstraints; the two finders below work the same way for their
// kinds.
int32_t SkeletonData_FindIkConstraintIndex(const SkeletonData* data, const char* name) {
    return data->ikConstraintNames.Find(data->ikConstraints, name);
}

int32_t SkeletonData_FindTransformConstraintIndex(const SkeletonData* data, const char* name) {
    return data->transformConstraintNames.Find(data->transformConstraints, name);
}

int32_t SkeletonData_FindPathConstraintIndex(const SkeletonData* data, const char* name) {
    return data->pathConstraintNames.Find(data->pathConstraints, name);
}

} // namespace spine
