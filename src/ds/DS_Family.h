// The data-structure built-ins as one family (130 names): ds_set_precision and ds_exists, then
// the stack, queue, list, map (with the secure-file names after them), priority and grid names.
#pragma once

#include "core/Function_Table.h"

FunctionFamily DS_BuiltinFamily();

// Registers the family on its own (start-up registers it through the master family list).
// False when a name is already taken.
bool InitDSFunctions();
