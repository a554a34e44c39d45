// The execution loop: branches and loops, script and built-in calls, returns and exit, the
// argument variables, tracing and the message pump.
#include "core/Value_Model.h"
#include "core/vm/VM_Call.h"
#include "core/vm/VM_StackTrace.h"
#include "core/vm/VM_TestSupport.h"
#include "gamefile/GameFile_BytecodeSamples.h"

#include "core/Function_Table.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vm_test;

namespace {

// What record and untouched saw, in the order they ran; emptied in SetUp because it outlives the
// tests.
std::vector<std::string> s_vmExecCalls;

// record(values...): remembers its arguments' text forms; gives their count.
BUILTIN_ROUTINE(Builtin_Record) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ",";
        if (RValue_Kind(args[i]) == VALUE_STRING)
            line += TextOf(args[i]);
        else
            line += std::to_string(static_cast<long long>(as_real(args[i])));
    }
    s_vmExecCalls.push_back(line);
    RValue_SetReal(result, argc);
}
// untouched(): leaves its result alone.
BUILTIN_ROUTINE(Builtin_ExecUntouched) {
    s_vmExecCalls.push_back("untouched");
}
// argument_count(): the running script call's argument count.
BUILTIN_ROUTINE(Builtin_ArgumentCount) {
    RValue_SetReal(result, g_ArgumentCount);
}
// argument(n): argument n of the running script call.
BUILTIN_ROUTINE(Builtin_Argument) {
    const int n = static_cast<int>(as_real(args[0]));
    // The old result is released before it is overwritten. An argument in range is copied with
    // RValue_Copy, as the value itself still belongs to the script call; any other n gives
    // undefined.
    RValue_Free(result);
    result = n >= 0 && n < g_ArgumentCount ? RValue_Copy(g_pArgumentValues[n]) : make_undefined();
}
// trace(): the innermost stack-trace frame's name and line.
BUILTIN_ROUTINE(Builtin_Trace) {
    // Needs a frame to exist. When bytecode calls it, that frame is the built-in's own, so the
    // text is "trace/-1".
    RValue_SetString(result,
                     (std::string(g_pStackTraceHead->name) + "/" + std::to_string(g_pStackTraceHead->line)).c_str());
}

class Exec : public VMTest {
protected:
    // The base class is set up first, then the built-ins and variable names that the programs
    // refer to are added. A program is assembled from these names, so they have to be there before
    // a test adds its code.
    void SetUp() override {
        VMTest::SetUp();
        s_vmExecCalls.clear();
        AddBuiltin("record", &Builtin_Record, -1);
        AddBuiltin("untouched", &Builtin_ExecUntouched, 0);
        AddBuiltin("argument_count", &Builtin_ArgumentCount, 0);
        AddBuiltin("argument", &Builtin_Argument, 1);
        AddBuiltin("trace", &Builtin_Trace, 0);
        symbols.variables = {{"i", kSlot0}, {"total", kSlot0 + 1}, {"n", kSlot0 + 2}, {"sum", kSlot0 + 3}};
    }
    // scr_sub(a, b) = a - b, reading its arguments through the argument built-in.
    void AddSubtract() {
        // The first argument is pushed first and the second on top; sub.v.v takes the top item
        // from the one under it, which gives a - b.
        AddScript("scr_sub", AddCode("scr_sub", R"(
            push.e 0
            conv.i.v
            call.i argument 1
            push.e 1
            conv.i.v
            call.i argument 1
            sub.v.v
            ret.v
        )"));
    }
};

} // namespace

TEST_F(Exec, ALoopSumsOneToTen) {
    // The benchmark's loop, over 1 to 10.
    Held result(RunText(gamefile::SampleSumLoop(10)));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(RValue_Kind(result.v), VALUE_REAL);
    EXPECT_EQ(result.v.real, 55);
}

TEST_F(Exec, ScriptsTakeArgumentsAndReturnResults) {
    AddSubtract();
    // Arguments are pushed last to first: 3 goes down first and 10 ends on top as argument 0, so
    // the result is 10 - 3 = 7. Swapped arguments would give -7.
    Held result(RunText(R"(
        push.d 3
        conv.d.v
        push.d 10
        conv.d.v
        call.i scr_sub 2
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.v.real, 7);
}

TEST_F(Exec, RecursionReusesTheFrameAndGrowsTheStack) {
    // fact(n) = n <= 1 ? 1 : n * fact(n - 1), with a deep recursion that outgrows the first
    // stack block.
    DeclareScripts({"fact", "depth"});
    // The script's name is declared beforehand because its own code calls it. Each level reads n
    // again after the inner call returns, so every call needs its own local n; if the inner call
    // shared it, the product would be wrong.
    AddScript("fact", AddCode("fact", R"(
        push.e 0
        conv.i.v
        call.i argument 1
        pop.v.v local.n
        push.l.v n
        push.d 1
        set.d.v le
        bf more
        push.d 1
        conv.d.v
        ret.v
    more:
        push.l.v n
        push.d 1
        sub.d.v
        call.i fact 1
        push.l.v n
        mul.v.v
        ret.v
    )"));
    Held small(RunText("push.d 10\nconv.d.v\ncall.i fact 1\nret.v"));
    EXPECT_EQ(Error(), "");
    // 10 * 9 * ... * 1 = 3628800.
    EXPECT_EQ(small.v.real, 3628800);
    // depth(n) = n <= 0 ? 0 : depth(n - 1) + 1
    AddScript("depth", AddCode("depth", R"(
        push.e 0
        conv.i.v
        call.i argument 1
        pop.v.v local.n
        push.l.v n
        push.d 0
        set.d.v le
        bf more
        push.d 0
        conv.d.v
        ret.v
    more:
        push.l.v n
        push.d 1
        sub.d.v
        call.i depth 1
        push.d 1
        add.d.v
        ret.v
    )"));
    // Each level adds 1 on the way back, so 3000 is reached only if every level's n and return
    // position survive the growth of the stack.
    Held deep(RunText("push.d 3000\nconv.d.v\ncall.i depth 1\nret.v"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(deep.v.real, 3000);
}

TEST_F(Exec, FallingOffAScriptOrExitReturnsZeroAndTheArgumentsAreReleased) {
    // This script ends without a ret and with nothing on its stack.
    AddScript("scr_nothing", AddCode("scr_nothing", "push.e 5\npopz.i"));
    // Exit leaves a string on the stack, and the push after it must not run. The caller must get 0
    // and not the leftover string.
    AddScript("scr_exit", AddCode("scr_exit", "push.s \"left behind\"\nexit.i\npush.e 9"));
    // The final add.v.v takes the top two items, so it works out to 0 only if each call removed
    // its argument and any leftovers and put down a single number.
    Held result(RunText(R"(
        push.s "argument"
        conv.s.v
        call.i scr_nothing 1
        push.s "argument"
        conv.s.v
        call.i scr_exit 1
        add.v.v
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(RValue_Kind(result.v), VALUE_REAL);
    EXPECT_EQ(result.v.real, 0);
}

TEST_F(Exec, BuiltinsGetTheirArgumentsFirstOnTopAndBytecodeResultsStartAtZero) {
    // The last value pushed is argument 0, so "a" comes first in the log. The sum is record's
    // count 3 plus the 0 that untouched leaves in place; the trace result is dropped before the
    // return.
    Held result(RunText(R"(
        push.s "c"
        conv.s.v
        push.d 2
        conv.d.v
        push.s "a"
        conv.s.v
        call.i record 3
        call.i untouched 0
        add.v.v
        call.i trace 0
        popz.v
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(s_vmExecCalls, (std::vector<std::string>{"a,2,c", "untouched"}));
    EXPECT_EQ(result.v.real, 3);
    Held traced(RunText("call.i trace 0\nret.v"));
    EXPECT_EQ(TextOf(traced.v), "trace/-1");
    EXPECT_EQ(g_pStackTraceHead, nullptr);
}

TEST_F(Exec, ScriptExecuteTakesTheScriptFromItsFirstArgument) {
    AddScript("scr_count", AddCode("scr_count", "call.i argument_count 0\nret.v"));
    // The value on top, 0, is the index of the script to run and is not passed on. Three values go
    // into the call, so scr_count sees two, 8 and 7.
    Held result(RunText(R"(
        push.e 7
        conv.i.v
        push.e 8
        conv.i.v
        push.e 0
        conv.i.v
        call.i 499999 3
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.v.real, 2);
}

TEST_F(Exec, ArgumentsOfTheCallerComeBackAfterANestedCall) {
    AddScript("scr_inner", AddCode("scr_inner", "call.i argument_count 0\nret.v"));
    // The outer script gets 3 arguments and calls the inner one with 1. Reading the count and
    // argument 1 after that call shows whether the outer call's own values were put back.
    AddScript("scr_outer", AddCode("scr_outer", R"(
        push.e 1
        conv.i.v
        call.i scr_inner 1
        popz.v
        call.i argument_count 0
        push.e 1
        conv.i.v
        call.i argument 1
        add.v.v
        ret.v
    )"));
    Held result(RunText(R"(
        push.e 100
        conv.i.v
        push.e 5
        conv.i.v
        push.e 6
        conv.i.v
        call.i scr_outer 3
        ret.v
    )"));
    EXPECT_EQ(Error(), "");
    // The last value pushed is argument 0, so the arguments are 6, 5, 100 and argument 1 is 5. Had
    // the inner call's state stayed, the count would be 1 instead of 3.
    EXPECT_EQ(result.v.real, 3 + 5);
    // Once the outermost script is done no arguments are current, so nothing points into the value
    // stack any more.
    EXPECT_EQ(g_pArgumentValues, nullptr);
    EXPECT_EQ(g_ArgumentCount, 0);
}

TEST_F(Exec, ACompiledScriptCalledFromBytecodeConsumesItsArguments) {
    // A lambda without captures converts to a plain function pointer, the form a compiled entry
    // holds. It returns -1 when called with no arguments, so a lost argument would show in the
    // result.
    static RValue& (*const twice)(CInstance*, CInstance*, RValue&, int, RValue**) =
        [](CInstance*, CInstance*, RValue& result, int argc, RValue** args) -> RValue& {
        RValue_SetReal(result, argc > 0 ? 2 * as_real(*args[0]) : -1);
        return result;
    };
    // A script with no bytecode but a compiled function (as compiled-code mode binds them).
    AddCode("vtl_unused", "exit.i");
    AddScript("scr_twice", -1);
    CScript* script = Script_Data(0);
    delete script->m_pCode;
    // Cleared right after the delete so that nothing later follows or frees the old pointer; with
    // no bytecode the call has to use the compiled function.
    script->m_pCode = nullptr;
    // Static because the script record keeps a pointer to the entry, which must still be valid
    // after this function returns.
    static const CompiledCodeEntry entry{"vtl_Script_scr_twice", nullptr, twice};
    script->m_pCompiled = &entry;
    Held result(RunText("push.d 21\nconv.d.v\ncall.i scr_twice 1\nret.v"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.v.real, 42);
}

TEST_F(Exec, CompiledCodeCallsABytecodeScriptThroughItsFunctionId) {
    AddSubtract();
    RValue a = make_real(44);
    RValue b = make_real(2);
    // Compiled code passes arguments in reading order, first one first, so 44 is a and 2 is b. The
    // result is 44 - 2 = 42, the order scr_sub sees when bytecode pushes them in reverse.
    RValue* args[] = {&a, &b};
    RValue result = make_undefined();
    VM_CallFunctionId(nullptr, nullptr, result, 2, FUNCTION_ID_SCRIPT_BASE, args);
    EXPECT_EQ(result.real, 42);
    EXPECT_EQ(a.real, 44) << "the caller's values stay";
    EXPECT_EQ(g_pArgumentValues, nullptr);
    RValue_Free(result);
}

TEST_F(Exec, TracingLogsRunsAndScriptCalls) {
    AddScript("scr_a", AddCode("scr_a", "exit.i"));
    VM_SetTrace(true);
    Held result(Run(AddCode("vtl_main", "call.i scr_a 0\npopz.v")));
    // Tracing is a global switch, so it is turned off again before the check and does not reach
    // the tests that follow.
    VM_SetTrace(false);
    // The run itself logs "script =", and entering scr_a from it logs "script call =" and no
    // second "script =".
    EXPECT_EQ(console->debug.text, "script = vtl_main\nscript call = scr_a\n");
}

TEST_F(Exec, EveryFourThousandNinetySixthBranchPumpsMessages) {
    static int s_pumps;
    // The hook is a plain function and cannot capture, so the counter is static; it is reset in
    // case the test runs more than once.
    s_pumps = 0;
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.messagePump = [] { ++s_pumps; }; });
    // The branch count carries on from earlier runs in the same process, so only the difference
    // belongs to this loop.
    const uint64_t before = VM_BranchCount();
    Held result(RunText(gamefile::SampleSumLoop(10000)));
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.messagePump = nullptr; });
    // 10000 * 10001 / 2 = 50005000, so pumping messages in the middle did not disturb the loop.
    EXPECT_EQ(result.v.real, 50005000);
    // Two branches in each of 10000 rounds and one more to leave the loop make 20001.
    const uint64_t branches = VM_BranchCount() - before;
    // Every branch instruction counts, taken or not: bf and b per round, and the last bf.
    EXPECT_EQ(branches, 20001u);
    // The pump runs whenever the count passes a multiple of 4096.
    EXPECT_EQ(s_pumps, static_cast<int>((before + branches) / 4096 - before / 4096));
}

TEST_F(Exec, TheResultIsTheValueLeftOnTop) {
    struct Case {
        const char* program;
        uint32_t kind;
        double number;
    };
    // Raw doubles and integers come back as real values, while a boolean keeps its kind. Code run
    // directly hands over its top item even on exit, unlike a script call, whose exit gives 0.
    const Case cases[] = {
        {"push.d 1.5\nret.d", VALUE_REAL, 1.5},
        {"push.e 4\nret.i", VALUE_REAL, 4},
        {"push.b 1\nexit.i", VALUE_BOOL, 1},
        {"push.e 1\npopz.i", VALUE_UNDEFINED, 0}, // nothing left: the result stays as it was
    };
    for (const Case& c : cases) {
        Held result(RunText(c.program));
        EXPECT_EQ(Error(), "") << c.program;
        EXPECT_EQ(RValue_Kind(result.v), c.kind) << c.program;
        // An undefined result has no number to compare, so only its kind is checked.
        if (c.kind != VALUE_UNDEFINED) {
            EXPECT_EQ(result.v.real, c.number) << c.program;
        }
    }
}
