// The data-structure built-ins as one family: ds_set_precision and ds_exists, then the stack,
// queue, list, map (with the secure-file names), priority and grid names, in that order.
#pragma once

#include "core/Function_Table.h"

FunctionFamily DS_BuiltinFamily();

// Registers the family on its own (start-up registers it through the master family list).
// False when a name is already taken.
bool InitDSFunctions();
