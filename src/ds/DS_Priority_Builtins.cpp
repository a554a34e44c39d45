// The ds_priority_ built-ins: each reads the priority queue's id (and its other arguments)
// through the argument getters, looks the queue up and calls one container operation. Values
// and priorities are the argument values themselves. An id that names no priority queue is the
// non-fatal look-up report, after which the built-in changes nothing. A call with fewer
// arguments than a built-in reads changes nothing either and never reads past the argument
// array.
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/DS_Priority.h"
#include "ds/DS_SlotArray.h"

namespace {
// The priority queue named by argument `index`, or null after the look-up report.
CDS_Priority* PriorityArg(const RValue* args, int index = 0) {
    CDS_Priority* priority = DS_PriorityTable().Get(ZOGetInt32(args, index));
    if (priority == nullptr) DS_ReportMissing();
    return priority;
}

BUILTIN_ROUTINE(F_DsPriorityCreate) {
    RValue_SetReal(result, DS_PriorityTable().Add(new CDS_Priority()));
}

BUILTIN_ROUTINE(F_DsPriorityDestroy) {
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    if (DS_PriorityTable().Get(id) == nullptr) {
        DS_ReportMissing();
        return;
    }
    DS_PriorityTable().Destroy(id);
}

BUILTIN_ROUTINE(F_DsPriorityClear) {
    if (argc < 1) return;
    if (CDS_Priority* priority = PriorityArg(args)) priority->Clear();
}

BUILTIN_ROUTINE(F_DsPriorityCopy) {
    if (argc < 2) return;
    CDS_Priority* destination = PriorityArg(args);
    if (destination == nullptr) return;
    CDS_Priority* source = PriorityArg(args, 1);
    if (source != nullptr) destination->Copy(source);
}

BUILTIN_ROUTINE(F_DsPrioritySize) {
    if (argc < 1) return;
    if (CDS_Priority* priority = PriorityArg(args)) RValue_SetReal(result, priority->Size());
}

BUILTIN_ROUTINE(F_DsPriorityEmpty) {
    if (argc < 1) return;
    if (CDS_Priority* priority = PriorityArg(args)) RValue_SetReal(result, priority->Empty() ? 1 : 0);
}

BUILTIN_ROUTINE(F_DsPriorityAdd) {
    if (argc < 3) return;
    if (CDS_Priority* priority = PriorityArg(args)) priority->Add(args[1], args[2]);
}

BUILTIN_ROUTINE(F_DsPriorityChangePriority) {
    if (argc < 3) return;
    if (CDS_Priority* priority = PriorityArg(args)) priority->ChangePriority(args[1], args[2]);
}

BUILTIN_ROUTINE(F_DsPriorityFindPriority) {
    if (argc < 2) return;
    if (CDS_Priority* priority = PriorityArg(args)) DS_SetResultFromSlot(result, priority->FindPriority(args[1]));
}

BUILTIN_ROUTINE(F_DsPriorityDeleteValue) {
    if (argc < 2) return;
    if (CDS_Priority* priority = PriorityArg(args)) priority->DeleteValue(args[1]);
}

// The delete built-ins give the number 0 for an empty queue, where the find built-ins give
// undefined.
BUILTIN_ROUTINE(F_DsPriorityDeleteMin) {
    if (argc < 1) return;
    if (CDS_Priority* priority = PriorityArg(args)) priority->DeleteMin(result);
}

BUILTIN_ROUTINE(F_DsPriorityFindMin) {
    if (argc < 1) return;
    if (CDS_Priority* priority = PriorityArg(args)) DS_SetResultFromSlot(result, priority->FindMin());
}

BUILTIN_ROUTINE(F_DsPriorityDeleteMax) {
    if (argc < 1) return;
    if (CDS_Priority* priority = PriorityArg(args)) priority->DeleteMax(result);
}

BUILTIN_ROUTINE(F_DsPriorityFindMax) {
    if (argc < 1) return;
    if (CDS_Priority* priority = PriorityArg(args)) DS_SetResultFromSlot(result, priority->FindMax());
}

BUILTIN_ROUTINE(F_DsPriorityWrite) {
    if (argc < 1) return;
    if (CDS_Priority* priority = PriorityArg(args)) DS_SetResultText(result, priority->WriteText());
}

// A third argument read as a bool (above 0.5) selects the legacy value records. A text argument
// that holds no text leaves the queue as it is.
BUILTIN_ROUTINE(F_DsPriorityRead) {
    if (argc < 2) return;
    CDS_Priority* priority = PriorityArg(args);
    if (priority == nullptr) return;
    const char* text = ZOGetString(args, 1);
    const bool legacy = argc == 3 && ZOGetBool(args, 2);
    if (text != nullptr) priority->ReadText(text, legacy);
}

const BuiltinImpl kPriorityFunctions[] = {
    {"ds_priority_create", &F_DsPriorityCreate},
    {"ds_priority_destroy", &F_DsPriorityDestroy},
    {"ds_priority_clear", &F_DsPriorityClear},
    {"ds_priority_copy", &F_DsPriorityCopy},
    {"ds_priority_size", &F_DsPrioritySize},
    {"ds_priority_empty", &F_DsPriorityEmpty},
    {"ds_priority_add", &F_DsPriorityAdd},
    {"ds_priority_change_priority", &F_DsPriorityChangePriority},
    {"ds_priority_find_priority", &F_DsPriorityFindPriority},
    {"ds_priority_delete_value", &F_DsPriorityDeleteValue},
    {"ds_priority_delete_min", &F_DsPriorityDeleteMin},
    {"ds_priority_find_min", &F_DsPriorityFindMin},
    {"ds_priority_delete_max", &F_DsPriorityDeleteMax},
    {"ds_priority_find_max", &F_DsPriorityFindMax},
    {"ds_priority_write", &F_DsPriorityWrite},
    {"ds_priority_read", &F_DsPriorityRead},
};
} // namespace

BuiltinImplList DsPriority_Builtins() {
    return MakeBuiltinImplList(kPriorityFunctions);
}
