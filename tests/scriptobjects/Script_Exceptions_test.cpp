// Exceptions in running bytecode: a throw caught by a try two script calls up, through a native
// built-in's JS_Call, a finally block that rethrows, a throw inside a catch block, a for-in left
// by a throw, an exception nothing handles, and handler offsets that are no instruction.
#include "Script_TestSupport.h"

#include "core/Function_Table.h"
#include "core/vm/VM_Exec.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Iterator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using script_test::Held;
using script_test::ScriptTest;

class ScriptExceptions : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // thrower() throws new Error("boom"); middle() calls thrower() and would return 1.
        AddScriptCode("thrower", R"(
            push.s "boom"
            conv.s.v
            push.v global.Error
            call.i @@new@@ 2
            call.i @@throw@@ 1
            popz.v
            push.d 0
            ret.d
        )");
        AddScriptCode("middle", R"(
            call.i thrower 0
            popz.v
            push.d 1
            ret.d
        )");
    }
};

// The program's try: handler (catch, finally) pushed for the body between the two markers.
std::string ScriptExceptions_Try(const std::string& catchLabel, const std::string& finallyLabel) {
    return "push.i " + finallyLabel + "\nconv.i.v\npush.i " + catchLabel +
           "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n";
}
const char* const kScriptExceptions_Unhook = "call.i @@try_unhook@@ 0\npopz.v\n";
const char* const kScriptExceptions_FinishCatch = "call.i @@finish_catch@@ 0\npopz.v\n";
// The end of the try body (unhooked, the text "no throw" returned) and the label `name` of a
// catch block that returns the exception.
std::string ScriptExceptions_BodyEnd() {
    return std::string(kScriptExceptions_Unhook) + "push.s \"no throw\"\nconv.s.v\nret.v\n";
}
std::string ScriptExceptions_CatchReturning(const std::string& name) {
    return name + ":\npop.v.v local.e\n" + kScriptExceptions_Unhook + kScriptExceptions_FinishCatch +
           "push.l.v e\nret.v\n";
}

// A built-in that calls its first argument (a function value) through JS_Call and records the
// result code.
int s_exceptionsCallCode = -1;
BUILTIN_ROUTINE(ScriptExceptions_CallBack) {
    if (argc < 1) return;
    RValue returned = make_undefined();
    s_exceptionsCallCode = JS_CallValue(nullptr, returned, args[0], 0, nullptr);
    if (s_exceptionsCallCode == JS_CALL_UNWINDING) {
        RValue_Free(returned);
        return;
    }
    RValue_Free(result);
    result = returned;
}

} // namespace

TEST_F(ScriptExceptions, AThrowIsCaughtTwoScriptCallsUp) {
    Held result(RunProgram(ScriptExceptions_Try("@caught", "-1") + R"(
            call.i middle 0
            popz.v
        )" + ScriptExceptions_BodyEnd() +
                           ScriptExceptions_CatchReturning("caught")));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(Text(result.v), "Error: boom");
    EXPECT_FALSE(JS_Unwinding);
    EXPECT_FALSE(JS_ExceptionPending);
}

TEST_F(ScriptExceptions, AThrowTravelsThroughANativesJSCall) {
    AddBuiltin("call_back", &ScriptExceptions_CallBack, 1);
    s_exceptionsCallCode = -1;
    Held result(RunProgram(ScriptExceptions_Try("@caught", "-1") + R"(
            push.i 100001
            conv.i.v
            call.i @@script_ref@@ 1
            call.i call_back 1
            popz.v
        )" + ScriptExceptions_BodyEnd() +
                           ScriptExceptions_CatchReturning("caught")));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(s_exceptionsCallCode, JS_CALL_UNWINDING);
    EXPECT_EQ(Text(result.v), "Error: boom") << "middle() (script 1) threw inside the native's call";
}

TEST_F(ScriptExceptions, AFinallyBlockWithoutCatchRunsAndRethrows) {
    Held result(RunProgram(ScriptExceptions_Try("@outer", "-1") + ScriptExceptions_Try("-1", "@cleanup") + R"(
            call.i middle 0
            popz.v
            push.s "no throw"
            conv.s.v
            ret.v
        cleanup:
            pop.v.v local.e
        )" + kScriptExceptions_Unhook +
                           R"(
            push.d 1
            pop.v.d global.a
            call.i @@finish_finally@@ 0
            popz.v
            push.s "finally fell through"
            conv.s.v
            ret.v
        )" + ScriptExceptions_CatchReturning("outer")));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(Text(result.v), "Error: boom");
    EXPECT_EQ(global->Slots()[script_test::IdOf("a") - 100000].real, 1) << "the finally block ran";
}

TEST_F(ScriptExceptions, AThrowInsideACatchBlockGoesToTheOuterHandler) {
    Held result(RunProgram(ScriptExceptions_Try("@outer", "-1") + ScriptExceptions_Try("@inner", "-1") + R"(
            call.i middle 0
            popz.v
            push.s "no throw"
            conv.s.v
            ret.v
        inner:
            pop.v.v local.e
        )" + kScriptExceptions_Unhook +
                           R"(
            push.s "second"
            conv.s.v
            call.i @@throw@@ 1
            popz.v
            push.s "catch fell through"
            conv.s.v
            ret.v
        )" + ScriptExceptions_CatchReturning("outer")));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(Text(result.v), "second");
}

TEST_F(ScriptExceptions, AForInLeftByAThrowFreesItsIterator) {
    const int32_t before = JS_PropertyIterator_LiveCount();
    Held result(RunProgram(ScriptExceptions_Try("@caught", "-1") + R"(
            push.d 1
            conv.d.v
            push.s "k"
            conv.s.v
            call.i @@NewObject@@ 2
            call.i @@ForInIterator@@ 1
        next:
            dup.v 0
            call.i @@ForInIteratorGetNext@@ 1
            pop.v.v local.k
            call.i middle 0
            popz.v
            b next
        caught:
            pop.v.v local.e
        )" + kScriptExceptions_Unhook +
                           kScriptExceptions_FinishCatch + R"(
            push.l.v k
            ret.v
        )"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(Text(result.v), "k");
    EXPECT_EQ(JS_PropertyIterator_LiveCount(), before) << "the iterator left on the stack went with it";
}

TEST_F(ScriptExceptions, AnExceptionNothingHandlesIsAFatalErrorWithItsText) {
    Held result(RunProgram(R"(
            call.i middle 0
            ret.v
        )"));
    EXPECT_EQ(Failure(), "Unable to find a handler for exception Error: boom");
    EXPECT_FALSE(JS_Unwinding);
}

TEST_F(ScriptExceptions, AHandlerBlockThatIsNoInstructionIsAFatalInterpreterError) {
    Held result(RunProgram(ScriptExceptions_Try("2", "-1") + R"(
            call.i middle 0
            ret.v
        )"));
    EXPECT_NE(Failure().find("the catch or finally block at offset 2 is not an instruction"), std::string::npos)
        << Failure();
    Held beyond(RunProgram(ScriptExceptions_Try("-1", "40000") + R"(
            call.i middle 0
            ret.v
        )"));
    EXPECT_NE(Failure().find("offset 40000"), std::string::npos) << Failure();
}

TEST_F(ScriptExceptions, ALevelWithoutHandlerIsLeftForItsCaller) {
    // The handler is one level up from the throw (the caller of middle); middle itself has none.
    AddScriptCode("guarded", ScriptExceptions_Try("@caught", "-1") + R"(
            call.i middle 0
            ret.v
        caught:
            pop.v.v local.e
        )" + kScriptExceptions_Unhook +
                                 kScriptExceptions_FinishCatch + R"(
            push.s "guarded caught it"
            conv.s.v
            ret.v
        )");
    Held result(RunProgram("call.i guarded 0\nret.v"));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(Text(result.v), "guarded caught it");
}

TEST_F(ScriptExceptions, AValueOfThatThrowsStopsTheComparisonWithTheExceptionPending) {
    // An object whose valueOf is thrower: "<" meets the exception and the handler takes it.
    Held result(RunProgram(ScriptExceptions_Try("@caught", "-1") + R"(
            push.i 100000
            conv.i.v
            call.i @@script_ref@@ 1
            push.s "valueOf"
            conv.s.v
            call.i @@NewObject@@ 2
            push.d 1
            conv.d.v
            set.v.v 7
            pop.v.b global.a
            push.s "compared"
            conv.s.v
            ret.v
        )" + ScriptExceptions_CatchReturning("caught")));
    EXPECT_EQ(Failure(), "");
    EXPECT_EQ(Text(result.v), "Error: boom");
}

TEST_F(ScriptExceptions, ACatchBlockThatThrowsForEverCountsItsJumpsAsBranches) {
    // The handler stays hooked and its block throws again: a loop, stopped by the step limit as
    // any other loop would be.
    VM_SetStepLimit(100);
    Held result(RunProgram(ScriptExceptions_Try("@again", "-1") + R"(
        again:
            push.s "again"
            conv.s.v
            call.i @@throw@@ 1
            popz.v
            ret.v
        )"));
    VM_SetStepLimit(0);
    EXPECT_EQ(Failure(), "Execution stopped after 100 steps");
}
