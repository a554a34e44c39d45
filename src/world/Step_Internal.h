// Shared by the step's source files: the walk over the instances listed for an event and the
// stages split into files of their own.
#pragma once

#include "world/Event_Lists.h"
#include "world/Frame_Diagnostics.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Step_Main.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CRunningRoom;

inline bool Step_Live(const CInstance* instance) {
    return !instance->marked && !instance->deactivated;
}

// Asks the memory system for the head of an instance: its object base (slots) and the fields
// the step's passes read, which come first (Instance_Class.h), and the line of its depth. With
// thousands of instances a pass over them waits on memory; fetched a few instances ahead, the
// waits overlap.
inline void Step_PrefetchInstance(const CInstance* instance) {
    // The object base and the leading fields (up to the image state) end with the line after
    // the step line; the instance starts on a line.
    constexpr size_t kHeadBytes = INSTANCE_STEP_LINE + 128;
    const char* head = reinterpret_cast<const char*>(instance);
    for (size_t offset = 0; offset < kHeadBytes; offset += 64) __builtin_prefetch(head + offset);
    __builtin_prefetch(head + INSTANCE_DEPTH_LINE);
}

// Asks the memory system for the variables an instance's events read most: the values its slot
// cache points at (the cells of the variables it used last, spread over the value pool). Reads the
// cache from the instance's head, so it is called for an instance whose head was asked for a few
// visits before.
inline void Step_PrefetchSlotCells(const CInstance* instance) {
    for (uint32_t way = 0; way < ZOObjectBase::kSlotCacheWays; ++way) {
        const RValue* cell = instance->m_slotCacheCell[way];
        if (cell != nullptr) __builtin_prefetch(cell);
    }
}

// Asks the memory system for the one line of an instance that the step's start and the motion
// pass read (flags, position, motion, image index), without its object base.
inline void Step_PrefetchFields(const CInstance* instance) {
    __builtin_prefetch(reinterpret_cast<const char*>(instance) + INSTANCE_STEP_LINE);
}

// The order of a room list at one of its versions (InstanceList::version).
struct Step_ListCopy {
    const InstanceList* list = nullptr;
    uint64_t version = 0;
    std::vector<CInstance*> items;
    bool Matches(const InstanceList& of) const { return list == &of && version == of.version; }
};

// Visits every instance of `list` from first to last as a walk along the links that reads the
// next link before each visit would. While the list stays at the version `copy` was taken at,
// the walk reads the copy, fetching the leading fields of instances ahead (a walk along the
// links waits on each instance in turn; the walks' visits, the motion and the step's start, read
// no object base); a visit that changes the list sends the rest of the walk along the links.
// A walk along the links takes a new copy when the list does not change during it.
template <typename Visit>
void Step_WalkList(const InstanceList& list, Step_ListCopy& copy, Visit&& visit) {
    constexpr size_t kAhead = 24;
    if (copy.Matches(list)) {
        const size_t n = copy.items.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) Step_PrefetchFields(copy.items[i + kAhead]);
            CInstance* following = i + 1 < n ? copy.items[i + 1] : nullptr;
            visit(copy.items[i]);
            if (!copy.Matches(list)) {
                for (CInstance* instance = following; instance != nullptr;) {
                    CInstance* next = instance->next;
                    visit(instance);
                    instance = next;
                }
                return;
            }
        }
        return;
    }
    copy.list = &list;
    copy.version = list.version;
    copy.items.clear();
    for (CInstance* instance = list.first; instance != nullptr;) {
        CInstance* following = instance->next;
        if (following != nullptr) Step_PrefetchFields(following);
        copy.items.push_back(instance);
        visit(instance);
        instance = following;
    }
    if (copy.version != list.version) copy.list = nullptr;
}

// Visits the live instances of every object listed for (type, sub), skipping instances created
// during the stage begun with `stage`. An object's list is read by index because handlers may
// create instances (which join it) while it is walked.
template <typename Visit>
void Step_ForListedInstances(int32_t type, int32_t sub, uint64_t stage, Visit&& visit) {
    constexpr size_t kAhead = 8;
    constexpr size_t kCellsAhead = 4; // the heads asked for at kAhead have had time to come
    for (int32_t object_index : ObjectLists_Get(type, sub)) {
        CObject* object = Object_Lookup(object_index);
        if (object == nullptr) continue;
        const ObjectInstanceList& list = object->Instances();
        for (size_t i = 0; i < list.size(); ++i) {
            if (i + kAhead < list.size() && list[i + kAhead] != nullptr) Step_PrefetchInstance(list[i + kAhead]);
            if (i + kCellsAhead < list.size() && list[i + kCellsAhead] != nullptr)
                Step_PrefetchSlotCells(list[i + kCellsAhead]);
            CInstance* instance = list[i];
            if (instance == nullptr || !Step_Live(instance) || !Instance_InStage(instance, stage)) continue;
            visit(instance);
        }
    }
}

// The view part of HandleOther (Step_Views.cpp).
void Step_HandleViewEvents(CRunningRoom* room);
