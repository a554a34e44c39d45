// Preparation of a buffer: one handler per instruction, chosen once by index, types and call
// id; the offset map from byte positions to instructions; branch targets.
#include "core/vm/VM_Buffer.h"
#include "core/vm/VM_Opcodes.h"

#include "gamefile/GameFile_Bytecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Code is declared before buffer because members are initialised in declaration order and the
// buffer is built from the assembled bytes; swapped, it would be given the data of a vector that
// does not exist yet. BuildDispatch runs in the constructor, so a test can read m_instructions at
// once.
struct Prepared {
    gamefile::Bytecode code;
    VMBuffer buffer;
    explicit Prepared(const std::string& text)
        : code(gamefile::Assemble(text)), buffer(code.bytes.data(), static_cast<int32_t>(code.bytes.size()), 0, 0) {
        buffer.BuildDispatch();
    }
};

} // namespace

TEST(VMBuffer, HandlersAreChosenByIndexTypesAndCallId) {
    struct Case {
        const char* instruction;
        VMHandler handler;
    };
    // Neighbouring rows differ in one property, so a failing row names the rule that broke. A pop
    // gets the local handler just when both types are v and the scope is local. Call ids are tried
    // at their borders: 99999 is still a built-in and 100000 already a script, while 499999 and
    // 500001 on either side of 500000 take the general route, as does -1.
    const Case cases[] = {
        {"pop.v.v local.100001", VMH_POP_LOCAL},
        {"pop.v.v self.100001", VMH_POP},
        {"pop.i.v local.100001", VMH_POP},
        {"pop.e.v 4 0", VMH_POP_EXCHANGE},
        {"conv.i.v", VMH_CONV_INT_TO_VAR},
        {"conv.d.v", VMH_CONV},
        {"conv.i.v bits8=2", VMH_SCRIPT_OBJECT_OP},
        {"sub.v.v bits8=1", VMH_SCRIPT_OBJECT_OP},
        {"sub.v.v bits8=2", VMH_ARITH},
        {"rem.v.v bits8=1", VMH_ARITH},
        {"set.v.v 12", VMH_SCRIPT_OBJECT_OP},
        {"set.v.v eq", VMH_SET},
        {"call.i 99999 0", VMH_CALL_BUILTIN},
        {"call.i 100000 0", VMH_CALL_SCRIPT},
        {"call.i 500000 0", VMH_CALL_SCRIPT},
        {"call.i 499999 1", VMH_CALL_GENERAL},
        {"call.i 500001 0", VMH_CALL_GENERAL},
        {"call.i -1 0", VMH_CALL_GENERAL},
        {"call.v 2", VMH_CALL_VALUE},
        {"push.i.e 5", VMH_PUSH_IMMEDIATE},
        {"push.e 5", VMH_PUSH_IMMEDIATE},
        {"push.l.v 100003", VMH_PUSH_LOCAL},
        {"popz.v", VMH_POPZ},
        {".word 0x9F050000", VMH_POPZ}, // the old discard
        {"break -1", VMH_BREAK},
        {"dup.v swap 1 1", VMH_DUP_SWAP},
        {".word 0x9C080000", VMH_INVALID}, // ret of a type with no value
    };
    for (const Case& c : cases) {
        Prepared prepared(c.instruction);
        // This has to be an ASSERT, since the next line reads entry 0, which exists only if the
        // text became an instruction.
        ASSERT_EQ(prepared.buffer.m_instructionCount, 1) << c.instruction;
        EXPECT_EQ(prepared.buffer.m_instructions[0].handler, c.handler) << c.instruction;
    }
}

TEST(VMBuffer, TheOffsetMapFindsInstructionsAndNothingInsideOperands) {
    Prepared prepared(R"(
        push.d 1           ; 12 bytes
        push.i 2           ; 8 bytes
        popz.i
    back:
        b back
        .word 0xB67FFFFF   ; b -1 word: the b before it
    )");
    const VMBuffer& buffer = prepared.buffer;
    ASSERT_EQ(buffer.m_instructionCount, 5);
    // Each opcode word is 4 bytes and operands follow it: push.d takes 4 + 8, so push.i starts at
    // 12; that takes 4 + 4, so popz.i starts at 20, and the two branches at 24 and 28.
    const int64_t positions[] = {0, 12, 20, 24, 28};
    for (int32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(buffer.m_instructions[n].offset, positions[n]);
        EXPECT_EQ(buffer.InstructionAt(positions[n]), n);
    }
    // 4 and 8 lie in the double's operand, 16 in the integer's, 2 is not on a word border, -4 is
    // before the code and 36 is past its end at 32.
    for (int64_t inside : {4, 8, 16, 2, -4, 36}) EXPECT_EQ(buffer.InstructionAt(inside), -1) << inside;
    EXPECT_EQ(buffer.InstructionAt(32), 5) << "the end of the code";
    // Targets are instruction indices, not byte positions: the branch at byte 24 jumps to itself,
    // which is instruction 3.
    EXPECT_EQ(buffer.m_instructions[3].target, 3);
    EXPECT_EQ(buffer.m_instructions[4].target, 3);
    EXPECT_DOUBLE_EQ(buffer.m_instructions[0].operand.d, 1.0);
    EXPECT_EQ(buffer.m_instructions[1].operand.i, 2);
}

TEST(VMBuffer, PreparationHappensOnceAndCutCodeBecomesInvalid) {
    Prepared prepared("push.d 1\npush.e 2");
    // The address is kept so that a second BuildDispatch can be shown to leave the table in place
    // instead of allocating a new one.
    const VMInstruction* first = prepared.buffer.m_instructions;
    prepared.buffer.BuildDispatch();
    EXPECT_EQ(prepared.buffer.m_instructions, first);
    // The same code cut inside the double's operand: one invalid instruction.
    VMBuffer cut(prepared.code.bytes.data(), 8, 0, 0);
    // Eight bytes hold the opcode word and half of the 8-byte operand, so reading the double would
    // run past the end.
    cut.BuildDispatch();
    ASSERT_EQ(cut.m_instructionCount, 1);
    EXPECT_EQ(cut.m_instructions[0].handler, VMH_INVALID);
    EXPECT_EQ(cut.m_instructions[0].operand.u, VM_INVALID_OPERAND_PAST_END);
    // A length that is not whole words: the tail is an instruction that cannot run.
    VMBuffer ragged(prepared.code.bytes.data(), 14, 0, 0);
    ragged.BuildDispatch();
    // The first 12 bytes are the whole push.d; the 2 left over are half of the next opcode word
    // and still count as an instruction.
    ASSERT_EQ(ragged.m_instructionCount, 2);
    EXPECT_EQ(ragged.m_instructions[1].handler, VMH_INVALID);
    VMBuffer empty(nullptr, 0, 0, 0);
    empty.BuildDispatch();
    EXPECT_EQ(empty.m_instructionCount, 0);
    // With no code, position 0 is also the end, and the end maps to the instruction count, here 0
    // and not -1.
    EXPECT_EQ(empty.InstructionAt(0), 0);
}
