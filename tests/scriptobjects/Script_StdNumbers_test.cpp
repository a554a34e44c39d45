// Number, Math and Boolean: number texts (radix digits, three-digit exponents), the special cases
// of pow and round, Math.random on the program's C generator, and the Boolean wrapper.
#include "Script_TestSupport.h"

#include "core/Support_RuntimeRandom.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace {

using script_test::B;
using script_test::G;
using script_test::Held;
using script_test::JsArg;
using script_test::kNull;
using script_test::kUndefined;
using script_test::N;
using script_test::S;
using script_test::ScriptTest;

using ScriptStdNumbers = ScriptTest;

// One table row: call member on receiver with arguments and compare the shown result with
// expected. A thrown error is expected as text too, in the form "throws RangeError: message", so
// failing calls sit in the same tables as working ones.
struct ScriptStdNumbers_Row {
    JsArg receiver;
    const char* member;
    std::vector<JsArg> arguments;
    const char* expected;
};

// CallMember gets its arguments as a braced list, whose length is fixed where it is written, so
// each argument count needs its own branch. The last branch reads a[0] to a[2] and nothing beyond:
// a row may hold at most three arguments, and a fourth would be dropped without an error.
std::string ScriptStdNumbers_Call(const ScriptStdNumbers_Row& row) {
    const std::vector<JsArg>& a = row.arguments;
    switch (a.size()) {
    case 0:
        return ScriptTest::CallMember(row.receiver, row.member, {});
    case 1:
        return ScriptTest::CallMember(row.receiver, row.member, {a[0]});
    case 2:
        return ScriptTest::CallMember(row.receiver, row.member, {a[0], a[1]});
    default:
        return ScriptTest::CallMember(row.receiver, row.member, {a[0], a[1], a[2]});
    }
}

// Uses EXPECT and not ASSERT, so a failing row is reported and the rows after it still run. The
// joined argument text serves the failure message alone; std::to_string prints six decimals, so an
// argument of 1e-7 appears there as 0.000000.
void ScriptStdNumbers_RunRows(const std::vector<ScriptStdNumbers_Row>& rows) {
    for (const ScriptStdNumbers_Row& row : rows) {
        std::string arguments;
        for (const JsArg& arg : row.arguments)
            arguments += (arg.text != nullptr ? arg.text : std::to_string(arg.number)) + " ";
        EXPECT_EQ(ScriptStdNumbers_Call(row), row.expected) << row.member << "(" << arguments << ")";
    }
}

constexpr double kInfinity = INFINITY;

} // namespace

TEST_F(ScriptStdNumbers, NumberTextsInRadixesFixedExponentialAndPrecision) {
    // The radix counts only when it is the sole argument: 255 with (16) gives "ff", with (16, 1)
    // it gives "255". In toPrecision the minus sign uses up one of the places, so 123 with 5 gives
    // "123.00" but -123 gives "-123.0". Exponents from toExponential and toPrecision have three
    // digits, while toFixed falls back to the plain number text from 1e21 on, with "1e+21".
    ScriptStdNumbers_RunRows({
        {N(255), "toString", {N(16)}, "ff"},
        {N(255), "toString", {N(2)}, "11111111"},
        {N(-2.5), "toString", {N(2)}, "-10.1"},
        {N(-0.5), "toString", {N(2)}, "-0.1"},
        {N(0.5), "toString", {N(2)}, "0.1"},
        {N(NAN), "toString", {N(2)}, "NaN"},
        {N(-kInfinity), "toString", {N(2)}, "-Infinity"},
        {N(0), "toString", {N(36)}, "0"},
        {N(35), "toString", {N(36)}, "z"},
        {N(255), "toString", {N(10)}, "255"},
        {N(255), "toString", {kUndefined}, "255"},
        {N(255), "toString", {N(16), N(1)}, "255"},
        {N(255),
         "toString",
         {N(1)},
         "throws RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive."},
        {N(255),
         "toString",
         {N(37)},
         "throws RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive."},
        {N(1e21), "toFixed", {N(2)}, "1e+21"},
        {N(-1e21), "toFixed", {N(2)}, "-1e+21"},
        {N(1.005),
         "toFixed",
         {N(21)},
         "throws RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20"},
        {N(123.456), "toFixed", {N(0)}, "123"},
        {N(123.456), "toFixed", {}, "123"},
        {N(2.5), "toFixed", {N(1)}, "2.5"},
        {N(NAN), "toFixed", {N(2)}, "NaN"},
        {N(123.456), "toExponential", {}, "1.23456e+002"},
        {N(1500), "toExponential", {N(5)}, "1.50000e+003"},
        {N(1e-7), "toExponential", {N(1)}, "1.0e-007"},
        {N(1e300), "toExponential", {N(0)}, "1e+300"},
        {N(1),
         "toExponential",
         {N(21)},
         "throws RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20"},
        {N(123), "toPrecision", {N(5)}, "123.00"},
        {N(-123), "toPrecision", {N(5)}, "-123.0"},
        {N(123), "toPrecision", {N(1)}, "1e+002"},
        {N(0.000123), "toPrecision", {N(2)}, "0.00012"},
        {N(123), "toPrecision", {kUndefined}, "123"},
        {N(123),
         "toPrecision",
         {N(0)},
         "throws RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20"},
        {N(1.5), "toLocaleString", {}, "1.5"},
        {N(1.5), "valueOf", {}, "1.5"},
        {G("Number.prototype"), "toString", {}, "0"},
        {G("Math"), "toString", {}, "[object Math]"},
    });
}

TEST_F(ScriptStdNumbers, TheNumberCallConstructAndClassChecks) {
    // Called as a function on the global object, Number gives 0 both without an argument and for
    // null; text is read with the blanks around it ignored, and text that is no number gives NaN.
    ScriptStdNumbers_RunRows({
        {G("global"), "Number", {}, "0"},
        {G("global"), "Number", {S("x")}, "NaN"},
        {G("global"), "Number", {S(" 12 ")}, "12"},
        {G("global"), "Number", {kNull}, "0"},
    });
    Held bare(NewObject());
    // Cut off from Object.prototype, the object finds neither valueOf nor toString, so its
    // conversion to a number has nothing to call and must throw.
    JS_ObjectOf(bare.v)->m_prototype = nullptr;
    // Holds the global object, not Number: the call below looks "Number" up as a member of it.
    Held number(MakeValue(G("global")));
    EXPECT_EQ(CallMemberOf(number.v, "Number", {bare.v}), "throws TypeError: Could not convert to a number");
    Held text(make_string("abc"));
    Held stringObject(make_undefined());
    ASSERT_EQ(F_JS_ToObject(stringObject.v, text.v), 0);
    // Number's toString is fetched from its prototype and called with the String object as this. A
    // lookup on the String object itself would not reach this function, and its class check would
    // go untested.
    Held toStringMember(MakeValue(G("Number.prototype.toString")));
    Held result(make_undefined());
    // Clears what earlier calls left behind, so that the text read after the call belongs to this
    // call.
    JS_ResetExceptions();
    JS_Call(JS_ObjectOf(stringObject.v), result.v, JS_ObjectOf(toStringMember.v), 0, nullptr);
    EXPECT_EQ(ExceptionText(),
              "TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.");
    // toFixed reads any "[[PrimitiveValue]]" (a String object's too) and refuses an object without.
    Held toFixed(MakeValue(G("Number.prototype.toFixed")));
    Held two(make_real(2));
    Held numeric(make_string("1.5"));
    ASSERT_EQ(F_JS_ToObject(stringObject.v, numeric.v), 0);
    JS_ResetExceptions();
    // "1.5" inside a String object is converted to a number first and then printed with two
    // digits, hence "1.50".
    JS_Call(JS_ObjectOf(stringObject.v), result.v, JS_ObjectOf(toFixed.v), 1, &two.v);
    EXPECT_EQ(Text(result.v), "1.50");
    Held plain(NewObject());
    // A plain object does not inherit these members, and CallMemberOf reports that with its own
    // marker text instead of an exception. To reach the check inside toPrecision, the function is
    // therefore taken from Number.prototype below.
    for (const char* member : {"toFixed", "toExponential", "toPrecision"})
        EXPECT_EQ(CallMemberOf(plain.v, member, {}), std::string("<no member ") + member + ">");
    Held toPrecision(MakeValue(G("Number.prototype.toPrecision")));
    JS_ResetExceptions();
    JS_Call(JS_ObjectOf(plain.v), result.v, JS_ObjectOf(toPrecision.v), 1, &two.v);
    EXPECT_EQ(ExceptionText(), "TypeError: NoMessage");
}

TEST_F(ScriptStdNumbers, ConstantsHaveTheirExactBitsAndStayPut) {
    Held number(MakeValue(G("Number")));
    // The values are compared by their bits because NaN is unequal to itself: a comparison as
    // doubles would fail for that row even with the right value.
    const struct {
        const char* name;
        uint64_t bits;
    } constants[] = {{"MAX_VALUE", 0x7FEFFFFFFFFFFFFFull},
                     {"MIN_VALUE", 0x0000000000000001ull},
                     {"NaN", 0x7FFFFFFFFFFFFFFFull},
                     {"NEGATIVE_INFINITY", 0xFFF0000000000000ull},
                     {"POSITIVE_INFINITY", 0x7FF0000000000000ull}};
    for (const auto& constant : constants) {
        Held value(Property(number.v, constant.name));
        EXPECT_EQ(std::bit_cast<uint64_t>(value.v.real), constant.bits) << constant.name;
        // The write must change nothing: the property is read again afterwards and has to show the
        // same bits, not those of 1.
        Put(number.v, constant.name, make_real(1));
        Held after(Property(number.v, constant.name));
        EXPECT_EQ(std::bit_cast<uint64_t>(after.v.real), constant.bits) << constant.name << " is read-only";
        Held deleted(make_undefined());
        JS_Object_Delete(JS_ObjectOf(number.v), deleted.v, constant.name, false);
        // The kind is checked before the value, since a real 0 and a boolean false both hold 0 in
        // the real field.
        EXPECT_EQ(RValue_Kind(deleted.v), VALUE_BOOL);
        EXPECT_EQ(deleted.v.real, 0) << constant.name << " is permanent";
    }
    // The constructor links straight to Object.prototype, without Function.prototype in between.
    EXPECT_EQ(JS_ObjectOf(number.v)->m_prototype, g_JSObjectPrototype) << "the constructor's own prototype";
    Held mathPi(MakeValue(G("Math.PI")));
    Held math(MakeValue(G("Math")));
    Put(math.v, "PI", make_real(3));
    Held piAfter(MakeValue(G("Math.PI")));
    EXPECT_EQ(piAfter.v.real, M_PI);
    EXPECT_EQ(mathPi.v.real, 3.141592653589793);
}

TEST_F(ScriptStdNumbers, RadixTextStopsAtItsBuffer) {
    // 0.1 has no end in radix 3: the digits stop at the 1280-byte buffer.
    const std::string text = CallMember(N(0.1), "toString", {N(3)});
    // 1279 is the buffer size less one byte for the end of the text.
    EXPECT_LE(text.size(), 1279u);
    // By hand: 0.1 * 3 = 0.3 gives digit 0, 0.3 * 3 = 0.9 gives 0, 0.9 * 3 = 2.7 gives 2, so the
    // text begins with "0.002".
    EXPECT_EQ(text.compare(0, 4, "0.00"), 0) << text.substr(0, 20);
    // The largest double lies just below 2 to the power 1024, so its whole part needs 1024 binary
    // digits and it has no fraction.
    const std::string huge = CallMember(N(-1.7976931348623157e308), "toString", {N(2)});
    EXPECT_EQ(huge.size(), 1025u) << "a sign and 1024 binary digits";
}

TEST_F(ScriptStdNumbers, MathFunctionsAndTheirSpecialCases) {
    // round takes halves to the even neighbour (2.5 to 2, 3.5 to 4) and ends in a 32-bit integer:
    // 3e9 and NaN both come out as -2147483648. pow differs from the C function in giving NaN for
    // 1 to the power of infinity. A negative base with exponent 3 works, but 2147483648, one past
    // the largest 32-bit integer, gives NaN. max and min without arguments give the infinity that
    // any number would replace.
    ScriptStdNumbers_RunRows({
        {G("Math"), "max", {}, "-Infinity"},
        {G("Math"), "min", {}, "Infinity"},
        {G("Math"), "max", {N(1), N(NAN), N(3)}, "NaN"},
        {G("Math"), "max", {N(1), S("7"), N(3)}, "7"},
        {G("Math"), "min", {N(4), N(-2), N(3)}, "-2"},
        {G("Math"), "pow", {N(NAN), N(0)}, "1"},
        {G("Math"), "pow", {N(1), N(kInfinity)}, "NaN"},
        {G("Math"), "pow", {N(-8), N(1.0 / 3)}, "NaN"},
        {G("Math"), "pow", {N(-2), N(3)}, "-8"},
        {G("Math"), "pow", {N(-2), N(2147483648.0)}, "NaN"},
        {G("Math"), "pow", {N(2), N(10)}, "1024"},
        {G("Math"), "pow", {N(0.5), N(-kInfinity)}, "Infinity"},
        {G("Math"), "pow", {N(2), N(-kInfinity)}, "0"},
        {G("Math"), "pow", {N(-kInfinity), N(3)}, "-Infinity"},
        {G("Math"), "pow", {N(-kInfinity), N(2)}, "Infinity"},
        {G("Math"), "pow", {N(-0.0), N(-3)}, "-Infinity"},
        {G("Math"), "pow", {N(0), N(-1)}, "Infinity"},
        {G("Math"), "pow", {N(2)}, "NaN"},
        {G("Math"), "round", {N(2.5)}, "2"},
        {G("Math"), "round", {N(3.5)}, "4"},
        {G("Math"), "round", {N(-2.5)}, "-2"},
        {G("Math"), "round", {N(0.5)}, "0"},
        {G("Math"), "round", {N(1.5)}, "2"},
        {G("Math"), "round", {N(3e9)}, "-2147483648"},
        {G("Math"), "round", {N(NAN)}, "-2147483648"},
        {G("Math"), "abs", {N(-3)}, "3"},
        {G("Math"), "abs", {}, "NaN"},
        {G("Math"), "floor", {S("2.7")}, "2"},
        {G("Math"), "ceil", {N(2.1)}, "3"},
        {G("Math"), "sqrt", {N(16)}, "4"},
        {G("Math"), "atan2", {N(0), N(-1)}, "3.141592653589793"},
        {G("Math"), "atan2", {N(1)}, "NaN"},
    });
    Held bare(NewObject());
    JS_ObjectOf(bare.v)->m_prototype = nullptr;
    Held math(MakeValue(G("Math")));
    // The object has no prototype and cannot become a number, so the error of the conversion has
    // to come out of the Math function instead of a NaN.
    for (const char* member : {"abs", "floor", "max", "round"})
        EXPECT_EQ(CallMemberOf(math.v, member, {bare.v}), "throws TypeError: NoMessage") << member;
    Held two(make_real(2));
    // The first argument is good here, which shows that a failure in converting the second one is
    // passed on as well.
    EXPECT_EQ(CallMemberOf(math.v, "pow", {two.v, bare.v}), "throws TypeError: NoMessage");
    // length is 0 for these functions whether or not they take arguments, so it says nothing about
    // how many they use.
    for (const char* name : {"abs", "max", "random", "tan"}) {
        Held function(Property(math.v, name));
        Held length(Property(function.v, "length"));
        EXPECT_EQ(length.v.real, 0) << name;
    }
}

TEST_F(ScriptStdNumbers, RandomDrawsFromTheProgramsSeededGenerator) {
    RuntimeRandom_Seed(RUNTIME_RANDOM_GAME_SEED);
    Held math(MakeValue(G("Math")));
    // The draws the seed must produce, in this order. Each result is the draw divided by 32767:
    // 15734 / 32767 = 0.48017822809533983. One more draw from the generator between the seeding
    // and this loop would shift the whole list.
    for (int drawn : {15734, 17252, 2291, 16046, 9465}) {
        Held value(make_undefined());
        Held random(Property(math.v, "random"));
        JS_Call(JS_ObjectOf(math.v), value.v, JS_ObjectOf(random.v), 0, nullptr);
        EXPECT_EQ(value.v.real, drawn / 32767.0) << drawn;
    }
    // Seeding again restarts the sequence, so the first draw is 15734 once more, this time checked
    // as text.
    RuntimeRandom_Seed(RUNTIME_RANDOM_GAME_SEED);
    EXPECT_EQ(CallMember(G("Math"), "random", {}), "0.48017822809533983");
    // The generator's state outlives this test, so it is left at a fixed seed and not somewhere
    // within the sequence.
    RuntimeRandom_Seed(1);
}

TEST_F(ScriptStdNumbers, BooleanCallWrapperAndClassChecks) {
    // Text is true when it is not empty, so "0" gives true while the number 0 gives false.
    // Boolean.prototype answers its own methods as a Boolean holding false.
    ScriptStdNumbers_RunRows({
        {G("global"), "Boolean", {}, "false"},
        {G("global"), "Boolean", {S("0")}, "true"},
        {G("global"), "Boolean", {N(0)}, "false"},
        {G("global"), "Boolean", {N(NAN)}, "false"},
        {G("Boolean.prototype"), "toString", {}, "false"},
        {G("Boolean.prototype"), "valueOf", {}, "false"},
        {B(true), "toString", {}, "true"},
    });
    Held constructor(MakeValue(G("Boolean")));
    // What "new Boolean" runs is kept as an internal pointer on the constructor. Calling it
    // directly makes the wrapper object, where the plain calls above give a primitive.
    auto construct = reinterpret_cast<TRoutine>(JS_InternalPointer(JS_ObjectOf(constructor.v), JS_INTERNAL_CONSTRUCT));
    ASSERT_NE(construct, nullptr);
    Held wrapped(make_undefined());
    Held falseValue(make_bool(false));
    construct(wrapped.v, nullptr, nullptr, 1, &falseValue.v);
    ASSERT_NE(JS_ObjectOf(wrapped.v), nullptr);
    EXPECT_TRUE(JS_ToBoolean(wrapped.v)) << "an object is true in a condition";
    EXPECT_EQ(CallMemberOf(wrapped.v, "valueOf", {}), "false");
    Held valueOf(make_undefined());
    Held valueOfMember(Property(wrapped.v, "valueOf"));
    // CallMemberOf yields text, which cannot tell the boolean false from the string "false"; this
    // second call keeps the value so that its kind can be checked.
    JS_Call(JS_ObjectOf(wrapped.v), valueOf.v, JS_ObjectOf(valueOfMember.v), 0, nullptr);
    EXPECT_EQ(RValue_Kind(valueOf.v), VALUE_BOOL);
    EXPECT_EQ(CallMemberOf(wrapped.v, "toString", {}), "false");
    // The wrapper's own toString is Boolean's, so the class name has to be read through the
    // function borrowed from Object.prototype.
    Held objectToString(MakeValue(G("Object.prototype.toString")));
    Held text(make_undefined());
    JS_Call(JS_ObjectOf(wrapped.v), text.v, JS_ObjectOf(objectToString.v), 0, nullptr);
    EXPECT_EQ(Text(text.v), "[object Boolean]");
    Held booleanValueOf(MakeValue(G("Boolean.prototype.valueOf")));
    Held booleanToString(MakeValue(G("Boolean.prototype.toString")));
    Held numberObject(make_undefined());
    // A Number object holding 1 has a primitive and would count as true, yet both Boolean methods
    // must refuse it: they go by class and not by value.
    ASSERT_EQ(F_JS_ToObject(numberObject.v, make_real(1)), 0);
    JS_ResetExceptions();
    JS_Call(JS_ObjectOf(numberObject.v), text.v, JS_ObjectOf(booleanValueOf.v), 0, nullptr);
    EXPECT_EQ(ExceptionText(), "TypeError: Boolean.valueOf : object is not a Boolean");
    JS_ResetExceptions();
    JS_Call(JS_ObjectOf(numberObject.v), text.v, JS_ObjectOf(booleanToString.v), 0, nullptr);
    EXPECT_EQ(ExceptionText(), "TypeError: Boolean.toString : object is not a Boolean");
    // A Boolean object without its primitive.
    CVariableListNode* primitive = JS_FindNode(JS_ObjectOf(wrapped.v), JS_INTERNAL_PRIMITIVE);
    ASSERT_NE(primitive, nullptr);
    // The object stays a Boolean, so it passes the class check and toString answers with a
    // fallback text instead of throwing. This must stay the last step, since the wrapper has lost
    // its value afterwards.
    JS_ObjectOf(wrapped.v)->Variables()->Remove(primitive);
    EXPECT_EQ(CallMemberOf(wrapped.v, "toString", {}), "unknown-bool");
}
