// Conversions: ToString and the text of numbers, ToNumber of every kind and of numeric texts,
// ToInt32, ToUint32, ToInteger, ToUint16, ToBoolean, ToPrimitive with valueOf and toString,
// ToObject, the identity test and the callable test.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "core/Value_TextToNumber.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Number.h"
#include "scriptobjects/JS_NumberToText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// Pins down the conversions between script values: to text, number, integers, boolean, primitive
// and object, plus the identity and callable tests and the radix digit helpers. Most tests run a
// table of inputs through one conversion and compare the result with a literal. Builtin routines
// installed as valueOf and toString show which method a conversion calls and what happens when it
// yields no primitive. Refusals show up as a returned code, a runtime error text or a line on the
// debug console, depending on the conversion.
class ScriptConversions : public ScriptTest {};

// The digit count 0 asks for the shortest text. A null return, which signals a refused buffer,
// becomes "<null>" so that it shows up in a failed comparison.
std::string ScriptConversions_Number(double number) {
    char buffer[256];
    return JS_DoubleToText(buffer, &number, 0, sizeof buffer) != nullptr ? buffer : "<null>";
}

// Gives the number, or -12345 when the out value is no real, a value none of the tables expects.
// The code is handed over only if asked for, and the number is read before the out value is freed.
double ScriptConversions_ToNumber(const RValue& value, int* code = nullptr) {
    RValue out = make_undefined();
    const int result = F_JS_ToNumber(out, value);
    if (code != nullptr) *code = result;
    const double number = RValue_Kind(out) == VALUE_REAL ? out.real : -12345;
    RValue_Free(out);
    return number;
}

// What result held is released before it is overwritten with the new object.
BUILTIN_ROUTINE(ScriptConversions_ReturnObject) {
    RValue_Free(result);
    result = JS_ObjectValue(JS_NewPlainObject());
}
BUILTIN_ROUTINE(ScriptConversions_ReturnSeven) {
    RValue_Free(result);
    result = make_real(7);
}
BUILTIN_ROUTINE(ScriptConversions_ReturnText) {
    RValue_SetString(result, "text");
}

} // namespace

// The choice of plain or exponent form fits a limit on the zeros to be appended: 1e21 would need
// 21 and takes an exponent, while 1.5e21 and 1.23e22 need 20 each and are written out. Negative
// zero keeps its sign here, whereas ToString below gives "0".
TEST_F(ScriptConversions, NumbersBecomeTheirShortestText) {
    const double bigPower = std::ldexp(1.0, 70);
    struct Case {
        double number;
        const char* text;
    } cases[] = {
        {-0.0, "-0"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {1.23e22, "12300000000000000000000"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {123.456, "123.456"},
        {-0.5, "-0.5"},
        {100, "100"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.1 + 0.2, "0.30000000000000004"},
        {bigPower, "1180591620717411300000"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptConversions_Number(c.number), c.text) << c.number;
    char small[12];
    const double number = 123.456;
    // The size passed is 9, not the array's 12. With a count of 0 the routine needs at least 10,
    // so it refuses.
    EXPECT_EQ(JS_DoubleToText(small, &number, 0, 9), nullptr) << "a buffer below count + 10";
    char buffer[64];
    // The comma expression runs the call for its effect and then compares the buffer. A count
    // above 0 sets the significant digits: 4 of them round 123.456 to 123.5.
    EXPECT_STREQ((JS_DoubleToText(buffer, &number, 4, sizeof buffer), buffer), "123.5");
    const double third = 1.0 / 3;
    EXPECT_STREQ((JS_DoubleToText(buffer, &third, 3, sizeof buffer), buffer), "0.333");
    // Two digits round 1180591620717411300000 to 12, and 20 zeros keep the magnitude.
    EXPECT_STREQ((JS_DoubleToText(buffer, &bigPower, 2, sizeof buffer), buffer), "1200000000000000000000");
}

TEST_F(ScriptConversions, ToStringOfEveryKind) {
    Held text(make_string("abc"));
    struct Case {
        RValue value;
        const char* expected;
    } cases[] = {
        {make_real(-0.0), "0"},
        {make_real(NAN), "NaN"},
        {make_int32(7), "7"},
        {make_int64(-12), "-12"},
        {make_undefined(), "undefined"},
        {make_null(), "null"},
        {make_bool(true), "true"},
        {make_bool(false), "false"},
        {text.v, "abc"},
        {make_real(1e21), "1e+21"},
        {make_ptr(nullptr), "[[unknown]]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.value), c.expected);
}

// Hex texts keep their low 32 bits, read as signed: 0xFFFFFFFF gives -1, and 0x100000010 loses its
// top digit and gives 16. A sign before 0x makes the text NaN, though decimals and Infinity take
// one. The letter d works as an exponent mark like e, and an exponent without digits is NaN. White
// space around the number includes the UTF-8 no-break space and line separator.
TEST_F(ScriptConversions, NumericTextsFollowTheGrammar) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"  12 ", 12},
        {"12px", nan},
        {"1e3", 1000},
        {".5", 0.5},
        {"5.", 5},
        {".", nan},
        {"0x1A", 26},
        {"0X1a", 26},
        {"0x", nan},
        {"0xG", nan},
        {"-0x10", nan},
        {"5X10", nan},
        {"Infinity", inf},
        {"+Infinity", inf},
        {" -Infinity ", -inf},
        {"infinity", nan},
        {"Infinityx", nan},
        {"1e400", inf},
        {"1d3", 1000},
        {"1D3", 1000},
        {"1e", nan},
        {"0xFFFFFFFF", -1},
        {"0x80000000", -2147483648.0},
        {"0x100000010", 16},
        {"12\xC2\xA0", 12},
        {"12\xE2\x80\xA8", 12},
        {"12a", nan},
        // A four-byte sequence cut short by the end is no white space, and is never read past.
        {"1\xF0\x9F", nan},
        {"\xF0", nan},
    };
    for (const Case& c : cases) {
        Held value(make_string(c.text));
        const double number = ScriptConversions_ToNumber(value.v);
        // NaN is unequal to itself, so an expected NaN needs its own check.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(number)) << c.text;
        else
            EXPECT_EQ(number, c.expected) << c.text;
    }
    // Kept out of the table because -0.0 == 0.0 holds, so EXPECT_EQ would accept either zero; only
    // the sign bit tells them apart.
    Held minusZero(make_string("-0"));
    EXPECT_TRUE(std::signbit(ScriptConversions_ToNumber(minusZero.v)));
}

TEST_F(ScriptConversions, ToNumberOfTheOtherKinds) {
    EXPECT_TRUE(std::isnan(ScriptConversions_ToNumber(make_undefined())));
    EXPECT_EQ(ScriptConversions_ToNumber(make_null()), 0);
    EXPECT_EQ(ScriptConversions_ToNumber(make_bool(true)), 1);
    EXPECT_EQ(ScriptConversions_ToNumber(make_int32(-4)), -4);
    // 2^40 doesn't fit in 32 bits but is exact as a double, so a cut to int32 on the way would
    // show.
    EXPECT_EQ(ScriptConversions_ToNumber(make_int64(int64_t{1} << 40)), std::ldexp(1.0, 40));
    EXPECT_TRUE(std::isnan(ScriptConversions_ToNumber(make_ptr(nullptr)))) << "no conversion: NaN";
}

// The fraction is dropped towards zero before wrapping: -1.5 becomes -1, then 4294967295 unsigned
// and 65535 in 16 bits. 70000.9 becomes 70000, and 70000 - 65536 = 4464. 1e19 and 1e20 lie beyond
// the int64 range, about 9.22e18, and are expected as 0; a plain modulo 2^32 would give 2313682944
// for 1e19.
TEST_F(ScriptConversions, IntegerConversionsWrapAndTruncate) {
    struct Case {
        double number;
        double int32;
        double uint32;
        double uint16;
    } cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0, 0},
        {4294967295.0, -1, 4294967295.0, 65535},
        {-1.5, -1, 4294967295.0, 65535},
        {1e20, 0, 0, 0},
        {1e19, 0, 0, 0},
        {4294967296.5, 0, 0, 0},
        {-1, -1, 4294967295.0, 65535},
        {NAN, 0, 0, 0},
        {INFINITY, 0, 0, 0},
        {70000.9, 70000, 70000, 4464},
    };
    for (const Case& c : cases) {
        Held out(make_undefined());
        EXPECT_EQ(JS_ToInt32(out.v, make_real(c.number)), 0);
        EXPECT_EQ(out.v.real, c.int32) << c.number;
        EXPECT_EQ(JS_ToUint32(out.v, make_real(c.number)), 0);
        EXPECT_EQ(out.v.real, c.uint32) << c.number;
        JS_ToUint16(out.v, make_real(c.number));
        EXPECT_EQ(out.v.real, c.uint16) << c.number;
    }
    // ToInteger returns its result directly and doesn't wrap: an infinity stays infinite, and NaN
    // becomes 0.
    EXPECT_EQ(JS_ToInteger(make_real(-3.7)), -3);
    EXPECT_EQ(JS_ToInteger(make_real(NAN)), 0);
    EXPECT_TRUE(std::isinf(JS_ToInteger(make_real(-INFINITY))));
}

TEST_F(ScriptConversions, ObjectsConvertThroughValueOfAndToString) {
    Held valueOfObject(NewObject());
    Held returnsObject(Function(&ScriptConversions_ReturnObject));
    // Without a prototype there is no Object.prototype.toString to fall back on.
    JS_ObjectOf(valueOfObject.v)->m_prototype = nullptr;
    Put(valueOfObject.v, "valueOf", returnsObject.v);
    int code = -1;
    ScriptConversions_ToNumber(valueOfObject.v, &code);
    EXPECT_EQ(code, JS_CONVERSION_FAILED) << "valueOf gives an object and there is no toString";

    Held seven(NewObject());
    Held returnsSeven(Function(&ScriptConversions_ReturnSeven));
    Held returnsText(Function(&ScriptConversions_ReturnText));
    // The two methods give different answers, 7 and "text", so the result alone reveals which was
    // called first.
    Put(seven.v, "valueOf", returnsSeven.v);
    Put(seven.v, "toString", returnsText.v);
    EXPECT_EQ(ScriptConversions_ToNumber(seven.v), 7) << "hint Number: valueOf first";
    EXPECT_EQ(Text(seven.v), "text") << "hint String: toString first";
    Held primitive(make_undefined());
    EXPECT_EQ(F_JS_ToPrimitive(primitive.v, seven.v, JS_HINT_NONE), 0);
    EXPECT_EQ(primitive.v.real, 7) << "no hint behaves as Number";
    // Changing the class name is enough to switch the default order; the object's methods stay the
    // same.
    JS_ObjectOf(seven.v)->m_className = "Date";
    EXPECT_EQ(F_JS_ToPrimitive(primitive.v, seven.v, JS_HINT_NONE), 0);
    EXPECT_EQ(vm_test::TextOf(primitive.v), "text") << "a Date without a hint calls toString first";
}

TEST_F(ScriptConversions, BooleansIdentityAndCallables) {
    Held zero(make_string("0"));
    Held empty(make_string(""));
    // Any non-empty text is true, even "0", which as a number would be false.
    EXPECT_TRUE(JS_ToBoolean(zero.v));
    EXPECT_FALSE(JS_ToBoolean(empty.v));
    EXPECT_FALSE(JS_ToBoolean(make_real(NAN)));
    EXPECT_FALSE(JS_ToBoolean(make_real(-0.0)));
    EXPECT_TRUE(JS_ToBoolean(make_int32(3)));
    Held object(NewObject());
    EXPECT_TRUE(JS_ToBoolean(object.v));
    EXPECT_FALSE(JS_ToBoolean(make_null()));

    // The identity test treats numbers as == does in C++: NaN differs from itself and the two
    // zeros match. Kinds aren't converted, and an int32 doesn't even match an equal int32.
    EXPECT_FALSE(JS_SameValue(make_real(NAN), make_real(NAN)));
    EXPECT_TRUE(JS_SameValue(make_real(0.0), make_real(-0.0)));
    EXPECT_FALSE(JS_SameValue(make_int32(1), make_int32(1)));
    EXPECT_FALSE(JS_SameValue(make_real(1), make_bool(true)));
    Held same(make_string("abc"));
    Held other(make_string("abc"));
    // Two strings made separately still match, so texts are compared by content.
    EXPECT_TRUE(JS_SameValue(same.v, other.v));

    Held function(Function(&ScriptConversions_ReturnSeven));
    EXPECT_TRUE(JS_IsCallable(function.v));
    EXPECT_FALSE(JS_IsCallable(object.v));
    EXPECT_FALSE(JS_IsCallable(make_unset()));
    Held array(make_undefined());
    RValue_ArraySet(array.v, make_real(1), 0);
    // Clears earlier error state, so the message read below comes from the callable test on the
    // array.
    Error_ResetState();
    EXPECT_FALSE(JS_IsCallable(array.v));
    EXPECT_STREQ(Error_LastMessage(), "unhandled type for JS_IsCallable");
}

TEST_F(ScriptConversions, ToObjectCopiesObjectsWrapsPrimitivesAndRefusesTheRest) {
    Held object(NewObject());
    Held out(make_undefined());
    EXPECT_EQ(F_JS_ToObject(out.v, object.v), 0);
    // An object comes back as itself: the out value holds the same pointer, not a clone.
    EXPECT_EQ(out.v.ptr, object.v.ptr);
    for (const RValue& refused : {make_undefined(), make_null()})
        EXPECT_EQ(F_JS_ToObject(out.v, refused), JS_CONVERSION_FAILED) << RValue_Kind(refused);
    Held text(make_string("ab"));
    const struct {
        RValue value;
        const char* className;
        const char* asText;
    } wrapped[] = {{make_real(1.5), "Number", "1.5"},
                   {make_int32(7), "Number", "7"},
                   {make_bool(true), "Boolean", "true"},
                   {text.v, "String", "ab"}};
    for (const auto& c : wrapped) {
        ASSERT_EQ(F_JS_ToObject(out.v, c.value), 0) << c.className;
        EXPECT_STREQ(JS_ObjectOf(out.v)->m_className, c.className);
        EXPECT_EQ(Text(out.v), c.asText) << c.className;
    }
    // This form refuses a number that F_JS_ToObject would wrap, and reports it on the debug
    // console.
    EXPECT_EQ(JS_ToObjectNoWrap(out.v, make_real(2)), JS_CONVERSION_FAILED);
    EXPECT_NE(console->debug.text.find("should be converting this to a Boolean or Number but they don't exist yet"),
              std::string::npos);
}

// The ToObject of the interpreter and the one the Object function uses share their rules for
// numbers, texts, bools and objects, and part on int64 values, on numbers whose kind word carries a
// mark (the Object function reads the whole word), and on the answer for an unhandled kind.
TEST_F(ScriptConversions, ToObjectFormsPartOnInt64MarkedNumbersAndUnhandledKinds) {
    Held object(NewObject());
    Held text(make_string("ab"));
    Held array(make_undefined());
    RValue_ArraySet(array.v, make_real(1), 0);
    // The mark is an extra bit in the kind word. A form that masks it off still sees a number; one
    // that reads the whole word sees an unknown kind, printed as the signed value -2147483648.
    RValue marked = make_real(3);
    marked.kind |= KIND_MARK_DS_MAP;
    // What one form does with a value: "" refused without an error, "=" the object itself, a class
    // name for a wrapper object, else the runtime error's text.
    struct Outcome {
        int answer;
        std::string made;
    };
    // The expected outcomes differ only in the last three rows. For the array both forms report an
    // error, but the interpreter's also returns the failure code while the constructor's answers
    // 0, so the code alone doesn't reveal the error.
    const struct {
        const char* label;
        RValue value;
        Outcome toObject, forConstructor;
    } cases[] = {
        {"number", make_real(1.5), {0, "Number"}, {0, "Number"}},
        {"int32", make_int32(7), {0, "Number"}, {0, "Number"}},
        {"bool", make_bool(true), {0, "Boolean"}, {0, "Boolean"}},
        {"string", text.v, {0, "String"}, {0, "String"}},
        {"object", object.v, {0, "="}, {0, "="}},
        {"undefined", make_undefined(), {JS_CONVERSION_FAILED, ""}, {JS_CONVERSION_FAILED, ""}},
        {"null", make_null(), {JS_CONVERSION_FAILED, ""}, {JS_CONVERSION_FAILED, ""}},
        {"int64", make_int64(9), {0, "Number"}, {0, "Calling ToObject on an unhandled type 10"}},
        {"marked number", marked, {0, "Number"}, {0, "Calling ToObject on an unhandled type -2147483648"}},
        {"array",
         array.v,
         {JS_CONVERSION_FAILED, "unhandled type (2) for F_JS_ToObject"},
         {0, "Calling ToObject on an unhandled type 2"}},
    };
    // A lambda that captures nothing can serve as the plain function pointer for the reporter, and
    // it can reach this string only because it is static. It therefore outlives each run and is
    // cleared at the start of the next.
    static std::string s_reported;
    const auto run = [](int (*form)(const RValue&, RValue&), const RValue& value) {
        Held out(make_undefined());
        s_reported.clear();
        const ErrorReporter previous = Error_SetReporter([](const char* message) { s_reported = message; });
        const int answer = form(value, out.v);
        // The earlier reporter goes back right after the call, so errors raised later don't land
        // in s_reported.
        Error_SetReporter(previous);
        Outcome outcome{answer, ""};
        // The order matters: an error text wins over whatever out holds, and the pointer check
        // precedes the class name because an object returned as itself would also pass the plain
        // object test.
        if (!s_reported.empty())
            outcome.made = s_reported;
        else if (RValue_Kind(out.v) == VALUE_OBJECT && out.v.ptr == value.ptr)
            outcome.made = "=";
        else if (RValue_Kind(out.v) == VALUE_OBJECT)
            outcome.made = JS_ObjectOf(out.v)->m_className;
        else
            EXPECT_EQ(RValue_Kind(out.v), static_cast<uint32_t>(VALUE_UNDEFINED)) << "a refusal leaves out alone";
        return outcome;
    };
    // The two forms take their arguments in different orders; these adapters give them one
    // signature so that run can drive either.
    const auto toObject = [](const RValue& value, RValue& out) { return F_JS_ToObject(out, value); };
    const auto forConstructor = [](const RValue& value, RValue& out) {
        return JS_ToObjectForConstructor(out, nullptr, nullptr, 1, value);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome wrapped = run(toObject, c.value);
        EXPECT_EQ(wrapped.answer, c.toObject.answer);
        EXPECT_EQ(wrapped.made, c.toObject.made);
        const Outcome constructed = run(forConstructor, c.value);
        EXPECT_EQ(constructed.answer, c.forConstructor.answer);
        EXPECT_EQ(constructed.made, c.forConstructor.made);
    }
}

TEST_F(ScriptConversions, RadixDigitsAndDigitValues) {
    char text[1300];
    EXPECT_EQ(JS_IntegerDigits(255, 16, text, sizeof text), 2);
    EXPECT_STREQ(text, "ff");
    JS_IntegerDigits(0, 16, text, sizeof text);
    EXPECT_STREQ(text, "0");
    // The largest double lies just below 2^1024, so it takes 1024 binary digits; the 1300-byte
    // buffer leaves room for them and the terminator.
    JS_IntegerDigits(1.7976931348623157e308, 2, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 1024u);
    // Only the digits after the point are written: 0.5 is 0.1 in binary, hence "1".
    JS_FractionDigits(0.5, 2, text, 100);
    EXPECT_STREQ(text, "1");
    EXPECT_EQ(JS_FractionDigits(0.5, 3, text, 20), 20) << "0.5 in radix 3 repeats for ever: the limit stops it";
    // 0.5 * 3 = 1.5 gives the digit 1 and leaves 0.5 again, so each of the 20 digits is a 1.
    EXPECT_EQ(std::string(text), std::string(20, '1'));
    EXPECT_EQ(JS_FractionDigits(0, 10, text, 20), 0);
    EXPECT_EQ(JS_DigitValue('F', 16), 15);
    // Letters count on from 10, so g would be 16, one past the highest digit of radix 16, and
    // gives -1. In the same way z is 35, the last digit of radix 36.
    EXPECT_EQ(JS_DigitValue('g', 16), -1);
    EXPECT_EQ(JS_DigitValue('z', 36), 35);
    EXPECT_TRUE(JS_IsRadixDigit('7', 8));
    EXPECT_FALSE(JS_IsRadixDigit('8', 8));
}
