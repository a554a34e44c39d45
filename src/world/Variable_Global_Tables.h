// The per-theme accessor tables of the global built-in variables (their order is kept by the
// registration list in Variable_Global_BuiltIn.cpp).
#pragma once

#include "world/Variable_Instance_Convert.h"

BuiltInVariableTable VariableGlobal_ArgumentTable();
// Marks argument0 .. argument15, once registered, as readers of the argument frame.
void VariableGlobal_MarkArguments();
BuiltInVariableTable VariableGlobal_RoomTable();
BuiltInVariableTable VariableGlobal_BackgroundTable();
BuiltInVariableTable VariableGlobal_GameTable();
BuiltInVariableTable VariableGlobal_InputTable();
