// Arrays in and out of built-ins: the one-row array of reals that matrix, state, light and
// transform built-ins return, and the first row of an array argument they read.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

// Frees the old result and makes it an array of one row holding the reals in order.
void RValue_SetRealArray(RValue& result, int32_t count, const double* reals);

// The values of the first row of an array argument and their count; null (count 0) when the
// value is not an array or has no rows. The values belong to the argument.
const RValue* Builtin_FirstRow(const RValue& value, int32_t* length);
