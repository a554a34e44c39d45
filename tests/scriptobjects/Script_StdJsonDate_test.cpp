// JSON.parse and JSON.stringify over json-c, and the Date object: construction, now, UTC, parse
// and toISOString.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"
#include "support/Builtin_ListCaller.h"
#include "support/Json_Escapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using script_test::G;
using script_test::Held;
using script_test::kNull;
using script_test::kUndefined;
using script_test::N;
using script_test::S;
using script_test::ScriptTest;

class ScriptStdJsonDate : public ScriptTest {
protected:
    void TearDown() override {
        // The clock is shared by the whole process, so a fixed one set by a test has to be taken
        // out again before the next test runs.
        JS_Date_SetClock(nullptr);
        ScriptTest::TearDown();
    }
    // new Date(arguments...) through the constructor's construct operation.
    static RValue NewDate(std::initializer_list<RValue> arguments) {
        // Exceptions are neither cleared nor checked here. The returned value belongs to the
        // caller, and the tests put it in a Held.
        Held constructor(MakeValue(G("Date")));
        auto construct =
            reinterpret_cast<TRoutine>(JS_InternalPointer(JS_ObjectOf(constructor.v), JS_INTERNAL_CONSTRUCT));
        std::vector<RValue> values(arguments);
        RValue result = make_undefined();
        construct(result, JS_AsSelf(JS_ObjectOf(constructor.v)), nullptr, static_cast<int>(values.size()),
                  values.empty() ? nullptr : values.data());
        return result;
    }
    static double TimeOf(const RValue& date) {
        const RValue* held = JS_Std_PrimitiveValue(JS_ObjectOf(date));
        // -1 stands for an object without a primitive value. It is also a valid time, one
        // millisecond before 1970, so a test should not expect -1 through this helper.
        return held != nullptr ? held->real : -1;
    }
};

// The clock counts whole seconds; Date multiplies by 1000, so this reads as 1234567890000.
int64_t ScriptStdJsonDate_Clock() {
    return 1234567890;
}

// A plain object whose one enumerable property "x" is an accessor with the function as getter.
RValue ScriptStdJsonDate_ObjectWithGetter(const RValue& getter) {
    RValue object = ScriptTest::NewObject();
    // An accessor pair keeps its getter in slot 0. The property gets all attributes because
    // stringify only visits enumerable ones, and the visit is what runs the getter.
    ZOObjectBase* pair = JS_NewAccessorPair();
    *pair->GetSlotRef(0) = make_object_value(VALUE_ACCESSOR, JS_ObjectOf(getter));
    JS_SetObjectProperty(JS_ObjectOf(object), "x", pair, JS_ATTR_ALL);
    return object;
}

// A number marked as the id of a ds_map or ds_list.
RValue ScriptStdJsonDate_Marked(int32_t id, uint32_t mark) {
    RValue value = make_real(id);
    // The number stays readable as the id, while the mark makes stringify follow it to the map or
    // list. Unmarked, it would be written as an ordinary number.
    value.kind |= mark;
    return value;
}

// The native getter of the array case: grows the array in global a where it stands (a new row,
// so that the rows move), and gives 5.
RValue* s_scriptStdJsonDateGrown = nullptr;
// Index 3 * ARRAY_ROW_STRIDE is the first column of row 3. Writing there takes an array of one row
// to four, and this is the count the test reads afterwards.
BUILTIN_ROUTINE(ScriptStdJsonDate_GrowArray) {
    RValue_ArraySet(*s_scriptStdJsonDateGrown, make_real(9), 3 * ARRAY_ROW_STRIDE);
    RValue_Free(result);
    result = make_real(5);
}

} // namespace

TEST_F(ScriptStdJsonDate, ParseMakesObjectsArraysAndScalars) {
    Held text(make_string(R"({"a":[1,2]})"));
    Held json(MakeValue(G("JSON")));
    Held parse(Property(json.v, "parse"));
    Held parsed(make_undefined());
    // Called directly and not through CallMember, which gives only a text: the object itself is
    // needed to look at its class, prototype and attributes.
    JS_Call(JS_ObjectOf(json.v), parsed.v, JS_ObjectOf(parse.v), 1, &text.v);
    ZOObjectBase* object = JS_ObjectOf(parsed.v);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->m_className, "Object");
    EXPECT_EQ(object->m_prototype, g_JSObjectPrototype);
    const RValue* a = JS_PropertyCell(object, "a", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, JS_ATTR_ALL) << "enumerable, configurable and writable";
    EXPECT_EQ(Shown(*a), "[1|2]");
    EXPECT_STREQ(JS_ObjectOf(*a)->m_className, "Array");
    // JSON true arrives as the number 1 and JSON null as undefined, so neither keeps its own kind.
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("true")}), "1");
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("null")}), "undefined");
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S(" \"x\" ")}), "x");
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("-1.5e3")}), "-1500");
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("[]")}), "[]");
}

TEST_F(ScriptStdJsonDate, ParseFailuresAreTheSyntaxErrorsOfTheirKind) {
    // Input that ends too early gets the general message. A character that cannot belong to the
    // value gets the one with a position.
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("{")}), "throws SyntaxError: JSON.parse - error parsing input data");
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("")}), "throws SyntaxError: JSON.parse - error parsing input data");
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("\"abc")}),
              "throws SyntaxError: JSON.parse - error parsing input data");
    // The value ends after the 1 and the blank is skipped, so the position reported is that of the
    // 2, counted from 0.
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("1 2")}),
              "throws SyntaxError: JSON.parse - unexpected non-whitespace character at pos 2 of input");
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S("x")}),
              "throws SyntaxError: JSON.parse - unexpected non-whitespace character at pos 0 of input");
    EXPECT_EQ(CallMember(G("JSON"), "parse", {}),
              "throws SyntaxError: JSON.parse - unexpected non-whitespace character at pos 0 of input")
        << "undefined reads as its text";
    // Deeper than json-c's 32 levels.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    EXPECT_EQ(CallMember(G("JSON"), "parse", {S(deep.c_str())}),
              "throws SyntaxError: JSON.parse - error parsing input data");
    const std::string shallow = std::string(30, '[') + std::string(30, ']');
    // Thirty levels stay under the limit. Looking for a run of opening brackets is enough to show
    // that nested arrays came back.
    EXPECT_NE(CallMember(G("JSON"), "parse", {S(shallow.c_str())}).find("[[[["), std::string::npos);
    Held bare(NewObject());
    // An object without a prototype has no toString to call, so the failure comes before any
    // parsing.
    JS_ObjectOf(bare.v)->m_prototype = nullptr;
    EXPECT_EQ(CallMemberOf(MakeValue(G("JSON")), "parse", {bare.v}),
              "throws TypeError: Could not convert JSON.parse argument to string before parsing");
}

TEST_F(ScriptStdJsonDate, StringifyWritesJsonCsSpacedText) {
    // Numbers are written with six decimals, whole ones too.
    EXPECT_EQ(CallMember(G("JSON"), "stringify", {N(1)}), "1.000000");
    EXPECT_EQ(CallMember(G("JSON"), "stringify", {kUndefined}), "null");
    EXPECT_EQ(CallMember(G("JSON"), "stringify", {kNull}), "null");
    EXPECT_EQ(CallMember(G("JSON"), "stringify", {}), "null");
    EXPECT_EQ(CallMember(G("JSON"), "stringify", {S("a/b\t\"\x01")}), R"("a\/b\t\"\u0001")");
    Held object(NewObject());
    Put(object.v, "x", make_real(1));
    Held text(make_string("x"));
    Put(object.v, "y", text.v);
    // Members in the order the property walk gives: the name hash's buckets, "y" (42) before "x"
    // (60) whatever the order they were added in.
    EXPECT_EQ(CallMemberOf(MakeValue(G("JSON")), "stringify", {object.v}), R"({ "y": "x", "x": 1.000000 })");
    Held empty(NewObject());
    EXPECT_EQ(CallMemberOf(MakeValue(G("JSON")), "stringify", {empty.v}), "{ }");
    // This is the runner's own array kind, not a script Array, and it is written as a JSON list.
    Held runnerArray(make_undefined());
    RValue_ArraySet(runnerArray.v, make_real(1), 0);
    RValue_ArraySet(runnerArray.v, make_real(2), 1);
    EXPECT_EQ(CallMemberOf(MakeValue(G("JSON")), "stringify", {runnerArray.v}), "[ 1.000000, 2.000000 ]");
    // An object that holds itself ends in null where the nesting runs out.
    Put(object.v, "self", object.v);
    // The text repeats the object level by level, so only its innermost end is searched for, and a
    // failure prints just the first 200 characters.
    const std::string cyclic = CallMemberOf(MakeValue(G("JSON")), "stringify", {object.v});
    EXPECT_NE(cyclic.find("\"self\": null"), std::string::npos) << cyclic.substr(0, 200);
    // What parse makes, stringify writes back.
    Held parsed(make_undefined());
    Held source(make_string(R"({"k": [true, "v"]})"));
    Held json(MakeValue(G("JSON")));
    Held parse(Property(json.v, "parse"));
    JS_Call(JS_ObjectOf(json.v), parsed.v, JS_ObjectOf(parse.v), 1, &source.v);
    // An Array is written as an object of its enumerable properties; parsed elements are stored
    // as every store by index stores them, not enumerable.
    EXPECT_EQ(CallMemberOf(json.v, "stringify", {parsed.v}), R"({ "k": { } })");
}

TEST_F(ScriptStdJsonDate, StringifyEscapesStringsAndMemberNames) {
    for (const JsonEscapeCase& c : JsonEscapeCases()) {
        // The table holds the escaped text without the surrounding quotes, so these are added
        // here.
        EXPECT_EQ(CallMember(G("JSON"), "stringify", {S(c.text.c_str())}), "\"" + c.written + "\"")
            << testing::PrintToString(c.text);
    }
    // A member name is written by the same rules: the form feed as \u000c, the slash as \/.
    Held object(NewObject());
    Put(object.v, "\f/", make_real(1));
    EXPECT_EQ(CallMemberOf(MakeValue(G("JSON")), "stringify", {object.v}), R"({ "\u000c\/": 1.000000 })");
}

TEST_F(ScriptStdJsonDate, ParseReadsTheFieldsOfItsPattern) {
    // Fields are read from the left, and the first one that breaks the pattern leaves itself and
    // the rest at their defaults. So ":006" in place of ".006" loses the milliseconds, and an
    // offset directly after the seconds is not applied. A bad year leaves 1970, time 0. An offset
    // is subtracted: 03:04:05.006 is 946782245006, and +01:30 takes off 5400000, giving
    // 946776845006, while -00:30 adds 1800000.
    const struct {
        const char* text;
        double time;
    } cases[] = {
        {"2000-01-02T03:04:05.006+01:30", 946776845006.0},
        {"2000-01-02T03:04:05.006-00:30", 946782245006.0 + 1800000},
        {"2000-01-02T03:04:05.006+01", 946782245006.0 - 3600000},
        {"2000-01-02", 946771200000.0},
        {"2000-01-02T03", 946782000000.0},
        {"abc2000-01-02", 0},
        {"200", 0},
        {"2000-01-02T03:04:05:006", 946782245000.0},
        {"2000-01-02T03:04:05+01:30", 946782245000.0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(JS_Date_ParseText(c.text), c.time) << c.text;
    EXPECT_EQ(JS_Date_ParseText(nullptr), 0);
    EXPECT_FALSE(std::isnan(JS_Date_ParseText("2000-99-99T99"))) << "fields out of range still make a day";
    EXPECT_EQ(CallMember(G("Date"), "parse", {S("2000-01-02")}), "946771200000");
    Held object(NewObject());
    EXPECT_EQ(CallMemberOf(MakeValue(G("Date")), "parse", {object.v}), "0") << "an object has no text: the defaults";
}

TEST_F(ScriptStdJsonDate, UtcNowAndTheConstructor) {
    // Without arguments the year reads as 0, which falls in the range 0 to 99 that is counted from
    // 1900: the result is the start of 1900.
    EXPECT_EQ(CallMember(G("Date"), "UTC", {}), "-2208988800000");
    // 99 is still a two-digit year and means 1999; 100 in the next line is taken literally as the
    // year 100.
    EXPECT_EQ(CallMember(G("Date"), "UTC", {N(99), N(0)}), "915148800000");
    EXPECT_EQ(CallMember(G("Date"), "UTC", {N(100), N(0)}), "-59011459200000");
    // Months count from 0, so month 1 with day 29 is 29 February 2000, here at noon.
    EXPECT_EQ(CallMember(G("Date"), "UTC", {N(2000), N(1), N(29), N(12)}), "951825600000");
    EXPECT_EQ(CallMember(G("Date"), "UTC", {N(3e20)}), "NaN");
    // Has to be set before both uses below, Date.now and the constructor without arguments;
    // TearDown takes it out.
    JS_Date_SetClock(&ScriptStdJsonDate_Clock);
    EXPECT_EQ(CallMember(G("Date"), "now", {}), "1234567890000");
    Held now(NewDate({}));
    EXPECT_EQ(TimeOf(now.v), 1234567890000.0) << "whole seconds";
    Held oneNumber(NewDate({make_real(1.5)}));
    EXPECT_EQ(TimeOf(oneNumber.v), 1.5) << "a single number is not clipped";
    // 9e15 lies past the limit of 8.64e15 milliseconds that the standard sets for a time, and the
    // constructor keeps it all the same.
    Held big(NewDate({make_real(9e15)}));
    EXPECT_EQ(TimeOf(big.v), 9e15);
    Held text(make_string("2000-01-02"));
    Held parsed(NewDate({text.v}));
    EXPECT_EQ(TimeOf(parsed.v), 946771200000.0);
    Held parts(NewDate({make_real(99), make_real(0), make_real(1), make_real(0), make_real(0), make_real(1)}));
    EXPECT_EQ(TimeOf(parts.v), 915148801000.0) << "99 is 1999; the seconds count";
    // Two arguments are enough to select the path that builds a time from components. The year
    // 300000 is past the last valid one, 275760, so the time becomes NaN.
    Held clipped(NewDate({make_real(300000), make_real(0)}));
    EXPECT_TRUE(std::isnan(TimeOf(clipped.v))) << "components are clipped";
    EXPECT_STREQ(JS_ObjectOf(parts.v)->m_className, "Date");
    EXPECT_EQ(JS_ObjectOf(parts.v)->m_prototype, g_JSDatePrototype);
    EXPECT_EQ(CallMember(G("global"), "Date", {}), "throws ReferenceError: unimplemented function")
        << "Date() gives the text of a Date: toString is not implemented";
}

TEST_F(ScriptStdJsonDate, ToISOStringFormatsTimesAndRefusesWhatIsNoDate) {
    // The cases cover a time before 1970, a fraction that is cut off (1.5 gives .001), a leap day,
    // a year padded to four digits and the last valid time, 8.64e15, whose year needs six.
    const struct {
        double time;
        const char* text;
    } cases[] = {
        {-1, "1969-12-31T23:59:59.999Z"},
        {0, "1970-01-01T00:00:00.000Z"},
        {1.5, "1970-01-01T00:00:00.001Z"},
        {951825600000.0, "2000-02-29T12:00:00.000Z"},
        {-59011459200000.0, "0100-01-01T00:00:00.000Z"},
        {8.64e15, "275760-09-13T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        Held date(make_undefined());
        JS_Date_Create(date.v, c.time);
        EXPECT_EQ(CallMemberOf(date.v, "toISOString", {}), c.text) << c.time;
    }
    // The last two lie just outside the valid range: one millisecond below the lower limit, and
    // above the upper one. Doubles of this size still tell whole milliseconds apart.
    for (double bad : {static_cast<double>(NAN), static_cast<double>(INFINITY), -8.64e15 - 1, 9e15}) {
        Held date(make_undefined());
        JS_Date_Create(date.v, bad);
        EXPECT_EQ(CallMemberOf(date.v, "toISOString", {}), "throws RangeError: NoMessage") << bad;
    }
    // Any object holding a primitive value: a Number object's number is a time.
    Held toISOString(MakeValue(G("Date.prototype.toISOString")));
    Held numberObject(make_undefined());
    // Gives a Number object around -1; a return of 0 means the conversion worked, and without it
    // the call below would have no object to run on.
    ASSERT_EQ(F_JS_ToObject(numberObject.v, make_real(-1)), 0);
    Held text(make_undefined());
    // A Number object does not inherit toISOString, so the function is taken from Date.prototype
    // and called with the object as its this.
    JS_Call(JS_ObjectOf(numberObject.v), text.v, JS_ObjectOf(toISOString.v), 0, nullptr);
    EXPECT_EQ(Text(text.v), "1969-12-31T23:59:59.999Z");
    Held plain(NewObject());
    // JS_Call is used directly here, so the test has to clear the pending exception itself before
    // it reads the new one.
    JS_ResetExceptions();
    JS_Call(JS_ObjectOf(plain.v), text.v, JS_ObjectOf(toISOString.v), 0, nullptr);
    EXPECT_EQ(ExceptionText(), "RangeError: NoMessage");
}

TEST_F(ScriptStdJsonDate, EveryOtherDateMemberIsUnimplemented) {
    Held date(make_undefined());
    // A valid time, so an error cannot be blamed on the date.
    JS_Date_Create(date.v, 0);
    int unimplemented = 0;
    for (const char* member : {"toString",
                               "toDateString",
                               "toTimeString",
                               "toLocaleString",
                               "toLocaleDateString",
                               "toLocaleTimeString",
                               "valueOf",
                               "getTime",
                               "getFullYear",
                               "getUTCFullYear",
                               "getMonth",
                               "getUTCMonth",
                               "getDate",
                               "getUTCDate",
                               "getDay",
                               "getUTCDay",
                               "getHours",
                               "getUTCHours",
                               "getMinutes",
                               "getUTCMinutes",
                               "getSeconds",
                               "getUTCSeconds",
                               "getMilliseconds",
                               "getUTCMilliseconds",
                               "getTimezoneOffset",
                               "setTime",
                               "setMilliseconds",
                               "setUTCMilliseconds",
                               "setSeconds",
                               "setUTCSeconds",
                               "setMinutes",
                               "setUTCMinutes",
                               "setHours",
                               "setUTCHours",
                               "setDate",
                               "setUTCDate",
                               "setMonth",
                               "setUTCMonth",
                               "setFullYear",
                               "setUTCFullYear",
                               "toUTCString",
                               "toJSON"}) {
        EXPECT_EQ(CallMemberOf(date.v, member, {}), "throws ReferenceError: unimplemented function") << member;
        ++unimplemented;
    }
    // The same number is counted on Date.prototype itself in the test of the global object. A
    // member that gets a real routine has to leave this list and lower both counts.
    EXPECT_EQ(unimplemented, 42);
}

TEST_F(ScriptStdJsonDate, AGetterThatDestroysOrEmptiesTheMapBeingWrittenLeavesTheWalkSound) {
    // JSON.stringify of a ds_map id: the walk over the map runs the getter of a script object
    // held in it. A getter that destroys the map ends the walk after its own member; one that
    // clears it leaves the walk on the entries the map had when it began.
    ASSERT_TRUE(AddListsToFunctionTable({DsMap_Builtins()}));
    // The assembled programs name built-ins, and the names are resolved to table indexes here.
    // This has to follow the registration above, or the new built-ins would have no index.
    for (int32_t i = 0; i < Function_Count(); ++i) symbols.functions[Function_Record(i)->name] = i;
    struct Row {
        const char* builtin;
        bool walkEnds;
    };
    // walkEnds says whether the map is gone after the getter: destroying removes it from the
    // table, while clearing keeps the map under its id.
    for (const Row& row : {Row{"ds_map_destroy", true}, Row{"ds_map_clear", false}}) {
        const int32_t map = DS_MapCreate();
        // The getter's program pushes the map's id, calls the built-in on it, drops the result and
        // returns 5. The 5 turns up as "x": 5.000000 and so proves that the getter ran.
        const std::string code =
            "push.d " + std::to_string(map) + "\nconv.d.v\ncall.i " + row.builtin + " 1\npopz.v\npush.d 5\nret.d";
        Held getter(ScriptFunction(AddScriptCode(std::string("getter_") + row.builtin, code)));
        Held object(ScriptStdJsonDate_ObjectWithGetter(getter.v));
        // Twelve further entries make it likely that some come after "o" in the map's own order;
        // the assertion below makes certain of it.
        for (int i = 0; i < 12; ++i) DS_MapAddReal(map, ("k" + std::to_string(i)).c_str(), i);
        Held key(make_string("o"));
        DS_MapFromIndex(map)->Add(key.v, object.v);
        // The members in the map's order, up to "o" when the walk ends there.
        std::vector<std::string> members;
        size_t objectAt = 0;
        // The expected text is built from the map's own walk, as its order is not that of
        // insertion. It must be done before stringify, which empties or destroys the map.
        DS_MapFromIndex(map)->ForEach([&](const CDS_MapEntry& entry) {
            // The value is derived from the key: "k7" was added with 7, so its member is "k7":
            // 7.000000.
            const std::string name = Text(entry.key);
            if (name == "o") objectAt = members.size();
            members.push_back(name == "o" ? R"("o": { "x": 5.000000 })"
                                          : "\"" + name + "\": " + name.substr(1) + ".000000");
        });
        ASSERT_LT(objectAt + 1, members.size()) << "entries follow the object's";
        // "o" itself is still written, since its getter runs while that member is being made. If
        // "o" stood at index 5, six members would remain.
        if (row.walkEnds) members.resize(objectAt + 1);
        std::string expected = "{";
        for (size_t i = 0; i < members.size(); ++i) expected += (i == 0 ? " " : ", ") + members[i];
        expected += " }";
        Held id(ScriptStdJsonDate_Marked(map, KIND_MARK_DS_MAP));
        EXPECT_EQ(CallMemberOf(MakeValue(G("JSON")), "stringify", {id.v}), expected) << row.builtin;
        // Checked in both directions: destroyed means the id finds nothing, cleared means the map
        // is still there.
        EXPECT_EQ(DS_MapFromIndex(map) == nullptr, row.walkEnds) << row.builtin;
        // Only the cleared map still exists at this point and has to be released; the other was
        // destroyed by its getter.
        if (!row.walkEnds) DS_MapDestroy(map);
    }
}

TEST_F(ScriptStdJsonDate, AGetterThatDestroysTheListBeingWrittenEndsItsWalk) {
    ASSERT_TRUE(AddListsToFunctionTable({DsList_Builtins()}));
    // The names must be entered again for this test's table, after the list built-ins have been
    // added to it.
    for (int32_t i = 0; i < Function_Count(); ++i) symbols.functions[Function_Record(i)->name] = i;
    const int32_t list = DS_ListCreate();
    const std::string code =
        "push.d " + std::to_string(list) + "\nconv.d.v\ncall.i ds_list_destroy 1\npopz.v\npush.d 5\nret.d";
    Held getter(ScriptFunction(AddScriptCode("list_destroyer", code)));
    Held object(ScriptStdJsonDate_ObjectWithGetter(getter.v));
    // Good for filling the list only: the getter destroys the list during stringify, so afterwards
    // it is looked up by id again.
    CDS_List* items = DS_ListTable().Get(list);
    ASSERT_NE(items, nullptr);
    items->Add(make_real(1));
    items->Add(object.v);
    items->Add(make_real(3));
    items->Add(make_real(4));
    Held id(ScriptStdJsonDate_Marked(list, KIND_MARK_DS_LIST));
    // The walk writes 1 and the object, whose getter destroys the list; 3 and 4 are not reached,
    // yet the closing bracket is still written.
    EXPECT_EQ(CallMemberOf(MakeValue(G("JSON")), "stringify", {id.v}), R"([ 1.000000, { "x": 5.000000 } ])");
    EXPECT_EQ(DS_ListTable().Get(list), nullptr);
}

TEST_F(ScriptStdJsonDate, AGetterThatGrowsTheArrayBeingWrittenLeavesTheWalkOnItsValues) {
    // Global a holds [1, object, 3]; the object's getter writes a new row of a where it stands.
    Held getter(Function(&ScriptStdJsonDate_GrowArray));
    Held object(ScriptStdJsonDate_ObjectWithGetter(getter.v));
    // The id of a variable counts from kSlot0, so the difference is its slot on the global object.
    RValue* a = global->GetSlotRef(script_test::IdOf("a") - vm_test::kSlot0);
    ASSERT_NE(a, nullptr);
    // The getter is native and receives no array, so it finds the one to grow through this
    // pointer.
    s_scriptStdJsonDateGrown = a;
    // Indexes 0 to 2 all lie in row 0, so the array has one row until the getter runs.
    RValue_ArraySet(*a, make_real(1), 0);
    RValue_ArraySet(*a, object.v, 1);
    RValue_ArraySet(*a, make_real(3), 2);
    // Stringify is handed this copy while the getter writes through the variable itself, so the
    // array grows in the middle of the walk. The text expected below still has the three values
    // from before.
    Held copy(RValue_Copy(*a));
    EXPECT_EQ(CallMemberOf(MakeValue(G("JSON")), "stringify", {copy.v}),
              R"([ 1.000000, { "x": 5.000000 }, 3.000000 ])");
    EXPECT_EQ(RValue_ArrayRowCount(*a), 4) << "the getter did grow the array";
    // The slot belongs to this test's global object, so the pointer must not outlast the test.
    s_scriptStdJsonDateGrown = nullptr;
}
