// String helpers of the string built-ins, offered to the other families too.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>
#include <string>

// A new memory-manager text holding the value's text form (the rules of `string`); the
// caller frees it with MEM_FREE. An unset value is the error "STRING argument is unset".
char* String_FromValue(const RValue& value);

// The last character of the text equal to a or b (a character start, never inside a
// multi-byte sequence), or null; a null text has none.
const char* String_FindLastOfTwo(const char* text, uint16_t a, uint16_t b);

// ---- for the string built-ins ------------------------------------------------------------

// Text argument `index`: a null text (an object, a string without a block) reads as "".
const char* String_Arg(const RValue* args, int index);
// The position after `count` characters from `text`, stopping at the end of the text.
const char* String_Skip(const char* text, int64_t count);
// Appends the characters of [from, to) re-encoded one code point at a time.
void String_AppendReencoded(std::string& out, const char* from, const char* to);
// Releases the result and makes it a new string of the bytes.
void String_SetResult(RValue& result, const std::string& bytes);
