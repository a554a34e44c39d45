// The function table after the start-up's registration, compared with the families' written lists entry by
// entry: names, places, argument counts and flags, in every mode; the start-up log's labels; the
// binding of names to functions and the not-implemented stub.
#include "builtins/Builtin_Expected.h"
#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Lists.h"
#include "builtins/Builtin_Register.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "core/vm/VM_Call.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "support/Console_Capture.h"
#include "support/DS_Tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One item of a written list after parsing. The family name is carried along so that a mismatch
// can be traced to its list and the rows of a family can be counted.
struct RegistrationEntry {
    std::string family;
    std::string name;
    int32_t argCount = 0;
    // 1 when the written count ends in a star, otherwise 0.
    uint8_t flag = 0;
    std::string mode; // "", "v1", "v2", "f800", "f700"
};

// Splits the list text at commas and each item at white space into name, count and an optional
// mode. The item "foo 2* v2" gives name foo, argCount 2, flag 1 and mode v2; "foo -1" gives
// argCount -1, flag 0 and an empty mode. Line breaks between items do no harm, because the word
// reads skip them.
std::vector<RegistrationEntry> ParseFamily(const ExpectedFamily& family) {
    std::vector<RegistrationEntry> entries;
    std::stringstream text(family.entries);
    std::string item;
    while (std::getline(text, item, ',')) {
        std::stringstream words(item);
        RegistrationEntry entry;
        std::string count;
        entry.family = family.name;
        words >> entry.name >> count >> entry.mode;
        // The empty test must come first, since back() on an empty string is undefined.
        if (!count.empty() && count.back() == '*') {
            entry.flag = 1;
            count.pop_back();
        }
        // stoi throws when there is no number, so an item without a count, such as blank text
        // after a last comma, ends the test with an exception instead of passing as a row of 0
        // arguments.
        entry.argCount = std::stoi(count);
        entries.push_back(entry);
    }
    return entries;
}

// v1 and v2 look at the version alone, f800 and f700 at the format level alone, with 800 itself on
// the f800 side. A mode word not listed here applies nowhere, so a misspelt one drops its row and
// shows up as a wrong total.
bool Applies(const RegistrationEntry& entry, const BuiltinContext& context) {
    if (entry.mode == "v1") return !context.version2;
    if (entry.mode == "v2") return context.version2;
    if (entry.mode == "f800") return context.formatLevel >= 800;
    if (entry.mode == "f700") return context.formatLevel < 800;
    return entry.mode.empty();
}

// The table the start-up makes: the camera family first, then the master list.
std::vector<RegistrationEntry> Expected(const BuiltinContext& context) {
    // A row's index in this vector is the id its record must have, so rows are filtered but never
    // sorted or merged.
    std::vector<RegistrationEntry> expected;
    for (size_t f = 0; f < kExpectedFamilyCount; ++f)
        for (const RegistrationEntry& entry : ParseFamily(kExpectedFamilies[f]))
            if (Applies(entry, context)) expected.push_back(entry);
    return expected;
}

// The function table is global. Freeing it on both sides of a test makes ids start at 0 and leaves
// no records behind for the next test.
class BuiltinRegistration : public ::testing::Test {
protected:
    void SetUp() override { Function_Free(); }
    void TearDown() override { Function_Free(); }

    // Registers as the start-up does and gives the log of the registration.
    std::string Register(const BuiltinContext& context) {
        // The capture has to exist before the registration starts, or the first labels would be
        // missed.
        ConsoleCapture console;
        // The camera family goes first because ids are given in order of registration; swapping
        // these two calls would shift the ids of both. The checks are EXPECT because a fatal
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(Camera_InitFunctions());
        EXPECT_TRUE(InitVTLFunctions(context));
        return console.startup.text;
    }
};

struct ModeCase {
    const char* what;
    BuiltinContext context;
};

// Registers the table afresh for each mode and walks it side by side with the filtered lists, id
// by id.
TEST_F(BuiltinRegistration, TheWholeTableFollowsTheWrittenListsInEveryMode) {
    const ModeCase cases[] = {
        {"version 1, format 800 (this game)", {false, 800, 0}},
        {"version 2", {true, 800, 0}},
        {"version 1, format 700", {false, 700, 0}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Names already in the table keep their records, so without this the rows of the previous
        // mode would remain and spoil the count and the order.
        Function_Free();
        Register(c.context);
        const std::vector<RegistrationEntry> expected = Expected(c.context);
        // Fatal on purpose: the loop below uses the expected size to index the table, so a shorter
        // table must not reach it.
        ASSERT_EQ(Function_Count(), static_cast<int32_t>(expected.size()));
        // One missing or extra row shifts all the rows after it, so the loop stops at ten
        // mismatches instead of printing the rest of the table.
        int mismatches = 0;
        for (size_t i = 0; i < expected.size() && mismatches < 10; ++i) {
            const RFunction* record = Function_Record(static_cast<int32_t>(i));
            const RegistrationEntry& want = expected[i];
            // The reserved field is compared too but not printed. If the message shows equal
            // names, counts and flags, it is reserved that differs from -1.
            const bool same = want.name == record->name && want.argCount == record->argCount &&
                              want.flag == record->flag && record->reserved == -1;
            if (!same) ++mismatches;
            EXPECT_TRUE(same) << "id " << i << " of family " << want.family << ": expected " << want.name << " "
                              << want.argCount << " flag " << int(want.flag) << ", registered " << record->name << " "
                              << record->argCount << " flag " << int(record->flag);
        }
    }
}

// The counts each family is documented to have, apart from the lists themselves.
TEST_F(BuiltinRegistration, EachFamilyHasItsDocumentedCount) {
    // Nothing is registered in this test. It checks the written lists against fixed totals, so a
    // row lost from both a list and the registration would still be noticed here.
    struct CountCase {
        const char* family;
        BuiltinContext context;
        size_t count;
    };
    const CountCase cases[] = {
        {"Game", {false, 800, 0}, 95},         {"Game", {true, 800, 0}, 94},
        {"Math", {false, 800, 0}, 116},        {"Graphic", {false, 800, 0}, 300},
        {"Action", {false, 800, 0}, 136},      {"File", {false, 800, 0}, 73},
        {"Interaction", {false, 800, 0}, 108}, {"Interaction", {true, 800, 0}, 94},
        {"Gesture", {true, 800, 0}, 22},       {"Misc", {false, 800, 0}, 96},
        {"DS", {false, 800, 0}, 130},          {"Sound", {false, 800, 0}, 135},
        {"Buffers", {false, 800, 0}, 37},      {"Push", {false, 800, 0}, 4},
        {"Win8", {false, 800, 0}, 33},         {"Resource", {false, 800, 0}, 196},
        {"Particle", {false, 800, 0}, 61},     {"Particle", {true, 800, 0}, 64},
        {"Physics", {false, 800, 0}, 98},      {"Layer", {false, 800, 0}, 151},
        {"Ruvo", {false, 800, 0}, 340},        {"ScriptInternals", {false, 800, 0}, 24},
    };
    for (const CountCase& c : cases) {
        size_t count = 0;
        // Adds 1 for each row of the family that applies in the mode. A family name that matches
        // no list counts 0 and fails.
        for (const RegistrationEntry& entry : Expected(c.context)) count += entry.family == c.family;
        EXPECT_EQ(count, c.count) << c.family << (c.context.version2 ? " in version-2 mode" : "");
    }
}

// Runs the master list without the camera family, so the first label is HighScore. The Push step
// writes its label to the debug output, which is why it is absent from the start-up text.
TEST_F(BuiltinRegistration, TheStartUpLogNamesEachFamilyInOrder) {
    ConsoleCapture console;
    EXPECT_TRUE(InitVTLFunctions({false, 800, 0}));
    EXPECT_EQ(console.startup.text, "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D.."
                                    "Particle..Misc..DS..Sound..Physics..Gamepad..Buffers..Networking..Shaders.."
                                    "Ruvo..Fini\n");
    EXPECT_EQ(console.debug.text, "InitPushFunctions...");
}

TEST_F(BuiltinRegistration, ANameIsFoundByItsFirstRecordAndASecondRegistrationAddsNothing) {
    Register({false, 800, 0});
    const int32_t count = Function_Count();
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("json_encode", &id));
    // json_encode stands in the File family's place, after the Action family.
    int32_t action = -1;
    // The check is a distance between two ids, not a fixed id: rows added to the camera family or
    // to a family ahead of Action move both names alike and leave it true.
    ASSERT_TRUE(Function_Find("action_effect", &action));
    EXPECT_EQ(id, action + 70);
    ConsoleCapture console;
    // Running the master list again still succeeds, though its names are all taken, and the count
    // stays as it was.
    EXPECT_TRUE(InitVTLFunctions({false, 800, 0}));
    EXPECT_EQ(Function_Count(), count);
}

// The data-structure and buffer families registered alone give the ids their step of the
// master list gives, each name bound to its function; the buffer step installs the buffers'
// base64 codecs first.
TEST_F(BuiltinRegistration, TheDataStructureAndBufferFamiliesRegisterAloneAsTheirStepsDo) {
    const BuiltinBinder& binder = Builtin_RunnerBinder();
    // Clears the codecs first, so the encoding at the end can work only if InitBufferFunctions has
    // put them in place.
    Buffer_InstallCodecs(nullptr);
    ASSERT_TRUE(InitDSFunctions());
    ASSERT_EQ(Function_Count(), 130);
    EXPECT_STREQ(Function_Record(0)->name, "ds_set_precision");
    EXPECT_STREQ(Function_Record(129)->name, "ds_grid_value_disk_y");
    ASSERT_TRUE(InitBufferFunctions());
    // The 130 data-structure rows take ids 0 to 129 and the 37 buffer rows ids 130 to 166, which
    // makes 167.
    ASSERT_EQ(Function_Count(), 167);
    EXPECT_STREQ(Function_Record(130)->name, "buffer_create");
    EXPECT_STREQ(Function_Record(166)->name, "buffer_copy_from_vertex_buffer");
    for (int32_t id = 0; id < Function_Count(); ++id) {
        const RFunction* record = Function_Record(id);
        // Checked apart from the comparison below, so that a name with no implementation is
        // reported as such and not just as a differing pointer.
        EXPECT_NE(binder.Find(record->name), nullptr) << record->name << " has no function";
        EXPECT_EQ(record->function, binder.Find(record->name)) << record->name;
    }
    EXPECT_TRUE(InitDSFunctions()) << "names already taken keep their records";
    EXPECT_EQ(Function_Count(), 167);

    // buffer_base64_encode of three zero bytes through its record: the codecs are in place.
    int32_t create = -1, encode = -1;
    ASSERT_TRUE(Function_Find("buffer_create", &create));
    ASSERT_TRUE(Function_Find("buffer_base64_encode", &encode));
    RValue made = make_real(-1);
    RValue createArgs[] = {make_real(4), make_real(eBuffer_Grow), make_real(1)};
    // The functions are called straight through their records, with no self or other instance.
    Function_Record(create)->function(made, nullptr, nullptr, 3, createArgs);
    ASSERT_EQ(made.kind, VALUE_REAL);
    RValue text = make_undefined();
    RValue encodeArgs[] = {made, make_real(0), make_real(3)};
    Function_Record(encode)->function(text, nullptr, nullptr, 3, encodeArgs);
    ASSERT_TRUE(is_string(text));
    // Three zero bytes are 24 zero bits, or four groups of six; each group encodes as A, and no
    // padding is needed.
    EXPECT_STREQ(RValue_GetText(text), "AAAA");
    RValue_Free(text);
    // TearDown clears the function table alone, so the buffer made here has to be released by the
    // test.
    Buffer_FreeTable();
}

// Every data-structure built-in called with fewer arguments than its registered count reads
// none of the missing ones (the sanitizer catches a read past them) and leaves the structures
// of every kind in place.
TEST_F(BuiltinRegistration, ADataStructureBuiltinGivenFewerArgumentsThanItsCountReadsNoMore) {
    ConsoleCapture console;
    ErrorCapture errors;
    ResetDataStructureTables();
    // Each kind gets a structure with id 0. The arguments passed below are all 0, so a built-in
    // that takes an id meets a live structure and does not stop early at a bad one.
    ASSERT_EQ(DS_ListCreate(), 0);
    ASSERT_EQ(DS_MapCreate(), 0);
    ASSERT_EQ(DS_StackCreate(), 0);
    ASSERT_EQ(DS_QueueCreate(), 0);
    ASSERT_EQ(DS_GridCreate(2, 2), 0);
    ASSERT_EQ(DS_PriorityTable().Add(new CDS_Priority()), 0);
    const FamilyTable family = Family_DS();
    for (size_t r = 0; r < family.count; ++r) {
        const FamilyRow& row = family.rows[r];
        const TRoutine routine = Builtin_RunnerBinder().Find(row.name);
        ASSERT_NE(routine, nullptr) << row.name;
        // A negative count stands for a variable number of arguments; such a row is tried with 0
        // and 1. A row with count 0 has nothing to leave out and is skipped by the loop.
        const int needed = row.argCount < 0 ? 2 : row.argCount;
        for (int argc = 0; argc < needed; ++argc) {
            // The vector holds exactly argc values, so a read of the next one leaves the
            // allocation, where the sanitizer can see it. With no arguments the pointer is null.
            std::vector<RValue> args(static_cast<size_t>(argc), make_real(0));
            RValue result = make_real(-1);
            routine(result, nullptr, nullptr, argc, argc > 0 ? args.data() : nullptr);
            RValue_Free(result);
        }
    }
    // A one-argument destroy is tried with no arguments at all, so it has no id to act on; if it
    // took the missing id as 0, the structure would be gone here.
    EXPECT_NE(DS_ListTable().Get(0), nullptr);
    EXPECT_NE(DS_MapTable().Get(0), nullptr);
    EXPECT_NE(DS_StackTable().Get(0), nullptr);
    EXPECT_NE(DS_QueueTable().Get(0), nullptr);
    EXPECT_NE(DS_GridTable().Get(0), nullptr);
    EXPECT_NE(DS_PriorityTable().Get(0), nullptr);
    ResetDataStructureTables();
}

TEST_F(BuiltinRegistration, EveryImplementationListNameHasAPlaceInAnOrderTable) {
    std::set<std::string> ordered;
    // The lists are read without the mode filter, so a name that belongs to another mode still
    // counts as having a place.
    for (size_t f = 0; f < kExpectedFamilyCount; ++f)
        for (const RegistrationEntry& entry : ParseFamily(kExpectedFamilies[f])) ordered.insert(entry.name);
    const BuiltinBinder& binder = Builtin_RunnerBinder();
    // The text after the check is evaluated only on failure, so front() is not reached while the
    // list of duplicates is empty.
    EXPECT_TRUE(binder.Duplicates().empty()) << "first duplicate: " << binder.Duplicates().front();
    for (const char* name : binder.Names()) EXPECT_TRUE(ordered.count(name) != 0) << name << " has no family";
    // And the registered record of each carries that function.
    Register({false, 800, 0});
    for (const char* name : binder.Names()) {
        int32_t id = -1;
        if (!Function_Find(name, &id)) continue;        // a name of another mode
        if (id == FUNCTION_ID_SCRIPT_EXECUTE) continue; // the interpreter's own, outside compiled mode
        const RFunction* record = Function_Record(id);
        ASSERT_NE(record, nullptr) << name << " is found but has no record";
        EXPECT_EQ(record->function, binder.Find(name)) << name;
    }
}

// ---- binding ---------------------------------------------------------------------------------

std::string g_reported;
// Stands in as the error reporter and keeps the last message, for the test to read after the call.
void Report(const char* message) {
    g_reported = message;
}

BUILTIN_ROUTINE(F_Seven) {
    RValue_SetReal(result, 7);
}

// The name seven appears twice to make a duplicate. seven_again shares the function under another
// name, which must not count as one.
const BuiltinImpl kSevenList[] = {{"seven", F_Seven}, {"seven_again", F_Seven}, {"seven", F_Seven}};

TEST_F(BuiltinRegistration, RowsTakeTheirFunctionByNameAndTheRestGetTheStub) {
    const BuiltinImplList lists[] = {MakeBuiltinImplList(kSevenList)};
    const BuiltinBinder binder(lists);
    EXPECT_EQ(binder.Duplicates(), std::vector<std::string>{"seven"});
    // One row for each outcome: seven is bound, eight has no implementation and gets the stub, and
    // only_v2 belongs to the other mode.
    const FamilyRow rows[] = {{"seven", 0, 1}, {"eight", 2, 0}, {"only_v2", 1, 0, FamilyMode::Version2}};
    ASSERT_TRUE(Builtin_RegisterTable(MakeFamilyTable("test", rows), {}, binder));
    ASSERT_EQ(Function_Count(), 2) << "the version-2 row is left out in version-1 mode";
    EXPECT_EQ(Function_Record(0)->function, &F_Seven);
    EXPECT_EQ(Function_Record(0)->flag, 1);
    EXPECT_EQ(Function_Record(1)->function, &Builtin_NotImplemented);
    EXPECT_EQ(Function_Record(1)->argCount, 2);

    // Through the call table the stub names the built-in in a runtime error.
    ErrorReporter saved = Error_SetReporter(Report);
    g_reported.clear();
    RValue result = make_real(3);
    RValue* none = nullptr;
    // Calls id 1, which is eight, with 0 arguments although its row says 2. The result starts as 3
    // so that the change to undefined can be seen.
    VM_CallBuiltin(nullptr, nullptr, result, 0, 1, &none);
    Error_SetReporter(saved);
    EXPECT_EQ(g_reported, "eight: not implemented");
    EXPECT_EQ(result.kind, VALUE_UNDEFINED) << "the stub leaves the result as the call prepared it";
}

// The second name has 64 characters. Registration stops there: the row before it stays in the
// table, the row after it is not added, and the message gives the family and the name.
TEST_F(BuiltinRegistration, ARowTheTableRefusesFailsTheRegistrationWithAMessage) {
    const BuiltinBinder binder({});
    const FamilyRow rows[] = {
        {"fine", 0, 0}, {"a_name_of_sixty_four_bytes_is_one_byte_too_long_for_the_record_!", 0, 0}, {"after", 0, 0}};
    ConsoleCapture console;
    EXPECT_FALSE(Builtin_RegisterTable(MakeFamilyTable("broken", rows), {}, binder));
    EXPECT_EQ(Function_Count(), 1);
    EXPECT_NE(console.error.text.find("Built-in family broken: a_name_of_sixty_four"), std::string::npos)
        << console.error.text;
}

// Checks the mode rule by itself, without the function table. Each row lists the answers for
// version 1 at 800, version 2 at 800 and version 1 at 700; the 800 columns also fix that Format800
// includes its limit.
TEST(BuiltinFamilyMode, RowsApplyByModeAndFormatLevel) {
    struct Case {
        FamilyMode mode;
        bool v1_800, v2_800, v1_700;
    };
    const Case cases[] = {
        {FamilyMode::Always, true, true, true},      {FamilyMode::Version1, true, false, true},
        {FamilyMode::Version2, false, true, false},  {FamilyMode::Format800, true, true, false},
        {FamilyMode::Format700, false, false, true},
    };
    for (const Case& c : cases) {
        const FamilyRow row{"x", 0, 0, c.mode};
        EXPECT_EQ(Family_RowApplies(row, {false, 800, 0}), c.v1_800);
        EXPECT_EQ(Family_RowApplies(row, {true, 800, 0}), c.v2_800);
        EXPECT_EQ(Family_RowApplies(row, {false, 700, 0}), c.v1_700);
    }
}

} // namespace
