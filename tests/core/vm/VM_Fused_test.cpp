// The loop's inline paths: the fused sequences (a push of a local or an argument, a second push,
// an operator, and a store or a conditional branch), argument reads, script calls and returns.
// Each must give what the instructions one by one give, for operands that are plain numbers and
// for every other kind, which the sequence leaves to the instructions themselves.
#include "core/Value_Model.h"
#include "core/Variable_BuiltIn.h"
#include "core/vm/VM_Buffer.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_TestSupport.h"
#include "gamefile/GameFile_Bytecode.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vm_test;

namespace {

// argument0 and argument1 as the program registers them: the running call's argument n,
// undefined past the end.
template <int32_t N>
bool VMFused_GetArgument(ZOObjectBase*, int32_t, RValue& out) {
    RValue_Free(out);
    if (g_pArgumentValues != nullptr && N < g_ArgumentCount) out = RValue_Copy(g_pArgumentValues[N]);
    return true;
}

class Fused : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = [] {
                Variable_BuiltIn_Add("argument0", &VMFused_GetArgument<0>, nullptr);
                Variable_BuiltIn_Add("argument1", &VMFused_GetArgument<1>, nullptr);
                Variable_BuiltIn_SetArgument(Variable_BuiltIn_Find("argument0"), 0);
                Variable_BuiltIn_SetArgument(Variable_BuiltIn_Find("argument1"), 1);
            };
            core.variables.registerGlobalVariables = nullptr;
        });
        Variable_BuiltIn_Init();
        symbols.variables = {{"a", kSlot0},
                             {"b", kSlot0 + 1},
                             {"c", kSlot0 + 2},
                             {"argument0", Variable_BuiltIn_Find("argument0")},
                             {"argument1", Variable_BuiltIn_Find("argument1")}};
    }
    void TearDown() override {
        Variable_BuiltIn_Free();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = nullptr;
            core.variables.registerGlobalVariables = nullptr;
        });
        VMTest::TearDown();
    }
    // Runs `text` and gives the result's text form: a number as %g, a string in quotes,
    // "error: <message>" when the run failed.
    std::string Outcome(const std::string& text) {
        Held result(RunText(text));
        if (!Error().empty()) return "error: " + Error();
        switch (RValue_Kind(result.v)) {
        case VALUE_REAL: {
            char number[64];
            std::snprintf(number, sizeof number, "%g", result.v.real);
            return number;
        }
        case VALUE_STRING:
            return "\"" + TextOf(result.v) + "\"";
        case VALUE_INT64:
            return "long " + std::to_string(static_cast<long long>(result.v.i64));
        default:
            return "kind " + std::to_string(RValue_Kind(result.v));
        }
    }
};

// The handler preparation gives the first instruction of an assembled program.
VMHandler VMFused_FirstHandler(const std::string& text) {
    gamefile::BytecodeSymbols symbols;
    symbols.variables = {{"a", kSlot0}, {"b", kSlot0 + 1}};
    gamefile::Bytecode code = gamefile::Assemble(text, symbols);
    VMBuffer buffer(code.bytes.data(), static_cast<int32_t>(code.bytes.size()), 0, 0);
    buffer.BuildDispatch();
    return buffer.m_instructions[0].handler;
}

} // namespace

TEST(VMFusedPreparation, SequencesOfALocalPushAnotherPushAndAnOperatorAreFusedWhenTheirTypesAgree) {
    struct Case {
        const char* program;
        VMHandler first;
    };
    const Case cases[] = {
        {"push.l.v a\npush.l.v b\nadd.v.v\nret.v", VMH_FUSED_ARITH_L},
        {"push.l.v a\npush.e 1\nsub.i.v\npop.v.v local.b", VMH_FUSED_ARITH_STORE_L},
        {"push.l.v a\npush.d 2.5\nmul.d.v\npop.v.v local.b", VMH_FUSED_ARITH_STORE_L},
        {"push.l.v a\npush.i 9\nset.i.v lt\nbf end\nend:", VMH_FUSED_COMPARE_L},
        // The operator's declared type is not what the second push pushes: left alone.
        {"push.l.v a\npush.e 1\nsub.v.v\nret.v", VMH_PUSH_LOCAL},
        // rem and mod, a store into something else than a plain local, a set without a branch:
        {"push.l.v a\npush.l.v b\nmod.v.v\nret.v", VMH_PUSH_LOCAL},
        {"push.l.v a\npush.l.v b\nadd.v.v\npop.v.v self.b", VMH_FUSED_ARITH_L},
        {"push.l.v a\npush.l.v b\nset.v.v eq\nret.v", VMH_PUSH_LOCAL},
        // A constant first: nothing to fuse.
        {"push.e 1\npush.l.v a\nadd.v.i\nret.v", VMH_PUSH_IMMEDIATE},
    };
    for (const Case& c : cases) EXPECT_EQ(VMFused_FirstHandler(c.program), c.first) << c.program;
}

TEST_F(Fused, NumbersGiveWhatTheInstructionsOneByOneGive) {
    struct Case {
        const char* program;
        const char* outcome;
    };
    const Case cases[] = {
        // a = 7, b = 2 throughout.
        {"push.l.v a\npush.l.v b\nsub.v.v\nret.v", "5"},
        {"push.l.v a\npush.l.v b\ndiv.v.v\nret.v", "3.5"},
        {"push.l.v a\npush.e -3\nmul.i.v\nret.v", "-21"},
        {"push.l.v a\npush.d 0.5\nadd.d.v\npop.v.v local.c\npush.l.v c\nret.v", "7.5"},
        {"push.l.v b\npush.l.v a\nsub.v.v\npop.v.v local.a\npush.l.v a\nret.v", "-5"},
        {"push.l.v a\npush.d 0\ndiv.d.v\nret.v", "inf"},
        // The comparison epsilon, both ways of the branch.
        {"push.l.v a\npush.i 7\nset.i.v eq\nbf no\npush.e 1\nconv.i.v\nret.v\nno:\npush.e 0\nconv.i.v\nret.v", "1"},
        {"push.l.v a\npush.l.v b\nset.v.v le\nbt yes\npush.e 0\nconv.i.v\nret.v\nyes:\npush.e 1\nconv.i.v\nret.v", "0"},
        {"push.l.v b\npush.l.v a\nset.v.v lt\nbt yes\npush.e 0\nconv.i.v\nret.v\nyes:\npush.e 1\nconv.i.v\nret.v", "1"},
    };
    for (const Case& c : cases) {
        const std::string program =
            "push.d 7\nconv.d.v\npop.v.v local.a\npush.d 2\nconv.d.v\npop.v.v local.b\n" + std::string(c.program);
        EXPECT_EQ(Outcome(program), c.outcome) << c.program;
    }
}

TEST_F(Fused, OperandsThatAreNotPlainNumbersRunInstructionByInstruction) {
    struct Case {
        const char* program;
        const char* outcome;
    };
    const Case cases[] = {
        // Strings concatenate, and a string stored over a number is released with the local.
        {"push.s \"ab\"\nconv.s.v\npop.v.v local.a\npush.s \"cd\"\nconv.s.v\npop.v.v local.b\n"
         "push.l.v a\npush.l.v b\nadd.v.v\npop.v.v local.c\npush.l.v c\nret.v",
         "\"abcd\""},
        // A store into a local that holds a string.
        {"push.s \"x\"\nconv.s.v\npop.v.v local.c\npush.d 1\nconv.d.v\npop.v.v local.a\n"
         "push.l.v a\npush.e 1\nadd.i.v\npop.v.v local.c\npush.l.v c\nret.v",
         "2"},
        // 64-bit integers keep their width.
        {"push.l 5\nconv.l.v\npop.v.v local.a\npush.l.v a\npush.e 2\nmul.i.v\nret.v", "long 10"},
        // A bool compares as a number value would not.
        {"push.b 1\nconv.b.v\npop.v.v local.a\npush.l.v a\npush.i 1\nset.i.v eq\nbf no\n"
         "push.e 1\nconv.i.v\nret.v\nno:\npush.e 0\nconv.i.v\nret.v",
         "1"},
        // A local never set fails as the push would.
        {"push.l.v a\npush.e 1\nadd.i.v\nret.v",
         "error: local variable <unknown variable>(100000, -2147483648) not set before reading it."},
        // A string against a number.
        {"push.s \"ab\"\nconv.s.v\npop.v.v local.a\npush.l.v a\npush.e 1\nsub.i.v\nret.v",
         "error: DoSub :: Execution Engine - Cannot operate on string type"},
    };
    for (const Case& c : cases) EXPECT_EQ(Outcome(c.program), c.outcome) << c.program;
}

TEST_F(Fused, CodeThatJumpsIntoASequenceRunsItsRestAlone) {
    // The loop enters the fused a + b at its second push and its operator: 10 + 2 = 12, then 12 + 3.
    EXPECT_EQ(Outcome(R"(
        push.d 10
        conv.d.v
        pop.v.v local.a
        push.d 3
        conv.d.v
        pop.v.v local.b
        push.e 0
        conv.i.v
        pop.v.v local.c
        push.l.v a
        b second
    top:
        push.l.v a
    second:
        push.l.v b
    third:
        add.v.v
        pop.v.v local.a
        push.l.v c
        push.e 1
        add.i.v
        pop.v.v local.c
        push.l.v c
        push.e 2
        set.i.v lt
        bt top
        push.l.v a
        ret.v
    )"),
              "16");
}

TEST_F(Fused, ArgumentsAreReadFromTheRunningCall) {
    // twice(x, y) = (x - 1) * 2 + y, through argument0 and argument1.
    AddScript("twice", AddCode("twice", R"(
        push.v builtin.argument0
        push.e 1
        sub.i.v
        push.e 2
        mul.i.v
        push.v builtin.argument1
        add.v.v
        ret.v
    )"));
    EXPECT_EQ(Outcome("push.d 0.5\nconv.d.v\npush.d 4\nconv.d.v\ncall.i twice 2\nret.v"), "6.5");
    // A missing argument reads undefined, which the operators refuse.
    EXPECT_EQ(Outcome("push.d 4\nconv.d.v\ncall.i twice 1\nret.v"), "error: DoAdd :1: undefined value");
    EXPECT_EQ(Outcome("call.i twice 0\nret.v"), "error: DoSub :2: undefined value");
    // A string argument is copied, not shared with the caller's value.
    AddScript("first", AddCode("first", "push.v builtin.argument0\nret.v"));
    EXPECT_EQ(Outcome("push.s \"kept\"\nconv.s.v\ncall.i first 1\nret.v"), "\"kept\"");
}

TEST_F(Fused, RecursionThroughFusedComparisonsAndArguments) {
    DeclareScripts({"fib"});
    AddScript("fib", AddCode("fib", R"(
        push.v builtin.argument0
        push.e 2
        set.i.v lt
        bf recurse
        push.v builtin.argument0
        ret.v
    recurse:
        push.v builtin.argument0
        push.e 1
        sub.i.v
        call.i fib 1
        push.v builtin.argument0
        push.e 2
        sub.i.v
        call.i fib 1
        add.v.v
        ret.v
    )"));
    EXPECT_EQ(Outcome("push.e 20\nconv.i.v\ncall.i fib 1\nret.v"), "6765");
}

TEST_F(Fused, TheStepLimitCountsAFusedBranchOnce) {
    VM_SetStepLimit(1000);
    // Each turn of the loop takes its bt only: the limit is reached on the 1000th turn.
    EXPECT_EQ(Outcome(R"(
        push.e 0
        conv.i.v
        pop.v.v local.a
    loop:
        push.l.v a
        push.e 1
        add.i.v
        pop.v.v local.a
        push.l.v a
        push.i 5000
        set.i.v lt
        bt loop
        push.l.v a
        ret.v
    )"),
              "error: Execution stopped after 1000 steps");
    VM_SetStepLimit(0);
}
