/*
 * Turns bytecode positions back into something readable: a source line number, the text of that
 * line, or a disassembled listing. For source positions, DebugInfo_FindEntry first maps a bytecode
 * offset to a pair, which the two other DebugInfo functions then resolve against the source text.
 * The dump works apart from them: it decodes the raw bytes of a buffer, not its prepared
 * instructions, so the buffer need not have been prepared. Each dumped instruction yields the
 * offset of the next, which drives the loop in VM_DumpCode.
 */
#include "core/vm/VM_Debug.h"

#include "core/Console_Output.h"
#include "core/Function_Table.h"
#include "core/String_Support.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Buffer.h"
#include "core/vm/VM_Opcodes.h"
#include "core/vm/VM_Strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kSourceLineMax = 255;
// The offset and its separator take 11 characters, and a word with an 8-byte operand takes 24 hex
// digits, 35 in all, so one space still precedes the opcode name.
constexpr size_t kBytesColumn = 36;
constexpr size_t kOperandColumn = 46;

// In UTF-8 these bytes continue a character and never start one, so counting the other bytes
// counts characters.
bool IsContinuation(unsigned char c) {
    return c >= 0x80 && c <= 0xBF;
}

// Reads "#line <word> <number>" at `marker`; false when it is not such a line.
bool ReadMarker(const char* marker, std::string* word, int32_t* number) {
    // The comparison stops at the terminator, so a marker position at the very end of the text is
    // fine. "#line abc 10" gives the word "abc" and the number 10; a marker without digits gives
    // 0.
    if (std::strncmp(marker, "#line ", 6) != 0) return false;
    const char* at = marker + 6;
    const char* start = at;
    while (*at != '\0' && *at != ' ' && *at != '\t' && *at != '\n' && *at != '\r') ++at;
    *word = std::string(start, static_cast<size_t>(at - start));
    while (*at == ' ' || *at == '\t') ++at;
    *number = static_cast<int32_t>(std::strtol(at, nullptr, 10));
    return true;
}

void PadTo(std::string& line, size_t column) {
    // Text already at or past the column is left as it is, neither cut nor separated by a space.
    if (line.size() < column) line.append(column - line.size(), ' ');
}

} // namespace

bool DebugInfo_FindEntry(const VMBuffer* table, uint32_t offset, DebugPair* out) {
    if (table == nullptr || table->m_code == nullptr) return false;
    // Bytes after the last whole 8-byte pair are ignored.
    const int32_t pairs = table->m_length / 8;
    bool found = false;
    for (int32_t i = 0; i < pairs; ++i) {
        const uint8_t* at = table->m_code + 8 * i;
        const uint32_t pairOffset = VM_ReadWord(at);
        // The scan goes on to the end and later matches overwrite earlier ones. With pairs at 0, 8
        // and 20, offset 12 ends with the pair at 8. Without a match `out` is never written.
        if (pairOffset > offset) continue;
        out->offset = pairOffset;
        out->position = VM_ReadWord(at + 4);
        found = true;
    }
    return found;
}

int32_t DebugInfo_GetLineNumber(const DebugPair* pair, const char* text, std::string* fileName) {
    if (pair == nullptr || text == nullptr) return -1;
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    int64_t position = pair->position;
    if (position > length) position = length - 1;
    if (position < 0) return -1;
    int32_t newlines = 0;
    // Newlines are single bytes, so stepping back a byte at a time (over the continuation bytes
    // of a character to its lead byte) meets each of them.
    for (int64_t at = position - 1; at >= 0; --at) {
        if (IsContinuation(static_cast<unsigned char>(text[at])) || text[at] != '\n') continue;
        std::string word;
        int32_t number = 0;
        if (ReadMarker(text + at + 1, &word, &number)) {
            if (fileName != nullptr) *fileName = word;
            // The newline that ends the marker's own line has been counted too, hence the minus 1.
            // After "#line f 10", the next line has met one newline and gives 10 + 1 - 1 = 10, the
            // one below it 11.
            return number + newlines - 1;
        }
        ++newlines;
    }
    return newlines + 1;
}

std::string DebugInfo_GetSourceLine(const DebugPair* pair, const char* text) {
    if (pair == nullptr) return "<unknown source line>";
    if (text == nullptr) return "";
    int64_t characters = 0;
    for (const char* c = text; *c != '\0'; ++c)
        if (!IsContinuation(static_cast<unsigned char>(*c))) ++characters;
    int64_t target = pair->position;
    // In an empty text this can give -1; the walk then takes no step and the result is an empty
    // string.
    if (target > characters) target = characters - 1;
    // Walk `target` characters, remembering where the last line began.
    size_t lineStart = 0;
    size_t at = 0;
    for (int64_t n = 0; n < target && text[at] != '\0'; ++n) {
        // Tested before the step, because the new line starts only after the newline has been
        // passed. In "ab\ncd", target 4 passes the newline at 2, sets lineStart to 3 and yields
        // "cd"; target 2 stops on the newline and yields "ab".
        const bool newline = text[at] == '\n';
        ++at;
        while (IsContinuation(static_cast<unsigned char>(text[at]))) ++at;
        if (newline) lineStart = at;
    }
    size_t end = lineStart;
    while (text[end] != '\0' && text[end] != '\n') ++end;
    if (end - lineStart > kSourceLineMax) {
        // The cut then moves back to the start of a character so that none is split: a three-byte
        // character at bytes 254 to 256 of the line is dropped whole, leaving 254 bytes.
        end = lineStart + kSourceLineMax;
        while (end > lineStart && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
    }
    return std::string(text + lineStart, end - lineStart);
}

uint32_t VM_DumpInstruction(const char* codeName, const VMBuffer& buffer, uint32_t offset, tagIConsole* console) {
    const uint32_t length = static_cast<uint32_t>(buffer.m_length);
    // The first test keeps the unsigned subtraction from wrapping. Fewer than 4 bytes left can't
    // hold a word, so nothing is printed and the returned length ends the dump.
    if (offset >= length || length - offset < 4) return length;
    const uint8_t* code = buffer.m_code;
    const uint32_t word = VM_ReadWord(code + offset);
    const uint8_t type1 = VM_WordType1(word);
    const uint32_t operandSize = VM_WordHasOperand(word) ? static_cast<uint32_t>(VM_OperandSize(type1)) : 0u;
    // When the operand runs past the end, just the bytes that exist are shown and no operand is
    // decoded. With 10 bytes in the buffer, a word at 0 wanting 8 more shows all 10 and returns
    // 10.
    const bool complete = operandSize <= length - offset - 4;

    std::string line = String_Format("%08x : ", offset);
    const uint32_t shown = 4 + (complete ? operandSize : length - offset - 4);
    for (uint32_t i = 0; i < shown; ++i) line += String_Format("%02x", code[offset + i]);
    PadTo(line, kBytesColumn);
    const uint8_t opcode = VM_WordOpcode(word);
    line += VM_OpcodeName(opcode);
    if (VM_WordIsOneType(word)) {
        line += VM_TypeName(type1);
    } else if (VM_WordIsTwoType(word)) {
        line += VM_TypeName(type1);
        line += VM_TypeName(VM_WordType2(word));
    }
    PadTo(line, kOperandColumn);

    if (VM_WordHasOperand(word) && complete) {
        const uint8_t* operand = code + offset + 4;
        const uint32_t low = operandSize >= 4 ? VM_ReadWord(operand) : 0;
        // The low word comes first in the code; the cast to 64 bits must precede the shift, which
        // would otherwise exceed the width of the type.
        const uint64_t wide = operandSize == 8 ? (static_cast<uint64_t>(VM_ReadWord(operand + 4)) << 32) | low : low;
        switch (type1) {
        case 0: {
            double number;
            std::memcpy(&number, &wide, sizeof number);
            line += String_Format("%f", number);
            break;
        }
        case 1: {
            float number;
            std::memcpy(&number, &low, sizeof number);
            line += String_Format("%f", static_cast<double>(number));
            break;
        }
        case 2: {
            const int32_t value = static_cast<int32_t>(low);
            // Only a call operand in the built-in range is looked up by name; script ids,
            // extension ids and plain integers print as numbers.
            const RFunction* record =
                opcode == OP_CALL && value >= 0 && value < FUNCTION_ID_SCRIPT_BASE ? Function_Record(value) : nullptr;
            line += record != nullptr ? String_Format("%s", record->name) : String_Format("%d", value);
            break;
        }
        case 3:
            line += String_Format("%lld", static_cast<long long>(wide));
            break;
        case 4:
            line += low != 0 ? "true" : "false";
            break;
        case 5:
            // The variable's id lies in the operand, but its scope comes from the instruction
            // word, so the name lookup needs both.
            if ((low & VM_REF_WORD_SCOPE) != 0)
                line += String_Format("$%s$", Variable_GetNameAny(codeName, VM_WordImmediate(word),
                                                                  static_cast<int32_t>(low & VM_REF_ID_MASK)));
            else
                line += "$unknown$";
            break;
        case 6: {
            RValue text = make_undefined();
            const bool found = VM_String(static_cast<int32_t>(low), text);
            const char* chars = found ? RValue_GetText(text) : nullptr;
            // chars may belong to `text`, so the line is formatted before `text` is released.
            line += String_Format("\"%s\"", chars != nullptr ? chars : "");
            RValue_Free(text);
            break;
        }
        case 7:
            line += "\"\"";
            break;
        case 15:
            // This value is read from the instruction word itself, not from the bytes after it.
            line += String_Format("%d", VM_WordImmediate(word));
            break;
        default:
            break;
        }
    } else if (VM_WordIsBranch(word)) {
        // Branch offsets count words from the branch's own word. Unsigned wrap-around makes
        // backward branches work: at 0x20 an offset of -3 gives 0x14.
        line += String_Format("0x%08x",
                              static_cast<uint32_t>(offset + 4u * static_cast<uint32_t>(VM_WordBranchOffset(word))));
    }
    line += "\n";
    // The line goes through "%s" because a dumped string may itself contain percent signs. Without
    // a console the next offset is still worked out.
    if (console != nullptr) console->Output("%s", line.c_str());
    return complete ? offset + 4 + operandSize : length;
}

void VM_DumpCode(const char* codeName, const VMBuffer& buffer, tagIConsole* console) {
    // This ends because each step returns either the buffer's length or an offset at least 4 bytes
    // further on.
    for (uint32_t offset = 0; offset < static_cast<uint32_t>(buffer.m_length);)
        offset = VM_DumpInstruction(codeName, buffer, offset, console);
}
