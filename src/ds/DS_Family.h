// The built-ins every data-structure kind shares: ds_set_precision and ds_exists. Each kind's
// own names are in its *_Builtins.cpp file; the family's order table stands with the other
// families' tables in builtins/.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList DsShared_Builtins();
