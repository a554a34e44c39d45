// The buffer_ built-ins: thin wrappers that read their arguments through the argument
// getters, call the buffer table and the buffer object, and set the result.
#pragma once

#include "core/Function_Table.h"

// The implementation list of the buffer built-ins.
BuiltinImplList Buffer_Builtins();

// Installs the runtime core's base64 routines into the buffer objects; the start-up runs it
// before the buffer family registers.
void Buffer_InstallRuntimeServices();
