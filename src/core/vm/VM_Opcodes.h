// The bytecode's instruction word: its fields, the opcode numbering, the data types, and the
// conversion of code written with the older numbering.
//
// An instruction is one little-endian 32-bit word, followed by an operand when bit 30 is set:
//
//   bits 24-31  opcode byte; its low five bits are the dispatch index (VMIndex)
//   bit 29      branch form: bits 0-22 are a signed offset in words from the instruction
//   bit 30      an operand of the first type's size follows the word
//   bit 31      (bit 29 clear) one-type form; bits 29 and 31 both clear: two types
//   bits 16-19  first type (the right operand, the source of conv, the destination of pop)
//   bits 20-23  second type (the left operand, the destination of conv, the source of pop)
//   bits 0-15   16-bit immediate: a variable's scope, a call's argument count, a pushed
//               constant, the counts of dup; bits 8-11 the comparison kind of set
#pragma once

#include <cstddef>
#include <cstdint>

// Dispatch indices, one handler each. Operands, as the instruction word gives them:
enum VMIndex : uint8_t {
    VM_PUSH = 0,     // one type; operand of that type; type 5: read the variable of the reference
    VM_PUSHLOC = 1,  // variable reference operand: local slot
    VM_PUSHGLB = 2,  // variable reference operand: global slot
    VM_PUSHBLTN = 3, // variable reference operand: built-in variable
    VM_PUSHIMM = 4,  // the 16-bit immediate as a 32-bit integer
    VM_POP = 5,      // first type destination, second type source; variable reference operand
    VM_DUP = 6,      // one type; bits 0-7 items less one; bits 8-15 non-zero: swap (4-7 below 0-3)
    VM_CONV = 7,     // first type to second type
    VM_MUL = 8,
    VM_DIV = 9,
    VM_REM = 10, // integer division
    VM_MOD = 11, // remainder
    VM_ADD = 12,
    VM_SUB = 13,
    VM_AND = 14,
    VM_OR = 15,
    VM_XOR = 16,
    VM_NEG = 17, // one type
    VM_NOT = 18, // one type; bits 8-11: 1 logical, 2 bitwise (script-object mode)
    VM_SHL = 19,
    VM_SHR = 20,     // bit 15: clear the top bit of the result
    VM_SET = 21,     // comparison kind in bits 8-11
    VM_B = 22,       // branch form
    VM_BT = 23,      // branch form; pops a 32-bit truth value
    VM_BF = 24,      // branch form; pops a 32-bit truth value
    VM_CALL = 25,    // type 2: operand function id, bits 0-15 argument count; type 5: call a value
    VM_PUSHENV = 26, // branch form: start of a with-block, offset to its popenv
    VM_POPENV = 27,  // branch form: offset back to the body; 0xF0 in bits 16-23: leave early
    VM_RET = 28,     // one type: return the stack top
    VM_EXIT = 29,    // return without a value
    VM_POPZ = 30,    // one type: drop the stack top
    VM_BREAK = 31,   // 0xFF words: break (bits 0-15: -1 array-index check, 0 breakpoint);
                     // other words: as popz
};

// Opcode bytes of the runner numbering.
enum VMOpcode : uint8_t {
    OP_PUSH = 0xC0,
    OP_PUSHLOC = 0xC1,
    OP_PUSHGLB = 0xC2,
    OP_PUSHBLTN = 0xC3,
    OP_PUSHIMM = 0x84,
    OP_POP = 0x45,
    OP_DUP = 0x86,
    OP_CONV = 0x07,
    OP_MUL = 0x08,
    OP_DIV = 0x09,
    OP_REM = 0x0A,
    OP_MOD = 0x0B,
    OP_ADD = 0x0C,
    OP_SUB = 0x0D,
    OP_AND = 0x0E,
    OP_OR = 0x0F,
    OP_XOR = 0x10,
    OP_NEG = 0x11,
    OP_NOT = 0x12,
    OP_SHL = 0x13,
    OP_SHR = 0x14,
    OP_SET = 0x15,
    OP_B = 0xB6,
    OP_BT = 0xB7,
    OP_BF = 0xB8,
    OP_CALL = 0xD9,
    OP_CALLV = 0x99,
    OP_PUSHENV = 0xBA,
    OP_POPENV = 0xBB,
    OP_RET = 0x9C,
    OP_EXIT = 0x9D,
    OP_POPZ = 0x9E,
    OP_POPZ_OLD = 0x9F,
    OP_BREAK = 0xFF,
};

// Data types of the type fields.
enum VMType : uint8_t {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT = 2,
    VM_TYPE_LONG = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VAR = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_DEBUG_STRING = 7, // a string of the table the debugger sends with its code
    VM_TYPE_IMM = 15,         // the word's 16-bit immediate
};

// Comparison kinds of set.
enum VMCompare : uint8_t {
    VM_CMP_LT = 1,
    VM_CMP_LE = 2,
    VM_CMP_EQ = 3,
    VM_CMP_NE = 4,
    VM_CMP_GE = 5,
    VM_CMP_GT = 6,
    // Script-object mode.
    VM_CMP_JS_LT = 7,
    VM_CMP_JS_GT = 8,
    VM_CMP_JS_LE = 9,
    VM_CMP_JS_GE = 10,
    VM_CMP_IN = 11,
    VM_CMP_EQUALS = 12,
    VM_CMP_NOT_EQUALS = 13,
    VM_CMP_STRICT_EQUALS = 14,
    VM_CMP_STRICT_NOT_EQUALS = 15,
};

// Bits of a variable reference operand.
constexpr uint32_t VM_REF_NO_INDEX = 0x80000000u;         // no array index on the stack
constexpr uint32_t VM_REF_ADD_ID_BASE = 0x40000000u;      // the scope is an instance id less 100000
constexpr uint32_t VM_REF_WORD_SCOPE = 0x20000000u;       // the scope is the word's immediate
constexpr uint32_t VM_REF_NOT_CONFIGURABLE = 0x10000000u; // pop: clear the configurable flag
constexpr uint32_t VM_REF_ID_MASK = 0x0FFFFFFFu;

// Fields of a word.
inline uint8_t VM_WordOpcode(uint32_t word) {
    return static_cast<uint8_t>(word >> 24);
}
inline VMIndex VM_WordIndex(uint32_t word) {
    return static_cast<VMIndex>((word >> 24) & 0x1F);
}
inline bool VM_WordIsBranch(uint32_t word) {
    return (word & 0x20000000u) != 0;
}
inline bool VM_WordHasOperand(uint32_t word) {
    return (word & 0x40000000u) != 0;
}
inline bool VM_WordIsOneType(uint32_t word) {
    return (word & 0xA0000000u) == 0x80000000u;
}
inline bool VM_WordIsTwoType(uint32_t word) {
    return (word & 0xA0000000u) == 0;
}
inline uint8_t VM_WordType1(uint32_t word) {
    return static_cast<uint8_t>((word >> 16) & 0xF);
}
inline uint8_t VM_WordType2(uint32_t word) {
    return static_cast<uint8_t>((word >> 20) & 0xF);
}
inline int16_t VM_WordImmediate(uint32_t word) {
    return static_cast<int16_t>(word & 0xFFFF);
}
inline uint8_t VM_WordCompare(uint32_t word) {
    return static_cast<uint8_t>((word >> 8) & 0xF);
}
// The branch offset in words, sign-extended from 23 bits.
inline int32_t VM_WordBranchOffset(uint32_t word) {
    return static_cast<int32_t>(word << 9) >> 9;
}

// Operand bytes after a word with bit 30 set, as the loader's conversion and the dump count
// them: 8 for types 0 and 3, 4 for types 1, 2, 4, 5 and 6, 0 for every other type.
constexpr int32_t VM_OperandSize(uint8_t type) {
    return type == VM_TYPE_DOUBLE || type == VM_TYPE_LONG ? 8
                                                          : (type >= VM_TYPE_FLOAT && type <= VM_TYPE_STRING ? 4 : 0);
}
// Operand bytes as preparation counts them: as VM_OperandSize, and 4 for the debugger's
// string type 7.
constexpr int32_t VM_PreparedOperandSize(uint8_t type) {
    return type == VM_TYPE_DEBUG_STRING ? 4 : VM_OperandSize(type);
}
// Bytes an item of the type takes on the value stack (type 7 reports 0).
int32_t VM_StackSize(uint8_t type);

// "push", "pop", ... for opcode bytes of the runner numbering; "unknown" for other bytes.
const char* VM_OpcodeName(uint8_t opcode);
// ".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", ".e"; "" for the unused types.
const char* VM_TypeName(uint8_t type);

// Little-endian words of the bytecode.
inline uint32_t VM_ReadWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
inline void VM_WriteWord(uint8_t* at, uint32_t word) {
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}

// Steps over the instructions of `length` bytes (4 per word, plus VM_OperandSize of the
// first type when bit 30 is set) and gives the bytes walked; stops before a word that does
// not fit. Changes nothing.
uint32_t Code_WalkInstructions(const uint8_t* bytecode, uint32_t length);
// Runner index of each old opcode's low five bits: 0 push, 1 pop, 2 dup, 3-16 the operators
// (four places further on), 17-22 the old compares (all set), then the branches, call,
// with-blocks, ret, exit, and the discard.
inline constexpr uint8_t kVMOldToRunner[32] = {
    VM_PUSH, VM_POP, VM_DUP, 7,     8,       9,          10,        11,     12,      13,       14,
    15,      16,     17,     18,    19,      20,         VM_SET,    VM_SET, VM_SET,  VM_SET,   VM_SET,
    VM_SET,  VM_B,   VM_BT,  VM_BF, VM_CALL, VM_PUSHENV, VM_POPENV, VM_RET, VM_EXIT, VM_BREAK,
};

// Converts code of the older numbering in place (stepping as the walk does): each word takes
// the runner index of its old low five bits and keeps its other bits; old compare opcodes
// become set with the comparison kind (old opcode - 16) in bits 8-15. Gives the bytes walked.
uint32_t Code_RemapOpcodes(uint8_t* bytecode, uint32_t length);
// The runner index of an old opcode's low five bits.
uint8_t VM_OldIndexToRunner(uint8_t oldLowBits);
