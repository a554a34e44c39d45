// Objects, properties and their internal methods: construction, has-instance, accessor pairs,
// own and inherited reads, can-put and put, define, delete and descriptor objects.
#include "Script_TestSupport.h"
#include "support/Shader_Sources.h"

#include "core/Function_Table.h"
#include "core/Variable_Global.h"
#include "gfx/GR_Shader.h"
#include "load/Game_ResourceObject.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// Exercises the script library's object model: prototype links, accessor pairs, attribute bits,
// and the rules for putting, defining and deleting. Most tests build objects with the fixture's
// helpers, hold them in Held, change them through the JS_ functions, then inspect the raw cell,
// slot or named node as well as the value a read gives back. A read runs a getter, while looking
// at the cell shows the pair itself, so accessor tests need both views. The native setter reports
// through two file-level variables, which a test must reset before it counts calls.
class ScriptObjects : public ScriptTest {};

// The setter only ever adds to this count, so a test that compares it with a fixed number has to
// zero it first.
int s_objectsSetterCalls = 0;
double s_objectsSetterValue = 0;

BUILTIN_ROUTINE(ScriptObjects_Getter) {
    // The result may already hold a value, so it is released before being overwritten.
    RValue_Free(result);
    result = make_real(42);
}
BUILTIN_ROUTINE(ScriptObjects_Setter) {
    ++s_objectsSetterCalls;
    // A call without arguments records -1, which differs both from the initial 0 and from the
    // values the tests put.
    s_objectsSetterValue = argc >= 1 ? args[0].real : -1;
}

// An accessor pair of native functions; a null routine leaves its slot unset.
RValue ScriptObjects_Pair(TRoutine getter, TRoutine setter) {
    // Slot 0 is the getter and slot 1 the setter. Both start as VALUE_UNSET, so a half that is not
    // given needs no further work.
    ZOObjectBase* pair = ZOObjectBase_Create(2, VALUE_UNSET, false);
    pair->m_objectKind = JS_CLASS_KIND_ACCESSOR;
    // The function is stored under the kind VALUE_ACCESSOR, the same kind the library's own
    // JS_CreateAccessorObject leaves in a filled half.
    if (getter != nullptr) *pair->GetSlotRef(0) = make_object_value(VALUE_ACCESSOR, JS_NewNativeFunction(getter, 0));
    if (setter != nullptr) *pair->GetSlotRef(1) = make_object_value(VALUE_ACCESSOR, JS_NewNativeFunction(setter, 1));
    return JS_ObjectValue(pair);
}

// Attributes travel in the flags of a value, so this is how a test writes a descriptor: the value
// 2 with JS_ATTR_ENUMERABLE asks for an enumerable property holding 2 that is neither writable nor
// configurable. The bits replace the old flags and are not merged with them.
RValue ScriptObjects_WithBits(const RValue& value, uint32_t bits) {
    RValue copy = value;
    copy.flags = bits;
    return copy;
}

} // namespace

TEST_F(ScriptObjects, APlainObjectHasItsClassPrototypeAndInternalMethods) {
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    EXPECT_STREQ(o->m_className, "Object");
    EXPECT_EQ(o->m_prototype, g_JSObjectPrototype);
    EXPECT_TRUE(o->IsExtensible());
    EXPECT_EQ(JS_OwnPropertyFunctionOf(o), &JS_Object_GetOwnProperty);
    // Delete and define are kept as raw pointers in the object's own named list. Their flags must
    // be 0: with the enumerable bit set they would count as enumerable properties of the object.
    for (const char* name : {JS_INTERNAL_DELETE, JS_INTERNAL_DEFINE}) {
        const CVariableListNode* node = JS_FindNode(o, name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->value.kind, VALUE_PTR);
        EXPECT_EQ(node->value.flags, 0u);
    }
    EXPECT_GE(o->SlotCount(), 2);
}

TEST_F(ScriptObjects, HasInstanceComparesThePrototypesOfTheValueNotTheValue) {
    Held constructor(Function(&ScriptObjects_Getter));
    ZOObjectBase* function = JS_ObjectOf(constructor.v);
    // This has to run before the prototype slot is read, since it is what gives the bare native
    // function a prototype object.
    JS_GiveFunctionPrototype(function);
    ZOObjectBase* prototype = JS_ObjectOf(*function->GetSlotRef(JS_SLOT_PROTOTYPE));
    Held instance(NewObject());
    JS_ObjectOf(instance.v)->m_prototype = prototype;
    Held grandchild(NewObject());
    // The chain is now grandchild, instance, prototype, so a match for the grandchild needs a
    // second step up.
    JS_ObjectOf(grandchild.v)->m_prototype = JS_ObjectOf(instance.v);
    Held prototypeValue(JS_ObjectValue(prototype));
    Held stranger(NewObject());
    struct Case {
        const RValue* value;
        // The answer is a number and not a bool because there are three outcomes: 0 for no, 1 for
        // yes, and 2 when the function's prototype slot holds no object.
        int32_t expected;
    } cases[] = {{&instance.v, 1}, {&grandchild.v, 1}, {&prototypeValue.v, 0}, {&stranger.v, 0}};
    // The prototype itself answers 0 because the search starts at the value's own prototype and
    // never compares the value. The stranger's chain does not contain the function's prototype.
    for (const Case& c : cases) EXPECT_EQ(JS_HasInstance(function, c.value), c.expected);
    const RValue number = make_real(3);
    EXPECT_EQ(JS_HasInstance(function, &number), 0) << "a number is no instance whatever the function holds";
    *function->GetSlotRef(JS_SLOT_PROTOTYPE) = make_real(5);
    // With 5 in the prototype slot an object gets 2 but a number still gets 0, so the check that
    // the value is an object comes before the check of the slot.
    EXPECT_EQ(JS_HasInstance(function, &instance.v), 2);
    EXPECT_EQ(JS_HasInstance(function, &number), 0);
}

TEST_F(ScriptObjects, AccessorPairsOfBuiltInVariablesLeaveAMissingHalfUnset) {
    // The getter is a plain callback that fills its out parameter, and the library wraps it in a
    // function object. Passing nullptr for the setter must leave slot 1 unset.
    ZOObjectBase* pair = JS_CreateAccessorObject(
        [](ZOObjectBase*, int32_t, RValue& out) {
            RValue_Free(out);
            out = make_real(7);
            return true;
        },
        nullptr);
    EXPECT_EQ(pair->m_objectKind, JS_CLASS_KIND_ACCESSOR);
    EXPECT_EQ(pair->GetSlotRef(0)->kind, VALUE_ACCESSOR);
    EXPECT_EQ(pair->GetSlotRef(1)->kind, VALUE_UNSET);
    ZOObjectBase* getter = static_cast<ZOObjectBase*>(pair->GetSlotRef(0)->ptr);
    // The wrapped getter must carry the internal call and construct pointers like other function
    // objects, so it can be invoked through the ordinary call path.
    EXPECT_NE(JS_InternalPointer(getter, JS_INTERNAL_CALL_BUILTIN), nullptr);
    EXPECT_NE(JS_InternalPointer(getter, JS_INTERNAL_CONSTRUCT), nullptr);
    Held object(NewObject());
    JS_SetObjectProperty(JS_ObjectOf(object.v), "a", pair, JS_ATTR_ENUMERABLE);
    // The property holds the pair, yet the read yields 7, because reading runs the getter.
    Held read(Property(object.v, "a"));
    EXPECT_EQ(read.v.real, 7);
    // No setter: a put changes nothing and calls nothing.
    EXPECT_FALSE(JS_CanPut(JS_ObjectOf(object.v), "a"));
    Put(object.v, "a", make_real(1));
    Held again(Property(object.v, "a"));
    EXPECT_EQ(again.v.real, 7);
}

TEST_F(ScriptObjects, AWriteThroughTheVariableStoreToAPairWithoutSetterLeavesUndefined) {
    Held pair(ScriptObjects_Pair(&ScriptObjects_Getter, nullptr));
    JS_SetProperty(global, "a", pair.v, JS_ATTR_ALL);
    // The script stores 5 in the variable and reads it straight back. The read gives undefined,
    // neither the 5 nor the getter's 42.
    Held result(RunText("push.d 5\npop.v.d -11.a\npush.v -11.a\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(RValue_Kind(result.v), VALUE_UNDEFINED);
    // Variable ids start at 100000, so subtracting that gives the slot index. The slot itself must
    // hold undefined, which shows that the pair was replaced and not merely read as undefined.
    EXPECT_EQ(RValue_Kind(*global->GetSlotRef(script_test::IdOf("a") - 100000)), VALUE_UNDEFINED);
}

TEST_F(ScriptObjects, OwnAccessorsResolveAtTheOwnStepAndPutsReachTheirSetter) {
    s_objectsSetterCalls = 0;
    Held pair(ScriptObjects_Pair(&ScriptObjects_Getter, &ScriptObjects_Setter));
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    JS_SetProperty(o, "b", pair.v, JS_ATTR_ALL);
    Held own(make_undefined());
    // The own-property lookup runs the getter itself, so its caller receives 42 and never sees the
    // pair.
    JS_GetOwnProperty(o, own.v, "b");
    EXPECT_EQ(own.v.real, 42) << "the getter's result, already at the own-property step";
    EXPECT_TRUE(JS_CanPut(o, "b"));
    Put(object.v, "b", make_real(9));
    EXPECT_EQ(s_objectsSetterCalls, 1);
    EXPECT_EQ(s_objectsSetterValue, 9);
    // JS_PropertyCell returns the stored cell without running the getter. A put of 9 must go to
    // the setter and not overwrite this cell.
    EXPECT_TRUE(JS_IsAccessorPair(*JS_PropertyCell(o, "b", false))) << "the pair stays the property";
    // Inherited: the child's put calls the prototype's setter instead of defining its own.
    Held child(NewObject());
    // From here the pair is found only through the prototype link; the child has no property named
    // b.
    JS_ObjectOf(child.v)->m_prototype = o;
    EXPECT_TRUE(JS_CanPut(JS_ObjectOf(child.v), "b")) << "an inherited pair answers with the extensible bit";
    Put(child.v, "b", make_real(3));
    EXPECT_EQ(s_objectsSetterCalls, 2);
    // A null cell shows that the put stopped at the inherited setter and left no property on the
    // child that would hide the pair.
    EXPECT_EQ(JS_PropertyCell(JS_ObjectOf(child.v), "b", false), nullptr);
}

TEST_F(ScriptObjects, CanPutFollowsWritableBitsAndTheExtensibleBit) {
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    // Property a holds a value without the writable bit, while b is undefined with no bits at all.
    // The two show that an undefined value is not judged by its writable bit.
    JS_SetProperty(o, "a", make_real(1), JS_ATTR_ENUMERABLE);
    JS_SetProperty(o, "b", make_undefined(), JS_ATTR_NONE);
    EXPECT_FALSE(JS_CanPut(o, "a")) << "not writable";
    EXPECT_TRUE(JS_CanPut(o, "b")) << "an own undefined answers with the extensible bit";
    // Only the object's flag changes here, yet the answer for b turns from true to false. A name
    // that is absent everywhere, such as c, follows the same flag.
    o->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_FALSE(JS_CanPut(o, "b"));
    EXPECT_FALSE(JS_CanPut(o, "c"));
    Held child(NewObject());
    JS_ObjectOf(child.v)->m_prototype = o;
    EXPECT_FALSE(JS_CanPut(JS_ObjectOf(child.v), "a")) << "an inherited read-only property";
    // The name c is missing on both objects, so the child's own extensible bit decides, although
    // its prototype is closed to new properties.
    EXPECT_TRUE(JS_CanPut(JS_ObjectOf(child.v), "c"));
    // Strict code throws on a refused put.
    JS_Put(o, make_real(2), "a", true);
    EXPECT_EQ(ExceptionText(), "TypeError: NoMessage");
}

TEST_F(ScriptObjects, PutDefinesNewPropertiesEnumerableConfigurableAndWritable) {
    Held object(NewObject());
    Put(object.v, "c", make_real(5));
    Put(object.v, "zz", make_real(6));
    // Storage depends on the name: c has a variable id and lives in a slot, while zz goes to the
    // named list. JS_PropertyCell finds the first kind, and the attributes must be the full set in
    // both.
    const RValue* inSlot = JS_PropertyCell(JS_ObjectOf(object.v), "c", false);
    ASSERT_NE(inSlot, nullptr);
    EXPECT_EQ(inSlot->flags, JS_ATTR_ALL);
    // Addresses are compared, not values, so this proves that both lookups reach the same cell. An
    // id of 100002, for example, would mean slot 2.
    EXPECT_EQ(JS_ObjectOf(object.v)->PeekSlotRef(script_test::IdOf("c") - 100000), inSlot)
        << "an instance-variable name lives in its slot";
    ASSERT_NE(JS_FindNode(JS_ObjectOf(object.v), "zz"), nullptr) << "other names in the named list";
    EXPECT_EQ(JS_FindNode(JS_ObjectOf(object.v), "zz")->value.flags, JS_ATTR_ALL);
}

TEST_F(ScriptObjects, DefineOwnPropertyRejectsWhatTheAttributesForbid) {
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    JS_SetProperty(o, "a", make_real(1), JS_ATTR_ENUMERABLE); // fixed: neither configurable nor writable
    struct Case {
        RValue descriptor;
        bool throwFlag;
        // Result codes of a define: 1 is accepted, 0 is refused quietly, and 2 is refused with the
        // throw flag set.
        int32_t expected;
    } cases[] = {
        {ScriptObjects_WithBits(make_real(1), JS_ATTR_ENUMERABLE), false, 1}, // equal value and bits
        {ScriptObjects_WithBits(make_real(2), JS_ATTR_ENUMERABLE), false, 0}, // other value
        {ScriptObjects_WithBits(make_real(2), JS_ATTR_ENUMERABLE), true, 2},
        {ScriptObjects_WithBits(make_real(1), JS_ATTR_ALL), false, 0}, // configurable
        {ScriptObjects_WithBits(make_real(1), JS_ATTR_ENUMERABLE | JS_ATTR_WRITABLE), false, 0},
        {make_unset(), false, 1},
    };
    // The rows run in order against the same property, so a refused define must leave it untouched
    // for the next row. An unset descriptor asks for no change and is accepted.
    for (const Case& c : cases) EXPECT_EQ(JS_Object_DefineOwnProperty(o, "a", c.descriptor, c.throwFlag), c.expected);
    Held value(Property(object.v, "a"));
    // Two rows tried to store 2; the value must still be 1.
    EXPECT_EQ(value.v.real, 1);
    o->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    // A new name on a closed object is refused, and because the throw flag is true the code is 2,
    // not 0.
    EXPECT_EQ(JS_Object_DefineOwnProperty(o, "fresh", make_real(1), true), 2);
    // JS_SetProperty stores directly and does not consult the extensible bit, which is how the
    // closed object gets its b.
    JS_SetProperty(o, "b", make_real(1), JS_ATTR_ALL);
    EXPECT_EQ(JS_Object_DefineOwnProperty(o, "b", ScriptObjects_WithBits(make_real(3), JS_ATTR_ALL), false), 1)
        << "an existing property is replaced even on an object that is not extensible";
}

TEST_F(ScriptObjects, RedefiningAnAccessorByAnAccessorIsALineNotAFatalError) {
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    Held first(ScriptObjects_Pair(&ScriptObjects_Getter, nullptr));
    // The first pair has only a getter and the second only a setter, so a merge of the halves
    // would be told apart from a replacement.
    Held second(ScriptObjects_Pair(nullptr, &ScriptObjects_Setter));
    JS_SetProperty(o, "a", first.v, JS_ATTR_ALL);
    EXPECT_EQ(JS_Object_DefineOwnProperty(o, "a", ScriptObjects_WithBits(second.v, JS_ATTR_ALL), false), 1);
    // The cell points at the second pair itself: the old pair is replaced as a whole and its
    // getter is not carried over.
    EXPECT_EQ(JS_PropertyCell(o, "a", false)->ptr, second.v.ptr);
    EXPECT_NE(console->debug.text.find("a: an accessor property is redefined by another accessor"), std::string::npos);
    // The redefinition leaves a line in the debug output but must not raise the error state, so
    // the script can go on.
    EXPECT_FALSE(g_ErrorState.errorOccurred);
}

TEST_F(ScriptObjects, DeleteRemovesConfigurablePropertiesAndArrayElements) {
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    JS_SetProperty(o, "a", make_real(1), JS_ATTR_ALL);
    JS_SetProperty(o, "zz", make_real(1), JS_ATTR_ALL);
    // This one is writable but not configurable; deletion depends on the configurable bit alone.
    JS_SetProperty(o, "fixed", make_real(1), JS_ATTR_WRITABLE);
    Held answer(make_undefined());
    JS_Object_Delete(o, answer.v, "a", false);
    EXPECT_EQ(answer.v.kind, VALUE_BOOL);
    EXPECT_EQ(answer.v.real, 1);
    // Deleting leaves different traces by storage: a slot variable keeps its cell, marked unset,
    // while the node of a listed name is removed altogether. Code that tests for a null cell alone
    // would take the deleted a for present.
    EXPECT_EQ(JS_PropertyCell(o, "a", false)->kind, VALUE_UNSET);
    JS_Object_Delete(o, answer.v, "zz", false);
    EXPECT_EQ(JS_FindNode(o, "zz"), nullptr);
    JS_Object_Delete(o, answer.v, "missing", false);
    // Deleting an absent name counts as success.
    EXPECT_EQ(answer.v.real, 1);
    JS_Object_Delete(o, answer.v, "fixed", false);
    EXPECT_EQ(answer.v.real, 0);
    EXPECT_EQ(ExceptionText(), "");
    // The last argument selects strict behaviour. The answer is 0 either way, but only the strict
    // call raises the TypeError; the call before it left no exception.
    JS_Object_Delete(o, answer.v, "fixed", true);
    EXPECT_EQ(answer.v.real, 0);
    EXPECT_EQ(ExceptionText(), "TypeError: Trying to delete a non-configurable variable in a strict mode script.");

    Held array(NewArray({10, 20}));
    ZOObjectBase* a = JS_ObjectOf(array.v);
    // The array has the indices 0 and 1, so 3 is outside and answers 0, unlike a missing name on a
    // plain object.
    JS_Object_Delete(a, answer.v, "3", false);
    EXPECT_EQ(answer.v.real, 0) << "past the elements";
    JS_Object_Delete(a, answer.v, "1", false);
    EXPECT_EQ(answer.v.real, 1);
    Held element(Property(array.v, "1"));
    // The deleted element reads as undefined and not as its former 20.
    EXPECT_EQ(RValue_Kind(element.v), VALUE_UNDEFINED);
    JS_SetProperty(a, "", make_real(1), JS_ATTR_ALL);
    JS_Object_Delete(a, answer.v, "", false);
    EXPECT_EQ(answer.v.real, 1);
    EXPECT_EQ(JS_FindNode(a, ""), nullptr) << "the empty name takes the ordinary path";
}

TEST_F(ScriptObjects, DescriptorObjectsConvertBothWays) {
    Held withValueAndGet(NewObject());
    Put(withValueAndGet.v, "value", make_real(1));
    Held callable(Function(&ScriptObjects_Getter));
    Put(withValueAndGet.v, "get", callable.v);
    Held descriptor(make_undefined());
    // Here 0 means converted and 1 means refused, the reverse of the define codes. The three
    // refusals are a value together with a getter, a getter that cannot be called, and an argument
    // that is no object.
    EXPECT_EQ(JS_ToPropertyDescriptor(descriptor.v, withValueAndGet.v), 1);
    Held getFive(NewObject());
    Put(getFive.v, "get", make_real(5));
    EXPECT_EQ(JS_ToPropertyDescriptor(descriptor.v, getFive.v), 1);
    EXPECT_EQ(JS_ToPropertyDescriptor(descriptor.v, make_real(1)), 1);

    Held accessor(NewObject());
    Put(accessor.v, "get", callable.v);
    Put(accessor.v, "enumerable", make_bool(true));
    ASSERT_EQ(JS_ToPropertyDescriptor(descriptor.v, accessor.v), 0);
    ZOObjectBase* pair = JS_AccessorPairOf(descriptor.v);
    ASSERT_NE(pair, nullptr);
    // Fields the object leaves out count as false, so only the enumerable bit is set.
    EXPECT_EQ(descriptor.v.flags, JS_ATTR_ENUMERABLE);
    // The pair refers to the very function object that was given, not to a wrapper around it.
    EXPECT_EQ(pair->GetSlotRef(0)->ptr, callable.v.ptr);
    EXPECT_EQ(pair->PeekSlotRef(1), nullptr) << "no setter: unset";

    Held data(NewObject());
    Put(data.v, "value", make_real(4));
    Put(data.v, "writable", make_bool(true));
    ASSERT_EQ(JS_ToPropertyDescriptor(descriptor.v, data.v), 0);
    // A data descriptor is the plain value 4 with its attributes in the flags. It replaces the
    // accessor pair left in the same variable by the previous conversion.
    EXPECT_EQ(descriptor.v.real, 4);
    EXPECT_EQ(descriptor.v.flags, JS_ATTR_WRITABLE);

    // Back to an object: its properties in the order value, writable, enumerable, configurable.
    Held fromData(make_undefined());
    JS_FromPropertyDescriptor(fromData.v, ScriptObjects_WithBits(make_real(4), JS_ATTR_WRITABLE));
    JS_PropertyIterator iterator;
    iterator.Init(JS_ObjectOf(fromData.v), 0);
    std::vector<std::string> names;
    for (Held name(make_undefined()); iterator.Next(name.v);) names.push_back(vm_test::TextOf(name.v));
    // Sorting makes the comparison depend on which names exist and not on the order in which the
    // iterator yields them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"configurable", "enumerable", "value", "writable"}));
    Held writable(Property(fromData.v, "writable"));
    EXPECT_EQ(writable.v.kind, VALUE_BOOL);
    EXPECT_EQ(writable.v.real, 1);
    Held configurable(Property(fromData.v, "configurable"));
    // A bit that is not set still yields a property, holding false; it is not left out.
    EXPECT_EQ(configurable.v.real, 0);
    // An unset descriptor stands for no property and becomes undefined, not an empty object.
    JS_FromPropertyDescriptor(fromData.v, make_unset());
    EXPECT_EQ(RValue_Kind(fromData.v), VALUE_UNDEFINED);
}

TEST_F(ScriptObjects, GetMemberReadsArraysByIndexAndObjectsByKey) {
    Held array(NewArray({1, 2, 3}));
    Held out(make_unset());
    // An index outside the array still counts as a successful read and gives undefined; false is
    // kept for the cases further down.
    EXPECT_TRUE(JS_GetMember(array.v, make_real(-1), out.v));
    EXPECT_EQ(RValue_Kind(out.v), VALUE_UNDEFINED);
    // The fraction is dropped: 2.7 becomes index 2, which holds 3. Rounding would give index 3,
    // past the end.
    EXPECT_TRUE(JS_GetMember(array.v, make_real(2.7), out.v));
    EXPECT_EQ(out.v.real, 3);
    Held key(make_string("1"));
    // A text key that spells a number selects an element too: "1" reads index 1, which holds 2.
    EXPECT_TRUE(JS_GetMember(array.v, key.v, out.v));
    EXPECT_EQ(out.v.real, 2);
    Held object(NewObject());
    Put(object.v, "zz", make_real(8));
    Held name(make_string("zz"));
    EXPECT_TRUE(JS_GetMember(object.v, name.v, out.v));
    EXPECT_EQ(out.v.real, 8);
    Held missing(make_string("nope"));
    // A marker value: when the call returns false the output must stay as it was, so a caller may
    // keep its own default there.
    RValue untouched = make_real(99);
    EXPECT_FALSE(JS_GetMember(object.v, missing.v, untouched));
    EXPECT_EQ(untouched.real, 99);
    // A number is not turned into an object here; the read just fails.
    EXPECT_FALSE(JS_GetMember(make_real(1), key.v, untouched));
}

TEST_F(ScriptObjects, PropertySettersOfTheObjectBaseAddNothingToAnObjectThatIsNotExtensible) {
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    o->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    // One name goes to the named list and the other to a slot, so both storage paths are shown to
    // respect the extensible bit, unlike JS_SetProperty.
    o->AddRealProperty("zz", 1, JS_ATTR_ALL);
    o->AddStringProperty("a", "text", JS_ATTR_ALL);
    EXPECT_EQ(JS_FindNode(o, "zz"), nullptr);
    EXPECT_EQ(JS_PropertyCell(o, "a", false), nullptr);
}

TEST(ScriptPendingDescriptors, ClearingByModeReleasesWhatTheModeSays) {
    RValue name = make_string("a");
    {
        JS_PendingDescriptorList list;
        list.Append(name, make_real(1));
        list.Append(name, make_real(2));
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(list.head->next, list.tail);
        EXPECT_EQ(list.tail->previous, list.head);
        // The test's own reference plus one for each of the two appended entries makes 3.
        EXPECT_EQ(name.str->refCount, 3);
        // Clearing with mode 3 drops both name references, bringing the count from 3 back to 1,
        // and empties the list for reuse.
        list.Clear(3);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(name.str->refCount, 1);
        // This entry is left in place on purpose: the list goes out of scope with it, so the
        // release is up to the destructor.
        list.Append(name, make_real(3));
    }
    EXPECT_EQ(name.str->refCount, 1) << "the destructor clears with the list's own mode";
    // The name is a bare RValue and not a Held, so its last reference is given back by hand.
    RValue_Free(name);
}

TEST_F(ScriptObjects, TheResourceObjectNamesTheShadersLastOfAllKinds) {
    // A game file's shaders: two named ones around an empty slot. A script of the same name as a
    // shader gives way to it: shaders are the last kind.
    const int32_t sameName = AddScriptCode("sh_glow", "push.d 0\nret.d");
    ASSERT_GE(sameName, 0);
    gamefile::ShaderDef empty;
    // An absent entry still takes up an index, which is why sh_glow comes out as 2 and not 1.
    empty.present = false;
    std::vector<uint8_t> image;
    ASSERT_TRUE(shader_sources::LoadShaderChunk(
        {gamefile::ShaderDef::Hlsl("sh_pass", shader_sources::kPassVertex, shader_sources::kPassPixel), empty,
         gamefile::ShaderDef::Hlsl("sh_glow", shader_sources::kPassVertex, shader_sources::kTintPixel)},
        &image));
    ASSERT_EQ(Shader_Count(), 3);
    ASSERT_FALSE(Shader_Exists(1));
    // The object is created after the script and the shaders are in place, so both candidates for
    // the name sh_glow exist by then.
    JS_CreateResourceObject();
    Held resource(Property(JS_ObjectValue(global), "resource"));
    ASSERT_NE(JS_ObjectOf(resource.v), nullptr);
    struct Row {
        const char* name;
        const char* index;
    };
    for (const Row& row : {Row{"sh_pass", "0"}, Row{"sh_glow", "2"}}) {
        Held index(Property(resource.v, row.name));
        EXPECT_EQ(Text(index.v), row.index) << row.name;
        Held own(make_unset());
        JS_GetOwnProperty(JS_ObjectOf(resource.v), own.v, row.name);
        // Only the enumerable bit is set, so scripts can list the names but neither overwrite nor
        // delete them.
        EXPECT_EQ(own.v.flags, JS_ATTR_ENUMERABLE) << row.name;
    }
    Shader_FreeAll();
}
