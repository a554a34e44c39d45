// What the stack, queue and priority built-ins share, run for each of the three kinds: the
// look-up report for ids that name none, calls without arguments, values taken out with their
// marks, copies, clearing, destroying and the reuse of ids, fractional ids, writing and reading
// back, and the legacy flag of the read.
#include "DS_Slot_Builtins_Fixture.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

// A built-in that looks the id up: its name after the kind's prefix, how many numbers it takes
// after the id, and whether a call without arguments returns before the look-up.
struct DsSlotCall {
    const char* suffix;
    int numbers;
    bool countedFirst = true;
};

// The built-ins every kind has (ds_<kind>_read apart: it takes a text).
constexpr DsSlotCall kDsSlotCommonCalls[] = {{"destroy", 0}, {"clear", 0}, {"copy", 1},
                                             {"size", 0},    {"empty", 0}, {"write", 0}};

// One kind: its prefix, how values go in and come out, and its texts.
struct DsSlotKind {
    const char* name;
    const char* prefix;
    const char* put;  // takes the id and a value, and a priority queue the value's priority
    const char* take; // takes the next value out
    const char* peek; // the next value, left in
    bool putTakesAPriority;
    bool firstPutFirstOut; // of two values put (the lower priority first)
    bool legacyFlagIsABool;
    const char* emptyText;             // a written text of no entries, for the read of a missing id
    std::vector<DsSlotCall> ownCalls;  // its own built-ins that look the id up
    std::vector<int32_t> legacyHeader; // the fields of a legacy text of one entry before its value
    bool legacyEntryHasAPriority;      // the entry's priority (3) comes before its value
};

// clang-format off
const DsSlotKind kDsSlotKinds[] = {
    {"Stack", "ds_stack_", "push", "pop", "top", false, false, false, "6600000000000000",
     {{"push", 2, false}, {"pop", 0}, {"top", 0}},
     {102, 1}, false},
    {"Queue", "ds_queue_", "enqueue", "dequeue", "head", false, true, false, "CA00000000000000000000000000000000",
     {{"enqueue", 1}, {"dequeue", 0}, {"head", 0}, {"tail", 0}},
     {202, 1, 0, 1}, false},
    {"Priority", "ds_priority_", "add", "delete_min", "find_min", true, true, true, "F601000000000000",
     {{"add", 2}, {"change_priority", 2}, {"find_priority", 1}, {"delete_value", 1},
      {"delete_min", 0}, {"find_min", 0}, {"delete_max", 0}, {"find_max", 0}},
     {502, 1}, true},
};
// clang-format on

class DsSlotKindBuiltins : public DsSlotBuiltinsTest, public ::testing::WithParamInterface<DsSlotKind> {
protected:
    static std::string Name(const char* suffix) { return std::string(GetParam().prefix) + suffix; }
    double Create() { return Number(Name("create").c_str(), {}); }
    double Size(double id) { return Number(Name("size").c_str(), {DsNumber(id)}); }
    // Puts `value` in; `priority` matters to a priority queue alone.
    void Put(double id, RValue value, double priority) {
        std::vector<RValue> args = {DsNumber(id), value};
        if (GetParam().putTakesAPriority) args.push_back(DsNumber(priority));
        Call(Name(GetParam().put).c_str(), std::move(args));
    }
    // Puts the numbers 1 and 2, in that order (and of that priority).
    void PutOneAndTwo(double id) {
        Put(id, DsNumber(1), 1);
        Put(id, DsNumber(2), 2);
    }
    double Take(double id) { return Number(Name(GetParam().take).c_str(), {DsNumber(id)}); }
    // Every built-in that looks the id up, the common ones first.
    static std::vector<DsSlotCall> LookUps() {
        std::vector<DsSlotCall> calls(std::begin(kDsSlotCommonCalls), std::end(kDsSlotCommonCalls));
        calls.insert(calls.end(), GetParam().ownCalls.begin(), GetParam().ownCalls.end());
        return calls;
    }
    // A legacy text of one entry, the text `value`.
    static RValue LegacyOne(const char* value) {
        LegacyText legacy;
        for (int32_t field : GetParam().legacyHeader) legacy.Int(field);
        if (GetParam().legacyEntryHasAPriority) legacy.Value(VALUE_REAL, 3, "");
        legacy.Value(VALUE_STRING, 0, value);
        return legacy.Text();
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, DsSlotKindBuiltins, ::testing::ValuesIn(kDsSlotKinds),
                         [](const ::testing::TestParamInfo<DsSlotKind>& info) { return std::string(info.param.name); });

TEST_P(DsSlotKindBuiltins, EveryLookUpReportsAnIdThatNamesNone) {
    const double id = Create();
    PutOneAndTwo(id);
    Call(Name("destroy").c_str(), {DsNumber(id)});
    // A destroyed id, an id past the table and a negative id alike.
    const std::vector<DsSlotCall> calls = LookUps();
    std::vector<std::string> names;
    for (const DsSlotCall& call : calls) names.push_back(Name(call.suffix));
    const std::string read = Name("read");
    for (const double missing : {id, 5.0, -1.0}) {
        std::vector<DsSlotBuiltinsTest::MissingCase> cases;
        for (size_t i = 0; i < calls.size(); ++i) {
            std::vector<RValue> args = {DsNumber(missing)};
            for (int n = 0; n < calls[i].numbers; ++n) args.push_back(DsNumber(n + 1));
            cases.push_back({names[i].c_str(), std::move(args)});
        }
        cases.push_back({read.c_str(), {DsNumber(missing), DsString(GetParam().emptyText)}});
        ExpectEachReportsMissing(std::move(cases));
    }
}

TEST_P(DsSlotKindBuiltins, CallsWithoutArgumentsChangeNothing) {
    std::vector<std::string> names = {Name("read")};
    for (const DsSlotCall& call : LookUps())
        if (call.countedFirst) names.push_back(Name(call.suffix));
    for (const std::string& name : names) {
        RValue result = Call(name.c_str(), {}, make_real(77));
        EXPECT_EQ(result.real, 77) << name;
        RValue_Free(result);
    }
    EXPECT_EQ(TakeMissingReports(), 0);
}

TEST_P(DsSlotKindBuiltins, TakenValuesKeepTheirMarksAndText) {
    const double id = Create();
    RValue marked = make_real(4);
    marked.kind |= KIND_MARK_DS_LIST;
    Put(id, marked, 1);
    Put(id, DsString("text"), 2);
    const std::string take = Name(GetParam().take);
    const bool markedFirst = GetParam().firstPutFirstOut;
    const uint32_t peeked = Kind(Name(GetParam().peek).c_str(), {DsNumber(id)});
    // The result replaces what the result held before.
    RValue first = Call(take.c_str(), {DsNumber(id)}, make_string("before"));
    RValue second = Call(take.c_str(), {DsNumber(id)}, make_string("before"));
    EXPECT_EQ(peeked, first.kind) << "the peek shows what the take gives";
    const RValue& markedOut = markedFirst ? first : second;
    const RValue& textOut = markedFirst ? second : first;
    EXPECT_EQ(markedOut.kind, VALUE_REAL | KIND_MARK_DS_LIST);
    EXPECT_EQ(markedOut.real, 4);
    ASSERT_TRUE(is_string(textOut));
    EXPECT_STREQ(RValue_GetText(textOut), "text");
    RValue_Free(first);
    RValue_Free(second);
    EXPECT_EQ(TakeMissingReports(), 0);
}

TEST_P(DsSlotKindBuiltins, CopyReplacesTheDestinationAndLooksItUpFirst) {
    const double source = Create();
    const double destination = Create();
    PutOneAndTwo(source);
    Put(destination, DsNumber(9), 9);
    const std::string copy = Name("copy");
    Call(copy.c_str(), {DsNumber(destination), DsNumber(source)});
    EXPECT_EQ(Size(destination), 2);
    EXPECT_EQ(Take(destination), GetParam().firstPutFirstOut ? 1 : 2);
    EXPECT_EQ(Size(source), 2) << "the source keeps its values";
    EXPECT_EQ(TakeMissingReports(), 0);

    // A missing source is reported and leaves the destination alone; a missing destination is
    // reported once, the source not looked at.
    Call(copy.c_str(), {DsNumber(destination), DsNumber(7)});
    EXPECT_EQ(TakeMissingReports(), 1);
    EXPECT_EQ(Size(destination), 1);
    Call(copy.c_str(), {DsNumber(7), DsNumber(8)});
    EXPECT_EQ(TakeMissingReports(), 1);
}

TEST_P(DsSlotKindBuiltins, ClearEmptiesAndDestroyFreesTheIdForTheNextOne) {
    EXPECT_EQ(Create(), 0);
    EXPECT_EQ(Create(), 1);
    PutOneAndTwo(0);
    Call(Name("clear").c_str(), {DsNumber(0)});
    EXPECT_EQ(Size(0), 0);
    EXPECT_EQ(Number(Name("empty").c_str(), {DsNumber(0)}), 1);
    Call(Name("destroy").c_str(), {DsNumber(0)});
    EXPECT_EQ(TakeMissingReports(), 0);
    Call(Name("destroy").c_str(), {DsNumber(0)});
    EXPECT_EQ(TakeMissingReports(), 1);
    EXPECT_EQ(Create(), 0);
    EXPECT_EQ(Create(), 2);
}

TEST_P(DsSlotKindBuiltins, FractionalIdIsTruncated) {
    for (int i = 0; i < 3; ++i) Create();
    Put(2.9, DsNumber(5), 5);
    EXPECT_EQ(Size(2), 1);
    EXPECT_EQ(Size(2.9), 1);
    EXPECT_EQ(TakeMissingReports(), 0);
}

TEST_P(DsSlotKindBuiltins, WhatIsWrittenReadsBackAlike) {
    const double source = Create();
    Put(source, DsNumber(1), 1);
    Put(source, DsString("ab"), 2);
    const std::string write = Name("write"), read = Name("read");
    const std::string text = Text(write.c_str(), {DsNumber(source)});
    const double copy = Create();
    Call(read.c_str(), {DsNumber(copy), DsString(text.c_str())});
    EXPECT_EQ(Text(write.c_str(), {DsNumber(copy)}), text);
    const std::string take = Name(GetParam().take);
    for (int i = 0; i < 2; ++i) {
        RValue fromSource = Call(take.c_str(), {DsNumber(source)});
        RValue fromCopy = Call(take.c_str(), {DsNumber(copy)});
        EXPECT_EQ(fromCopy.kind, fromSource.kind) << i;
        if (is_string(fromSource))
            EXPECT_STREQ(RValue_GetText(fromCopy), RValue_GetText(fromSource)) << i;
        else
            EXPECT_EQ(fromCopy.real, fromSource.real) << i;
        RValue_Free(fromSource);
        RValue_Free(fromCopy);
    }
    // A text argument that holds no text leaves the contents alone.
    Put(copy, DsNumber(3), 3);
    Call(read.c_str(), {DsNumber(copy), make_undefined()});
    EXPECT_EQ(Size(copy), 1);
    EXPECT_EQ(TakeMissingReports(), 0);
}

// The legacy flag is read only as the third argument: as an integer above 0 by the stack and the
// queue (0.7 is 0), as a bool by the priority queue (0.7 is above 0.5).
TEST_P(DsSlotKindBuiltins, ReadTakesTheLegacyFlagOnlyAsItsThirdArgument) {
    const double id = Create();
    const std::string read = Name("read"), peek = Name(GetParam().peek);
    const struct {
        std::vector<double> flags;
        bool legacyRead;
    } cases[] = {
        {{1}, true}, {{0.7}, GetParam().legacyFlagIsABool}, {{0.3}, false}, {{0}, false}, {{1, 1}, false},
    };
    for (const auto& c : cases) {
        Call(Name("clear").c_str(), {DsNumber(id)});
        std::vector<RValue> args = {DsNumber(id), LegacyOne("old")};
        for (double flag : c.flags) args.push_back(DsNumber(flag));
        Call(read.c_str(), std::move(args));
        EXPECT_EQ(Text(peek.c_str(), {DsNumber(id)}) == "old", c.legacyRead)
            << "flag " << c.flags[0] << " in a call of " << c.flags.size() + 2 << " arguments";
    }
}

} // namespace
