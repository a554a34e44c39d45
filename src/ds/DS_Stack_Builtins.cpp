// The ds_stack_ built-ins: each reads the stack id (and its other arguments) through the
// argument getters, looks the stack up and calls one container operation. An id that names no
// stack is the non-fatal look-up report, after which the built-in changes nothing. A call with
// fewer arguments than a built-in reads changes nothing either and never reads past the
// argument array.
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/DS_SlotArray.h"
#include "ds/DS_Stack.h"

namespace {
// The stack named by argument `index`, or null after the look-up report.
CDS_Stack* StackArg(const RValue* args, int index = 0) {
    CDS_Stack* stack = DS_StackTable().Get(ZOGetInt32(args, index));
    if (stack == nullptr) DS_ReportMissing();
    return stack;
}

BUILTIN_ROUTINE(F_DsStackCreate) {
    RValue_SetReal(result, DS_StackCreate());
}

BUILTIN_ROUTINE(F_DsStackDestroy) {
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    if (DS_StackTable().Get(id) == nullptr) {
        DS_ReportMissing();
        return;
    }
    DS_StackTable().Destroy(id);
}

BUILTIN_ROUTINE(F_DsStackClear) {
    if (argc < 1) return;
    if (CDS_Stack* stack = StackArg(args)) stack->Clear();
}

BUILTIN_ROUTINE(F_DsStackCopy) {
    if (argc < 2) return;
    CDS_Stack* destination = StackArg(args);
    if (destination == nullptr) return;
    CDS_Stack* source = StackArg(args, 1);
    if (source != nullptr) destination->Copy(source);
}

BUILTIN_ROUTINE(F_DsStackSize) {
    if (argc < 1) return;
    if (CDS_Stack* stack = StackArg(args)) RValue_SetReal(result, stack->Size());
}

BUILTIN_ROUTINE(F_DsStackEmpty) {
    if (argc < 1) return;
    if (CDS_Stack* stack = StackArg(args)) RValue_SetReal(result, stack->Empty() ? 1 : 0);
}

// Pushes every argument after the id, left to right, so the last one ends on top.
BUILTIN_ROUTINE(F_DsStackPush) {
    if (argc < 2) {
        DS_ReportMissing();
        return;
    }
    CDS_Stack* stack = StackArg(args);
    if (stack == nullptr) return;
    for (int i = 1; i < argc; ++i) stack->Push(args[i]);
}

BUILTIN_ROUTINE(F_DsStackPop) {
    if (argc < 1) return;
    if (CDS_Stack* stack = StackArg(args)) DS_SetResultFromSlot(result, stack->Pop());
}

BUILTIN_ROUTINE(F_DsStackTop) {
    if (argc < 1) return;
    if (CDS_Stack* stack = StackArg(args)) DS_SetResultFromSlot(result, stack->Top());
}

BUILTIN_ROUTINE(F_DsStackWrite) {
    if (argc < 1) return;
    if (CDS_Stack* stack = StackArg(args)) DS_SetResultText(result, stack->WriteText());
}

// A third argument above 0 selects the legacy value records. A text argument that holds no text
// leaves the stack as it is.
BUILTIN_ROUTINE(F_DsStackRead) {
    if (argc < 2) return;
    CDS_Stack* stack = StackArg(args);
    if (stack == nullptr) return;
    const char* text = ZOGetString(args, 1);
    const bool legacy = argc == 3 && ZOGetInt32(args, 2) > 0;
    if (text != nullptr) stack->ReadText(text, legacy);
}

const BuiltinImpl kStackFunctions[] = {
    {"ds_stack_create", &F_DsStackCreate}, {"ds_stack_destroy", &F_DsStackDestroy}, {"ds_stack_clear", &F_DsStackClear},
    {"ds_stack_copy", &F_DsStackCopy},     {"ds_stack_size", &F_DsStackSize},       {"ds_stack_empty", &F_DsStackEmpty},
    {"ds_stack_push", &F_DsStackPush},     {"ds_stack_pop", &F_DsStackPop},         {"ds_stack_top", &F_DsStackTop},
    {"ds_stack_write", &F_DsStackWrite},   {"ds_stack_read", &F_DsStackRead},
};
} // namespace

BuiltinImplList DsStack_Builtins() {
    return MakeBuiltinImplList(kStackFunctions);
}
