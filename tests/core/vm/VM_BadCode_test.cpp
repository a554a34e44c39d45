// Bytecode is outside data: every malformed program ends in a fatal interpreter error for its
// code entry, never a read or write outside the code or the stack; deep recursion ends as a
// stack overflow the run survives.
#include "core/Code_Entry.h"
#include "core/Value_Model.h"
#include "core/Value_TestSupport.h"
#include "core/vm/VM_TestSupport.h"

#include "core/Function_Table.h"

#include <gtest/gtest.h>

#include <string>

using namespace vm_test;

namespace {

// Runs small broken or endless programs through the interpreter and compares the reported error
// with the exact text expected. Most programs are written as assembly text, with .word for
// encodings the assembler would not produce, and go through RunText; the tests that need
// particular code entries add them first. Malformed code ends in a fatal message read with
// Error(), while runaway recursion is reported on the error console and lets the run finish. The
// step limit and the re-entered code pointer live outside the fixture, so the tests that set them
// also reset them.
BUILTIN_ROUTINE(Builtin_One) {
    RValue_SetReal(result, 1);
}

class BadCode : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        // The out-of-range call in the table expects "max is 1", which counts this built-in;
        // registering another one here changes that message.
        AddBuiltin("one_argument", &Builtin_One, 1);
        symbols.variables = {{"a", kSlot0}};
    }
};

} // namespace

TEST_F(BadCode, MalformedProgramsStopWithAMessage) {
    struct Case {
        const char* program;
        const char* message;
    };
    // A branch holds a signed distance in 4-byte words, counted from the branch itself. In the
    // first case 0x100 words from offset 0 give 0x400. In the second, -0x100 words from offset 4
    // give -1020, printed as 0xfffffc04. In the third, push.d takes 12 bytes, so one word back
    // from offset 12 is 8.
    const Case cases[] = {
        {".word 0xB6000100", "b :: branch target 0x00000400 lies outside the code"},
        {"push.e 1\n.word 0xB77FFF00", "bt :: branch target 0xfffffc04 lies outside the code"},
        // Back into the operand of push.d: offset 8 starts no instruction.
        {"push.d 1\n.word 0xB67FFFFF", "b :: branch target 0x00000008 lies outside the code"},
        {".word 0xC0000000", "push :: instruction at 0x00000000 runs past the end of the code"},
        {".word 0x00000000", "unknown :: instruction at 0x00000000 has no operand"},
        {".word 0xC0090000\n.word 0", "push :: Execution Error - type 9 not supported"},
        {"add.v.v", "add :: stack underflow: 2 items needed, 0 on the stack"},
        {"push.e 1\npush.e 2\nadd.v.i", "add :: stack item is a .i item where a .v item is expected"},
        {"push.e 1\npopz.v", "popz :: stack item 0 is a .i item where a .v item is expected"},
        {"call.i one_argument 1", "call :: stack underflow: 1 items needed, 0 on the stack"},
        {"push.e 1\ncall.i one_argument 1", "call :: stack item 0 is a .i item where a .v item is expected"},
        {"call.i 5000 0", "DoCallBuiltin :: function index 5000 out of range max is 1"},
        {"call.i 100050 0", "call to non-existent script\n"},
        {"call.i -5 0", "DoCall :: function id -5 is not a function"},
        {".word 0x45330000\n.word 0\n.word 0", "Pop :: Execution Error - Instruction malformed"},
        {".word 0xD9000000\n.word 0\n.word 0", "DoCall :: Execution Engine type error"},
        {".word 0x9C090000", "ret :: Execution Error - type 9 not supported"},
        {"popenv exit", "popenv :: stack underflow: 1 items needed, 0 on the stack"},
        {"push.e 1\npopenv exit", "popenv :: there is no with-environment on the stack"},
        {"push.v self.9000000\nret.v",
         "Push :: Execution Error - Variable Get -1.<unknown variable>(9000000, -2147483648)"},
        {"push.d 1\nconv.d.v\npop.v.v -20.a",
         "Pop :: Execution Error - Variable references invalid object (-20).<unknown variable>"},
        {"push.e 1\ndup.i 200", "dup :: stack underflow: 201 items needed, 1 on the stack"},
        {"push.e 1\npush.d 1\npop.e.i 1 0", "Pop :: Execution Error - Instruction malformed"},
        {"push.e 1\npush.e 2\npop.e.i 0 3", "Pop :: Execution Error - Instruction malformed"},
        {".word 0xC0060000\n.word 999", "Push :: Execution Error - string index 999 out of range max is 0"},
        {".word 0xC0070000\n.word 0", "Push :: Execution Error - there is no debugger string table (string 0)"},
        {"push.d 1\nbf end\nend:", "branch condition is a .d item, not a 32-bit truth value"},
    };
    // The programs share one fixture, so each also shows that the fatal error before it left the
    // interpreter able to run again.
    for (const Case& c : cases) {
        Held result(RunText(c.program));
        EXPECT_EQ(Error(), c.message) << c.program;
        // A stopped run hands back undefined, even when values were already on the stack.
        EXPECT_EQ(RValue_Kind(result.v), VALUE_UNDEFINED) << c.program;
    }
}

TEST_F(BadCode, SwapModeOfOtherTypesIsAGeneralRuntimeErrorThatStopsTheRun) {
    // This error takes the general runtime error path, so it is caught here and not read with
    // Error(). Had the run gone on after the dup, the result would be 3.
    ErrorCapture errors;
    Held result(RunText("push.e 1\ndup.i swap 1 0\npush.d 3\nret.d"));
    EXPECT_EQ(errors.Only(), "Argument type 2 currently unhandled by DoDup swap mode");
    EXPECT_EQ(RValue_Kind(result.v), VALUE_UNDEFINED);
}

TEST_F(BadCode, ACalleeCannotReachItsCallersItems) {
    AddScript("scr_greedy", AddCode("scr_greedy", "popz.v\npopz.v\nexit.i"));
    // The call takes the 1 as its argument and leaves "mine" on the caller's part of the stack.
    // The underflow message counts 0 items because the caller's item is out of the callee's reach.
    Held result(RunText("push.s \"mine\"\nconv.s.v\npush.d 1\nconv.d.v\ncall.i scr_greedy 1\nret.v"));
    EXPECT_EQ(Error(), "popz :: stack underflow: 1 items needed, 0 on the stack");
}

TEST_F(BadCode, AStartOffsetThatIsNoInstructionStops) {
    // The last argument is the start offset. push.d fills offsets 0 to 11, so 4 falls inside its
    // operand.
    const int32_t index = AddCode("vtl_nested", "push.d 1\nexit.i", 8, 0, 4);
    Held result(Run(index));
    EXPECT_EQ(Error(), "vtl_nested starts at offset 4, which is not an instruction");
}

TEST_F(BadCode, EndlessRecursionEndsAsAStackOverflowTheRunSurvives) {
    // The script calls itself by name, so the name has to be known before its code is assembled.
    DeclareScripts({"scr_forever"});
    AddScript("scr_forever", AddCode("scr_forever", "push.s \"held\"\nconv.s.v\ncall.i scr_forever 1\nret.v"));
    Held result(RunText("push.d 5\nconv.d.v\ncall.i scr_forever 1\nret.v"));
    // Overflow is not a fatal interpreter error: Error() stays empty, and the message with the
    // script's name goes to the error console.
    EXPECT_EQ(Error(), "");
    EXPECT_NE(console->error.text.find("Stack overflow...\nscr_forever\n"), std::string::npos) << console->error.text;
    // The run ended normally: the next one runs.
    Held next(RunText("push.d 2\nconv.d.v\nret.v"));
    EXPECT_EQ(next.v.real, 2);
}

namespace {
// The built-in has no other way to learn which entry to run, so the test sets this before the run
// starts.
CCode* s_reentered = nullptr;
// reenter(): runs its code entry again from inside the built-in (native re-entry).
BUILTIN_ROUTINE(Builtin_Reenter) {
    // Each nested run gets a result of its own, which the built-in frees before giving 1 to its
    // caller.
    RValue inner = make_undefined();
    Code_Execute(self, other, s_reentered, inner);
    RValue_Free(inner);
    RValue_SetReal(result, 1);
}
} // namespace

TEST_F(BadCode, NativeReentryIsStoppedBeforeTheNativeStackRunsOut) {
    AddBuiltin("reenter", &Builtin_Reenter, 0);
    CCode code(AddCode("vtl_reenter", "call.i reenter 0\nret.v"), 0);
    s_reentered = &code;
    RValue result = make_undefined();
    VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
    // Only the deepest run is cut off; the built-ins above it still return normally, so the
    // outermost call yields 1.
    EXPECT_EQ(result.real, 1);
    EXPECT_NE(console->error.text.find("Stack overflow...\nvtl_reenter\n"), std::string::npos);
    RValue_Free(result);
    // The code entry is local to this test, so the pointer must not outlive it.
    s_reentered = nullptr;
}

TEST_F(BadCode, TheStepLimitStopsAnEndlessLoop) {
    VM_SetStepLimit(1000);
    // The branch targets itself, so nothing but the limit can end this run.
    Held result(RunText("loop:\nb loop"));
    EXPECT_EQ(Error(), "Execution stopped after 1000 steps");
    // The limit is not tied to this run and would otherwise apply to later tests.
    VM_SetStepLimit(0);
}
