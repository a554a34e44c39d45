// Arguments and array results of the 3D, GPU-state, matrix and light built-ins: the one-row
// array of reals they return, the first row of an array argument they read, and arguments read
// with a default when the caller passed fewer than the built-in takes (so no call reads past its
// arguments).
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

// Frees the old result and makes it an array of one row holding the reals in order.
void RValue_SetRealArray(RValue& result, int32_t count, const double* reals);

// The values of the first row of an array argument and their count; null (count 0) when the
// value is not an array or has no rows. The values belong to the argument.
const RValue* Builtin_FirstRow(const RValue& value, int32_t* length);

// Argument `index` through ZOGetFloat, ZOGetInt32, ZOGetBool or ZOGetPtrOrInt; one the caller did
// not pass reads as 0, false, or -1 (no texture).
float D3D_FloatArg(int argc, const RValue* args, int index);
int32_t D3D_IntArg(int argc, const RValue* args, int index);
bool D3D_BoolArg(int argc, const RValue* args, int index);
int64_t D3D_TextureArg(int argc, const RValue* args, int index);
