// String objects and String.prototype: positions counted in UTF-16 code units, the byte-wise
// replace and split, simple case maps, trim's own white space, fromCharCode's surrogate pairs.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Variable_List.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"
#include "scriptobjects/JS_UTF16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using script_test::B;
using script_test::G;
using script_test::Held;
using script_test::JsArg;
using script_test::kNull;
using script_test::kUndefined;
using script_test::N;
using script_test::S;
using script_test::ScriptTest;

class ScriptStdString : public ScriptTest {
protected:
    // new String(text).
    static RValue NewString(const char* text) {
        Held argument(make_string(text));
        RValue object = make_undefined();
        JS_String_Construct(object, nullptr, nullptr, 1, &argument.v);
        return object;
    }
};

struct ScriptStdString_Row {
    JsArg receiver;
    const char* member;
    std::vector<JsArg> arguments;
    const char* expected;
};

// "a", U+1F600, "b": four code units.
const char* const kScriptStdString_Emoji = "a\xF0\x9F\x98\x80"
                                           "b";

std::string ScriptStdString_Call(const ScriptStdString_Row& row) {
    switch (row.arguments.size()) {
    case 0:
        return ScriptTest::CallMember(row.receiver, row.member, {});
    case 1:
        return ScriptTest::CallMember(row.receiver, row.member, {row.arguments[0]});
    case 2:
        return ScriptTest::CallMember(row.receiver, row.member, {row.arguments[0], row.arguments[1]});
    default:
        return ScriptTest::CallMember(row.receiver, row.member, {row.arguments[0], row.arguments[1], row.arguments[2]});
    }
}

// A replace callback: keeps its arguments' texts, gives 5.
std::vector<std::string> s_scriptStdStringReplaced;
BUILTIN_ROUTINE(ScriptStdString_Replacer) {
    s_scriptStdStringReplaced.clear();
    for (int i = 0; i < argc; ++i) s_scriptStdStringReplaced.push_back(ScriptTest::Text(args[i]));
    RValue_Free(result);
    result = make_real(5);
}

} // namespace

TEST_F(ScriptStdString, MembersGiveTheTextsOfTheEdgeCases) {
    const ScriptStdString_Row rows[] = {
        {S("abc"), "charAt", {N(10)}, ""},
        {S("abc"), "charAt", {N(1)}, "b"},
        {S("abc"), "charCodeAt", {N(10)}, "0"},
        {S("abc"), "charCodeAt", {N(2)}, "99"},
        {S("a"), "concat", {N(1), B(true)}, "a1true"},
        {S("abcabc"), "indexOf", {S("c"), N(3)}, "5"},
        {S("abc"), "indexOf", {S(""), N(10)}, "3"},
        {S("abc"), "indexOf", {S("c"), N(3)}, "-1"},
        {S("abc"), "lastIndexOf", {S("bc")}, "1"},
        {S("abcbc"), "lastIndexOf", {S("bc"), N(2)}, "1"},
        {S("abc"), "lastIndexOf", {S("a"), N(-1)}, "-1"},
        {S("abc"), "lastIndexOf", {S("")}, "3"},
        {S("b"), "localeCompare", {S("a")}, "1"},
        {S("a"), "localeCompare", {S("a")}, "0"},
        {S("hello"), "slice", {N(-2)}, "lo"},
        {S("hello"), "slice", {N(3), N(1)}, ""},
        {S("hello"), "substring", {N(3), N(1)}, "el"},
        {S("hello"), "substring", {N(-5), kUndefined}, "hello"},
        {S("\xC3\x9F"), "toUpperCase", {}, "\xC3\x9F"}, // ß keeps itself: no simple mapping
        {S("\xC3\x84"
           "B"),
         "toLowerCase",
         {},
         "\xC3\xA4"
         "b"}, // ÄB
        {S("\xC3\xA4z"), "toUpperCase", {}, "\xC3\x84Z"},
        {S(""), "toUpperCase", {}, ""},
        {S(""), "toLowerCase", {}, ""},
        {S("\v ab \t"), "trim", {}, "\v ab"},
        {S("\xE2\x80\xA9 ab\xC2\xA0"), "trim", {}, "ab"}, // U+2029 and U+00A0
        {S("  \n"), "trim", {}, ""},
        {G("String"), "fromCharCode", {N(0xD83D), N(0xDE00)}, "\xF0\x9F\x98\x80"},
        {G("String"), "fromCharCode", {N(0xD83D), N(0x41)}, "A"},
        {G("String"), "fromCharCode", {N(0xD83D), N(0xD83D), N(0xDE00)}, "\xF0\x9F\x98\x80"},
        {G("String"), "fromCharCode", {N(0xDE00)}, "\xED\xB8\x80"},
        {G("String"), "fromCharCode", {N(65), N(0)}, "A"},
        {G("String"), "fromCharCode", {N(0xE000)}, "\xEE\x80\x80"},
        {G("String"), "fromCharCode", {N(0x7F)}, "\x7F"},
        {G("String"), "fromCharCode", {N(65601)}, "A"}, // ToUint16: 65601 - 65536
        {G("String"), "fromCharCode", {}, ""},
        {S("aXbXc"), "replace", {S("X"), S("$&$&")}, "aXXbXc"},
        {S("abc"), "replace", {S("b"), S("[$`|$']")}, "a[a|c]c"},
        {S("abc"), "replace", {S("b"), S("$$")}, "a$c"},
        {S("abc"), "replace", {S("b"), S("$x$")}, "a$x$c"},
        {S("abc"), "replace", {S("z"), S("y")}, "abc"},
        {S("abc"), "replace", {S(""), S("-")}, "-abc"},
        {S("a,b,,c"), "split", {S(",")}, "['a'|'b'|''|'c']"},
        {S("a,b,,c"), "split", {S(","), N(2)}, "['a'|'b']"},
        {S("a,b"), "split", {S(","), N(0)}, "[]"},
        {S("a,b"), "split", {S(","), N(4294967295.0)}, "['a'|'b']"},
        {S(""), "split", {S(",")}, "['']"},
        {S(""), "split", {S("")}, "[]"},
        {S("abc"), "split", {}, "['abc']"},
        {S("ab"), "split", {S("")}, "['a'|'b']"},
        {S("\xC3\xA4"), "split", {S("")}, "['\xC3'|'\xA4']"}, // an empty separator cuts bytes
        {S("a--b"), "split", {S("--")}, "['a'|'b']"},
        {S("abc"), "valueOf", {}, "abc"},
        {G("String.prototype"), "toString", {}, "throws TypeError: NoMessage"},
        {G("Object.prototype"), "charAt", {N(0)}, "<no member charAt>"},
    };
    for (const ScriptStdString_Row& row : rows)
        EXPECT_EQ(ScriptStdString_Call(row), row.expected)
            << (row.receiver.text != nullptr ? row.receiver.text : "") << "." << row.member;
}

TEST_F(ScriptStdString, ACodePointAboveTheBasicPlaneCountsAsTwoUnits) {
    const ScriptStdString_Row rows[] = {
        {S(kScriptStdString_Emoji), "indexOf", {S("b")}, "3"},
        {S(kScriptStdString_Emoji), "slice", {N(1), N(3)}, "\xF0\x9F\x98\x80"},
        {S(kScriptStdString_Emoji), "charAt", {N(1)}, "\xED\xA0\xBD"}, // a lone high surrogate
        {S(kScriptStdString_Emoji), "charCodeAt", {N(2)}, "56832"},    // 0xDE00
        {S(kScriptStdString_Emoji), "substring", {N(3)}, "b"},
    };
    for (const ScriptStdString_Row& row : rows) EXPECT_EQ(ScriptStdString_Call(row), row.expected) << row.member;
    Held object(NewString(kScriptStdString_Emoji));
    Held length(Property(object.v, "length"));
    EXPECT_EQ(Text(length.v), "4");
}

// "x", U+00E9, "y", U+1F600 (a pair), "z": six code units, the pair at 3 and 4.
const char* const kScriptStdString_Mixed = "x\xC3\xA9y\xF0\x9F\x98\x80z";
constexpr double kScriptStdString_Infinity = INFINITY;

TEST_F(ScriptStdString, PartsAndSearchesCountUnitsFromAnyPosition) {
    const char* const m = kScriptStdString_Mixed;
    const double inf = kScriptStdString_Infinity;
    const ScriptStdString_Row rows[] = {
        // slice: negative positions count from the end; NaN is 0; huge ones stop at the ends.
        {S(m), "slice", {N(1), N(3)}, "\xC3\xA9y"},
        {S(m), "slice", {N(-3)}, "\xF0\x9F\x98\x80z"},
        {S(m), "slice", {N(-2)}, "\xED\xB8\x80z"},     // a lone low surrogate
        {S(m), "slice", {N(3), N(4)}, "\xED\xA0\xBD"}, // a lone high surrogate
        {S(m), "slice", {N(2), N(5)}, "y\xF0\x9F\x98\x80"},
        {S(m), "slice", {N(NAN)}, m},
        {S(m), "slice", {N(1e10)}, ""},
        {S(m), "slice", {N(-1e10), N(2)}, "x\xC3\xA9"},
        {S(m), "slice", {N(0), N(inf)}, m},
        {S(m), "slice", {N(2), N(-inf)}, ""},
        {S(m), "slice", {N(4), N(3)}, ""},
        {S(m), "slice", {N(1), N(NAN)}, ""},
        {S(""), "slice", {N(0), N(1)}, ""},
        {S("\xED\xA0\xBD"
           "a"),
         "slice",
         {N(0)},
         "a"}, // a high surrogate before no low one
        {S("hello"), "slice", {N(-3), N(-1)}, "ll"},
        // substring: both ends kept in [0, n] and put in order.
        {S(m), "substring", {N(4), N(1)}, "\xC3\xA9y\xED\xA0\xBD"},
        {S(m), "substring", {N(NAN), N(2)}, "x\xC3\xA9"},
        {S(m), "substring", {N(-5), N(1e10)}, m},
        {S(m), "substring", {N(inf), N(-inf)}, m},
        {S(m), "substring", {N(3), N(5)}, "\xF0\x9F\x98\x80"},
        {S(m), "substring", {N(6)}, ""},
        {S(m), "substring", {N(5), kUndefined}, "z"},
        {S(""), "substring", {N(-1), N(5)}, ""},
        {S("hello"), "substring", {N(1), N(1)}, ""},
        // indexOf from a position kept in [0, n].
        {S(m), "indexOf", {S("z")}, "5"},
        {S(m), "indexOf", {S("\xF0\x9F\x98\x80")}, "3"},
        {S(m), "indexOf", {S("\xED\xB8\x80")}, "4"}, // the low half of the pair
        {S(m), "indexOf", {S("y"), N(-5)}, "2"},
        {S(m), "indexOf", {S("\xC3\xA9"), N(NAN)}, "1"},
        {S(m), "indexOf", {S(""), N(1e10)}, "6"},
        {S(m), "indexOf", {S(""), N(-2)}, "0"},
        {S(m), "indexOf", {S("x"), N(1e10)}, "-1"},
        {S(m), "indexOf", {S("\xF0\x9F\x98\x80z"), N(3)}, "3"},
        {S(m), "indexOf", {S("\xF0\x9F\x98\x80"), N(4)}, "-1"},
        {S(m), "indexOf", {S("z!")}, "-1"},
        {S(""), "indexOf", {S("")}, "0"},
        {S(""), "indexOf", {S("a")}, "-1"},
        {S("abcabc"), "indexOf", {S("bc"), N(2)}, "4"},
        {S("abcabc"), "indexOf", {S("\xC3\xA9")}, "-1"},
        {S("\xC3\xA9\xE2\x82\xAC\xC3\xA9\xE2\x82\xAC"), "indexOf", {S("\xE2\x82\xAC"), N(2)}, "3"},
        {S("an undefined"), "indexOf", {}, "3"},
        {S("a1.5"), "indexOf", {N(1.5)}, "1"},
        // lastIndexOf from a position brought down to n less the search's length.
        {S(m), "lastIndexOf", {S("z")}, "5"},
        {S(m), "lastIndexOf", {S("x"), N(NAN)}, "0"},
        {S(m), "lastIndexOf", {S("\xC3\xA9"), N(-1)}, "-1"},
        {S(m), "lastIndexOf", {S(""), N(1e10)}, "6"},
        {S(m), "lastIndexOf", {S(""), N(-3)}, "-1"},
        {S(m), "lastIndexOf", {S("\xF0\x9F\x98\x80"), N(3)}, "3"},
        {S(m), "lastIndexOf", {S("\xF0\x9F\x98\x80"), N(2)}, "-1"},
        {S(m), "lastIndexOf", {S("\xED\xA0\xBD")}, "3"}, // the high half of the pair
        {S("abcabc"), "lastIndexOf", {S("c"), N(4)}, "2"},
        {S("abcabc"), "lastIndexOf", {S("c"), kUndefined}, "-1"}, // undefined is position 0
        {S("abcabc"), "lastIndexOf", {S("abcabcd")}, "-1"},
        {S("abc"), "lastIndexOf", {S("\xC3\xA9")}, "-1"},
        {S(""), "lastIndexOf", {S("")}, "0"},
        {S("\xC3\xA9\xE2\x82\xAC\xC3\xA9\xE2\x82\xAC"), "lastIndexOf", {S("\xC3\xA9")}, "2"},
        // localeCompare: unsigned bytes, a text before any longer one it begins.
        {S("\xC3\xA9"), "localeCompare", {S("z")}, "1"},
        {S("ab"), "localeCompare", {S("abc")}, "-1"},
        {S("abc"), "localeCompare", {S("ab")}, "1"},
        {S(""), "localeCompare", {S("")}, "0"},
        {S("a"), "localeCompare", {}, "-1"}, // against "undefined"
        {S(m), "localeCompare", {S(m)}, "0"},
    };
    for (const ScriptStdString_Row& row : rows) {
        std::string arguments;
        for (const JsArg& argument : row.arguments) arguments += Text(Held(MakeValue(argument)).v) + ",";
        EXPECT_EQ(ScriptStdString_Call(row), row.expected)
            << row.receiver.text << "." << row.member << "(" << arguments << ")";
    }
}

TEST_F(ScriptStdString, PartsOfALongTextReadItsUnitsOnceForEveryCall) {
    // Two texts of about 20,000 bytes, one ASCII, one with two-byte letters and pairs: every
    // member that reads a part of them, called at 120 positions on the same string, measures the
    // text once for all 480 calls, not once a call.
    std::string mixed;
    while (mixed.size() < 20000)
        mixed += (mixed.size() % 97 == 0) ? "\xC3\xA9" : ((mixed.size() % 389 == 5) ? "\xF0\x9F\x98\x80" : "x");
    std::string ascii;
    while (ascii.size() < 20000) ascii += (ascii.size() % 89 == 0) ? "ab" : "x";
    constexpr int32_t kCalls = 120;
    for (const std::string* text : {&mixed, &ascii}) {
        const std::vector<uint16_t> units = script_test::UnitsByReader(text->c_str());
        const auto count = static_cast<int32_t>(units.size());
        // The needles: é (a unit only the mixed text has) and "ab" (only the ASCII one).
        const std::vector<uint16_t> needle =
            text == &mixed ? std::vector<uint16_t>{0xE9} : std::vector<uint16_t>{'a', 'b'};
        Held search(make_string(text == &mixed ? "\xC3\xA9" : "ab"));
        // The parts as a UTF-16 form of the whole text gives them, made before counting.
        const C_UTF16String reference(text->c_str());
        Held value(make_string(text->c_str()));
        const uint64_t measured = JS_UTF16BytesMeasured();
        for (int32_t call = 0; call < kCalls; ++call) {
            const int32_t at = static_cast<int32_t>(static_cast<int64_t>(call) * count / kCalls);
            Held part(make_undefined());
            reference.CopyRangeToValue(part.v, at, 3);
            Held start(make_real(at));
            Held end(make_real(at + 3));
            EXPECT_EQ(CallMemberOf(value.v, "substring", {start.v, end.v}), Text(part.v)) << at;
            EXPECT_EQ(CallMemberOf(value.v, "slice", {start.v, end.v}), Text(part.v)) << at;
            const auto from = units.begin() + at;
            const auto next = std::search(from, units.end(), needle.begin(), needle.end());
            const int64_t expectedNext = next == units.end() ? -1 : next - units.begin();
            EXPECT_EQ(CallMemberOf(value.v, "indexOf", {search.v, start.v}), std::to_string(expectedNext)) << at;
            const auto upTo = units.begin() + std::min<int64_t>(count, at + static_cast<int64_t>(needle.size()));
            const auto last = std::find_end(units.begin(), upTo, needle.begin(), needle.end());
            const int64_t expectedLast = last == upTo ? -1 : last - units.begin();
            EXPECT_EQ(CallMemberOf(value.v, "lastIndexOf", {search.v, start.v}), std::to_string(expectedLast)) << at;
        }
        // Counted once, and for the mixed text read once more to build its UTF-16 form; the
        // needle's few bytes once.
        EXPECT_LE(JS_UTF16BytesMeasured() - measured, 2 * text->size() + 16) << "bytes measured";
    }
}

TEST_F(ScriptStdString, StringObjectsAnswerIndexNamesAndListThem) {
    Held object(NewString("ab"));
    ZOObjectBase* string = JS_ObjectOf(object.v);
    ASSERT_NE(string, nullptr);
    EXPECT_STREQ(string->m_className, "String");
    EXPECT_EQ(string->m_prototype, g_JSStringPrototype);
    Held length(Property(object.v, "length"));
    EXPECT_EQ(Text(length.v), "2");
    Held zero(Property(object.v, "0"));
    EXPECT_EQ(Text(zero.v), "a");
    Held own(make_unset());
    JS_GetOwnProperty(string, own.v, "5");
    EXPECT_EQ(RValue_Kind(own.v), VALUE_UNDEFINED) << "past the text: an own property holding undefined";
    for (const char* none : {"01", "-1", "x"}) {
        JS_GetOwnProperty(string, own.v, none);
        EXPECT_EQ(RValue_Kind(own.v), VALUE_UNSET) << none;
    }
    EXPECT_EQ(CallMemberOf(object.v, "hasOwnProperty", {make_real(5)}), "true");
    // for-in: the placeholders are enumerable, the members of String.prototype are not.
    JS_PropertyIterator iterator;
    iterator.Init(string, JS_ATTR_ENUMERABLE);
    iterator.walkPrototypes = true;
    std::vector<std::string> names;
    Held name(make_undefined());
    while (iterator.Next(name.v)) names.push_back(Text(name.v));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1"}));
    Held empty(make_undefined());
    JS_String_Construct(empty.v, nullptr, nullptr, 0, nullptr);
    Held emptyLength(Property(empty.v, "length"));
    EXPECT_EQ(Text(emptyLength.v), "0");
    EXPECT_EQ(Text(empty.v), "");
}

namespace {

// Blocks of the memory manager in use, less the variable-list nodes waiting on their free list
// (a node taken from there is made as much as a new one).
int64_t ScriptStdString_BlocksInUse() {
    MemoryManager::ReleaseThreadCache();
    const MemoryManager::Totals totals = MemoryManager::GetTotals();
    int64_t blocks = static_cast<int64_t>(totals.largeBlocks);
    for (size_t inUse : totals.pooledInUse) blocks += static_cast<int64_t>(inUse);
    return blocks - CVariableList_FreeNodeCount();
}

// The names of every own property (attribute mask 0, internal names left out), in the order the
// iterator gives them.
std::vector<std::string> ScriptStdString_OwnNames(ZOObjectBase* object) {
    std::vector<std::string> names;
    JS_PropertyIterator iterator;
    iterator.Init(object, 0);
    Held name(make_undefined());
    while (iterator.Next(name.v)) names.push_back(ScriptTest::Text(name.v));
    return names;
}

// The names of the named-property list from the newest node to the oldest.
std::vector<std::string> ScriptStdString_AdditionOrder(const ZOObjectBase* object) {
    std::vector<std::string> names;
    for (const CVariableListNode* node = object->Variables()->Head(); node != nullptr; node = node->listNext)
        names.push_back(RValue_Kind(node->key) == VALUE_STRING ? RValue_GetText(node->key) : "<id>");
    return names;
}

} // namespace

TEST_F(ScriptStdString, AMemberCallOnALongTextMakesNoNodePerCodeUnit) {
    const std::string long_text(100000, 'x');
    Held text(make_string(long_text.c_str()));
    // The wrapper ToObject makes holds its few internal properties and "length", not 10^5 nodes.
    Held wrapped(make_undefined());
    ASSERT_EQ(F_JS_ToObject(wrapped.v, text.v), 0);
    ZOObjectBase* string = JS_ObjectOf(wrapped.v);
    ASSERT_NE(string, nullptr);
    EXPECT_LT(string->Variables()->Count(), 8);
    Held length(Property(wrapped.v, "length"));
    EXPECT_EQ(Text(length.v), "100000");
    // A member call wraps the text again: what it leaves until the next collection is a handful
    // of blocks whatever the length, and it copies neither the text nor a UTF-16 form of it.
    Held position(make_real(99999));
    const int64_t before = ScriptStdString_BlocksInUse();
    const size_t bytesBefore = MemoryManager::GetTotals().largeBytesTotal;
    EXPECT_EQ(CallMemberOf(text.v, "charCodeAt", {position.v}), "120");
    EXPECT_LT(ScriptStdString_BlocksInUse() - before, 200);
    EXPECT_LT(MemoryManager::GetTotals().largeBytesTotal - bytesBefore, long_text.size() / 2);
    EXPECT_LT(string->Variables()->Count(), 8) << "reading members made no index name";
    // The wrapper shares the text; an index read makes the UTF-16 form then.
    const CVariableListNode* primitive = string->Variables()->Find(JS_INTERNAL_PRIMITIVE);
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(primitive->value.str, text.v.str);
    Held last(Property(wrapped.v, "99999"));
    EXPECT_EQ(Text(last.v), "x");
}

TEST_F(ScriptStdString, AWrappedTextAnswersIndexNamesWithoutMakingThem) {
    // "a", U+1F600 (two units), "b", a Cyrillic letter: five code units.
    const std::string text = std::string("a\xF0\x9F\x98\x80") + "b\xD0\x96";
    Held primitive(make_string(text.c_str()));
    Held wrapped(make_undefined());
    ASSERT_EQ(F_JS_ToObject(wrapped.v, primitive.v), 0);
    ZOObjectBase* string = JS_ObjectOf(wrapped.v);
    ASSERT_NE(string, nullptr);
    const int32_t nodes = string->Variables()->Count();
    struct Row {
        const char* name;
        uint32_t kind;    // of the own property (unset: none)
        const char* read; // JS_GetValue's text ("[[unknown]]": nothing on the chain has it)
        uint32_t bits;    // attribute bits of the own property
    };
    const Row rows[] = {
        {"0", VALUE_STRING, "a", JS_ATTR_ENUMERABLE},
        {"1", VALUE_STRING, "\xED\xA0\xBD", JS_ATTR_ENUMERABLE}, // a lone high surrogate
        {"2", VALUE_STRING, "\xED\xB8\x80", JS_ATTR_ENUMERABLE}, // and its low one
        {"3", VALUE_STRING, "b", JS_ATTR_ENUMERABLE},
        {"4", VALUE_STRING, "\xD0\x96", JS_ATTR_ENUMERABLE},
        {"5", VALUE_UNDEFINED, "undefined", 0},        // past the text: own, undefined
        {"4294967296", VALUE_UNSET, "[[unknown]]", 0}, // ToInteger is clamped: not an index
        {"01", VALUE_UNSET, "[[unknown]]", 0},
        {"-1", VALUE_UNSET, "[[unknown]]", 0},
        {"1.0", VALUE_UNSET, "[[unknown]]", 0},
        {"", VALUE_UNSET, "[[unknown]]", 0},
        {"length", VALUE_REAL, "5", 0},
    };
    for (const Row& row : rows) {
        Held own(make_unset());
        JS_GetOwnProperty(string, own.v, row.name);
        EXPECT_EQ(RValue_Kind(own.v), row.kind) << row.name;
        if (row.kind != VALUE_UNSET) {
            EXPECT_EQ(own.v.flags & JS_ATTR_ALL, row.bits) << row.name;
        }
        Held read(Property(wrapped.v, row.name));
        EXPECT_EQ(Text(read.v), row.read) << row.name;
        Held key(make_string(row.name));
        EXPECT_EQ(CallMemberOf(wrapped.v, "hasOwnProperty", {key.v}), row.kind != VALUE_UNSET ? "true" : "false")
            << row.name;
        EXPECT_EQ(CallMemberOf(wrapped.v, "propertyIsEnumerable", {key.v}),
                  (row.bits & JS_ATTR_ENUMERABLE) != 0 ? "1" : "0")
            << row.name;
    }
    // An index is not writable: a put changes nothing.
    Held other(make_string("z"));
    Put(wrapped.v, "0", other.v);
    Held zero(Property(wrapped.v, "0"));
    EXPECT_EQ(Text(zero.v), "a");
    EXPECT_EQ(string->Variables()->Count(), nodes) << "reads and a refused put made no node";
    Held one(make_string("1"));
    Held descriptor(make_undefined());
    Held objectConstructor(MakeValue(G("Object")));
    const std::string described = [&] {
        Held found(make_unset());
        JS_GetOwnProperty(string, found.v, "1");
        JS_FromPropertyDescriptor(descriptor.v, found.v);
        Held value(Property(descriptor.v, "value"));
        Held writable(Property(descriptor.v, "writable"));
        Held enumerable(Property(descriptor.v, "enumerable"));
        Held configurable(Property(descriptor.v, "configurable"));
        return Text(value.v) + "|" + Text(writable.v) + "|" + Text(enumerable.v) + "|" + Text(configurable.v);
    }();
    EXPECT_EQ(described, "\xED\xA0\xBD|false|true|false");
    // Listing the properties makes the names (in the buckets' order).
    std::vector<std::string> names = ScriptStdString_OwnNames(string);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "3", "4", "length"}));
    EXPECT_EQ(string->Variables()->Count(), nodes + 5);
}

TEST_F(ScriptStdString, IndexNamesMadeLateStandWhereTheyWouldHaveStood) {
    // Two String objects of one text: the first has its index names made at once, as if they had
    // been made with it; the second only when something looks at its list. After the same
    // changes both list the same names in the same order, and hold them in the same order.
    const std::string text(300, 'q');
    Held early(NewString(text.c_str()));
    Held late(NewString(text.c_str()));
    JS_String_MakeIndexNames(JS_ObjectOf(early.v));
    ASSERT_GT(JS_ObjectOf(early.v)->Variables()->Count(), 300);
    ASSERT_LT(JS_ObjectOf(late.v)->Variables()->Count(), 8);
    for (const Held* object : {&early, &late}) {
        // Names that share buckets with index names, a name deleted again, an index past the
        // text and a deleted index (a configurable placeholder).
        for (const char* name : {"x", "y", "zz", "w1", "w2", "w3", "gone", "700"}) {
            Held value(make_string(name));
            Put(object->v, name, value.v);
        }
        Held answer(make_undefined());
        JS_Object_Delete(JS_ObjectOf(object->v), answer.v, "gone", false);
        EXPECT_EQ(Text(answer.v), "true");
        JS_Object_Delete(JS_ObjectOf(object->v), answer.v, "17", false);
        EXPECT_EQ(Text(answer.v), "true");
    }
    const std::vector<std::string> names = ScriptStdString_OwnNames(JS_ObjectOf(early.v));
    EXPECT_EQ(ScriptStdString_OwnNames(JS_ObjectOf(late.v)), names);
    EXPECT_EQ(ScriptStdString_AdditionOrder(JS_ObjectOf(late.v)), ScriptStdString_AdditionOrder(JS_ObjectOf(early.v)));
    EXPECT_EQ(names.size(), 300u - 1 + 1 + 7) << "the indices but 17, length, the seven puts kept";
    EXPECT_EQ(std::count(names.begin(), names.end(), "17"), 0);
    // The deleted placeholder still reads as the text's unit: only its node went.
    Held seventeen(Property(late.v, "17"));
    EXPECT_EQ(Text(seventeen.v), "q");
}

TEST_F(ScriptStdString, TheConstructorAndTheCall) {
    EXPECT_EQ(CallMember(G("global"), "String", {}), "");
    EXPECT_EQ(CallMember(G("global"), "String", {N(1.5)}), "1.5");
    EXPECT_EQ(CallMember(G("global"), "String", {kNull}), "null");
    EXPECT_EQ(CallMember(G("global"), "String", {S("\xC3\xA9")}), "\xC3\xA9");
    // String(text) gives the text it was given: the block is shared, not copied.
    const std::string long_text(50000, 'y');
    Held text(make_string(long_text.c_str()));
    Held call(MakeValue(G("String")));
    Held given(make_undefined());
    JS_Call(global, given.v, JS_ObjectOf(call.v), 1, &text.v);
    ASSERT_EQ(RValue_Kind(given.v), VALUE_STRING);
    EXPECT_EQ(given.v.str, text.v.str);
    EXPECT_EQ(Text(given.v), long_text);
    Held prototype(MakeValue(G("String.prototype")));
    Held constructor(MakeValue(G("String")));
    ZOObjectBase* function = JS_ObjectOf(constructor.v);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(JS_ObjectOf(*function->PeekSlotRef(JS_SLOT_PROTOTYPE)), JS_ObjectOf(prototype.v));
    Held fromCharCode(Property(constructor.v, "fromCharCode"));
    Held fromLength(Property(fromCharCode.v, "length"));
    EXPECT_EQ(Text(fromLength.v), "1");
}

TEST_F(ScriptStdString, ReplaceCallsAFunctionWithTheMatchItsOffsetAndTheText) {
    Held text(make_string("abc"));
    Held search(make_string("b"));
    Held replacer(Function(&ScriptStdString_Replacer, 0));
    EXPECT_EQ(CallMemberOf(text.v, "replace", {search.v, replacer.v}), "a5c");
    EXPECT_EQ(s_scriptStdStringReplaced, (std::vector<std::string>{"b", "1", "abc"}));
}

TEST_F(ScriptStdString, AReplacementBeyondThirtyTwoKilobytesStaysWhole) {
    const std::string long_text = std::string(40000, 'a') + "X" + std::string(100, 'c');
    Held text(make_string(long_text.c_str()));
    Held search(make_string("X"));
    const std::string inserted(1000, 'b');
    Held replacement(make_string(("$&" + inserted + "$`").c_str()));
    const std::string result = CallMemberOf(text.v, "replace", {search.v, replacement.v});
    EXPECT_EQ(result.size(), long_text.size() + inserted.size() + 40000);
    EXPECT_EQ(result, std::string(40000, 'a') + "X" + inserted + std::string(40000, 'a') + std::string(100, 'c'));
}

TEST_F(ScriptStdString, UnimplementedMembersThrowTheReferenceError) {
    for (const char* member : {"match", "search", "toLocaleLowerCase", "toLocaleUpperCase"})
        EXPECT_EQ(CallMember(S("a"), member, {}), "throws ReferenceError: unimplemented function") << member;
}
