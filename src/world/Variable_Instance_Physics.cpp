// The phy_ variables: answered by the physics world through its hooks. Without them there is
// no body to read and every write is refused.
#include "world/Variable_Instance_Tables.h"

namespace {

// Each variable gets its own instantiation with the enumerator fixed at compile time, since the
// table's function signature has no room to say which variable is meant.
template <PhysicsVariable Which>
bool GetPhysics(ZOObjectBase* object, int32_t index, RValue& out) {
    CInstance* instance = Variable_AsInstance(object);
    // The hooks are looked up on every access, so a physics hook installed after the tables were
    // built still takes effect.
    const InstanceVariableHooks& hooks = World_Hooks().instanceVariables;
    // Both cases release whatever the result held and answer false, so a caller cannot mistake an
    // old value for a reading.
    if (instance == nullptr || hooks.physicsGet == nullptr) return BuiltIn_NoInstance(out);
    // The index is passed on as given, without the clamp that alarms get, so its range is for the
    // hook to judge. The hook's own true or false becomes the getter's answer.
    return hooks.physicsGet(instance, Which, index, out);
}

// The index is dropped, because the set hook has no parameter for it.
template <PhysicsVariable Which>
bool SetPhysics(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    const InstanceVariableHooks& hooks = World_Hooks().instanceVariables;
    if (instance == nullptr || hooks.physicsSet == nullptr) return false;
    // The value goes on unconverted, so the hook decides how to read a number or a flag from it.
    return hooks.physicsSet(instance, Which, value);
}

using P = PhysicsVariable;

// The rows down to phy_active can be written; from phy_mass on the setter is null. A row's name is
// tied to its enumerator only by being written beside it, so a new row needs the same
// PhysicsVariable in getter and setter.
const BuiltInVariableEntry kPhysicsEntries[] = {
    {"phy_rotation", &GetPhysics<P::Rotation>, &SetPhysics<P::Rotation>},
    {"phy_position_x", &GetPhysics<P::PositionX>, &SetPhysics<P::PositionX>},
    {"phy_position_y", &GetPhysics<P::PositionY>, &SetPhysics<P::PositionY>},
    {"phy_angular_velocity", &GetPhysics<P::AngularVelocity>, &SetPhysics<P::AngularVelocity>},
    {"phy_linear_velocity_x", &GetPhysics<P::LinearVelocityX>, &SetPhysics<P::LinearVelocityX>},
    {"phy_linear_velocity_y", &GetPhysics<P::LinearVelocityY>, &SetPhysics<P::LinearVelocityY>},
    {"phy_speed_x", &GetPhysics<P::SpeedX>, &SetPhysics<P::SpeedX>},
    {"phy_speed_y", &GetPhysics<P::SpeedY>, &SetPhysics<P::SpeedY>},
    {"phy_angular_damping", &GetPhysics<P::AngularDamping>, &SetPhysics<P::AngularDamping>},
    {"phy_linear_damping", &GetPhysics<P::LinearDamping>, &SetPhysics<P::LinearDamping>},
    {"phy_bullet", &GetPhysics<P::Bullet>, &SetPhysics<P::Bullet>},
    {"phy_fixed_rotation", &GetPhysics<P::FixedRotation>, &SetPhysics<P::FixedRotation>},
    {"phy_active", &GetPhysics<P::Active>, &SetPhysics<P::Active>},
    {"phy_mass", &GetPhysics<P::Mass>, nullptr},
    {"phy_inertia", &GetPhysics<P::Inertia>, nullptr},
    {"phy_com_x", &GetPhysics<P::ComX>, nullptr},
    {"phy_com_y", &GetPhysics<P::ComY>, nullptr},
    {"phy_speed", &GetPhysics<P::Speed>, nullptr},
    {"phy_dynamic", &GetPhysics<P::Dynamic>, nullptr},
    {"phy_kinematic", &GetPhysics<P::Kinematic>, nullptr},
    {"phy_sleeping", &GetPhysics<P::Sleeping>, nullptr},
    {"phy_position_xprevious", &GetPhysics<P::PositionXPrevious>, nullptr},
    {"phy_position_yprevious", &GetPhysics<P::PositionYPrevious>, nullptr},
    {"phy_collision_points", &GetPhysics<P::CollisionPoints>, nullptr},
    {"phy_collision_x", &GetPhysics<P::CollisionX>, nullptr},
    {"phy_collision_y", &GetPhysics<P::CollisionY>, nullptr},
    {"phy_col_normal_x", &GetPhysics<P::ColNormalX>, nullptr},
    {"phy_col_normal_y", &GetPhysics<P::ColNormalY>, nullptr},
};

} // namespace

// Builds the table from the static entries, without needing a physics world or installed hooks at
// that time.
BuiltInVariableTable VariableInstance_PhysicsTable() {
    return BuiltIn_Table(kPhysicsEntries);
}
