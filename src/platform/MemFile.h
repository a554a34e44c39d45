// Files held whole in memory: the text and binary file built-ins, saved games and digests
// open a file by reading all of it, read, write and seek in memory, and store it back in one
// piece when a file opened for writing is closed.
//
// The position may stand past the end: reads there give nothing, and a write there extends the
// file, the gap filled with zero bytes. Sizes and positions are 32-bit; a write that would take
// the file to 2 GiB or beyond writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MemFile {
    std::vector<uint8_t> bytes;
    int32_t position = 0;
    bool textMode = false;  // a UTF-8 byte-order mark at the start is skipped
    bool writeMode = false; // written back to `name` at close
    std::string name;
};

// Opens a name that the caller has mapped already. Of the mode only 't', 'r', 'w', 'a' and '+'
// count, in any order: read = 'r' or 'a'; write = 'w', 'a' or '+'; append = 'a'. Reading tries
// the game folder, then the save area. Null when the mode only reads and the file is in neither.
MemFile* MemFile_Open(const char* name, const char* mode);
// A read-only file over a copy of the bytes, never written back.
MemFile* MemFile_FromBytes(const void* bytes, size_t size);
// Writes the file back through the save area when it was opened for writing, then frees it.
// False when the write-back failed (the contents are lost; a line says so on the debug console).
bool MemFile_Close(MemFile* file);

int32_t MemFile_Tell(const MemFile* file);
int32_t MemFile_Size(const MemFile* file);
// Origin 0 from the start (at least 0), 1 from the position (at least 0), 2 back from the end
// (the offset clamped to 0..size); other origins leave the position. Gives the new position.
int32_t MemFile_Seek(MemFile* file, int32_t offset, int origin);
bool MemFile_Eof(const MemFile* file);
// At the end, or on a carriage return or a line feed.
bool MemFile_IsAtLineEnd(const MemFile* file);
// The next byte (0..255), or -1 past the end; the position moves one on in both cases.
int MemFile_GetChar(MemFile* file);
// Skips white space and reads the longest decimal number (sign, digits, point, exponent) into
// `value` (0 when none); gives the number of bytes the number took.
int MemFile_ReadReal(MemFile* file, double* value);
// size x count bytes; the number of bytes moved.
int MemFile_Read(void* data, int size, int count, MemFile* file);
int MemFile_Write(const void* data, int size, int count, MemFile* file);
// The text with every line feed that does not follow a carriage return written as CR LF;
// gives the number of bytes written.
int MemFile_PutString(MemFile* file, const char* text);
