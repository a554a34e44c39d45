// The push and pop families: constants, locals, globals, built-in variables and variables of
// every scope between the value stack and their homes.
//
// A variable reference operand names the variable (its id in bits 0-27) and says where its
// array index and scope come from: the index from the stack unless bit 31 is set, the scope
// from the stack unless bit 29 is set (then from the word's immediate), plus 100000 when bit 30
// is set. Index and scope lie on the stack as int items, the index on top.
#include "core/Code_Entry.h"
#include "core/Core_Hooks.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Opcodes.h"
#include "core/vm/VM_ScriptObjects.h"
#include "core/vm/VM_Strings.h"

namespace {

// A decoded variable reference that owns the values taken from the stack. Its destructor frees
// object and key, so each early return in the push and pop handlers releases them; copying is
// deleted because two copies would free the same values twice. id, scope and index start without a
// value, so they must be filled before the reference is used.
struct VariableRef {
    int32_t id;
    int32_t scope;
    int32_t index;
    // Scope -9: the object value; scope -10: the container and the key (below the scope).
    RValue object = make_undefined();
    RValue key = make_undefined();

    VariableRef() = default;
    VariableRef(const VariableRef&) = delete;
    VariableRef& operator=(const VariableRef&) = delete;
    ~VariableRef() {
        RValue_Free(object);
        RValue_Free(key);
    }
};

// Takes a value item off the stack.
bool TakeValue(VMFrame& f, RValue* value) {
    // Moves the item without touching any reference count: the caller now owns it, and the slot
    // becomes undefined so the same reference is not released twice. The stack grows downwards, so
    // raising sp pops.
    if (!VM_Expect(f, 1, VM_TYPE_VAR)) return false;
    RValue_CopyBits(*value, f.stack[f.sp]);
    f.stack[f.sp] = make_undefined();
    ++f.sp;
    return true;
}

// Takes the index and the scope of a reference from the stack where the operand says so, and
// for the object scopes the values below them.
bool TakeRef(VMFrame& f, const VMInstruction& in, VariableRef* ref) {
    // With bits 31 and 29 both set nothing but object-scope values comes from the stack. With
    // neither set the top int is the index and the next one the scope, so the index has to be
    // taken first. On failure the items already popped stay popped, and ref's destructor frees any
    // value among them.
    const uint32_t operand = in.operand.u;
    ref->id = static_cast<int32_t>(operand & VM_REF_ID_MASK);
    ref->index = ARRAY_INDEX_NONE;
    if ((operand & VM_REF_NO_INDEX) == 0) {
        if (!VM_Expect(f, 1, VM_TYPE_INT)) return false;
        ref->index = f.stack[f.sp].i32;
        ++f.sp;
    }
    if ((operand & VM_REF_WORD_SCOPE) != 0) {
        ref->scope = VM_WordImmediate(in.word);
    } else {
        if (!VM_Expect(f, 1, VM_TYPE_INT)) return false;
        ref->scope = f.stack[f.sp].i32;
        ++f.sp;
    }
    // Lets the scope carry an instance id as an offset: scope 5 with this bit set becomes 100005.
    // It is added before the object-scope tests below, so those see the final scope.
    if ((operand & VM_REF_ADD_ID_BASE) != 0) ref->scope += SCOPE_INSTANCE_ID_BASE;
    if (ref->scope == SCOPE_STACKTOP) return TakeValue(f, &ref->object);
    // The key lies above its container, hence the order. If the container is missing, the key is
    // already in ref and is freed with it.
    if (ref->scope == -10) return TakeValue(f, &ref->key) && TakeValue(f, &ref->object);
    return true;
}

const char* VariableName(const VMFrame& f, int32_t scope, int32_t id) {
    return Variable_GetNameAny(VM_FrameName(f), scope, id);
}

// The object name of a scope, for messages.
const char* ScopeName(const VMFrame& f, int32_t scope) {
    IInstanceDirectory* directory = Core_Hooks().variables.instanceDirectory;
    // Self and other are named after the live instance's object when there is one; without an
    // instance or a directory they end up as "<unknown_object>" in the switch below.
    CInstance* instance = scope == SCOPE_SELF ? f.self : (scope == SCOPE_OTHER ? f.other : nullptr);
    if (instance != nullptr && directory != nullptr) {
        const char* name = directory->ObjectName(directory->ObjectIndexOf(VM_Object(instance)));
        return name != nullptr ? name : "<unknown_object>";
    }
    switch (scope) {
    case SCOPE_SELF:
    case SCOPE_OTHER:
        return "<unknown_object>";
    case SCOPE_GLOBAL:
        return "global";
    case SCOPE_LOCAL:
        return "local";
    default:
        return Variable_ScopeObjectName(scope);
    }
}

// The slot of a locals object, or null when the id names no slot of it.
RValue* LocalSlot(ZOObjectBase* locals, int32_t id) {
    // Null here is not an error in itself: ReadLocal and WriteLocal then turn to the object's
    // variable list.
    if (locals == nullptr || !Variable_IsGameId(id)) return nullptr;
    return locals->GetSlotRef(Variable_SlotOf(id));
}

bool ReadLocal(ZOObjectBase* locals, int32_t id, int32_t index, RValue& out) {
    if (locals == nullptr) return false;
    // Once a slot exists its result is final, and the list is not consulted. Reading does not
    // create a missing list, whereas WriteLocal does.
    if (RValue* slot = LocalSlot(locals, id)) return RValue_ArrayGet(out, *slot, index);
    CVariableList* list = locals->Variables();
    return list != nullptr && list->GetValue(id, index, out);
}

bool WriteLocal(ZOObjectBase* locals, int32_t id, int32_t index, const RValue& value) {
    if (locals == nullptr) return false;
    if (RValue* slot = LocalSlot(locals, id)) {
        // The array write returns nothing here, so true does not prove that the element was
        // stored. Callers clear ArrayIndexError beforehand and check its flag afterwards.
        RValue_ArraySet(*slot, value, index);
        return true;
    }
    return locals->EnsureVariables()->SetValue(id, index, value);
}

// Scope -6 (and -8 when writing): the global when the variable's flag byte is 1, else self.
bool FlaggedGlobal(int32_t id) {
    return Variable_GetFlags(id) == 1;
}

// The object in the slot of an object, or null.
ZOObjectBase* ObjectInSlot(ZOObjectBase* object, int32_t slot) {
    RValue* value = object != nullptr ? object->GetSlotRef(slot) : nullptr;
    // The kind is checked before ptr is used, since only an object value has an object behind it.
    // A null object gives null, which lets calls be nested without tests in between.
    if (value == nullptr || RValue_Kind(*value) != VALUE_OBJECT) return nullptr;
    return static_cast<ZOObjectBase*>(value->ptr);
}

// Scope -13: (bits 8-15 of the id) scope-parent links out from the locals, then the object in
// slot 0, that object's slot 1; the variable is slot (bits 0-7 of the id) of the last.
RValue* ArgumentScopeSlot(VMFrame& f, int32_t id) {
    ZOObjectBase* scope = VM_Locals(f);
    // For id 0x0203 this climbs two links and the result is slot 3 of the holder. If the chain
    // ends early, scope becomes null and passes through both ObjectInSlot calls as null.
    for (int32_t up = (id >> 8) & 0xFF; up > 0 && scope != nullptr; --up) scope = scope->m_prototype;
    ZOObjectBase* holder = ObjectInSlot(ObjectInSlot(scope, 0), 1);
    return holder != nullptr ? holder->GetSlotRef(id & 0xFF) : nullptr;
}

// Scope -12: the first scope, from the locals outwards, that holds the variable.
ZOObjectBase* StaticScopeOf(VMFrame& f, int32_t id) {
    // A scope with a slot array is judged by its slot alone, and an unset slot counts as not
    // holding the variable, so the search goes on outwards. Scopes without slots are asked through
    // their variable list. Null means that no scope on the chain holds it.
    for (ZOObjectBase* scope = VM_Locals(f); scope != nullptr; scope = scope->m_prototype) {
        if (scope->HasSlotArray()) {
            RValue* slot = LocalSlot(scope, id);
            if (slot != nullptr && RValue_Kind(*slot) != VALUE_UNSET) return scope;
        } else if (scope->Variables() != nullptr) {
            RValue probe = make_undefined();
            const bool found = scope->Variables()->GetValue(id, ARRAY_INDEX_NONE, probe);
            // Freed whether or not the lookup succeeded, because the probe may hold a reference
            // and only the yes or no matters here.
            RValue_Free(probe);
            if (found) return scope;
        }
    }
    return nullptr;
}

// Failed leaves the message to PushVariable, which picks it from the error records. Stopped means
// the script-object code ended the read, and PushVariable then adds no message and pushes nothing.
enum class ReadOutcome { Done, Failed, Stopped };

ReadOutcome ReadVariable(VMFrame& f, const VariableRef& ref, RValue& out) {
    ZOObjectBase* self = VM_Object(f.self);
    switch (ref.scope) {
    case SCOPE_SELF:
        return Variable_GetValue_Direct(self, ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
    case SCOPE_OTHER:
        return Variable_GetValue_Direct(VM_Object(f.other), ref.id, ref.index, out) ? ReadOutcome::Done
                                                                                    : ReadOutcome::Failed;
    case SCOPE_GLOBAL:
        return Variable_Global_GetValue(ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
    case SCOPE_BUILTIN:
        if (FlaggedGlobal(ref.id))
            return Variable_Global_GetValue(ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
        return Variable_GetValue_Direct(self, ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
    case SCOPE_LOCAL:
        return ReadLocal(VM_Locals(f), ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
    case SCOPE_NOONE:
        // Makes PushVariable report a missing instance instead of the general read error.
        g_VariableInstanceNotFound = true;
        return ReadOutcome::Failed;
    case -8:
        // Reading tries the locals first and then self. Writing to the same scope, in
        // WriteVariable, skips the locals and chooses between global and self by the variable's
        // flag.
        if (ReadLocal(VM_Locals(f), ref.id, ref.index, out)) return ReadOutcome::Done;
        return Variable_GetValue_Direct(self, ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
    case SCOPE_STACKTOP:
    case -10:
        return VM_ScriptObjects_ReadScope(f, ref.scope, ref.id, ref.index, ref.object, ref.key, out)
                   ? ReadOutcome::Done
                   : ReadOutcome::Stopped;
    case SCOPE_ARGUMENT:
        return Variable_Global_GetScoped(ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
    case SCOPE_STATIC: {
        ZOObjectBase* scope = StaticScopeOf(f, ref.id);
        return scope != nullptr && ReadLocal(scope, ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
    }
    case -13: {
        RValue* slot = ArgumentScopeSlot(f, ref.id);
        return slot != nullptr && RValue_ArrayGet(out, *slot, ref.index) ? ReadOutcome::Done : ReadOutcome::Failed;
    }
    case -14:
        // The read itself succeeds with an unset value. PushVariable then pushes it in
        // script-object mode and otherwise reports the variable as not set.
        out = make_unset();
        return ReadOutcome::Done;
    default:
        // Negative scopes below SCOPE_ALL that have no case above are refused here, so they do not
        // reach the lookup by object index or instance id.
        if (ref.scope < SCOPE_ALL) return ReadOutcome::Failed;
        return Variable_GetValue(ref.scope, ref.id, ref.index, out) ? ReadOutcome::Done : ReadOutcome::Failed;
    }
}

// As with reads, Failed is reported by VM_DoPop and Stopped is not. Invalid is kept apart from
// Failed because it gets a message about the object rather than about a read-only variable.
enum class WriteOutcome { Done, Failed, Invalid, Stopped };

WriteOutcome Written(bool ok) {
    return ok ? WriteOutcome::Done : WriteOutcome::Failed;
}

WriteOutcome WriteVariable(VMFrame& f, const VariableRef& ref, const RValue& value) {
    ZOObjectBase* self = VM_Object(f.self);
    switch (ref.scope) {
    case SCOPE_SELF:
        return Written(Variable_SetValue_Direct(self, ref.id, ref.index, value));
    case SCOPE_OTHER:
        return Written(Variable_SetValue_Direct(VM_Object(f.other), ref.id, ref.index, value));
    case SCOPE_GLOBAL:
        return Written(Variable_Global_SetValue(ref.id, ref.index, value));
    case SCOPE_BUILTIN:
    case -8:
        // The variable's flag decides between global and self, so the same operand scope can write
        // to two different homes depending on the id.
        if (FlaggedGlobal(ref.id)) return Written(Variable_Global_SetValue(ref.id, ref.index, value));
        return Written(Variable_SetValue_Direct(self, ref.id, ref.index, value));
    case SCOPE_LOCAL:
        return Written(WriteLocal(VM_Locals(f), ref.id, ref.index, value));
    case SCOPE_STACKTOP:
    case -10:
        return VM_ScriptObjects_WriteScope(f, ref.scope, ref.id, ref.index, ref.object, ref.key, value)
                   ? WriteOutcome::Done
                   : WriteOutcome::Stopped;
    case SCOPE_ARGUMENT:
        return Written(Variable_Global_SetScoped(ref.id, ref.index, value));
    case SCOPE_STATIC: {
        ZOObjectBase* scope = StaticScopeOf(f, ref.id);
        // When no scope on the chain holds the variable yet, the write lands in the innermost
        // locals. A read in that situation fails instead.
        return Written(WriteLocal(scope != nullptr ? scope : VM_Locals(f), ref.id, ref.index, value));
    }
    case -13: {
        RValue* slot = ArgumentScopeSlot(f, ref.id);
        if (slot == nullptr) {
            // Reported here because the message needs both halves of the id: 0x0203 prints as '2 /
            // 3'. Returning Stopped keeps VM_DoPop from adding a second error.
            VM_Fail(f, "Unable to find any instance for argument scope '%d / %d'", (ref.id >> 8) & 0xFF, ref.id & 0xFF);
            return WriteOutcome::Stopped;
        }
        RValue_ArraySet(*slot, value, ref.index);
        return WriteOutcome::Done;
    }
    default:
        // Object indices, instance ids and all: every matching instance.
        if (ref.scope < SCOPE_ALL) return WriteOutcome::Invalid;
        return Written(Variable_SetValue(ref.scope, ref.id, ref.index, value));
    }
}

// Reads the shared ArrayIndexError record, so it must run before anything clears that record, and
// only when its flag is set.
void IndexError(VMFrame& f, const char* which, const VariableRef& ref) {
    VM_Fail(f, "%s :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", which,
            ArrayIndexError.row, ArrayIndexError.column, ArrayIndexError.rowCount, ArrayIndexError.rowLength, ref.scope,
            VariableName(f, ref.scope, ref.id), ref.id, ref.index);
}

// The value of a popped source item of type `source` (the item is taken off the stack).
bool TakeSource(VMFrame& f, uint8_t source, uint8_t destination, RValue* value) {
    if (!VM_ExpectCount(f, 1)) return false;
    // The type code is checked before the item is, so a code this handler does not know gets its
    // own message instead of a type mismatch from VM_Expect. Nothing has left the stack at this
    // point.
    switch (source) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_INT:
    case VM_TYPE_LONG:
    case VM_TYPE_BOOL:
    case VM_TYPE_VAR:
    case VM_TYPE_STRING:
        break;
    default:
        VM_Fail(f, "Pop :: Execution Engine");
        return false;
    }
    if (!VM_Expect(f, 1, source)) return false;
    RValue& item = f.stack[f.sp];
    switch (source) {
    case VM_TYPE_DOUBLE:
        *value = make_real(item.real);
        break;
    // Ints are stored in variables as reals: 7 becomes 7.0.
    case VM_TYPE_INT:
        *value = make_real(item.i32);
        break;
    // A long normally keeps its 64 bits. With an int destination it becomes a real and loses
    // precision beyond 2^53: 9007199254740993 is stored as 9007199254740992.
    case VM_TYPE_LONG:
        *value = destination == VM_TYPE_INT ? make_real(static_cast<double>(item.i64)) : make_int64(item.i64);
        break;
    case VM_TYPE_BOOL:
        *value = make_bool(item.i32 != 0);
        break;
    default:
        // Variable and string items may hold a reference, so they are moved and the slot is
        // blanked. The number cases above own nothing and can be left behind.
        RValue_CopyBits(*value, item);
        item = make_undefined();
        break;
    }
    ++f.sp;
    return true;
}

} // namespace

void VM_DoPushString(VMFrame& f, const VMInstruction& in) {
    RValue value = make_undefined();
    if (in.handler == VMH_PUSH_DEBUG_STRING) {
        if (!VM_DebugString(in.operand.i, value)) {
            // A count of -1 tells "no table installed" from "index outside the table"; an
            // installed but empty table has count 0 and takes the range message.
            if (VM_DebugStringCount() < 0)
                VM_Fail(f, "Push :: Execution Error - there is no debugger string table (string %d)", in.operand.i);
            else
                VM_Fail(f, "Push :: Execution Error - debugger string index %d out of range max is %d", in.operand.i,
                        VM_DebugStringCount());
            return;
        }
        VM_PushValue(f, value, VM_TYPE_STRING);
        return;
    }
    if (!VM_String(in.operand.i, value)) {
        VM_Fail(f, "Push :: Execution Error - string index %d out of range max is %d", in.operand.i, VM_StringCount());
        return;
    }
    VM_PushValue(f, value, VM_TYPE_STRING);
}

void VM_DoPushLocal(VMFrame& f, const VMInstruction& in) {
    const int32_t id = static_cast<int32_t>(in.operand.u & VM_REF_ID_MASK);
    RValue value = make_undefined();
    // A slot can exist and still be unset, so a successful read is not enough. Unlike
    // PushVariable, this makes no exception for script-object mode.
    if (!ReadLocal(VM_Locals(f), id, ARRAY_INDEX_NONE, value) || RValue_Kind(value) == VALUE_UNSET) {
        RValue_Free(value);
        VM_Fail(f, "local variable %s(%d, %d) not set before reading it.", VariableName(f, SCOPE_LOCAL, id), id,
                ARRAY_INDEX_NONE);
        return;
    }
    VM_PushValue(f, value, VM_TYPE_VAR);
}

void VM_DoPushGlobal(VMFrame& f, const VMInstruction& in) {
    const int32_t id = static_cast<int32_t>(in.operand.u & VM_REF_ID_MASK);
    ZOObjectBase* global = Variable_GlobalObject();
    // Only slots of the global object are looked at. An id that is not a game id gives a null slot
    // and so ends in the same error as an unset global.
    RValue* slot = global != nullptr && Variable_IsGameId(id) ? global->GetSlotRef(Variable_SlotOf(id)) : nullptr;
    if (slot == nullptr || RValue_Kind(*slot) == VALUE_UNSET) {
        VM_Fail(f, "global variable name '%s' index (%d) not set before reading it.", VariableName(f, SCOPE_GLOBAL, id),
                id);
        return;
    }
    // The global keeps its value, so the stack needs a counted copy and not the bare bits.
    VM_PushValue(f, RValue_Copy(*slot), VM_TYPE_VAR);
}

void VM_DoPushBuiltin(VMFrame& f, const VMInstruction& in) {
    const int32_t id = static_cast<int32_t>(in.operand.u & VM_REF_ID_MASK);
    const RVariableRoutine* record = Variable_BuiltIn_Get(id);
    if (id >= Variable_BuiltIn_Count() || record == nullptr || record->getter == nullptr) {
        VM_Fail(f, "DoPushBuiltin :: variable index is out of range %d max is %d", id, Variable_BuiltIn_Count());
        return;
    }
    // Starts at 0, so a getter that leaves the value alone makes the push yield 0. The getter runs
    // without an instance, so this path suits built-ins that need none.
    RValue value = make_real(0);
    record->getter(nullptr, ARRAY_INDEX_NONE, value);
    VM_PushValue(f, RValue_Take(value), VM_TYPE_VAR);
}

namespace {

// Reads the variable a reference names and pushes its value, or reports why it cannot.
void PushVariable(VMFrame& f, const VariableRef& ref) {
    // Both records are shared and keep their state from earlier accesses; a leftover would make a
    // failure below choose the wrong message.
    ArrayIndexError_Clear();
    g_VariableInstanceNotFound = false;
    RValue value = make_undefined();
    const ReadOutcome outcome = ReadVariable(f, ref, value);
    if (outcome == ReadOutcome::Stopped) {
        RValue_Free(value);
        return;
    }
    if (outcome == ReadOutcome::Failed) {
        RValue_Free(value);
        // The index record is tested first because it is the most specific cause; the general
        // message remains for failures that set neither record.
        if (ArrayIndexError.flag)
            IndexError(f, "Push", ref);
        else if (g_VariableInstanceNotFound)
            VM_Fail(f, "Unable to find any instance for object index '%d' name '%s'", ref.scope,
                    ScopeName(f, ref.scope));
        else
            VM_Fail(f, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", ref.scope,
                    VariableName(f, ref.scope, ref.id), ref.id, ref.index);
        return;
    }
    // Script-object mode lets an unset value through to the stack. Otherwise it is an error,
    // although the read itself succeeded.
    if (RValue_Kind(value) == VALUE_UNSET && !ObjectBase_ScriptObjectMode()) {
        VM_Fail(f, "Variable %s.%s(%d, %d) not set before reading it.", ScopeName(f, ref.scope),
                VariableName(f, ref.scope, ref.id), ref.id, ref.index);
        return;
    }
    VM_PushValue(f, RValue_Take(value), VM_TYPE_VAR);
}

} // namespace

void VM_DoPushVariable(VMFrame& f, const VMInstruction& in) {
    VariableRef ref;
    if (!TakeRef(f, in, &ref)) return;
    PushVariable(f, ref);
}

void VM_DoPushBuiltinScope(VMFrame& f, const VMInstruction& in) {
    // The reference's parts are all in the instruction: nothing to take from the stack.
    VariableRef ref;
    ref.id = static_cast<int32_t>(in.operand.u & VM_REF_ID_MASK);
    ref.scope = SCOPE_BUILTIN;
    ref.index = ARRAY_INDEX_NONE;
    PushVariable(f, ref);
}

// Takes the reference and the value off the stack in the order that the destination type dictates,
// then writes and reports. The write only reads the value, so this function owns it until it frees
// it, and each path out after the value was taken has to do so.
void VM_DoPop(VMFrame& f, const VMInstruction& in) {
    const uint8_t destination = in.type1;
    const uint8_t source = in.type2;
    VariableRef ref;
    RValue value = make_undefined();
    // Outside script-object mode these two source types fall through to TakeSource, which rejects
    // them.
    if ((source == 8 || source == 9) && ObjectBase_ScriptObjectMode()) {
        // 8 deletes the variable, 9 declares a local (writes undefined into it).
        if (!TakeRef(f, in, &ref)) return;
        if (source == 8) {
            // The declaring branch below ignores the scope and writes to the running function's
            // locals, while deletion passes on the scope, object and key that TakeRef decoded.
            VM_ScriptObjects_Delete(f, ref.scope, ref.id, ref.object, ref.key);
        } else if (!WriteLocal(VM_Locals(f), ref.id, ref.index, make_undefined())) {
            VM_Fail(f, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                    VariableName(f, ref.scope, ref.id));
        }
        return;
    }
    // Destination int: the value lies on top of the index and scope; variable: below them.
    if (destination == VM_TYPE_INT) {
        if (!TakeSource(f, source, destination, &value)) return;
        if (!TakeRef(f, in, &ref)) {
            // The value was taken first and has no owner that frees it on return, unlike ref. In
            // the other order TakeSource comes last, so its failure leaves no value to free.
            RValue_Free(value);
            return;
        }
    } else {
        if (!TakeRef(f, in, &ref) || !TakeSource(f, source, destination, &value)) return;
    }
    // Done before the write so that the stored value carries the cleared flag.
    if ((in.operand.u & VM_REF_NOT_CONFIGURABLE) != 0) value.flags &= ~VALUE_FLAG_CONFIGURABLE;
    // Script-object mode refuses to store an unset value and raises a reference error; otherwise
    // it goes on to the write.
    if (RValue_Kind(value) == VALUE_UNSET && ObjectBase_ScriptObjectMode()) {
        RValue_Free(value);
        VM_ScriptObjects_ReferenceError(f, "Attempting to set variable %s to an invalid value",
                                        VariableName(f, ref.scope, ref.id));
        return;
    }
    ArrayIndexError_Clear();
    WriteOutcome outcome = WriteVariable(f, ref, value);
    // Freed whatever the outcome, and before the switch, so that none of the reporting paths has
    // to do it.
    RValue_Free(value);
    // An element write that missed (a negative index) reports through the index record.
    if (outcome == WriteOutcome::Done && ArrayIndexError.flag) outcome = WriteOutcome::Failed;
    switch (outcome) {
    case WriteOutcome::Done:
    case WriteOutcome::Stopped:
        return;
    case WriteOutcome::Invalid:
        VM_Fail(f, "Pop :: Execution Error - Variable references invalid object (%d).%s", ref.scope,
                VariableName(f, ref.scope, ref.id));
        return;
    case WriteOutcome::Failed:
        if (ArrayIndexError.flag)
            IndexError(f, "Pop", ref);
        else
            VM_Fail(f, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                    VariableName(f, ref.scope, ref.id));
        return;
    }
}

// The short form for locals: TakeRef still decodes a scope, but the write goes to the running
// function's locals whatever it says.
void VM_DoPopLocal(VMFrame& f, const VMInstruction& in) {
    VariableRef ref;
    if (!TakeRef(f, in, &ref) || !VM_Expect(f, 1, VM_TYPE_VAR)) return;
    RValue& item = f.stack[f.sp];
    RValue* slot = LocalSlot(VM_Locals(f), ref.id);
    // Copying the bits alone is right only when neither side holds a reference: overwriting an old
    // one would leak it, and copying a new one would leave it uncounted. An element write also
    // needs the full path, since the slot then stands for the whole array.
    if (slot != nullptr && ref.index == ARRAY_INDEX_NONE && !RValue_HoldsReference(item.kind) &&
        !RValue_HoldsReference(slot->kind)) {
        RValue_CopyBits(*slot, item);
        ++f.sp;
        return;
    }
    ArrayIndexError_Clear();
    // WriteLocal returns true for any write to a slot, so a missed element shows only in the flag.
    const bool ok = WriteLocal(VM_Locals(f), ref.id, ref.index, item) && !ArrayIndexError.flag;
    // The item is freed and popped before the result is examined, so the stack is the same after
    // success and failure.
    RValue_Free(item);
    ++f.sp;
    if (ok) return;
    if (ArrayIndexError.flag)
        IndexError(f, "Pop", ref);
    else
        VM_Fail(f, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                VariableName(f, SCOPE_LOCAL, ref.id));
}
