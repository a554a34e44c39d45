// The Misc family's game-speed and debug built-ins, and the Game family's sleep.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList Debug_Builtins();
BuiltinImplList Sleep_Builtins();
