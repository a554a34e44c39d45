// The Misc family's event and alarm built-ins: performing events on the calling instance,
// running the parent object's handler of the running event, and setting and reading alarms.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList Event_Builtins();
