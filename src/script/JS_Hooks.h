// The script compiler's internal functions: object literals, typeof, new, instanceof, delete,
// for-in, throw and try/catch/finally reach the library through built-ins whose names are
// wrapped in "@@" (registered by the script-internals family), plus three test-failure names.
//
// Every hook reads only the arguments it is given (a missing one counts as unset, never read
// from the stack beyond them). Hooks that need script objects end with a runtime error naming
// themselves when the game file's header leaves script-object mode off.
#pragma once

#include "core/Function_Table.h"

// The implementation list of the hooks (bound by name into the family table).
BuiltinImplList JS_Internals_Builtins();
