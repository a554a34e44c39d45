// Small routines the runner shares: a UTF-16 to byte-text copy, the floating-point
// remainders, a platform query and a message builder.
#pragma once

// A new memory-manager text of the same length holding the low byte of each UTF-16 unit;
// null for a null text. The caller frees it with MEM_FREE.
char* Common_WideToNarrow(const char16_t* wide);

// The floating-point remainder of a / b (fmod: the sign of a, NaN for a zero divisor or an
// infinite a), rounded to float.
float Math_FloatMod(float a, float b);

// The remainder of floored division, a - floor(a / b) x b (in [0, b) for a finite a), when b is
// above 0; a itself for any other b (0, negative or NaN).
float Math_FloorMod(float a, float b);
double Math_FloorMod(double a, double b);

// False here: buffer and vertex data need no per-element conversion on this platform.
bool Platform_NeedsDataConversion();

// The message followed by n in decimal, in a program-wide 512-byte buffer that stays valid
// until the next call; a longer result is cut to fit. A null message counts as empty.
const char* Message_WithNumber(const char* message, int n);
