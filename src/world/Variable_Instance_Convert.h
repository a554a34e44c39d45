// The conversions every built-in variable accessor shares: how a written value becomes a
// number, an integer field, a flag or a 32-bit float, and how an array index is clamped.
//
// Written values follow one rule: a number is taken as it stands, any other kind goes through
// the value conversion (which reports the kinds that have no number). Integer fields take the
// value rounded to the nearest integer with ties to even; flags are set when that rounded
// value is at least 1.
#pragma once

#include "core/Value_Convert.h"
#include "core/Value_RValue.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

// The number of a written value.
inline double BuiltIn_Number(const RValue& value) {
    return (value.kind & KIND_MASK) == VALUE_REAL ? value.real : RValue_ReadReal(value);
}

// Nearest integer, ties to even; NaN and values outside the 32-bit range give INT32_MIN,
// as the processor's conversion does.
inline int32_t BuiltIn_Round(double number) {
    return RValue_TruncateInt32(std::nearbyint(number));
}

// The number narrowed to 32 bits, then rounded.
inline int32_t BuiltIn_RoundNarrowed(double number) {
    return BuiltIn_Round(static_cast<double>(static_cast<float>(number)));
}

// A flag written by a plain setter: set when the rounded value is at least 1.
inline bool BuiltIn_Flag(double number) {
    return BuiltIn_Round(number) > 0;
}

// The rule of solid, visible and persistent: set when the rounded, narrowed value is not 0.
inline bool BuiltIn_InstanceFlag(double number) {
    return BuiltIn_RoundNarrowed(number) != 0;
}

// An index outside 0..count-1 (the no-index mark included) selects element 0.
inline int32_t BuiltIn_ClampIndex(int32_t index, int32_t count) {
    return index >= 0 && index < count ? index : 0;
}

// ---- registration ---------------------------------------------------------------------

#include "core/Variable_BuiltIn.h"

// A variable's accessors, kept by the file of its theme.
struct BuiltInVariableEntry {
    const char* name;
    BuiltInGetter getter;
    BuiltInSetter setter; // null: read-only
};
struct BuiltInVariableTable {
    const BuiltInVariableEntry* entries;
    int32_t count;
};

template <int32_t N>
constexpr BuiltInVariableTable BuiltIn_Table(const BuiltInVariableEntry (&entries)[N]) {
    return BuiltInVariableTable{entries, N};
}

// Registers `names` in their order, each with the accessors of the theme table that has it.
// A name no table has is an internal fault: it is logged and registered without accessors
// so that the ids of the names after it stay where they belong.
void BuiltIn_RegisterInOrder(const char* const* names, int32_t nameCount, const BuiltInVariableTable* tables,
                             int32_t tableCount);
