// The script compiler's internal functions: object literals, typeof, new, instanceof, delete,
// for-in, throw and try/catch/finally reach the library through built-ins whose names are
// wrapped in "@@" (registered by the script-internals family), plus three test-failure names.
//
// Every hook reads only the arguments it is given (a missing one counts as unset, never read
// from the stack beyond them). Hooks that need script objects end with a runtime error naming
// themselves when the game file's header leaves script-object mode off.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>
#include <span>

// One hook: its name, the argument count it is registered with, and its function.
struct JS_Hook {
    const char* name;
    int32_t argCount;
    TRoutine function;
};

// Every hook in registration order: the one list of their names, from which the script-internals
// family takes its rows (each registered with flag 1 in every mode).
std::span<const JS_Hook> JS_Hooks();

// The implementation list of the hooks (bound by name into the family table).
BuiltinImplList JS_Internals_Builtins();
