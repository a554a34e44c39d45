// The object model: property cells, plain and function objects, accessor pairs, construction,
// has-instance.
#include "scriptobjects/JS_Object.h"

#include "core/Function_Table.h"
#include "core/Variable_Global.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Garbage.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <string>
#include <vector>

// New objects copy these pointers when they are made, so the prototypes must be in place first;
// changing one later does not reach objects that already exist.
ZOObjectBase* g_JSObjectPrototype = nullptr;
ZOObjectBase* g_JSFunctionPrototype = nullptr;
ZOObjectBase* g_JSArrayPrototype = nullptr;

namespace {

// The list holds the addresses of the globals, not the objects, so a prototype that is replaced
// later is still marked. Being local to the function, it is built on first use and is ready even
// for a JS_AddRoot call made during static initialisation.
std::vector<ZOObjectBase**>& Roots() {
    static std::vector<ZOObjectBase**> roots = {&g_JSObjectPrototype, &g_JSFunctionPrototype, &g_JSArrayPrototype};
    return roots;
}

// The library word of a function object that calls a built-in of the function table.
constexpr int32_t kTableBuiltinWord = 0x4A53;

template <typename Function>
const void* FunctionAddress(Function function) {
    // Lets a routine be kept in a pointer property. The type is lost on the way, so whoever reads
    // it back must cast to the same signature.
    return reinterpret_cast<const void*>(function);
}

void AddHasInstance(ZOObjectBase* function) {
    JS_SetPointerProperty(function, JS_INTERNAL_HAS_INSTANCE, FunctionAddress(&JS_HasInstance));
}

// A function object's common set-up: extensible, Function.prototype, class "Function".
ZOObjectBase* NewFunctionBase() {
    ZOObjectBase* function = JS_NewObjectBase();
    function->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    function->m_prototype = g_JSFunctionPrototype;
    function->m_className = "Function";
    return function;
}

// The routine goes under JS_INTERNAL_CALL_BUILTIN, not under JS_INTERNAL_CALL_CPP as in
// JS_NewNativeFunction: what is found under the latter gets cast to TRoutine by ResolveCallable,
// and a getter or setter has another type.
ZOObjectBase* NewAccessorFunction(const void* accessor, int32_t length) {
    ZOObjectBase* function = NewFunctionBase();
    JS_SetPointerProperty(function, JS_INTERNAL_CALL_BUILTIN, accessor);
    AddHasInstance(function);
    JS_SetPointerProperty(function, JS_INTERNAL_CONSTRUCT, FunctionAddress(&JS_ConstructObject));
    JS_SetProperty(function, "length", make_real(length), JS_ATTR_NONE);
    return function;
}

// Slot 0 of a pair is the getter, slot 1 the setter. The function is stored with the kind
// VALUE_ACCESSOR, not as an ordinary object value.
void SetAccessorSlot(ZOObjectBase* pair, int32_t slot, ZOObjectBase* function) {
    RValue* cell = pair->GetSlotRef(slot);
    if (cell == nullptr) return;
    RValue_Free(*cell);
    *cell = make_object_value(VALUE_ACCESSOR, function);
}

} // namespace

// The name must not be null. Only the characters are tested, so 007 passes, and so does an empty
// name.
bool JS_IsIndexName(const char* name) {
    for (const char* p = name; *p != '\0'; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

// Null stands for a null object, a missing slot and a slot that holds something other than an
// object, so callers need a single test.
ZOObjectBase* JS_ElementStoreOf(const ZOObjectBase* object) {
    const RValue* slot = object != nullptr ? object->PeekSlotRef(JS_SLOT_ELEMENTS) : nullptr;
    return slot != nullptr && slot->kind == VALUE_OBJECT ? static_cast<ZOObjectBase*>(slot->ptr) : nullptr;
}

void JS_ReleaseIfSolelyHeld(ZOObjectBase* object) {
    // An object the collector (or an earlier release) has already let go is not registered.
    if (object == nullptr || (object->m_flags & JS_OBJECT_FLAG_SOLELY_HELD) == 0 || object->m_registryIndex < 0) return;
    // Cleared before the object is handed on, so a second release of it stops at the test above.
    object->m_flags &= ~JS_OBJECT_FLAG_SOLELY_HELD;
    // Either of the two may keep the object for later use; it is released only when both decline,
    // as releasing a kept one would leave its keeper with a dead pointer.
    if (!JS_Arguments_KeepSpare(object) && !JS_String_KeepSpare(object)) ZOObjectBase_Release(object);
}

// ---- roots -------------------------------------------------------------------------------------

void JS_AddRoot(ZOObjectBase** global) {
    // The address is kept for the rest of the run, so it must belong to a variable that lives as
    // long. Adding the same one twice has no effect.
    std::vector<ZOObjectBase**>& roots = Roots();
    if (std::find(roots.begin(), roots.end(), global) == roots.end()) roots.push_back(global);
}

void JS_MarkRoots(uint8_t* marks, int32_t length) {
    for (ZOObjectBase** root : Roots())
        if (*root != nullptr) (*root)->MarkReachable(marks, length);
}

// Nulls the globals but keeps their addresses in the list, so they count as roots again once they
// are refilled. JS_SetScriptObjectMode calls this before its collection so that the prototypes are
// no longer held from here.
void JS_ClearRoots() {
    for (ZOObjectBase** root : Roots()) *root = nullptr;
}

// ---- objects and cells ---------------------------------------------------------------------------

int32_t JS_StandardSlotCount() {
    // At least 2, even when the instance class has fewer slots: a count of 0 gives 2, a count of 5
    // stays 5.
    return std::max(2, Instance_SlotCount());
}

// Gives a bare object: no prototype, class or own-property function, and not marked extensible
// here. NewFunctionBase and JS_MakePlain build on it. The library fields have fixed uses: the
// pointer is the scope link, the hook the own-property function, and the word tells table
// built-ins and script functions apart.
ZOObjectBase* JS_NewObjectBase() {
    ZOObjectBase* object = ZOObjectBase_Create(JS_StandardSlotCount(), VALUE_UNSET, false);
    object->m_prototype = nullptr;
    object->m_libraryPointer = nullptr;
    object->m_libraryHook = nullptr;
    object->m_libraryWord = 0;
    object->m_className = nullptr;
    object->EnsureVariables();
    return object;
}

JS_OwnPropertyFunction JS_OwnPropertyFunctionOf(const ZOObjectBase* object) {
    return reinterpret_cast<JS_OwnPropertyFunction>(object->m_libraryHook);
}
void JS_SetOwnPropertyFunction(ZOObjectBase* object, JS_OwnPropertyFunction function) {
    object->m_libraryHook = reinterpret_cast<void*>(function);
}
ZOObjectBase* JS_ScopeLink(const ZOObjectBase* object) {
    return static_cast<ZOObjectBase*>(object->m_libraryPointer);
}
void JS_SetScopeLink(ZOObjectBase* object, ZOObjectBase* link) {
    object->m_libraryPointer = link;
}

CVariableListNode* JS_FindNode(const ZOObjectBase* object, const char* name) {
    if (object == nullptr) return nullptr;
    // Properties with index names may still be waiting to become nodes, and a search before that
    // would miss them. Other names skip the step and its cost. This means a lookup can change the
    // object although it is passed as const.
    if ((object->m_flags & JS_OBJECT_FLAG_INDEX_NAMES_PENDING) != 0 && name != nullptr && JS_IsIndexName(name))
        JS_MakePendingNodes(object);
    // An empty list (a new object) is not searched: the search hashes the name first.
    CVariableList* list = object->Variables();
    return list != nullptr && list->Count() > 0 ? list->Find(name) : nullptr;
}

// Looks in the slots first, then in the variable list, and adds a node only when neither has the
// name and `create` is set. The cell stays part of the object, and callers write straight through
// the pointer.
RValue* JS_PropertyCell(ZOObjectBase* object, const char* name, bool create) {
    if (object == nullptr || name == nullptr) return nullptr;
    const int32_t slot = Variable_FindSlot(object, name);
    if (slot >= 0 && slot < object->SlotCount()) return create ? object->GetSlotRef(slot) : object->PeekSlotRef(slot);
    if (CVariableListNode* node = JS_FindNode(object, name)) return &node->value;
    if (!create) return nullptr;
    CVariableList* list = object->EnsureVariables();
    CVariableListNode* node = list != nullptr ? CVariableList_NewNamedNode(name) : nullptr;
    if (node == nullptr) return nullptr;
    // A new cell reads as unset until the caller puts a value in it.
    node->value = make_unset();
    list->Add(node);
    return &node->value;
}

// A raw write: neither the cell's present attributes nor the extensible flag is consulted, and the
// old attributes are replaced. That suits set-up code, which must be able to fill read-only and
// internal properties.
void JS_SetProperty(ZOObjectBase* object, const char* name, const RValue& value, uint32_t attributes) {
    RValue* cell = JS_PropertyCell(object, name, true);
    if (cell == nullptr) return;
    RValue_Assign(*cell, value);
    cell->flags = attributes;
}

void JS_SetPointerProperty(ZOObjectBase* object, const char* name, const void* pointer) {
    JS_SetProperty(object, name, make_ptr(const_cast<void*>(pointer)), JS_ATTR_NONE);
}

void JS_SetObjectProperty(ZOObjectBase* object, const char* name, ZOObjectBase* value, uint32_t attributes) {
    RValue held = JS_ObjectValue(value);
    // The cell is assigned from the temporary, which is then freed here; the caller has nothing to
    // let go.
    JS_SetProperty(object, name, held, attributes);
    RValue_Free(held);
}

void* JS_InternalPointer(const ZOObjectBase* object, const char* name) {
    const CVariableListNode* node = JS_FindNode(object, name);
    // The kind is tested so that a value of another kind under the same name is not taken for an
    // address.
    return node != nullptr && node->value.kind == VALUE_PTR ? node->value.ptr : nullptr;
}

// Own-property lookup goes into the hook field, while delete and define are pointer properties
// found by name. The prototype is read now, so an object made while g_JSObjectPrototype is still
// null keeps a null link.
void JS_MakePlain(ZOObjectBase* object) {
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_prototype = g_JSObjectPrototype;
    object->m_className = "Object";
    JS_SetOwnPropertyFunction(object, &JS_Object_GetOwnProperty);
    JS_SetPointerProperty(object, JS_INTERNAL_DELETE, FunctionAddress(&JS_Object_Delete));
    JS_SetPointerProperty(object, JS_INTERNAL_DEFINE, FunctionAddress(&JS_Object_DefineOwnProperty));
}

ZOObjectBase* JS_NewPlainObject() {
    ZOObjectBase* object = JS_NewObjectBase();
    JS_MakePlain(object);
    return object;
}

ZOObjectBase* JS_NewNativeFunction(TRoutine call, int32_t length) {
    ZOObjectBase* function = NewFunctionBase();
    JS_SetPointerProperty(function, JS_INTERNAL_CALL_CPP, FunctionAddress(call));
    AddHasInstance(function);
    JS_SetProperty(function, "length", make_real(length), JS_ATTR_NONE);
    return function;
}

// Ties the two objects together: the prototype's constructor property names the function, and the
// function's prototype slot holds the prototype. They refer to each other, so neither can be let
// go by counting references alone; that is left to the collector's marking.
void JS_GiveFunctionPrototype(ZOObjectBase* function) {
    ZOObjectBase* prototype = JS_NewObjectBase();
    prototype->m_prototype = g_JSObjectPrototype;
    JS_SetObjectProperty(prototype, "constructor", function, JS_ATTR_HIDDEN);
    RValue* slot = function->GetSlotRef(JS_SLOT_PROTOTYPE);
    if (slot == nullptr) return;
    RValue_Free(*slot);
    *slot = JS_ObjectValue(prototype);
    // Set after the value, because the assignment above replaces the whole cell, flags included.
    slot->flags = JS_ATTR_HIDDEN;
}

// Differs from a plain native function only by the mark in the library word. ResolveCallable looks
// for that mark and then takes the argument count from the function's registered length.
ZOObjectBase* JS_NewTableBuiltinFunction(TRoutine call, int32_t length) {
    ZOObjectBase* function = JS_NewNativeFunction(call, length);
    function->m_libraryWord = kTableBuiltinWord;
    return function;
}

bool JS_IsTableBuiltinFunction(const ZOObjectBase* function) {
    return function != nullptr && function->m_libraryWord == kTableBuiltinWord;
}

// A script function keeps -(index + 2) in its library word (a negative word; the table-built-in
// mark is positive).
void JS_SetFunctionScriptIndex(ZOObjectBase* function, int32_t index) {
    // Index 0 is stored as -2 and index 5 as -7. The offset keeps the word clear of 0, which a new
    // object has, and of -1. A negative index leaves the word as it was.
    if (function != nullptr && index >= 0) function->m_libraryWord = -(index + 2);
}

int32_t JS_FunctionScriptIndex(const ZOObjectBase* function) {
    // 0, -1 and the positive mark of table built-ins all mean that there is no script index.
    // Otherwise the formula is undone: -7 gives 7 - 2 = 5.
    if (function == nullptr || function->m_libraryWord > -2) return -1;
    return -function->m_libraryWord - 2;
}

// ---- instances ------------------------------------------------------------------------------------

namespace {
// The accessor pair of each built-in variable id (null for the global ones), made on first use.
std::vector<ZOObjectBase*> s_instanceAccessors;
// A separate flag, as an empty list can also mean that there are no built-in variables.
bool s_instanceAccessorsMade = false;
} // namespace

// Gives an instance its built-in variables as accessor properties. The pairs are made once and
// shared by all instances set up here, so only the properties are made per instance; the getters
// and setters must therefore find their instance from the call, not from the pair.
void JS_SetUpInstance(ZOObjectBase* instance) {
    if (instance == nullptr) return;
    JS_SetOwnPropertyFunction(instance, &JS_Object_GetOwnProperty);
    const int32_t count = Variable_BuiltIn_Count();
    // A changed number of built-in variables throws the shared pairs away and makes them anew,
    // since the list is indexed by variable id.
    if (!s_instanceAccessorsMade || static_cast<int32_t>(s_instanceAccessors.size()) != count) {
        s_instanceAccessors.assign(static_cast<size_t>(count), nullptr);
        for (int32_t id = 0; id < count; ++id) {
            const RVariableRoutine* record = Variable_BuiltIn_Get(id);
            // A skipped id keeps its null entry, so the positions still match the ids and the loop
            // below passes over it.
            if (record == nullptr || record->name == nullptr || Variable_IsGlobalBuiltIn(record->name)) continue;
            // A variable that cannot be set passes a null setter, which leaves the pair's second
            // slot unset.
            s_instanceAccessors[static_cast<size_t>(id)] =
                JS_CreateAccessorObject(record->getter, record->canSet ? record->setter : nullptr);
        }
        s_instanceAccessorsMade = true;
    }
    for (int32_t id = 0; id < count; ++id) {
        ZOObjectBase* pair = s_instanceAccessors[static_cast<size_t>(id)];
        if (pair == nullptr) continue;
        JS_SetObjectProperty(instance, Variable_BuiltIn_Get(id)->name, pair, JS_ATTR_ENUMERABLE);
    }
}

// The list holds bare pointers the collector does not know of, so a pair that no live instance
// refers to would be let go while the next JS_SetUpInstance still used it.
void JS_MarkInstanceAccessors(uint8_t* marks, int32_t length) {
    for (ZOObjectBase* pair : s_instanceAccessors)
        if (pair != nullptr) pair->MarkReachable(marks, length);
}

// Resetting the flag makes the next JS_SetUpInstance build new pairs; the old ones are left to the
// collector.
void JS_ClearInstanceAccessors() {
    s_instanceAccessors.clear();
    s_instanceAccessorsMade = false;
}

// ---- construction and has-instance ------------------------------------------------------------

BUILTIN_ROUTINE(JS_ConstructObject) {
    RValue_Free(result);
    result = JS_ObjectValue(JS_NewPlainObject());
}

BUILTIN_ROUTINE(JS_ConstructScriptObject) {
    // Here self is the function being constructed with, not the new object.
    ZOObjectBase* function = JS_FromSelf(self);
    ZOObjectBase* object = JS_NewPlainObject();
    // The new object takes its prototype from the function's slot as it stands at this moment, in
    // place of the Object prototype that JS_NewPlainObject gave it. A later change of the slot
    // does not affect objects already made.
    const RValue* slot = function != nullptr ? function->PeekSlotRef(JS_SLOT_PROTOTYPE) : nullptr;
    object->m_prototype = slot != nullptr ? JS_ObjectOf(*slot) : nullptr;
    RValue_Free(result);
    result = JS_ObjectValue(object);
    // Only a function that carries a script has a body to run. It gets the new object as this,
    // together with the constructor's arguments.
    if (function != nullptr && JS_HasOwnNode(function, JS_INTERNAL_CALL_SCRIPT)) {
        RValue returned = make_unset();
        JS_Call(object, returned, function, argc, args);
        RValue_Free(returned);
    }
}

// Gives 1 for an instance, 0 for none and 2 when the function has no prototype object to compare
// with. The value is tested first, so a number gives 0 even against a function without a
// prototype.
int32_t JS_HasInstance(ZOObjectBase* function, const RValue* value) {
    const ZOObjectBase* object = value != nullptr ? JS_ObjectOf(*value) : nullptr;
    if (value == nullptr || RValue_Kind(*value) != VALUE_OBJECT) return 0;
    const RValue* slot = function != nullptr ? function->PeekSlotRef(JS_SLOT_PROTOTYPE) : nullptr;
    const ZOObjectBase* prototype = slot != nullptr ? JS_ObjectOf(*slot) : nullptr;
    if (prototype == nullptr) return 2;
    if (object == nullptr) return 0;
    // A chain that loops (a prototype set to one of its own descendants) ends after as many links
    // as there are objects.
    int32_t links = ObjectRegistry_Capacity() + 1;
    // Starts at the object's prototype, not at the object itself: a function's own prototype
    // object is no instance of it unless it turns up again further along the chain.
    for (const ZOObjectBase* link = object->m_prototype; link != nullptr && links-- > 0; link = link->m_prototype)
        if (link == prototype) return 1;
    return 0;
}

// ---- accessor pairs -----------------------------------------------------------------------------

ZOObjectBase* JS_NewAccessorPair() {
    // A pair is no ordinary object: it has just the getter and setter slots, both unset at first,
    // and gets its own object kind instead of a class name or prototype.
    ZOObjectBase* pair = ZOObjectBase_Create(2, VALUE_UNSET, false);
    pair->m_objectKind = JS_CLASS_KIND_ACCESSOR;
    pair->m_prototype = nullptr;
    pair->m_className = nullptr;
    pair->m_libraryHook = nullptr;
    pair->m_libraryWord = 0;
    return pair;
}

ZOObjectBase* JS_CreateNativeFunction(BuiltInGetter getter, int32_t length) {
    return NewAccessorFunction(FunctionAddress(getter), length);
}

ZOObjectBase* JS_CreateNativeFunction(BuiltInSetter setter, int32_t length) {
    return NewAccessorFunction(FunctionAddress(setter), length);
}

// A null routine leaves its slot unset, so a missing setter can be told from one that is there.
// The lengths 0 and 1 are the argument counts of a getter and a setter.
ZOObjectBase* JS_CreateAccessorObject(BuiltInGetter getter, BuiltInSetter setter) {
    ZOObjectBase* pair = JS_NewAccessorPair();
    if (getter != nullptr) SetAccessorSlot(pair, 0, JS_CreateNativeFunction(getter, 0));
    if (setter != nullptr) SetAccessorSlot(pair, 1, JS_CreateNativeFunction(setter, 1));
    return pair;
}

// Takes routines with the TRoutine signature, so the functions come from JS_NewNativeFunction and
// are called through JS_INTERNAL_CALL_CPP, unlike those of JS_CreateAccessorObject.
ZOObjectBase* JS_CreateCppAccessorObject(TRoutine getter, TRoutine setter) {
    ZOObjectBase* pair = JS_NewAccessorPair();
    SetAccessorSlot(pair, 0, JS_NewNativeFunction(getter, 0));
    SetAccessorSlot(pair, 1, JS_NewNativeFunction(setter, 0));
    return pair;
}
