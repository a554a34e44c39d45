// The instruction word: sizes and names, the walk over a code stream, and the conversion of the
// older opcode numbering.
#include "core/vm/VM_Opcodes.h"

#include "gamefile/GameFile_Bytecode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return bytes;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    return VM_ReadWord(bytes.data() + at);
}

} // namespace

TEST(VMOpcodes, OldOpcodesBecomeTheRunnerNumbering) {
    struct Case {
        uint32_t old;
        uint32_t runner;
    };
    const Case cases[] = {
        {0x13550000, 0x15550300}, // old compare "equal": set with kind 3
        {0x11000000, 0x15000100}, // less
        {0x16000000, 0x15000600}, // greater
        {0x41550000, 0x45550000}, // pop
        {0x82000001, 0x86000001}, // dup keeps its counts
        {0x03550000, 0x07550000}, // conv
        {0x10220000, 0x14220000}, // shr
        {0x9D050000, 0x9C050000}, // ret
        {0x9E000000, 0x9D000000}, // exit
        {0x9F050000, 0x9F050000}, // the old discard keeps its byte
        {0xB7000003, 0xB6000003}, // b keeps its offset
        {0xB97FFFFF, 0xB87FFFFF}, // bf
        {0xBB000002, 0xBA000002}, // pushenv
        {0xBC7FFFFE, 0xBB7FFFFE}, // popenv
        {0xFFFFFFFF, 0xFFFFFFFF}, // break
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        // A zero word after each: the operand of the words that have one.
        std::vector<uint8_t> code = Words({c.old, 0});
        EXPECT_EQ(Code_RemapOpcodes(code.data(), 8), 8u);
        EXPECT_EQ(WordAt(code, 0), c.runner);
        EXPECT_EQ(WordAt(code, 4), 0u);
    }
}

TEST(VMOpcodes, ConversionStepsOverOperandsWithoutTouchingThem) {
    // old push.d (12 bytes) whose operand words look like opcodes, then old call (8 bytes),
    // then old ret.
    std::vector<uint8_t> code = Words({0xC0000000, 0x11000000, 0xDA000000, 0xDA020002, 7, 0x9D050000});
    EXPECT_EQ(Code_RemapOpcodes(code.data(), static_cast<uint32_t>(code.size())), 24u);
    EXPECT_EQ(WordAt(code, 0), 0xC0000000u);
    EXPECT_EQ(WordAt(code, 4), 0x11000000u);
    EXPECT_EQ(WordAt(code, 8), 0xDA000000u);
    EXPECT_EQ(WordAt(code, 12), 0xD9020002u);
    EXPECT_EQ(WordAt(code, 16), 7u);
    EXPECT_EQ(WordAt(code, 20), 0x9C050000u);
}

TEST(VMOpcodes, WalkStopsBeforeAnOperandThatDoesNotFit) {
    std::vector<uint8_t> code = Words({0x9C050000, 0xC0000000, 0});
    EXPECT_EQ(Code_WalkInstructions(code.data(), 12), 4u);
    EXPECT_EQ(Code_WalkInstructions(code.data(), 6), 4u);
    EXPECT_EQ(Code_WalkInstructions(code.data(), 3), 0u);
    // Conversion of a cut stream stops at the same place and changes nothing past it.
    std::vector<uint8_t> old = Words({0x9D050000, 0xC0000000, 0x13000000});
    EXPECT_EQ(Code_RemapOpcodes(old.data(), 12), 4u);
    EXPECT_EQ(WordAt(old, 8), 0x13000000u);
}

TEST(VMOpcodes, AssembledOldNumberingConvertsToTheSameCode) {
    const char* program = R"(
        push.d 1.5
        push.d 2
        set.d.d le
        bf end
        push.e 3
        pop.v.i self.100001
    end:
        exit.i
    )";
    gamefile::BytecodeSymbols old;
    old.oldNumbering = true;
    gamefile::Bytecode converted = gamefile::Assemble(program, old);
    gamefile::Bytecode runner = gamefile::Assemble(program);
    ASSERT_EQ(converted.bytes.size(), runner.bytes.size());
    EXPECT_NE(converted.bytes, runner.bytes);
    Code_RemapOpcodes(converted.bytes.data(), static_cast<uint32_t>(converted.bytes.size()));
    EXPECT_EQ(converted.bytes, runner.bytes);
}

TEST(VMOpcodes, SizesNamesAndFields) {
    const int32_t operand[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t stack[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 4};
    for (uint8_t type = 0; type < 16; ++type) {
        EXPECT_EQ(VM_OperandSize(type), operand[type]) << int(type);
        EXPECT_EQ(VM_StackSize(type), stack[type]) << int(type);
    }
    EXPECT_EQ(VM_PreparedOperandSize(VM_TYPE_DEBUG_STRING), 4);
    EXPECT_STREQ(VM_OpcodeName(0xC1), "push.l");
    EXPECT_STREQ(VM_OpcodeName(0x84), "push.i");
    EXPECT_STREQ(VM_OpcodeName(0x99), "call");
    EXPECT_STREQ(VM_OpcodeName(5), "popv");
    EXPECT_STREQ(VM_OpcodeName(128), "pushv");
    EXPECT_STREQ(VM_OpcodeName(0x42), "unknown");
    EXPECT_STREQ(VM_TypeName(7), ".ds");
    EXPECT_STREQ(VM_TypeName(15), ".e");
    EXPECT_STREQ(VM_TypeName(9), "");
    // A branch offset field of 0x7FFFFF is -1 word.
    EXPECT_EQ(VM_WordBranchOffset(0xB67FFFFFu), -1);
    EXPECT_EQ(VM_WordBranchOffset(0xB6000002u), 2);
    EXPECT_EQ(VM_WordBranchOffset(0xB6400000u), -4194304);
}
