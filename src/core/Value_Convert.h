// Conversions of values to plain numbers, kind names and three-way comparison.
//
// Conversions report wrong kinds through Error_Runtime and then give their stated
// default (0). Converting an array converts its element [0]; the array variable then
// owns its own block and an empty array gains the element [0], the number 0.
//
// Double to integer truncation follows the x86 instructions the game's numbers were
// tuned on: towards zero, and NaN or a value outside the target range gives the
// lowest integer (0x80000000 / 0x8000000000000000). Never undefined behaviour.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

inline int32_t RValue_TruncateInt32(double number) {
    if (!(number > -2147483649.0 && number < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(number);
}
inline int64_t RValue_TruncateInt64(double number) {
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(number);
}

double RValue_AsReal(RValue& value);
intptr_t RValue_AsPtr(RValue& value);
int64_t RValue_AsInt64(RValue& value);
int32_t RValue_AsInt32(RValue& value);
// RValue_AsInt32 (value) > 0: 0.9 is false.
bool RValue_AsBool(RValue& value);

// The same conversions for a value that must not change: an array gives its element
// [0] converted (0 when there is none) without being touched. The operators use these
// on their right operands, whose copies the conversion could change only in vain.
double RValue_ReadReal(const RValue& value);
int64_t RValue_ReadInt64(const RValue& value);
int32_t RValue_ReadInt32(const RValue& value);
intptr_t RValue_ReadPtr(const RValue& value);

// "number", "string", ... "iterator" for kinds 0 to 14; "unknown" otherwise.
const char* RValue_KindName(const RValue& value);
const char* RValue_KindName(uint32_t kindWord);

// The program-wide comparison epsilon (1e-10 at start; math_set_epsilon sets it).
extern double g_MathEpsilon;

// -1, 0 (equal) or 1.
int RValue_Compare(const RValue& a, const RValue& b, double epsilon);
inline int RValue_Compare(const RValue& a, const RValue& b) {
    return RValue_Compare(a, b, g_MathEpsilon);
}

// Explicit conversions for hand-written game code; numbers take the inline path.
inline double as_real(const RValue& value) {
    return (value.kind & KIND_MASK) == VALUE_REAL ? value.real : RValue_ReadReal(value);
}
inline int32_t as_int32(const RValue& value) {
    return value.kind == VALUE_INT32 ? value.i32 : RValue_ReadInt32(value);
}
inline int64_t as_int64(const RValue& value) {
    return value.kind == VALUE_INT64 ? value.i64 : RValue_ReadInt64(value);
}
inline bool as_bool(const RValue& value) {
    return as_int32(value) > 0;
}
