// The skeleton reader's own JSON parser: values, strings and escapes, containers, lookups that
// ignore letter case and keep the first duplicate, and texts it refuses or reads only up to
// their length.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

using spine::Json;

// Owns a parsed tree for the length of a test. The root is null when the text was refused, and the
// destructor hands it on in either case. Copying is deleted because two owners would dispose of
// the same tree twice.
struct JsonParse {
    // The length goes along with the bytes, so the parser need not look for a terminator. The text
    // may be a temporary, as in most tests, so nothing in the tree may depend on it after this
    // call.
    explicit JsonParse(const std::string& text) : root(spine::Json_Create(text.data(), text.size())) {}
    ~JsonParse() { spine::Json_Dispose(root); }
    JsonParse(const JsonParse&) = delete;
    JsonParse& operator=(const JsonParse&) = delete;
    Json* root;
};

// A text with the kind and both number forms its root should have. For true the integer is 1 while
// the float stays 0.
struct ScalarCase {
    const char* text;
    int32_t kind;
    int32_t intValue;
    float floatValue;
};

class SpineJsonScalars : public ::testing::TestWithParam<ScalarCase> {};

// The integer is the number cut toward zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
TEST_P(SpineJsonScalars, ParseToTheirKindAndValues) {
    const ScalarCase& c = GetParam();
    JsonParse parse(c.text);
    ASSERT_NE(parse.root, nullptr) << c.text;
    EXPECT_EQ(parse.root->kind, c.kind);
    EXPECT_EQ(parse.root->intValue, c.intValue);
    EXPECT_FLOAT_EQ(parse.root->floatValue, c.floatValue);
}

// Reading stops after the first whole value, so text that follows the 7 is ignored. Space, tab and
// line breaks before it are skipped.
INSTANTIATE_TEST_SUITE_P(Values, SpineJsonScalars,
                         ::testing::Values(ScalarCase{"true", spine::JSON_TRUE, 1, 0.0f},
                                           ScalarCase{"false", spine::JSON_FALSE, 0, 0.0f},
                                           ScalarCase{"null", spine::JSON_NULL, 0, 0.0f},
                                           ScalarCase{"2.9", spine::JSON_NUMBER, 2, 2.9f},
                                           ScalarCase{"-2.9", spine::JSON_NUMBER, -2, -2.9f},
                                           ScalarCase{"1e3", spine::JSON_NUMBER, 1000, 1000.0f},
                                           ScalarCase{" \t\n\n  7 trailing text", spine::JSON_NUMBER, 7, 7.0f},
                                           // Out of the int range the integer is the lowest int.
                                           ScalarCase{"1e20", spine::JSON_NUMBER, INT32_MIN, 1e20f}));

class SpineJsonRefused : public ::testing::TestWithParam<const char*> {};

// These texts break inside the first value. They include a literal in the wrong case, a cut
// literal, a missing colon or comma, a comma before the closing brace, a key without quotes and an
// error two levels down.
TEST_P(SpineJsonRefused, FailWithAnErrorPosition) {
    // The text is kept in a local variable because the error position points into it. A temporary
    // would be gone by the time of the comparison.
    const std::string text = GetParam();
    JsonParse parse(text);
    EXPECT_EQ(parse.root, nullptr) << text;
    const char* at = spine::Json_GetError();
    ASSERT_NE(at, nullptr);
    EXPECT_GE(at, text.data());
    // The end itself is allowed: a text that stops too early, such as "[1, 2", has no failing byte
    // to point at.
    EXPECT_LE(at, text.data() + text.size());
}

INSTANTIATE_TEST_SUITE_P(Texts, SpineJsonRefused,
                         ::testing::Values("True", "nul", "", "   ", "[1, 2", "{\"a\" 1}", "{\"a\": 1,}", "{1: 2}",
                                           "[1 2]", "-", "{\"a\": [tru]}", "@"));

TEST(SpineJson, TheErrorPositionPointsAtTheFailingByte) {
    const std::string text = "{\"a\": [1, 2, x]}";
    JsonParse parse(text);
    ASSERT_EQ(parse.root, nullptr);
    EXPECT_EQ(spine::Json_GetError(), text.data() + text.find('x'));
    // The x is byte 13 of 16, so three bytes remain: the x and the two closing brackets.
    EXPECT_EQ(spine::Json_GetErrorLength(), text.size() - text.find('x'));
}

// The size counts direct children: the object and the array inside "list" add one each. Children
// hang on child and then next in the order of the text, so "b" stays ahead of "a".
TEST(SpineJson, ContainersCountTheirChildrenInOrder) {
    JsonParse parse(R"({"list": [3, "x", {}, []], "empty": [], "object": {"b": 1, "a": 2}})");
    ASSERT_NE(parse.root, nullptr);
    EXPECT_EQ(parse.root->kind, spine::JSON_OBJECT);
    EXPECT_EQ(parse.root->size, 3);
    const Json* list = spine::Json_GetItem(parse.root, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size, 4);
    EXPECT_EQ(list->child->intValue, 3);
    EXPECT_STREQ(list->child->next->stringValue, "x");
    EXPECT_EQ(list->child->next->next->kind, spine::JSON_OBJECT);
    EXPECT_EQ(list->child->next->next->next->kind, spine::JSON_ARRAY);
    const Json* empty = spine::Json_GetItem(parse.root, "empty");
    EXPECT_EQ(empty->size, 0);
    // An empty container has no first child, so a walk along the links ends at once.
    EXPECT_EQ(empty->child, nullptr);
    const Json* object = spine::Json_GetItem(parse.root, "object");
    EXPECT_STREQ(object->child->name, "b");
    EXPECT_STREQ(object->child->next->name, "a");
}

// Members that differ in case or repeat are kept in the tree, hence the size of 4. It is the
// lookup that settles on the first match, so "skin" finds "Skin" although a later member is
// spelled exactly so.
TEST(SpineJson, LookupsIgnoreLetterCaseAndFindTheFirstDuplicate) {
    JsonParse parse(R"({"Skin": 1, "skin": 2, "name": "x", "name": "y"})");
    ASSERT_NE(parse.root, nullptr);
    EXPECT_EQ(parse.root->size, 4);
    EXPECT_EQ(spine::Json_GetInt(parse.root, "skin", 0), 1);
    EXPECT_EQ(spine::Json_GetInt(parse.root, "SKIN", 0), 1);
    EXPECT_STREQ(spine::Json_GetString(parse.root, "name", nullptr), "x");
}

// A member of the wrong kind counts as present. The caller gets that node's own value, 0 or null,
// and not the default: the string "5" is not converted to a number.
TEST(SpineJson, GettersGiveDefaultsOnlyForAbsentMembers) {
    JsonParse parse(R"({"text": "5", "yes": true, "no": false, "n": 4.5})");
    ASSERT_NE(parse.root, nullptr);
    EXPECT_FLOAT_EQ(spine::Json_GetFloat(parse.root, "text", 9.0f), 0.0f); // present: not a number
    EXPECT_FLOAT_EQ(spine::Json_GetFloat(parse.root, "missing", 9.0f), 9.0f);
    // True and false can be read as integers, 1 and 0, and 4.5 is cut to 4.
    EXPECT_EQ(spine::Json_GetInt(parse.root, "yes", 7), 1);
    EXPECT_EQ(spine::Json_GetInt(parse.root, "no", 7), 0);
    EXPECT_EQ(spine::Json_GetInt(parse.root, "n", 7), 4);
    EXPECT_EQ(spine::Json_GetString(parse.root, "n", "d"), nullptr); // present: not a string
    EXPECT_STREQ(spine::Json_GetString(parse.root, "missing", "d"), "d");
    EXPECT_EQ(spine::Json_GetItem(parse.root, nullptr), nullptr);
}

// A JSON text with its quotes and the UTF-8 bytes it should decode to.
struct StringCase {
    const char* text;
    std::string expected;
};

class SpineJsonStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(SpineJsonStrings, DecodeTheirEscapes) {
    const StringCase& c = GetParam();
    JsonParse parse(c.text);
    ASSERT_NE(parse.root, nullptr) << c.text;
    ASSERT_EQ(parse.root->kind, spine::JSON_STRING);
    EXPECT_EQ(parse.root->stringText, c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Escapes, SpineJsonStrings,
                         ::testing::Values(StringCase{R"("")", ""},
                                           StringCase{R"("a\tb\nc\rd\be\ff")", "a\tb\nc\rd\be\ff"},
                                           StringCase{R"("\u00e9")", "\xC3\xA9"},
                                           StringCase{R"("\u20AC")", "\xE2\x82\xAC"},
                                           StringCase{R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
                                           // \u0000 and lone halves of a surrogate pair give nothing.
                                           StringCase{R"("a\u0000b")", "ab"}, StringCase{R"("a\ude00b")", "ab"},
                                           StringCase{R"("a\ud83db")", "ab"}, StringCase{R"("a\ud83d\u0041b")", "ab"},
                                           StringCase{R"("\"\\\/\q")", "\"\\/q"},
                                           // Cut off by the end of the text: the string ends there.
                                           StringCase{"\"unterminated", "unterminated"},
                                           StringCase{"\"ends in \\", "ends in "}, StringCase{"\"\\u12", "\x12"}));

TEST(SpineJson, ReadsOnlyTheGivenLength) {
    // The bytes after the length would complete the array: the parser must not see them.
    const char text[] = "[1, 2]";
    // All six bytes are a whole array. With five the closing bracket is out of reach, although it
    // is there in memory.
    JsonParse whole(std::string(text, 6));
    ASSERT_NE(whole.root, nullptr);
    spine::Json* cut = spine::Json_Create(text, 5);
    EXPECT_EQ(cut, nullptr);
    spine::Json_Dispose(cut);
    // A string cut by the length ends at it.
    spine::Json* string = spine::Json_Create("\"abcdef\"", 4);
    ASSERT_NE(string, nullptr);
    EXPECT_STREQ(string->stringValue, "abc");
    spine::Json_Dispose(string);
}

// As many nested arrays as the limit allows pass, and one more pair of brackets fails, which fixes
// the exact edge.
TEST(SpineJson, NestingDeeperThanTheLimitFails) {
    const std::string deep(size_t(spine::kJsonMaxDepth), '[');
    const std::string closed = deep + std::string(size_t(spine::kJsonMaxDepth), ']');
    JsonParse atLimit(closed);
    EXPECT_NE(atLimit.root, nullptr);
    JsonParse tooDeep("[" + closed + "]");
    EXPECT_EQ(tooDeep.root, nullptr);
    // A text of nothing but openings (as a fuzzer makes) fails without exhausting the stack.
    JsonParse endless(std::string(200000, '['));
    EXPECT_EQ(endless.root, nullptr);
}

TEST(SpineJson, NumbersUseTheDecimalPointWhateverTheLocale) {
    // The C library's number functions follow the locale: with a decimal comma they would stop at
    // the point and read 2.5 as 2.
    skeleton_test::CommaLocaleScope comma;
    if (!comma.active) GTEST_SKIP() << "no locale with a decimal comma could be had";
    JsonParse parse("[2.5, -0.25e1]");
    ASSERT_NE(parse.root, nullptr);
    EXPECT_FLOAT_EQ(parse.root->child->floatValue, 2.5f);
    EXPECT_FLOAT_EQ(parse.root->child->next->floatValue, -2.5f);
}

} // namespace
