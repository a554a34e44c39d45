#include "core/Support_Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
struct DecodeCase {
    const char* text;
    uint16_t codePoint;
    int bytes; // how far UTF8_DecodeNext moves
};
const DecodeCase kDecodeCases[] = {
    {"A", 0x41, 1},
    {"\x7F", 0x7F, 1},
    {"\xC3\xA9", 0xE9, 2},
    {"\xDF\xBF", 0x7FF, 2},
    {"\xE2\x82\xAC", 0x20AC, 3},
    {"\xEF\xBF\xBF", 0xFFFF, 3},
    // A four-byte sequence (U+1F600) reads as its first three bytes, cut to 16 bits.
    {"\xF0\x9F\x98\x80", 0x07D8, 3},
    // No validation: a stray continuation byte leads a sequence by its bit 5.
    {"\x80"
     "A",
     0x01, 2},
    {"\xBF\x80\x80", 0xF000, 3},
    // Sequences cut short by the terminator read as the end; the cursor stops on it.
    {"\xC3", 0, 1},
    {"\xE2\x82", 0, 2},
    {"\xE2", 0, 1},
    {"", 0, 0},
};

struct EncodeCase {
    uint32_t codePoint;
    const char* bytes;
};
const EncodeCase kEncodeCases[] = {
    {0x41, "A"},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {0x20AC, "\xE2\x82\xAC"},
    {0xFFFF, "\xEF\xBF\xBF"},
    // From 0x10000 up: three bytes from the low 16 bits.
    {0x1F600, "\xEF\x98\x80"},
    {0x10041, "\xE0\x81\x81"},
};
} // namespace

TEST(SupportUtf8, Decodes) {
    for (const DecodeCase& c : kDecodeCases) {
        EXPECT_EQ(UTF8_Decode(c.text), c.codePoint) << c.text;
        const char* cursor = c.text;
        EXPECT_EQ(UTF8_DecodeNext(&cursor), c.codePoint) << c.text;
        EXPECT_EQ(cursor - c.text, c.bytes) << c.text;
    }
}

TEST(SupportUtf8, DecodingAtTheEndStaysThere) {
    const char* text = "\xE2\x82";
    const char* cursor = text;
    UTF8_DecodeNext(&cursor);
    EXPECT_EQ(UTF8_DecodeNext(&cursor), 0);
    EXPECT_EQ(cursor, text + 2);
}

TEST(SupportUtf8, Encodes) {
    for (const EncodeCase& c : kEncodeCases) {
        char out[4] = {'.', '.', '.', '.'};
        char* cursor = out;
        UTF8_Encode(&cursor, c.codePoint);
        const auto length = static_cast<int>(std::strlen(c.bytes));
        EXPECT_EQ(cursor - out, length) << std::hex << c.codePoint;
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.bytes) << std::hex << c.codePoint;
        EXPECT_EQ(out[length], '.') << "no byte beyond the sequence";
        EXPECT_EQ(UTF8_EncodedSize(c.codePoint), length) << std::hex << c.codePoint;
    }
}

TEST(SupportUtf8, ZeroEncodesTheTerminator) {
    char out[2] = {'x', 'x'};
    char* cursor = out;
    UTF8_Encode(&cursor, 0);
    EXPECT_EQ(cursor, out + 1);
    EXPECT_EQ(out[0], 0);
}

TEST(SupportUtf8, EveryCodePointRoundTrips) {
    for (uint32_t c = 1; c <= 0xFFFF; ++c) {
        char out[4] = {};
        char* cursor = out;
        UTF8_Encode(&cursor, c);
        const char* read = out;
        ASSERT_EQ(UTF8_DecodeNext(&read), c);
        ASSERT_EQ(read, cursor);
    }
}

TEST(SupportUtf8, Length) {
    const struct {
        const char* text;
        int length;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xC3\xA9\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80x", 2}, // three bytes, then 0x80 leading a two-byte sequence
        {"ab\xE2\x82", 2},        // a sequence cut short is not counted
        {"\xC3", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_Length(c.text), c.length) << c.text;
    EXPECT_EQ(UTF8_Length(nullptr), 0);
}

TEST(SupportUtf8, CompareNoCase) {
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"Hello", "hELLO", 0},
        {"", "", 0},
        {"abc", "abd", 'c' - 'd'},
        {"A", "b", 'A' - 'b'}, // the difference is of the code points as they stand
        {"abc", "ab", 'c'},
        {"ab", "ABC", -'C'},
        {"\xC3\x89", "\xC3\xA9", 0xC9 - 0xE9}, // only A-Z are lower-cased
        {"x\xE2\x82\xAC", "X\xE2\x82\xAC", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_CompareNoCase(c.a, c.b), c.result) << c.a << " / " << c.b;
    EXPECT_EQ(UTF8_CompareNoCase(nullptr, ""), 0);
}

TEST(SupportUtf8, CompareN) {
    const struct {
        const char* a;
        const char* b;
        int count;
        int result;
    } cases[] = {
        {"abcdef", "abcxyz", 3, 0},
        {"abcdef", "abcxyz", 4, 'd' - 'x'},
        {"ab", "abc", 3, -'c'}, // a text that ends counts as code point 0
        {"ab", "ab", 10, 0},
        {"abc", "xyz", 0, 0},
        {"\xE2\x82\xAC"
         "a",
         "\xE2\x82\xAC"
         "b",
         1, 0},
        {"\xE2\x82\xAC"
         "a",
         "\xE2\x82\xAC"
         "b",
         2, -1},
        {"\xE2\x82\xAC", "\xC3\xA9", 1, 0x20AC - 0xE9},
        {"Ab", "ab", 2, 'A' - 'a'},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8_CompareN(c.a, c.b, c.count), c.result) << c.a << " / " << c.b;
}

TEST(SupportUtf8, Find) {
    const char* hello = "hello world";
    EXPECT_EQ(UTF8_Find(hello, "o w"), hello + 4);
    EXPECT_EQ(UTF8_Find(hello, "hello world"), hello);
    EXPECT_EQ(UTF8_Find(hello, "world!"), nullptr);
    EXPECT_EQ(UTF8_Find(hello, "xyz"), nullptr);
    EXPECT_EQ(UTF8_Find(hello, ""), hello);
    EXPECT_EQ(UTF8_Find("", ""), nullptr);
    EXPECT_EQ(UTF8_Find("", "a"), nullptr);
    const char* mixed = "a\xE2\x82\xAC"
                        "b\xE2\x82\xAC"
                        "c";
    EXPECT_EQ(UTF8_Find(mixed, "\xE2\x82\xAC"
                               "c"),
              mixed + 5);
    const char* cut = "ab\xE2";
    EXPECT_EQ(UTF8_Find(cut, "b"), cut + 1);
    EXPECT_EQ(UTF8_Find(cut, "c"), nullptr);
}
