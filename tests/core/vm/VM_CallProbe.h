// A built-in for the tests of argument counts: it writes down the count it received and every
// argument position it may read (its registered count, or the call's own count when that is
// more), so a test sees what a short call's missing positions hold.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_Model.h"

#include <algorithm>
#include <string>

namespace call_probe {

inline std::string& Seen() {
    static std::string seen;
    return seen;
}

inline std::string Describe(const RValue& value) {
    switch (RValue_Kind(value)) {
    case VALUE_UNDEFINED:
        return "undefined";
    case VALUE_REAL:
        return std::to_string(static_cast<long long>(value.real));
    case VALUE_STRING:
        return RValue_GetText(value) != nullptr ? RValue_GetText(value) : "<null>";
    default:
        return "kind " + std::to_string(RValue_Kind(value));
    }
}

// "argc=N [a0,a1,...]".
inline std::string Line(int argc, const RValue* args, int registered) {
    std::string line = "argc=" + std::to_string(argc) + " [";
    const int read = std::max(argc, registered);
    for (int i = 0; i < read; ++i) line += (i > 0 ? "," : "") + Describe(args[i]);
    return line + "]";
}

// The expected line of a call of `given` numbers 1, 2, ... to a built-in registered with
// `registered`: the numbers, then undefined up to the registered count.
inline std::string Expected(int given, int registered) {
    std::string line = "argc=" + std::to_string(given) + " [";
    const int read = std::max(given, registered);
    for (int i = 0; i < read; ++i) line += (i > 0 ? "," : "") + (i < given ? std::to_string(i + 1) : "undefined");
    return line + "]";
}

template <int Registered>
BUILTIN_ROUTINE(Probe) {
    Seen() = Line(argc, args, Registered);
    RValue_SetReal(result, argc);
}

} // namespace call_probe
