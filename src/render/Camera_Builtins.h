// The camera built-ins and the view_get_ / view_set_ built-ins of the Camera family.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList Camera_Builtins();
