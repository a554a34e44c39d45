// The game's string table as push.s reads it: one shared string block per entry, made on first
// use and kept until the table changes (strings are never changed in place, so every push of
// the same entry can share its block).
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

// Makes `out` (holding nothing) a string value of entry `index`; an empty entry gives a string
// with no block. False for an index outside the table.
bool VM_String(int32_t index, RValue& out);
int32_t VM_StringCount();
