// The instance variables' hooks, state and registration order.
#include "world/Variable_Instance_BuiltIn.h"
#include "world/World_Hooks.h"

#include "core/Core_Hooks.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_Tables.h"

namespace {

// Fixes the order in which the instance variables get their ids and holds the one record of values
// that other parts of the frame write for them. BuiltinVars_InstallRegistrars has to run before
// the variable table is built, as it supplies the two registrars; BuiltinVars_RegisterInstance
// then walks the name list and takes the accessors from four theme tables.
InstanceVariableState s_instanceState;

// The registration order; the theme tables hold the accessors.
// clang-format off
const char* const kInstanceOrder[] = {
    "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed",
    "friction", "gravity", "gravity_direction", "object_index", "id", "alarm", "solid", "visible",
    "persistent", "depth", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index",
    "image_index", "image_single", "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
    "sprite_yoffset", "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend",
    "image_speed", "mask_index", "path_index", "path_position", "path_positionprevious", "path_speed",
    "path_scale", "path_orientation", "path_endaction", "timeline_index", "timeline_position",
    "timeline_speed", "timeline_running", "timeline_loop", "async_load", "event_data", "phy_rotation",
    "phy_position_x", "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x",
    "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y", "phy_angular_damping", "phy_linear_damping",
    "phy_bullet", "phy_fixed_rotation", "phy_active", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y",
    "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious",
    "phy_position_yprevious", "phy_collision_points", "phy_collision_x", "phy_collision_y",
    "phy_col_normal_x", "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled", "layer",
};
// clang-format on

} // namespace

InstanceVariableState& Variable_InstanceState() {
    return s_instanceState;
}

CInstance* Variable_AsInstance(ZOObjectBase* object) {
    // The kind test is what makes the cast below valid, since static_cast checks nothing at run
    // time.
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE) return nullptr;
    return static_cast<CInstance*>(object);
}

void BuiltinVars_RegisterInstance() {
    const BuiltInVariableTable tables[] = {VariableInstance_MotionTable(), VariableInstance_SpriteTable(),
                                           VariableInstance_PathTable(), VariableInstance_PhysicsTable()};
    // Ids follow the name list, not the order of the tables. A new variable needs both a name
    // there and a table entry, and a name put in the middle shifts the ids after it.
    BuiltIn_RegisterInOrder(kInstanceOrder, static_cast<int32_t>(sizeof kInstanceOrder / sizeof kInstanceOrder[0]),
                            tables, static_cast<int32_t>(sizeof tables / sizeof tables[0]));
}

void BuiltinVars_InstallRegistrars() {
    // Works on a copy of the installed hooks and puts it back, so that hooks set earlier by others
    // are kept.
    CoreHooks core = Core_Hooks();
    core.variables.registerInstanceVariables = &BuiltinVars_RegisterInstance;
    core.variables.registerGlobalVariables = &BuiltinVars_RegisterGlobal;
    Core_SetHooks(core);
}
