// The buffer_ built-ins: thin wrappers that read their arguments through the argument
// getters, call the buffer table and the buffer object, and set the result.
#pragma once

#include "core/Function_Table.h"

// The family of the buffer built-ins, in registration order (the function-id order).
FunctionFamily Buffer_BuiltinFamily();

// Registers the family on its own (start-up registers it through the master family list)
// and installs the runtime services buffers use (the base64 codecs). False when a name is
// already taken.
bool InitBufferFunctions();

// Installs the runtime core's base64 routines into the buffer objects.
void Buffer_InstallRuntimeServices();
