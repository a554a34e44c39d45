// The text of numbers: the shortest decimal digits that read back to the same double (or a
// given number of significant digits), laid out in plain or exponent form; digits in a radix
// from 2 to 36; the value of a digit character.
//
// Layout of the digits d1..dk with the decimal point after position n (value 0.d1..dk x 10^n):
// exponent form when n <= -6 or n > k + 20 (d1, then "." and the other digits when k > 1, "e",
// the sign of n - 1 and its magnitude); "0." and -n zeros before the digits when n <= 0; else the
// digits with "." after the n-th when more follow, and n - k zeros when n > k.
#pragma once

#include <cstdint>

// Writes the text of *value into the buffer; the end of the text (its terminating zero), or null
// when the buffer is too small. A digit count of 0 or less asks for the shortest digits, a
// positive count for that many significant digits (rounded to nearest, trailing zeros dropped).
char* JS_DoubleToText(char* buffer, const double* value, int32_t digitCount, int32_t bufferSize);
// Lays out the digits [digits, digitsEnd) with the point position n and the sign.
char* JS_LayoutDigits(char* buffer, const char* digits, const char* digitsEnd, int32_t n, bool negative,
                      int32_t bufferSize);
// The digits of a non-negative whole value in the radix, most significant first, zero-terminated
// (at least one digit; at most outSize - 1 of them, the most significant kept). Gives the count.
int32_t JS_IntegerDigits(double value, int32_t radix, char* out, int32_t outSize);
// The digits of a fraction between 0 and 1 in the radix, zero-terminated; at most `limit` digits
// (a fraction need not end in radixes that are not powers of two). Nothing but the zero byte when
// the value is not above 0. Gives the count.
int32_t JS_FractionDigits(double value, int32_t radix, char* out, int32_t limit);
// The index below the radix whose lower- or upper-case digit is the character, or -1.
int32_t JS_DigitValue(int32_t character, int32_t radix);
bool JS_IsRadixDigit(int32_t character, int32_t radix);
