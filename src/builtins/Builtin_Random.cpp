// The random-number built-ins, over the runner's one WELL512 generator (Support_Random).
// random and random_range draw one output, irandom and irandom_range two (a 63-bit draw),
// choose one; randomize seeds from the clock.
#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_Math.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Support_Random.h"
#include "core/Support_Timer.h"

#include <algorithm>
#include <cmath>

namespace {
// The 63-bit draw: two outputs, the first the low word, with the top bit cleared.
uint64_t Draw63Bits() {
    const uint64_t low = Random_Next();
    const uint64_t high = Random_Next();
    return ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
}

// s * (r mod (s * v)) with s the sign of v (v != 0): from 0 toward v, v excluded. For
// v = INT64_MIN the modulus 2^63 leaves r as it is.
int64_t DrawToward(int64_t v) {
    const uint64_t r = Draw63Bits();
    const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    const auto drawn = static_cast<int64_t>(r % magnitude); // below 2^63
    return v < 0 ? -drawn : drawn;
}

BUILTIN_ROUTINE(F_Random) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const double n = ZOGetReal(args, 0);
    result.real = Random_Real(1.0) * n;
}

BUILTIN_ROUTINE(F_RandomRange) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const double a = ZOGetReal(args, 0);
    const double b = ZOGetReal(args, 1);
    result.real = Direct_random_range(a, b);
}

BUILTIN_ROUTINE(F_Irandom) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    const int64_t n = ZOGetInt64(args, 0);
    // n + 1 or n - 1, wrapping in 64 bits: never 0.
    const uint64_t u = static_cast<uint64_t>(n);
    const auto v = static_cast<int64_t>(n >= 0 ? u + 1 : u - 1);
    result.real = static_cast<double>(DrawToward(v));
}

// base + (r mod size) with the size counted without sign, so that ranges wider than 2^63
// stay within [base, top] and the full 64-bit range (size 2^64, which wraps to 0) takes r
// itself instead of dividing by zero.
BUILTIN_ROUTINE(F_IrandomRange) {
    RValue_SetReal(result, 0.0);
    if (argc < 2) return;
    const int64_t a = ZOGetInt64(args, 0);
    const int64_t b = ZOGetInt64(args, 1);
    const auto base = static_cast<uint64_t>(a >= b ? b : a);
    const auto top = static_cast<uint64_t>(a >= b ? a : b);
    const uint64_t size = top - base + 1;
    const uint64_t r = Draw63Bits();
    const uint64_t drawn = size != 0 ? r % size : r;
    result.real = static_cast<double>(static_cast<int64_t>(base + drawn));
}

BUILTIN_ROUTINE(F_RandomSetSeed) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    Random_SetSeed(ZOGetUint32(args, 0));
}

BUILTIN_ROUTINE(F_RandomGetSeed) {
    RValue_SetReal(result, Random_GetSeed());
}

BUILTIN_ROUTINE(F_RandomUseOldVersion) {
    RValue_SetReal(result, 0.0);
    if (argc < 1) return;
    Random_UseOldVersion(ZOGetInt32(args, 0) > 0);
}

// The seed mixes the microsecond clock with the raw reading the clock started from.
BUILTIN_ROUTINE(F_Randomize) {
    const auto t = static_cast<uint64_t>(Timing_Time() + Timing_StartReading());
    const auto lo = static_cast<uint32_t>(t);
    const auto hi = static_cast<uint32_t>(t >> 32);
    const uint32_t seed = (hi + lo) ^ static_cast<uint32_t>((t >> 16) & 0xFFFF) ^ (lo << 16);
    Random_SetSeed(seed);
    RValue_SetReal(result, seed);
}

// One output picks the argument: the drawn index through a float, floored, capped at n - 1.
BUILTIN_ROUTINE(F_Choose) {
    if (argc <= 0) {
        RValue_SetReal(result, 0.0);
        return;
    }
    const auto drawn = static_cast<float>(Random_Int(argc));
    const int index = std::min(static_cast<int>(std::floor(drawn)), argc - 1);
    RValue_Assign(result, args[index]);
}

const BuiltinImpl kRandomBuiltins[] = {
    {"random", F_Random},
    {"random_range", F_RandomRange},
    {"irandom", F_Irandom},
    {"irandom_range", F_IrandomRange},
    {"random_use_old_version", F_RandomUseOldVersion},
    {"random_set_seed", F_RandomSetSeed},
    {"random_get_seed", F_RandomGetSeed},
    {"randomize", F_Randomize},
    {"randomise", F_Randomize},
    {"choose", F_Choose},
};
} // namespace

double Direct_random_range(double a, double b) {
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    return low + Random_Real(1.0) * (high - low);
}

BuiltinImplList Random_Builtins() {
    return MakeBuiltinImplList(kRandomBuiltins);
}
