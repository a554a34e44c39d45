// The game's string table as push.s reads it: one shared string block per entry, made on first
// use and kept until the table changes (strings are never changed in place, so every push of
// the same entry can share its block).
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>
#include <string>
#include <vector>

// Makes `out` (holding nothing) a string value of entry `index`; an empty entry gives a string
// with no block. False for an index outside the table.
bool VM_String(int32_t index, RValue& out);
int32_t VM_StringCount();

// The string table of the code the debugger link runs (a watch or a breakpoint's condition):
// pushes of type 7 read it. Installing gives back the table it replaces, so that a run inside
// another (a condition met while a watch runs) puts the outer one back; null: none.
const std::vector<std::string>* VM_SetDebugStrings(const std::vector<std::string>* table);
// Makes `out` (holding nothing) a string value of entry `index` of that table; false without
// a table or for an index outside it.
bool VM_DebugString(int32_t index, RValue& out);
// The entries of that table; -1 without one.
int32_t VM_DebugStringCount();
