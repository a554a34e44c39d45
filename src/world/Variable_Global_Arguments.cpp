// The argument variables of the running script call and the constant values.
//
// A script call's argument frame holds exactly g_ArgumentCount values. Reads past the end
// answer undefined (argumentN) or report the missing argument (argument[i]); writes past the
// end are refused with the same report, since the frame has no slot for them.
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "world/Event_Dispatch.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Global_Tables.h"

namespace {

constexpr const char* kMissingArgument = "illegal access of argument, argument is not provided to script";

// The frame's value n, or null when the running call has no argument n.
RValue* ArgumentSlot(int32_t n) {
    // With g_ArgumentCount = 3 the valid slots are 0, 1 and 2. The accessors below that touch a
    // frame value go through this check, so none of them indexes g_pArgumentValues directly.
    if (g_pArgumentValues == nullptr || n < 0 || n >= g_ArgumentCount) return nullptr;
    return &g_pArgumentValues[n];
}

bool GetArgumentRelative(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Event_ActionRelative() ? 1.0 : 0.0);
    return true;
}

// Serves argument[i], where the index picks the frame slot itself. In argumentN the slot is fixed
// and the index picks an array element inside it.
bool GetArgument(ZOObjectBase*, int32_t index, RValue& out) {
    // Freeing first leaves out undefined, which is what the script reads if the slot turns out to
    // be missing.
    RValue_Free(out);
    RValue* slot = ArgumentSlot(index);
    if (slot == nullptr) {
        Error_Runtime("%s", kMissingArgument);
        // The missing argument has been reported, so the read still counts as handled and yields
        // undefined.
        return true;
    }
    out = RValue_Copy(*slot);
    return true;
}

bool SetArgument(ZOObjectBase*, int32_t index, const RValue& value) {
    // Clamping bounds the index by the number of argument variables, not by what this call
    // received, so ArgumentSlot must still test the result against the frame.
    int32_t n = BuiltIn_ClampIndex(index, ARGUMENT_VARIABLE_COUNT);
    RValue* slot = ArgumentSlot(n);
    if (slot == nullptr) {
        Error_Runtime("%s", kMissingArgument);
        return false;
    }
    RValue_Assign(*slot, value);
    return true;
}

// N is fixed at compile time, which gives each argumentN name its own getter address;
// VariableGlobal_MarkArguments relies on that to recognise them. The index is ARRAY_INDEX_NONE for
// a plain argument2 and 4 for argument2[4].
template <int32_t N>
bool GetArgumentN(ZOObjectBase*, int32_t index, RValue& out) {
    RValue_Free(out);
    RValue* slot = ArgumentSlot(N);
    if (slot == nullptr) return true; // undefined
    if (index == ARRAY_INDEX_NONE) {
        out = RValue_Copy(*slot);
        return true;
    }
    RValue_ArrayGet(out, *slot, index);
    return true;
}

// Writes go straight into the running call's frame, so a later read of the same argument, by
// argumentN or by argument[i], sees the new value. A plain write replaces the whole value, an
// indexed one sets a single element.
template <int32_t N>
bool SetArgumentN(ZOObjectBase*, int32_t index, const RValue& value) {
    RValue* slot = ArgumentSlot(N);
    if (slot == nullptr) {
        Error_Runtime("%s", kMissingArgument);
        return false;
    }
    if (index == ARRAY_INDEX_NONE)
        RValue_Assign(*slot, value);
    else
        RValue_ArraySet(*slot, value, index);
    return true;
}

bool GetArgumentCount(ZOObjectBase*, int32_t, RValue& out) {
    // Reports 0 without a frame even if g_ArgumentCount holds something else, in step with
    // ArgumentSlot, which finds no slot then.
    RValue_SetReal(out, g_pArgumentValues != nullptr ? g_ArgumentCount : 0);
    return true;
}

bool GetDebugMode(ZOObjectBase*, int32_t, RValue& out) {
    // The value is 0 or 1 once Variable_Global_SetGameIdentity has derived it from the game
    // header.
    RValue_SetReal(out, Variable_GlobalState().debug_mode);
    return true;
}

bool GetPointerInvalid(ZOObjectBase*, int32_t, RValue& out) {
    RValue_Free(out);
    // The cast to intptr_t widens -1 to pointer size first, so every bit of the pointer is set.
    // This keeps it distinct from pointer_null.
    out = make_ptr(reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    return true;
}

bool GetPointerNull(ZOObjectBase*, int32_t, RValue& out) {
    RValue_Free(out);
    out = make_ptr(nullptr);
    return true;
}

bool GetUndefined(ZOObjectBase*, int32_t, RValue& out) {
    // An undefined value is simply the freed one, so nothing is stored afterwards.
    RValue_Free(out);
    return true;
}

// A null setter marks a variable that scripts can read but not write. The position of argument0 at
// index 2, with the other fifteen following in number order, matters to
// VariableGlobal_MarkArguments; a new entry belongs after argument15.
const BuiltInVariableEntry kEntries[] = {
    {"argument_relative", &GetArgumentRelative, nullptr},
    {"argument", &GetArgument, &SetArgument},
    {"argument0", &GetArgumentN<0>, &SetArgumentN<0>},
    {"argument1", &GetArgumentN<1>, &SetArgumentN<1>},
    {"argument2", &GetArgumentN<2>, &SetArgumentN<2>},
    {"argument3", &GetArgumentN<3>, &SetArgumentN<3>},
    {"argument4", &GetArgumentN<4>, &SetArgumentN<4>},
    {"argument5", &GetArgumentN<5>, &SetArgumentN<5>},
    {"argument6", &GetArgumentN<6>, &SetArgumentN<6>},
    {"argument7", &GetArgumentN<7>, &SetArgumentN<7>},
    {"argument8", &GetArgumentN<8>, &SetArgumentN<8>},
    {"argument9", &GetArgumentN<9>, &SetArgumentN<9>},
    {"argument10", &GetArgumentN<10>, &SetArgumentN<10>},
    {"argument11", &GetArgumentN<11>, &SetArgumentN<11>},
    {"argument12", &GetArgumentN<12>, &SetArgumentN<12>},
    {"argument13", &GetArgumentN<13>, &SetArgumentN<13>},
    {"argument14", &GetArgumentN<14>, &SetArgumentN<14>},
    {"argument15", &GetArgumentN<15>, &SetArgumentN<15>},
    {"argument_count", &GetArgumentCount, nullptr},
    {"debug_mode", &GetDebugMode, nullptr},
    {"pointer_invalid", &GetPointerInvalid, nullptr},
    {"pointer_null", &GetPointerNull, nullptr},
    {"undefined", &GetUndefined, nullptr},
};

} // namespace

BuiltInVariableTable VariableGlobal_ArgumentTable() {
    return BuiltIn_Table(kEntries);
}

// Tells the built-in registry which ids are argument variables and which slot each one stands for.
// It looks the names up, so it must run after they have been registered.
void VariableGlobal_MarkArguments() {
    // argument0 .. argument15 follow "argument" in the table.
    for (int32_t n = 0; n < 16; ++n) {
        // The 2 skips argument_relative and argument: n = 3 reads kEntries[5], which is argument3.
        const BuiltInVariableEntry& entry = kEntries[2 + n];
        const int32_t id = Variable_BuiltIn_Find(entry.name);
        const RVariableRoutine* record = Variable_BuiltIn_Get(id);
        // Comparing getters makes sure the id found by name really belongs to this table's entry
        // before it is marked as argument n.
        if (record != nullptr && record->getter == entry.getter) Variable_BuiltIn_SetArgument(id, n);
    }
}
