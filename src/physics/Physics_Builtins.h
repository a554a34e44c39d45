// The physics built-ins by name (physics_world_, physics_fixture_, bodies, joints and
// physics_particle_); the Physics family's order table registers them.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList PhysicsWorld_Builtins();
BuiltinImplList PhysicsJoint_Builtins();
BuiltinImplList PhysicsParticle_Builtins();
