// The numeric conversions of script-object mode: ToNumber (with the numeric text grammar of
// Value_TextToNumber.h), ToUint32, ToInt32, ToInteger and ToUint16. Codes as the other
// conversions: 0 done, 1 an object gave no primitive (nothing thrown yet), 2 an exception travels.
#pragma once

#include "core/Value_RValue.h"

// The result becomes a number (kind 0) when the code is 0. Numbers and bools as they are, int32
// and int64 by value, null +0, undefined NaN, strings by the grammar, objects through their
// number-hinted primitive. Other kinds (arrays, pointers, vectors ...) give NaN.
int F_JS_ToNumber(RValue& out, const RValue& value);
// NaN, infinities and zeros give +0; otherwise the number truncated into 64 bits (magnitudes of
// 2^63 and more give 0) and its low 32 bits, unsigned or signed. With a code other than 0 the
// result is untouched.
int JS_ToUint32(RValue& out, const RValue& value);
int JS_ToInt32(RValue& out, const RValue& value);
// NaN (and a failed conversion) 0; infinities and zeros as they are; else truncated.
double JS_ToInteger(const RValue& value);
// The low 16 bits, unsigned (NaN, infinities and zeros 0); the result is always a number.
void JS_ToUint16(RValue& out, const RValue& value);
// The argument getters' ToNumber for strings and objects: NaN when no number comes out.
double JS_ArgumentToNumber(const RValue& value);
