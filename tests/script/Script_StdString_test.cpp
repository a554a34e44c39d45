// String objects and String.prototype: positions counted in UTF-16 code units, the byte-wise
// replace and split, simple case maps, trim's own white space, fromCharCode's surrogate pairs.
#include "Script_TestSupport.h"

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
