// Function calls from native code into script objects, and the arguments object.
#include "scriptobjects/JS_Call.h"

#include "core/Code_Entry.h"
#include "core/Core_Hooks.h"
#include "core/Script_Table.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Call.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_Frame.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Arguments objects accept element writes this far past their count; further indices become
// ordinary properties.
constexpr int64_t kArgumentsIndexLimit = 1 << 16;

CScript* ScriptOf(const ZOObjectBase* function) {
    const CVariableListNode* node = JS_FindNode(function, JS_INTERNAL_CALL_SCRIPT);
    return node != nullptr && node->value.kind == VALUE_PTR ? static_cast<CScript*>(node->value.ptr) : nullptr;
}

TRoutine NativeOf(const ZOObjectBase* function) {
    return reinterpret_cast<TRoutine>(JS_InternalPointer(function, JS_INTERNAL_CALL_CPP));
}

int Outcome() {
    return JS_Unwinding ? JS_CALL_UNWINDING : JS_CALL_DONE;
}

// Runs a script function's code with self and other = `self`.
void RunScript(ZOObjectBase* function, CScript* script, ZOObjectBase* self, RValue& result, int argc, RValue* args) {
    CCode* code = script->GetCode();
    if (code == nullptr || code->m_pCode == nullptr) return;
    ZOObjectBase* locals = JS_NewCallLocals(function, code, argc, args);
    VM::Exec(code, JS_AsSelf(self), JS_AsSelf(self), &result, locals, argc, args, nullptr);
    JS_ReleaseCallLocals(locals);
}

void CallNative(ZOObjectBase* function, TRoutine native, ZOObjectBase* self, RValue& result, int argc, RValue* args) {
    CInstance* selfInstance = JS_AsSelf(self);
    CInstance* otherInstance = JS_AsSelf(self);
    if (JS_IsTableBuiltinFunction(function) && (self == nullptr || self->m_objectKind != OBJECT_KIND_INSTANCE)) {
        selfInstance = nullptr;
        otherInstance = nullptr;
        if (g_pCurrentVMFrame != nullptr) VM_RunningInstances(*g_pCurrentVMFrame, &selfInstance, &otherInstance);
    }
    // The native reads at least its registered count ("length"): a shorter call is padded with
    // undefined values (what the callee leaves in the arguments is the caller's again). A call
    // without arguments still hands it a place to read.
    RValue none = make_undefined();
    VM_CallPadded(native, result, selfInstance, otherInstance, argc, args != nullptr ? args : &none,
                  JS_RegisteredArgumentCount(function));
    RValue_Free(none);
}

// An arguments object that its call gave back whole (nothing but its locals slot ever held it):
// the next arguments object is this one instead of a new one. It is a root of the collector; it
// holds its named properties as a new one holds them ("[[Delete]]", "[[DefineOwnProperty]]",
// "length", "callee", in that order), "callee" undefined, and no element store. The cells of
// "length" and "callee" are kept with it: a name the game has as a variable lives in the
// object's variable slot rather than in a node.
ZOObjectBase* s_spareArguments = nullptr;
RValue* s_spareLength = nullptr;
RValue* s_spareCallee = nullptr;
bool s_spareRooted = false;
// Set while JS_ReleaseCallLocals releases a call's locals: only the end of a call gives back.
bool s_callEnding = false;

// The cell of "length" or "callee" of an arguments object as made: the name's variable slot when
// the game has one for it, else its node; null when it is not where it was made.
RValue* CellAsMade(ZOObjectBase* object, const char* name, bool* inSlot) {
    const int32_t slot = Variable_FindSlot(object, name);
    *inSlot = slot >= 0 && slot < object->SlotCount();
    if (*inSlot) return object->PeekSlotRef(slot);
    CVariableListNode* node = object->Variables()->Find(name);
    return node != nullptr && RValue_Kind(node->value) != VALUE_UNSET ? &node->value : nullptr;
}

// A new arguments object with its plain set-up, its own-property function and class name.
ZOObjectBase* NewArgumentsObject() {
    ZOObjectBase* object = JS_NewPlainObject();
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    JS_SetOwnPropertyFunction(object, &JS_Arguments_GetOwnProperty);
    object->m_className = "Arguments";
    return object;
}

// The spare arguments object, when there is one made for the current Object.prototype.
ZOObjectBase* TakeSpareArguments() {
    ZOObjectBase* spare = s_spareArguments;
    if (spare == nullptr || spare->m_prototype != g_JSObjectPrototype) return nullptr;
    s_spareArguments = nullptr;
    return spare;
}

// The index of an all-digit name (the empty name is 0); values too large to be an index give -1.
int64_t IndexOf(const char* name) {
    if (std::strlen(name) > 12) return -1;
    return name[0] == '\0' ? 0 : std::strtoll(name, nullptr, 10);
}

} // namespace

int32_t JS_RegisteredArgumentCount(const ZOObjectBase* function) {
    const CVariableListNode* node = JS_FindNode(function, "length");
    if (node == nullptr || RValue_Kind(node->value) != VALUE_REAL || !(node->value.real > 0)) return 0;
    return static_cast<int32_t>(std::min(node->value.real, 1024.0));
}

ZOObjectBase* JS_NewCallLocals(ZOObjectBase* function, CCode* code, int argc, RValue* args) {
    const int32_t gameLocals = Core_Hooks().bytecode.localCount;
    const int32_t codeLocals = code != nullptr && code->m_pCode != nullptr ? code->m_pCode->m_localCount : 0;
    ZOObjectBase* locals = VM_NewLocalsObject(std::max(gameLocals, codeLocals));
    const CVariableListNode* scope = JS_FindNode(function, JS_INTERNAL_SCOPE);
    if (scope != nullptr && scope->value.kind == VALUE_OBJECT)
        locals->m_prototype = static_cast<ZOObjectBase*>(scope->value.ptr);
    if (locals->HasSlotArray() && locals->SlotCount() >= 1) {
        RValue arguments = make_undefined();
        JS_CreateArgumentsObject(arguments, function, argc, args, false);
        RValue_Free(locals->Slots()[0]);
        locals->Slots()[0] = arguments;
    }
    return locals;
}

void JS_ReleaseCallLocals(ZOObjectBase* locals) {
    if (locals == nullptr || (locals->m_flags & OBJECT_FLAG_CAPTURED) != 0) return;
    s_callEnding = true;
    ZOObjectBase_Release(locals);
    s_callEnding = false;
}

bool JS_Arguments_KeepSpare(ZOObjectBase* object) {
    if (!s_callEnding || s_spareArguments != nullptr || object->m_prototype != g_JSObjectPrototype ||
        object->m_flags != OBJECT_FLAG_EXTENSIBLE || JS_OwnPropertyFunctionOf(object) != &JS_Arguments_GetOwnProperty ||
        object->Variables() == nullptr)
        return false;
    // Its nodes are the two of every plain object and those of "length" and "callee" that have
    // no variable slot.
    bool lengthInSlot = false;
    bool calleeInSlot = false;
    RValue* length = CellAsMade(object, "length", &lengthInSlot);
    RValue* callee = CellAsMade(object, "callee", &calleeInSlot);
    if (length == nullptr || callee == nullptr || RValue_Kind(*callee) != VALUE_OBJECT ||
        object->Variables()->Count() != 2 + (lengthInSlot ? 0 : 1) + (calleeInSlot ? 0 : 1))
        return false;
    // What the call put in goes: the element store (released with the value that holds it, as
    // nothing else holds it either) and the callee.
    if (RValue* store = object->PeekSlotRef(JS_SLOT_ELEMENTS)) {
        RValue_Free(*store);
        *store = make_unset();
    }
    RValue_Free(*callee);
    *callee = make_undefined();
    callee->flags = JS_ATTR_HIDDEN;
    if (!s_spareRooted) {
        JS_AddRoot(&s_spareArguments);
        s_spareRooted = true;
    }
    s_spareArguments = object;
    s_spareLength = length;
    s_spareCallee = callee;
    return true;
}

int JS_Call(ZOObjectBase* thisObject, RValue& result, ZOObjectBase* function, int argc, RValue* args) {
    if (function == nullptr) return Outcome();
    if (argc < 0 || args == nullptr) argc = 0;
    if (CScript* script = ScriptOf(function)) {
        RunScript(function, script, thisObject, result, argc, args);
    } else if (TRoutine native = NativeOf(function)) {
        CallNative(function, native, thisObject, result, argc, args);
    }
    return Outcome();
}

int JS_CallValue(ZOObjectBase* thisObject, RValue& result, const RValue& callee, int argc, RValue* args) {
    if (RValue_Kind(callee) != VALUE_OBJECT) return JS_CALL_NOT_AN_OBJECT;
    return JS_Call(thisObject, result, JS_ObjectOf(callee), argc, args);
}

void JS_CallGetter(ZOObjectBase* self, RValue& result, const RValue& accessor) {
    const ZOObjectBase* pair = JS_AccessorPairOf(accessor);
    if (pair == nullptr) return;
    const RValue* slot = pair->PeekSlotRef(0);
    if (slot == nullptr || slot->kind == VALUE_UNSET || slot->ptr == nullptr) {
        RValue_Free(result);
        result = make_undefined();
        return;
    }
    auto* getter = static_cast<ZOObjectBase*>(slot->ptr);
    if (CScript* script = ScriptOf(getter)) {
        RunScript(getter, script, self, result, 0, nullptr);
    } else if (TRoutine native = NativeOf(getter)) {
        CallNative(getter, native, self, result, 0, nullptr);
    } else if (void* builtin = JS_InternalPointer(getter, JS_INTERNAL_CALL_BUILTIN)) {
        reinterpret_cast<BuiltInGetter>(builtin)(self, 0, result);
    }
}

void JS_CallSetter(ZOObjectBase* self, const RValue& value, RValue& accessor) {
    const ZOObjectBase* pair = JS_AccessorPairOf(accessor);
    if (pair == nullptr) return;
    const RValue* slot = pair->PeekSlotRef(1);
    if (slot == nullptr || slot->kind == VALUE_UNSET || slot->ptr == nullptr) {
        const uint32_t flags = accessor.flags;
        accessor = make_undefined();
        accessor.flags = flags;
        return;
    }
    auto* setter = static_cast<ZOObjectBase*>(slot->ptr);
    RValue argument = value;
    if (CScript* script = ScriptOf(setter)) {
        RValue dropped = make_undefined();
        RunScript(setter, script, self, dropped, 1, &argument);
        RValue_Free(dropped);
    } else if (TRoutine native = NativeOf(setter)) {
        RValue dropped = make_undefined();
        CallNative(setter, native, self, dropped, 1, &argument);
        RValue_Free(dropped);
    } else if (void* builtin = JS_InternalPointer(setter, JS_INTERNAL_CALL_BUILTIN)) {
        reinterpret_cast<BuiltInSetter>(builtin)(self, 0, value);
    }
}

void JS_CallSetter(ZOObjectBase* self, const RValue& value, const RValue& accessor) {
    RValue copy = accessor;
    JS_CallSetter(self, value, copy);
}

// ---- the arguments object -------------------------------------------------------------------------

void JS_CreateArgumentsObject(RValue& result, ZOObjectBase* function, int argc, RValue* args, bool strict) {
    if (argc < 0 || args == nullptr) argc = 0;
    // The spare has a "callee": only a call that defines one takes it.
    ZOObjectBase* spare = !strict && function != nullptr ? TakeSpareArguments() : nullptr;
    ZOObjectBase* object = spare != nullptr ? spare : NewArgumentsObject();
    RValue_Free(result);
    result = JS_ObjectValue(object);
    if (spare != nullptr) {
        RValue_Free(*s_spareLength);
        *s_spareLength = make_real(argc);
        s_spareLength->flags = JS_ATTR_HIDDEN;
    } else {
        JS_SetProperty(object, "length", make_real(argc), JS_ATTR_HIDDEN);
    }
    int32_t count = argc;
    if (function != nullptr) {
        RValue length = make_unset();
        JS_Get(function, length, "length");
        if (RValue_Kind(length) == VALUE_REAL && length.real > 0)
            count = std::max<int32_t>(count, static_cast<int32_t>(std::min(length.real, 65535.0)));
        RValue_Free(length);
    }
    ZOObjectBase* store = ZOObjectBase_Create(count, VALUE_UNDEFINED, false);
    RValue* slot = object->GetSlotRef(JS_SLOT_ELEMENTS);
    if (slot != nullptr) {
        RValue_Free(*slot);
        *slot = JS_ObjectValue(store);
    }
    for (int i = argc - 1; i >= 0; --i) {
        RValue* element = store->GetSlotRef(i);
        if (element == nullptr) continue;
        RValue_Assign(*element, args[i]);
        element->flags = JS_ATTR_ALL;
    }
    if (spare != nullptr) {
        RValue_Free(*s_spareCallee);
        *s_spareCallee = JS_ObjectValue(function);
        s_spareCallee->flags = JS_ATTR_HIDDEN;
    } else if (!strict && function != nullptr) {
        // What defining "callee" comes to on this new object (its own [[DefineOwnProperty]] is
        // the ordinary one, "callee" is absent and the object extensible): the property is stored.
        RValue callee = JS_ObjectValue(function);
        JS_SetProperty(object, "callee", callee, JS_ATTR_HIDDEN);
        RValue_Free(callee);
    }
    // The result alone holds the object, and the object its store: unless the script reads
    // `arguments` itself, the call's end gives both back.
    object->m_flags |= JS_OBJECT_FLAG_SOLELY_HELD;
    store->m_flags |= JS_OBJECT_FLAG_SOLELY_HELD;
}

void JS_Arguments_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name) {
    if (JS_IsIndexName(name)) {
        const int64_t index = IndexOf(name);
        ZOObjectBase* store = JS_ElementStoreOf(object);
        if (store != nullptr && index >= 0 && index < store->SlotCount()) {
            const RValue* element = store->GetSlotRef(static_cast<int32_t>(index));
            RValue_Free(out);
            out = element != nullptr ? RValue_Copy(*element) : make_undefined();
            return;
        }
    }
    JS_Object_GetOwnProperty(object, out, name);
}

void JS_Arguments_PutByName(ZOObjectBase* object, const RValue& descriptor, const char* name) {
    if (JS_IsIndexName(name)) {
        const int64_t index = IndexOf(name);
        ZOObjectBase* store = JS_ElementStoreOf(object);
        if (store != nullptr && index >= 0 && index < store->SlotCount() + kArgumentsIndexLimit) {
            // Elements past the count live in the store's slot map.
            if (index >= store->SlotCount() && !store->HasSlotArray())
                store->m_slotCount = static_cast<int32_t>(index) + 1;
            if (RValue* element = store->GetSlotRef(static_cast<int32_t>(index))) {
                RValue_Assign(*element, descriptor);
                element->flags = descriptor.flags;
                return;
            }
        }
    }
    JS_DefineOwnProperty(object, name, descriptor, false);
}
