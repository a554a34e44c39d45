// The variable id space and the scope codes script code uses to name variables.
//
// A variable id below 10000 names a built-in variable (an index into the built-in variable
// table); 100000 + n names game-variable slot n, in the global object for globals and in each
// instance for instance variables. A scope code says whose variable is meant: the negative
// codes below, an object index (0..99999) or an instance id (100000 and above).
#pragma once

#include <cstdint>

constexpr int32_t VARIABLE_BUILTIN_LIMIT = 10000; // built-in ids are 0..9999
constexpr int32_t VARIABLE_SLOT_BASE = 100000;    // game variable id = 100000 + slot

constexpr int32_t SCOPE_SELF = -1;
constexpr int32_t SCOPE_OTHER = -2;
constexpr int32_t SCOPE_ALL = -3;
constexpr int32_t SCOPE_NOONE = -4;
constexpr int32_t SCOPE_GLOBAL = -5;
constexpr int32_t SCOPE_BUILTIN = -6; // global or self as the variable's flag byte says
constexpr int32_t SCOPE_LOCAL = -7;
constexpr int32_t SCOPE_STACKTOP = -9; // script-object scopes -8 .. -14
constexpr int32_t SCOPE_ARGUMENT = -11;
constexpr int32_t SCOPE_STATIC = -12;
constexpr int32_t SCOPE_INSTANCE_ID_BASE = 100000; // scopes from here on are instance ids

inline bool Variable_IsBuiltInId(int32_t id) {
    return id >= 0 && id < VARIABLE_BUILTIN_LIMIT;
}
inline bool Variable_IsGameId(int32_t id) {
    return id >= VARIABLE_SLOT_BASE;
}
// Slot of a game-variable id; negative for any other id.
inline int32_t Variable_SlotOf(int32_t id) {
    return id >= VARIABLE_SLOT_BASE ? id - VARIABLE_SLOT_BASE : -1;
}

// Set by a scoped read or a variable-list read that found no instance; cleared at the start of
// each. The interpreter and the compiled-code support turn it into their messages.
extern bool g_VariableInstanceNotFound;
