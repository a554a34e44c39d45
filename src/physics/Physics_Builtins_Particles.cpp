// The physics_particle_ built-ins. Every one needs the current room's world and reports its own
// name, "() " and the no-world text without one; value-returning ones answer -1 then.
#include "physics/Physics_Builtins.h"

#include "core/Function_Table.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_List.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Adapter.h"
#include "physics/Physics_BuiltinArgs.h"
#include "physics/Physics_Units.h"

#include <cmath>
#include <vector>

namespace physics_builtins_particles {

using namespace physics_args;

// The world, or null after "<name>() The current room does not have a physics world representation".
CPhysicsWorld* WorldFor(const char* name) {
    // Callers stop on null without a message of their own, since the report has been made here.
    CPhysicsWorld* world = World();
    if (world == nullptr) ReportFormat("%s() %s", name, kNoWorld);
    return world;
}

// A built-in whose result starts at -1 when `returns`; `act` runs with the world.
template <typename Act>
void Member(const char* name, bool returns, RValue& result, int argc, RValue* args, Act&& act) {
    // The -1 goes in before both checks, so it covers refused arguments as well as a missing
    // world. With `returns` false the result is not touched at all.
    if (returns) RValue_SetReal(result, -1);
    // Arguments are checked before the world, so a call that fails on both reports only the
    // argument. The getters inside `act` rely on this having passed.
    if (!Finite(argc, args)) return;
    // `act` runs at most once and before Member returns, which is what lets the lambdas below
    // capture the arguments and the result by reference.
    if (CPhysicsWorld* world = WorldFor(name)) act(*world);
}

// Null comes after the report. The lambdas call this inside Member, so with no world the buffer is
// never looked up and only the world is reported.
IBuffer* BufferArg(int argc, RValue* args, int i) {
    IBuffer* buffer = Buffer_Get(Int(args, argc, i));
    if (buffer == nullptr) Report("Illegal Buffer Index");
    return buffer;
}

// The world's return value replaces the -1. The position of each argument decides its conversion:
// 0 is unsigned, 5 and 7 are integers and the rest are floats.
BUILTIN_ROUTINE(F_Create) {
    Member("physics_particle_create", true, result, argc, args, [&](CPhysicsWorld& w) {
        RValue_SetReal(result, w.CreateParticle(Uint(args, argc, 0), Real(args, argc, 1), Real(args, argc, 2),
                                                Real(args, argc, 3), Real(args, argc, 4), Int(args, argc, 5),
                                                Real(args, argc, 6), Int(args, argc, 7)));
    });
}

// The number is handed on without a lookup here, so an unknown particle is for the world to deal
// with.
BUILTIN_ROUTINE(F_Delete) {
    Member("physics_particle_delete", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.DeleteParticle(Int(args, argc, 0)); });
}

// The three numbers go to the world as the script gave them; no scale is applied at this level.
BUILTIN_ROUTINE(F_DeleteCircle) {
    Member("physics_particle_delete_region_circle", false, result, argc, args, [&](CPhysicsWorld& w) {
        w.DeleteParticlesInCircle(Real(args, argc, 0), Real(args, argc, 1), Real(args, argc, 2));
    });
}

// Takes four numbers in the order the script gives them; they are not sorted or scaled here.
BUILTIN_ROUTINE(F_DeleteBox) {
    Member("physics_particle_delete_region_box", false, result, argc, args, [&](CPhysicsWorld& w) {
        w.DeleteParticlesInBox(Real(args, argc, 0), Real(args, argc, 1), Real(args, argc, 2), Real(args, argc, 3));
    });
}

// The polygon comes from a script list holding x and y in turn. It is copied into a flat float
// array because the world takes a pointer and a point count, not a list.
BUILTIN_ROUTINE(F_DeletePoly) {
    Member("physics_particle_delete_region_poly", false, result, argc, args, [&](CPhysicsWorld& w) {
        CDS_List* list = DS_ListTable().Get(Int(args, argc, 0));
        if (list == nullptr) return Report("Data structure with index does not exist.");
        const int32_t size = list->Size();
        // An empty list is accepted silently: nothing is deleted and nothing is reported.
        if (size < 1) return;
        // The integer division drops an unpaired last value. A list of 7 values gives 3 points, so
        // 6 floats are copied and the seventh is ignored.
        const int32_t points = size / 2;
        std::vector<float> xy(static_cast<size_t>(points) * 2);
        for (int32_t i = 0; i < points * 2; ++i) {
            const RValue* value = list->GetItem(i);
            // A value that is no finite number counts as 0.
            const float number = value != nullptr && is_number(*value) ? static_cast<float>(value->real) : 0.0f;
            // Finite has only seen the list's index, not its contents, so each entry is checked
            // here. The test comes after the narrowing to float because a finite double can be too
            // large for one: 1e39 is above the float maximum of about 3.4e38 and ends up as 0. The
            // other coordinates keep their places.
            xy[static_cast<size_t>(i)] = std::isfinite(number) ? number : 0.0f;
        }
        // The second argument counts points, not floats, so it is half the length of the array.
        // The array is local and is gone after this call.
        w.DeleteParticlesInPolygon(xy.data(), points);
    });
}

// The number in argument 0 is signed and the flags in argument 1 are unsigned, so that a high bit
// in the mask survives the reading.
BUILTIN_ROUTINE(F_SetFlags) {
    Member("physics_particle_set_flags", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.SetParticleFlags(Int(args, argc, 0), Uint(args, argc, 1)); });
}

// Laid out like the flags setter, but argument 0 is passed as a category to a different method of
// the world.
BUILTIN_ROUTINE(F_SetCategoryFlags) {
    Member("physics_particle_set_category_flags", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.SetParticleCategoryFlags(Int(args, argc, 0), Uint(args, argc, 1)); });
}

// The group counterpart of the two setters above, with the group's number first and the mask
// second.
BUILTIN_ROUTINE(F_SetGroupFlags) {
    Member("physics_particle_set_group_flags", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.SetParticleGroupFlags(Int(args, argc, 0), Uint(args, argc, 1)); });
}

// The mask is returned as a real, like every number a built-in here returns through
// RValue_SetReal.
BUILTIN_ROUTINE(F_GetGroupFlags) {
    Member("physics_particle_get_group_flags", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, w.GetParticleGroupFlags(Int(args, argc, 0))); });
}

// Argument 0 is a mask and read unsigned; the three after it are plain integers.
BUILTIN_ROUTINE(F_Draw) {
    Member("physics_particles_draw", false, result, argc, args, [&](CPhysicsWorld& w) {
        w.DrawParticles(Uint(args, argc, 0), Int(args, argc, 1), Int(args, argc, 2), Int(args, argc, 3));
    });
}

// The first four arguments are the same as for the plain draw. Only the angle at position 6 is
// converted, from degrees to radians; the two numbers before it and the integer and number after
// it go through unchanged.
BUILTIN_ROUTINE(F_DrawExt) {
    Member("physics_particles_draw", false, result, argc, args, [&](CPhysicsWorld& w) {
        const float angle = static_cast<float>(Physics_DegreesToRadians(Real(args, argc, 6)));
        w.DrawParticlesExt(Uint(args, argc, 0), Int(args, argc, 1), Int(args, argc, 2), Int(args, argc, 3),
                           Real(args, argc, 4), Real(args, argc, 5), angle, Int(args, argc, 7), Real(args, argc, 8));
    });
}

// Asks the particle system held by the world, not the world itself, as do the settings further
// down.
BUILTIN_ROUTINE(F_Count) {
    Member("physics_particle_count", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, w.Particles().Count()); });
}

// The data goes into the buffer that argument 0 names, while the result keeps the -1 that Member
// put there, even when the call has run.
BUILTIN_ROUTINE(F_GetData) {
    Member("physics_particle_data", true, result, argc, args, [&](CPhysicsWorld& w) {
        if (IBuffer* buffer = BufferArg(argc, args, 0)) w.GetParticleData(buffer, Uint(args, argc, 1));
    });
}

// The buffer is argument 1 here, because argument 0 is the particle's number. The result stays -1
// as in the routine above.
BUILTIN_ROUTINE(F_GetDataParticle) {
    Member("physics_particle_get_data_particle", true, result, argc, args, [&](CPhysicsWorld& w) {
        if (IBuffer* buffer = BufferArg(argc, args, 1))
            w.GetParticleDataParticle(Int(args, argc, 0), buffer, Uint(args, argc, 2));
    });
}

// Opens a group definition on the world. The shape calls and the end call below take no group
// number, so they depend on state the world keeps between the script's calls.
BUILTIN_ROUTINE(F_GroupBegin) {
    Member("physics_particle_group_begin", false, result, argc, args, [&](CPhysicsWorld& w) {
        w.BeginParticleGroup(Uint(args, argc, 0), Uint(args, argc, 1), Real(args, argc, 2), Real(args, argc, 3),
                             Real(args, argc, 4), Real(args, argc, 5), Real(args, argc, 6), Real(args, argc, 7),
                             Int(args, argc, 8), Real(args, argc, 9), Real(args, argc, 10), Int(args, argc, 11));
    });
}

// Acts on the group being defined, not on a numbered one; the size is passed on unscaled.
BUILTIN_ROUTINE(F_GroupCircle) {
    Member("physics_particle_group_circle", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.SetParticleGroupCircle(Real(args, argc, 0)); });
}

BUILTIN_ROUTINE(F_GroupBox) {
    Member("physics_particle_group_box", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.SetParticleGroupBox(Real(args, argc, 0), Real(args, argc, 1)); });
}

// Carries no points itself; they arrive one at a time through the add-point routine below.
BUILTIN_ROUTINE(F_GroupPolygon) {
    Member("physics_particle_group_polygon", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.SetParticleGroupPolygon(); });
}

// Adds one point per call, so the order of the script's calls is the order in which the world
// receives the points.
BUILTIN_ROUTINE(F_GroupAddPoint) {
    Member("physics_particle_group_add_point", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.AddParticleGroupPoint(Real(args, argc, 0), Real(args, argc, 1)); });
}

// The only step of the begin-to-end sequence that returns something: whatever the world gives for
// the group replaces the -1.
BUILTIN_ROUTINE(F_GroupEnd) {
    Member("physics_particle_group_end", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, w.EndParticleGroup()); });
}

// The two groups are passed in the script's order, and neither is checked for existence here.
BUILTIN_ROUTINE(F_GroupJoin) {
    Member("physics_particle_group_join", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.JoinParticleGroups(Int(args, argc, 0), Int(args, argc, 1)); });
}

BUILTIN_ROUTINE(F_GroupDelete) {
    Member("physics_particle_group_delete", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.DeleteParticleGroup(Int(args, argc, 0)); });
}

BUILTIN_ROUTINE(F_GroupCount) {
    Member("physics_particle_group_count", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, w.GetParticleGroupCount(Int(args, argc, 0))); });
}

// Same argument order as the single-particle version: the number first, the buffer second, the
// mask third.
BUILTIN_ROUTINE(F_GroupGetData) {
    Member("physics_particle_group_get_data", true, result, argc, args, [&](CPhysicsWorld& w) {
        if (IBuffer* buffer = BufferArg(argc, args, 1))
            w.GetParticleGroupData(Int(args, argc, 0), buffer, Uint(args, argc, 2));
    });
}

// The ten group getters: (group) -> a value of the world.
template <const char* Name, float (CPhysicsWorld::*Get)(int32_t) const>
BUILTIN_ROUTINE(F_GroupGet) {
    // One body serves ten script names. Name is used for the report and Get is a pointer to the
    // const member that reads the value, so the choice is made at compile time and a new getter
    // needs only a name constant and a row in the table.
    Member(Name, true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, (w.*Get)(Int(args, argc, 0))); });
}

// These are named arrays because a string literal cannot be a template argument, while an array at
// namespace scope can. Writing the text directly in the F_GroupGet rows would not compile.
constexpr char kMass[] = "physics_particle_group_get_mass";
constexpr char kInertia[] = "physics_particle_group_get_inertia";
constexpr char kCentreX[] = "physics_particle_group_get_centre_x";
constexpr char kCentreY[] = "physics_particle_group_get_centre_y";
constexpr char kVelX[] = "physics_particle_group_get_vel_x";
constexpr char kVelY[] = "physics_particle_group_get_vel_y";
constexpr char kAngVel[] = "physics_particle_group_get_ang_vel";
constexpr char kX[] = "physics_particle_group_get_x";
constexpr char kY[] = "physics_particle_group_get_y";
constexpr char kAngle[] = "physics_particle_group_get_angle";

// ---- system settings -------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_GetMaxCount) {
    Member("physics_particle_max_count", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, w.Particles().maxCount); });
}
// The radius is stored in world units, so dividing by the scale gives back pixels. With a scale of
// 0.1, a stored 0.5 is returned as 5.
BUILTIN_ROUTINE(F_GetRadius) {
    Member("physics_particle_radius", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, static_cast<float>(w.Particles().radius / w.Scale())); });
}
// Density, damping and gravity scale are returned as stored; unlike the radius they are not
// lengths and need no scale.
BUILTIN_ROUTINE(F_GetDensity) {
    Member("physics_particle_density", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, w.Particles().density); });
}
BUILTIN_ROUTINE(F_GetDamping) {
    Member("physics_particle_damping", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, w.Particles().damping); });
}
BUILTIN_ROUTINE(F_GetGravityScale) {
    Member("physics_particle_gravity_scale", true, result, argc, args,
           [&](CPhysicsWorld& w) { RValue_SetReal(result, w.Particles().gravityScale); });
}
// Writes the field directly, so the getter above returns the new value at once.
BUILTIN_ROUTINE(F_SetMaxCount) {
    Member("physics_particle_set_max_count", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.Particles().maxCount = Int(args, argc, 0); });
}
BUILTIN_ROUTINE(F_SetRadius) {
    Member("physics_particle_set_radius", false, result, argc, args, [&](CPhysicsWorld& w) {
        // Converted first, so the limits below apply to world units and not to the script's
        // pixels. A radius of 5 at a scale of 0.1 is tested as 0.5, and the same 5 can pass or
        // fail depending on the scale.
        const float radius = Real(args, argc, 0) * w.Scale();
        // The solver's cells are a diameter wide: a radius must be a length.
        if (!(radius >= PHYSICS_PARTICLE_MIN_RADIUS && radius <= PHYSICS_COORDINATE_LIMIT))
            return Report("physics_particle_set_radius: the radius is out of range");
        // Reached only when both limits hold, so a refused radius leaves the former one in force.
        w.Particles().radius = radius;
    });
}
BUILTIN_ROUTINE(F_SetDensity) {
    Member("physics_particle_set_density", false, result, argc, args, [&](CPhysicsWorld& w) {
        const float density = Real(args, argc, 0);
        // Written as a negated comparison so that a NaN would be refused along with negative
        // numbers. Zero is accepted, and a refusal keeps the former density.
        if (!(density >= 0.0f)) return Report("physics_particle_set_density: the density must not be negative");
        w.Particles().density = density;
    });
}
// Stored just as the script gave it, without a scale, and so returned unchanged by the getter.
BUILTIN_ROUTINE(F_SetDamping) {
    Member("physics_particle_set_damping", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.Particles().damping = Real(args, argc, 0); });
}
// A plain factor and not a length, so the world's scale plays no part.
BUILTIN_ROUTINE(F_SetGravityScale) {
    Member("physics_particle_set_gravity_scale", false, result, argc, args,
           [&](CPhysicsWorld& w) { w.Particles().gravityScale = Real(args, argc, 0); });
}

// The template rows must pair each name constant with the matching world method. All ten methods
// share one signature, so the compiler cannot notice a mix-up.
const BuiltinImpl kRows[] = {
    {"physics_particle_create", F_Create},
    {"physics_particle_delete", F_Delete},
    {"physics_particle_delete_region_circle", F_DeleteCircle},
    {"physics_particle_delete_region_box", F_DeleteBox},
    {"physics_particle_delete_region_poly", F_DeletePoly},
    {"physics_particle_set_flags", F_SetFlags},
    {"physics_particle_set_category_flags", F_SetCategoryFlags},
    {"physics_particle_draw", F_Draw},
    {"physics_particle_draw_ext", F_DrawExt},
    {"physics_particle_count", F_Count},
    {"physics_particle_get_data", F_GetData},
    {"physics_particle_get_data_particle", F_GetDataParticle},
    {"physics_particle_group_begin", F_GroupBegin},
    {"physics_particle_group_circle", F_GroupCircle},
    {"physics_particle_group_box", F_GroupBox},
    {"physics_particle_group_polygon", F_GroupPolygon},
    {"physics_particle_group_add_point", F_GroupAddPoint},
    {"physics_particle_group_end", F_GroupEnd},
    {"physics_particle_group_join", F_GroupJoin},
    {"physics_particle_group_delete", F_GroupDelete},
    {"physics_particle_group_count", F_GroupCount},
    {"physics_particle_group_get_data", F_GroupGetData},
    {"physics_particle_group_get_mass", F_GroupGet<kMass, &CPhysicsWorld::GetParticleGroupMass>},
    {"physics_particle_group_get_inertia", F_GroupGet<kInertia, &CPhysicsWorld::GetParticleGroupInertia>},
    {"physics_particle_group_get_centre_x", F_GroupGet<kCentreX, &CPhysicsWorld::GetParticleGroupCentreX>},
    {"physics_particle_group_get_centre_y", F_GroupGet<kCentreY, &CPhysicsWorld::GetParticleGroupCentreY>},
    {"physics_particle_group_get_vel_x", F_GroupGet<kVelX, &CPhysicsWorld::GetParticleGroupVelX>},
    {"physics_particle_group_get_vel_y", F_GroupGet<kVelY, &CPhysicsWorld::GetParticleGroupVelY>},
    {"physics_particle_group_get_ang_vel", F_GroupGet<kAngVel, &CPhysicsWorld::GetParticleGroupAngularVelocity>},
    {"physics_particle_group_get_x", F_GroupGet<kX, &CPhysicsWorld::GetParticleGroupX>},
    {"physics_particle_group_get_y", F_GroupGet<kY, &CPhysicsWorld::GetParticleGroupY>},
    {"physics_particle_group_get_angle", F_GroupGet<kAngle, &CPhysicsWorld::GetParticleGroupAngle>},
    {"physics_particle_set_group_flags", F_SetGroupFlags},
    {"physics_particle_get_group_flags", F_GetGroupFlags},
    {"physics_particle_get_max_count", F_GetMaxCount},
    {"physics_particle_get_radius", F_GetRadius},
    {"physics_particle_get_density", F_GetDensity},
    {"physics_particle_get_damping", F_GetDamping},
    {"physics_particle_get_gravity_scale", F_GetGravityScale},
    {"physics_particle_set_max_count", F_SetMaxCount},
    {"physics_particle_set_radius", F_SetRadius},
    {"physics_particle_set_density", F_SetDensity},
    {"physics_particle_set_damping", F_SetDamping},
    {"physics_particle_set_gravity_scale", F_SetGravityScale},
};

} // namespace physics_builtins_particles

// Hands out a pointer to the table with its length taken from the array type, so new rows are
// counted by themselves.
BuiltinImplList PhysicsParticle_Builtins() {
    return {physics_builtins_particles::kRows,
            sizeof physics_builtins_particles::kRows / sizeof physics_builtins_particles::kRows[0]};
}
