// Reads of primitive texts by the interpreter: s.length and s.member (scope -9), s[key] (scope
// -10) and member calls s.charCodeAt(i) and s.charAt(i) (call.v with the text as this). They
// answer as the String object ToObject makes would; a text is measured once, however often it is
// read; and a member call's String object goes back when the call ends, to serve the next one.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Frame.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"
#include "scriptobjects/JS_UTF16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// Property names the programs read, named as a game's variables after the fixture's own (so that
// "length" lives in a variable slot of the String objects, as in a game that reads s.length).
constexpr const char* kScriptTextReads_Names[] = {"length",    "charCodeAt", "charAt",  "member",     "x",
                                                  "substring", "slice",      "indexOf", "lastIndexOf"};
constexpr int32_t kScriptTextReads_FirstSlot = 16;

class ScriptTextReads : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        int32_t slot = kScriptTextReads_FirstSlot;
        for (const char* name : kScriptTextReads_Names) {
            Variable_SetName(name, SCOPE_SELF, slot);
            Variable_SetName(name, SCOPE_GLOBAL, slot);
            symbols.variables[name] = VARIABLE_SLOT_BASE + slot++;
        }
    }

    // Sets a global of the fixture's names.
    void SetGlobal(const char* name, const RValue& value) {
        RValue_Assign(*global->GetSlotRef(script_test::IdOf(name) - vm_test::kSlot0), value);
    }

    // Runs a program on global s (and global k): its result.
    RValue RunOn(const RValue& text, const std::string& program) {
        SetGlobal("s", text);
        return RunProgram(program);
    }
};

// The texts of the tables: empty, ASCII, a code point above U+FFFF (two units), two-byte
// letters, a lone surrogate written as its three bytes, a byte that starts no sequence (read as
// U+FFFD).
const char* const kScriptTextReads_Texts[] = {"",
                                              "abc",
                                              "a\xF0\x9F\x98\x80"
                                              "b",
                                              "\xD0\x96x\xD0\x96",
                                              "\xED\xA0\xBD"
                                              "z",
                                              "q\xFFq"};

// The text of one unit as charAt gives it ("" for 0).
std::string ScriptTextReads_UnitText(uint16_t unit) {
    std::string text;
    if (unit != 0) JS_AppendUTF8(text, unit);
    return text;
}

// What the String object of the text answers for the key: JS_GetValue of the key's text.
std::string ScriptTextReads_ByWrapper(const RValue& text, const RValue& key) {
    Held object(make_undefined());
    if (F_JS_ToObject(object.v, text) != 0) return "<no object>";
    Held name(make_undefined());
    F_JS_ToString(name.v, key);
    Held read(make_unset());
    JS_GetValue(JS_ObjectOf(object.v), read.v, RValue_GetText(name.v));
    return ScriptTest::Shown(read.v) + " kind " + std::to_string(RValue_Kind(read.v)) + " bits " +
           std::to_string(read.v.flags & JS_ATTR_ALL);
}

std::string ScriptTextReads_Shown(const RValue& value) {
    return ScriptTest::Shown(value) + " kind " + std::to_string(RValue_Kind(value)) + " bits " +
           std::to_string(value.flags & JS_ATTR_ALL);
}

} // namespace

TEST_F(ScriptTextReads, AnIndexReadAnswersAsTheStringObjectWould) {
    // Names past the indices that String.prototype holds, so that a key that is no index shows
    // where the read went.
    ZOObjectBase* prototype = g_JSStringPrototype;
    for (const char* name : {"1.5", "-1", "01", "2147483648", "NaN", ""}) {
        Held value(make_string((std::string("proto ") + name).c_str()));
        JS_SetProperty(prototype, name, value.v, JS_ATTR_ALL);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<RValue> keys;
    for (double number : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, -1.0, 1.5, -0.0, 2147483647.0, 2147483648.0, nan})
        keys.push_back(make_real(number));
    keys.push_back(make_int32(1));
    keys.push_back(make_int64(2));
    for (const char* name : {"0", "1", "3", "01", "-1", "1.5", "", "length", "2147483647", "2147483648"})
        keys.push_back(make_string(name));
    for (const char* text : kScriptTextReads_Texts) {
        Held value(make_string(text));
        for (const RValue& key : keys) {
            SetGlobal("k", key);
            Held read(RunOn(value.v, "push.v global.s\npush.v global.k\npush.v -10.x\nret.v"));
            ASSERT_EQ(Failure(), "");
            EXPECT_EQ(ScriptTextReads_Shown(read.v), ScriptTextReads_ByWrapper(value.v, key))
                << "text '" << text << "' key " << ScriptTest::Text(key);
        }
    }
    // The same reads, pinned.
    struct Row {
        const char* text;
        RValue key;
        const char* read;
    } rows[] = {
        {"a\xF0\x9F\x98\x80"
         "b",
         make_real(1), "\xED\xA0\xBD"}, // the high surrogate alone
        {"a\xF0\x9F\x98\x80"
         "b",
         make_real(2), "\xED\xB8\x80"}, // and the low one
        {"a\xF0\x9F\x98\x80"
         "b",
         make_real(3), "b"},
        {"a\xF0\x9F\x98\x80"
         "b",
         make_real(4), "undefined"}, // past the end
        {"\xD0\x96x\xD0\x96", make_real(2), "\xD0\x96"},
        {"abc", make_real(-0.0), "a"},
        {"abc", make_real(1.5), "proto 1.5"}, // no index: String.prototype's
        {"abc", make_real(-1), "proto -1"},
        {"abc", make_real(2147483648.0), "proto 2147483648"},
        {"abc", make_real(2147483647.0), "undefined"}, // an index past the text
        {"abc", make_real(nan), "proto NaN"},
    };
    for (const Row& row : rows) {
        Held value(make_string(row.text));
        SetGlobal("k", row.key);
        Held read(RunOn(value.v, "push.v global.s\npush.v global.k\npush.v -10.x\nret.v"));
        EXPECT_EQ(ScriptTest::Shown(read.v), row.read) << row.text << " " << ScriptTest::Text(row.key);
    }
    for (RValue& key : keys) RValue_Free(key);
}

TEST_F(ScriptTextReads, NamedReadsGiveTheLengthAndWhatStringPrototypeHolds) {
    // s.length, s.member from String.prototype (a value, then a getter that sees a String object
    // of the text as this), and s.member when nothing holds it.
    for (const char* text : kScriptTextReads_Texts) {
        Held value(make_string(text));
        Held length(RunOn(value.v, "push.v global.s\npush.v stacktop.length\nret.v"));
        ASSERT_EQ(Failure(), "");
        EXPECT_EQ(ScriptTest::Shown(length.v), std::to_string(script_test::UnitsByReader(text).size())) << text;
        Held missing(RunOn(value.v, "push.v global.s\npush.v stacktop.member\nret.v"));
        EXPECT_EQ(ScriptTest::Shown(missing.v), "<unset>") << text;
    }
    Held seven(make_real(7));
    JS_SetProperty(g_JSStringPrototype, "member", seven.v, JS_ATTR_ALL);
    Held text(make_string("a\xF0\x9F\x98\x80"));
    Held member(RunOn(text.v, "push.v global.s\npush.v stacktop.member\nret.v"));
    EXPECT_EQ(ScriptTest::Shown(member.v), "7");

    // A getter: gives this's class and text and its "length".
    static std::string s_seen;
    const TRoutine getter = [](RValue& result, CInstance* self, CInstance*, int, RValue*) {
        ZOObjectBase* object = JS_FromSelf(self);
        Held value(JS_ObjectValue(object));
        Held length(ScriptTest::Property(value.v, "length"));
        s_seen = std::string(object != nullptr ? object->m_className : "none") + " " +
                 ScriptTest::Text(*JS_Std_PrimitiveValue(object)) + " " + ScriptTest::Text(length.v);
        RValue_SetReal(result, 11);
    };
    ZOObjectBase* pair = JS_CreateCppAccessorObject(getter, getter);
    JS_SetObjectProperty(g_JSStringPrototype, "member", pair, JS_ATTR_ALL);
    s_seen.clear();
    Held got(RunOn(text.v, "push.v global.s\npush.v stacktop.member\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(ScriptTest::Shown(got.v), "11");
    EXPECT_EQ(s_seen, "String a\xF0\x9F\x98\x80 3");
}

TEST_F(ScriptTextReads, MemberCallsGiveEveryUnitOfTheText) {
    for (const char* text : kScriptTextReads_Texts) {
        Held value(make_string(text));
        const std::vector<uint16_t> units = script_test::UnitsByReader(text);
        for (double position : {-1.0, 0.0, 0.5, 1.0, 1.9, 2.0, 3.0, 4.0, 9.0}) {
            const int32_t index = static_cast<int32_t>(position);
            const uint16_t unit = position >= 0 && index < static_cast<int32_t>(units.size()) ? units[index] : 0;
            Held at(make_real(position));
            SetGlobal("k", at.v);
            Held code(RunOn(value.v,
                            "push.v global.k\npush.v global.s\ndup.v 0\npush.v stacktop.charCodeAt\ncall.v 1\nret.v"));
            ASSERT_EQ(Failure(), "");
            EXPECT_EQ(ScriptTest::Shown(code.v), std::to_string(unit)) << text << " at " << position;
            Held character(
                RunOn(value.v, "push.v global.k\npush.v global.s\ndup.v 0\npush.v stacktop.charAt\ncall.v 1\nret.v"));
            EXPECT_EQ(ScriptTest::Shown(character.v), ScriptTextReads_UnitText(unit)) << text << " at " << position;
        }
    }
}

namespace {

// for (i = 0; i < s.length; i++) n += <the character at i>: CHARACTER leaves its number.
const char* const kScriptTextReads_Loop = R"(
        push.e 0
        conv.i.v
        pop.v.v local.n
        push.e 0
        conv.i.v
        pop.v.v local.i
    loop:
        push.l.v i
        push.v global.s
        push.v stacktop.length
        set.v.v lt
        bf end
        push.l.v n
CHARACTER
        add.v.v
        pop.v.v local.n
        push.l.v i
        push.e 1
        add.i.v
        pop.v.v local.i
        b loop
    end:
        push.l.v n
        ret.v
)";

std::string ScriptTextReads_LoopOf(const std::string& character) {
    std::string loop = kScriptTextReads_Loop;
    loop.replace(loop.find("CHARACTER"), 9, character);
    return loop;
}

} // namespace

TEST_F(ScriptTextReads, ALoopOverALongTextMeasuresItOnce) {
    // Every character of a text of about 4,000 bytes (ASCII, two-byte letters and surrogate
    // pairs) read by charCodeAt, by index, by charAt, by substring(i, i + 1), by slice(i, i + 1)
    // and by a search for "x" from i either way: the text is measured once and its UTF-16 form
    // built once, whatever the number of reads; what else is measured is the short texts the
    // reads give and search for, far less than measuring the whole text for every read.
    std::string text;
    while (text.size() < 4000)
        text += (text.size() % 100 == 0) ? "\xD0\x96" : ((text.size() % 250 == 1) ? "\xF0\x9F\x98\x80" : "x");
    const std::vector<uint16_t> units = script_test::UnitsByReader(text.c_str());
    double unitSum = 0;
    for (uint16_t unit : units) unitSum += unit;
    // The sums of the first "x" at or after each position and of the last at or before it.
    double nextSum = 0;
    double lastSum = 0;
    double last = -1;
    for (size_t i = 0; i < units.size(); ++i) {
        const auto next = std::find(units.begin() + static_cast<std::ptrdiff_t>(i), units.end(), uint16_t{'x'});
        nextSum += next == units.end() ? -1.0 : static_cast<double>(next - units.begin());
        if (units[i] == 'x') last = static_cast<double>(i);
        lastSum += last;
    }
    // s.member(first, second) (the last argument pushed first), and what adds from its result.
    const auto twoArguments = [](const char* first, const char* second, const char* member, const char* then) {
        return std::string(second) + "\n" + first + "\npush.v global.s\ndup.v 0\npush.v stacktop." + member +
               "\ncall.v 2" + then;
    };
    const char* const i = "push.l.v i";
    const char* const nextOne = "push.l.v i\npush.e 1\nadd.i.v";
    const char* const theX = "push.s \"x\"\nconv.s.v";
    struct Row {
        const char* name;
        std::string character;
        double expected;
    } rows[] = {
        {"charCodeAt", "push.l.v i\npush.v global.s\ndup.v 0\npush.v stacktop.charCodeAt\ncall.v 1", unitSum},
        {"index", "push.v global.s\npush.l.v i\npush.v -10.x\npush.v stacktop.length",
         static_cast<double>(units.size())},
        {"charAt", "push.l.v i\npush.v global.s\ndup.v 0\npush.v stacktop.charAt\ncall.v 1\npush.v stacktop.length",
         static_cast<double>(units.size())},
        {"substring", twoArguments(i, nextOne, "substring", "\npush.v stacktop.length"),
         static_cast<double>(units.size())},
        {"slice", twoArguments(i, nextOne, "slice", "\npush.v stacktop.length"), static_cast<double>(units.size())},
        {"indexOf", twoArguments(theX, i, "indexOf", ""), nextSum},
        {"lastIndexOf", twoArguments(theX, i, "lastIndexOf", ""), lastSum},
    };
    for (const Row& row : rows) {
        // A new string block each time: nothing measured before.
        Held value(make_string(text.c_str()));
        const uint64_t measured = JS_UTF16BytesMeasured();
        const int32_t objects = ObjectRegistry_Count();
        Held sum(RunOn(value.v, ScriptTextReads_LoopOf(row.character)));
        ASSERT_EQ(Failure(), "") << row.name;
        EXPECT_EQ(ScriptTest::Shown(sum.v), ScriptTest::Text(make_real(row.expected))) << row.name;
        EXPECT_LE(JS_UTF16BytesMeasured() - measured, 6 * text.size()) << row.name << ": bytes measured";
        // The reads made no String object to leave behind (a member call's one serves the next).
        EXPECT_LE(ObjectRegistry_Count() - objects, 3) << row.name;
    }
}

namespace {

// The this-object a native member saw, and what it did with it.
ZOObjectBase* s_scriptTextReadsSeen = nullptr;
std::string s_scriptTextReadsText;
enum class ScriptTextReads_Act { Look, Keep, AddProperty, ListNames } s_scriptTextReadsAct;

BUILTIN_ROUTINE(ScriptTextReads_Member) {
    ZOObjectBase* object = JS_FromSelf(self);
    s_scriptTextReadsSeen = object;
    // What the object answers: its "length", its index names and their units.
    Held length(make_unset());
    JS_GetOwnProperty(object, length.v, "length");
    s_scriptTextReadsText = ScriptTest::Text(length.v) + ":";
    for (int32_t i = 0; i < 4; ++i) {
        Held unit(make_unset());
        JS_GetOwnProperty(object, unit.v, std::to_string(i).c_str());
        s_scriptTextReadsText += ScriptTest::Shown(unit.v) + ",";
    }
    switch (s_scriptTextReadsAct) {
    case ScriptTextReads_Act::Look:
        break;
    case ScriptTextReads_Act::Keep: {
        // this goes into global o: the object lives on.
        Held kept(JS_ObjectValue(object));
        RValue_Assign(*Variable_GlobalObject()->GetSlotRef(script_test::IdOf("o") - vm_test::kSlot0), kept.v);
        break;
    }
    case ScriptTextReads_Act::AddProperty:
        JS_SetProperty(object, "extra", make_real(1), JS_ATTR_ALL);
        break;
    case ScriptTextReads_Act::ListNames: {
        JS_PropertyIterator iterator;
        iterator.Init(object, JS_ATTR_ENUMERABLE);
        Held name(make_undefined());
        std::vector<std::string> names;
        while (iterator.Next(name.v)) names.push_back(ScriptTest::Text(name.v));
        std::sort(names.begin(), names.end());
        for (const std::string& listed : names) s_scriptTextReadsText += "|" + listed;
        break;
    }
    }
    RValue_SetReal(result, 0);
}

} // namespace

TEST_F(ScriptTextReads, AMemberCallsStringObjectServesTheNextCallWhenNothingKeptIt) {
    Held member(ScriptTest::Function(&ScriptTextReads_Member));
    JS_SetProperty(g_JSStringPrototype, "member", member.v, JS_ATTR_ALL);
    const std::string call = "push.v global.s\ndup.v 0\npush.v stacktop.member\ncall.v 0\nret.v";
    const auto callOn = [&](const char* text, ScriptTextReads_Act act) {
        s_scriptTextReadsAct = act;
        Held value(make_string(text));
        Held result(RunOn(value.v, call));
        EXPECT_EQ(Failure(), "") << text;
        return s_scriptTextReadsSeen;
    };
    // The object of a call that only looked at it is the next call's, with the next text.
    ZOObjectBase* first = callOn("abc", ScriptTextReads_Act::Look);
    EXPECT_EQ(s_scriptTextReadsText, "3:a,b,c,undefined,");
    EXPECT_GE(first->m_registryIndex, 0) << "kept, not released";
    ZOObjectBase* second = callOn("a\xF0\x9F\x98\x80", ScriptTextReads_Act::ListNames);
    EXPECT_EQ(second, first);
    EXPECT_EQ(s_scriptTextReadsText, "3:a,\xED\xA0\xBD,\xED\xB8\x80,undefined,|0|1|2");
    // Its index names were made by the listing: it no longer stands as made, so the next call
    // has an object of its own, with the names of its own text only.
    callOn("xy", ScriptTextReads_Act::ListNames);
    EXPECT_EQ(s_scriptTextReadsText, "2:x,y,undefined,undefined,|0|1");
    // A call that adds a property: the next call's object has none.
    callOn("pq", ScriptTextReads_Act::AddProperty);
    callOn("rs", ScriptTextReads_Act::ListNames);
    EXPECT_EQ(s_scriptTextReadsText, "2:r,s,undefined,undefined,|0|1");
    // A call that keeps this: the kept object holds its text, whatever calls follow.
    ZOObjectBase* kept = callOn("kept", ScriptTextReads_Act::Keep);
    for (const char* text : {"one", "two", "three"}) EXPECT_NE(callOn(text, ScriptTextReads_Act::Look), kept);
    const RValue held = *global->GetSlotRef(script_test::IdOf("o") - vm_test::kSlot0);
    ASSERT_EQ(JS_ObjectOf(held), kept);
    EXPECT_EQ(ScriptTest::Text(held), "kept");
    Held length(ScriptTest::Property(held, "length"));
    EXPECT_EQ(ScriptTest::Text(length.v), "4");
}
