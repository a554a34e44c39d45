// Shared by the step's source files: the walk over the instances listed for an event and the
// stages split into files of their own.
#pragma once

#include "world/Event_Lists.h"
#include "world/Frame_Diagnostics.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Step_Main.h"

#include <cstdint>

class CRunningRoom;

inline bool Step_Live(const CInstance* instance) {
    return !instance->marked && !instance->deactivated;
}

// Visits the live instances of every object listed for (type, sub), skipping instances created
// during the stage begun with `stage`. An object's list is read by index because handlers may
// create instances (which join it) while it is walked.
template <typename Visit>
void Step_ForListedInstances(int32_t type, int32_t sub, uint64_t stage, Visit&& visit) {
    for (int32_t object_index : ObjectLists_Get(type, sub)) {
        CObject* object = Object_Lookup(object_index);
        if (object == nullptr) continue;
        const ObjectInstanceList& list = object->Instances();
        for (size_t i = 0; i < list.size(); ++i) {
            CInstance* instance = list[i];
            if (instance == nullptr || !Step_Live(instance) || !Instance_InStage(instance, stage)) continue;
            visit(instance);
        }
    }
}

// The view part of HandleOther (Step_Views.cpp).
void Step_HandleViewEvents(CRunningRoom* room);
