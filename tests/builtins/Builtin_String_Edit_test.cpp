// String built-ins that build changed texts, on multi-byte UTF-8: copy, delete, insert,
// replace, case mapping in the user's locale, filters, repetition, '#' line breaks and byte
// replacement.
#include "builtins/Builtin_TestSupport.h"
#include "support/Scoped_Env.h"

namespace {
using StringEdits = BuiltinTest;

// Four characters in seven bytes (1 + 2 + 1 + 3), so counting bytes instead of characters gives a
// different answer. The literal is split because b is a hex digit and would otherwise be read as
// part of the escape before it.
const char* const kMixed = "a\xC3\xA9"
                           "b\xE2\x82\xAC"; // a é b €

} // namespace

// Positions count characters from 1, and out-of-range ones differ by function: string_copy treats
// 0 as 1 and gives "he", while string_delete at 0 changes nothing. string_insert clamps at both
// ends. A byte value keeps its low eight bits, so 0x158 is stored as 0x58, the letter X. A '#'
// after a backslash stays as it is, backslash included.
TEST_F(StringEdits, Table) {
    // clang-format off
    const TextCase cases[] = {
        {"string_copy", {S("hello"), N(2), N(3)}, "ell"}, {"string_copy", {S("hello"), N(0), N(2)}, "he"},
        {"string_copy", {S("hello"), N(10), N(2)}, ""}, {"string_copy", {S("hello"), N(2), N(-1)}, ""},
        {"string_copy", {S(kMixed), N(2), N(2)}, "\xC3\xA9" "b"}, {"string_copy", {S(kMixed), N(3), N(99)}, "b\xE2\x82\xAC"},
        {"string_delete", {S("hello"), N(2), N(2)}, "hlo"}, {"string_delete", {S("hello"), N(2), N(0)}, "hello"},
        {"string_delete", {S("hello"), N(0), N(2)}, "hello"}, {"string_delete", {S("hello"), N(6), N(1)}, "hello"},
        {"string_delete", {S("hello"), N(4), N(99)}, "hel"}, {"string_delete", {S(kMixed), N(2), N(1)}, "ab\xE2\x82\xAC"},
        {"string_insert", {S("X"), S("abc"), N(10)}, "abcX"}, {"string_insert", {S("X"), S("abc"), N(0)}, "Xabc"},
        {"string_insert", {S("X"), S(kMixed), N(3)}, "a\xC3\xA9" "Xb\xE2\x82\xAC"},
        {"string_replace_all", {S("aaa"), S("aa"), S("b")}, "ba"},
        {"string_replace_all", {S("ab"), S("a"), S("aa")}, "aab"}, // the new text is not searched again
        {"string_replace_all", {S("x\xC3\xA9x\xC3\xA9"), S("\xC3\xA9"), S("-")}, "x-x-"},
        {"string_replace", {S("a.b.c"), S("."), S("-")}, "a-b.c"}, {"string_replace", {S(""), S("a"), S("b")}, ""},
        {"string_replace", {S("abc"), S(""), S("z")}, "abc"}, {"string_replace", {S("abc"), S("q"), S("z")}, "abc"},
        {"string_letters", {S("a1\xC3\xA9-B2")}, "aB"}, {"string_digits", {S("a1\xC3\xA9-B2")}, "12"},
        {"string_lettersdigits", {S("a1\xC3\xA9-B2")}, "a1B2"},
        {"string_repeat", {S("ab"), N(3)}, "ababab"}, {"string_repeat", {S("ab"), N(0)}, ""},
        {"string_repeat", {S("ab"), N(-1)}, ""}, {"string_repeat", {S(kMixed), N(2)}, std::string(kMixed) + kMixed},
        {"string_hash_to_newline", {S("a#b")}, "a\r\nb"}, {"string_hash_to_newline", {S("a\\#b")}, "a\\#b"},
        {"string_hash_to_newline", {S("##")}, "\r\n\r\n"}, {"string_hash_to_newline", {N(3)}, "3"},
        {"string_hash_to_newline", {S("")}, ""}, {"string_hash_to_newline", {S("\xC3\xA9#")}, "\xC3\xA9\r\n"},
        {"string_set_byte_at", {S("abc"), N(2), N(0x158)}, "aXc"},
        {"string_lower", {S("AbC1")}, "abc1"}, {"string_upper", {S("AbC1")}, "ABC1"},
    };
    // clang-format on
    for (const TextCase& c : cases) EXPECT_EQ(call.Text(c.name, c.args), c.expected) << c.name;
    // Out-of-range positions and counts in the table are ordinary input and must not be reported.
    EXPECT_TRUE(errors.Messages().empty());
    EXPECT_STREQ(Error_LastText(), "");
}

TEST_F(StringEdits, CaseMappingFollowsTheUserLocale) {
    // Sets the locale through the environment for this test only. In UTF-8 the pair differs in its
    // second byte alone: C3 A9 in lower case, C3 89 in upper case.
    ScopedEnv locale("LC_ALL", "C.UTF-8");
    EXPECT_EQ(call.Text("string_upper", {S("\xC3\xA9"
                                           "a")}),
              "\xC3\x89"
              "A");
    EXPECT_EQ(call.Text("string_lower", {S("\xC3\x89"
                                           "A")}),
              "\xC3\xA9"
              "a");
    // The process's own locale is left alone.
    EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C");
}

TEST_F(StringEdits, SetByteAtOutsideReportsAndKeepsTheText) {
    ScopedValue text(make_string("abc")), zero(make_real(0)), one(make_real(1)), byte(make_real(65)), result;
    // Positions start at 1, so 0 is outside. The result is still the whole text, not an empty one,
    // along with a report.
    CallShallow(result.v, "string_set_byte_at", {&text.v, &zero.v, &byte.v});
    EXPECT_EQ(std::string(RValue_GetText(result.v)), "abc");
    EXPECT_TRUE(LastReportHas("string_set_byte_at : index beyond end of string")) << Error_LastText();
    // Byte 65 is A, and position 1 is the first byte, giving "Abc".
    CallShallow(result.v, "string_set_byte_at", {&text.v, &one.v, &byte.v});
    EXPECT_EQ(std::string(RValue_GetText(result.v)), "Abc");
    EXPECT_STREQ(RValue_GetText(text.v), "abc"); // the argument's block never changes
}

TEST_F(StringEdits, RepeatBeyondAStringsSizeIsRefused) {
    // Two bytes repeated 2147483647 times need 4294967294, more than a signed 32-bit size can
    // hold. The call must give up before allocating, and returns an empty text.
    EXPECT_EQ(call.Text("string_repeat", {S("ab"), N(2147483647)}), "");
    EXPECT_TRUE(LastReportHas("string_repeat : result too long")) << Error_LastText();
}

// With an argument missing, the built-ins return without setting the result, which stays
// undefined, and report nothing. The first four need three arguments and get two.
TEST_F(StringEdits, TooFewArgumentsLeaveTheResult) {
    for (const char* name : {"string_copy", "string_delete", "string_insert", "string_replace"})
        EXPECT_EQ(call(name, {S("abc"), N(1)}).kind, VALUE_UNDEFINED) << name;
    EXPECT_EQ(call("string_upper", {}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(call("string_repeat", {S("abc")}).kind, VALUE_UNDEFINED);
    EXPECT_TRUE(errors.Messages().empty());
}
