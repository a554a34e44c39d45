// The Misc family's variable built-ins: reading, writing and testing global and instance
// variables by name.
#pragma once

#include "core/Function_Table.h"

class ZOObjectBase;

BuiltinImplList Variable_Builtins();

// Whether the instance has a variable of that name with a value: a built-in variable read
// through its getter, a game variable of the instance name table, or an entry of the
// instance's own variable list.
bool Variable_InstanceHas(ZOObjectBase* instance, const char* name);
