// Text form of values.
#include "core/Value_Text.h"

#include "core/Value_Convert.h"

#include "Value_TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
// Checks the text that as_string and the TextBuilder functions give for numbers, other kinds,
// nested arrays, arrays that hold themselves and nesting past a depth limit. Nearly every
// expectation goes through ValueTextOf, which converts into a ScopedValue and copies the
// characters into a std::string before that value goes out of scope. A conversion without any text
// comes back as "<null>", so it can't be mistaken for an empty string.
std::string ValueTextOf(const RValue& value) {
    ScopedValue text(as_string(value));
    const char* chars = RValue_GetText(text.v);
    return chars != nullptr ? chars : "<null>";
}
} // namespace

TEST(RValueText, Numbers) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already ...992
    // before the conversion sees it. 1e20 is whole as well but still prints two decimals: it lies
    // beyond the 64-bit integer range.
    struct Case {
        double number;
        const char* text;
    } cases[] = {
        {3.0, "3"},
        {3.5, "3.50"},
        {-0.25, "-0.25"},
        {1e20, "100000000000000000000.00"},
        {-0.0, "0"},
        {9007199254740993.0, "9007199254740992"},
        {-123456789.0, "-123456789"},
        // Ties of "%.2f": the exact binary value, halves to even.
        {0.125, "0.12"},
        {0.375, "0.38"},
        {2.675, "2.67"}, // 2.67499999... in binary
        {1.005, "1.00"}, // 1.00499999... in binary
        {-0.125, "-0.12"},
        {std::nan(""), "NaN"},
        {INFINITY, "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValueTextOf(make_real(c.number)), c.text) << c.number;
}

TEST(RValueText, OtherKinds) {
    ScopedValue s(make_string("hello"));
    ScopedValue nullText(make_string(nullptr));
    RValue marked = make_real(5);
    // The mark is a bit added to the kind, so the conversion has to ignore it to recognise a real
    // and print "5".
    marked.kind |= KIND_MARK_DS_LIST;
    struct Case {
        RValue value;
        const char* text;
    } cases[] = {
        {make_bool(true), "1"},
        {make_bool(false), "0"},
        {make_int32(7), "7"},
        {make_int64(-8000000000LL), "-8000000000"},
        {s.v, "hello"},
        {nullText.v, ""},
        {make_undefined(), "undefined"},
        {make_object_value(VALUE_OBJECT, nullptr), "null"},
        {make_null(), ""},
        {[] {
             RValue v = make_undefined();
             v.kind = VALUE_VEC3;
             return v;
         }(),
         ""},
        {marked, "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValueTextOf(c.value), c.text) << RValue_KindName(c.value);
}

TEST(RValueText, UnsetReportsAndAppendsNothing) {
    ErrorCapture errors;
    EXPECT_EQ(ValueTextOf(make_unset()), "");
    EXPECT_EQ(errors.Only(), "STRING argument is unset");
}

TEST(RValueText, ArraysAsNestedBraces) {
    ScopedValue oneRow, twoRows, nested, empty(make_array()), none;
    // An array kind set by hand, with no element ever stored; it must print like the empty array
    // from make_array.
    none->kind = VALUE_ARRAY;
    for (int i = 0; i < 3; ++i) RValue_ArraySet(oneRow.v, make_real(i + 1), i);
    RValue_ArraySet(twoRows.v, make_real(1), ArrayIndex(0, 0));
    RValue_ArraySet(twoRows.v, make_real(2), ArrayIndex(0, 1));
    RValue_ArraySet(twoRows.v, make_real(3), ArrayIndex(1, 0));
    RValue_ArraySet(nested.v, oneRow.v, 0);
    ScopedValue s(make_string("s"));
    RValue_ArraySet(nested.v, s.v, 1);
    EXPECT_EQ(ValueTextOf(oneRow.v), "{ { 1,2,3 },  }");
    EXPECT_EQ(ValueTextOf(twoRows.v), "{ { 1,2 },  { 3 },  }");
    EXPECT_EQ(ValueTextOf(nested.v), "{ { { { 1,2,3 },  },s },  }");
    EXPECT_EQ(ValueTextOf(empty.v), "{  }");
    EXPECT_EQ(ValueTextOf(none.v), "{  }");
}

TEST(RValueText, SiblingsSharingABlockPrintInFull) {
    ScopedValue inner, outer;
    RValue_ArraySet(inner.v, make_real(1), 0);
    RValue_ArraySet(outer.v, inner.v, 0);
    // The same block sits in both elements. Printing must stop only at a block that is still being
    // printed further out, not at one it has merely met before, or the second copy would come out
    // as "{  }".
    RValue_ArraySet(outer.v, inner.v, 1);
    EXPECT_EQ(ValueTextOf(outer.v), "{ { { { 1 },  },{ { 1 },  } },  }");
    // Printing again (a new pass) gives the same text.
    EXPECT_EQ(ValueTextOf(outer.v), "{ { { { 1 },  },{ { 1 },  } },  }");
}

TEST(RValueText, ArrayHoldingItselfIsBounded) {
    ScopedValue a;
    RValue_ArraySet(a.v, make_real(1), 0);
    RValue_ArraySet(a.v, make_real(2), 1);
    RValue_ArraySet(a.v, a.v, 2); // a[2] = a: a later element of the row
    RValue_ArraySet(a.v, a.v, 0); // and the first one
    // Elements 0 and 2 lead back to the array being printed, so each becomes "{  }", while element
    // 1 between them still prints as 2.
    EXPECT_EQ(ValueTextOf(a.v), "{ { {  },2,{  } },  }");
    // Break the cycles so the block can be freed.
    RValue_ArraySet(a.v, make_real(0), 0);
    RValue_ArraySet(a.v, make_real(0), 2);
}

TEST(RValueText, BuilderAppendsValueText) {
    TextBuilder builder;
    TextBuilder_Append(builder, "x=");
    TextBuilder_AppendValue(builder, make_real(2.5));
    TextBuilder_Append(builder, nullptr);
    TextBuilder_AppendInt(builder, -12);
    EXPECT_STREQ(TextBuilder_Text(builder), "x=2.50-12");
    // "x=" is 2 characters, "2.50" is 4 and "-12" is 3, which makes 9; the null append adds
    // nothing.
    EXPECT_EQ(builder.length, 9u);
    TextBuilder_Free(builder);
}

TEST(RValueText, VeryDeepNestingIsCut) {
    RValue inner = make_undefined();
    RValue_ArraySet(inner, make_real(5), 0);
    // Each pass wraps the previous array in a new one. The original block and 300 wrappers make
    // 301 levels, with the 5 in the innermost.
    for (int level = 0; level < 300; ++level) {
        RValue outer = make_undefined();
        RValue_ArraySet(outer, inner, 0);
        RValue_Free(inner);
        inner = RValue_Take(outer);
    }
    ScopedValue deep(inner);
    std::string text = ValueTextOf(deep.v);
    // 256 levels print with their row; the next prints "{  }" and nothing below it.
    size_t braces = 0;
    for (char c : text) braces += c == '{';
    // 256 levels with two opening braces each, plus one for the cut level, is 513. The 5 sits at
    // level 301 and is never reached.
    EXPECT_EQ(braces, 2u * 256u + 1u);
    EXPECT_EQ(text.find('5'), std::string::npos);
}
