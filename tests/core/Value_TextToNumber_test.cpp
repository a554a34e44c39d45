// The numeric text grammar of ToNumber, as the argument getters see it through strings.
#include "core/Function_Args.h"
#include "core/Value_TestSupport.h"
#include "core/Value_TextToNumber.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {
const double kValueTextToNumberInf = std::numeric_limits<double>::infinity();

struct TextCase {
    const char* text;
    double expected; // NaN: must be the conversion's NaN
};

void ExpectNumber(const char* text, double expected) {
    const double got = JS_TextToNumber(text);
    if (std::isnan(expected)) {
        EXPECT_EQ(std::bit_cast<uint64_t>(got), 0x7FFFFFFFFFFFFFFFull) << '"' << text << '"';
    } else {
        EXPECT_EQ(got, expected) << '"' << text << '"';
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << '"' << text << '"';
    }
}
} // namespace

TEST(NumericText, DecimalFormsAndTheirBounds) {
    const double nan = JS_NaN();
    // clang-format off
    const TextCase cases[] = {
        {"", 0}, {"   ", 0}, {"  12 ", 12}, {"12px", nan}, {"1e3", 1000}, {".5", 0.5}, {"5.", 5},
        {".", nan}, {"+", nan}, {"-", nan}, {"+.", nan}, {"-0", -0.0}, {"+7.25", 7.25},
        {"1e400", kValueTextToNumberInf}, {"-1e400", -kValueTextToNumberInf}, {"1e-400", 0}, {"1d3", 1000}, {"1D3", 1000}, {"1e", nan},
        {"1e+", nan}, {"2E-2", 0.02}, {"1.5e1x", nan}, {"0.1", 0.1}, {"00012", 12},
        // Words and forms the C library reads but the grammar does not.
        {"inf", nan}, {"nan", nan}, {"-inf", nan}, {"1,5", nan}, {"12abc", nan},
    };
    // clang-format on
    for (const TextCase& c : cases) ExpectNumber(c.text, c.expected);
}

TEST(NumericText, HexadecimalWrapsInThirtyTwoBitsAndReadsSigned) {
    const double nan = JS_NaN();
    const TextCase cases[] = {
        {"0x1A", 26},        {"0X1a", 26},   {"0x", nan},        {"0xG", nan},
        {"-0x10", nan},      {"5X10", nan},  {"0xFFFFFFFF", -1}, {"0x80000000", -2147483648.0},
        {"0x100000010", 16}, {" 0x10 ", 16}, {"0x1Ag", nan},     {"0x7fffffff", 2147483647},
    };
    for (const TextCase& c : cases) ExpectNumber(c.text, c.expected);
}

TEST(NumericText, InfinityIsSpelledExactly) {
    const double nan = JS_NaN();
    const TextCase cases[] = {
        {"Infinity", kValueTextToNumberInf},
        {"+Infinity", kValueTextToNumberInf},
        {" -Infinity ", -kValueTextToNumberInf},
        {"infinity", nan},
        {"Infinityx", nan},
        {"Inf", nan},
        {"-Infinit", nan},
    };
    for (const TextCase& c : cases) ExpectNumber(c.text, c.expected);
}

TEST(NumericText, WhiteSpaceIncludesUnicodeSpacesButNotLetters) {
    const double nan = JS_NaN();
    const TextCase cases[] = {
        {"7\xC2\xA0", 7},     // U+00A0 no-break space
        {"7\xE2\x80\xA8", 7}, // U+2028 line separator
        {"\xE3\x80\x80"
         "7",
         7}, // U+3000 ideographic space (Zs)
        {"\xEF\xBB\xBF"
         "7",
         7}, // U+FEFF (Cf)
        {"\t\n\v\f\r 7", 7},
        {"7\xC2\x85", nan}, // U+0085 is a control below U+00A0: not white space
        {"7\xC3\xA9", nan}, // a letter
        {"\xC0\x80"
         "7",
         nan}, // an overlong zero is a character, not the end
    };
    for (const TextCase& c : cases) ExpectNumber(c.text, c.expected);
    EXPECT_TRUE(JS_IsWhiteSpace(0x0903)); // a spacing combining mark (Mc)
    EXPECT_FALSE(JS_IsWhiteSpace(0x0041));
    EXPECT_FALSE(JS_IsWhiteSpace(0x110000));
}

TEST(NumericText, GettersReadStringsThroughTheGrammar) {
    RValue args[] = {make_string("0xFFFFFFFF"), make_string("inf"), make_string(" 1d2 "), make_string("Infinity")};
    EXPECT_EQ(ZOGetInt32(args, 0), -1);
    EXPECT_EQ(ZOGetUint32(args, 0), 4294967295u);
    EXPECT_TRUE(std::isnan(ZOGetReal(args, 1)));
    EXPECT_EQ(ZOGetInt32(args, 1), 0);
    EXPECT_EQ(ZOGetReal(args, 2), 100.0);
    EXPECT_EQ(ZOGetReal(args, 3), kValueTextToNumberInf); // the string's number as it is
    EXPECT_EQ(ZOGetInt64(args, 3), 0);                    // integer getters drop infinities
    for (RValue& v : args) RValue_Free(v);
}
