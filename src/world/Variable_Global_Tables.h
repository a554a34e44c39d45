// The per-theme accessor tables of the global built-in variables (their order is kept by the
// registration list in Variable_Global_BuiltIn.cpp).
#pragma once

#include "world/Variable_Instance_Convert.h"

BuiltInVariableTable VariableGlobal_ArgumentTable();
BuiltInVariableTable VariableGlobal_RoomTable();
BuiltInVariableTable VariableGlobal_BackgroundTable();
BuiltInVariableTable VariableGlobal_GameTable();
BuiltInVariableTable VariableGlobal_InputTable();
