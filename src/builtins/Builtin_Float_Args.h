// Reading the single-precision arguments of the vector and geometry built-ins.
#pragma once

#include "core/Function_Args.h"

// Reads `count` float arguments into `out`; false (nothing read) when the call has fewer.
inline bool ReadFloatArgs(int argc, const RValue* args, int count, float* out) {
    if (argc < count) return false;
    for (int i = 0; i < count; ++i) out[i] = ZOGetFloat(args, i);
    return true;
}
