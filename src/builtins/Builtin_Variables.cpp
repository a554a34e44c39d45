// Variables by name. A name is one of three things: a built-in variable (read and written
// through its getter and setter), a game variable of the global or instance name table (a slot
// of the object, id 100000 + slot), or a variable the object keeps in its own variable list.
//
// Names added at run time get a slot number in the name tables, but an object's slots were
// sized when it was made: a value whose slot lies beyond the object's slots is kept in the
// object's variable list under its name instead, so that it is not lost and reads back.
#include "builtins/Builtin_Variables.h"

#include "builtins/Builtin_Arguments.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Value_RValue.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Variable_Global_BuiltIn.h"

namespace {

bool IsSet(const RValue& value) {
    return RValue_Kind(value) != VALUE_UNSET;
}

bool IsGlobalBuiltIn(int32_t id) {
    return id >= BuiltinVars_GlobalBoundary();
}

// The cell a name lies in when it is not a slot of the object: the object's variable list
// entry of that name (made when `create`), or null.
RValue* ListCell(ZOObjectBase* object, const char* name, bool create) {
    if (create) return object->FindNamedSlot(name);
    CVariableList* list = object->Variables();
    if (list == nullptr) return nullptr;
    CVariableListNode* node = list->Find(name);
    return node != nullptr ? &node->value : nullptr;
}

// Reads a game variable of the object by name into `out` (unset when there is none).
void ReadGameVariable(ZOObjectBase* object, const char* name, RValue& out) {
    const int32_t slot = Variable_FindSlot(object, name);
    if (slot >= 0 && object->GetSlotRef(slot) != nullptr) {
        const int32_t id = VARIABLE_SLOT_BASE + slot;
        if (object == Variable_GlobalObject()) {
            Variable_Global_GetValue(id, ARRAY_INDEX_NONE, out);
        } else {
            Variable_GetValue_Direct(object, id, ARRAY_INDEX_NONE, out);
        }
        return;
    }
    if (const RValue* cell = ListCell(object, name, false)) RValue_Assign(out, *cell);
}

void WriteGameVariable(ZOObjectBase* object, const char* name, const RValue& value) {
    const int32_t slot = Variable_FindSlotAlloc(object, name);
    if (slot >= 0 && object->GetSlotRef(slot) != nullptr) {
        const int32_t id = VARIABLE_SLOT_BASE + slot;
        if (object == Variable_GlobalObject()) {
            Variable_Global_SetValue(id, ARRAY_INDEX_NONE, value);
        } else {
            Variable_SetValue_Direct(object, id, ARRAY_INDEX_NONE, value);
        }
        return;
    }
    if (RValue* cell = ListCell(object, name, true)) RValue_Assign(*cell, value);
}

// Reads the variable `name` of `object` into `out` (unset when there is none). A built-in
// variable is read with the object when `builtIns` accepts its id, else it reads as unset.
template <typename Accept>
void ReadVariable(ZOObjectBase* object, const char* name, RValue& out, Accept&& builtIns) {
    RValue_Free(out);
    out = make_unset();
    if (object == nullptr || name == nullptr) return;
    const int32_t builtIn = Variable_BuiltIn_Find(name);
    if (builtIn >= 0) {
        if (builtIns(builtIn)) Variable_GetValue_Direct(object, builtIn, ARRAY_INDEX_NONE, out);
        return;
    }
    ReadGameVariable(object, name, out);
}

bool HasVariable(ZOObjectBase* object, const char* name) {
    RValue value = make_unset();
    ReadVariable(object, name, value, [](int32_t) { return true; });
    const bool set = IsSet(value);
    RValue_Free(value);
    return set;
}

// The result of a read: what was read, with "no such variable" as undefined.
void SetReadResult(RValue& result, RValue& read) {
    if (!IsSet(read)) {
        RValue_Free(read);
        read = make_undefined();
    }
    RValue_Free(result);
    result = read;
}

// An instance named by its id; object indices, negative numbers and unknown ids name none.
CInstance* InstanceById(int32_t id) {
    return id >= SCOPE_INSTANCE_ID_BASE ? CInstance::Find(id) : nullptr;
}

// ---- global variables ------------------------------------------------------------------

// variable_global_exists(name): bool.
BUILTIN_ROUTINE(F_VariableGlobalExists) {
    RValue_Free(result);
    result = make_bool(false);
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    const char* name = ZOGetString(args, 0);
    result = make_bool(HasVariable(Variable_GlobalObject(), name));
}

// variable_global_get(name): a global built-in's value, a global variable's value, or
// undefined (an instance built-in's name too).
BUILTIN_ROUTINE(F_VariableGlobalGet) {
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    const char* name = ZOGetString(args, 0);
    RValue read = make_unset();
    ReadVariable(Variable_GlobalObject(), name, read, IsGlobalBuiltIn);
    SetReadResult(result, read);
}

// variable_global_set(name, value): a global built-in through its setter (a read-only one
// keeps its value), an instance built-in's name does nothing, any other name is stored.
BUILTIN_ROUTINE(F_VariableGlobalSet) {
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    const char* name = ZOGetString(args, 0);
    ZOObjectBase* global = Variable_GlobalObject();
    if (name == nullptr || global == nullptr) return;
    const int32_t builtIn = Variable_BuiltIn_Find(name);
    if (builtIn >= 0) {
        if (IsGlobalBuiltIn(builtIn)) Variable_SetValue_Direct(global, builtIn, ARRAY_INDEX_NONE, args[1]);
        return;
    }
    WriteGameVariable(global, name, args[1]);
}

// ---- instance variables ----------------------------------------------------------------

struct ExistsSearch {
    const char* name;
    bool found;
};

// variable_instance_exists(target, name): true when an instance the target selects (live and
// active) has the variable.
BUILTIN_ROUTINE(F_VariableInstanceExists) {
    RValue_Free(result);
    result = make_bool(false);
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    const int32_t target = ZOGetInt32(args, 0);
    const char* name = ZOGetString(args, 1);
    if (name == nullptr) return;
    InstanceIterator walk;
    walk.Init(target, self, other, false);
    for (CInstance* instance = walk.Current(); instance != nullptr; walk.Next(), instance = walk.Current()) {
        if (instance->marked || instance->deactivated) continue;
        if (Variable_InstanceHas(instance, name)) {
            result = make_bool(true);
            return;
        }
    }
}

// variable_instance_get(id, name): the variable's value, or undefined.
BUILTIN_ROUTINE(F_VariableInstanceGet) {
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    CInstance* instance = InstanceById(ZOGetInt32(args, 0));
    const char* name = ZOGetString(args, 1);
    RValue read = make_unset();
    ReadVariable(instance, name, read, [](int32_t) { return true; });
    SetReadResult(result, read);
}

// variable_instance_set(id, name, value): a built-in through its setter, any other name stored
// in the instance; a missing instance does nothing.
BUILTIN_ROUTINE(F_VariableInstanceSet) {
    if (!Builtin_ArgumentsGiven(argc, 3)) return;
    CInstance* instance = InstanceById(ZOGetInt32(args, 0));
    const char* name = ZOGetString(args, 1);
    if (instance == nullptr || name == nullptr) return;
    const int32_t builtIn = Variable_BuiltIn_Find(name);
    if (builtIn >= 0) {
        Variable_SetValue_Direct(instance, builtIn, ARRAY_INDEX_NONE, args[2]);
        return;
    }
    WriteGameVariable(instance, name, args[2]);
}

// The name of a variable-list entry: its own text for a name key, the name of its id for an id
// key; null for an entry keyed by another kind of value (not a variable).
const char* EntryName(const RValue& key) {
    if (RValue_Kind(key) == VALUE_STRING) return RValue_GetText(key);
    if (RValue_Kind(key) != VALUE_INT32) return nullptr;
    const int32_t id = key.i32 < VARIABLE_SLOT_BASE ? key.i32 + VARIABLE_SLOT_BASE : key.i32;
    return Variable_GetNameAny(nullptr, SCOPE_SELF, id);
}

void AppendName(RValue& array, int32_t& index, const char* name) {
    if (name == nullptr) return;
    RValue text = make_undefined();
    RValue_SetString(text, name);
    RefArray_SetValue(array, text, index++);
    RValue_Free(text);
}

// variable_instance_get_names(id): an array of the names of the instance's set variables that
// live outside its slot array: its variable list bucket by bucket, then its slot map.
BUILTIN_ROUTINE(F_VariableInstanceGetNames) {
    RValue_Free(result);
    result = make_array();
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    CInstance* instance = InstanceById(ZOGetInt32(args, 0));
    if (instance == nullptr) return;
    int32_t index = 0;
    if (CVariableList* list = instance->Variables()) {
        for (int32_t bucket = 0; bucket < VARIABLE_LIST_BUCKETS; ++bucket) {
            for (CVariableListNode* node = list->Bucket(bucket); node != nullptr; node = node->bucketNext) {
                if (IsSet(node->value)) AppendName(result, index, EntryName(node->key));
            }
        }
    }
    if (instance->m_slotMap != nullptr) {
        instance->m_slotMap->ForEach([&](int32_t slot, RValue*& cell) {
            if (cell != nullptr && IsSet(*cell)) {
                AppendName(result, index, Variable_GetNameAny(nullptr, SCOPE_SELF, VARIABLE_SLOT_BASE + slot));
            }
        });
    }
}

const BuiltinImpl kVariableBuiltins[] = {
    {"variable_global_exists", F_VariableGlobalExists},
    {"variable_global_get", F_VariableGlobalGet},
    {"variable_global_set", F_VariableGlobalSet},
    {"variable_instance_exists", F_VariableInstanceExists},
    {"variable_instance_get", F_VariableInstanceGet},
    {"variable_instance_set", F_VariableInstanceSet},
    {"variable_instance_get_names", F_VariableInstanceGetNames},
};

} // namespace

bool Variable_InstanceHas(ZOObjectBase* instance, const char* name) {
    return HasVariable(instance, name);
}

BuiltinImplList Variable_Builtins() {
    return MakeBuiltinImplList(kVariableBuiltins);
}
