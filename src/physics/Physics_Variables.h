// The accessors of the phy_ instance variables (Variable_Instance_BuiltIn.h calls them through its
// physics hooks).
#pragma once

#include "core/Value_RValue.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <cstdint>

class CInstance;

bool Physics_GetVariable(CInstance* instance, PhysicsVariable which, int32_t index, RValue& out);
bool Physics_SetVariable(CInstance* instance, PhysicsVariable which, const RValue& value);
