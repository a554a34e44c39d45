/*
 * Carries out the interpreter's property reads, writes, deletes and existence tests on script
 * values. An operand that has to act as an object goes through ObjectOperand, which owns a wrapper
 * made on the way until the operation ends. The property is then found by name, taken from the
 * variable id or from the key's text, except that arrays have a direct route by element. Reads of
 * a primitive text first try a route that builds no wrapper. The library calls report a throw
 * through the shared JS_Unwinding flag, so results pass through Outcome, which turns that flag
 * into the interpreter's code.
 */
#include "scriptobjects/JS_ScopeProperties.h"

#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_ScriptObjects.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"

#include <optional>
#include <string>

namespace {

// The object a scope -9 or -10 operand names: objects as they are, anything else through
// ToObject (what the conversion made goes with the operand).
struct ObjectOperand {
    // Stays undefined when the operand already was an object, so the destructor releases nothing
    // that belongs to the caller.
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
        // A conversion that reports success without giving an object counts as failed, so callers
        // that checked the code may use the object without a null test.
        if (code == VM_CONVERTED && object == nullptr) code = VM_CONVERSION_FAILED;
    }
    ~ObjectOperand() { RValue_Free(held); }
    ObjectOperand(const ObjectOperand&) = delete;
    ObjectOperand& operator=(const ObjectOperand&) = delete;
};

// The code of an operation that ran library code: a travelling exception wins.
int Outcome(int code) {
    // Puts, gets and getters return nothing here, so a throw inside them shows in JS_Unwinding
    // alone. A code that already tells of a failure passes unchanged.
    return code == VM_CONVERTED && JS_Unwinding ? VM_EXCEPTION_PENDING : code;
}

const char* NameOf(int32_t id) {
    return Variable_GetNameAny(nullptr, SCOPE_STACKTOP, id);
}

// The text of a key (ToString); false when the conversion ended otherwise.
int KeyText(const RValue& key, std::string* text) {
    RValue converted = make_undefined();
    const int code = F_JS_ToString(converted, key);
    // The text is written on success alone; after another code it still holds what the caller put
    // there.
    if (code == JS_CONVERTED) {
        const char* chars = RValue_GetText(converted);
        *text = chars != nullptr ? chars : "";
    }
    RValue_Free(converted);
    return code;
}

bool HasArrayStore(const ZOObjectBase* object) {
    return JS_Array_Store(object) != nullptr;
}

} // namespace

// A primitive text is read as its String object would be, made only when the read needs it
// (JS_String_ReadOfText): a loop over s.length or s.member makes no object per read.
int JS_Scope_GetProperty(const RValue& objectValue, int32_t id, int32_t index, RValue& out) {
    const char* name = NameOf(id);
    RValue found = make_unset();
    // Wrapper is the starting answer, so operands that are not texts, and texts read before
    // String.prototype is built, take the route through ToObject.
    JS_TextRead read = JS_TextRead::Wrapper;
    if (RValue_Kind(objectValue) == VALUE_STRING && g_JSStringPrototype != nullptr)
        read = JS_String_ReadOfText(objectValue, name, found);
    // Optional, because a text answered without a wrapper may still need one further down, as the
    // this-object of a getter.
    std::optional<ObjectOperand> operand;
    if (read == JS_TextRead::Wrapper) {
        operand.emplace(objectValue);
        if (operand->code != VM_CONVERTED) return operand->code;
    }
    // An own answer is already in found. An inherited one starts the walk at String.prototype, as
    // the text's own level has been ruled out.
    if (read != JS_TextRead::Own) {
        const int32_t slot = Variable_SlotOf(id);
        // Bounds the walk to 1048576 objects, so a prototype chain that loops back on itself still
        // ends.
        int32_t links = 1 << 20;
        ZOObjectBase* start = read == JS_TextRead::Wrapper ? operand->object : g_JSStringPrototype;
        for (ZOObjectBase* o = start; o != nullptr && links-- > 0; o = o->m_prototype) {
            // A node hides the slot of the same object: when the node's value is unset the walk
            // goes on to the prototype without looking at the slot.
            if (CVariableListNode* node = JS_FindNode(o, name)) {
                found = RValue_Copy(node->value);
            } else if (slot >= 0) {
                if (const RValue* cell = o->PeekSlotRef(slot)) found = RValue_Copy(*cell);
            }
            // An undefined value ends the walk like other values; an unset one lets it continue.
            if (RValue_Kind(found) != VALUE_UNSET) break;
        }
    }
    if (JS_IsAccessorPair(found)) {
        // The getter runs with the object as this.
        if (!operand) operand.emplace(objectValue);
        // Takes over the reference found held, which is released after the call; found is reset so
        // that the getter's result does not overwrite a value still in use.
        RValue accessor = found;
        found = make_undefined();
        if (operand->code == VM_CONVERTED) JS_CallGetter(operand->object, found, accessor);
        RValue_Free(accessor);
    }
    // Released this late so that a failed ToObject above returns with out untouched.
    RValue_Free(out);
    // A missing property stays unset even when an index was asked for, which lets the caller tell
    // it from an undefined element.
    if (index == ARRAY_INDEX_NONE || RValue_Kind(found) == VALUE_UNSET) {
        out = found;
    } else {
        out = make_undefined();
        RValue_ArrayGet(out, found, index);
        RValue_Free(found);
    }
    return Outcome(VM_CONVERTED);
}

int JS_Scope_PutProperty(const RValue& objectValue, int32_t id, int32_t index, const RValue& value) {
    const ObjectOperand operand(objectValue);
    if (operand.code != VM_CONVERTED) return operand.code;
    const char* name = NameOf(id);
    if (index == ARRAY_INDEX_NONE) {
        // The write is not strict, so a refused one passes without a TypeError.
        JS_Put(operand.object, value, name, false);
    } else if (RValue* cell = JS_PropertyCell(operand.object, name, true)) {
        const bool fresh = RValue_Kind(*cell) == VALUE_UNSET;
        if (fresh) *cell = make_undefined();
        // The attribute bits are saved before the array write and put back after it, so an
        // existing property keeps its own and a new one gets JS_ATTR_ALL.
        const uint32_t flags = fresh ? JS_ATTR_ALL : cell->flags;
        RValue_ArraySet(*cell, value, index);
        cell->flags = flags;
    }
    return Outcome(VM_CONVERTED);
}

int JS_Scope_GetMember(const RValue& container, const RValue& key, RValue& out) {
    // s[i] of a primitive text: the code unit, as its String object would give it, without one.
    if (RValue_Kind(container) == VALUE_STRING && g_JSStringPrototype != nullptr &&
        JS_String_IndexOfText(container, key, out))
        return Outcome(VM_CONVERTED);
    const ObjectOperand operand(container);
    if (operand.code != VM_CONVERTED) return operand.code;
    // A text key such as "length" is left to the lookup by name below, even on an array.
    if (HasArrayStore(operand.object) && RValue_Kind(key) != VALUE_STRING) {
        const RValue objectValue = JS_ObjectValue(operand.object);
        JS_GetMember(objectValue, key, out);
        return Outcome(VM_CONVERTED);
    }
    std::string name;
    const int code = KeyText(key, &name);
    if (code == JS_CONVERTED) JS_GetValue(operand.object, out, name.c_str());
    // The conversion's code is handed on as the interpreter's, so the JS_ and VM_ codes have to
    // keep equal values.
    return Outcome(code);
}

int JS_Scope_PutMember(const RValue& container, const RValue& key, const RValue& value) {
    const ObjectOperand operand(container);
    if (operand.code != VM_CONVERTED) return operand.code;
    // Real keys alone take the element route; an int32 key 3 is written under the name "3".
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

int JS_Scope_DeleteProperty(const RValue& objectValue, int32_t id, const RValue* key, bool* deleted) {
    const ObjectOperand operand(objectValue);
    if (operand.code != VM_CONVERTED) return operand.code;
    std::string name = key == nullptr ? NameOf(id) : "";
    const int code = key != nullptr ? KeyText(*key, &name) : VM_CONVERTED;
    // Leaves *deleted as it was, so the caller must look at the code first.
    if (code != VM_CONVERTED) return code;
    JS_DeleteFunction remove = &JS_Object_Delete;
    // The delete function may come from a prototype, but it is called on the operand's own object.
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

// Makes no wrapper, so a primitive answers false. JS_Get leaves accessor pairs unresolved, so no
// getter runs, and a property that holds undefined counts as present.
bool JS_Scope_HasProperty(const RValue& objectValue, const char* name) {
    ZOObjectBase* object = JS_ObjectOf(objectValue);
    if (object == nullptr) return false;
    RValue found = make_unset();
    JS_Get(object, found, name);
    const bool has = RValue_Kind(found) != VALUE_UNSET;
    RValue_Free(found);
    return has;
}
