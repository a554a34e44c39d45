// Direct and scoped variable access over the installed instance directory.
#include "core/Variable_Access.h"

#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Slots.h"

// Resolves a scope code to instances and reads or writes one variable on them. Reads settle on a
// single instance through ReadTarget, while writes to an object or to all instances walk the
// matches with WriteOne. Both id paths end in the Direct functions, which choose between a
// built-in getter or setter, the variable list and the slot array. The walks pass a context struct
// to a visitor whose return value decides whether they go on. The flag below tells a read that
// found no instance from one that found no value; Variable_GetValue clears it on entry, so check
// it right after that call.
bool g_VariableInstanceNotFound = false;

namespace {

// The walks skip marked and deactivated instances alike. Lookups by instance id do not use this
// test and refuse only marked ones.
bool Usable(IInstanceDirectory& directory, ZOObjectBase* instance) {
    return !directory.IsMarked(instance) && !directory.IsDeactivated(instance);
}

// The first usable instance of a walk.
struct FirstFound {
    IInstanceDirectory* directory;
    ZOObjectBase* found = nullptr;
    int32_t objectIndex = -1; // for the further lists: the object the instance must be of
    bool exactObject = false; // exact object, or the object and its descendants
};

// Returning true keeps the walk going past an unusable instance; false ends it with the hit
// stored. If the walk runs out, found stays null.
bool TakeFirstUsable(ZOObjectBase* instance, void* context) {
    auto& first = *static_cast<FirstFound*>(context);
    if (!Usable(*first.directory, instance)) return true;
    first.found = instance;
    return false;
}

// ForEachFurther takes no object index, so its visitor has to test itself which object each
// instance belongs to.
bool TakeFirstOfObject(ZOObjectBase* instance, void* context) {
    auto& first = *static_cast<FirstFound*>(context);
    IInstanceDirectory& directory = *first.directory;
    if (!Usable(directory, instance)) return true;
    int32_t own = directory.ObjectIndexOf(instance);
    // For objectIndex 7 and an instance of object 9 whose parent is 7, the exact test fails, while
    // the descendant test passes.
    bool matches =
        first.exactObject ? own == first.objectIndex : directory.IsObjectOrDescendant(own, first.objectIndex);
    if (!matches) return true;
    first.found = instance;
    return false;
}

// The instance a read of `scope` uses, or null. exactFurther: on the further lists, only
// instances of exactly that object count.
ZOObjectBase* ReadTarget(int32_t scope, bool exactFurther) {
    IInstanceDirectory* directory = Core_Hooks().variables.instanceDirectory;
    if (directory == nullptr) return nullptr;
    FirstFound first{directory};
    if (scope == SCOPE_ALL) {
        directory->ForEachActive(&TakeFirstUsable, &first);
        return first.found;
    }
    // Instance ids and object indexes share one integer: from the base upwards it is an id, from 0
    // to just below the base an object index. This test must come before scope >= 0, which would
    // catch ids too.
    if (scope >= SCOPE_INSTANCE_ID_BASE) {
        ZOObjectBase* instance = directory->FindInstance(scope);
        // A deactivated instance still answers when it is named by its id, unlike in the walks.
        return instance != nullptr && !directory->IsMarked(instance) ? instance : nullptr;
    }
    if (scope >= 0) {
        directory->ForEachOfObject(scope, &TakeFirstUsable, &first);
        // The further lists are consulted only when the object's own walk gave no usable instance,
        // so an instance found there takes precedence.
        if (first.found != nullptr) return first.found;
        first.objectIndex = scope;
        first.exactObject = exactFurther;
        directory->ForEachFurther(&TakeFirstOfObject, &first);
        return first.found;
    }
    // The remaining negative codes yield no instance here; self, other and global are settled by
    // the Scoped functions, which hold what those codes need.
    return nullptr;
}

bool ReadSlot(ZOObjectBase* instance, int32_t slot, int32_t index, RValue& out) {
    RValue* value = instance->GetSlotRef(slot);
    if (value != nullptr) return RValue_ArrayGet(out, *value, index);
    // Without a slot reference the variable list is tried. It is keyed by variable id, so the base
    // is added back to the slot number; the sign check keeps a negative slot from becoming an id
    // below the base.
    if (slot >= 0 && instance->Variables() != nullptr)
        return instance->Variables()->GetValue(slot + VARIABLE_SLOT_BASE, index, out);
    return false;
}

// One context serves both walks of an object write, so written and result carry over from the
// first to the second. The value is only pointed to and must outlive the walks.
struct WriteAll {
    IInstanceDirectory* directory;
    int32_t id;
    int32_t index;
    const RValue* value;
    int32_t objectIndex = -1; // for the further lists; -1 means every instance
    int32_t written = 0;
    bool result = false;
};

// Returns true on every path, so the walk reaches all instances. Each write replaces result: if
// two instances accept and a third refuses, written is 3 and result is false.
bool WriteOne(ZOObjectBase* instance, void* context) {
    auto& write = *static_cast<WriteAll*>(context);
    IInstanceDirectory& directory = *write.directory;
    if (!Usable(directory, instance)) return true;
    if (write.objectIndex >= 0 && !directory.IsObjectOrDescendant(directory.ObjectIndexOf(instance), write.objectIndex))
        return true;
    write.result = Variable_SetValue_Direct(instance, write.id, write.index, *write.value);
    // Counts attempts, not successes, so a refused write to an existing instance does not raise
    // the "Unable to find any instance" error.
    ++write.written;
    return true;
}
} // namespace

// Built-in ids are handled before the null check, so a getter may be handed a null instance and
// has to allow for it.
bool Variable_GetValue_Direct(ZOObjectBase* instance, int32_t id, int32_t index, RValue& out) {
    if (Variable_IsBuiltInId(id)) {
        const RVariableRoutine* record = Variable_BuiltIn_Get(id);
        if (record == nullptr || record->getter == nullptr) return false;
        return record->getter(instance, index, out);
    }
    if (instance == nullptr || !Variable_IsGameId(id)) return false;
    CVariableList* list = instance->Variables();
    // The list serves only an instance without a slot array; once there is one, the slots are used
    // even if a list exists as well.
    if (!instance->HasSlotArray() && list != nullptr) return list->GetValue(id, index, out);
    RValue* slot = instance->GetSlotRef(Variable_SlotOf(id));
    if (slot == nullptr) return false;
    return RValue_ArrayGet(out, *slot, index);
}

bool Variable_SetValue_Direct(ZOObjectBase* instance, int32_t id, int32_t index, const RValue& value) {
    if (Variable_IsBuiltInId(id)) {
        const RVariableRoutine* record = Variable_BuiltIn_Get(id);
        if (record == nullptr || !record->canSet || record->setter == nullptr) return false;
        return record->setter(instance, index, value);
    }
    if (instance == nullptr || !Variable_IsGameId(id)) return false;
    CVariableList* list = instance->Variables();
    if (!instance->HasSlotArray() && list != nullptr) return list->SetValue(id, index, value);
    RValue* slot = instance->GetSlotRef(Variable_SlotOf(id));
    if (slot == nullptr) return false;
    // No outcome is taken from this call, so true means that the slot was found.
    RValue_ArraySet(*slot, value, index);
    return true;
}

bool Variable_GetValue(int32_t scope, int32_t id, int32_t index, RValue& out) {
    g_VariableInstanceNotFound = false;
    ZOObjectBase* instance = ReadTarget(scope, false);
    if (instance == nullptr) {
        g_VariableInstanceNotFound = true;
        return false;
    }
    return Variable_GetValue_Direct(instance, id, index, out);
}

// An index outside the object range would be taken for an instance id or a scope code, so it is
// turned away here. The flag is set by hand because Variable_GetValue, which otherwise sets it, is
// not reached.
bool Variable_GetValue_Object(int32_t objectIndex, int32_t id, int32_t index, RValue& out) {
    if (objectIndex < 0 || objectIndex >= SCOPE_INSTANCE_ID_BASE) {
        g_VariableInstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(objectIndex, id, index, out);
}

bool Variable_GetValue_Instance(int32_t instanceId, int32_t id, int32_t index, RValue& out) {
    if (instanceId < SCOPE_INSTANCE_ID_BASE) {
        g_VariableInstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(instanceId, id, index, out);
}

// Differs from Variable_GetValue in two ways: on the further lists only instances of exactly the
// given object count, not its descendants, and g_VariableInstanceNotFound is left untouched.
bool Variable_GetSlot(int32_t scope, int32_t slot, int32_t index, RValue& out) {
    ZOObjectBase* instance = ReadTarget(scope, true);
    return instance != nullptr && ReadSlot(instance, slot, index, out);
}

bool Variable_GetSlot_Object(int32_t objectIndex, int32_t slot, int32_t index, RValue& out) {
    return objectIndex >= 0 && objectIndex < SCOPE_INSTANCE_ID_BASE && Variable_GetSlot(objectIndex, slot, index, out);
}

bool Variable_GetSlot_Instance(int32_t instanceId, int32_t slot, int32_t index, RValue& out) {
    return instanceId >= SCOPE_INSTANCE_ID_BASE && Variable_GetSlot(instanceId, slot, index, out);
}

bool Variable_SetValue(int32_t scope, int32_t id, int32_t index, const RValue& value) {
    IInstanceDirectory* directory = Core_Hooks().variables.instanceDirectory;
    WriteAll write{directory, id, index, &value};
    if (scope == SCOPE_ALL) {
        if (directory != nullptr) directory->ForEachActive(&WriteOne, &write);
        if (write.written == 0) Error_Runtime("Unable to find any instance for object index '%d'", scope);
        return write.result;
    }
    if (scope >= SCOPE_INSTANCE_ID_BASE) {
        ZOObjectBase* instance = directory != nullptr ? directory->FindInstance(scope) : nullptr;
        // A missing directory leaves instance null, so the first test also guards the call through
        // directory.
        if (instance == nullptr || directory->IsMarked(instance)) {
            Error_Runtime("Unable to find any instance for object index '%d'", scope);
            return false;
        }
        return Variable_SetValue_Direct(instance, id, index, value);
    }
    if (scope >= 0) {
        if (directory != nullptr) {
            directory->ForEachOfObject(scope, &WriteOne, &write);
            // Set only after the first walk, which is already limited to the object and its
            // descendants. While it is -1, WriteOne skips its object test; the further lists need
            // that test.
            write.objectIndex = scope;
            directory->ForEachFurther(&WriteOne, &write);
        }
        if (write.written == 0) {
            const char* name = directory != nullptr ? directory->ObjectName(scope) : nullptr;
            Error_Runtime("Unable to find any instance for object index '%d' name '%s'", scope,
                          name != nullptr ? name : "(null)");
        }
        return write.result;
    }
    // Other negative scopes give false without an error message, and no write sets the not-found
    // flag.
    return false;
}

const char* Variable_ScopeObjectName(int32_t scope) {
    constexpr const char* kUnknown = "<unknown_object>";
    IInstanceDirectory* directory = Core_Hooks().variables.instanceDirectory;
    if (directory == nullptr) {
        if (scope == SCOPE_ALL) g_VariableInstanceNotFound = true;
        return kUnknown;
    }
    const char* name = nullptr;
    if (scope == SCOPE_ALL) {
        // Uses the same choice as a read of SCOPE_ALL, so a message names the object of the
        // instance that such a read would use.
        ZOObjectBase* first = ReadTarget(SCOPE_ALL, false);
        if (first == nullptr)
            g_VariableInstanceNotFound = true;
        else
            name = directory->ObjectName(directory->ObjectIndexOf(first));
    } else if (scope >= SCOPE_INSTANCE_ID_BASE) {
        ZOObjectBase* instance = ReadTarget(scope, false);
        if (instance != nullptr) name = directory->ObjectName(directory->ObjectIndexOf(instance));
    } else if (scope >= 0) {
        name = directory->ObjectName(scope);
    }
    return name != nullptr ? name : kUnknown;
}

// The scope a -6 variable stands for: global when its flag byte is 1, else self.
static int32_t BuiltInScope(int32_t id) {
    return Variable_GetFlags(id) == 1 ? SCOPE_GLOBAL : SCOPE_SELF;
}

bool Variable_GetValue_Scoped(ZOObjectBase* self, ZOObjectBase* other, int32_t scope, int32_t id, int32_t index,
                              RValue& out) {
    // Must come before the switch, so that the scope it yields is dispatched there as global or
    // self.
    if (scope == SCOPE_BUILTIN) scope = BuiltInScope(id);
    switch (scope) {
    case SCOPE_SELF:
        return Variable_GetValue_Direct(self, id, index, out);
    case SCOPE_OTHER:
        return Variable_GetValue_Direct(other, id, index, out);
    case SCOPE_GLOBAL:
        return Variable_Global_GetValue(id, index, out);
    default:
        // Only this branch clears or sets the not-found flag; after a self, other or global read
        // it still holds its earlier value.
        return Variable_GetValue(scope, id, index, out);
    }
}

bool Variable_SetValue_Scoped(ZOObjectBase* self, ZOObjectBase* other, int32_t scope, int32_t id, int32_t index,
                              const RValue& value) {
    if (scope == SCOPE_BUILTIN) scope = BuiltInScope(id);
    switch (scope) {
    case SCOPE_SELF:
        return Variable_SetValue_Direct(self, id, index, value);
    case SCOPE_OTHER:
        return Variable_SetValue_Direct(other, id, index, value);
    case SCOPE_GLOBAL:
        return Variable_Global_SetValue(id, index, value);
    default:
        return Variable_SetValue(scope, id, index, value);
    }
}

// Gives callers that must return a reference something to refer to after the error. The value is
// shared by all bad accesses, so nothing stored in it lasts beyond the next one.
RValue& Variable_BadSlot(const ZOObjectBase* object, int32_t slot) {
    static RValue scratch = make_undefined();
    Error_Runtime("Variable slot %d is not one of the %d slots of the object", slot,
                  object != nullptr ? object->SlotCount() : 0);
    RValue_Free(scratch);
    return scratch;
}
