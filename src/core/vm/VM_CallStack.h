// debug_get_callstack, the runtime core's built-in of the Misc family.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList CallStack_Builtins();
