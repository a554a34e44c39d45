#include "script/JS_Library.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/String_Support.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Frame.h"
#include "core/vm/VM_Garbage.h"
#include "core/vm/VM_ScriptObjects.h"
#include "ds/DS_Json.h"
#include "script/JS_Array.h"
#include "script/JS_Call.h"
#include "script/JS_Compare.h"
#include "script/JS_Convert.h"
#include "script/JS_Error.h"
#include "script/JS_Exceptions.h"
#include "script/JS_Iterator.h"
#include "script/JS_Json.h"
#include "script/JS_Number.h"
#include "script/JS_Object.h"
#include "script/JS_Property.h"
#include "script/JS_Standard.h"
#include "world/Instance_Class.h"

#include <optional>
#include <string>

namespace {

bool s_installed = false;

// ---- the interpreter's operations -------------------------------------------------------------------

int ToPrimitive(RValue& out, const RValue& value) { return F_JS_ToPrimitive(out, value, JS_HINT_NONE); }

// The object a scope -9 or -10 operand names: objects as they are, anything else through
// ToObject (what the conversion made goes with the operand).
struct ObjectOperand {
    RValue held = make_undefined();
    ZOObjectBase* object = nullptr;
    int code = VM_CONVERTED;

    explicit ObjectOperand(const RValue& value) {
        if (RValue_Kind(value) == VALUE_OBJECT && value.ptr != nullptr) {
            object = static_cast<ZOObjectBase*>(value.ptr);
            return;
        }
        code = F_JS_ToObject(held, value);
        object = JS_ObjectOf(held);
        if (code == VM_CONVERTED && object == nullptr) code = VM_CONVERSION_FAILED;
    }
    ~ObjectOperand() { RValue_Free(held); }
    ObjectOperand(const ObjectOperand&) = delete;
    ObjectOperand& operator=(const ObjectOperand&) = delete;
};

// The code of an operation that ran library code: a travelling exception wins.
int Outcome(int code) { return code == VM_CONVERTED && JS_Unwinding ? VM_EXCEPTION_PENDING : code; }

const char* NameOf(int32_t id) { return Variable_GetNameAny(nullptr, SCOPE_STACKTOP, id); }

// Scope -9: by name in the variable list, else the slot of the id, up the prototype chain while
// unset; an accessor pair is read through its getter. A primitive text is read as its String
// object would be, made only when the read needs it (JS_String_ReadOfText): a loop over s.length
// or s.member makes no object per read.
int GetProperty(const RValue& objectValue, int32_t id, int32_t index, RValue& out) {
    const char* name = NameOf(id);
    RValue found = make_unset();
    JS_TextRead read = JS_TextRead::Wrapper;
    if (RValue_Kind(objectValue) == VALUE_STRING && g_JSStringPrototype != nullptr)
        read = JS_String_ReadOfText(objectValue, name, found);
    std::optional<ObjectOperand> operand;
    if (read == JS_TextRead::Wrapper) {
        operand.emplace(objectValue);
        if (operand->code != VM_CONVERTED) return operand->code;
    }
    if (read != JS_TextRead::Own) {
        const int32_t slot = Variable_SlotOf(id);
        int32_t links = 1 << 20;
        ZOObjectBase* start = read == JS_TextRead::Wrapper ? operand->object : g_JSStringPrototype;
        for (ZOObjectBase* o = start; o != nullptr && links-- > 0; o = o->m_prototype) {
            if (CVariableListNode* node = JS_FindNode(o, name)) {
                found = RValue_Copy(node->value);
            } else if (slot >= 0) {
                if (const RValue* cell = o->PeekSlotRef(slot)) found = RValue_Copy(*cell);
            }
            if (RValue_Kind(found) != VALUE_UNSET) break;
        }
    }
    if (JS_IsAccessorPair(found)) {
        // The getter runs with the object as this.
        if (!operand) operand.emplace(objectValue);
        RValue accessor = found;
        found = make_undefined();
        if (operand->code == VM_CONVERTED) JS_CallGetter(operand->object, found, accessor);
        RValue_Free(accessor);
    }
    RValue_Free(out);
    if (index == ARRAY_INDEX_NONE || RValue_Kind(found) == VALUE_UNSET) {
        out = found;
    } else {
        out = make_undefined();
        RValue_ArrayGet(out, found, index);
        RValue_Free(found);
    }
    return Outcome(VM_CONVERTED);
}

// Scope -9 writes: the library's put (setters called), or an element of the property's array.
int PutProperty(const RValue& objectValue, int32_t id, int32_t index, const RValue& value) {
    const ObjectOperand operand(objectValue);
    if (operand.code != VM_CONVERTED) return operand.code;
    const char* name = NameOf(id);
    if (index == ARRAY_INDEX_NONE) {
        JS_Put(operand.object, value, name, false);
    } else if (RValue* cell = JS_PropertyCell(operand.object, name, true)) {
        const bool fresh = RValue_Kind(*cell) == VALUE_UNSET;
        if (fresh) *cell = make_undefined();
        const uint32_t flags = fresh ? JS_ATTR_ALL : cell->flags;
        RValue_ArraySet(*cell, value, index);
        cell->flags = flags;
    }
    return Outcome(VM_CONVERTED);
}

// The text of a key (ToString); false when the conversion ended otherwise.
int KeyText(const RValue& key, std::string* text) {
    RValue converted = make_undefined();
    const int code = F_JS_ToString(converted, key);
    if (code == JS_CONVERTED) {
        const char* chars = RValue_GetText(converted);
        *text = chars != nullptr ? chars : "";
    }
    RValue_Free(converted);
    return code;
}

bool HasArrayStore(const ZOObjectBase* object) { return JS_Array_Store(object) != nullptr; }

// Scope -10: Arrays by element, other objects by the key's text with accessors resolved.
int GetMember(const RValue& container, const RValue& key, RValue& out) {
    // s[i] of a primitive text: the code unit, as its String object would give it, without one.
    if (RValue_Kind(container) == VALUE_STRING && g_JSStringPrototype != nullptr &&
        JS_String_IndexOfText(container, key, out))
        return Outcome(VM_CONVERTED);
    const ObjectOperand operand(container);
    if (operand.code != VM_CONVERTED) return operand.code;
    if (HasArrayStore(operand.object) && RValue_Kind(key) != VALUE_STRING) {
        const RValue objectValue = JS_ObjectValue(operand.object);
        JS_GetMember(objectValue, key, out);
        return Outcome(VM_CONVERTED);
    }
    std::string name;
    const int code = KeyText(key, &name);
    if (code == JS_CONVERTED) JS_GetValue(operand.object, out, name.c_str());
    return Outcome(code);
}

int PutMember(const RValue& container, const RValue& key, const RValue& value) {
    const ObjectOperand operand(container);
    if (operand.code != VM_CONVERTED) return operand.code;
    if (HasArrayStore(operand.object) && RValue_Kind(key) == VALUE_REAL) {
        const RValue objectValue = JS_ObjectValue(operand.object);
        JS_Array_PutIndex(objectValue, key, value);
        return Outcome(VM_CONVERTED);
    }
    std::string name;
    const int code = KeyText(key, &name);
    if (code == JS_CONVERTED) JS_Put(operand.object, value, name.c_str(), false);
    return Outcome(code);
}

// The [[Delete]] of the object (the first one up the chain), else the ordinary one.
int DeleteProperty(const RValue& objectValue, int32_t id, const RValue* key, bool* deleted) {
    const ObjectOperand operand(objectValue);
    if (operand.code != VM_CONVERTED) return operand.code;
    std::string name = key == nullptr ? NameOf(id) : "";
    const int code = key != nullptr ? KeyText(*key, &name) : VM_CONVERTED;
    if (code != VM_CONVERTED) return code;
    JS_DeleteFunction remove = &JS_Object_Delete;
    for (ZOObjectBase* o = operand.object; o != nullptr; o = o->m_prototype) {
        if (void* found = JS_InternalPointer(o, JS_INTERNAL_DELETE)) {
            remove = reinterpret_cast<JS_DeleteFunction>(found);
            break;
        }
    }
    RValue answer = make_undefined();
    remove(operand.object, answer, name.c_str(), false);
    *deleted = RValue_Kind(answer) == VALUE_BOOL && answer.real != 0;
    RValue_Free(answer);
    return Outcome(VM_CONVERTED);
}

bool HasProperty(const RValue& objectValue, const char* name) {
    ZOObjectBase* object = JS_ObjectOf(objectValue);
    if (object == nullptr) return false;
    RValue found = make_unset();
    JS_Get(object, found, name);
    const bool has = RValue_Kind(found) != VALUE_UNSET;
    RValue_Free(found);
    return has;
}

// The script index behind a function object: kept by @@script_ref@@, else looked up.
int32_t ScriptIndexOf(const ZOObjectBase* function, const CScript* script) {
    const int32_t index = JS_FunctionScriptIndex(function);
    if (index >= 0 && Script_Data(index) == script) return index;
    for (int32_t i = 0; i < Script_Number(); ++i)
        if (Script_Data(i) == script) return i;
    return -1;
}

VMCallable ResolveCallable(const RValue& callee) {
    VMCallable callable;
    ZOObjectBase* function = JS_ObjectOf(callee);
    if (function == nullptr) return callable;
    if (const CVariableListNode* node = JS_FindNode(function, JS_INTERNAL_CALL_SCRIPT)) {
        if (node->value.kind == VALUE_PTR && node->value.ptr != nullptr) {
            const int32_t index = ScriptIndexOf(function, static_cast<const CScript*>(node->value.ptr));
            if (index >= 0) {
                callable.kind = VMCallable::Script;
                callable.scriptIndex = index;
                const CVariableListNode* scope = JS_FindNode(function, JS_INTERNAL_SCOPE);
                callable.scope = scope != nullptr && scope->value.kind == VALUE_OBJECT
                                     ? static_cast<ZOObjectBase*>(scope->value.ptr)
                                     : nullptr;
                return callable;
            }
        }
    }
    if (auto native = reinterpret_cast<TRoutine>(JS_InternalPointer(function, JS_INTERNAL_CALL_CPP))) {
        callable.kind = VMCallable::Native;
        callable.native = native;
        callable.tableBuiltin = JS_IsTableBuiltinFunction(function);
        // A built-in of the function table reads its registered count of arguments ("length").
        if (callable.tableBuiltin) callable.argCount = JS_RegisteredArgumentCount(function);
    }
    return callable;
}

bool ExceptionPending() { return JS_Unwinding; }

// The object a native's call through call.v gets as this for a primitive value is held by that
// call alone: marked so, it is given back as the call releases it, unless the native made a value
// of it (which clears the mark: the object may then live on). A text is wrapped in the String
// object the last such call gave back untouched, when there is one.
int ToCallThis(RValue& out, const RValue& value) {
    const int code = JS_String_WrapForCall(out, value) ? VM_CONVERTED : F_JS_ToObject(out, value);
    ZOObjectBase* object = JS_ObjectOf(out);
    if (code == VM_CONVERTED && object != nullptr && RValue_Kind(value) != VALUE_OBJECT)
        object->m_flags |= JS_OBJECT_FLAG_SOLELY_HELD;
    return code;
}

void CreateArguments(RValue& out, const RValue& function, int argc, RValue* args) {
    JS_CreateArgumentsObject(out, JS_ObjectOf(function), argc, args, false);
}

int RelationalCompare(RValue& out, const RValue& left, const RValue& right, bool leftFirst) {
    return JS_RelationalCompare(out, left, right, leftFirst);
}

const VMScriptObjectLibrary kLibrary = {
    F_JS_ToNumber,
    ToPrimitive,
    F_JS_ToString,
    F_JS_ToObject,
    JS_ToInt32,
    JS_ToUint32,
    JS_ToBoolean,
    JS_AbstractEquality,
    JS_SameValue,
    RelationalCompare,
    HasProperty,
    GetProperty,
    PutProperty,
    GetMember,
    PutMember,
    DeleteProperty,
    ResolveCallable,
    JS_ThrowTypeError,
    JS_ThrowReferenceError,
    ExceptionPending,
    JS_CatchException,
    CreateArguments,
    JS_ReleaseCallLocals,
    ToCallThis,
};

// ---- the other services ---------------------------------------------------------------------------------

void MarkLibrary(uint8_t* marks, int32_t length) {
    JS_MarkRoots(marks, length);
    JS_MarkInstanceAccessors(marks, length);
    RValue_MarkReachable(JS_CurrentException, marks, length);
}

void MarkIterator(void* iterator, uint8_t* marks, int32_t length) {
    static_cast<const JS_PropertyIterator*>(iterator)->Mark(marks, length);
}

void Retain(uint32_t kind, void* object) {
    if (kind == VALUE_ITERATOR)
        JS_Iterator_Retain(static_cast<JS_PropertyIterator*>(object));
    else
        JS_NoteObjectCopied(static_cast<ZOObjectBase*>(object));
}

void Release(uint32_t kind, void* object) {
    if (kind == VALUE_ITERATOR)
        JS_Iterator_Release(static_cast<JS_PropertyIterator*>(object));
    else if (kind == VALUE_OBJECT)
        JS_ReleaseIfSolelyHeld(static_cast<ZOObjectBase*>(object));
}

// The text form of an object in the runner's value texts: its class in brackets.
void AppendText(uint32_t, void* object, TextBuffer& buffer) {
    const auto* base = static_cast<const ZOObjectBase*>(object);
    TextBuffer_Append(buffer, "[object ");
    TextBuffer_Append(buffer, base->m_className != nullptr ? base->m_className : "Object");
    TextBuffer_Append(buffer, "]");
}

bool GlobalAccessorGet(const RValue& accessor, RValue& out) {
    RValue_Free(out);
    out = make_undefined();
    JS_CallGetter(Variable_GlobalObject(), out, accessor);
    return true;
}

bool GlobalAccessorSet(RValue& accessor, const RValue& value) {
    JS_CallSetter(Variable_GlobalObject(), value, accessor);
    return true;
}

// A global named like a built-in function reads as a function value calling it.
bool GlobalFunction(const char* name, RValue& out) {
    int32_t id = -1;
    if (name == nullptr || !Function_Find(name, &id) || id < 0 || id >= FUNCTION_ID_SCRIPT_BASE) return false;
    const RFunction* record = Function_Record(id);
    if (record == nullptr || record->function == nullptr) return false;
    RValue_Free(out);
    out = JS_ObjectValue(JS_NewTableBuiltinFunction(record->function, record->argCount > 0 ? record->argCount : 0));
    return true;
}

} // namespace

void JS_SetScriptObjectMode(bool on) {
    if (!on && s_installed) {
        // The library's objects go while the collector still runs: nothing holds them now but
        // what is about to be let go.
        JS_ResetExceptions();
        JS_ClearRoots();
        JS_ClearInstanceAccessors();
        VM_CollectGarbage(nullptr);
    }
    ObjectBase_SetScriptObjectMode(on);
    if (on == s_installed) return;
    s_installed = on;
    if (on) {
        VM_SetScriptObjectLibrary(&kLibrary);
        Function_SetToNumber(&JS_ArgumentToNumber);
        VM_SetLibraryGarbageRoot(&MarkLibrary);
        ObjectBase_SetIteratorMarker(&MarkIterator);
        g_RValueObjectHooks = {Retain, Release, AppendText};
        JSON_SetObjectConverter(&JSON_FromObject);
        Variable_SetGlobalAccessorHooks({GlobalAccessorGet, GlobalAccessorSet});
        Variable_SetGlobalFunctionHook(&GlobalFunction);
        Instance_SetScriptObjectSetUp(&JS_SetUpInstance);
        return;
    }
    VM_SetScriptObjectLibrary(nullptr);
    Function_SetToNumber(nullptr);
    VM_SetLibraryGarbageRoot(nullptr);
    ObjectBase_SetIteratorMarker(nullptr);
    // Iterator values still alive keep their hooks: only the object kinds lose theirs.
    g_RValueObjectHooks = {Retain, Release, nullptr};
    JSON_SetObjectConverter(nullptr);
    Variable_SetGlobalAccessorHooks({nullptr, nullptr});
    Variable_SetGlobalFunctionHook(nullptr);
    Instance_SetScriptObjectSetUp(nullptr);
}

bool JS_LibraryInstalled() { return s_installed; }
