/*
 * Tests a JSON reader and writer built around a JsonNode tree. Json_Parse fills a node and a
 * JsonParseError that carries a reason and a byte offset; it accepts the NaN and Infinity words
 * and refuses nesting past kJsonMaxDepth. Json_ToText writes a spaced form that Json_Parse reads
 * back to the same tree. Json_ParseForDecode adds json_decode's rules: a top-level object is kept
 * as it is, and anything else is wrapped under a "default" member.
 */
#include "ds/DS_JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Uses EXPECT rather than ASSERT so the helper can return a value; on a failed parse the test goes
// on with whatever node came back, and the message shows the text, the reason and the offset.
JsonNode Parse(std::string_view text) {
    JsonNode node;
    JsonParseError error;
    EXPECT_TRUE(Json_Parse(text, &node, &error)) << text << ": " << error.reason << " at " << error.offset;
    return node;
}

// ---- reading ------------------------------------------------------------------------

TEST(JsonReadTest, ScalarsTakeTheirKinds) {
    struct Case {
        const char* text;
        JsonKind kind;
    };
    // A plain integer becomes Int only while it fits in 32 bits: 2147483647 is the largest that
    // does, so 2147483648 and -2147483649 become Double; a fraction or an exponent always gives
    // Double.
    const Case cases[] = {
        {"null", JsonKind::Null},       {"true", JsonKind::Bool},    {"false", JsonKind::Bool},
        {"12", JsonKind::Int},          {"-7", JsonKind::Int},       {"1.5", JsonKind::Double},
        {"1e3", JsonKind::Double},      {"\"x\"", JsonKind::String}, {"[]", JsonKind::Array},
        {"{}", JsonKind::Object},       {"2147483647", JsonKind::Int},
        {"2147483648", JsonKind::Double}, {"-2147483649", JsonKind::Double},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text).kind, c.kind) << c.text;
}

TEST(JsonReadTest, NumbersKeepTheirValue) {
    // The lowest 32-bit value still reads as Int, so its value is found in integer rather than in
    // number.
    EXPECT_EQ(Parse("-2147483648").integer, INT32_MIN);
    EXPECT_EQ(Parse("5000000000").number, 5000000000.0);
    EXPECT_EQ(Parse("-0.25e2").number, -25.0);
    EXPECT_EQ(Parse("1E-2").number, 0.01);
    // An exponent too large for a double reads as infinity instead of failing.
    EXPECT_TRUE(std::isinf(Parse("1e999").number));
    // NaN, Infinity and -Infinity are read as numbers, both at the top level and inside arrays;
    // "-Inf" among the refused texts shows that only the full word counts.
    EXPECT_TRUE(std::isnan(Parse("NaN").number));
    EXPECT_EQ(Parse("-Infinity").number, -INFINITY);
    EXPECT_EQ(Parse("[Infinity]").elements[0].number, INFINITY);
}

TEST(JsonReadTest, StringEscapesAndUnicode) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},        // surrogate pair: one 4-byte character
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},                // lone high surrogate
        {R"("\ude00")", "\xEF\xBF\xBD"},                  // lone low surrogate
        {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},        // high surrogate before a plain escape
        {"\"line\none\ttab\"", "line\none\ttab"},         // raw control bytes are kept
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},               // UTF-8 passes through
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text).text, c.expected) << c.text;
    // An escaped NUL stays in the text, so the expected value is built with an explicit length of
    // three rather than from a C string.
    const JsonNode withNul = Parse(R"("a\u0000b")");
    EXPECT_EQ(withNul.text, std::string("a\0b", 3));
}

TEST(JsonReadTest, ObjectsKeepOrderAndARepeatedNameReplacesInPlace) {
    // "b" appears twice: the second value replaces the first, while "b" keeps its place ahead of
    // "a".
    const JsonNode node = Parse(R"( { "b" : 1, "a" : [true, null], "b" : "two" } )");
    ASSERT_EQ(node.kind, JsonKind::Object);
    ASSERT_EQ(node.members.size(), 2u);
    EXPECT_EQ(node.members[0].name, "b");
    EXPECT_EQ(node.members[0].value.text, "two");
    EXPECT_EQ(node.members[1].name, "a");
    ASSERT_EQ(node.members[1].value.elements.size(), 2u);
    EXPECT_TRUE(node.members[1].value.elements[0].boolean);
    EXPECT_EQ(node.members[1].value.elements[1].kind, JsonKind::Null);
    // Member returns the address of the stored value, or null when no member has that name.
    EXPECT_EQ(node.Member("a"), &node.members[1].value);
    EXPECT_EQ(node.Member("c"), nullptr);
}

TEST(JsonReadTest, MalformedTextsAreRefused) {
    const char* const texts[] = {
        "",          "   ",         "{",            "}",          "[1,,2]",       "[1,]",
        "{\"a\":1,}", "{a:1}",      "{\"a\" 1}",    "{\"a\":}",   "[1 2]",        "\"abc",
        "\"\\x\"",   "\"\\u12\"",   "\"\\u12g4\"",  "tru",        "nul",          "01",
        "1.",        ".5",          "1e",           "-",          "+1",           "{} {}",
        "[1] x",     "'a'",         "{ hello }",    "-Inf",       "\"\\",         "[\"\\ud83d\\u12\"]",
    };
    for (const char* text : texts) {
        // Each case starts from a String node to show that a failed parse resets the node to Null
        // rather than leaving the earlier content.
        JsonNode node = JsonNode::String("left");
        JsonParseError error;
        EXPECT_FALSE(Json_Parse(text, &node, &error)) << text;
        EXPECT_EQ(node.kind, JsonKind::Null) << text;
        EXPECT_NE(std::string(error.reason), "") << text;
        // The offset may equal the text length, as when the text ends mid-value, but it never goes
        // past it.
        EXPECT_LE(error.offset, std::string(text).size()) << text;
    }
}

TEST(JsonReadTest, NestingIsBoundedWithoutRecursingPastTheLimit) {
    auto nested = [](int depth) {
        std::string text(static_cast<size_t>(depth), '[');
        text += "1";
        text.append(static_cast<size_t>(depth), ']');
        return text;
    };
    JsonNode node;
    // kJsonMaxDepth brackets is the deepest nesting accepted; one more is refused.
    EXPECT_TRUE(Json_Parse(nested(kJsonMaxDepth), &node));
    EXPECT_FALSE(Json_Parse(nested(kJsonMaxDepth + 1), &node));
    // Far past any stack: refused at the limit, long before the text ends.
    JsonParseError error;
    EXPECT_FALSE(Json_Parse(nested(1000000), &node, &error));
    // The offset is that of the bracket that would open level kJsonMaxDepth + 1: brackets 0 to
    // kJsonMaxDepth - 1 open levels 1 to kJsonMaxDepth, so index kJsonMaxDepth is the first one
    // past the limit.
    EXPECT_EQ(error.offset, static_cast<size_t>(kJsonMaxDepth));

    std::string objects;
    // Objects count toward the same limit as arrays.
    for (int i = 0; i < kJsonMaxDepth + 1; ++i) objects += "{\"a\":";
    objects += "1";
    objects.append(static_cast<size_t>(kJsonMaxDepth + 1), '}');
    EXPECT_FALSE(Json_Parse(objects, &node));
}

TEST(JsonReadTest, ManyRepeatedNamesStayOneMember) {
    std::string text = "{";
    // The names cycle through k0, k1 and k2, so each is repeated thousands of times; the last
    // value for k0 is 19998, the largest multiple of 3 below 20000, and the last for k2 is 19997.
    for (int i = 0; i < 20000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i % 3) + "\":" + std::to_string(i);
    text += "}";
    const JsonNode node = Parse(text);
    ASSERT_EQ(node.members.size(), 3u);
    EXPECT_EQ(node.members[0].name, "k0");
    EXPECT_EQ(node.members[0].value.integer, 19998);
    EXPECT_EQ(node.members[2].value.integer, 19997);
}

// ---- writing ------------------------------------------------------------------------

TEST(JsonWriteTest, SpacedForm) {
    JsonObjectBuilder inner;
    inner.Add("x", JsonNode::Int(-3));
    JsonNode array = JsonNode::Array();
    array.elements.push_back(JsonNode::Double(1));
    array.elements.push_back(JsonNode::String("a"));
    array.elements.push_back(JsonNode::Null());
    array.elements.push_back(JsonNode::Bool(false));
    JsonObjectBuilder outer;
    outer.Add("k", std::move(array));
    outer.Add("o", inner.Take());
    outer.Add("e", JsonNode::Object());
    outer.Add("l", JsonNode::Array());
    outer.Add("t", JsonNode::Bool(true));
    // Members and elements are separated by ", ", names by ": ", and each container is padded by
    // one space inside. A Double with a whole value still gets six decimals (1.000000), while an
    // Int is written plainly (-3).
    EXPECT_EQ(Json_ToText(outer.Take()),
              R"({ "k": [ 1.000000, "a", null, false ], "o": { "x": -3 }, "e": { }, "l": [ ], "t": true })");
    EXPECT_EQ(Json_ToText(JsonNode::Object()), "{ }");
    EXPECT_EQ(Json_ToText(JsonNode::Array()), "[ ]");
}

TEST(JsonWriteTest, Doubles) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1, "1.000000"},         {-2.5, "-2.500000"},     {0.1234567, "0.123457"}, {1e-9, "0.000000"},
        {1e20, "100000000000000000000.000000"},           {NAN, "NaN"},            {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(Json_ToText(JsonNode::Double(c.value)), c.text);
    // The largest double is written in full fixed-point digits: 309 integer digits, the point and
    // six decimals give 316 characters.
    const std::string largest = Json_ToText(JsonNode::Double(1.7976931348623157e308));
    EXPECT_EQ(largest.size(), 316u);
    EXPECT_EQ(largest.substr(0, 6), "179769");
}

TEST(JsonWriteTest, StringEscapes) {
    // The writer escapes '/' as \/, even though the reader also takes a bare '/'.
    EXPECT_EQ(Json_ToText(JsonNode::String("\b\t\n\r\"/\\")), R"("\b\t\n\r\"\/\\")");
    EXPECT_EQ(Json_ToText(JsonNode::String(std::string("\x01\x1f\f\0", 4))), R"("\u0001\u001f\u000c\u0000")");
    // DEL and the bytes of multibyte UTF-8 sequences are written unchanged.
    EXPECT_EQ(Json_ToText(JsonNode::String("\x7f\xC3\xA9 \xF0\x9F\x98\x80")), "\"\x7f\xC3\xA9 \xF0\x9F\x98\x80\"");
    JsonObjectBuilder object;
    object.Add("a\"b", JsonNode::Int(1));
    // Member names go through the same escaping as string values.
    EXPECT_EQ(Json_ToText(object.Take()), R"({ "a\"b": 1 })");
}

TEST(JsonWriteTest, WrittenTextReadsBackToTheSameTree) {
    const char* const texts[] = {
        R"({ "a": [ 1, 2.500000, "x\ny", { "b": null } ], "c": { }, "d": true })",
        R"([ "\u0001\"\\\/", -Infinity, NaN, [ [ ] ] ])",
    };
    for (const char* text : texts) {
        // Writing, reading and writing again must give identical text, so the written form is a
        // fixed point.
        const std::string once = Json_ToText(Parse(text));
        EXPECT_EQ(Json_ToText(Parse(once)), once);
    }
    // The first text is already in written form, so a single read and write reproduces it exactly.
    EXPECT_EQ(Json_ToText(Parse(texts[0])), texts[0]);
}

// ---- json_decode's wrapping ------------------------------------------------------------

TEST(JsonDecodeTextTest, WrappingRules) {
    struct Case {
        const char* text;
        const char* parsed; // the object's text, or null when nothing parses
    };
    // A top-level object is kept, with the whitespace around it dropped, and a valid array is
    // wrapped under "default". Any other text, numbers included, becomes the string value of
    // "default", so "12" ends up as the text "12". Text that contains quotes and fails as a value
    // has no form at all.
    const Case cases[] = {
        {R"({"a":1})", R"({ "a": 1 })"},
        {" \t\n{ \"a\" : true }\r\n ", R"({ "a": true })"},
        {"[1,2]", R"({ "default": [ 1, 2 ] })"},
        {"  [ ]  ", R"({ "default": [ ] })"},
        {"hello", R"({ "default": "hello" })"},
        {"12", R"({ "default": "12" })"},
        {"", R"({ "default": "" })"},
        {"two\nlines", "{ \"default\": \"two\\nlines\" }"},
        {"{ hello }", R"({ "default": "{ hello }" })"},        // object-shaped but not JSON
        {"[1,,2]", nullptr},                                   // fails as array and as string
        {"say \"hi\"", nullptr},                               // quotes break the string wrap
        {"[1] [2]", nullptr},                                  // the second wrap holds quotes too
    };
    for (const Case& c : cases) {
        // Each case starts from an Int node so that a failed case shows the node reset to Null.
        JsonNode node = JsonNode::Int(1);
        const bool ok = Json_ParseForDecode(c.text, &node);
        EXPECT_EQ(ok, c.parsed != nullptr) << c.text;
        if (c.parsed != nullptr) EXPECT_EQ(Json_ToText(node), c.parsed) << c.text;
        else EXPECT_EQ(node.kind, JsonKind::Null) << c.text;
    }
}

} // namespace
