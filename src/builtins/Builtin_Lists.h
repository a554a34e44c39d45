// Every implementation list of the runner: the {name, function} tables that the subsystems
// owning built-ins hand out. The family order tables take their functions from these by name.
#pragma once

#include "builtins/Builtin_Register.h"

#include <span>

std::span<const BuiltinImplList> Builtin_ImplementationLists();
// A binder over those lists, made once.
const BuiltinBinder& Builtin_RunnerBinder();
