/*
 * Names, measures and converts bytecode instructions. The walk and the conversion share one step
 * rule, so both advance over the same instruction boundaries. Both return the offset where they
 * stopped, which a caller can compare with the length to see whether the code was walked to its
 * end.
 */
#include "core/vm/VM_Opcodes.h"

namespace {

struct OpcodeName {
    uint8_t opcode;
    const char* name;
};

// clang-format off
constexpr OpcodeName kOpcodeNames[] = {
    {OP_PUSH, "push"},     {OP_PUSHLOC, "push.l"}, {OP_PUSHGLB, "push.g"},   {OP_PUSHBLTN, "push.b"},
    {OP_PUSHIMM, "push.i"}, {OP_POP, "pop"},        {OP_DUP, "dup"},         {OP_CONV, "conv"},
    {OP_MUL, "mul"},       {OP_DIV, "div"},        {OP_REM, "rem"},         {OP_MOD, "mod"},
    {OP_ADD, "add"},       {OP_SUB, "sub"},        {OP_AND, "and"},         {OP_OR, "or"},
    {OP_XOR, "xor"},       {OP_NEG, "neg"},        {OP_NOT, "not"},         {OP_SHL, "shl"},
    {OP_SHR, "shr"},       {OP_SET, "set"},        {OP_B, "b"},             {OP_BT, "bt"},
    {OP_BF, "bf"},         {OP_CALL, "call"},      {OP_CALLV, "call"},      {OP_PUSHENV, "pushenv"},
    {OP_POPENV, "popenv"}, {OP_RET, "ret"},        {OP_EXIT, "exit"},       {OP_POPZ, "popz"},
    {OP_BREAK, "break"},   {5, "popv"},            {128, "pushv"},
};
// clang-format on

constexpr const char* kTypeNames[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                        "",   "",   "",   "",   "",   "",   "",   ".e"};

// Gives at least 4, so the loops that use it move forward. A push of a double, 0xC0000000, has bit
// 30 set and type 0: 4 + 8 = 12 bytes.
uint32_t WordStep(uint32_t word) {
    return 4u + (VM_WordHasOperand(word) ? static_cast<uint32_t>(VM_OperandSize(VM_WordType1(word))) : 0u);
}

} // namespace

// Stack sizes differ from operand sizes: a variable takes 16 bytes here but has a 4-byte reference
// operand, and an immediate takes 4 here but has no operand bytes.
int32_t VM_StackSize(uint8_t type) {
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        return 8;
    case VM_TYPE_VAR:
        return 16;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
    case VM_TYPE_STRING:
    case VM_TYPE_IMM:
        return 4;
    default:
        return 0;
    }
}

const char* VM_OpcodeName(uint8_t opcode) {
    for (const OpcodeName& entry : kOpcodeNames)
        if (entry.opcode == opcode) return entry.name;
    return "unknown";
}

// The mask keeps the index inside the 16 names.
const char* VM_TypeName(uint8_t type) {
    return kTypeNames[type & 0xF];
}

// The mask lets callers pass a whole opcode byte, as `Code_RemapOpcodes` does.
uint8_t VM_OldIndexToRunner(uint8_t oldLowBits) {
    return kVMOldToRunner[oldLowBits & 0x1F];
}

uint32_t Code_WalkInstructions(const uint8_t* bytecode, uint32_t length) {
    uint32_t at = 0;
    while (bytecode != nullptr && length - at >= 4 && at < length) {
        uint32_t step = WordStep(VM_ReadWord(bytecode + at));
        // An instruction cut off by the end is not counted, which keeps `at` within `length` and
        // the unsigned subtraction from wrapping.
        if (step > length - at) break;
        at += step;
    }
    return at;
}

// Must run once per code block: old pop 0x41 becomes 0x45, and a second run would turn that into
// 0x49, a division.
uint32_t Code_RemapOpcodes(uint8_t* bytecode, uint32_t length) {
    uint32_t at = 0;
    while (bytecode != nullptr && at < length && length - at >= 4) {
        uint32_t word = VM_ReadWord(bytecode + at);
        const uint8_t oldOpcode = VM_WordOpcode(word);
        const uint8_t index = VM_OldIndexToRunner(oldOpcode);
        // Clears only bits 24-28, so the form and operand flags in bits 29-31 survive.
        word = (word & 0xE0FFFFFFu) | static_cast<uint32_t>(index) << 24;
        // Old 0x11550000 has opcode 17: index 21 and kind 1 (less than) give 0x15550100.
        if (index == VM_SET) {
            const uint8_t kind = static_cast<uint8_t>(oldOpcode - 16);
            word = (word & 0xFFFF00FFu) | static_cast<uint32_t>(kind) << 8;
        }
        VM_WriteWord(bytecode + at, word);
        // The operand size comes from the type fields, which the conversion keeps.
        uint32_t step = WordStep(word);
        if (step > length - at) break;
        at += step;
    }
    return at;
}
