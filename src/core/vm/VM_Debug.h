// Debug tables (bytecode offset -> source position), source lines, and the code dump.
//
// A code entry's debug table is a buffer of {u32 bytecode offset, u32 source position} pairs in
// offset order. Source texts may carry "#line <file> <n>" markers: the line after a marker is
// line n of that file.
#pragma once

#include <cstdint>
#include <string>

class VMBuffer;
struct tagIConsole;

struct DebugPair {
    uint32_t offset;
    uint32_t position;
};

// The last pair, in table order, whose bytecode offset is not greater than `offset`; false
// without a table or such a pair.
bool DebugInfo_FindEntry(const VMBuffer* table, uint32_t offset, DebugPair* out);
// The source line of a pair's position (1 for the first line, counted from the last "#line"
// marker above it); -1 without a pair or text. `fileName` (may be null) receives the marker's
// file name, or stays untouched without a marker.
int32_t DebugInfo_GetLineNumber(const DebugPair* pair, const char* text, std::string* fileName);
// The text of that line (at most 255 bytes); "<unknown source line>" without a pair.
std::string DebugInfo_GetSourceLine(const DebugPair* pair, const char* text);

// One line of the dump for the instruction at `offset`; gives the next instruction's offset.
uint32_t VM_DumpInstruction(const char* codeName, const VMBuffer& buffer, uint32_t offset, tagIConsole* console);
// Every instruction of the buffer.
void VM_DumpCode(const char* codeName, const VMBuffer& buffer, tagIConsole* console);
