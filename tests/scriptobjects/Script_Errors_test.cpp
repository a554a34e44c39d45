// Error objects: the seven kinds, their constructors and prototypes, toString, and the throw
// operations.
#include "Script_TestSupport.h"

#include "scriptobjects/JS_Error.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// Builds error objects by three routes, namely the constructors on the global object, a direct
// call of JS_NewError and the throw operations, and checks their text, attributes and prototype
// chain. Thrown errors are read back through the current exception, so those tests look at
// ExceptionText after the call. The kind of an error shows in its prototype, not in its class
// name, which is "Error" for a RangeError too.
class ScriptErrors : public ScriptTest {
protected:
    // new <kind>(argument) through the constructor on the global object.
    RValue Construct(const char* kind, const RValue* argument) {
        Held constructor(make_undefined());
        // The constructor is looked up by name on the global object, as a script would find it, so
        // this also depends on the library having registered that kind.
        JS_GetValue(global, constructor.v, kind);
        RValue result = make_undefined();
        // What `new` runs is kept as an internal pointer on the constructor object, apart from its
        // ordinary properties.
        auto construct =
            reinterpret_cast<TRoutine>(JS_InternalPointer(JS_ObjectOf(constructor.v), JS_INTERNAL_CONSTRUCT));
        // The constructor passes itself as self. A null argument becomes an argument count of 0,
        // so the null pointer goes with an empty list.
        construct(result, JS_AsSelf(JS_ObjectOf(constructor.v)), nullptr, argument != nullptr ? 1 : 0,
                  const_cast<RValue*>(argument));
        return result;
    }
};

} // namespace

TEST_F(ScriptErrors, ErrorsCarryTheirMessageAndNameAsFixedProperties) {
    Held plain(Construct("Error", nullptr));
    EXPECT_EQ(Text(plain.v), "Error");
    Held message(Property(plain.v, "message"));
    EXPECT_EQ(vm_test::TextOf(message.v), "");
    // Even without an argument the error has a message cell, holding the empty string and no
    // attributes, and JS_CanPut refuses a write to it.
    const RValue* own = JS_PropertyCell(JS_ObjectOf(plain.v), "message", false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->flags, JS_ATTR_NONE);
    EXPECT_FALSE(JS_CanPut(JS_ObjectOf(plain.v), "message"));
    Held boom(make_string("boom"));
    Held called(make_undefined());
    JS_NewError(called.v, nullptr, nullptr, 1, &boom.v);
    EXPECT_EQ(Text(called.v), "Error: boom") << "calling without new gives the same shape";
    EXPECT_STREQ(JS_ObjectOf(called.v)->m_className, "Error");
}

TEST_F(ScriptErrors, EachKindChainsToErrorPrototypeAndUsesItsOwnToString) {
    Held x(make_string("x"));
    Held error(Construct("TypeError", &x.v));
    ZOObjectBase* object = JS_ObjectOf(error.v);
    ASSERT_NE(object, nullptr);
    // The chain has three steps: the kind's own prototype, the Error prototype, then the Object
    // prototype, which the kinds share.
    EXPECT_EQ(object->m_prototype, g_JSErrorPrototypes[JS_TYPE_ERROR]);
    EXPECT_EQ(object->m_prototype->m_prototype, g_JSErrorPrototypes[JS_ERROR]);
    EXPECT_EQ(object->m_prototype->m_prototype->m_prototype, g_JSObjectPrototype);
    EXPECT_EQ(Text(error.v), "TypeError: x");
    Held range(Construct("RangeError", nullptr));
    EXPECT_EQ(Text(range.v), "RangeError");
    Held prototype(JS_ObjectValue(g_JSErrorPrototypes[JS_RANGE_ERROR]));
    EXPECT_EQ(Text(prototype.v), "RangeError");
    for (const char* name : {"message", "name", "toString"})
        EXPECT_EQ(JS_PropertyCell(g_JSErrorPrototypes[JS_ERROR], name, false)->flags, JS_ATTR_NONE) << name;
    // The kinds number from 0 without gaps, so one index serves the name, the constructor and the
    // prototype table.
    for (int kind = 0; kind < JS_ERROR_KIND_COUNT; ++kind) {
        Held constructor(make_undefined());
        JS_GetValue(global, constructor.v, JS_ErrorKindName(static_cast<JSErrorKind>(kind)));
        ASSERT_NE(JS_ObjectOf(constructor.v), nullptr) << JS_ErrorKindName(static_cast<JSErrorKind>(kind));
        EXPECT_EQ(JS_ObjectOf(*JS_ObjectOf(constructor.v)->GetSlotRef(JS_SLOT_PROTOTYPE)), g_JSErrorPrototypes[kind]);
    }
}

TEST_F(ScriptErrors, ToStringOfAnotherClassIsATypeError) {
    Held object(NewObject());
    Held result(make_undefined());
    JS_Error_ToString(result.v, JS_AsSelf(JS_ObjectOf(object.v)), nullptr, 0, nullptr);
    EXPECT_EQ(ExceptionText(), "TypeError: NoMessage");
}

TEST_F(ScriptErrors, ThrowOperationsLeaveTheirErrorAsTheCurrentException) {
    JS_ThrowRangeError("Unable to resize array");
    EXPECT_EQ(ExceptionText(), "RangeError: Unable to resize array");
    EXPECT_STREQ(JS_ObjectOf(JS_CurrentException)->m_className, "Error");
    // The second throw replaces the first as the current exception; nothing is caught in between.
    JS_ThrowSyntaxError("s");
    EXPECT_EQ(ExceptionText(), "SyntaxError: s");
}

TEST_F(ScriptErrors, ANumberAsMessageIsTheStringGettersRuntimeError) {
    Held number(make_real(3));
    Held result(make_undefined());
    JS_NewError(result.v, nullptr, nullptr, 1, &number.v);
    // The wrong type is reported through the runtime's error message and not as a script
    // exception, and the call still returns a usable error object.
    EXPECT_NE(Error_LastMessage(), std::string());
    EXPECT_NE(std::string(Error_LastMessage()).find("expecting a String (ZOGS)"), std::string::npos)
        << Error_LastMessage();
    EXPECT_EQ(Text(result.v), "Error") << "the message stays empty";
}
