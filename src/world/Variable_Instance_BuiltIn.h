// Built-in instance variables: the variables that belong to the instance the code runs for
// (position and motion, alarms, flags, depth, bounding box, sprite and image, path, timeline,
// physics body, layer). They are registered first, in a fixed order, so their ids are the
// lowest of the built-in variable table.
//
// Getters and setters work on the CInstance the code runs for; an object that is not an
// instance has none of these variables (getters answer undefined and false, setters false).
// What other subsystems keep is reached through hooks they install:
// - the collision code recomputes a dirty bounding box before a bbox_ read;
// - the layer code is told of depth changes and moves instances between layers;
// - the physics world answers the phy_ variables.
// The few values that other parts of the frame keep (the asynchronous event's map, the event
// data map, the device's anti-aliasing levels, the frame time) are fields of one state
// record those parts write.
#pragma once

#include "core/Value_RValue.h"
#include "world/World_Hooks.h"

#include <cstdint>

class CInstance;
class ZOObjectBase;

// The physics variables in registration order; the physics world answers for them.
enum class PhysicsVariable : int32_t {
    Rotation,
    PositionX,
    PositionY,
    AngularVelocity,
    LinearVelocityX,
    LinearVelocityY,
    SpeedX,
    SpeedY,
    AngularDamping,
    LinearDamping,
    Bullet,
    FixedRotation,
    Active,
    Mass,
    Inertia,
    ComX,
    ComY,
    Speed,
    Dynamic,
    Kinematic,
    Sleeping,
    PositionXPrevious,
    PositionYPrevious,
    CollisionPoints,
    CollisionX,
    CollisionY,
    ColNormalX,
    ColNormalY,
};

// Values kept by other parts of the frame and read by the variables.
struct InstanceVariableState {
    int32_t async_load = -1; // result map of the asynchronous event being performed
    int32_t event_data = -1; // data map the event being performed carries
    int32_t display_aa = 0;  // anti-aliasing levels the device offers, as bit flags
    int64_t delta_time = 0;  // microseconds between the last two frames
};

InstanceVariableState& Variable_InstanceState();

// The instance behind an object base, or null when it is not an instance.
CInstance* Variable_AsInstance(ZOObjectBase* object);

// Registers the instance variables in their fixed order (the first built-in variables).
void BuiltinVars_RegisterInstance();
// Installs both registrars in the built-in variable table.
void BuiltinVars_InstallRegistrars();
