// The language table read from the "LANG" chunk: entry names and, per language, its name, its
// region and one text per entry. Every text points into the game file image.
//
// The chunk body: u32 version (not read), u32 language count L, u32 entry count E, E name
// offsets, then per language a name offset, a region offset and E text offsets; offsets are
// measured from the start of the image and 0 means none. Every offset and count is checked: a
// body too short for its counts, or an offset outside the image or to a text without its
// terminator, fails the load with a message and leaves the table empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct ChunkInput;

// Empties the table (no languages, current language -1).
void Language_Reset();
// A count of 0 or less (as a signed number) on either side gives an empty table; otherwise the
// table is built and the current language becomes 0.
bool Language_Load(const ChunkInput& input, std::string* error);

int32_t Language_Count();
int32_t Language_EntryCount();
int32_t Language_Current();
// Null for an index out of range or an offset of 0.
const char* Language_EntryName(int32_t entry);
const char* Language_Name(int32_t language);
const char* Language_Region(int32_t language);
const char* Language_Text(int32_t language, int32_t entry);
