// UTF-16 forms of texts, the UTF-8 reading cursor, code units, the split match and the text
// buffer of the String methods.
#include "Script_TestSupport.h"

#include "core/Support_Utf8.h"
#include "scriptobjects/JS_UTF16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using script_test::Held;

// The text is copied into a std::string before RValue_Free, so the returned string does not depend
// on the freed value.
std::string ScriptText_Range(const C_UTF16String& text, int32_t start, int32_t count) {
    RValue out = make_undefined();
    text.CopyRangeToValue(out, start, count);
    std::string result = vm_test::TextOf(out);
    RValue_Free(out);
    return result;
}

// The literal is split because a hex escape runs on through each following hex digit: written
// together, the 'b' would become part of "\x80b".
const char kScriptText_Smile[] = "a\xF0\x9F\x98\x80"
                                 "b";

} // namespace

TEST(ScriptText, AnAstralCodePointBuildsASurrogatePair) {
    const C_UTF16String text(kScriptText_Smile);
    ASSERT_EQ(text.count, 4);
    // U+1F600 minus 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(std::vector<uint16_t>(text.units, text.units + 4), (std::vector<uint16_t>{0x61, 0xD83D, 0xDE00, 0x62}));
    Held value(make_string(kScriptText_Smile));
    EXPECT_EQ(JS_CodeUnitAt(value.v, 2), 0xDE00);
    EXPECT_EQ(JS_CodeUnitAt(value.v, 1), 0xD83D);
    // Index 4 equals the count and reads as 0, the same answer as for an index far past the end.
    EXPECT_EQ(JS_CodeUnitAt(value.v, 4), 0);
    EXPECT_EQ(ScriptText_Range(text, 1, 2), "\xF0\x9F\x98\x80");
    // The range ends between the two halves of the pair, so the high half is written by itself:
    // 0xD83D becomes ED A0 BD. This differs from a high surrogate with an unsuitable unit after it
    // inside the range, which is dropped.
    EXPECT_EQ(ScriptText_Range(text, 1, 1), "\xED\xA0\xBD") << "a lone high surrogate, three bytes";
    EXPECT_EQ(ScriptText_Range(text, 2, 2), "\xED\xB8\x80"
                                            "b")
        << "a lone low surrogate";
    EXPECT_EQ(ScriptText_Range(text, -5, 100), kScriptText_Smile) << "a range is kept inside the units";
}

TEST(ScriptText, CodePointsEncodeInTheirSizes) {
    const C_UTF16String cyrillic("\xD0\x96\xD0\xB8");
    EXPECT_EQ(cyrillic.count, 2);
    struct Case {
        const char* text;
        // The texts sit at the edges of the sizes: U+007F, U+07FF and U+FFFF are the last of one,
        // two and three bytes, and U+E000 is the first code point after the surrogates.
        size_t bytes;
    } cases[] = {{"\x7F", 1}, {"\xDF\xBF", 2}, {"\xEF\xBF\xBF", 3}, {"\xEE\x80\x80", 3}};
    for (const Case& c : cases) {
        const C_UTF16String text(c.text);
        ASSERT_EQ(text.count, 1) << c.text;
        EXPECT_EQ(ScriptText_Range(text, 0, 1).size(), c.bytes);
    }
    // A high surrogate followed by no low one is dropped; a zero unit ends the text.
    C_UTF16String built("ab");
    // The units are overwritten in place while count stays 2, so both ranges below still cover two
    // units.
    built.units[0] = 0xD800;
    EXPECT_EQ(ScriptText_Range(built, 0, 2), "b");
    built.units[0] = 'x';
    built.units[1] = 0;
    EXPECT_EQ(ScriptText_Range(built, 0, 2), "x");
}

TEST(ScriptText, IndexOfFindsUnitsFromAStart) {
    const C_UTF16String abcd("abcd");
    const C_UTF16String empty("");
    // An empty needle is found at the start kept within the length, so 10 becomes 4. A needle with
    // units gives -1 from such a start.
    EXPECT_EQ(abcd.IndexOf(empty, 10), 4);
    // The 'c' matches on the last unit but the needle needs one more, so the search must give up
    // there and not read on.
    EXPECT_EQ(C_UTF16String("abc").IndexOf(C_UTF16String("cd"), 0), -1);
    EXPECT_EQ(abcd.IndexOf(C_UTF16String("cd"), 0), 2);
    EXPECT_EQ(abcd.IndexOf(C_UTF16String("cd"), 3), -1);
    EXPECT_EQ(abcd.IndexOf(C_UTF16String("a"), 9), -1);
}

TEST(ScriptText, TheReaderNeverStepsPastTheEnd) {
    // Sequences the terminator cuts short read as U+FFFD and stop on the terminator.
    for (const char* text : {"\xF0", "\xF0\x9F", "\xF0\x9F\x98", "\xE2\x80", "\xC3"}) {
        JS_UTF8Reader reader;
        reader.Init(text);
        EXPECT_EQ(reader.Next(), 0xFFFDu) << text;
        // The cursor has to rest on the terminator, not behind it. The two calls to Next that
        // follow return 0 again and again because the terminator is not consumed.
        EXPECT_EQ(*reader.position, '\0');
        EXPECT_EQ(reader.Next(), 0u);
        EXPECT_EQ(reader.Next(), 0u);
    }
    JS_UTF8Reader reader;
    reader.Init("\x80z");
    EXPECT_EQ(reader.Next(), 0xFFFDu) << "a stray continuation byte";
    EXPECT_EQ(reader.Next(), static_cast<uint32_t>('z'));
    // The cursor starts on the lead byte, one past 'a'; decoding moves it over all four bytes to
    // 'b'.
    const char* cursor = kScriptText_Smile + 1;
    EXPECT_EQ(UTF8_DecodeNextFull(&cursor), 0x1F600u);
    EXPECT_EQ(*cursor, 'b');
}

TEST(ScriptText, CountsUnitsAndCodeUnitsAgreeWithTheReader) {
    // ASCII runs shorter and longer than a word, before, between and after other sequences,
    // broken sequences, an overlong zero (which ends the text) and astral code points.
    const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string texts[] = {
        "",
        "a",
        ascii,
        ascii + "\xC3\xA4" + ascii,
        "\xF0\x9F\x98\x80" + ascii + "\xF0\x9F\x98\x80",
        "1234567\xD0\x96"
        "12345678\xD0\x96"
        "123456789",
        ascii + "\x80" + ascii,     // a stray continuation byte
        ascii + "\xE2\x80",         // cut short by the end
        ascii + "\xC0\x80" + ascii, // an overlong zero ends the units
        "\xFF\xFE" + ascii,         // bytes that start no sequence
        std::string(1000, 'x') + "\xEF\xBF\xBF" + std::string(13, 'y'),
    };
    for (const std::string& text : texts) {
        // The reader's units are the reference. The count, the constructed units and the lookup by
        // index must all agree with them, so a shortcut in one of them for ASCII runs shows up as
        // a difference.
        const std::vector<uint16_t> expected = script_test::UnitsByReader(text.c_str());
        EXPECT_EQ(JS_UTF16Count(text.c_str()), static_cast<int32_t>(expected.size())) << text;
        const C_UTF16String built(text.c_str());
        EXPECT_EQ(std::vector<uint16_t>(built.units, built.units + built.count), expected) << text;
        Held value(make_string(text.c_str()));
        // The loop runs on to nine past the length, where the expected unit is 0. For the empty
        // text this is all it checks.
        for (size_t i = 0; i <= expected.size() + 9; ++i) {
            const uint16_t unit = i < expected.size() ? expected[i] : 0;
            ASSERT_EQ(JS_CodeUnitAt(value.v, static_cast<int32_t>(i)), unit) << text << " at " << i;
        }
        EXPECT_EQ(JS_CodeUnitAt(value.v, -1), 0);
    }
}

TEST(ScriptText, SplitMatchComparesBytesAtAPosition) {
    JS_SplitMatchState state{};
    EXPECT_TRUE(JS_SplitMatch("a,b", 1, ",", &state));
    // The end index is the position plus the separator's length, 1 + 1.
    EXPECT_EQ(state.endIndex, 2);
    // Position 3 is the end of "a,b", so nothing is left to compare with the comma. An empty
    // separator still matches there, as the last check shows.
    EXPECT_FALSE(JS_SplitMatch("a,b", 3, ",", &state));
    EXPECT_FALSE(JS_SplitMatch("a,b", 100, ",", &state));
    EXPECT_FALSE(JS_SplitMatch("a,b", -1, ",", &state));
    EXPECT_TRUE(JS_SplitMatch("a,b", 3, "", &state));
}

TEST(ScriptText, TheTextBufferGrowsPastItsFirstBlock) {
    JS_TextBuffer buffer;
    const std::string chunk(1000, 'x');
    // The result of Append is 1001 on each pass, one more than the characters added, so it is not
    // the running length.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(buffer.Append(chunk.c_str()), 1001);
    buffer.AppendCharacter('!');
    buffer.AppendCharacter('\0');
    // 40 chunks of 1000 and the '!' make 40001; the appended zero character does not count. The
    // size taken from Text() must be equal, which means the first terminator comes right after the
    // '!'.
    EXPECT_EQ(buffer.Length(), 40001);
    EXPECT_EQ(std::string(buffer.Text()).size(), 40001u);
    EXPECT_EQ(buffer.Text()[40000], '!');
}
