// String built-ins on multi-byte UTF-8: text forms, string_format widths (also past 255
// bytes), characters and codes, positions and byte access.
#include "builtins/Builtin_TestSupport.h"

#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_String.h"
#include "core/Memory_Manager.h"

#include <cmath>

namespace {
using Strings = BuiltinTest;

// "aéb€": a, U+00E9 (two bytes), b, U+20AC (three bytes).
const char* const kStringMixed = "a\xC3\xA9"
                                 "b\xE2\x82\xAC";
} // namespace

// The width given to string_format is that of the part before the precision is added: 4 and 2 make
// a field of six, "  3.14", and -6 and 1 make five, aligned left. A negative code to chr keeps its
// low seven bits (-1 gives 7F, -128 gives nothing). 0x10041 keeps sixteen bits and is written in
// the three-byte form.
TEST_F(Strings, TextResults) {
    RValue array = make_array();
    RValue_ArraySet(array, make_real(1), 0);
    ScopedValue x(make_string("x"));
    // Element 1 is a string, so the array's text shows a number and a string side by side.
    RValue_ArraySet(array, x.v, 1);
    // clang-format off
    const TextCase cases[] = {
        {"string", {N(3)}, "3"}, {"string", {N(3.5)}, "3.50"}, {"string", {N(-0.25)}, "-0.25"},
        {"string", {make_bool(true)}, "1"}, {"string", {make_undefined()}, "undefined"},
        {"string", {make_int64(-5)}, "-5"}, {"string", {N(1e15)}, "1000000000000000"},
        {"string", {array}, "{ { 1,x },  }"}, {"string", {S(kStringMixed)}, kStringMixed},
        {"string_format", {N(3.14159), N(4), N(2)}, "  3.14"}, {"string_format", {N(-2), N(1), N(0)}, "-2"},
        {"string_format", {N(2.5), N(5), N(-1)}, "   2"},     // negative precision counts as 0
        {"string_format", {N(1.5), N(-6), N(1)}, "1.5  "},    // negative width aligns left
        {"string_format", {S("kept"), N(9), N(9)}, "kept"},
        {"chr", {N(65)}, "A"}, {"chr", {N(233)}, "\xC3\xA9"}, {"chr", {N(8364)}, "\xE2\x82\xAC"},
        {"chr", {N(0)}, ""}, {"chr", {N(-1)}, "\x7F"}, {"chr", {N(-128)}, ""}, {"chr", {N(0x10041)}, "\xE0\x81\x81"},
        {"ansi_char", {N(0)}, ""}, {"ansi_char", {N(233)}, "\xE9"}, {"ansi_char", {N(0x141)}, "A"},
        {"string_char_at", {S(kStringMixed), N(0)}, "a"}, {"string_char_at", {S(kStringMixed), N(1)}, "a"},
        {"string_char_at", {S(kStringMixed), N(2)}, "\xC3\xA9"}, {"string_char_at", {S(kStringMixed), N(4)}, "\xE2\x82\xAC"},
        {"string_char_at", {S(kStringMixed), N(5)}, ""}, {"string_char_at", {S(""), N(1)}, ""},
    };
    // clang-format on
    for (const TextCase& c : cases) EXPECT_EQ(call.Text(c.name, c.args), c.expected) << c.name;
    EXPECT_TRUE(errors.Messages().empty());
    // Kept out of the table because it reports, and the check just above needs the table to have
    // been silent.
    call("string", {make_unset()});
    EXPECT_EQ(errors.Only(), "STRING argument is unset");
}

// Bytes are signed: C3 is 195 and reads as -61. Positions outside the text are clamped by
// string_byte_at (99 gives the last byte, c), but string_ord_at clamps only at the low end and
// gives -1 past the end. Matches may overlap, so "aa" occurs three times in "aaaa", and an empty
// search text counts the characters.
TEST_F(Strings, NumberResults) {
    // clang-format off
    const ValueCase cases[] = {
        {"ord", {S("\xC3\xA9" "x")}, 233}, {"ord", {S("\xE2\x82\xAC")}, 8364}, {"ord", {S("")}, 0},
        {"string_length", {S("\xC3\xA9" "ab")}, 3}, {"string_byte_length", {S("\xC3\xA9" "ab")}, 4},
        {"string_length", {S(kStringMixed)}, 4}, {"string_byte_length", {S(kStringMixed)}, 7},
        {"string_pos", {S("b"), S(kStringMixed)}, 3}, {"string_pos", {S("\xE2\x82\xAC"), S(kStringMixed)}, 4},
        {"string_pos", {S(""), S("abc")}, 0}, {"string_pos", {S("a"), S("")}, 0}, {"string_pos", {S("z"), S("abc")}, 0},
        {"string_pos", {S("bc"), S("abcbc")}, 2},
        {"string_ord_at", {S(kStringMixed), N(2)}, 233}, {"string_ord_at", {S(kStringMixed), N(-4)}, 97},
        {"string_ord_at", {S(kStringMixed), N(5)}, -1}, {"string_ord_at", {S(""), N(1)}, -1},
        {"string_byte_at", {S("\xC3\xA9"), N(1)}, -61}, {"string_byte_at", {S("abc"), N(99)}, 99},
        {"string_byte_at", {S("abc"), N(-3)}, 97}, {"string_byte_at", {S(""), N(1)}, 0},
        {"string_count", {S("aa"), S("aaa")}, 2}, {"string_count", {S("aa"), S("aaaa")}, 3},
        {"string_count", {S(""), S(kStringMixed)}, 4}, {"string_count", {S("x"), S("")}, 0},
        {"string_count", {S("\xC3\xA9"), S("\xC3\xA9\xC3\xA9" "e")}, 2},
        {"string_length", {make_object_value(VALUE_OBJECT, nullptr)}, 0}, // a null text reads as ""
        {"string_length", {}, 0}, {"string_byte_at", {S("abc")}, 0},
    };
    // clang-format on
    for (const ValueCase& c : cases) EXPECT_EQ(call.Number(c.name, c.args), c.expected) << c.name;
    EXPECT_TRUE(errors.Messages().empty());
}

// Results longer than a 255-byte buffer must come out whole.
TEST_F(Strings, FormatBeyondTwoHundredFiftyFiveBytes) {
    const std::string huge = call.Text("string_format", {N(1e300), N(0), N(2)});
    // 1e300 has 301 digits before the point; the point and two decimals make 304.
    EXPECT_EQ(huge.size(), 304u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
    const std::string wide = call.Text("string_format", {N(1.5), N(300), N(1)});
    // Width 300 plus precision 1 gives a field of 301, filled with spaces on the left.
    EXPECT_EQ(wide.size(), 301u);
    EXPECT_EQ(wide.substr(wide.size() - 4), " 1.5");
    // Absurd widths are bounded.
    EXPECT_LE(call.Text("string_format", {N(1), N(2147483647), N(2147483647)}).size(), 65535u * 2 + 8);
}

// A string given to string_format is passed through whatever the width and precision. The pointers
// are compared, not the texts: the result refers to the argument's block instead of a copy.
TEST_F(Strings, StringOfAStringSharesItsBlock) {
    ScopedValue text(make_string("same")), one(make_real(1)), result;
    CallShallow(result.v, "string_format", {&text.v, &one.v, &one.v});
    EXPECT_EQ(result.v.str, text.v.str);
}

// Takes a plain C string and follows the built-in: position 0 reads the first byte and 7 the last
// one of "abc". A null text counts as empty and gives 0.
TEST_F(Strings, FastByteAt) {
    EXPECT_EQ(Direct_string_byte_at("\xC3\xA9", 1), -61);
    EXPECT_EQ(Direct_string_byte_at("abc", 0), 97);
    EXPECT_EQ(Direct_string_byte_at("abc", 7), 99);
    EXPECT_EQ(Direct_string_byte_at("", 1), 0);
    EXPECT_EQ(Direct_string_byte_at(nullptr, 1), 0);
}

TEST_F(Strings, HelpersForOtherFamilies) {
    // The caller owns the returned text and releases it with MEM_FREE, as below.
    char* text = String_FromValue(make_real(3.5));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "3.50");
    MEM_FREE(text);
    const char* path = "dir\\sub/\xC3\xA9"
                       "x";
    // The slash at offset 7 comes after the backslash at 3, so it wins. The search may go byte by
    // byte, because the bytes of a multi-byte UTF-8 character are 0x80 or above and cannot match
    // either separator.
    EXPECT_EQ(String_FindLastOfTwo(path, '\\', '/'), path + 7);
    const char* one = "a\\b";
    EXPECT_EQ(String_FindLastOfTwo(one, '\\', '/'), one + 1);
    // No separator gives null rather than the start of the text, so callers have to check before
    // using the result.
    EXPECT_EQ(String_FindLastOfTwo("abc", '\\', '/'), nullptr);
    EXPECT_EQ(String_FindLastOfTwo(nullptr, '\\', '/'), nullptr);
}
