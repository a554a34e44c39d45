// The gamepad family's built-ins (gamepad_is_supported .. gamepad_set_colour, in registration
// order) as an implementation list.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList Gamepad_Builtins();
