/*
 * Turns bytecode into an array of prepared instructions, each with a handler, an operand and, for
 * branches, a target index, so that the interpreter loop need not decode words as it runs.
 * BuildDispatch does the work once per buffer: it counts the instructions, decodes each through
 * DecodeAt and Decode, resolves branches with a map from byte offsets, and last merges common
 * sequences into single steps. Malformed instructions do not stop preparation; they become entries
 * that carry a reason. Live buffers are linked in a list, and breakpoints change the prepared
 * entries while the bytecode stays as it is.
 */
#include "core/vm/VM_Buffer.h"

#include "core/Core_Hooks.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Ids.h"
#include "core/vm/VM_Opcodes.h"

#include <cstring>

namespace {

// Works on a copy and replaces the operand with the reason; the word, types and offset stay for
// whoever reports the error.
VMInstruction Invalid(VMInstruction in, VMInvalidReason reason) {
    in.handler = VMH_INVALID;
    in.operand.u = reason;
    return in;
}

// The value types run without a gap up to the debug string; the immediate type has a code apart
// from them and is tested separately.
bool IsValueType(uint8_t type) {
    return type <= VM_TYPE_DEBUG_STRING || type == VM_TYPE_IMM;
}

// An instruction that reads a variable reference: type 5 with its operand.
VMInstruction VariableInstruction(VMInstruction in, VMHandler handler) {
    // The type is tested first, so an instruction wrong in both ways is reported as a type error.
    if (in.type1 != VM_TYPE_VAR) return Invalid(in, VM_INVALID_TYPE);
    if (!VM_WordHasOperand(in.word)) return Invalid(in, VM_INVALID_MISSING_OPERAND);
    in.handler = handler;
    return in;
}

VMInstruction PreparePush(VMInstruction in) {
    // Indexed by the type code, so the order must follow the codes 0 to 7.
    static constexpr VMHandler kByType[8] = {VMH_PUSH_DOUBLE, VMH_PUSH_FLOAT, VMH_PUSH_INT,    VMH_PUSH_LONG,
                                             VMH_PUSH_BOOL,   VMH_PUSH_VAR,   VMH_PUSH_STRING, VMH_PUSH_DEBUG_STRING};
    // The value sits in the instruction word itself, so no operand is required.
    if (in.type1 == VM_TYPE_IMM) {
        in.handler = VMH_PUSH_IMMEDIATE;
        return in;
    }
    // Must come before the table lookup below, which has no entry for higher types.
    if (in.type1 > VM_TYPE_DEBUG_STRING) return Invalid(in, VM_INVALID_TYPE);
    if (!VM_WordHasOperand(in.word)) return Invalid(in, VM_INVALID_MISSING_OPERAND);
    in.handler = kByType[in.type1];
    // A built-in variable read in scope -6 with neither index nor scope on the stack (how
    // scripts read argument0 and the like): its getter is called without decoding the
    // reference again, and an argument reader's argument (extra: its number plus one) is read
    // by the loop itself.
    constexpr uint32_t kRefForm = VM_REF_NO_INDEX | VM_REF_ADD_ID_BASE | VM_REF_WORD_SCOPE;
    const int32_t id = static_cast<int32_t>(in.operand.u & VM_REF_ID_MASK);
    // All three flags are compared at once: no-index and word-scope must be set and add-id-base
    // clear. Anything else stays an ordinary variable push.
    if (in.handler != VMH_PUSH_VAR || (in.operand.u & kRefForm) != (VM_REF_NO_INDEX | VM_REF_WORD_SCOPE) ||
        VM_WordImmediate(in.word) != SCOPE_BUILTIN || !Variable_IsBuiltInId(id))
        return in;
    in.handler = VMH_PUSH_BUILTIN_SCOPE;
    const RVariableRoutine* record = Variable_BuiltIn_Get(id);
    // The limit of 255 keeps number plus one within a byte: argument 0 is stored as 1 and 254 as
    // 255, while 255 would wrap to 0, which means no argument.
    if (record != nullptr && record->argument >= 0 && record->argument < 255)
        in.extra = static_cast<uint8_t>(record->argument + 1);
    return in;
}

VMInstruction PreparePop(VMInstruction in) {
    // With the immediate type this opcode is an exchange, not a store, and has no variable
    // reference to check.
    if (in.type1 == VM_TYPE_IMM) {
        in.handler = VMH_POP_EXCHANGE;
        return in;
    }
    if (in.type1 != VM_TYPE_INT && in.type1 != VM_TYPE_VAR) return Invalid(in, VM_INVALID_POP_MALFORMED);
    if (!VM_WordHasOperand(in.word)) return Invalid(in, VM_INVALID_MISSING_OPERAND);
    // Only a store of a variable-typed value into local scope gets the short path; a store with
    // another value type takes the general one.
    const bool local = in.type1 == VM_TYPE_VAR && in.type2 == VM_TYPE_VAR && VM_WordImmediate(in.word) == SCOPE_LOCAL;
    in.handler = local ? VMH_POP_LOCAL : VMH_POP;
    return in;
}

VMInstruction PrepareCall(VMInstruction in) {
    // The function is a value found at run time, so there is no id operand to look at.
    if (in.type1 == VM_TYPE_VAR) {
        in.handler = VMH_CALL_VALUE;
        return in;
    }
    if (in.type1 != VM_TYPE_INT) return Invalid(in, VM_INVALID_CALL_TYPE);
    if (!VM_WordHasOperand(in.word)) return Invalid(in, VM_INVALID_MISSING_OPERAND);
    const int32_t id = in.operand.i;
    // The id range picks the handler now, sparing the loop the test on each call. A negative id
    // fails both range tests and takes the general path, as does the script-execute id although it
    // lies in the script range.
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE)
        in.handler = VMH_CALL_BUILTIN;
    else if (id >= FUNCTION_ID_SCRIPT_BASE && id <= FUNCTION_ID_EXTENSION_BASE && id != FUNCTION_ID_SCRIPT_EXECUTE)
        in.handler = VMH_CALL_SCRIPT;
    else
        in.handler = VMH_CALL_GENERAL;
    return in;
}

// Whether bits 8-11 select the script-object variant of an operator.
bool ScriptObjectVariant(uint8_t index, uint32_t word) {
    // The same four bits mean different things per operator: the value 2 selects the variant for
    // an add but not for a subtract, where only 1 does.
    const uint32_t bits = (word >> 8) & 0xF;
    switch (index) {
    case VM_SUB:
    case VM_MUL:
    case VM_DIV:
    case VM_MOD:
        return bits == 1;
    case VM_ADD:
    case VM_NEG:
    case VM_NOT:
        return bits == 1 || bits == 2;
    case VM_AND:
    case VM_OR:
    case VM_XOR:
    case VM_SHL:
    case VM_SHR:
        return bits != 0;
    case VM_CONV:
        // Only the low two bits count for a conversion, so 4 is an ordinary one and 5 is not.
        return (bits & 3) != 0;
    default:
        return false;
    }
}

VMInstruction PrepareOperator(VMInstruction in, uint8_t index) {
    // Several operators share a handler, so the opcode is kept here; Fuse also reads it to
    // recognise add, subtract, multiply and divide.
    in.extra = index;
    if (ScriptObjectVariant(index, in.word)) {
        in.handler = VMH_SCRIPT_OBJECT_OP;
        return in;
    }
    switch (index) {
    case VM_CONV:
        // Integer to variable gets its own handler; other type pairs share the general one.
        in.handler = in.type1 == VM_TYPE_INT && in.type2 == VM_TYPE_VAR ? VMH_CONV_INT_TO_VAR : VMH_CONV;
        break;
    case VM_NEG:
        in.handler = VMH_NEG;
        break;
    case VM_NOT:
        in.handler = VMH_NOT;
        break;
    default:
        in.handler = VMH_ARITH;
        break;
    }
    return in;
}

// Picks the handler from the opcode and checks the types and operands that handler relies on.
// Opcodes without a case here are treated as operators.
VMInstruction Decode(VMInstruction in) {
    const uint8_t index = VM_WordIndex(in.word);
    switch (index) {
    case VM_PUSH:
        return PreparePush(in);
    case VM_PUSHLOC:
        return VariableInstruction(in, VMH_PUSH_LOCAL);
    case VM_PUSHGLB:
        return VariableInstruction(in, VMH_PUSH_GLOBAL);
    case VM_PUSHBLTN:
        return VariableInstruction(in, VMH_PUSH_BUILTIN);
    case VM_PUSHIMM:
        in.handler = VMH_PUSH_IMMEDIATE;
        return in;
    case VM_POP:
        return PreparePop(in);
    case VM_DUP:
        if (!IsValueType(in.type1)) return Invalid(in, VM_INVALID_TYPE);
        // Bits 8 to 15 decide: zero is a plain duplicate, any other value the swap form.
        in.handler = ((in.word >> 8) & 0xFF) != 0 ? VMH_DUP_SWAP : VMH_DUP;
        return in;
    case VM_SET:
        // For an ordinary comparison `extra` holds its kind. The script-object kinds then
        // overwrite it with the opcode, matching what PrepareOperator stores for that handler.
        in.extra = VM_WordCompare(in.word);
        in.handler = in.extra >= VM_CMP_JS_LT ? VMH_SCRIPT_OBJECT_OP : VMH_SET;
        if (in.handler == VMH_SCRIPT_OBJECT_OP) in.extra = VM_SET;
        return in;
    case VM_B:
        in.handler = VMH_B;
        return in;
    case VM_BT:
        in.handler = VMH_BT;
        return in;
    case VM_BF:
        in.handler = VMH_BF;
        return in;
    case VM_CALL:
        return PrepareCall(in);
    case VM_PUSHENV:
        in.handler = VMH_PUSHENV;
        return in;
    case VM_POPENV:
        in.handler = VMH_POPENV;
        return in;
    case VM_RET:
        if (in.type1 > VM_TYPE_STRING && in.type1 != VM_TYPE_IMM) return Invalid(in, VM_INVALID_RET_TYPE);
        in.handler = VMH_RET;
        return in;
    case VM_EXIT:
        in.handler = VMH_EXIT;
        return in;
    case VM_POPZ:
        in.handler = VMH_POPZ;
        return in;
    case VM_BREAK:
        // Only a word whose top byte is 0xFF is a real break; other words with this opcode act as
        // a plain pop.
        in.handler = in.word >= 0xFF000000u ? VMH_BREAK : VMH_POPZ;
        return in;
    default:
        return PrepareOperator(in, index);
    }
}

// Head of the doubly linked list of live buffers; the constructor and destructor maintain it
// without a lock.
VMBuffer* s_firstLive = nullptr;

// The instruction at a byte position as the bytes give it (the operand read when it fits).
VMInstruction DecodeAt(const uint8_t* code, uint32_t length, uint32_t at) {
    VMInstruction in{};
    in.offset = at;
    // Stays -1 here because resolving a branch needs the finished offset map, which BuildDispatch
    // has only after decoding everything.
    in.target = -1;
    // Written as a subtraction, which cannot wrap as long as `at` does not exceed `length`;
    // callers must keep to that.
    if (length - at < 4) return Invalid(in, VM_INVALID_OPERAND_PAST_END);
    in.word = VM_ReadWord(code + at);
    in.type1 = VM_WordType1(in.word);
    in.type2 = VM_WordType2(in.word);
    if (VM_WordHasOperand(in.word)) {
        const uint32_t size = static_cast<uint32_t>(VM_PreparedOperandSize(in.type1));
        // At least four bytes remain at this point, so the subtraction cannot go below zero. With
        // 8 bytes left, a 4-byte operand fits but an 8-byte one does not.
        if (size > length - at - 4) return Invalid(in, VM_INVALID_OPERAND_PAST_END);
        uint64_t bits = size >= 4 ? VM_ReadWord(code + at + 4) : 0;
        // The low word comes first in the code, so the second word supplies bits 32 to 63.
        if (size == 8) bits |= static_cast<uint64_t>(VM_ReadWord(code + at + 8)) << 32;
        std::memcpy(&in.operand, &bits, sizeof bits);
    }
    return Decode(in);
}

// The item type an operand push of a fused sequence pushes (VM_TYPE_IMM: it is none).
uint8_t FusedOperandType(const VMInstruction& in) {
    switch (in.handler) {
    case VMH_PUSH_LOCAL:
        return VM_TYPE_VAR;
    case VMH_PUSH_BUILTIN_SCOPE:
        // Only argument readers qualify; other built-ins have `extra` at 0 and must go through
        // their getter.
        return in.extra != 0 ? VM_TYPE_VAR : VM_TYPE_IMM;
    case VMH_PUSH_INT:
    case VMH_PUSH_IMMEDIATE:
        return VM_TYPE_INT;
    case VMH_PUSH_DOUBLE:
        return VM_TYPE_DOUBLE;
    default:
        return VM_TYPE_IMM;
    }
}

// Marks the sequences the loop runs as one step (see VMH_FUSED_ARITH_L): the first operand a
// local or an argument, the operator's declared types those the pushes push. Sequences do not
// overlap.
void Fuse(VMInstruction* code, int32_t count) {
    constexpr uint32_t kPlainStore = VM_REF_NO_INDEX | VM_REF_WORD_SCOPE;
    // Needs at least three instructions. The jumps of n below are one less than the sequence
    // length because the loop adds the last step itself.
    for (int32_t n = 0; n + 2 < count; ++n) {
        VMInstruction& first = code[n];
        const VMInstruction& second = code[n + 1];
        VMInstruction& op = code[n + 2];
        const bool local = first.handler == VMH_PUSH_LOCAL;
        if (!local && !(first.handler == VMH_PUSH_BUILTIN_SCOPE && first.extra != 0)) continue;
        const uint8_t rightType = FusedOperandType(second);
        // The operator takes its right operand as type1 and its left as type2. A mismatch means
        // the declared types differ from what the pushes leave on the stack, so the sequence stays
        // separate.
        if (rightType == VM_TYPE_IMM || op.type1 != rightType || op.type2 != VM_TYPE_VAR) continue;
        const VMInstruction* after = n + 3 < count ? &code[n + 3] : nullptr;
        if (op.handler == VMH_ARITH &&
            (op.extra == VM_ADD || op.extra == VM_SUB || op.extra == VM_MUL || op.extra == VM_DIV)) {
            // Push, push, operator and a plain store to a local become one step of four
            // instructions; without such a store the first three are still fused.
            if (after != nullptr && after->handler == VMH_POP_LOCAL &&
                (after->operand.u & kPlainStore) == kPlainStore) {
                // Only the first instruction gets a fused handler. The others keep theirs, so a
                // branch that lands in the middle still runs them one by one.
                first.handler = local ? VMH_FUSED_ARITH_STORE_L : VMH_FUSED_ARITH_STORE_A;
                n += 3;
            } else {
                first.handler = local ? VMH_FUSED_ARITH_L : VMH_FUSED_ARITH_A;
                n += 2;
            }
        } else if ((op.handler == VMH_SET || op.handler == VMH_SET_BRANCH) && after != nullptr &&
                   (after->handler == VMH_BT || after->handler == VMH_BF)) {
            // Both comparison handlers are accepted because the pairing pass in BuildDispatch has
            // usually already turned the comparison into VMH_SET_BRANCH.
            first.handler = local ? VMH_FUSED_COMPARE_L : VMH_FUSED_COMPARE_A;
            n += 3;
        } else {
            continue;
        }
        // A constant second operand, as the number it pushes, in the operator's operand (which
        // nothing else reads).
        if (second.handler == VMH_PUSH_INT)
            op.operand.d = second.operand.i;
        else if (second.handler == VMH_PUSH_IMMEDIATE)
            op.operand.d = VM_WordImmediate(second.word);
        else if (second.handler == VMH_PUSH_DOUBLE)
            op.operand.d = second.operand.d;
    }
}

} // namespace

VMBuffer* VMBuffer_FirstLive() {
    return s_firstLive;
}

// Null code or a length that is not positive becomes length 0, from which BuildDispatch makes just
// the end entry.
VMBuffer::VMBuffer(const uint8_t* code, int32_t length, int32_t localCount, int32_t argCount)
    : m_length(code != nullptr && length > 0 ? length : 0), m_localCount(localCount), m_argCount(argCount),
      m_code(code) {
    // New buffers go to the front, so the list runs from newest to oldest.
    m_nextLive = s_firstLive;
    if (s_firstLive != nullptr) s_firstLive->m_previousLive = this;
    s_firstLive = this;
}

VMBuffer::~VMBuffer() {
    // A buffer without a predecessor is the head, so the head pointer must move on instead.
    if (m_previousLive != nullptr)
        m_previousLive->m_nextLive = m_nextLive;
    else
        s_firstLive = m_nextLive;
    if (m_nextLive != nullptr) m_nextLive->m_previousLive = m_previousLive;
    MemoryManager::Free(m_instructions);
    MemoryManager::Free(m_offsetMap);
    // The bytecode is freed only if this buffer owns it; otherwise it must outlive the buffer,
    // since PrepareOriginal reads it again.
    if (m_ownsCode) delete[] m_code;
}

void VMBuffer::PrepareBreakpoint(int32_t instruction) {
    if (m_instructions == nullptr || instruction < 0 || instruction >= m_instructionCount) return;
    VMInstruction& in = m_instructions[instruction];
    // The offset and target stay untouched, because PrepareOriginal needs both to put the
    // instruction back.
    in.word = VM_BREAKPOINT_WORD;
    in.type1 = VM_WordType1(in.word);
    in.type2 = VM_WordType2(in.word);
    in.handler = VMH_BREAK;
}

void VMBuffer::PrepareOriginal(int32_t instruction) {
    if (m_instructions == nullptr || instruction < 0 || instruction >= m_instructionCount) return;
    VMInstruction& in = m_instructions[instruction];
    // Saved because decoding resets the target to -1, and the pass that resolves branches does not
    // run again.
    const int32_t target = in.target;
    in = DecodeAt(m_code, static_cast<uint32_t>(m_length), in.offset);
    in.target = target;
}

void VMBuffer::BuildDispatch() {
    // Later calls return at once, so a breakpoint set in the prepared array is not overwritten.
    if (m_instructions != nullptr) return;
    const uint32_t length = static_cast<uint32_t>(m_length);

    // Count the instructions; a last word whose operand does not fit still counts (it runs
    // as an invalid instruction).
    int32_t count = 0;
    for (uint32_t at = 0; at < length;) {
        ++count;
        // Fewer than four bytes cannot hold a word; this tail counts as one instruction, which
        // DecodeAt marks invalid.
        if (length - at < 4) break;
        const uint32_t word = VM_ReadWord(m_code + at);
        at += 4 + (VM_WordHasOperand(word) ? static_cast<uint32_t>(VM_PreparedOperandSize(VM_WordType1(word))) : 0u);
    }

    // One entry per 4-byte word plus one for the end: 16 bytes of code need 5 entries, the last
    // standing for offset 16.
    const size_t mapEntries = length / 4 + 1;
    m_offsetMap = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * mapEntries, __FILE__, __LINE__, false));
    m_instructions = static_cast<VMInstruction*>(
        MemoryManager::Alloc(sizeof(VMInstruction) * (static_cast<size_t>(count) + 1), __FILE__, __LINE__, true));
    // Words that hold operands keep -1, which tells them apart from the start of an instruction.
    for (size_t i = 0; i < mapEntries; ++i) m_offsetMap[i] = -1;

    uint32_t at = 0;
    for (int32_t n = 0; n < count; ++n) {
        m_instructions[n] = DecodeAt(m_code, length, at);
        if (length - at < 4) break;
        m_offsetMap[at / 4] = n;
        const uint32_t word = VM_ReadWord(m_code + at);
        const uint32_t size =
            VM_WordHasOperand(word) ? static_cast<uint32_t>(VM_PreparedOperandSize(VM_WordType1(word))) : 0u;
        // An operand that does not fit made the instruction invalid; nothing follows it.
        at = size > length - at - 4 ? length : at + 4 + size;
    }
    // The end of the code is a branch target too.
    if ((length & 3) == 0) m_offsetMap[length / 4] = count;
    // The spare end entry is not counted, so the breakpoint functions refuse its index.
    m_instructionCount = count;

    for (int32_t n = 0; n < count; ++n) {
        VMInstruction& in = m_instructions[n];
        if (!VM_WordIsBranch(in.word)) continue;
        // Branch offsets count words from the branch itself: at byte 8, an offset of 3 leads to
        // byte 20. The sum is signed and 64 bits wide, so a backward branch cannot wrap.
        in.target = InstructionAt(static_cast<int64_t>(in.offset) + 4ll * VM_WordBranchOffset(in.word));
    }
    // A comparison whose truth value a conditional branch takes at once: the pair runs as one
    // step when both operands are numbers (the branch stays in place for code that jumps to it
    // and for the other operand kinds).
    for (int32_t n = 0; n + 1 < count; ++n) {
        // Relies on every entry being decoded already, since it looks one instruction ahead.
        const VMHandler next = m_instructions[n + 1].handler;
        if (m_instructions[n].handler == VMH_SET && (next == VMH_BT || next == VMH_BF))
            m_instructions[n].handler = VMH_SET_BRANCH;
    }
    Fuse(m_instructions, count);
    // The spare entry after the last instruction: running it ends the code.
    m_instructions[count] = VMInstruction{};
    m_instructions[count].handler = VMH_END;
    m_instructions[count].target = -1;
    // Called last, when handlers, targets and the end entry are all in place, so the debugger can
    // change entries without a later pass overwriting them.
    if (Core_Hooks().debugger.bufferPrepared != nullptr) Core_Hooks().debugger.bufferPrepared(this);
}
