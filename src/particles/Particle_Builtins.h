// The particle built-ins (part_type_, part_system_, part_particles_, part_emitter_ and the three
// effect functions): each reads its arguments by position through the argument getters and calls
// one particle operation. A call with fewer arguments than a built-in reads does nothing.
#pragma once

#include "core/Function_Table.h"

// Every particle built-in by name, the three layer-only part_system_ names included.
BuiltinImplList Particle_Builtins();
