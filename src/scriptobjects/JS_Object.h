// Script objects of script-object mode on the runner's object base.
//
// A script object is a ZOObjectBase whose fields the library reads as follows: the prototype
// link is [[Prototype]], bit 0 of the flags is the extensible bit, the class name is the
// object's class ("Object", "Function", "Array", ...), the object kind is its class kind (2 for
// an accessor pair), the library hook is its own-property function and the library pointer its
// scope link. A property is a value whose flags word holds the attribute bits (1 enumerable, 2
// configurable, 4 writable); it lives in a variable slot when its name is one of the game's
// instance-variable names with a slot below the slot count, else in a node of the object's
// named-property list keyed by the name.
//
// Internal properties are named "[[...]]" with attribute bits 0: pointers to native functions
// and records ([[Call_Cpp]], [[Construct]], [[Call_Script]], ...) or objects ([[Scope]]). Slot 0
// of a function object is its "prototype"; slot 1 of an Array or Arguments object its element
// store. Objects are not reference-counted: the collector of the object registry frees what
// nothing reachable holds, so the library's own objects are kept through roots (JS_AddRoot).
#pragma once

#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Value_RValue.h"
#include "core/Variable_BuiltIn.h"

#include <cstdint>

// Attribute bits.
constexpr uint32_t JS_ATTR_NONE = 0;
constexpr uint32_t JS_ATTR_ENUMERABLE = VALUE_FLAG_ENUMERABLE;
constexpr uint32_t JS_ATTR_CONFIGURABLE = VALUE_FLAG_CONFIGURABLE;
constexpr uint32_t JS_ATTR_WRITABLE = VALUE_FLAG_WRITABLE;
constexpr uint32_t JS_ATTR_HIDDEN = JS_ATTR_CONFIGURABLE | JS_ATTR_WRITABLE; // 6
constexpr uint32_t JS_ATTR_ALL = 7;

// Class kind of an accessor pair: slot 0 the getter, slot 1 the setter (kind-11 values holding
// function objects, or unset).
constexpr int32_t JS_CLASS_KIND_ACCESSOR = OBJECT_KIND_ACCESSOR;

// The reserved slots.
constexpr int32_t JS_SLOT_PROTOTYPE = 0;
constexpr int32_t JS_SLOT_ELEMENTS = 1;

// Names of the internal properties.
inline constexpr const char* JS_INTERNAL_DELETE = "[[Delete]]";
inline constexpr const char* JS_INTERNAL_DEFINE = "[[DefineOwnProperty]]";
inline constexpr const char* JS_INTERNAL_CALL_CPP = "[[Call_Cpp]]";
inline constexpr const char* JS_INTERNAL_CALL_BUILTIN = "[[Call_Cpp_Builtin]]";
inline constexpr const char* JS_INTERNAL_CALL_SCRIPT = "[[Call_Script]]";
inline constexpr const char* JS_INTERNAL_SCOPE = "[[Scope]]";
inline constexpr const char* JS_INTERNAL_FORMAL_PARAMETERS = "[[FormalParameters]]";
inline constexpr const char* JS_INTERNAL_CODE = "[[Code]]";
inline constexpr const char* JS_INTERNAL_HAS_INSTANCE = "[[HasInstance]]";
inline constexpr const char* JS_INTERNAL_CONSTRUCT = "[[Construct]]";
inline constexpr const char* JS_INTERNAL_PRIMITIVE = "[[PrimitiveValue]]";
inline constexpr const char* JS_INTERNAL_PRIMITIVE_UTF16 = "[[PrimitiveValue_UTF16]]";

// The native functions behind the internal properties. [[Call_Cpp]] and [[Construct]] have the
// built-in signature (TRoutine): [[Call_Cpp]] gets the this-object as self and other,
// [[Construct]] the constructor as self and the caller's other. [[Call_Cpp_Builtin]] holds a
// built-in variable's getter (slot 0 of a pair) or setter (slot 1).
using JS_OwnPropertyFunction = void (*)(ZOObjectBase* object, RValue& out, const char* name);
// 1 done (or nothing to do), 0 rejected, 2 rejected when the throw flag is set.
using JS_DefineOwnPropertyFunction = int32_t (*)(ZOObjectBase* object, const char* name, const RValue& descriptor,
                                                 bool throwFlag);
using JS_DeleteFunction = void (*)(ZOObjectBase* object, RValue& out, const char* name, bool strict);
// 1 an instance, 0 not, 2 the function's "prototype" is no object.
using JS_HasInstanceFunction = int32_t (*)(ZOObjectBase* function, const RValue* value);

// The object a value of kind object holds (null for every other value).
inline ZOObjectBase* JS_ObjectOf(const RValue& value) {
    return RValue_Kind(value) == VALUE_OBJECT ? static_cast<ZOObjectBase*>(value.ptr) : nullptr;
}
// An object value (attribute bits 0).
inline RValue JS_ObjectValue(ZOObjectBase* object) {
    return make_object_value(VALUE_OBJECT, object);
}
inline CInstance* JS_AsSelf(ZOObjectBase* object) {
    return reinterpret_cast<CInstance*>(object);
}
inline ZOObjectBase* JS_FromSelf(CInstance* self) {
    return reinterpret_cast<ZOObjectBase*>(self);
}

// Whether a property name is an index name: decimal digits only (the empty name counts, as 0).
bool JS_IsIndexName(const char* name);
// The object in slot 1 (the element store of an Array or Arguments object), or null.
ZOObjectBase* JS_ElementStoreOf(const ZOObjectBase* object);

// A String object whose index names ("0" up to its length - 1, undefined placeholders that the
// own-property function answers) are not nodes yet: they are made only when something looks at
// the named-property list itself (a lookup of such a name, a walk, a delete, a definition), so
// that wrapping a long text for one member call costs no node per code unit. Made late, they
// take the places in the list they would have taken when the object was made.
constexpr uint32_t JS_OBJECT_FLAG_INDEX_NAMES_PENDING = OBJECT_FLAG_LIBRARY_FIRST;
// An object that one value alone holds, the value it was made into: an arguments object in the
// locals slot of its call, its element store in its slot 1. Copying the value (the value hooks'
// retain) clears the mark; releasing the value while the mark stands releases the object at once
// rather than leaving it to the next collection, so that a call whose arguments object never
// left it gives it back as the call ends.
constexpr uint32_t JS_OBJECT_FLAG_SOLELY_HELD = OBJECT_FLAG_LIBRARY_FIRST << 1;
inline void JS_NoteObjectCopied(ZOObjectBase* object) {
    if (object != nullptr && (object->m_flags & JS_OBJECT_FLAG_SOLELY_HELD) != 0)
        object->m_flags &= ~JS_OBJECT_FLAG_SOLELY_HELD;
}
// The release of the value that holds the object (the value hooks' release).
void JS_ReleaseIfSolelyHeld(ZOObjectBase* object);

// Makes the pending index names of a String object (nothing for any other object).
void JS_String_MakeIndexNames(ZOObjectBase* object);
inline void JS_MakePendingNodes(const ZOObjectBase* object) {
    if (object != nullptr && (object->m_flags & JS_OBJECT_FLAG_INDEX_NAMES_PENDING) != 0)
        JS_String_MakeIndexNames(const_cast<ZOObjectBase*>(object));
}

// ---- shared objects and roots ----------------------------------------------------------------

// Object.prototype, Function.prototype and Array.prototype (null until the standard objects
// are built).
extern ZOObjectBase* g_JSObjectPrototype;
extern ZOObjectBase* g_JSFunctionPrototype;
extern ZOObjectBase* g_JSArrayPrototype;

// Makes a library global that holds an object a root of the collector (its current object is
// marked at every pass). Registering a global twice does nothing.
void JS_AddRoot(ZOObjectBase** global);
// Marks what the roots hold (the collector's library root).
void JS_MarkRoots(uint8_t* marks, int32_t length);
// Clears every root global (the library is removed).
void JS_ClearRoots();

// ---- objects ---------------------------------------------------------------------------------

// Slots of every ordinary object: the game's instance-variable count, at least 2.
int32_t JS_StandardSlotCount();
// A new object of the standard slot count (unset slots in a slot map), no prototype, extensible.
ZOObjectBase* JS_NewObjectBase();

// The own-property function of an object (null when it has none of its own).
JS_OwnPropertyFunction JS_OwnPropertyFunctionOf(const ZOObjectBase* object);
void JS_SetOwnPropertyFunction(ZOObjectBase* object, JS_OwnPropertyFunction function);
// The scope link (the next object a name is searched in).
ZOObjectBase* JS_ScopeLink(const ZOObjectBase* object);
void JS_SetScopeLink(ZOObjectBase* object, ZOObjectBase* link);

// Where the property of that name lives: its variable slot (Variable_FindSlot, below the slot
// count), else its node of the named-property list. With `create` a missing slot cell or node
// is made (a new node holds unset); without it null is given for a missing one.
RValue* JS_PropertyCell(ZOObjectBase* object, const char* name, bool create);
// The node of that name in the object's own named-property list, or null (pending index names
// of a String object are made first when the name is an index name).
CVariableListNode* JS_FindNode(const ZOObjectBase* object, const char* name);
// Stores a copy of the value with the attribute bits (strings and arrays gain a reference),
// whether or not the object is extensible.
void JS_SetProperty(ZOObjectBase* object, const char* name, const RValue& value, uint32_t attributes);
// The same for the library's internal pointers and function objects.
void JS_SetPointerProperty(ZOObjectBase* object, const char* name, const void* pointer);
void JS_SetObjectProperty(ZOObjectBase* object, const char* name, ZOObjectBase* value, uint32_t attributes);
// The pointer an own internal property holds (kind word exactly 3), or null.
void* JS_InternalPointer(const ZOObjectBase* object, const char* name);
// Whether the own named-property list has a node of that name (whatever it holds).
inline bool JS_HasOwnNode(const ZOObjectBase* object, const char* name) {
    return JS_FindNode(object, name) != nullptr;
}

// A plain object: extensible, Object.prototype, class "Object", own-property function
// JS_Object_GetOwnProperty, "[[Delete]]" and "[[DefineOwnProperty]]" (attribute bits 0).
ZOObjectBase* JS_NewPlainObject();
// Turns a new object into a plain one (the set-up above).
void JS_MakePlain(ZOObjectBase* object);
// A native function object: extensible, Function.prototype, class "Function", "[[Call_Cpp]]",
// "[[HasInstance]]" and "length" (attribute bits 0); no "[[Construct]]".
ZOObjectBase* JS_NewNativeFunction(TRoutine call, int32_t length);
// A function object whose slot 0 holds, with attribute bits 6, a new object with the standard
// slot count whose prototype is Object.prototype and whose "constructor" (attribute bits 6) is
// the function.
void JS_GiveFunctionPrototype(ZOObjectBase* function);
// A function object that calls a built-in of the function table: it runs with the running
// instances unless its this-object is an instance.
ZOObjectBase* JS_NewTableBuiltinFunction(TRoutine call, int32_t length);
// True for the functions JS_NewTableBuiltinFunction made.
bool JS_IsTableBuiltinFunction(const ZOObjectBase* function);
// The script index of a script function (-1 when the function names none).
void JS_SetFunctionScriptIndex(ZOObjectBase* function, int32_t index);
int32_t JS_FunctionScriptIndex(const ZOObjectBase* function);

// Script-object mode's set-up of a new instance: the ordinary own-property function, and for
// every built-in variable that is not a global one a property holding an accessor pair of its
// getter and setter (attribute bits 1; the pairs are shared by every instance).
void JS_SetUpInstance(ZOObjectBase* instance);
// Marks the shared instance accessor pairs (a root of the collector).
void JS_MarkInstanceAccessors(uint8_t* marks, int32_t length);
// Forgets the shared pairs (the library is removed; the built-in variable table changed).
void JS_ClearInstanceAccessors();

// ---- the operations of this part ---------------------------------------------------------------

// [[Construct]] of native functions: the result becomes a new plain object (self is the
// constructor and is not used).
BUILTIN_ROUTINE(JS_ConstructObject);
// [[Construct]] of script functions: a plain object whose prototype is the function's slot-0
// object (null when that slot holds none), passed as this to the function's script; whatever
// the script returns is dropped and the new object is the result.
BUILTIN_ROUTINE(JS_ConstructScriptObject);
// 1 when the value is an object whose prototype chain (the value itself not counted) holds the
// function's slot-0 object; 2 when that slot holds no object; 0 otherwise.
int32_t JS_HasInstance(ZOObjectBase* function, const RValue* value);
// A function object for a built-in variable accessor: "[[Call_Cpp_Builtin]]", "[[HasInstance]]",
// "[[Construct]]" (JS_ConstructObject) and "length".
ZOObjectBase* JS_CreateNativeFunction(BuiltInGetter getter, int32_t length);
ZOObjectBase* JS_CreateNativeFunction(BuiltInSetter setter, int32_t length);
// A new accessor pair: two unset slots in a slot map, class kind 2, no prototype.
ZOObjectBase* JS_NewAccessorPair();
// An accessor pair of a built-in variable's getter and setter (either may be null: its slot
// stays unset).
ZOObjectBase* JS_CreateAccessorObject(BuiltInGetter getter, BuiltInSetter setter);
// An accessor pair of two native functions (both slots filled, neither with "[[Construct]]").
ZOObjectBase* JS_CreateCppAccessorObject(TRoutine getter, TRoutine setter);
