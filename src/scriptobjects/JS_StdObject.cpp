// Object.prototype, the root of every prototype chain, and the Object constructor with its
// thirteen functions.
//
// The functions that visit own properties (keys, getOwnPropertyNames, seal, freeze, isSealed,
// isFrozen, defineProperties) walk them with JS_PropertyIterator, which never lists internal
// names ("[[...]]").
#include "scriptobjects/JS_Standard.h"

#include "core/Function_Table.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Property.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The first argument as an object; null (after the TypeError) when it is none.
ZOObjectBase* ObjectArgument(int argc, RValue* args) {
    ZOObjectBase* object = JS_ObjectOf(JS_Std_Argument(argc, args, 0));
    // JS_ThrowTypeError returns normally, so the null result is what stops the method: every
    // caller must test for it and leave without touching the result.
    if (object == nullptr) JS_ThrowTypeError("NoMessage");
    return object;
}

void SetObjectResult(RValue& result, ZOObjectBase* object) {
    JS_Std_SetResult(result, JS_ObjectValue(object));
}

// The names of the object's own properties, internal names left out; `mask` 0 lists all of them,
// else those sharing a bit with it.
std::vector<std::string> OwnNames(ZOObjectBase* object, uint32_t mask) {
    // The names are copied out before the caller acts on them, so a loop that redefines properties
    // (Restrict) or reads values that may run script (DefineProperties) does not walk a list that
    // changes under it.
    std::vector<std::string> names;
    JS_PropertyIterator iterator;
    iterator.Init(object, mask);
    RValue name = make_undefined();
    while (iterator.Next(name)) {
        const char* text = RValue_GetText(name);
        // A std::string cannot be built from a null pointer, so a name without text becomes the
        // empty name.
        names.emplace_back(text != nullptr ? text : "");
    }
    RValue_Free(name);
    return names;
}

// The raw own property of that name with its attribute bits (an accessor pair as the pair): an
// element of an element store, else the property's slot or node. Unset when there is none.
RValue RawOwnProperty(ZOObjectBase* object, const char* name) {
    ZOObjectBase* store = JS_ElementStoreOf(object);
    // Fewer than 11 characters means at most ten digits, which a long long holds without overflow.
    // The range test comes before the narrowing to int32_t: "4294967296" cut to 32 bits would read
    // as element 0, but compared in full it lies above any slot count and goes on to the named
    // lookup.
    if (store != nullptr && name[0] != '\0' && JS_IsIndexName(name) && std::strlen(name) < 11) {
        const long long index = std::strtoll(name, nullptr, 10);
        if (index < store->SlotCount()) {
            const RValue* element = store->PeekSlotRef(static_cast<int32_t>(index));
            // Inside the store's range the element alone decides: a missing one gives unset, and
            // the named properties are not searched. The caller owns the copy and must free it.
            return element != nullptr ? RValue_Copy(*element) : make_unset();
        }
    }
    // The last argument false looks the cell up without creating it; a query must not add a
    // property to the object.
    const RValue* cell = JS_PropertyCell(object, name, false);
    return cell != nullptr ? RValue_Copy(*cell) : make_unset();
}

// ---- Object.prototype ----------------------------------------------------------------------------

BUILTIN_ROUTINE(ObjectPrototype_ToString) {
    JS_Std_SetText(result, JS_Std_ObjectText(JS_FromSelf(self)));
}

BUILTIN_ROUTINE(ObjectPrototype_ToLocaleString) {
    ZOObjectBase* object = JS_FromSelf(self);
    // The method starts out unset, so a null this fails the callable test below and ends in the
    // same TypeError as a toString that is no function.
    RValue method = make_unset();
    // The lookup goes through JS_Get at call time, so a toString that replaces the built-in one is
    // the one called.
    if (object != nullptr) JS_Get(object, method, "toString");
    if (!JS_IsCallable(method)) {
        RValue_Free(method);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    JS_Call(object, result, JS_ObjectOf(method), 0, nullptr);
    RValue_Free(method);
}

BUILTIN_ROUTINE(ObjectPrototype_ValueOf) {
    ZOObjectBase* object = JS_FromSelf(self);
    // A null this answers undefined and throws nothing.
    JS_Std_SetResult(result, object != nullptr ? JS_ObjectValue(object) : make_undefined());
}

// The own property named by ToString of the argument (unset when there is none); false when an
// exception travels.
bool OwnPropertyOfArgument(ZOObjectBase* object, int argc, RValue* args, RValue& out) {
    std::string name;
    if (JS_Std_ToText(JS_Std_Argument(argc, args, 0), &name) == JS_EXCEPTION) return false;
    // Out is written only once the name is converted. On the early return it stays as the caller
    // made it, so callers start it as unset and free it on both outcomes.
    out = make_unset();
    if (object != nullptr) JS_GetOwnProperty(object, out, name.c_str());
    // JS_GetOwnProperty hands back no status; the unwinding flag is the only sign that it threw.
    return !JS_Unwinding;
}

BUILTIN_ROUTINE(ObjectPrototype_HasOwnProperty) {
    RValue found = make_unset();
    if (!OwnPropertyOfArgument(JS_FromSelf(self), argc, args, found)) {
        RValue_Free(found);
        return;
    }
    // Only the unset kind means absent: a lookup that finds the value undefined still answers
    // true.
    JS_Std_SetResult(result, make_bool(RValue_Kind(found) != VALUE_UNSET));
    RValue_Free(found);
}

BUILTIN_ROUTINE(ObjectPrototype_IsPrototypeOf) {
    const ZOObjectBase* object = JS_FromSelf(self);
    const ZOObjectBase* value = JS_ObjectOf(JS_Std_Argument(argc, args, 0));
    bool found = false;
    // The walk is capped at 1 << 20 = 1048576 links, so a prototype chain that loops back on
    // itself ends with the answer false and does not hang.
    int32_t links = 1 << 20;
    // The walk begins at the value's prototype, not at the value, so an object is not counted as
    // its own prototype unless the chain leads back to it. A value that is no object skips the
    // loop and answers false.
    for (const ZOObjectBase* link = value != nullptr ? value->m_prototype : nullptr; link != nullptr && links-- > 0;
         link = link->m_prototype) {
        if (link == object) {
            found = true;
            break;
        }
    }
    JS_Std_SetResult(result, make_bool(found));
}

BUILTIN_ROUTINE(ObjectPrototype_PropertyIsEnumerable) {
    RValue found = make_unset();
    if (!OwnPropertyOfArgument(JS_FromSelf(self), argc, args, found)) {
        RValue_Free(found);
        return;
    }
    const uint32_t kind = RValue_Kind(found);
    // The attribute bits travel in the flags of the value found. A found value of undefined counts
    // as not enumerable whatever its flags say.
    const bool enumerable = kind != VALUE_UNSET && kind != VALUE_UNDEFINED && (found.flags & JS_ATTR_ENUMERABLE) != 0;
    // The answer is the number 1 or 0, whereas hasOwnProperty answers with a bool.
    JS_Std_SetResult(result, make_real(enumerable ? 1 : 0));
    RValue_Free(found);
}

// ---- Object functions ------------------------------------------------------------------------

BUILTIN_ROUTINE(Object_GetPrototypeOf) {
    ZOObjectBase* object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    // At the end of the chain the answer is the value null, as for Object.prototype, whose
    // prototype JS_Object_Init sets to null.
    JS_Std_SetResult(result, object->m_prototype != nullptr ? JS_ObjectValue(object->m_prototype) : make_null());
}

BUILTIN_ROUTINE(Object_GetOwnPropertyDescriptor) {
    ZOObjectBase* object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    std::string name;
    const int code = JS_Std_ToText(JS_Std_Argument(argc, args, 1), &name);
    // The two failure codes differ: with JS_EXCEPTION an exception is already travelling and must
    // not be replaced, while JS_CONVERSION_FAILED has raised nothing yet, so the TypeError is
    // thrown here.
    if (code == JS_EXCEPTION) return;
    if (code == JS_CONVERSION_FAILED) {
        JS_ThrowTypeError("Could not convert property name to a string");
        return;
    }
    RValue property = make_unset();
    JS_GetOwnProperty(object, property, name.c_str());
    // The lookup may have thrown, and then no descriptor is built; the property value is freed on
    // both ways out.
    if (!JS_Unwinding) JS_FromPropertyDescriptor(result, property);
    RValue_Free(property);
}

// A new Array of the own names (attribute bits 7), in iteration order.
void NamesArray(RValue& result, ZOObjectBase* object, uint32_t mask) {
    const std::vector<std::string> names = OwnNames(object, mask);
    RValue array = make_undefined();
    JS_Array_Create(array, nullptr, nullptr, static_cast<int>(names.size()), nullptr);
    ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(array));
    if (store == nullptr) {
        RValue_Free(array);
        return;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        RValue name = make_string(names[i].c_str());
        // The flags are written straight into the slot, and only after the store accepted the
        // element, since otherwise slot i might not exist.
        if (JS_Array_SetElement(store, static_cast<uint32_t>(i), name)) store->m_slots[i].flags = JS_ATTR_ALL;
        RValue_Free(name);
    }
    // The result takes over the array, so it is not freed here as it is on the early return above.
    JS_Std_SetResult(result, array);
}

BUILTIN_ROUTINE(Object_GetOwnPropertyNames) {
    if (ZOObjectBase* object = ObjectArgument(argc, args)) NamesArray(result, object, 0);
}

BUILTIN_ROUTINE(Object_Keys) {
    // The enumerable mask is the only difference from getOwnPropertyNames, which passes 0.
    if (ZOObjectBase* object = ObjectArgument(argc, args)) NamesArray(result, object, JS_ATTR_ENUMERABLE);
}

// defineProperties of a properties object: every descriptor is converted first, then they are
// defined in order. False after a throw.
bool DefineProperties(ZOObjectBase* object, const RValue& properties) {
    RValue source = make_undefined();
    if (JS_ToObjectNoWrap(source, properties) != JS_CONVERTED) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    ZOObjectBase* from = JS_ObjectOf(source);
    // The descriptors wait in this list until all are converted. If the third of three is
    // malformed, the first two have not been applied and the target object is still as it was.
    JS_PendingDescriptorList pending(3);
    for (const std::string& name : OwnNames(from, JS_ATTR_ENUMERABLE)) {
        RValue value = make_unset();
        JS_GetValue(from, value, name.c_str());
        // Reading the value can throw, so the flag is tested before the value is used.
        if (JS_Unwinding) {
            RValue_Free(value);
            return false;
        }
        // The names are a snapshot, so a name may have no value left by the time it is read; it is
        // skipped, and an unset value needs no release.
        if (RValue_Kind(value) == VALUE_UNSET) continue;
        RValue descriptor = make_undefined();
        const int32_t code = JS_ToPropertyDescriptor(descriptor, value);
        RValue_Free(value);
        if (code != 0) {
            RValue_Free(descriptor);
            pending.Clear(3);
            JS_ThrowTypeError("NoMessage");
            return false;
        }
        RValue key = make_string(name.c_str());
        pending.Append(key, descriptor);
        RValue_Free(key);
        RValue_Free(descriptor);
    }
    for (JS_PendingDescriptorNode* node = pending.head; node != nullptr; node = node->next) {
        const char* name = RValue_GetText(node->name);
        // An answer of 2 becomes a TypeError. Nothing is rolled back: when the second of three
        // definitions fails, the first stays on the object.
        if (JS_DefineOwnProperty(object, name != nullptr ? name : "", node->descriptor, true) == 2) {
            JS_ThrowTypeError("NoMessage");
            return false;
        }
    }
    return true;
}

BUILTIN_ROUTINE(Object_Create) {
    const RValue prototype = JS_Std_Argument(argc, args, 0);
    const uint32_t kind = RValue_Kind(prototype);
    // Null is the one non-object allowed. A missing or undefined first argument throws, and for
    // null JS_ObjectOf gives a null pointer below, which makes an object without a prototype.
    if (kind != VALUE_NULL && JS_ObjectOf(prototype) == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ZOObjectBase* object = JS_NewPlainObject();
    object->m_prototype = JS_ObjectOf(prototype);
    // The result is set before the properties are defined, so it already holds the new object if a
    // definition throws.
    SetObjectResult(result, object);
    if (argc >= 2) DefineProperties(object, args[1]);
}

BUILTIN_ROUTINE(Object_DefineProperty) {
    ZOObjectBase* object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    std::string name;
    const int code = JS_Std_ToText(JS_Std_Argument(argc, args, 1), &name);
    if (code == JS_EXCEPTION) return;
    RValue descriptor = make_undefined();
    // The name is settled first: if its conversion failed, the descriptor argument is not looked
    // at. Both failures share one TypeError.
    if (code == JS_CONVERSION_FAILED || JS_ToPropertyDescriptor(descriptor, JS_Std_Argument(argc, args, 2)) != 0) {
        RValue_Free(descriptor);
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const int32_t defined = JS_DefineOwnProperty(object, name.c_str(), descriptor, true);
    // Only the code is needed from here on, so the descriptor is freed before the code is tested
    // and no path can leak it.
    RValue_Free(descriptor);
    if (defined == 2) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    SetObjectResult(result, object);
}

BUILTIN_ROUTINE(Object_DefineProperties) {
    ZOObjectBase* object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    if (DefineProperties(object, JS_Std_Argument(argc, args, 1))) SetObjectResult(result, object);
}

// seal and freeze: the attribute bits `cleared` come off every own property, then the object
// stops being extensible. Elements of an element store change in the store.
void Restrict(RValue& result, int argc, RValue* args, uint32_t cleared) {
    ZOObjectBase* object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    ZOObjectBase* store = JS_ElementStoreOf(object);
    for (const std::string& name : OwnNames(object, 0)) {
        // This is the same index test as in RawOwnProperty, and the two must stay in step: a name
        // treated as an element in one place and as a named property in the other would be
        // restricted in the wrong place.
        if (store != nullptr && JS_IsIndexName(name.c_str()) && !name.empty() && name.size() < 11) {
            const long long index = std::strtoll(name.c_str(), nullptr, 10);
            if (index < store->SlotCount()) {
                // The flags change in place through GetSlotRef; RawOwnProperty would hand back a
                // copy, and clearing bits there would not reach the store.
                if (RValue* element = store->GetSlotRef(static_cast<int32_t>(index))) element->flags &= ~cleared;
                continue;
            }
        }
        RValue property = RawOwnProperty(object, name.c_str());
        if (RValue_Kind(property) == VALUE_UNSET) continue;
        // This is a plain struct copy that shares the property's contents and takes no reference,
        // so only the property is freed below. Freeing the descriptor as well would release the
        // contents twice.
        RValue descriptor = property;
        // Only bits are removed, so an attribute that was already off stays off. Freezing a
        // property that has all three attributes leaves it enumerable only.
        descriptor.flags = property.flags & ~cleared;
        const int32_t defined = JS_Object_DefineOwnProperty(object, name.c_str(), descriptor, true);
        RValue_Free(property);
        if (defined == 2) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    // This is reached only when every property went through. After a throw in the loop, the
    // properties already handled stay restricted and the object is still extensible.
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    SetObjectResult(result, object);
}

BUILTIN_ROUTINE(Object_Seal) {
    // Writable stays on, so the values of a sealed object can still be changed; freeze clears that
    // bit too.
    Restrict(result, argc, args, JS_ATTR_CONFIGURABLE);
}

BUILTIN_ROUTINE(Object_Freeze) {
    Restrict(result, argc, args, JS_ATTR_CONFIGURABLE | JS_ATTR_WRITABLE);
}

BUILTIN_ROUTINE(Object_PreventExtensions) {
    ZOObjectBase* object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    SetObjectResult(result, object);
}

// isSealed and isFrozen look at the enumerable own properties only.
void Test(RValue& result, int argc, RValue* args, bool frozen) {
    ZOObjectBase* object = ObjectArgument(argc, args);
    if (object == nullptr) return;
    // The loop can only turn the answer to false, so an extensible object fails whatever its
    // properties are, and a non-extensible object without enumerable properties counts as both
    // sealed and frozen.
    bool answer = !object->IsExtensible();
    for (const std::string& name : OwnNames(object, JS_ATTR_ENUMERABLE)) {
        RValue property = RawOwnProperty(object, name.c_str());
        const bool configurable = (property.flags & JS_ATTR_CONFIGURABLE) != 0;
        // An accessor pair holds no value to write, so its writable bit does not keep an object
        // from being frozen.
        const bool writableData = JS_IsDataValue(property) && (property.flags & JS_ATTR_WRITABLE) != 0;
        RValue_Free(property);
        if (configurable || (frozen && writableData)) {
            answer = false;
            break;
        }
    }
    JS_Std_SetResult(result, make_bool(answer));
}

BUILTIN_ROUTINE(Object_IsSealed) {
    Test(result, argc, args, false);
}

BUILTIN_ROUTINE(Object_IsFrozen) {
    Test(result, argc, args, true);
}

BUILTIN_ROUTINE(Object_IsExtensible) {
    ZOObjectBase* object = ObjectArgument(argc, args);
    if (object != nullptr) JS_Std_SetResult(result, make_bool(object->IsExtensible()));
}

// Object called as a function: a new plain object for nothing, undefined or null; else ToObject.
BUILTIN_ROUTINE(Object_Call) {
    const RValue value = JS_Std_Argument(argc, args, 0);
    const uint32_t kind = RValue_Kind(value);
    if (argc < 1 || kind == VALUE_UNDEFINED || kind == VALUE_NULL) {
        SetObjectResult(result, JS_NewPlainObject());
        return;
    }
    JS_ToObjectForConstructor(result, self, other, argc, value);
}

BUILTIN_ROUTINE(Object_Construct) {
    const RValue value = JS_Std_Argument(argc, args, 0);
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        // Numbers, strings and booleans go through the general object conversion, which fills the
        // result itself.
        if (F_JS_ToObject(result, value) == JS_CONVERSION_FAILED)
            JS_ThrowTypeError("Could not convert argument to new Object");
        return;
    case VALUE_OBJECT:
        // An object argument comes back as the same object, not as a clone. An object value with a
        // null pointer is treated like undefined or null and falls through to a new plain object.
        if (value.ptr != nullptr) {
            JS_Std_SetResult(result, RValue_Copy(value));
            return;
        }
        break;
    default:
        break;
    }
    SetObjectResult(result, JS_NewPlainObject());
}

// One row of a method table. JS_Object_Init turns each row into a function property, so adding a
// row is all it takes to register another method.
struct ObjectMember {
    const char* name;
    TRoutine call;
    int32_t length;
};

const ObjectMember kObjectPrototypeMembers[] = {
    {"toString", &ObjectPrototype_ToString, 0},
    {"toLocaleString", &ObjectPrototype_ToLocaleString, 0},
    {"valueOf", &ObjectPrototype_ValueOf, 0},
    {"hasOwnProperty", &ObjectPrototype_HasOwnProperty, 0},
    {"isPrototypeOf", &ObjectPrototype_IsPrototypeOf, 0},
    {"propertyIsEnumerable", &ObjectPrototype_PropertyIsEnumerable, 0},
};

// The last column is the length given to JS_Std_AddMethod, here the number of arguments the
// function reads: defineProperty has 3 for the object, the name and the descriptor.
const ObjectMember kObjectFunctions[] = {
    {"getPrototypeOf", &Object_GetPrototypeOf, 1},
    {"getOwnPropertyDescriptor", &Object_GetOwnPropertyDescriptor, 2},
    {"getOwnPropertyNames", &Object_GetOwnPropertyNames, 1},
    {"create", &Object_Create, 2},
    {"defineProperty", &Object_DefineProperty, 3},
    {"defineProperties", &Object_DefineProperties, 2},
    {"seal", &Object_Seal, 1},
    {"freeze", &Object_Freeze, 1},
    {"preventExtensions", &Object_PreventExtensions, 1},
    {"isSealed", &Object_IsSealed, 1},
    {"isFrozen", &Object_IsFrozen, 1},
    {"isExtensible", &Object_IsExtensible, 1},
    {"keys", &Object_Keys, 1},
};

} // namespace

// Builds Object.prototype and the Object constructor and publishes the global. The order matters:
// the prototype is stored in g_JSObjectPrototype and linked under Function.prototype before the
// constructor is made, and the global is added last, once both objects are complete.
void JS_Object_Init() {
    ZOObjectBase* prototype = JS_NewObjectBase();
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_prototype = nullptr;
    prototype->m_className = "Object";
    // The prototype comes from JS_NewObjectBase, not JS_NewPlainObject, so its class name, flags,
    // own-property function and internal define and delete pointers are set by hand in this
    // function.
    JS_SetOwnPropertyFunction(prototype, &JS_Object_GetOwnProperty);
    g_JSObjectPrototype = prototype;
    // Function.prototype was made before Object.prototype existed.
    if (g_JSFunctionPrototype != nullptr) g_JSFunctionPrototype->m_prototype = prototype;

    ZOObjectBase* constructor = JS_Std_NewConstructor(&Object_Call, nullptr, 1);
    // This link and the prototype slot set near the end tie the pair together in both directions.
    JS_SetObjectProperty(prototype, "constructor", constructor, JS_ATTR_HIDDEN);
    for (const ObjectMember& member : kObjectPrototypeMembers)
        JS_Std_AddMethod(prototype, member.name, member.call, member.length, JS_ATTR_HIDDEN);
    JS_SetPointerProperty(prototype, JS_INTERNAL_DEFINE, reinterpret_cast<const void*>(&JS_Object_DefineOwnProperty));
    JS_SetPointerProperty(prototype, JS_INTERNAL_DELETE, reinterpret_cast<const void*>(&JS_Object_Delete));

    for (const ObjectMember& member : kObjectFunctions)
        JS_Std_AddMethod(constructor, member.name, member.call, member.length, JS_ATTR_HIDDEN);
    // The constructor has two entries: Object_Call, given when it was created, serves Object(x),
    // and this one serves new Object(x).
    JS_SetPointerProperty(constructor, JS_INTERNAL_CONSTRUCT, reinterpret_cast<const void*>(&Object_Construct));
    JS_Std_SetPrototypeSlot(constructor, prototype, JS_ATTR_HIDDEN);
    JS_Std_AddGlobal("Object", constructor, JS_ATTR_NONE);
}
