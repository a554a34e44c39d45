// Conversions to plain numbers, kind names and comparison.
#include "core/Value_Convert.h"

#include "Value_TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
// Changes only the kind tag and keeps the payload of an undefined value. It suits kinds whose
// payload the conversions do not follow, here null and vec3.
RValue Kind(uint32_t kind) {
    RValue v = make_undefined();
    v.kind = kind;
    return v;
}

// One conversion case: the value, the expected result of each conversion and the
// message it reports ("" for none).
struct ConversionCase {
    const char* name;
    // A factory instead of a stored value, because converting can change its argument, as with an
    // empty array. Each check below therefore converts a fresh value.
    std::function<RValue()> make;
    double real;
    const char* realMessage;
    int64_t i64;
    const char* i64Message;
    int32_t i32;
    const char* i32Message;
};
} // namespace

TEST(RValueConvert, TableOfKinds) {
    // Text is parsed anew for each target type: "2.5e1" is 25 as a real but 2 as an integer, where
    // parsing stops at the point. Text beyond the range clamps, so "99999999999" gives INT32_MAX.
    // An int64 value is cut to its low 32 bits instead, so 0x100000005 gives 5. Reals out of
    // range, and NaN, give the lowest integer of the target type.
    const ConversionCase cases[] = {
        {"number", [] { return make_real(-7.75); }, -7.75, "", -7, "", -7, ""},
        {"bool", [] { return make_bool(true); }, 1, "", 1, "", 1, ""},
        {"string", [] { return make_string("2.5e1"); }, 25, "", 2, "", 2, ""},
        {"string int", [] { return make_string("  -42xyz"); }, -42, "", -42, "", -42, ""},
        {"string huge", [] { return make_string("99999999999"); }, 99999999999.0, "", 99999999999LL, "", INT32_MAX, ""},
        {"null text", [] { return make_string(nullptr); }, 0, "", 0, "", 0, ""},
        {"string past int64", [] { return make_string("20000000000000000000"); }, 2e19, "", INT64_MAX, "", INT32_MAX,
         ""},
        {"string int64 lowest", [] { return make_string("-9223372036854775808"); }, -9223372036854775808.0, "",
         INT64_MIN, "", INT32_MIN, ""},
        {"string below int64", [] { return make_string("-9223372036854775809"); }, -9223372036854775809.0, "",
         INT64_MIN, "", INT32_MIN, ""},
        {"string int32 lowest", [] { return make_string("-2147483648"); }, -2147483648.0, "", -2147483648LL, "",
         INT32_MIN, ""},
        {"string int32 highest", [] { return make_string("+2147483647"); }, 2147483647.0, "", 2147483647LL, "",
         INT32_MAX, ""},
        {"int32", [] { return make_int32(-9); }, -9, "", -9, "", -9, ""},
        {"int64", [] { return make_int64(0x100000005LL); }, 4294967301.0, "", 0x100000005LL, "", 5, ""},
        {"undefined", [] { return make_undefined(); }, 0, "", 0, "", 0, ""},
        {"unset", [] { return make_unset(); }, 0, "REAL argument is unset", 0, "I64 argument is unset", 0,
         "I32 argument is unset"},
        {"ptr", [] { return make_ptr(reinterpret_cast<void*>(0x10)); }, 0, "REAL argument incorrect type 3", 16, "", 16,
         ""},
        {"null", [] { return Kind(VALUE_NULL); }, 0, "REAL argument incorrect type 12", 0,
         "I64 argument incorrect type 12", 0, "I32 argument incorrect type 12"},
        {"vec3", [] { return Kind(VALUE_VEC3); }, 0, "REAL argument incorrect type 4", 0,
         "I64 argument incorrect type 4", 0, "I32 argument incorrect type 4"},
        {"marked number",
         [] {
             // The mark shares the kind field with the kind itself, so conversions must strip it
             // before choosing a case. Otherwise this number would be reported as an incorrect
             // type.
             RValue v = make_real(3);
             v.kind |= KIND_MARK_DS_MAP;
             return v;
         },
         3, "", 3, "", 3, ""},
        {"out of range", [] { return make_real(1e30); }, 1e30, "", INT64_MIN, "", INT32_MIN, ""},
        {"nan", [] { return make_real(std::nan("")); }, std::nan(""), "", INT64_MIN, "", INT32_MIN, ""},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ErrorCapture errors;
            ScopedValue v(c.make());
            double real = RValue_AsReal(v.v);
            // NaN is not equal to itself, so that case needs isnan in place of an equality check.
            if (std::isnan(c.real))
                EXPECT_TRUE(std::isnan(real));
            else
                EXPECT_EQ(real, c.real);
            EXPECT_EQ(errors.Only(), c.realMessage);
        }
        {
            ErrorCapture errors;
            ScopedValue v(c.make());
            EXPECT_EQ(RValue_AsInt64(v.v), c.i64);
            EXPECT_EQ(errors.Only(), c.i64Message);
        }
        {
            ErrorCapture errors;
            ScopedValue v(c.make());
            EXPECT_EQ(RValue_AsInt32(v.v), c.i32);
            EXPECT_EQ(errors.Only(), c.i32Message);
        }
        {
            // The read-only forms agree with the conversions.
            ErrorCapture errors;
            ScopedValue v(c.make());
            // The NaN row is left out of the real comparison, as it could never compare equal, but
            // its int32 result is still checked. Messages from the read-only forms are captured
            // and not compared.
            if (!std::isnan(c.real)) {
                EXPECT_EQ(RValue_ReadReal(v.v), c.real);
            }
            EXPECT_EQ(RValue_ReadInt32(v.v), c.i32);
        }
    }
}

TEST(RValueConvert, PtrConversion) {
    struct Case {
        RValue value;
        intptr_t expected;
        const char* message;
    };
    // The table holds a bitwise copy of this value without a reference of its own, so hex has to
    // outlive the loop. Pointer conversion reads text as hexadecimal: "ff" gives 15 * 16 + 15 =
    // 255.
    ScopedValue hex(make_string("ff"));
    int object = 0;
    const Case cases[] = {
        {make_real(12.9), 12, ""},
        {hex.v, 255, ""},
        {make_int32(-2), -2, ""},
        {make_int64(77), 77, ""},
        {make_undefined(), 0, ""},
        {make_unset(), 0, "PTR argument is unset"},
        {make_null(), 0, "PTR argument incorrect type 12"},
        {make_object_value(VALUE_OBJECT, &object), reinterpret_cast<intptr_t>(&object), ""},
    };
    // Looping by value gives a modifiable copy, which the const table could not provide.
    for (Case c : cases) {
        ErrorCapture errors;
        EXPECT_EQ(RValue_AsPtr(c.value), c.expected) << RValue_KindName(c.value);
        EXPECT_EQ(errors.Only(), c.message);
    }
}

TEST(RValueConvert, EmptyArrayConvertsToZeroAndGainsAnElement) {
    ScopedValue a(make_array());
    // Converting an array is not a pure read: if element 0 is missing it is created as zero,
    // leaving one row of length 1.
    EXPECT_EQ(RValue_AsReal(a.v), 0.0);
    EXPECT_EQ(RValue_ArrayRowCount(a.v), 1);
    EXPECT_EQ(RValue_ArrayRowLength(a.v, 0), 1);
}

TEST(RValueConvert, ArrayConvertsElementZeroAndOwnsItsBlock) {
    ScopedValue a, b;
    RValue_ArraySet(a.v, make_real(6.5), 0);
    RValue_Assign(b.v, a.v);
    // Converting through b, which shares the block but does not own it, counts as a write and
    // gives b its own copy. Code that must leave a value untouched needs RValue_ReadReal or
    // RValue_ReadInt32.
    EXPECT_EQ(RValue_AsReal(b.v), 6.5);
    EXPECT_NE(a->arr, b->arr) << "converting a shared block through a non-owner copies it";
    EXPECT_EQ(RValue_AsInt32(a.v), 6);
    // The read-only form leaves the value alone.
    ScopedValue empty(make_array());
    EXPECT_EQ(RValue_ReadReal(empty.v), 0.0);
    EXPECT_EQ(RValue_ArrayRowCount(empty.v), 0);
}

TEST(RValueConvert, ArrayHoldingItselfAtElementZeroEnds) {
    ErrorCapture errors;
    ScopedValue a;
    RValue_ArraySet(a.v, make_real(1), 0);
    RValue_ArraySet(a.v, a.v, 0); // a[0] = a
    // Element 0 is the array itself, so following it without a limit would never end. The read
    // gives up with zero and reports type 2, the number of the array kind.
    EXPECT_EQ(RValue_ReadReal(a.v), 0.0);
    EXPECT_EQ(errors.Only(), "REAL argument incorrect type 2");
    RValue_ArraySet(a.v, make_real(0), 0); // break the cycle so the block is freed
}

TEST(RValueConvert, BoolIsInt32AboveZero) {
    struct Case {
        RValue value;
        bool expected;
    };
    ScopedValue two(make_string("2"));
    // The value goes through int32 first, then is tested for being above zero. So 0.9 truncates to
    // 0 and is false, -3 is false although it is not zero, and the text "2" is true.
    const Case cases[] = {
        {make_real(0.9), false}, {make_real(1), true}, {two.v, true}, {make_real(-3), false}, {make_int64(5), true}};
    for (Case c : cases) {
        EXPECT_EQ(RValue_AsBool(c.value), c.expected) << RValue_KindName(c.value);
        EXPECT_EQ(as_bool(c.value), c.expected);
    }
}

TEST(RValueConvert, KindNames) {
    // The position in this list is the kind number, the same number that appears in messages such
    // as "incorrect type 12" for null. A new kind has to keep both in step.
    const char* names[] = {"number", "string", "array", "ptr",      "vec3", "undefined", "object",  "int32",
                           "vec4",   "vec44",  "int64", "accessor", "null", "bool",      "iterator"};
    for (uint32_t kind = 0; kind < 15; ++kind) EXPECT_STREQ(RValue_KindName(kind), names[kind]);
    EXPECT_STREQ(RValue_KindName(15u), "unknown");
    EXPECT_STREQ(RValue_KindName(uint32_t{VALUE_UNSET}), "unknown");
    // Marks are removed before the lookup, so a marked number is still called "number". Without
    // that it would fall outside the list and read "unknown".
    EXPECT_STREQ(RValue_KindName(VALUE_REAL | KIND_MARK_DS_LIST), "number");
}

TEST(RValueCompare, PairsOfKinds) {
    ScopedValue text1(make_string("abc"));
    ScopedValue text2(make_string("abc"));
    ScopedValue textB(make_string("abd"));
    ScopedValue empty(make_string(""));
    ScopedValue nullText(make_string(nullptr));
    ScopedValue nullBlock;
    // A string value with no block at all, which differs from nullText, made from a null pointer.
    // The first compares as 1 against text, while the second equals the empty string.
    nullBlock->kind = VALUE_STRING;
    ScopedValue arr1(make_array());
    // Shares arr1's block. Arrays compare by block and not by content, so this copy is equal to
    // arr1, while arr2, just as empty, is not.
    ScopedValue arr1Copy(RValue_Copy(arr1.v));
    ScopedValue arr2(make_array());
    int cells[2];
    struct Case {
        const char* name;
        RValue a, b;
        int expected;
    } cases[] = {
        {"equal within epsilon", make_real(1), make_real(1 + 1e-11), 0},
        {"below", make_real(1), make_real(1.001), -1},
        {"above", make_real(2), make_real(1), 1},
        {"nan difference", make_real(std::nan("")), make_real(1), 1},
        {"bool and number", make_bool(true), make_real(1), 0},
        {"number and int32 as floats", make_real(16777217.0), make_int32(16777216), 0},
        {"int32 and number", make_int32(3), make_real(3.5), -1},
        {"number and int64 truncated", make_real(5.9), make_int64(5), 0},
        {"int64 and number", make_int64(5), make_real(6.1), -1},
        {"int32 pair", make_int32(-4), make_int32(7), -1},
        {"int32 pair without wrap", make_int32(INT32_MIN), make_int32(1), -1},
        {"int32 and bool", make_int32(1), make_bool(true), 0},
        {"int32 and int64", make_int32(-1), make_int64(-1), 0},
        {"int64 pair without wrap", make_int64(INT64_MAX), make_int64(-1), 1},
        {"bool and int64", make_bool(true), make_int64(2), -1},
        {"same text, two blocks", text1.v, text2.v, 0},
        {"text order", text1.v, textB.v, -1},
        {"null text and empty", nullText.v, empty.v, 0},
        {"null text and null text", nullText.v, nullText.v, 0},
        {"null block", nullBlock.v, text1.v, 1},
        {"same array block", arr1.v, arr1Copy.v, 0},
        {"different arrays", arr1.v, arr2.v, 1},
        {"ptr equal", make_ptr(&cells[0]), make_ptr(&cells[0]), 0},
        {"ptr lower address gives 1", make_ptr(&cells[0]), make_ptr(&cells[1]), 1},
        {"ptr higher address gives -1", make_ptr(&cells[1]), make_ptr(&cells[0]), -1},
        {"undefined pair", make_undefined(), make_undefined(), 0},
        {"null pair", make_null(), make_null(), 1},
        {"number and string", make_real(1), text1.v, -1},
        {"string and number", text1.v, make_real(1), 1},
        {"marked number",
         [] {
             RValue v = make_real(4);
             v.kind |= KIND_MARK_DS_MAP;
             return v;
         }(),
         make_real(4), 0},
    };
    // A result of 1 can mean "not equal" as well as "greater": NaN against 1, two null values and
    // two different arrays all give it. Mixed kinds lose precision first. As a float 16777217
    // rounds to 16777216 and equals that int32, and 5.9 is truncated to 5 against an int64.
    for (const Case& c : cases) EXPECT_EQ(RValue_Compare(c.a, c.b, 1e-10), c.expected) << c.name;
}

TEST(RValueCompare, UsesTheProgramEpsilon) {
    EXPECT_EQ(g_MathEpsilon, 1e-10);
    double saved = g_MathEpsilon;
    // The two-argument form reads this global on each call. With 0.01 the difference of 0.005
    // counts as equal. The old value must be put back for later tests, and a failed EXPECT does
    // not return early, so that line is still reached.
    g_MathEpsilon = 0.01;
    EXPECT_EQ(RValue_Compare(make_real(1), make_real(1.005)), 0);
    g_MathEpsilon = saved;
    EXPECT_EQ(RValue_Compare(make_real(1), make_real(1.005)), -1);
}
