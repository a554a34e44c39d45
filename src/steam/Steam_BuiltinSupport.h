// What the steam_* built-ins share: the off-value check and argument reading.
#pragma once

#include "core/Function_Args.h"
#include "core/Value_RValue.h"

#include <cstdint>

// The answer of a built-in while Steam is off.
enum class SteamOff : uint8_t {
    MinusOne,      // the number -1
    Zero,          // the number 0
    Empty,         // the empty string
    Int64MinusOne, // the 64-bit integer -1
    Untouched,     // the result as the call prepared it
};

// The interfaces a built-in calls.
enum SteamNeeds : uint32_t {
    STEAM_NEEDS_NOTHING = 0,
    STEAM_NEEDS_USER = 1u << 0,
    STEAM_NEEDS_FRIENDS = 1u << 1,
    STEAM_NEEDS_UTILS = 1u << 2,
    STEAM_NEEDS_USER_STATS = 1u << 3,
    STEAM_NEEDS_APPS = 1u << 4,
    STEAM_NEEDS_REMOTE_STORAGE = 1u << 5,
    STEAM_NEEDS_SCREENSHOTS = 1u << 6,
    STEAM_NEEDS_UGC = 1u << 7,
};

// True when Steam is on and every needed interface is there; otherwise the result takes the
// off value and the answer is false.
bool SteamBuiltin_On(RValue& result, SteamOff off, uint32_t needs);

// The arguments of a call; an argument past the count reads as 0 or "".
struct SteamArgs {
    int argc;
    RValue* args;

    int32_t Int(int index) const { return index < argc ? ZOGetInt32(args, index) : 0; }
    int64_t Int64(int index) const { return index < argc ? ZOGetInt64(args, index) : 0; }
    double Real(int index) const { return index < argc ? ZOGetReal(args, index) : 0.0; }
    bool Bool(int index) const { return index < argc && ZOGetBool(args, index); }
    // An integer tested for non-zero.
    bool NonZero(int index) const { return Int(index) != 0; }
    // Never null.
    const char* Text(int index) const {
        const char* text = index < argc ? ZOGetString(args, index) : nullptr;
        return text != nullptr ? text : "";
    }
};

inline void SteamBuiltin_SetInt64(RValue& result, int64_t value) {
    RValue_Free(result);
    result = make_int64(value);
}
