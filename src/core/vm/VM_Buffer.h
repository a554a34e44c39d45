// One buffer of bytecode and its preparation for the interpreter.
//
// A buffer is prepared once, the first time it runs (BuildDispatch): every instruction is
// decoded into a VMInstruction whose handler is chosen by its dispatch index, its types and
// (for calls) its function id, with its operand read and its branch target turned into an
// instruction number through the offset map. The interpreter never decodes a word again.
//
// Bytecode comes from outside the program, so preparation trusts none of it: an operand that
// runs past the end, a type an instruction cannot take, or a branch into the middle of an
// instruction or outside the buffer is recorded (an invalid handler, or target -1) and
// reported as a runtime error when that instruction runs, never read or followed.
#pragma once

#include <cstdint>

// Handlers of prepared instructions: the dispatch index's handler, or one of its
// specialisations.
enum VMHandler : uint8_t {
    VMH_INVALID = 0, // operand.u holds a VMInvalidReason
    VMH_PUSH_DOUBLE,
    VMH_PUSH_FLOAT,
    VMH_PUSH_INT,
    VMH_PUSH_LONG,
    VMH_PUSH_BOOL,
    VMH_PUSH_STRING,
    VMH_PUSH_DEBUG_STRING,
    VMH_PUSH_IMMEDIATE, // push.e, push.i (0x84)
    VMH_PUSH_VAR,
    VMH_PUSH_LOCAL,   // push.l
    VMH_PUSH_GLOBAL,  // push.g
    VMH_PUSH_BUILTIN, // push.b
    VMH_POP,
    VMH_POP_LOCAL, // the local store: both types variables, scope -7 in the word
    VMH_POP_EXCHANGE,
    VMH_DUP,
    VMH_DUP_SWAP,
    VMH_CONV,
    VMH_CONV_INT_TO_VAR,
    VMH_ARITH, // extra = the dispatch index of the operator
    VMH_NEG,
    VMH_NOT,
    VMH_SET,
    VMH_SCRIPT_OBJECT_OP, // script-object variant of an operator (extra = dispatch index)
    VMH_B,
    VMH_BT,
    VMH_BF,
    VMH_CALL_BUILTIN,
    VMH_CALL_SCRIPT,
    VMH_CALL_GENERAL,
    VMH_CALL_VALUE,
    VMH_PUSHENV,
    VMH_POPENV,
    VMH_RET,
    VMH_EXIT,
    VMH_POPZ,
    VMH_BREAK,
    // Specialisations chosen by what surrounds or what the operand names:
    VMH_SET_BRANCH,         // set followed by bt or bf: both at once when the operands are numbers
    VMH_PUSH_BUILTIN_SCOPE, // push.v of a built-in variable in scope -6 (word scope, no index);
                            // extra: for argument0..N, the argument number plus one
    VMH_END,                // the spare entry after the last instruction: the end of the code
    // Fused forms, on the first instruction of a sequence whose instructions all stay in place
    // (code that jumps into the sequence runs them one by one, and so does the sequence when
    // an operand is not a plain number). The sequence starts with the push of a local (_L) or
    // of an argument (_A), then the push of a local, an argument or a number constant:
    VMH_FUSED_ARITH_L, // ... then add, sub, mul or div
    VMH_FUSED_ARITH_A,
    VMH_FUSED_ARITH_STORE_L, // ... then add, sub, mul or div, then the store of the result into a local
    VMH_FUSED_ARITH_STORE_A,
    VMH_FUSED_COMPARE_L, // ... then set, then bt or bf
    VMH_FUSED_COMPARE_A,
    VMH_COUNT
};

// Why an instruction was prepared as invalid.
enum VMInvalidReason : uint32_t {
    VM_INVALID_OPERAND_PAST_END = 0, // the word or its operand runs past the end
    VM_INVALID_MISSING_OPERAND,      // the instruction needs an operand and bit 30 is clear
    VM_INVALID_TYPE,                 // a type the instruction cannot take
    VM_INVALID_POP_MALFORMED,        // pop with a destination type it does not know
    VM_INVALID_CALL_TYPE,            // call with a type other than 2 or 5
    VM_INVALID_RET_TYPE,             // ret with a type that carries no value
};

struct VMInstruction {
    VMHandler handler;
    uint8_t type1;
    uint8_t type2;
    uint8_t extra; // operator index (arithmetic), comparison kind (set)
    uint32_t word;
    uint32_t offset; // byte position of the word
    int32_t target;  // branch forms: instruction number of the target, -1 when there is none
    // The word's operand; the operator of a fused sequence whose second push is a constant
    // holds that constant here as a double.
    union {
        double d;
        int64_t l;
        int32_t i;
        uint32_t u;
        float f;
    } operand;
};
static_assert(sizeof(VMInstruction) == 24);

// The word a debugger breakpoint puts in place of an instruction's word.
constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;

// Bytecode of one code entry (or of a shared block that several entries start inside).
//
// Every buffer that exists is on one list (VMBuffer_FirstLive), so that the debugger can reach
// each prepared copy of the bytes it sets a breakpoint in; it is told of every buffer prepared
// from then on (core's hook `debugger.bufferPrepared`) to arm its breakpoints there too.
class VMBuffer {
public:
    // Code that stays the caller's (game-file code lies in the loaded image).
    VMBuffer(const uint8_t* code, int32_t length, int32_t localCount, int32_t argCount);
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // Prepares the buffer once; does nothing when it is prepared.
    void BuildDispatch();
    bool Prepared() const { return m_instructions != nullptr; }

    // The instruction that starts at a byte position (also the end position, which gives
    // the instruction count); -1 for a position that does not start an instruction.
    int32_t InstructionAt(int64_t byteOffset) const {
        if (m_offsetMap == nullptr || byteOffset < 0 || byteOffset > m_length || (byteOffset & 3) != 0) return -1;
        return m_offsetMap[byteOffset / 4];
    }

    // A prepared instruction made the breakpoint word (operand and branch target kept), and put
    // back as the bytes give it. The bytes themselves are never written. Nothing for an
    // instruction number outside the prepared ones.
    void PrepareBreakpoint(int32_t instruction);
    void PrepareOriginal(int32_t instruction);

    VMBuffer* NextLive() const { return m_nextLive; }

    int32_t m_length;
    int32_t m_localCount;
    int32_t m_argCount;
    const uint8_t* m_code;
    VMInstruction* m_instructions = nullptr; // one per instruction, plus one spare
    int32_t* m_offsetMap = nullptr;          // length / 4 + 1 entries
    int32_t m_instructionCount = 0;
    bool m_ownsCode = false; // buffers of code the debugger sends own their bytes

private:
    VMBuffer* m_previousLive = nullptr;
    VMBuffer* m_nextLive = nullptr;
};

// The first buffer of the list of every buffer that exists (then NextLive).
VMBuffer* VMBuffer_FirstLive();
