// The internal methods of script objects.
//
// Reads follow each object's own-property function, which for ordinary objects resolves an own
// accessor pair through its getter. Writes (can-put, put, define) look at the raw descriptor
// instead, the accessor pair itself, so that a write through an accessor property reaches its
// setter and never replaces the pair by the getter's result.
#include "scriptobjects/JS_Property.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Memory_Manager.h"
#include "core/Variable_Names.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Prototype walks stop after this many links (a chain cannot loop through the library's own
// operations, but a bound costs nothing).
constexpr int32_t kMaxChain = 1 << 20;

void Release(RValue& value) {
    RValue_Free(value);
}

// out = a copy of the value, flags kept.
void CopyInto(RValue& out, const RValue& value) {
    // The old content of out is freed before the copy is taken, so value must not be a reference
    // to out itself.
    RValue_Free(out);
    out = RValue_Copy(value);
}

// Null is not counted here: a property holding null is a present value, while undefined and unset
// are both treated as absent by the callers of this test.
bool IsUndefinedOrUnset(const RValue& value) {
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_UNDEFINED || kind == VALUE_UNSET;
}

// The own-property function found on the object or its prototypes (null: none).
JS_OwnPropertyFunction FindOwnPropertyFunction(const ZOObjectBase* object) {
    // The search starts with the object itself, so an object without its own function takes the
    // one of its nearest prototype that has one. The caller still passes the original object to
    // that function.
    int32_t links = kMaxChain;
    for (const ZOObjectBase* o = object; o != nullptr && links-- > 0; o = o->m_prototype)
        if (JS_OwnPropertyFunction function = JS_OwnPropertyFunctionOf(o)) return function;
    return nullptr;
}

// The raw own property of an ordinary object: its node, else its variable slot (unset: none).
void OrdinaryDescriptor(ZOObjectBase* object, RValue& out, const char* name) {
    RValue_Free(out);
    // The cell belongs to the object, so out gets a copy that stays valid when the property is
    // later changed or deleted, and that the caller must free.
    const RValue* cell = JS_OrdinaryOwnCell(object, name);
    out = cell != nullptr ? RValue_Copy(*cell) : make_unset();
}

// The raw own descriptor: what the object's own-property function finds, without resolving an
// accessor pair (unset when the object has no own-property function on its chain).
void OwnDescriptor(ZOObjectBase* object, RValue& out, const char* name) {
    const JS_OwnPropertyFunction function = FindOwnPropertyFunction(object);
    if (function == nullptr) {
        RValue_Free(out);
        out = make_unset();
        return;
    }
    // For an Array, "length" goes to the ordinary lookup below, while "0" goes to the element
    // reader, because elements live in the store in slot 1 and not in nodes of the object.
    const bool elementReader = function == &JS_Array_GetOwnProperty || function == &JS_Arguments_GetOwnProperty;
    if (function == &JS_Object_GetOwnProperty || (elementReader && !JS_IsIndexName(name))) {
        OrdinaryDescriptor(object, out, name);
        return;
    }
    // Element names of Arrays and Arguments, and other own-property functions, read as they do.
    function(object, out, name);
}

// The first raw descriptor of the object or its prototypes that is not unset.
void ChainDescriptor(ZOObjectBase* object, RValue& out, const char* name) {
    RValue_Free(out);
    out = make_unset();
    int32_t links = kMaxChain;
    for (ZOObjectBase* o = object; o != nullptr && links-- > 0; o = o->m_prototype) {
        // Each step replaces out. A property that holds undefined ends the walk, since only unset
        // means that this link lacks the name, so it hides a property of the same name further up
        // the chain.
        OwnDescriptor(o, out, name);
        if (RValue_Kind(out) != VALUE_UNSET) return;
    }
}

RValue BoolValue(bool b, uint32_t attributes) {
    RValue value = make_bool(b);
    value.flags = attributes;
    return value;
}

void DefineField(ZOObjectBase* object, const char* name, const RValue& value) {
    // A plain struct copy that takes no reference: only its flags differ from the caller's value.
    // The caller keeps ownership and frees the value, so this copy must not be freed here.
    RValue descriptor = value;
    descriptor.flags = JS_ATTR_ALL;
    JS_DefineOwnProperty(object, name, descriptor, false);
}

// A function value held by an accessor slot (kind 11), as an object value (undefined when the
// slot is unset).
RValue AccessorFunction(const ZOObjectBase* pair, int32_t slot) {
    const RValue* cell = pair->PeekSlotRef(slot);
    // A missing cell, an unset one and a null pointer all read as undefined, so the pointer below
    // is never null.
    if (cell == nullptr || RValue_Kind(*cell) == VALUE_UNSET || cell->ptr == nullptr) return make_undefined();
    return JS_ObjectValue(static_cast<ZOObjectBase*>(cell->ptr));
}

} // namespace

// ---- descriptor list --------------------------------------------------------------------------

void JS_PendingDescriptorList::Append(const RValue& name, const RValue& descriptor) {
    auto* node = static_cast<JS_PendingDescriptorNode*>(
        MemoryManager::Alloc(sizeof(JS_PendingDescriptorNode), __FILE__, __LINE__, true));
    // Without memory for the node the entry is not added, and head, tail and count stay as they
    // were.
    if (node == nullptr) return;
    // The node owns these copies, independent of the caller's values. They are given back only by
    // Clear with mode 1 or 3.
    node->name = RValue_Copy(name);
    node->descriptor = RValue_Copy(descriptor);
    node->next = nullptr;
    node->previous = tail;
    if (tail != nullptr)
        tail->next = node;
    else
        head = node;
    tail = node;
    ++count;
}

// Mode 0 only forgets the nodes, for when something else still uses them. Modes 1 and 3 free the
// names, the descriptors and the nodes. Other modes free the nodes alone and leave the values they
// held untouched. The list is empty and reusable afterwards in every mode.
void JS_PendingDescriptorList::Clear(int32_t mode) {
    for (JS_PendingDescriptorNode* node = head; node != nullptr;) {
        // The link is read first because the node may be freed before the loop moves on.
        JS_PendingDescriptorNode* next = node->next;
        if (mode == 1 || mode == 3) {
            RValue_Free(node->name);
            RValue_Free(node->descriptor);
        }
        if (mode != 0) MemoryManager::Free(node);
        node = next;
    }
    head = tail = nullptr;
    count = 0;
}

// ---- value tests ---------------------------------------------------------------------------------

bool JS_DescriptorValueEquals(const RValue& a, const RValue& b) {
    const uint32_t kind = RValue_Kind(a);
    // Kinds are not converted: a real 3.0 and an int32 3 differ here although they are the same
    // number. Kinds numbered above bool never compare equal.
    if (kind != RValue_Kind(b) || kind > VALUE_BOOL) return false;
    switch (kind) {
    case VALUE_REAL:
        // The comparison is exact, without the tolerance a game comparison might use; 0.0 and -0.0
        // count as equal.
        return !std::isnan(a.real) && a.real == b.real;
    case VALUE_INT32:
        return a.i32 == b.i32;
    case VALUE_INT64:
        return a.i64 == b.i64;
    case VALUE_STRING: {
        const char* x = RValue_GetText(a);
        const char* y = RValue_GetText(b);
        // A missing text compares like the empty string.
        return std::strcmp(x != nullptr ? x : "", y != nullptr ? y : "") == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        return true;
    case VALUE_OBJECT:
        // Objects are equal only by identity; two objects with the same content differ.
        return a.ptr == b.ptr;
    case VALUE_BOOL:
        // A bool keeps its state in the real field, and any non-zero number there is true.
        return (a.real != 0) == (b.real != 0);
    default:
        return false;
    }
}

ZOObjectBase* JS_AccessorPairOf(const RValue& value) {
    const uint32_t kind = RValue_Kind(value);
    // Both kinds have to be accepted: a pair may be stored as an ordinary object value, and a
    // kind-11 value may hold a single getter or setter function instead of a pair. The class kind
    // of the object settles it. The pointer returned is borrowed from the value.
    if ((kind != VALUE_OBJECT && kind != VALUE_ACCESSOR) || value.ptr == nullptr) return nullptr;
    auto* object = static_cast<ZOObjectBase*>(value.ptr);
    return object->m_objectKind == JS_CLASS_KIND_ACCESSOR ? object : nullptr;
}

bool JS_IsAccessorPair(const RValue& value) {
    return JS_AccessorPairOf(value) != nullptr;
}

bool JS_IsDataValue(const RValue& value) {
    // Undefined counts as data, so defining a property as undefined is a data definition; unset is
    // neither data nor accessor.
    return RValue_Kind(value) != VALUE_UNSET && !JS_IsAccessorPair(value);
}

// ---- reads ------------------------------------------------------------------------------------------

void JS_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name) {
    const JS_OwnPropertyFunction function = FindOwnPropertyFunction(object);
    if (function == nullptr) {
        RValue_Free(out);
        out = make_unset();
        return;
    }
    function(object, out, name);
}

void JS_Get(ZOObjectBase* object, RValue& out, const char* name) {
    RValue_Free(out);
    out = make_unset();
    int32_t links = kMaxChain;
    for (ZOObjectBase* o = object; o != nullptr && links-- > 0; o = o->m_prototype) {
        // Unlike ChainDescriptor this goes through the own-property functions, so reading an
        // ordinary accessor property runs its getter and out receives the result.
        JS_GetOwnProperty(o, out, name);
        if (RValue_Kind(out) != VALUE_UNSET) return;
    }
}

void JS_GetValue(ZOObjectBase* object, RValue& out, const char* name) {
    JS_Get(object, out, name);
    if (IsUndefinedOrUnset(out)) return;
    // Ordinary objects have resolved their pair by now. This covers an own-property function that
    // hands the pair back as it is.
    ZOObjectBase* pair = JS_AccessorPairOf(out);
    if (pair == nullptr) return;
    const RValue* getter = pair->PeekSlotRef(0);
    // A pair with no getter reads as undefined, which is not the same as a missing property.
    if (getter == nullptr || IsUndefinedOrUnset(*getter)) {
        RValue_Free(out);
        out = make_undefined();
        return;
    }
    // The pair is kept in a copy of its own because out has to be emptied to receive the getter's
    // result while the pair is still needed for the call.
    RValue accessor = RValue_Copy(out);
    RValue_Free(out);
    out = make_undefined();
    JS_CallGetter(object, out, accessor);
    RValue_Free(accessor);
}

const RValue* JS_OrdinaryOwnCell(ZOObjectBase* object, const char* name) {
    // A node wins over a variable slot of the same name. The cell returned is borrowed and may
    // hold unset, which callers must treat as no property; it must not be kept across a delete or
    // a definition.
    if (CVariableListNode* node = JS_FindNode(object, name)) return &node->value;
    const int32_t slot = Variable_FindSlot(object, name);
    return slot >= 0 && slot < object->SlotCount() ? object->PeekSlotRef(slot) : nullptr;
}

void JS_Object_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name) {
    OrdinaryDescriptor(object, out, name);
    if (!JS_IsAccessorPair(out)) return;
    // The pair moves from out to accessor without a new reference. Overwriting out without freeing
    // it is therefore right, and the single free after the call balances it.
    RValue accessor = out;
    out = make_undefined();
    JS_CallGetter(object, out, accessor);
    RValue_Free(accessor);
}

// ---- writes ------------------------------------------------------------------------------------------

bool JS_CanPut(ZOObjectBase* object, const char* name) {
    RValue own = make_undefined();
    // The raw descriptor is needed: the ordinary read would run the getter and hide whether there
    // is a setter.
    OwnDescriptor(object, own, name);
    bool answer;
    if (IsUndefinedOrUnset(own)) {
        // With no own value the write would add a property, so by default extensibility decides.
        answer = object->IsExtensible();
        if (object->m_prototype != nullptr) {
            RValue inherited = make_undefined();
            ChainDescriptor(object->m_prototype, inherited, name);
            // An inherited data property decides by its writable bit: with bits 3 (enumerable and
            // configurable) the test 3 & 4 gives 0 and the write is refused, so a read-only
            // property of a prototype cannot be shadowed by assignment.
            if (!IsUndefinedOrUnset(inherited) && !JS_IsAccessorPair(inherited))
                answer = (inherited.flags & JS_ATTR_WRITABLE) != 0;
            Release(inherited);
        }
    } else if (ZOObjectBase* pair = JS_AccessorPairOf(own)) {
        const RValue* setter = pair->PeekSlotRef(1);
        // An own accessor property ignores the writable bit; it accepts a write exactly when its
        // setter slot is filled.
        answer = setter != nullptr && !IsUndefinedOrUnset(*setter);
    } else {
        answer = (own.flags & JS_ATTR_WRITABLE) != 0;
    }
    Release(own);
    return answer;
}

void JS_Put(ZOObjectBase* object, const RValue& value, const char* name, bool strict) {
    if (object == nullptr) return;
    // A refused write is silent outside strict mode, so callers that must know the outcome have to
    // ask JS_CanPut themselves.
    if (!JS_CanPut(object, name)) {
        if (strict) JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue own = make_unset();
    OwnDescriptor(object, own, name);
    if (RValue_Kind(own) == VALUE_UNSET || JS_IsAccessorPair(own)) {
        RValue found = make_unset();
        // With no own data property the whole chain is searched, so that a setter inherited from a
        // prototype is called instead of a new own property hiding it. The setter gets the object
        // written to, not the prototype that holds the pair.
        ChainDescriptor(object, found, name);
        if (JS_IsAccessorPair(found)) {
            JS_CallSetter(object, value, found);
        } else {
            RValue descriptor = value;
            // A property made by plain assignment is enumerable, configurable and writable (bits
            // 7).
            descriptor.flags = JS_ATTR_ALL;
            JS_DefineOwnProperty(object, name, descriptor, strict);
        }
        Release(found);
        Release(own);
        return;
    }
    RValue descriptor = value;
    // Assigning to an existing property changes its value and not its attributes: one with bits 6
    // stays hidden from enumeration. The flags must be read before own is released.
    descriptor.flags = own.flags;
    Release(own);
    const char* className = object->m_className != nullptr ? object->m_className : "";
    // These two classes keep elements outside the named-property list, so their own writers get
    // the name first.
    if (std::strcmp(className, "Array") == 0)
        JS_Array_PutByName(object, descriptor, name);
    else if (std::strcmp(className, "Arguments") == 0)
        JS_Arguments_PutByName(object, descriptor, name);
    else
        JS_DefineOwnProperty(object, name, descriptor, strict);
}

int32_t JS_DefineOwnProperty(ZOObjectBase* object, const char* name, const RValue& descriptor, bool throwFlag) {
    int32_t links = kMaxChain;
    for (ZOObjectBase* o = object; o != nullptr && links-- > 0; o = o->m_prototype) {
        // The nearest "[[DefineOwnProperty]]" on the chain decides, even when it holds no usable
        // pointer: the search then ends and the ordinary definition is used. The function found is
        // given the original object, not the prototype it was found on.
        CVariableListNode* node = JS_FindNode(o, JS_INTERNAL_DEFINE);
        if (node == nullptr) continue;
        if (node->value.kind == VALUE_PTR && node->value.ptr != nullptr)
            return reinterpret_cast<JS_DefineOwnPropertyFunction>(node->value.ptr)(object, name, descriptor, throwFlag);
        break;
    }
    return JS_Object_DefineOwnProperty(object, name, descriptor, throwFlag);
}

int32_t JS_Object_DefineOwnProperty(ZOObjectBase* object, const char* name, const RValue& descriptor, bool throwFlag) {
    // A rejection is only reported by this result; raising the error for 2 is left to the caller.
    // Nothing has been stored when either value is returned.
    const int32_t reject = throwFlag ? 2 : 0;
    RValue current = make_unset();
    OwnDescriptor(object, current, name);
    uint32_t attributes = descriptor.flags & JS_ATTR_ALL;
    if (IsUndefinedOrUnset(current)) {
        Release(current);
        if (!object->IsExtensible()) return reject;
    } else {
        const uint32_t currentBits = current.flags & JS_ATTR_ALL;
        // An unset descriptor asks for no change, and an identical value with identical bits needs
        // none. Both succeed even on a property that is locked.
        if (RValue_Kind(descriptor) == VALUE_UNSET ||
            (JS_DescriptorValueEquals(descriptor, current) && attributes == currentBits)) {
            Release(current);
            return 1;
        }
        const bool configurable = (currentBits & JS_ATTR_CONFIGURABLE) != 0;
        // A non-configurable property cannot be made configurable or enumerable again: with
        // current bits 4, a request for 6 or 5 is rejected.
        if (!configurable && ((attributes & JS_ATTR_CONFIGURABLE) != 0 ||
                              ((attributes & JS_ATTR_ENUMERABLE) != 0 && (currentBits & JS_ATTR_ENUMERABLE) == 0))) {
            Release(current);
            return reject;
        }
        const bool dataNew = JS_IsDataValue(descriptor);
        const bool dataOld = JS_IsDataValue(current);
        // Turning a data property into an accessor, or the reverse, requires the configurable bit.
        if (dataNew != dataOld) {
            if (!configurable) {
                Release(current);
                return reject;
            }
            // Across such a switch, enumerable and configurable survive only where the old
            // property had them, while writable comes from the new descriptor. With old bits 2 and
            // requested 7 the mask clears bit 0 alone and leaves 6.
            attributes &= currentBits | ~3u;
        } else if (dataNew) {
            const bool writable = (currentBits & JS_ATTR_WRITABLE) != 0;
            // A property that is neither configurable nor writable is frozen: it may not become
            // writable, and its value may not change from, say, 5 to 6.
            if (!configurable && !writable &&
                ((attributes & JS_ATTR_WRITABLE) != 0 || !JS_DescriptorValueEquals(descriptor, current))) {
                Release(current);
                return reject;
            }
        } else {
            // Redefining one accessor pair by another is legal: a note, and the new pair is stored.
            g_DebugConsole->Output("%s: an accessor property is redefined by another accessor\n", name);
        }
        Release(current);
    }
    // The cell is made only after all checks have passed, so a rejected definition leaves no empty
    // node behind.
    RValue* cell = JS_PropertyCell(object, name, true);
    if (cell == nullptr) return reject;
    RValue stored = descriptor;
    stored.flags = 0;
    RValue_Assign(*cell, stored);
    // The attribute bits are written after the assignment, so the cell ends with the bits worked
    // out above rather than those the descriptor came with.
    cell->flags = attributes;
    return 1;
}

void JS_Object_Delete(ZOObjectBase* object, RValue& out, const char* name, bool strict) {
    RValue_Free(out);
    out = make_bool(false);
    const char* className = object->m_className != nullptr ? object->m_className : "";
    // JS_IsIndexName accepts the empty name as 0, so without the first test deleting the property
    // "" would clear element 0.
    if (name[0] != '\0' && JS_IsIndexName(name) &&
        (std::strcmp(className, "Array") == 0 || std::strcmp(className, "Arguments") == 0)) {
        // A digit string too long for the type gives the largest long long, which the bound check
        // below turns away, so the cast to int32_t cannot wrap to a valid index.
        const long long index = std::strtoll(name, nullptr, 10);
        ZOObjectBase* store = JS_ElementStoreOf(object);
        if (store == nullptr || index < 0 || index >= store->SlotCount()) return;
        RValue* element = store->GetSlotRef(static_cast<int32_t>(index));
        if (element == nullptr) return;
        // Only the content goes: the store keeps its slot count and later elements keep their
        // indexes.
        RValue_Free(*element);
        out = make_bool(true);
        return;
    }
    CVariableListNode* node = JS_FindNode(object, name);
    RValue* cell = nullptr;
    if (node == nullptr) {
        // The slot is tried only when there is no node, the same order as JS_OrdinaryOwnCell, so
        // the property deleted is the one a read would have found.
        const int32_t slot = Variable_FindSlot(object, name);
        if (slot >= 0 && slot < object->SlotCount()) cell = object->PeekSlotRef(slot);
        if (cell != nullptr && RValue_Kind(*cell) == VALUE_UNSET) cell = nullptr;
    }
    if (node == nullptr && cell == nullptr) {
        // Deleting a name the object does not have counts as success, in strict mode too.
        out = make_bool(true);
        return;
    }
    const uint32_t flags = node != nullptr ? node->value.flags : cell->flags;
    // Internal properties carry bits 0, so a script cannot delete "[[Call_Cpp]]" and the like by
    // name.
    if ((flags & JS_ATTR_CONFIGURABLE) == 0) {
        if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        return;
    }
    if (node != nullptr) {
        object->Variables()->Remove(node);
    } else {
        // A variable slot is part of the object's layout and cannot be removed as a node can;
        // holding unset makes it read as missing.
        RValue_Free(*cell);
        *cell = make_unset();
    }
    out = make_bool(true);
}

// ---- descriptor objects --------------------------------------------------------------------------

int32_t JS_ToPropertyDescriptor(RValue& out, const RValue& descriptorObject) {
    ZOObjectBase* object = JS_ObjectOf(descriptorObject);
    // The result is 1 for a bad descriptor and 0 for success. A value that is no object leaves out
    // untouched.
    if (object == nullptr) return 1;
    RValue_Free(out);
    out = make_undefined();
    bool dataDescriptor = false;
    ZOObjectBase* pair = nullptr;
    RValue field = make_unset();
    uint32_t attributes = 0;
    auto present = [&](const char* name) {
        // Fields are looked up along the prototype chain and through getters, so inherited ones
        // count. A field that holds undefined is present. Each call overwrites field, so it must
        // be used before the next one.
        JS_Get(object, field, name);
        return RValue_Kind(field) != VALUE_UNSET;
    };
    if (present("value")) {
        CopyInto(out, field);
        dataDescriptor = true;
    }
    if (present("enumerable") && JS_ToBoolean(field)) attributes |= JS_ATTR_ENUMERABLE;
    if (present("configurable") && JS_ToBoolean(field)) attributes |= JS_ATTR_CONFIGURABLE;
    if (present("writable")) {
        if (JS_ToBoolean(field)) attributes |= JS_ATTR_WRITABLE;
        // Naming "writable" at all, even as false, makes this a data descriptor and rules out
        // "get" and "set" below.
        dataDescriptor = true;
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (!present(slot == 0 ? "get" : "set")) continue;
        const bool undefinedFunction = RValue_Kind(field) == VALUE_UNDEFINED;
        // Rejects a getter or setter that is neither callable nor undefined, and any mix of an
        // accessor field with "value" or "writable".
        if ((!undefinedFunction && !JS_IsCallable(field)) || dataDescriptor) {
            Release(field);
            RValue_Free(out);
            out = make_undefined();
            return 1;
        }
        // One pair serves both fields, made at the first one present. An explicit undefined still
        // makes the pair but leaves its slot unset.
        if (pair == nullptr) {
            pair = JS_NewAccessorPair();
            RValue_Free(out);
            out = JS_ObjectValue(pair);
        }
        if (!undefinedFunction) {
            RValue* cell = pair->GetSlotRef(slot);
            // Objects are not reference-counted, so the pointer can be stored without a copy, and
            // releasing field later does not take the function away.
            if (cell != nullptr) *cell = make_object_value(VALUE_ACCESSOR, field.ptr);
        }
    }
    Release(field);
    // The bits go on last because out may have been replaced by the pair. For value 5 with
    // "writable" true and nothing else, out is 5 with bits 4: fields left out count as false.
    out.flags = attributes;
    return 0;
}

void JS_FromPropertyDescriptor(RValue& out, const RValue& property) {
    if (IsUndefinedOrUnset(property)) {
        RValue_Free(out);
        out = make_undefined();
        return;
    }
    ZOObjectBase* object = JS_NewPlainObject();
    const uint32_t bits = property.flags;
    if (const ZOObjectBase* pair = JS_AccessorPairOf(property)) {
        // A missing half of the pair appears as a field holding undefined, so "get" and "set" are
        // both present in the result.
        RValue getter = AccessorFunction(pair, 0);
        RValue setter = AccessorFunction(pair, 1);
        DefineField(object, "get", getter);
        DefineField(object, "set", setter);
        RValue_Free(getter);
        RValue_Free(setter);
    } else {
        // DefineField gives the new field bits 7 whatever bits the property has; those are
        // reported by the boolean fields instead. Bits 6 give writable true, enumerable false and
        // configurable true.
        DefineField(object, "value", property);
        DefineField(object, "writable", BoolValue((bits & JS_ATTR_WRITABLE) != 0, 0));
    }
    DefineField(object, "enumerable", BoolValue((bits & JS_ATTR_ENUMERABLE) != 0, 0));
    DefineField(object, "configurable", BoolValue((bits & JS_ATTR_CONFIGURABLE) != 0, 0));
    // out is replaced last, after the final read of property, so both may refer to the same value.
    RValue_Free(out);
    out = JS_ObjectValue(object);
}

// ---- indexed read ---------------------------------------------------------------------------------

bool JS_GetMember(const RValue& objectValue, const RValue& key, RValue& out) {
    // False means the lookup found nothing here and out is unchanged. An Array object gets true in
    // every case, with undefined for an index outside its store.
    if (objectValue.kind != VALUE_OBJECT || objectValue.ptr == nullptr) return false;
    auto* object = static_cast<ZOObjectBase*>(objectValue.ptr);
    const char* className = object->m_className != nullptr ? object->m_className : "";
    if (std::strcmp(className, "Array") == 0) {
        int32_t index;
        if (RValue_Kind(key) == VALUE_REAL) {
            // Fractions are cut toward zero, so 2.9 reads element 2. The range test keeps the cast
            // defined; going through int64_t, 3000000000.0 becomes a negative int32_t. NaN,
            // infinities and larger numbers become -1.
            index = std::isfinite(key.real) && std::fabs(key.real) < 4294967296.0
                        ? static_cast<int32_t>(static_cast<int64_t>(key.real))
                        : -1;
        } else {
            index = ZOGetInt32(&key, 0);
        }
        ZOObjectBase* store = JS_ElementStoreOf(object);
        // The unsigned comparison rejects negative indexes along with those past the end: -1
        // becomes 4294967295, above any slot count.
        if (store == nullptr || static_cast<uint32_t>(index) >= static_cast<uint32_t>(store->SlotCount())) {
            RValue_Free(out);
            out = make_undefined();
            return true;
        }
        const RValue* element = store->PeekSlotRef(index);
        CopyInto(out, element != nullptr ? *element : make_unset());
        return true;
    }
    // The list is searched directly below, so a String's index names must exist as nodes first.
    JS_MakePendingNodes(object);
    CVariableList* list = object->Variables();
    // Only the object's own named list is searched: neither variable slots nor prototypes, and an
    // accessor pair is handed out as it is, without calling its getter.
    CVariableListNode* node = list != nullptr ? list->FindByValue(key) : nullptr;
    if (node == nullptr) return false;
    CopyInto(out, node->value);
    return true;
}
