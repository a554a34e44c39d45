// UTF-8 with 16-bit code points, as the runner's texts use it. No validation: a lead byte
// below 0x80 is one byte, a lead byte with bit 5 set starts three bytes, any other lead byte
// starts two. Four-byte sequences are not supported: their first three bytes read as one
// character whose code point is cut to 16 bits.
//
// The readers never step past a text's terminator: a sequence cut short by the terminator
// reads as the end of the text (code point 0, the cursor left on the terminator).
#pragma once

#include <cstdint>

// The code point at `text`; the pointer is not moved.
uint16_t UTF8_Decode(const char* text);
// The code point at `*cursor`, advancing the cursor past its bytes.
uint16_t UTF8_DecodeNext(const char** cursor);
uint16_t UTF8_DecodeNext(char** cursor);

// The whole code point at `*cursor` (one to four bytes, the lead byte deciding the length and
// the following bytes' low six bits taken as they are), advancing the cursor past it. A
// sequence the terminator cuts short, and a lead byte that starts no sequence (0x80-0xBF,
// 0xF8-0xFF), read as U+FFFD; the cursor then stops on the terminator or steps one byte. At the
// terminator: 0, the cursor unmoved. Never reads past the terminator.
uint32_t UTF8_DecodeNextFull(const char** cursor);

// Writes `codePoint` at `*cursor` as one, two or three bytes and advances the cursor. Values
// from 0x800 up take three bytes from their low 16 bits; 0 writes a terminator byte.
void UTF8_Encode(char** cursor, uint32_t codePoint);
// The number of bytes UTF8_Encode writes for `codePoint`: 1, 2 or 3.
int UTF8_EncodedSize(uint32_t codePoint);

// The number of characters of a text, stepping by lead bytes; 0 for null.
int UTF8_Length(const char* text);

// 0 when the texts are equal after lower-casing each code point; otherwise the difference of
// the first differing code points as they stand. Lower-casing is that of the "C" locale
// (A-Z only), so results do not depend on the machine's locale. Null reads as empty.
int UTF8_CompareNoCase(const char* a, const char* b);

// 0 when the first `count` characters are equal (or `count` is 0 or less); otherwise the
// difference of the code points where they first differ, a text that ends counting as 0.
int UTF8_CompareN(const char* a, const char* b, int count);

// The first position of `text` where `part` starts, or null. An empty part is found at the
// start of a non-empty text.
const char* UTF8_Find(const char* text, const char* part);
