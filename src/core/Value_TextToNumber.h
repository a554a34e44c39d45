// What a text means as a number to the script-object library's ToNumber, and so to every
// argument getter that is given a string where it wants a number (ZOGetReal, ZOGetInt32, ...).
//
// The grammar, read code point by code point over the runner's UTF-8 model:
//   - white space (JS_IsWhiteSpace) around the number is skipped; an empty text or one of
//     white space only is +0;
//   - "0x" / "0X" and at least one hexadecimal digit: the digits accumulate in 32 bits that
//     wrap, and the result is those 32 bits read as a signed integer ("0xFFFFFFFF" is -1);
//   - "Infinity", "+Infinity", "-Infinity": the infinities (case-sensitive, nothing else);
//   - the decimal form [sign] digits [. digits] [e|E|d|D [sign] digits], with at least one
//     digit before or after the point, read as the nearest double (beyond the double range
//     an infinity); an exponent letter without digits is not part of the number;
//   - anything else, and anything but white space after the number, is NaN.
// So "inf", "nan", "-0x10", "12px" and "1e" are NaN, where the C library would read a number.
#pragma once

#include <cstdint>

// The NaN the conversion gives: the bit pattern 0x7FFFFFFFFFFFFFFF.
double JS_NaN();

// U+0009-U+000D, U+0020, U+00A0, U+2028, and above U+00A0 every code point of the Unicode
// general categories Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co.
bool JS_IsWhiteSpace(uint32_t codePoint);

// The number the text spells by the grammar above; a null text is +0.
double JS_TextToNumber(const char* text);

// The C library's strtod in the C locale (the decimal point never follows the user's locale);
// errno as strtod sets it.
double JS_StrtodC(const char* text, char** end);
