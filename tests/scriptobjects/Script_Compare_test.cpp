// The abstract relational comparison and the abstract equality comparison.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "scriptobjects/JS_Compare.h"
#include "scriptobjects/JS_Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// Checks how script values are ordered and tested for equality, calling the comparison routines
// directly. Each routine returns a code and writes its answer through an out value; Less and Equal
// turn that pair into something a test can compare. The first two tests cover answers, from tables
// and single pairs. The last makes the conversion to a primitive fail and reads the pending
// exception, which has to be reset before the next failing call.
class ScriptCompare : public ScriptTest {
protected:
    // "1", "0" or "undefined" for x < y.
    static std::string Less(const RValue& x, const RValue& y) {
        Held out(make_unset());
        // The code is looked at before the out value: a nonzero code becomes text such as "<code
        // 1>", so a failed comparison can't pass for an answer.
        const int code = JS_RelationalCompare(out.v, x, y, true);
        if (code != 0) return "<code " + std::to_string(code) + ">";
        if (RValue_Kind(out.v) == VALUE_UNDEFINED) return "undefined";
        EXPECT_EQ(RValue_Kind(out.v), VALUE_REAL) << "the answer is a number";
        return out.v.real != 0 ? "1" : "0";
    }
    static bool Equal(const RValue& x, const RValue& y) {
        RValue out = make_undefined();
        EXPECT_EQ(JS_AbstractEquality(out, x, y), 0);
        return out.real != 0;
    }
};

BUILTIN_ROUTINE(ScriptCompare_ValueOfOne) {
    RValue_SetReal(result, 1);
}
// Used as both valueOf and toString, this leaves an object with no way to become a primitive.
BUILTIN_ROUTINE(ScriptCompare_ReturnObject) {
    RValue_Free(result);
    result = JS_ObjectValue(JS_NewPlainObject());
}

} // namespace

TEST_F(ScriptCompare, RelationalComparisonOfTextsAndNumbers) {
    Held ten(make_string("10"));
    Held nine(make_string("9"));
    Held a(make_string("a"));
    Held ab(make_string("ab"));
    Held empty(make_string(""));
    // The lead bytes EF and F0 put the replacement character before the four-byte one. Comparing
    // UTF-16 units would reverse the two, since a four-byte character starts there with a
    // surrogate, below U+FFFD.
    Held astral(make_string("\xF0\x9F\x98\x80"));
    Held replacement(make_string("\xEF\xBF\xBD"));
    struct Case {
        RValue x;
        RValue y;
        const char* expected;
    } cases[] = {
        {ten.v, nine.v, "1"},
        {make_real(10), nine.v, "0"},
        {a.v, ab.v, "1"},
        {ab.v, a.v, "0"},
        {empty.v, empty.v, "0"},
        {make_real(1), make_undefined(), "undefined"},
        {make_real(NAN), make_real(1), "undefined"},
        {make_real(-0.0), make_real(0.0), "0"},
        {make_real(-INFINITY), make_real(-INFINITY), "0"},
        {make_real(-INFINITY), make_real(5), "1"},
        {make_real(5), make_real(INFINITY), "1"},
        {replacement.v, astral.v, "1"},
        {astral.v, replacement.v, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Less(c.x, c.y), c.expected) << Text(c.x) << " < " << Text(c.y);
}

TEST_F(ScriptCompare, AbstractEqualityConvertsAcrossKinds) {
    Held one(make_string("1"));
    Held objectText(make_string("[object Object]"));
    // Null and undefined equal each other, yet neither is turned into 0 to meet a number.
    EXPECT_TRUE(Equal(make_null(), make_undefined()));
    EXPECT_FALSE(Equal(make_null(), make_real(0)));
    EXPECT_FALSE(Equal(make_undefined(), make_real(0)));
    EXPECT_TRUE(Equal(one.v, make_real(1)));
    EXPECT_TRUE(Equal(make_bool(true), make_real(1)));
    EXPECT_TRUE(Equal(make_bool(true), one.v));
    EXPECT_FALSE(Equal(make_real(NAN), make_real(NAN)));
    EXPECT_TRUE(Equal(make_real(0.0), make_real(-0.0)));
    EXPECT_FALSE(Equal(make_int32(1), make_real(1))) << "int32 takes no part";
    EXPECT_FALSE(Equal(make_int32(1), make_int32(1)));
    Held object(NewObject());
    Held valueOf(Function(&ScriptCompare_ValueOfOne));
    Put(object.v, "valueOf", valueOf.v);
    EXPECT_TRUE(Equal(object.v, make_real(1)));
    EXPECT_TRUE(Equal(one.v, object.v));
    // Two objects compare by identity, without conversion: the same object is equal to itself, and
    // a second one is not.
    EXPECT_TRUE(Equal(object.v, object.v));
    Held other(NewObject());
    EXPECT_FALSE(Equal(object.v, other.v));
}

TEST_F(ScriptCompare, ObjectsWithoutPrimitivesThrowTheirMessages) {
    Held object(NewObject());
    Held returnsObject(Function(&ScriptCompare_ReturnObject));
    Put(object.v, "valueOf", returnsObject.v);
    Put(object.v, "toString", returnsObject.v);
    RValue out = make_undefined();
    EXPECT_EQ(JS_AbstractEquality(out, make_real(1), object.v), 1);
    EXPECT_EQ(ExceptionText(), "TypeError: Failed to convert right-hand-side of == to a primitive.");
    // Clears the first exception, so the next text read belongs to the call with the object on the
    // left.
    JS_ResetExceptions();
    EXPECT_EQ(JS_AbstractEquality(out, object.v, make_real(1)), 1);
    EXPECT_EQ(ExceptionText(), "TypeError: Failed to convert left-hand-side of == to a primitive.");
    JS_ResetExceptions();
    EXPECT_EQ(Less(make_real(1), object.v), "<code 1>");
    EXPECT_EQ(ExceptionText(), "TypeError: Comparison failed to convert left argument to primitive value.")
        << "the same message whichever side failed";
}
