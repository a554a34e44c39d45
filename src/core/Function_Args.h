// Argument getters of built-in functions: one place for every "%s argument %d incorrect
// type" message.
//
// Each getter reads argument `index` (zero-based) of the argument array and converts it.
// A kind it does not accept is reported through Error_Runtime with the running built-in's
// name (g_pCurrentBuiltin), the one-based argument number and the kind's name; the getter
// then gives its stated default and the built-in goes on with it.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

// 32-bit integer or pointer word: numbers truncated towards zero; ptr, int32, int64: the
// low payload word. Default -1.
intptr_t ZOGetPtrOrInt(const RValue* args, int index);
// number > 0.5; int32, int64 > 0; bool != 0 (a NaN bool is true). Default false.
bool ZOGetBool(const RValue* args, int index);
// number and bool: NaN and infinities give 0, else truncated; string and object: through
// the script-object library's ToNumber; int32, int64: the low word. Default 0.
int32_t ZOGetInt32(const RValue* args, int index);
// A real number as ZOGetInt32 reads it: a non-finite one as 0, else truncated; outside 32 bits
// the lowest integer.
int32_t ZONumberToInt32(double number);
// As ZOGetInt32, the number truncated to 64 bits and its low 32 bits taken.
uint32_t ZOGetUint32(const RValue* args, int index);
// As ZOGetInt32 in 64 bits; int32 sign-extended.
int64_t ZOGetInt64(const RValue* args, int index);
// number and bool: NaN and infinities give 0; string and object: the ToNumber result as it
// is; int32 and int64 converted.
double ZOGetReal(const RValue* args, int index);
// As ZOGetReal for numbers and bools, rounded to float; strings are not accepted.
float ZOGetFloat(const RValue* args, int index);
// A real number as ZOGetFloat reads it: a non-finite one as 0, then in single precision.
float ZONumberToFloat(double number);
// A string's text (null for a null block); an object gives null without a message.
const char* ZOGetString(const RValue* args, int index);

// The script-object library's ToNumber for strings and objects (kinds 1 and 6). The
// default reads a string by the numeric text grammar (JS_TextToNumber, Value_TextToNumber.h:
// a string without a block is +0) and gives NaN for objects until that library installs
// its own conversion (core's hook `scriptObjects.toNumber`; null: this default).
using ArgumentToNumber = double (*)(const RValue& value);
double Function_DefaultToNumber(const RValue& value);
