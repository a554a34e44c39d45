// Thin layers over the dispatcher of the game world: the calling instance is self, the caller's
// other instance stays other, and numbers are read as 32-bit integers.
#include "builtins/Builtin_Events.h"

#include "builtins/Builtin_Arguments.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"

#include <cstdint>

namespace {

constexpr int32_t kEventOther = 7;
constexpr int32_t kFirstUserEvent = 10;

// event_perform(type, number): the calling instance's own handler, found through its parents.
BUILTIN_ROUTINE(F_EventPerform) {
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    const int32_t type = ZOGetInt32(args, 0);
    const int32_t number = ZOGetInt32(args, 1);
    Event_Perform(self, other, type, number);
}

// event_user(n): the other-event 10 + n (the user events are other-events 10 to 25).
BUILTIN_ROUTINE(F_EventUser) {
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    const int64_t number = int64_t{ZOGetInt32(args, 0)} + kFirstUserEvent;
    if (number > INT32_MAX) return;
    Event_Perform(self, other, kEventOther, static_cast<int32_t>(number));
}

// event_perform_object(object, type, number): the handler the object has or inherits, run on
// the calling instance.
BUILTIN_ROUTINE(F_EventPerformObject) {
    if (!Builtin_ArgumentsGiven(argc, 3)) return;
    const int32_t object = ZOGetInt32(args, 0);
    const int32_t type = ZOGetInt32(args, 1);
    const int32_t number = ZOGetInt32(args, 2);
    if (self == nullptr) return;
    Event_PerformObject(self, other, object, type, number);
}

// event_inherited(): the running event of the current event object's parent.
BUILTIN_ROUTINE(F_EventInherited) {
    if (self == nullptr) return;
    Event_PerformInherited(self, other);
}

// alarm_set(index, steps): alarms 0 to 11; any other index is ignored.
BUILTIN_ROUTINE(F_AlarmSet) {
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    const int32_t index = ZOGetInt32(args, 0);
    const int32_t steps = ZOGetInt32(args, 1);
    if (self != nullptr) self->SetAlarm(index, steps);
}

// alarm_get(index): the steps left, or -1 for an index outside 0..11.
BUILTIN_ROUTINE(F_AlarmGet) {
    RValue_SetReal(result, -1);
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    const int32_t index = ZOGetInt32(args, 0);
    if (self != nullptr) RValue_SetReal(result, self->GetAlarm(index));
}

const BuiltinImpl kEventBuiltins[] = {
    {"event_inherited", F_EventInherited},          {"event_perform", F_EventPerform}, {"event_user", F_EventUser},
    {"event_perform_object", F_EventPerformObject}, {"alarm_set", F_AlarmSet},         {"alarm_get", F_AlarmGet},
};

} // namespace

BuiltinImplList Event_Builtins() {
    return MakeBuiltinImplList(kEventBuiltins);
}
