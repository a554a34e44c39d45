// The script compiler's internal functions: object literals, typeof, new, instanceof, delete,
// for-in, throw and try/catch/finally reach the library through built-ins whose names are
// wrapped in "@@" (registered by the script-internals family), plus three test-failure names.
//
// Every internal function reads only the arguments it is given (a missing one counts as unset, never read
// from the stack beyond them). Those that need script objects end with a runtime error naming
// themselves when the game file's header leaves script-object mode off.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>
#include <span>

// One internal function: its name, the argument count it is registered with, and its function.
struct JS_InternalFunction {
    const char* name;
    int32_t argCount;
    TRoutine function;
};

// Every internal function in registration order: the one list of their names, from which the script-internals
// family takes its rows (each registered with flag 1 in every mode).
std::span<const JS_InternalFunction> JS_InternalFunctions();

// The implementation list of the internal functions (bound by name into the family table).
BuiltinImplList JS_Internals_Builtins();
