// String objects and String.prototype: positions counted in UTF-16 code units, the byte-wise
// replace and split, simple case maps, trim's own white space, fromCharCode's surrogate pairs.
#include "Script_TestSupport.h"

#include "core/Memory_Manager.h"
#include "core/Variable_List.h"
#include "script/JS_Convert.h"
#include "script/JS_Iterator.h"
#include "script/JS_Property.h"
#include "script/JS_Standard.h"

#include <gtest/gtest.h>

#include <algorithm>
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
const char* const kScriptStdString_Emoji = "a\xF0\x9F\x98\x80" "b";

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
void ScriptStdString_Replacer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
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
        {S("\xC3\x9F"), "toUpperCase", {}, "\xC3\x9F"},           // ß keeps itself: no simple mapping
        {S("\xC3\x84" "B"), "toLowerCase", {}, "\xC3\xA4" "b"},   // ÄB
        {S("\xC3\xA4z"), "toUpperCase", {}, "\xC3\x84Z"},
        {S(""), "toUpperCase", {}, ""},
        {S(""), "toLowerCase", {}, ""},
        {S("\v ab \t"), "trim", {}, "\v ab"},
        {S("\xE2\x80\xA9 ab\xC2\xA0"), "trim", {}, "ab"},         // U+2029 and U+00A0
        {S("  \n"), "trim", {}, ""},
        {G("String"), "fromCharCode", {N(0xD83D), N(0xDE00)}, "\xF0\x9F\x98\x80"},
        {G("String"), "fromCharCode", {N(0xD83D), N(0x41)}, "A"},
        {G("String"), "fromCharCode", {N(0xD83D), N(0xD83D), N(0xDE00)}, "\xF0\x9F\x98\x80"},
        {G("String"), "fromCharCode", {N(0xDE00)}, "\xED\xB8\x80"},
        {G("String"), "fromCharCode", {N(65), N(0)}, "A"},
        {G("String"), "fromCharCode", {N(0xE000)}, "\xEE\x80\x80"},
        {G("String"), "fromCharCode", {N(0x7F)}, "\x7F"},
        {G("String"), "fromCharCode", {N(65601)}, "A"},           // ToUint16: 65601 - 65536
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
        {S("\xC3\xA4"), "split", {S("")}, "['\xC3'|'\xA4']"},      // an empty separator cuts bytes
        {S("a--b"), "split", {S("--")}, "['a'|'b']"},
        {S("abc"), "valueOf", {}, "abc"},
        {G("String.prototype"), "toString", {}, "throws TypeError: NoMessage"},
        {G("Object.prototype"), "charAt", {N(0)}, "<no member charAt>"},
    };
    for (const ScriptStdString_Row& row : rows)
        EXPECT_EQ(ScriptStdString_Call(row), row.expected) << (row.receiver.text != nullptr ? row.receiver.text : "")
                                                           << "." << row.member;
}

TEST_F(ScriptStdString, ACodePointAboveTheBasicPlaneCountsAsTwoUnits) {
    const ScriptStdString_Row rows[] = {
        {S(kScriptStdString_Emoji), "indexOf", {S("b")}, "3"},
        {S(kScriptStdString_Emoji), "slice", {N(1), N(3)}, "\xF0\x9F\x98\x80"},
        {S(kScriptStdString_Emoji), "charAt", {N(1)}, "\xED\xA0\xBD"},   // a lone high surrogate
        {S(kScriptStdString_Emoji), "charCodeAt", {N(2)}, "56832"},       // 0xDE00
        {S(kScriptStdString_Emoji), "substring", {N(3)}, "b"},
    };
    for (const ScriptStdString_Row& row : rows) EXPECT_EQ(ScriptStdString_Call(row), row.expected) << row.member;
    Held object(NewString(kScriptStdString_Emoji));
    Held length(Property(object.v, "length"));
    EXPECT_EQ(Text(length.v), "4");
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
        uint32_t kind;     // of the own property (unset: none)
        const char* read;  // JS_GetValue's text ("[[unknown]]": nothing on the chain has it)
        uint32_t bits;     // attribute bits of the own property
    };
    const Row rows[] = {
        {"0", VALUE_STRING, "a", JS_ATTR_ENUMERABLE},
        {"1", VALUE_STRING, "\xED\xA0\xBD", JS_ATTR_ENUMERABLE},  // a lone high surrogate
        {"2", VALUE_STRING, "\xED\xB8\x80", JS_ATTR_ENUMERABLE},  // and its low one
        {"3", VALUE_STRING, "b", JS_ATTR_ENUMERABLE},
        {"4", VALUE_STRING, "\xD0\x96", JS_ATTR_ENUMERABLE},
        {"5", VALUE_UNDEFINED, "undefined", 0},                   // past the text: own, undefined
        {"4294967296", VALUE_UNSET, "[[unknown]]", 0},           // ToInteger is clamped: not an index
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
        if (row.kind != VALUE_UNSET) EXPECT_EQ(own.v.flags & JS_ATTR_ALL, row.bits) << row.name;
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
