// A small compiled game written against the compiled-code API: a script and two object
// events, registered in a compiled function table and run through Code_Execute and
// Script_Perform, calling built-ins through the call table and a fast entry, iterating a
// with-block and keeping the stack-trace chain that error reports print.
#include "core/Compiled_Code.h"
#include "core/Script_Table.h"
#include "core/Value_TestSupport.h"

#include "core/Function_Table.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
// ---- test built-ins (a real family lives in its subsystem) --------------------------

std::vector<std::string> s_debugLines;

BUILTIN_ROUTINE(F_ShowDebugMessage) {
    if (argc < 1) return;
    // The converted text belongs to this routine, so it is freed here; s_debugLines has its own
    // copy by then.
    RValue text = as_string(args[0]);
    s_debugLines.emplace_back(RValue_GetText(text));
    RValue_Free(text);
    (void)result;
}
BUILTIN_ROUTINE(F_String) {
    if (argc >= 1) RValue_ToString(result, args[0]);
}
// Reads each number through ZOGetReal, which reports an argument of the wrong type. That report
// counts from 1: an undefined value at index 0 is named "argument 1", as the error test expects.
BUILTIN_ROUTINE(F_Max) {
    double best = argc > 0 ? ZOGetReal(args, 0) : 0;
    for (int i = 1; i < argc; ++i) best = std::max(best, ZOGetReal(args, i));
    result = make_real(best);
}

// ---- what the game's build emits next to the code -----------------------------------

// Slots of the game's built-in reference list, in list order.
enum class CallSlot : int32_t { show_debug_message, string, max, scr_damage };
// The position of a name is the slot number that Call receives, so this list must keep the order
// of CallSlot: "max" at index 2 is CallSlot::max. A new entry also needs the count passed in SetUp
// raised.
const char* const kCallTableNames[] = {"show_debug_message", "string", "max", "scr_damage"};

constexpr int32_t kObject_obj_enemy = 1;

FastEntry g_fastMax; // resolved at load, next to the call table

// ---- the game's code ------------------------------------------------------------------

// scr_damage(hp, amount): the hit points left, never below zero.
RValue& vtl_Script_scr_damage(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    // While it lives, the frame keeps this function in the chain at g_pStackTraceHead. SetLine
    // updates the line that an error report prints beside the function's name.
    FunctionFrame frame("vtl_Script_scr_damage", 0);
    frame.SetLine(2);
    // For hp 3 and amount 5 this is -2, which the max with zero below turns into 0; for 10 and 4
    // it is 6 and passes unchanged.
    Local left = Local::Copy(ScriptArgument(argc, args, 0)) - Local::Copy(ScriptArgument(argc, args, 1));
    frame.SetLine(3);
    Local zero(0.0);
    Local clamped;
    CallFast(g_fastMax, self, other, clamped, left, zero);
    // clamped ends with this function, so its value has to reach the caller's result before the
    // return.
    RValue_Assign(result, clamped.rv());
    return result;
}

// obj_hud, Draw: counts the enemies and shows the count and the damage rule's answer.
void vtl_Object_obj_hud_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_hud_Draw_0", 0);
    frame.SetLine(1);
    Local enemies(0.0);
    // The instances come from the directory installed in SetUp. Room lists three enemies of this
    // object, so the body runs three times and enemies ends at 3.
    for (WithBlock with(self, other, kObject_obj_enemy); with.Running(); with.Next()) {
        frame.SetLine(2);
        enemies += Local(1.0);
    }
    frame.SetLine(4);
    Local count;
    // The count is turned into text first, because the next line joins it to a string.
    Call(self, other, count, CallSlot::string, enemies);
    Local line = Local("enemies: ") + count;
    Local ignored;
    Call(self, other, ignored, CallSlot::show_debug_message, line);

    frame.SetLine(5);
    Local hp(3.0), hit(5.0), left;
    // The slot leads to a script here, not a built-in, yet the call is written the same way. 3 - 5
    // is held at 0.
    Call(self, other, left, CallSlot::scr_damage, hp, hit);
    Call(self, other, ignored, CallSlot::show_debug_message, left);

    frame.SetLine(6);
    Local again;
    // Calls the script by its function pointer, without a call-table slot. The arguments are
    // swapped, so the answer is 5 - 3 = 2 and can't be confused with the 0 of the previous call.
    CallScript(&vtl_Script_scr_damage, self, other, again, hit, hp);
    Call(self, other, ignored, CallSlot::show_debug_message, again);
}

// obj_enemy, Step: passes a value never set where a number is needed (an error with a
// call stack).
void vtl_Object_obj_enemy_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_enemy_Step_0", 0);
    // The error test looks for this 7 in the call stack text, so the two must change together.
    frame.SetLine(7);
    // speed is left without a value on purpose; it becomes argument 0 of max.
    Local speed, limit(2.0), result;
    Call(self, other, result, CallSlot::max, speed, limit);
}

// The compiled function table in code-entry order: scripts first, then object events.
const CompiledCodeEntry kGameCode[] = {
    {"vtl_Script_scr_damage", nullptr, &vtl_Script_scr_damage},
    {"vtl_Object_obj_hud_Draw_0", &vtl_Object_obj_hud_Draw_0, nullptr},
    {"vtl_Object_obj_enemy_Step_0", &vtl_Object_obj_enemy_Step_0, nullptr},
};

// ---- a room of three enemies --------------------------------------------------------

struct Enemy {
    int32_t object;
    WithMembership membership{};
};

// Serves the with-block from a plain list of enemies. Enemy addresses are passed around as
// CInstance pointers and cast back in Membership, so such a pointer is only a handle here: reading
// it as a real CInstance would read the wrong object.
class Room final : public IWithDirectory {
public:
    std::vector<Enemy*> instances;
    // Enemies carry no id in this room, so a lookup by id finds nothing.
    CInstance* FindById(int32_t) override { return nullptr; }
    bool IsRunnable(const CInstance*) override { return true; }
    bool ObjectExists(int32_t objectIndex) override { return objectIndex == kObject_obj_enemy; }
    void ForEachActive(IWithVisitor& visitor) override {
        for (Enemy* e : instances) visitor.Visit(reinterpret_cast<CInstance*>(e));
    }
    void ForEachOfObject(int32_t objectIndex, IWithVisitor& visitor) override {
        for (Enemy* e : instances)
            if (e->object == objectIndex) visitor.Visit(reinterpret_cast<CInstance*>(e));
    }
    void ForEachPendingOfObject(int32_t, IWithVisitor&) override {}
    void ForEachDeactivatedOfObject(int32_t, IWithVisitor&) override {}
    WithMembership& Membership(CInstance* instance) override { return reinterpret_cast<Enemy*>(instance)->membership; }
};

std::string s_report;
// Installed as the error reporter by the error test. It builds the whole report, call stack
// included, and keeps it in s_report, where the test can search it after the run.
void CaptureReport(const char* message) {
    std::vector<char> text(ERROR_REPORT_MAX);
    Error_BuildReport(message, true, text.data(), text.size());
    s_report = text.data();
}

class CompiledGame : public ::testing::Test {
protected:
    void SetUp() override {
        s_debugLines.clear();
        s_report.clear();
        // Starting from an empty table fixes the ids by order of adding: show_debug_message 0,
        // string 1, max 2. The slot test relies on these numbers.
        Function_Free();
        ASSERT_TRUE(Function_Add("show_debug_message", &F_ShowDebugMessage, 1, 0));
        ASSERT_TRUE(Function_Add("string", &F_String, 1, 0));
        ASSERT_TRUE(Function_Add("max", &F_Max, FUNCTION_ANY_ARGS, 0));
        // The tests run the events by their position in kGameCode, 1 for Draw and 2 for Step, so
        // reordering that table changes what they execute.
        Code_SetCompiledTable(kGameCode, 3);
        ScriptRecord scripts[] = {{"scr_damage", 0}};
        ASSERT_TRUE(Script_LoadRecords(scripts, 1));
        ASSERT_TRUE(Script_Prepare());
        // Slots are resolved by name, so the built-ins and the script must already be registered;
        // "scr_damage" is found among the scripts.
        ASSERT_TRUE(Compiled_ResolveCallTable(kCallTableNames, 4));
        g_fastMax = Compiled_FastEntry("max");
        room_.instances = {&a_, &b_, &c_};
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.instanceDirectory = &room_; });
    }
    void TearDown() override {
        // The hook points at room_, a member of this fixture, so it must be cleared before the
        // fixture is destroyed.
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.instanceDirectory = nullptr; });
        Compiled_ClearCallTable();
        Script_Free();
        Code_SetCompiledTable(nullptr, 0);
        Function_Free();
        // Only the error test sets these names; clearing them here keeps them from later tests.
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.names = {}; });
    }
    Room room_;
    Enemy a_{kObject_obj_enemy}, b_{kObject_obj_enemy}, c_{kObject_obj_enemy};
};
} // namespace

TEST_F(CompiledGame, EventsAndScriptsRunThroughTheCodeTable) {
    CCode draw(1, 0);
    RValue result = make_undefined();
    ASSERT_TRUE(Code_Execute(nullptr, nullptr, &draw, result));
    // The first line comes from the with-block, "0" from the call through the slot (3 - 5, held at
    // zero) and "2" from the direct call (5 - 3).
    EXPECT_EQ(s_debugLines, (std::vector<std::string>{"enemies: 3", "0", "2"}));
    // An empty chain shows that the frames of the event and of both script calls were unlinked
    // again.
    EXPECT_EQ(g_pStackTraceHead, nullptr);

    RValue args[2] = {make_real(10), make_real(4)};
    ASSERT_TRUE(Script_Perform(0, nullptr, nullptr, 2, result, args));
    EXPECT_EQ(result.real, 6);
}

TEST_F(CompiledGame, AnErrorReportShowsTheCompiledCallStack) {
    ErrorReporter previous = Error_SetReporter(&CaptureReport);
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.errors.names = {[](int32_t, int32_t) { return "Step Event0"; }, [](int32_t) { return "obj_enemy"; },
                             nullptr, nullptr};
    });
    // The context is global, so it is saved here and put back after the run.
    ErrorEventContext saved = g_ErrorContext;
    g_ErrorContext = {3, 0, 1, 0, nullptr, false};
    CCode step(2, 0);
    RValue result = make_undefined();
    Code_Execute(nullptr, nullptr, &step, result);
    g_ErrorContext = saved;
    Error_SetReporter(previous);
    EXPECT_NE(s_report.find(
                  "for object obj_enemy:\n\n\nmax argument 1 incorrect type (undefined) expecting a Number (ZOGR)\n"),
              std::string::npos)
        << s_report;
    EXPECT_NE(s_report.find(std::string(92, '-') + "\ncalled from - vtl_Object_obj_enemy_Step_0 (line 7)\n"),
              std::string::npos)
        << s_report;
    // The chain must be empty after a failed event too, or the next report would list functions
    // that are no longer running.
    EXPECT_EQ(g_pStackTraceHead, nullptr);
}

TEST_F(CompiledGame, CallTableSlotsAreCheckedBeforeUse) {
    ErrorCapture errors;
    Local result(1.0);
    // Four names were resolved, slots 0 to 3, so slot 4 is the first one without a target. result
    // is both argument and destination, and its old 1.0 must give way to undefined.
    Call(nullptr, nullptr, result, 4, result);
    EXPECT_TRUE(is_undefined(result.rv()));
    EXPECT_EQ(errors.Only(), "call through an unresolved call-table slot 4");

    // An unknown name makes the resolve return false but doesn't stop the known one: "string"
    // still gets its id 1, while the unknown slot holds -1, the same answer as for an index
    // outside the table.
    const char* const unknown[] = {"string", "no_such_function"};
    EXPECT_FALSE(Compiled_ResolveCallTable(unknown, 2));
    EXPECT_EQ(Compiled_CallTableId(0), 1);
    EXPECT_EQ(Compiled_CallTableId(1), -1);
    EXPECT_EQ(Compiled_CallTableId(-1), -1);
    EXPECT_EQ(Compiled_CallTableId(COMPILED_CALL_TABLE_SIZE), -1);

    // One name more than the table holds refuses the whole list, and slot 0, which held 1 until
    // now, is left at -1. A list of exactly the table's size is accepted up to its last slot.
    std::vector<const char*> tooMany(COMPILED_CALL_TABLE_SIZE + 1, "string");
    EXPECT_FALSE(Compiled_ResolveCallTable(tooMany.data(), static_cast<int32_t>(tooMany.size())));
    EXPECT_EQ(Compiled_CallTableId(0), -1);
    std::vector<const char*> full(COMPILED_CALL_TABLE_SIZE, "max");
    EXPECT_TRUE(Compiled_ResolveCallTable(full.data(), COMPILED_CALL_TABLE_SIZE));
    EXPECT_EQ(Compiled_CallTableId(COMPILED_CALL_TABLE_SIZE - 1), 2);

    FastEntry none = Compiled_FastEntry("scr_damage"); // a script has no fast entry
    EXPECT_EQ(none.routine, nullptr);
    // Drops the slot error from above, so that the next check sees the fast-call error alone.
    errors.Clear();
    CallFast(none, nullptr, nullptr, result);
    EXPECT_EQ(errors.Only(), "call of a built-in without a fast entry");
}

TEST_F(CompiledGame, LocalsFollowTheValueOperators) {
    Local a(2.0), b(0.5);
    EXPECT_EQ((a + b).real(), 2.5);
    EXPECT_EQ((a - b).real(), 1.5);
    EXPECT_EQ((a * b).real(), 1.0);
    EXPECT_EQ((a / b).real(), 4.0);
    EXPECT_TRUE(b < a);
    Local text = Local("hp ") + Local("low");
    EXPECT_STREQ(text.text(), "hp low");
    // Appending to the copy must leave text as it was, although both started from the same string.
    Local copy = text;
    copy += Local("!");
    EXPECT_STREQ(text.text(), "hp low");
    EXPECT_STREQ(copy.text(), "hp low!");
    ErrorCapture errors;
    // A string can't be subtracted from, so this must raise an error; ErrorCapture collects it for
    // the check.
    Local wrong = Local("x") - Local(1.0);
    EXPECT_FALSE(errors.Messages().empty());
}
