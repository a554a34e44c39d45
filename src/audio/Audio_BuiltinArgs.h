// What every audio built-in file shares: argument reading by position through the shared
// getters, number results, and the "-noaudio" guard that makes a built-in return at once
// without touching its result.
#pragma once

#include "audio/Audio_Main.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"

namespace audio_builtins {

inline int32_t I(const RValue* args, int i) {
    return ZOGetInt32(args, i);
}
inline double D(const RValue* args, int i) {
    return ZOGetReal(args, i);
}
inline float F(const RValue* args, int i) {
    return ZOGetFloat(args, i);
}
inline void SetNumber(RValue& result, double value) {
    RValue_SetReal(result, value);
}
inline void SetBool(RValue& result, bool value) {
    RValue_SetReal(result, value ? 1 : 0);
}

// Runs the built-in unless "-noaudio" is set.
template <TRoutine Routine>
BUILTIN_ROUTINE(Guarded) {
    if (!Audio_NoAudio()) Routine(result, self, other, argc, args);
}

} // namespace audio_builtins
