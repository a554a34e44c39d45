// Base64 with the standard alphabet (A-Z, a-z, 0-9, '+', '/') and '=' padding.
#pragma once

#include <cstddef>

// Room `Base64_Encode` needs for `length` bytes, terminator included: 4 x ceil(length / 3) + 1.
constexpr size_t Base64_EncodedSize(size_t length) {
    return (length + 2) / 3 * 4 + 1;
}

// Writes four characters per three bytes, padding a final group of one or two bytes with '='
// to four characters, then a zero terminator (an empty input gives an empty text). `out` must
// hold Base64_EncodedSize(length) bytes.
void Base64_Encode(const void* data, size_t length, char* out);

// Decodes `text` up to its first '=', its first character outside the alphabet, or its end.
// Each group of four characters gives three bytes; a final group of two or three gives one or
// two (a lone final character carries no whole byte). At most size - 1 bytes are written;
// when `terminate` is set and room is left, a zero byte follows the data. Answers the number
// of data bytes written. A null text or buffer, or a size of 0, writes nothing.
int Base64_Decode(const char* text, int size, void* out, bool terminate);
