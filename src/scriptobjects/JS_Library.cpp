#include "scriptobjects/JS_Library.h"

#include "core/Core_Hooks.h"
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
#include "ds/Ds_Hooks.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Compare.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Json.h"
#include "scriptobjects/JS_Number.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_ScopeProperties.h"
#include "scriptobjects/JS_Standard.h"
#include "world/Instance_Class.h"
#include "world/World_Hooks.h"

namespace {

bool s_installed = false;

// ---- the interpreter's operations -------------------------------------------------------------------

int ToPrimitive(RValue& out, const RValue& value) {
    return F_JS_ToPrimitive(out, value, JS_HINT_NONE);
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

bool ExceptionPending() {
    return JS_Unwinding;
}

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
    F_JS_ToNumber,        ToPrimitive,        F_JS_ToString,          F_JS_ToObject,
    JS_ToInt32,           JS_ToUint32,        JS_ToBoolean,           JS_AbstractEquality,
    JS_SameValue,         RelationalCompare,  JS_Scope_HasProperty,   JS_Scope_GetProperty,
    JS_Scope_PutProperty, JS_Scope_GetMember, JS_Scope_PutMember,     JS_Scope_DeleteProperty,
    ResolveCallable,      JS_ThrowTypeError,  JS_ThrowReferenceError, ExceptionPending,
    JS_CatchException,    CreateArguments,    JS_ReleaseCallLocals,   ToCallThis,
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
    CoreHooks core = Core_Hooks();
    WorldHooks world = World_Hooks();
    DsHooks ds = Ds_Hooks();
    if (on) {
        core.scriptObjects = {.library = &kLibrary,
                              .markLibraryRoots = &MarkLibrary,
                              .globalAccessors = {GlobalAccessorGet, GlobalAccessorSet},
                              .globalFunction = &GlobalFunction,
                              .toNumber = &JS_ArgumentToNumber,
                              .iteratorMarker = &MarkIterator};
        core.values = {Retain, Release, AppendText};
        ds.jsonObjectConverter = &JSON_FromObject;
        world.instances.scriptObjectSetUp = &JS_SetUpInstance;
    } else {
        core.scriptObjects = {};
        // Iterator values still alive keep their hooks: only the object kinds lose theirs.
        core.values = {Retain, Release, nullptr};
        ds.jsonObjectConverter = nullptr;
        world.instances.scriptObjectSetUp = nullptr;
    }
    Core_SetHooks(core);
    Ds_SetHooks(ds);
    World_SetHooks(world);
}

bool JS_LibraryInstalled() {
    return s_installed;
}
