// Joint records: the library joint a script names by id, with what the library does not keep in
// the script's terms. Ids come from one counter for the process (the first is 1, none is reused).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

// Joint kinds as scripts and the values table know them (the library's codes, rope 10).
enum PhysicsJointKind : int32_t {
    PHYSICS_JOINT_REVOLUTE = 1,
    PHYSICS_JOINT_PRISMATIC = 2,
    PHYSICS_JOINT_DISTANCE = 3,
    PHYSICS_JOINT_PULLEY = 4,
    PHYSICS_JOINT_GEAR = 6,
    PHYSICS_JOINT_WHEEL = 7,
    PHYSICS_JOINT_WELD = 8,
    PHYSICS_JOINT_FRICTION = 9,
    PHYSICS_JOINT_ROPE = 10,
};

// The value codes of physics_joint_get_value and _set_value (19 to 24 have no constant name).
enum PhysicsJointValue : int32_t {
    PHYSICS_JOINT_ANCHOR_1_X = 0,
    PHYSICS_JOINT_ANCHOR_1_Y = 1,
    PHYSICS_JOINT_ANCHOR_2_X = 2,
    PHYSICS_JOINT_ANCHOR_2_Y = 3,
    PHYSICS_JOINT_REACTION_FORCE_X = 4,
    PHYSICS_JOINT_REACTION_FORCE_Y = 5,
    PHYSICS_JOINT_REACTION_TORQUE = 6,
    PHYSICS_JOINT_MOTOR_SPEED = 7,
    PHYSICS_JOINT_ANGLE = 8,
    PHYSICS_JOINT_MOTOR_TORQUE = 9,
    PHYSICS_JOINT_MAX_MOTOR_TORQUE = 10,
    PHYSICS_JOINT_TRANSLATION = 11,
    PHYSICS_JOINT_SPEED = 12,
    PHYSICS_JOINT_MOTOR_FORCE = 13,
    PHYSICS_JOINT_MAX_MOTOR_FORCE = 14,
    PHYSICS_JOINT_LENGTH_1 = 15,
    PHYSICS_JOINT_LENGTH_2 = 16,
    PHYSICS_JOINT_DAMPING_RATIO = 17,
    PHYSICS_JOINT_FREQUENCY = 18,
    PHYSICS_JOINT_LOWER_ANGLE = 19,
    PHYSICS_JOINT_UPPER_ANGLE = 20,
    PHYSICS_JOINT_LIMIT_ENABLED = 21,
    PHYSICS_JOINT_MAX_LENGTH = 22,
    PHYSICS_JOINT_MAX_TORQUE = 23,
    PHYSICS_JOINT_MAX_FORCE = 24,
};

struct CPhysicsJoint {
    CPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    PhysicsJointKind kind = PHYSICS_JOINT_DISTANCE;
    // What the script gave where the library keeps something else: a spring's frequency and
    // damping ratio (the library keeps stiffness and damping), and a revolute joint's limits in
    // radians (the library keeps them ordered).
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
    float lowerAngle = 0.0f;
    float upperAngle = 0.0f;
};

// Creates the library joint in the world and files its record under the next id; null when the
// library was not asked (the definition joins a body to itself).
CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind);
CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);
// Destroys the library joint through the world and drops the record.
bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id);
// Drops a record without touching the library (its joint is gone or going).
void PhysicsJoint_Forget(const b2Joint* joint);
// Drops every record of a world's joints without touching the library (the world is going).
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world);
void PhysicsJoint_EnableMotor(CPhysicsJoint* record, bool on);
float PhysicsJoint_GetValue(const CPhysicsJoint* record, int32_t code);
void PhysicsJoint_SetValue(CPhysicsJoint* record, int32_t code, float value);
// Every record dropped (process exit); library joints are not touched.
void PhysicsJointHash_DeleteAll();
int32_t PhysicsJoint_Count();
