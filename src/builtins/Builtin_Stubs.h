// The two stub families of this platform: the Windows 8 store-app built-ins and the local push
// notifications. They exist so that games written for other platforms find every name; none of
// them does any work here.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList Win8_Builtins();
BuiltinImplList Push_Builtins();

// The one function of every Windows 8 name: the number 0 and one line on the debug console.
BUILTIN_ROUTINE(Builtin_Windows8Stub);
