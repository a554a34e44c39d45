// Built-ins the interpreter module provides.
#pragma once

#include "core/Function_Table.h"

// debug_get_callstack: () -> an array with one row holding one string per stack-trace frame,
// innermost first: the frame's name, followed by ":" and its line plus 1 when it has a line.
// With no frame the row holds the number 0.
void F_DebugGetCallstack(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

BuiltinImplList VM_Builtins();
