/*
 * Exercises json_encode, json_decode and the helpers beneath them against map and list tables that
 * the tests fill directly. Values go into a container through the fixture's helpers, cross to JSON
 * text or back through a builtin call, and are checked as exact text or looked up again by key.
 * Containers refer to one another by numeric id, and a mark bit in the value's kind separates such
 * an id from an ordinary number. Maps and lists have separate id spaces, and several tests expect
 * exact ids, so the order in which containers are created matters.
 */
#include "ds/DS_Json.h"

#include "ds/DS_Builtins_Fixture.h"
#include "support/Builtin_ListCaller.h"
#include "support/Json_Escapes.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The mark is ORed into the kind beside VALUE_REAL, so the value still reads as a real holding the
// id.
RValue Marked(double id, uint32_t mark) {
    RValue value = make_real(id);
    value.kind |= mark;
    return value;
}

// Tests that compare ids literally, such as a first map being 0, need both tables to be empty when
// the test begins.
class JsonTest : public DsBuiltinsTest {
protected:
    // initial is what the result slot holds before the call. Passing something other than
    // undefined shows whether a builtin really overwrites its result.
    RValue CallJson(const char* name, RValue arg, RValue initial = make_undefined()) {
        return CallFromList(Json_Builtins(), name, {arg}, {.start = initial});
    }
    std::string Encode(int32_t id) {
        RValue result = CallJson("json_encode", make_real(id));
        EXPECT_TRUE(is_string(result));
        // The text is copied before RValue_Free because the pointer belongs to the result and must
        // not be read afterwards.
        const char* text = RValue_GetText(result);
        std::string kept = text != nullptr ? text : "";
        RValue_Free(result);
        return kept;
    }
    // Returns the id of the new top map, or -1 when the text was refused. The kind check matters
    // because the cast reads the real field directly.
    int32_t Decode(RValue arg) {
        RValue result = CallJson("json_decode", arg);
        EXPECT_EQ(result.kind, VALUE_REAL);
        const auto id = static_cast<int32_t>(result.real);
        RValue_Free(result);
        return id;
    }

    // The tables take the bare pointer and return its id. From then on the container is reached,
    // and destroyed, through that id.
    int32_t NewMap() { return DS_MapTable().Add(new CDS_Map()); }
    int32_t NewList() { return DS_ListTable().Add(new CDS_List()); }
    // Adds the pair and releases both values.
    void Put(int32_t map, RValue key, RValue value) {
        DS_MapTable().Get(map)->Add(key, value);
        RValue_Free(key);
        RValue_Free(value);
    }
    void Append(int32_t list, RValue value) {
        DS_ListTable().Get(list)->Add(value);
        RValue_Free(value);
    }
    // The map must exist, since the table lookup is used unchecked. The result points into the
    // map's own entry, so it is usable only while that entry lives; null means the key is absent.
    const RValue* Value(int32_t map, const char* key) {
        RValue k = make_string(key);
        const CDS_MapEntry* entry = DS_MapTable().Get(map)->Find(k);
        RValue_Free(k);
        return entry != nullptr ? &entry->value : nullptr;
    }
    std::string TextOf(const RValue* value) {
        const char* text = value != nullptr ? RValue_GetText(*value) : nullptr;
        return text != nullptr ? text : "<none>";
    }
    // The container id a marked value names (-1 when it carries not exactly that mark).
    int32_t Nested(const RValue* value, uint32_t mark) {
        // Masking with both marks and comparing for equality also rejects a value that carries the
        // two together. A return of -1 lets callers check for success with a simple >= 0.
        if (value == nullptr || (value->kind & (KIND_MARK_DS_MAP | KIND_MARK_DS_LIST)) != mark ||
            RValue_Kind(*value) != VALUE_REAL)
            return -1;
        return static_cast<int32_t>(value->real);
    }
};

// ---- encoding ------------------------------------------------------------------------------

TEST_F(JsonTest, NumberKeysAreNamedByTheirIntegerPart) {
    // The fraction is dropped toward zero: 2.7 gives "2", and -0.5 gives "0" with no minus sign.
    // 1e20 is beyond the 64-bit integer range yet keeps its full digits.
    const int32_t map = NewMap();
    Put(map, Num(2.7), Num(1));
    EXPECT_EQ(Encode(map), R"({ "2": 1.000000 })");
    const int32_t other = NewMap();
    Put(other, Num(-0.5), Str("x"));
    EXPECT_EQ(Encode(other), R"({ "0": "x" })");
    const int32_t big = NewMap();
    Put(big, Num(1e20), Num(0));
    EXPECT_EQ(Encode(big), R"({ "100000000000000000000": 0.000000 })");
}

TEST_F(JsonTest, KeysWithoutANameAreLeftOut) {
    // Only strings and plain finite reals appear as names in these tests. Five entries with other
    // keys go in, the output is an empty object, and nothing is reported.
    const int32_t map = NewMap();
    Put(map, make_bool(true), Num(1));
    Put(map, make_int32(4), Num(2));
    Put(map, Marked(7, KIND_MARK_DS_MAP), Num(3));
    Put(map, Num(__builtin_nan("")), Num(4));
    Put(map, make_undefined(), Num(5));
    EXPECT_EQ(Encode(map), "{ }");
    EXPECT_TRUE(NoReports());
}

TEST_F(JsonTest, ValueKinds) {
    // The cells sit at (0,0), (0,1) and (1,0), and come out as one flat list in row order, without
    // a nested list for each row.
    RValue array = make_array();
    RValue_ArraySet(array, Num(1), ArrayIndex(0, 0));
    RValue_ArraySet(array, Num(2), ArrayIndex(0, 1));
    RValue_ArraySet(array, Num(3), ArrayIndex(1, 0));
    struct Case {
        RValue value;
        const char* text;
    };
    // The first int64 case is 4294967296 + 5 and is written as 5: just the low 32 bits reach the
    // text, read as signed, so -1 stays -1.
    Case cases[] = {
        {Num(-1.5), "-1.500000"},
        {Str("a\"b"), R"("a\"b")"},
        {make_int64((int64_t{1} << 32) + 5), "5"},
        {make_int64(-1), "-1"},
        {make_int32(-7), "-7"},
        {make_bool(true), "true"},
        {make_bool(false), "false"},
        {make_undefined(), "null"},
        {make_null(), "null"}, // no JSON form: written as null
        {array, "[ 1.000000, 2.000000, 3.000000 ]"},
        {Marked(5, KIND_MARK_DS_LIST), "null"}, // names no list
    };
    for (Case& c : cases) {
        const int32_t map = NewMap();
        // Put releases c.value, including the array built above, so no value from the table may be
        // used again after its turn.
        Put(map, Str("v"), c.value);
        EXPECT_EQ(Encode(map), std::string("{ \"v\": ") + c.text + " }") << c.text;
    }
    json_object* node = nullptr;
    RValue pointer = make_ptr(reinterpret_cast<void*>(0x1234));
    ASSERT_TRUE(JSON_FromValue(pointer, &node));
    // The node came back through an out parameter and belongs to the caller, so the holder
    // releases it when the test ends.
    const JsonTree owned(node);
    EXPECT_STREQ(json_object_get_string(node), "0x1234");
    // Undefined has a JSON form (null); a kind without one has none.
    json_object* none = nullptr;
    // json-c represents null by a null pointer, so the node alone cannot tell "written as null"
    // from "has no form". The return value carries that difference, and the encoder still writes
    // null in both cases.
    EXPECT_TRUE(JSON_FromValue(make_undefined(), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(JSON_FromValue(make_null(), &none));
    EXPECT_EQ(none, nullptr);
}

TEST_F(JsonTest, DoublesHaveSixDecimalsAtAnySize) {
    // Six decimals are fixed, so small values lose precision: 0.1234567 rounds to 0.123457 and
    // 1e-9 becomes 0.000000. Non-finite values use json-c's spellings, which standard JSON does
    // not have.
    struct Case {
        double value;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {1, "1.000000"},         {-2.5, "-2.500000"},     {0.1234567, "0.123457"}, {1e-9, "0.000000"},
        {1e20, "100000000000000000000.000000"},           {NAN, "NaN"},            {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const JsonTree node(JSON_NewDouble(c.value));
        EXPECT_STREQ(json_object_to_json_string(node.get()), c.text) << c.value;
    }
    // Every digit of the largest double is kept, not cut at json-c's own buffer size.
    const JsonTree largest(JSON_NewDouble(1.7976931348623157e308));
    const std::string text = json_object_to_json_string(largest.get());
    // 309 integer digits, the point and six decimals make 316 characters.
    EXPECT_EQ(text.size(), 316u);
    EXPECT_EQ(text.substr(0, 6), "179769");
    // The node keeps the number itself beside its custom text, so reading it back as a double
    // loses nothing.
    EXPECT_EQ(json_object_get_double(largest.get()), 1.7976931348623157e308);
}

TEST_F(JsonTest, StringsAndNamesAreEscaped) {
    for (const JsonEscapeCase& c : JsonEscapeCases()) {
        const int32_t map = NewMap();
        // The same text serves as name and value, so both paths must escape alike. c_str() ends at
        // a zero byte, which is why that byte is covered through JSON_AppendEscaped in the next
        // test.
        Put(map, Str(c.text.c_str()), Str(c.text.c_str()));
        EXPECT_EQ(Encode(map), "{ \"" + c.written + "\": \"" + c.written + "\" }") << testing::PrintToString(c.text);
        DS_MapTable().Destroy(map);
    }
}

TEST_F(JsonTest, TheTwoEscapeFormsDifferOnlyInTheLetters) {
    struct Case {
        std::string text;
        const char* letters;
        const char* quoteAndBackslash;
    };
    const Case cases[] = {
        {std::string("\0", 1), "\\u0000", "\\u0000"}, // a zero byte inside the text is kept
        {"\b\t\n\r", "\\b\\t\\n\\r", "\\u0008\\u0009\\u000a\\u000d"},
        {"\f\x1b", "\\u000c\\u001b", "\\u000c\\u001b"},
        {"\"/\\", "\\\"\\/\\\\", "\\\"/\\\\"},
        {"\xC3\xA9\x7f", "\xC3\xA9\x7f", "\xC3\xA9\x7f"},
    };
    for (const Case& c : cases) {
        std::string letters = "<", quoted = "<";
        JSON_AppendEscaped(letters, c.text, JsonEscapes::Letters);
        JSON_AppendEscaped(quoted, c.text, JsonEscapes::QuoteAndBackslash);
        EXPECT_EQ(letters, std::string("<") + c.letters) << "appended after what the text held";
        EXPECT_EQ(quoted, std::string("<") + c.quoteAndBackslash);
    }
}

TEST_F(JsonTest, MarkedIdsNestAndUnmarkedOnesStayNumbers) {
    const int32_t list = NewList();
    Append(list, Num(1));
    Append(list, Str("a"));
    const int32_t inner = NewMap();
    Put(inner, Str("x"), Num(2));
    const int32_t map = NewMap();
    Put(map, Str("k"), Marked(list, KIND_MARK_DS_LIST));
    EXPECT_EQ(Encode(map), R"({ "k": [ 1.000000, "a" ] })");
    const int32_t plain = NewMap();
    // The same id without the mark is just a number: the list is the first one made, so its id 0
    // is written as 0.000000.
    Put(plain, Str("k"), Num(list));
    EXPECT_EQ(Encode(plain), R"({ "k": 0.000000 })");
    const int32_t withMap = NewMap();
    Put(withMap, Str("m"), Marked(inner, KIND_MARK_DS_MAP));
    EXPECT_EQ(Encode(withMap), R"({ "m": { "x": 2.000000 } })");
}

TEST_F(JsonTest, EncodingAMissingMapGivesTheEmptyStringSilently) {
    for (double id : {-1.0, 0.0, 3.0, 1e12}) EXPECT_EQ(Encode(static_cast<int32_t>(id)), "");
    const int32_t map = NewMap();
    DS_MapTable().Destroy(map);
    EXPECT_EQ(Encode(map), "");
    // The result slot starts as the number 9, so an empty string here proves that a missing map
    // still sets the result.
    RValue none = CallJson("json_encode", make_real(0), make_real(9));
    EXPECT_EQ(TextOf(&none), "");
    RValue_Free(none);
    EXPECT_TRUE(NoReports());
}

TEST_F(JsonTest, ContainersThatNameThemselvesEndAsNull) {
    const int32_t map = NewMap();
    // The map is still being written when its own id turns up inside it, so the inner reference
    // becomes null instead of recursing forever.
    Put(map, Str("self"), Marked(map, KIND_MARK_DS_MAP));
    EXPECT_EQ(Encode(map), R"({ "self": null })");

    // list -> map -> list, and the same list shared twice without a cycle
    const int32_t list = NewList();
    const int32_t holder = NewMap();
    Put(holder, Str("back"), Marked(list, KIND_MARK_DS_LIST));
    Append(list, Marked(holder, KIND_MARK_DS_MAP));
    const int32_t top = NewMap();
    Put(top, Str("l"), Marked(list, KIND_MARK_DS_LIST));
    EXPECT_EQ(Encode(top), R"({ "l": [ { "back": null } ] })");

    // A container counts as a cycle only while it is open on the current path. The shared list is
    // finished before its second mention, so it is written out in full twice.
    const int32_t shared = NewList();
    Append(shared, Num(1));
    const int32_t twice = NewList();
    Append(twice, Marked(shared, KIND_MARK_DS_LIST));
    Append(twice, Marked(shared, KIND_MARK_DS_LIST));
    const int32_t outer = NewMap();
    Put(outer, Str("t"), Marked(twice, KIND_MARK_DS_LIST));
    EXPECT_EQ(Encode(outer), R"({ "t": [ [ 1.000000 ], [ 1.000000 ] ] })");
}

TEST_F(JsonTest, NestingPastTheLimitIsCutAndTheTextStillReads) {
    // A map holding a chain of 40 lists, or of 40 maps, each innermost holding a number: the
    // levels past the limit become null, and json-c's tokener reads the text back.
    for (const bool lists : {true, false}) {
        int32_t inner = lists ? NewList() : NewMap();
        if (lists)
            Append(inner, Num(1));
        else
            Put(inner, Str("n"), Num(1));
        // The first container plus 39 wrappers makes 40, and the outer map makes 41. The cut
        // checked below needs kJsonMaxDepth to be at most 41; with a larger limit the innermost
        // number would be written.
        for (int i = 0; i < 39; ++i) {
            const int32_t next = lists ? NewList() : NewMap();
            if (lists)
                Append(next, Marked(inner, KIND_MARK_DS_LIST));
            else
                Put(next, Str("m"), Marked(inner, KIND_MARK_DS_MAP));
            inner = next;
        }
        const int32_t map = NewMap();
        Put(map, Str("deep"), Marked(inner, lists ? KIND_MARK_DS_LIST : KIND_MARK_DS_MAP));
        const std::string text = Encode(map);
        size_t opened = 0;
        // Counting bracket characters is enough because no string in this data contains one.
        for (char c : text) opened += c == '[' || c == '{';
        // The outer map is level 1 and the deepest container written is level kJsonMaxDepth - 1.
        // The null that replaces the next container takes the last level, which keeps the text
        // within the reader's depth.
        EXPECT_EQ(opened, static_cast<size_t>(kJsonMaxDepth - 1)) << lists;
        EXPECT_NE(text.find(lists ? "[ null ]" : R"({ "m": null })"), std::string::npos) << text;
        const JsonTree reread(json_tokener_parse(text.c_str()));
        EXPECT_TRUE(json_object_is_type(reread.get(), json_type_object)) << text;
    }
}

TEST_F(JsonTest, RepeatedMemberNamesKeepOneMember) {
    const int32_t map = NewMap();
    Put(map, Str("3"), Str("text key"));
    // The number 3 is named "3", the same as the string key, so two distinct map entries compete
    // for one JSON member.
    Put(map, Num(3), Str("number key"));
    const std::string text = Encode(map);
    // Whichever entry the map visits last wins, in the place of the first.
    std::string last;
    // The winner depends on the map's visiting order, so the test asks the map for it instead of
    // assuming insertion order.
    DS_MapTable().Get(map)->ForEach([&](const CDS_MapEntry& entry) { last = RValue_GetText(entry.value); });
    EXPECT_EQ(text, R"({ "3": ")" + last + R"(" })");
}

// ---- decoding ------------------------------------------------------------------------------

TEST_F(JsonTest, DecodeWrapsArraysTextsAndNumbers) {
    // The result of json_decode is a map even for text that is not an object; the content then
    // sits under the key "default".
    const int32_t fromArray = Decode(Str("[1,2]"));
    const int32_t list = Nested(Value(fromArray, "default"), KIND_MARK_DS_LIST);
    ASSERT_GE(list, 0);
    CDS_List* items = DS_ListTable().Get(list);
    ASSERT_EQ(items->Size(), 2);
    EXPECT_EQ(items->GetItem(0)->real, 1.0);
    EXPECT_EQ(items->GetItem(1)->kind, VALUE_REAL);

    EXPECT_EQ(TextOf(Value(Decode(Str("hello")), "default")), "hello");
    EXPECT_EQ(TextOf(Value(Decode(Str("12")), "default")), "12");
    // A number argument is first turned into text with two decimals, and that text is then wrapped
    // as a string. 12 becomes "12.00", and -0.125, an exact tie, becomes "-0.12".
    EXPECT_EQ(TextOf(Value(Decode(Num(12)), "default")), "12.00");
    EXPECT_EQ(TextOf(Value(Decode(Num(-0.125)), "default")), "-0.12");
    EXPECT_EQ(TextOf(Value(Decode(Str("{ hello }")), "default")), "{ hello }");
    // A malformed array yields no map at all, whereas the malformed object above was kept as a
    // string.
    EXPECT_EQ(Decode(Str("[1,,2]")), -1);
    EXPECT_TRUE(NoReports());
}

TEST_F(JsonTest, DecodeWrappingRules) {
    struct Case {
        const char* text;
        const char* parsed; // the object's text, or null when nothing parses
    };
    // The string wrap places the text between quotes without escaping it. A raw newline survives
    // that and is escaped on output, but a quote in the text ends the string early and makes the
    // parse fail.
    const Case cases[] = {
        {R"({"a":1})", R"({ "a": 1 })"},
        {" \t\n{ \"a\" : true }\r\n ", R"({ "a": true })"},
        {"[1,2]", R"({ "default": [ 1, 2 ] })"},
        {"  [ ]  ", R"({ "default": [ ] })"},
        {"hello", R"({ "default": "hello" })"},
        {"12", R"({ "default": "12" })"},
        {"", R"({ "default": "" })"},
        {"   ", R"({ "default": "   " })"},
        {"two\nlines", "{ \"default\": \"two\\nlines\" }"},
        {"{ hello }", R"({ "default": "{ hello }" })"}, // object-shaped but not JSON
        {"[1,,2]", nullptr},                            // fails as array and as string
        {"say \"hi\"", nullptr},                        // quotes break the string wrap
        {"[1] [2]", nullptr},                           // the second wrap holds quotes too
    };
    for (const Case& c : cases) {
        const JsonTree tree = JSON_ParseForDecode(c.text);
        // Presence is compared first, and the text only when both sides exist, so an unexpected
        // failure is reported without reading a null pointer.
        EXPECT_EQ(tree != nullptr, c.parsed != nullptr) << c.text;
        if (tree != nullptr && c.parsed != nullptr) {
            EXPECT_STREQ(json_object_to_json_string(tree.get()), c.parsed) << c.text;
        }
    }
    EXPECT_NE(JSON_ParseForDecode(nullptr).get(), nullptr); // no text: the empty string
}

TEST_F(JsonTest, DecodedNumbersKeepTheirValue) {
    // 5000000000 needs more than 32 bits and must not wrap. 1e999 exceeds the range of a double
    // and reads as infinity. The value expected for "huge", 18446744073709551615.0, is rounded by
    // the double type to 2 to the power 64.
    const int32_t map = Decode(Str(R"({ "min": -2147483648, "big": 5000000000, "neg": -0.25e2, "small": 1E-2,)"
                                   R"( "inf": 1e999, "nan": NaN, "minf": -Infinity, "huge": 99999999999999999999 })"));
    ASSERT_GE(map, 0);
    EXPECT_EQ(Value(map, "min")->real, -2147483648.0);
    EXPECT_EQ(Value(map, "big")->real, 5000000000.0);
    EXPECT_EQ(Value(map, "neg")->real, -25.0);
    EXPECT_EQ(Value(map, "small")->real, 0.01);
    EXPECT_EQ(Value(map, "inf")->real, INFINITY);
    EXPECT_TRUE(std::isnan(Value(map, "nan")->real));
    EXPECT_EQ(Value(map, "minf")->real, -INFINITY);
    // Past 64 bits json-c keeps the largest unsigned 64-bit integer.
    EXPECT_EQ(Value(map, "huge")->real, 18446744073709551615.0);
    // Non-finite numbers survive a round trip through the text.
    const std::string text = Encode(map);
    EXPECT_NE(text.find(R"("minf": -Infinity)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("nan": NaN)"), std::string::npos) << text;
    // The encoder's -Infinity must be accepted by the decoder as well, although it lies outside
    // standard JSON.
    const int32_t again = Decode(Str(text.c_str()));
    EXPECT_EQ(Value(again, "minf")->real, -INFINITY);
}

TEST_F(JsonTest, ScalarToValue) {
    RValue value = make_string("old");
    // A null node is JSON null, and it replaces whatever the value held with undefined.
    JSON_ScalarToValue(nullptr, value);
    EXPECT_EQ(value.kind, VALUE_UNDEFINED);
    const JsonTree array(json_object_new_array());
    value = make_real(4);
    JSON_ScalarToValue(array.get(), value);
    EXPECT_EQ(value.real, 4.0); // containers leave the value as it is
    const JsonTree text(json_object_new_string("t"));
    JSON_ScalarToValue(text.get(), value);
    EXPECT_EQ(TextOf(&value), "t");
    // Booleans arrive as reals, 1 for true, so a decoded true is encoded again as 1.000000 and not
    // as true.
    const JsonTree flag(json_object_new_boolean(1));
    JSON_ScalarToValue(flag.get(), value);
    EXPECT_EQ(value.kind, VALUE_REAL);
    EXPECT_EQ(value.real, 1.0);
    RValue_Free(value);
}

TEST_F(JsonTest, DecodeMembersAndElements) {
    const int32_t map = Decode(Str("  \n{ \"gone\": null, \"yes\": true, \"no\": false, \"n\": 5000000000,"
                                   " \"s\": \"\\u00e9\", \"arr\": [null, 2.5, \"x\", [], {}] }\t "));
    ASSERT_GE(map, 0);
    CDS_Map* decoded = DS_MapTable().Get(map);
    // A null member is dropped from the map, so looking it up finds no entry. Six members are in
    // the text and five remain.
    EXPECT_EQ(Value(map, "gone"), nullptr);
    EXPECT_EQ(Value(map, "yes")->real, 1.0);
    EXPECT_EQ(Value(map, "yes")->kind, VALUE_REAL);
    EXPECT_EQ(Value(map, "no")->real, 0.0);
    EXPECT_EQ(Value(map, "n")->real, 5000000000.0);
    EXPECT_EQ(TextOf(Value(map, "s")), "\xC3\xA9");
    EXPECT_EQ(decoded->Size(), 5);
    const int32_t list = Nested(Value(map, "arr"), KIND_MARK_DS_LIST);
    ASSERT_GE(list, 0);
    CDS_List* items = DS_ListTable().Get(list);
    ASSERT_EQ(items->Size(), 5);
    // Inside a list a null becomes the number 0 instead of being dropped, which keeps the
    // positions of the later elements unchanged.
    EXPECT_EQ(items->GetItem(0)->kind, VALUE_REAL);
    EXPECT_EQ(items->GetItem(0)->real, 0.0);
    EXPECT_EQ(items->GetItem(1)->real, 2.5);
    EXPECT_EQ(TextOf(items->GetItem(2)), "x");
    const int32_t emptyList = Nested(items->GetItem(3), KIND_MARK_DS_LIST);
    const int32_t emptyMap = Nested(items->GetItem(4), KIND_MARK_DS_MAP);
    ASSERT_GE(emptyList, 0);
    ASSERT_GE(emptyMap, 0);
    // Empty containers are still created and given ids; they are not folded into null or
    // undefined.
    EXPECT_EQ(DS_ListTable().Get(emptyList)->Size(), 0);
    EXPECT_EQ(DS_MapTable().Get(emptyMap)->Size(), 0);
}

TEST_F(JsonTest, NestedContainersTakeTheirIdsFirst) {
    // A container is stored only after its contents, so ids run from the inside out: "b" takes map
    // 0, "a" map 1 and the top map 2. Lists count separately, with [1] as list 0 and its holder as
    // list 1.
    const int32_t map = Decode(Str(R"({"a":{"b":{}}, "l":[[1]]})"));
    EXPECT_EQ(map, 2); // the two inner maps are 0 and 1
    const int32_t a = Nested(Value(map, "a"), KIND_MARK_DS_MAP);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(Nested(Value(a, "b"), KIND_MARK_DS_MAP), 0);
    const int32_t outerList = Nested(Value(map, "l"), KIND_MARK_DS_LIST);
    EXPECT_EQ(outerList, 1);
    EXPECT_EQ(Nested(DS_ListTable().Get(outerList)->GetItem(0), KIND_MARK_DS_LIST), 0);
    // Destroying the top map destroys everything it named.
    DS_MapTable().Destroy(map);
    EXPECT_EQ(DS_MapTable().Get(0), nullptr);
    EXPECT_EQ(DS_MapTable().Get(1), nullptr);
    EXPECT_EQ(DS_ListTable().Get(0), nullptr);
    EXPECT_EQ(DS_ListTable().Get(1), nullptr);
}

// A text of many small containers takes one id after another without walking every id in use
// for each; freed ids are still taken lowest first.
TEST_F(JsonTest, ManyNestedContainersTakeTheirIdsWithoutRewalkingTheTable) {
    constexpr int kCount = 3000;
    std::string text = "{\"m\":[";
    for (int i = 0; i < kCount; ++i) text += i == 0 ? "{}" : ",{}";
    text += "],\"l\":[";
    for (int i = 0; i < kCount; ++i) text += i == 0 ? "[]" : ",[]";
    text += "]}";
    // The counters are read just before the decode, so the differences below cover its work alone.
    const int64_t mapVisits = DS_MapTable().Visits();
    const int64_t listVisits = DS_ListTable().Visits();
    const int32_t map = Decode(Str(text.c_str()));
    // The 3000 inner maps take ids 0 to 2999, which leaves 3000 for the top map.
    EXPECT_EQ(map, kCount);
    EXPECT_EQ(DS_ListTable().Used(), kCount + 2); // the inner lists and the two arrays
    // The bound is linear, 6000 visits for 3000 maps. Searching from id 0 for each new map would
    // take about 4.5 million.
    EXPECT_LE(DS_MapTable().Visits() - mapVisits, 2 * kCount);
    EXPECT_LE(DS_ListTable().Visits() - listVisits, 2 * kCount);
    // The ids are freed in descending order, yet come back as 7, 10 and 20. Only when those gaps
    // are filled does a new map get 3001, the first id past the top map.
    for (const int32_t id : {20, 10, 7}) DS_MapTable().Destroy(id);
    for (const int32_t id : {7, 10, 20, kCount + 1}) EXPECT_EQ(NewMap(), id);
    EXPECT_EQ(DS_AllocMapIndex(), kCount + 2);
    EXPECT_EQ(DS_AllocMapIndex(), kCount + 2) << "a reserved id is not taken until a map is stored";
}

TEST_F(JsonTest, DecodeRefusesTextsNestedTooDeeply) {
    // Depth, not length or syntax, is the reason for refusal here: the brackets are balanced.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_EQ(Decode(Str(deep.c_str())), -1);
    // Objects nested so that the innermost number is at the last level json-c reads.
    const auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "{\"a\":";
        text += "1";
        text.append(static_cast<size_t>(levels), '}');
        return text;
    };
    EXPECT_EQ(Decode(Str(nested(kJsonMaxDepth).c_str())), -1);
    // A refused text must leave no partly built maps in the table.
    EXPECT_EQ(DS_MapTable().Used(), 0);
    // The kJsonMaxDepth - 1 maps are numbered from the innermost, so the outermost gets the
    // highest id, kJsonMaxDepth - 2.
    EXPECT_EQ(Decode(Str(nested(kJsonMaxDepth - 1).c_str())), kJsonMaxDepth - 2);
    EXPECT_EQ(DS_MapTable().Used(), kJsonMaxDepth - 1);
}

TEST_F(JsonTest, EncodeDecodeRoundTrip) {
    // The raw literal leaves the backslashes in place, so the escapes, including the optional \/
    // form, are resolved by the decoder and not by the C++ compiler.
    const char* text = R"({ "name": "caf\u00e9 \"q\" \/ \\", "list": [ 1.500000, "two", { "x": [ ] } ], "m": { } })";
    const int32_t map = Decode(Str(text));
    ASSERT_GE(map, 0);
    const std::string once = Encode(map);
    const int32_t again = Decode(Str(once.c_str()));
    // The first encoding is the reference, not the input text, because the encoder chooses its own
    // escapes and member order.
    EXPECT_EQ(Encode(again), once);
    // Members come back in the map's own order, so compare them one by one.
    EXPECT_EQ(TextOf(Value(again, "name")), "caf\xC3\xA9 \"q\" / \\");
}

TEST_F(JsonTest, TextToMap) {
    // A target of -1 asks for a new map. Unlike json_decode there is no wrapping under "default":
    // arrays, strings, broken text and null all return -1 and create nothing.
    EXPECT_EQ(JSON_TextToMap("[1]", -1), -1);
    EXPECT_EQ(JSON_TextToMap("\"s\"", -1), -1);
    EXPECT_EQ(JSON_TextToMap("{ bad", -1), -1);
    EXPECT_EQ(JSON_TextToMap(nullptr, -1), -1);
    EXPECT_EQ(DS_MapTable().Used(), 0);

    const int32_t map = JSON_TextToMap(R"({ "a": 1, "l": [ 1 ] })", -1);
    ASSERT_EQ(map, 0);
    EXPECT_EQ(DS_ListTable().Used(), 1);
    // Adding into an existing map: present keys keep their values, and a nested list made for
    // a refused value does not stay behind without a holder.
    EXPECT_EQ(JSON_TextToMap(R"({ "a": 2, "l": [ 9 ], "b": 3 })", map), -1);
    // The call above returned -1 although "b" was added, so with an existing target the return
    // value does not tell whether members were stored.
    EXPECT_EQ(Value(map, "a")->real, 1.0);
    EXPECT_EQ(Value(map, "b")->real, 3.0);
    EXPECT_EQ(DS_ListTable().Get(1), nullptr);
    EXPECT_EQ(JSON_TextToMap(R"({ "c": 1 })", 7), -1); // names no map: nothing happens
}

TEST_F(JsonTest, MissingArgumentsGiveTheDefaults) {
    for (const char* name : {"json_encode", "json_decode"}) {
        // The result starts as 5, so each builtin has to write its own default: an empty string
        // for encoding, -1 for decoding.
        RValue result = CallFromList(Json_Builtins(), name, {}, {.start = make_real(5)});
        if (std::strcmp(name, "json_encode") == 0)
            EXPECT_EQ(TextOf(&result), "");
        else
            EXPECT_EQ(result.real, -1.0);
        RValue_Free(result);
    }
    // Decoding with no argument differs from decoding an empty string, which does create a map
    // holding "default".
    EXPECT_EQ(DS_MapTable().Used(), 0);
}

TEST_F(JsonTest, ImplementationList) {
    const BuiltinImplList list = Json_Builtins();
    // The count is asserted before the rows are indexed, so a shorter list stops the test instead
    // of being read past its end.
    ASSERT_EQ(list.count, 2u);
    EXPECT_STREQ(list.rows[0].name, "json_encode");
    EXPECT_STREQ(list.rows[1].name, "json_decode");
}

} // namespace
