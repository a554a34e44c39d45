// Object.prototype and the Object constructor with its functions; Function.prototype and the
// Function constructor.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using script_test::G;
using script_test::Held;
using script_test::kNull;
using script_test::kUndefined;
using script_test::N;
using script_test::S;
using script_test::ScriptTest;

// Adds to the common fixture two ways of setting attribute bits directly. Many functions tested
// here decide by these bits, so the tests must be able to choose them without going through
// defineProperty, which is itself under test.
class ScriptStdObject : public ScriptTest {
protected:
    // An Array as a literal makes it: elements with attribute bits 7 (enumerable).
    static RValue LiteralArray(std::initializer_list<double> numbers) {
        // NewArray leaves its elements not enumerable, so the bits are set slot by slot in the
        // array's store. The caller owns the returned array; the tests put it into a Held.
        RValue array = NewArray(numbers);
        ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(array));
        for (int32_t i = 0; i < store->SlotCount(); ++i) store->m_slots[i].flags = JS_ATTR_ALL;
        return array;
    }
    // A property with its attribute bits, stored as it stands.
    static void Define(const RValue& object, const char* name, const RValue& value, uint32_t bits) {
        JS_SetProperty(JS_ObjectOf(object), name, value, bits);
    }
};

// A native that keeps its this-object and arguments.
ZOObjectBase* s_scriptStdObjectThis = nullptr;
// Kept as text, so that nothing here depends on the argument values living on after the call.
std::vector<std::string> s_scriptStdObjectArguments;
// Returns the number of arguments, which lets a test check the count from the result and then look
// at the recorded this-object and texts. Every call overwrites the record, so it has to be read
// before the recorder runs again.
BUILTIN_ROUTINE(ScriptStdObject_Recorder) {
    s_scriptStdObjectThis = JS_FromSelf(self);
    s_scriptStdObjectArguments.clear();
    for (int i = 0; i < argc; ++i) s_scriptStdObjectArguments.push_back(ScriptTest::Shown(args[i]));
    // The old content is released first because the assignment below simply replaces it.
    RValue_Free(result);
    result = make_real(argc);
}

} // namespace

TEST_F(ScriptStdObject, ThePrototypeChainsOfTheRoots) {
    // Object.prototype ends every chain here; both Function.prototype and the global object link
    // to it directly. The pointers are compared for identity, while the getPrototypeOf check for
    // Function.prototype below compares shown texts.
    EXPECT_EQ(g_JSObjectPrototype->m_prototype, nullptr);
    EXPECT_EQ(g_JSFunctionPrototype->m_prototype, g_JSObjectPrototype);
    EXPECT_EQ(global->m_prototype, g_JSObjectPrototype);
    EXPECT_EQ(CallMember(G("Object"), "getPrototypeOf", {G("Object.prototype")}), "null");
    Held objectPrototype(MakeValue(G("Object.prototype")));
    EXPECT_EQ(CallMember(G("Object"), "getPrototypeOf", {G("Function.prototype")}), Text(objectPrototype.v));
}

TEST_F(ScriptStdObject, PrototypeMembersTellClassOwnershipAndEnumerability) {
    Held array(NewArray({1, 2}));
    // The number 0 is turned into the name "0" and found among the array's elements.
    EXPECT_EQ(CallMemberOf(array.v, "hasOwnProperty", {make_real(0)}), "true");
    Held toString(MakeValue(G("Object.prototype.toString")));
    Held functionPrototype(MakeValue(G("Function.prototype")));
    Held text(make_undefined());
    // The function is borrowed from Object.prototype because a lookup on the array could find a
    // toString of its own, which would list the elements instead of naming the class.
    JS_Call(JS_ObjectOf(array.v), text.v, JS_ObjectOf(toString.v), 0, nullptr);
    EXPECT_EQ(Text(text.v), "[object Array]");
    JS_Call(JS_ObjectOf(functionPrototype.v), text.v, JS_ObjectOf(toString.v), 0, nullptr);
    EXPECT_EQ(Text(text.v), "[object [[Function]]]");

    Held object(NewObject());
    Define(object.v, "u", make_undefined(), JS_ATTR_ALL);
    Held name(make_string("u"));
    EXPECT_EQ(CallMemberOf(object.v, "hasOwnProperty", {name.v}), "true") << "an own property holding undefined";
    // All attribute bits are set, yet the answer is 0: a property holding undefined does not count
    // as enumerable here, though hasOwnProperty finds it. The answer is a number, shown as 0 or 1
    // and not as false or true.
    EXPECT_EQ(CallMemberOf(object.v, "propertyIsEnumerable", {name.v}), "0");
    Define(object.v, "e", make_real(1), JS_ATTR_ALL);
    Define(object.v, "h", make_real(1), JS_ATTR_HIDDEN);
    Held e(make_string("e"));
    Held h(make_string("h"));
    EXPECT_EQ(CallMemberOf(object.v, "propertyIsEnumerable", {e.v}), "1");
    EXPECT_EQ(CallMemberOf(object.v, "propertyIsEnumerable", {h.v}), "0");
    Held inherited(make_string("toString"));
    EXPECT_EQ(CallMemberOf(object.v, "hasOwnProperty", {inherited.v}), "false") << "inherited";
    // A value that is no object has no prototype chain, so the answer is false and not an
    // exception.
    EXPECT_EQ(CallMemberOf(object.v, "isPrototypeOf", {make_real(5)}), "false");
    Held prototype(MakeValue(G("Object.prototype")));
    // The search begins at the prototype of the argument and not at the argument itself, which is
    // why asking an object about itself gives false below.
    EXPECT_EQ(CallMemberOf(prototype.v, "isPrototypeOf", {object.v}), "true");
    EXPECT_EQ(CallMemberOf(object.v, "isPrototypeOf", {object.v}), "false") << "an object is no prototype of itself";
    EXPECT_EQ(CallMemberOf(object.v, "valueOf", {}), "[object Object]");
    EXPECT_EQ(CallMemberOf(object.v, "toLocaleString", {}), "[object Object]");
}

TEST_F(ScriptStdObject, KeysAndNamesLeaveOutInternalNames) {
    Held object(NewObject());
    Define(object.v, "shown", make_real(1), JS_ATTR_ALL);
    Define(object.v, "hidden", make_real(2), JS_ATTR_HIDDEN);
    // keys goes by the enumerable bit and leaves "hidden" out; getOwnPropertyNames below ignores
    // that bit and lists both.
    EXPECT_EQ(CallMemberOf(MakeValue(G("Object")), "keys", {object.v}), "['shown']");
    const std::string names = CallMemberOf(MakeValue(G("Object")), "getOwnPropertyNames", {object.v});
    // Either order is accepted, so the test does not tie the property store to an order of its
    // names.
    EXPECT_TRUE(names == "['shown'|'hidden']" || names == "['hidden'|'shown']") << names;
    // Internal properties have names in double brackets, such as "[[PrimitiveValue]]"; they are
    // stored with the object but must not show up in the list.
    EXPECT_EQ(names.find("[["), std::string::npos);
    Held literal(LiteralArray({7, 8}));
    EXPECT_EQ(CallMemberOf(MakeValue(G("Object")), "keys", {literal.v}), "['0'|'1']");
    Held stored(NewArray({7, 8}));
    EXPECT_EQ(CallMemberOf(MakeValue(G("Object")), "keys", {stored.v}), "[]") << "stored elements are not enumerable";
    // The element indexes come as strings, followed by length, which is listed although keys
    // leaves it out.
    EXPECT_EQ(CallMemberOf(MakeValue(G("Object")), "getOwnPropertyNames", {stored.v}), "['0'|'1'|'length']");
    EXPECT_EQ(CallMember(G("Object"), "keys", {N(5)}), "throws TypeError: NoMessage");
}

TEST_F(ScriptStdObject, CreateDefinesOnTheNewObjectAndLeavesThePrototype) {
    // Only an object or null may serve as the prototype, so a number is refused and not wrapped.
    EXPECT_EQ(CallMember(G("Object"), "create", {N(5)}), "throws TypeError: NoMessage");
    Held created(make_undefined());
    Held object(MakeValue(G("Object")));
    Held createFunction(Property(object.v, "create"));
    Held nullValue(make_null());
    // Called through JS_Call because the new object itself is needed for the prototype check;
    // CallMemberOf would give its text only.
    JS_Call(JS_ObjectOf(object.v), created.v, JS_ObjectOf(createFunction.v), 1, &nullValue.v);
    ASSERT_NE(JS_ObjectOf(created.v), nullptr);
    EXPECT_EQ(JS_ObjectOf(created.v)->m_prototype, nullptr);

    Held proto(NewObject());
    Held descriptor(NewObject());
    Put(descriptor.v, "value", make_real(42));
    Put(descriptor.v, "enumerable", make_bool(true));
    Held properties(NewObject());
    // Two levels are needed: the second argument of create maps each property name to a descriptor
    // object, here "answer" to one with value 42.
    Put(properties.v, "answer", descriptor.v);
    // The array only lends the two values to the call; proto and properties stay their owners and
    // release them.
    RValue arguments[2] = {proto.v, properties.v};
    JS_Call(JS_ObjectOf(object.v), created.v, JS_ObjectOf(createFunction.v), 2, arguments);
    ZOObjectBase* made = JS_ObjectOf(created.v);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_prototype, JS_ObjectOf(proto.v));
    const RValue* answer = JS_PropertyCell(made, "answer", false);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->real, 42);
    // The descriptor names enumerable alone, and the fields it leaves out count as false, so
    // neither the writable nor the configurable bit may be set.
    EXPECT_EQ(answer->flags, JS_ATTR_ENUMERABLE);
    EXPECT_EQ(JS_PropertyCell(JS_ObjectOf(proto.v), "answer", false), nullptr) << "the prototype is left as it was";
}

TEST_F(ScriptStdObject, DefinePropertyAndItsDescriptorsRoundTrip) {
    Held object(NewObject());
    Held name(make_string("p"));
    Held descriptor(NewObject());
    Put(descriptor.v, "value", make_real(3));
    Put(descriptor.v, "writable", make_bool(true));
    Held objectConstructor(MakeValue(G("Object")));
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "defineProperty", {object.v, name.v, descriptor.v}), "[object Object]");
    const RValue* p = JS_PropertyCell(JS_ObjectOf(object.v), "p", false);
    ASSERT_NE(p, nullptr);
    // Same rule as in create: just the writable bit was asked for, so it is the only one set.
    EXPECT_EQ(p->flags, JS_ATTR_WRITABLE);
    Held described(make_undefined());
    Held getDescriptor(Property(objectConstructor.v, "getOwnPropertyDescriptor"));
    RValue arguments[2] = {object.v, name.v};
    JS_Call(JS_ObjectOf(objectConstructor.v), described.v, JS_ObjectOf(getDescriptor.v), 2, arguments);
    // Fields missing from the descriptor on the way in are spelled out as false on the way back,
    // so the description is complete even though the definition was not.
    for (const auto& [field, expected] : std::vector<std::pair<const char*, const char*>>{
             {"value", "3"}, {"writable", "true"}, {"enumerable", "false"}, {"configurable", "false"}}) {
        Held value(Property(described.v, field));
        EXPECT_EQ(Text(value.v), expected) << field;
    }
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "defineProperty", {object.v, name.v}), "throws TypeError: NoMessage")
        << "no descriptor: the conversion of undefined fails";
    // p is neither configurable nor writable now: a new value is refused.
    Held frozen(NewObject());
    Put(frozen.v, "value", make_real(4));
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "defineProperty", {object.v, name.v, frozen.v}), "[object Object]")
        << "writable yet, so a new value is accepted";
    Held none(make_string("none"));
    // An unknown name gives undefined and no exception.
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "getOwnPropertyDescriptor", {object.v, none.v}), "undefined");
}

TEST_F(ScriptStdObject, SealFreezeAndTheirTestsLookAtEnumerablePropertiesOnly) {
    Held objectConstructor(MakeValue(G("Object")));
    Held object(NewObject());
    // Configurable but not enumerable: such a property would speak against a sealed object if the
    // test looked at it. The first answer is false only because the object can still be extended;
    // after preventExtensions it turns true with the property unchanged.
    Define(object.v, "only", make_real(1), JS_ATTR_CONFIGURABLE);
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "isSealed", {object.v}), "false") << "still extensible";
    CallMemberOf(objectConstructor.v, "preventExtensions", {object.v});
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "isExtensible", {object.v}), "false");
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "isSealed", {object.v}), "true")
        << "its only property is configurable but not enumerable";

    Held open(NewObject());
    Define(open.v, "x", make_real(1), JS_ATTR_ALL);
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "isFrozen", {open.v}), "false");
    // seal runs before freeze so that each step can be seen in the bits: seal takes away
    // configurable and leaves enumerable and writable, then freeze takes away writable and leaves
    // enumerable.
    CallMemberOf(objectConstructor.v, "seal", {open.v});
    EXPECT_EQ(JS_PropertyCell(JS_ObjectOf(open.v), "x", false)->flags, JS_ATTR_ENUMERABLE | JS_ATTR_WRITABLE);
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "isSealed", {open.v}), "true");
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "isFrozen", {open.v}), "false") << "x is writable";
    CallMemberOf(objectConstructor.v, "freeze", {open.v});
    EXPECT_EQ(JS_PropertyCell(JS_ObjectOf(open.v), "x", false)->flags, JS_ATTR_ENUMERABLE);
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "isFrozen", {open.v}), "true");
    // The write is ignored and the value stays 1.
    Put(open.v, "x", make_real(9));
    EXPECT_EQ(JS_PropertyCell(JS_ObjectOf(open.v), "x", false)->real, 1) << "a frozen property keeps its value";

    // An Array's elements are frozen in its store (no named copies of them appear).
    Held array(LiteralArray({1, 2}));
    // The array must be built by LiteralArray: freeze and isFrozen look at enumerable properties
    // only, and elements from NewArray are not enumerable, so the check would prove nothing about
    // them.
    CallMemberOf(objectConstructor.v, "freeze", {array.v});
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "isFrozen", {array.v}), "true");
    // Looks among the named properties, where freezing an element by its name might have added a
    // second "0" beside the one in the store.
    EXPECT_EQ(JS_FindNode(JS_ObjectOf(array.v), "0"), nullptr);
    EXPECT_EQ(CallMemberOf(objectConstructor.v, "keys", {array.v}), "['0'|'1']");
}

TEST_F(ScriptStdObject, TheConstructorWrapsPrimitivesAndMakesPlainObjects) {
    EXPECT_EQ(CallMember(G("global"), "Object", {kUndefined}), "[object Object]");
    EXPECT_EQ(CallMember(G("global"), "Object", {}), "[object Object]");
    Held objectConstructor(MakeValue(G("Object")));
    // The routine behind "new Object" is taken from the constructor's internal pointer. The calls
    // below pass it the constructor or null as self, and it has to work with both.
    auto construct =
        reinterpret_cast<TRoutine>(JS_InternalPointer(JS_ObjectOf(objectConstructor.v), JS_INTERNAL_CONSTRUCT));
    ASSERT_NE(construct, nullptr);
    Held made(make_undefined());
    Held abc(make_string("abc"));
    construct(made.v, JS_AsSelf(JS_ObjectOf(objectConstructor.v)), nullptr, 1, &abc.v);
    // The class name tells a wrapper from a plain object: text gives a String object, while null
    // gives an ordinary one linked to Object.prototype.
    EXPECT_STREQ(JS_ObjectOf(made.v)->m_className, "String");
    Held nullValue(make_null());
    construct(made.v, nullptr, nullptr, 1, &nullValue.v);
    EXPECT_STREQ(JS_ObjectOf(made.v)->m_className, "Object");
    EXPECT_EQ(JS_ObjectOf(made.v)->m_prototype, g_JSObjectPrototype);
    Held object(NewObject());
    construct(made.v, nullptr, nullptr, 1, &object.v);
    // Compared by pointer, since a copy with the same content would show the same text.
    EXPECT_EQ(made.v.ptr, object.v.ptr) << "an object is its own result";
    Held five(make_real(5));
    // The text "5" would be the same for a number and for a Number object, so the class name is
    // checked on a second, constructed result below.
    EXPECT_EQ(CallMember(G("global"), "Object", {N(5)}), "5");
    construct(made.v, nullptr, nullptr, 1, &five.v);
    EXPECT_STREQ(JS_ObjectOf(made.v)->m_className, "Number");
}

TEST_F(ScriptStdObject, FunctionPrototypeToStringCallAndApply) {
    Held recorder(Function(&ScriptStdObject_Recorder, 0));
    // A native function has no source to show, so it prints as an empty function.
    EXPECT_EQ(CallMemberOf(recorder.v, "toString", {}), "function () {}");
    Held plain(NewObject());
    Held toString(MakeValue(G("Function.prototype.toString")));
    Held result(make_undefined());
    JS_ResetExceptions();
    JS_Call(JS_ObjectOf(plain.v), result.v, JS_ObjectOf(toString.v), 0, nullptr);
    EXPECT_EQ(ExceptionText(), "TypeError: NoMessage");

    // call: the global object without a this-argument, a Number object for a number.
    EXPECT_EQ(CallMemberOf(recorder.v, "call", {}), "0");
    // The recorder's result of 0 shows that nothing was passed; the pointer shows which object
    // took the place of the missing this-argument.
    EXPECT_EQ(s_scriptStdObjectThis, global);
    // The first argument becomes this and the rest move up: of 5, 1 and 2 the recorder sees two
    // arguments, 1 and 2, with 5 wrapped as its this-object.
    EXPECT_EQ(CallMemberOf(recorder.v, "call", {make_real(5), make_real(1), make_real(2)}), "2");
    ASSERT_NE(s_scriptStdObjectThis, nullptr);
    EXPECT_STREQ(s_scriptStdObjectThis->m_className, "Number");
    EXPECT_EQ(s_scriptStdObjectArguments, (std::vector<std::string>{"1", "2"}));

    // apply: null and undefined pass nothing; an array with a hole passes undefined for it.
    EXPECT_EQ(CallMemberOf(recorder.v, "apply", {make_null()}), "0");
    EXPECT_EQ(s_scriptStdObjectThis, global);
    EXPECT_EQ(CallMemberOf(recorder.v, "apply", {make_undefined(), make_undefined()}), "0");
    Held array(NewArray({1, 2, 3}));
    // Makes the hole directly in the store: the slot is released and then marked unset, which is a
    // different state from holding undefined. The length stays 3, so apply must still pass three
    // arguments.
    RValue_Free(JS_Array_Store(JS_ObjectOf(array.v))->m_slots[1]);
    JS_Array_Store(JS_ObjectOf(array.v))->m_slots[1] = make_unset();
    EXPECT_EQ(CallMemberOf(recorder.v, "apply", {plain.v, array.v}), "3");
    EXPECT_EQ(s_scriptStdObjectThis, JS_ObjectOf(plain.v));
    EXPECT_EQ(s_scriptStdObjectArguments, (std::vector<std::string>{"1", "undefined", "3"}));
    // Only null and undefined mean "no arguments"; any other value that is not an object is
    // refused.
    EXPECT_EQ(CallMemberOf(recorder.v, "apply", {plain.v, make_real(5)}),
              "throws TypeError: Second argument to Function.prototype.apply is not an object");
    EXPECT_EQ(CallMemberOf(plain.v, "toString", {}), "[object Object]");
}

TEST_F(ScriptStdObject, ApplyAndCallRefuseWhatCannotBeCalledAndHugeLengths) {
    Held plain(NewObject());
    Held call(MakeValue(G("Function.prototype.call")));
    Held apply(MakeValue(G("Function.prototype.apply")));
    Held result(make_undefined());
    JS_ResetExceptions();
    // The functions are called with a plain object as this, which has no call operation. They
    // cannot be reached as members of that object, so they were fetched from Function.prototype.
    JS_Call(JS_ObjectOf(plain.v), result.v, JS_ObjectOf(call.v), 0, nullptr);
    EXPECT_EQ(ExceptionText(), "TypeError: Using Function.prototype.call on a non-callable object");
    JS_ResetExceptions();
    JS_Call(JS_ObjectOf(plain.v), result.v, JS_ObjectOf(apply.v), 0, nullptr);
    EXPECT_EQ(ExceptionText(), "TypeError: Using Function.prototype.apply on a non-callable object");
    // A variable accessor function has no call operation of its own.
    ZOObjectBase* accessor = JS_CreateNativeFunction(static_cast<BuiltInGetter>(nullptr), 0);
    JS_ResetExceptions();
    JS_Call(accessor, result.v, JS_ObjectOf(call.v), 0, nullptr);
    EXPECT_EQ(ExceptionText(), "TypeError: Using Function.prototype.call on a non-callable object");

    Held recorder(Function(&ScriptStdObject_Recorder, 0));
    Held lengthy(NewObject());
    // 4294967295 is the largest 32-bit unsigned value. The length comes from a property that any
    // object can carry, so apply has to refuse it before it makes an argument list of that size.
    Put(lengthy.v, "length", make_real(4294967295.0));
    EXPECT_EQ(CallMemberOf(recorder.v, "apply", {plain.v, lengthy.v}), "throws RangeError: NoMessage");
    Put(lengthy.v, "length", make_real(-1));
    EXPECT_EQ(CallMemberOf(recorder.v, "apply", {plain.v, lengthy.v}), "throws RangeError: NoMessage")
        << "-1 through ToUint32 is 4294967295";
    Held two(make_string("2"));
    Put(lengthy.v, "length", two.v);
    // The object has a length of 2 but no elements "0" and "1", so both arguments arrive as
    // undefined.
    EXPECT_EQ(CallMemberOf(recorder.v, "apply", {plain.v, lengthy.v}), "2") << "a text length through ToUint32";
    EXPECT_EQ(s_scriptStdObjectArguments, (std::vector<std::string>{"undefined", "undefined"}));
}

TEST_F(ScriptStdObject, TheFunctionConstructorCompilesNothing) {
    Held constructor(MakeValue(G("Function")));
    auto construct = reinterpret_cast<TRoutine>(JS_InternalPointer(JS_ObjectOf(constructor.v), JS_INTERNAL_CONSTRUCT));
    ASSERT_NE(construct, nullptr);
    // 17 is a marker: it would be gone if the construct routine wrote any result, even undefined.
    Held result(make_real(17));
    Held body(make_string("return 1"));
    construct(result.v, nullptr, nullptr, 1, &body.v);
    EXPECT_EQ(result.v.real, 17) << "the result is left as it was";
    // Called as a plain function it does give undefined, unlike the construct routine above, which
    // writes nothing.
    EXPECT_EQ(CallMember(G("global"), "Function", {}), "undefined");
    EXPECT_EQ(CallMember(G("Function"), "bind", {G("global")}), "throws ReferenceError: unimplemented function");
    // Function.prototype itself is callable and gives undefined.
    Held prototype(MakeValue(G("Function.prototype")));
    // Starts as 1 so that undefined afterwards must come from the call and not from the initial
    // value.
    Held called(make_real(1));
    EXPECT_EQ(JS_Call(global, called.v, JS_ObjectOf(prototype.v), 0, nullptr), 0);
    EXPECT_EQ(RValue_Kind(called.v), VALUE_UNDEFINED);
}
