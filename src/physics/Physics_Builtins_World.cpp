// The physics built-ins of the world, fixture definitions and bodies. Each reads its arguments,
// checks what it needs in the order scripts rely on, reports a failure in fixed words and returns
// at once; positions come in pixels and angles in degrees.
#include "physics/Physics_Builtins.h"

#include "core/Function_Table.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_BuiltinArgs.h"
#include "physics/Physics_Instance.h"
#include "physics/Physics_Units.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"

#include <cmath>

namespace physics_builtins_world {

using namespace physics_args;

// Takes a double, so floats, integers and the unsigned fixture id can all be passed without a cast
// at the call.
void SetNumber(RValue& result, double value) {
    RValue_SetReal(result, value);
}

// Calls visit(instance) for every instance the target names that is neither destroyed nor
// deactivated.
template <typename Visit>
void ForEachTarget(int32_t target, CInstance* self, CInstance* other, Visit&& visit) {
    InstanceIterator walk;
    // self and other are needed because a target may be relative to the caller.
    walk.Init(target, self, other, false);
    // The walk moves on only after visit has returned, so the callback runs while the iterator
    // still stands on that instance. Callbacks cannot end the walk early.
    for (CInstance* i = walk.Current(); i != nullptr; walk.Next(), i = walk.Current()) {
        // An instance marked for destruction can still turn up in the walk, hence the test here
        // and not in each callback.
        if (!i->marked && !i->deactivated) visit(i);
    }
}

// ---- world -----------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_WorldCreate) {
    if (!Finite(argc, args)) return;
    // The room is checked before the scale, so a call that has neither a room nor a usable scale
    // reports the room.
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return Report(kNoRoom);
    const float scale = Real(args, argc, 0);
    // Zero must be refused because other routines divide by the scale, for example to turn a
    // radius or a debug drawing back into pixels. The negated form also refuses a NaN.
    if (!(scale > 0.0f)) return Report("physics_world_create: the scale must be a number above 0");
    // The step rate is derived from the room's speed at the moment of this call.
    const int32_t rate = Physics_StepRate(room->speed);
    // A second call in the same room keeps the world that is there and only changes its scale and
    // rate. Replacing it would pull the world away from the bodies already made in it.
    if (room->physics_world != nullptr) {
        room->physics_world->SetScale(scale);
        room->physics_world->SetUpdateSpeed(rate);
        return;
    }
    room->physics_world = new CPhysicsWorld(scale, rate);
}

// Tells apart two failures, no room and a room without a world, each with its own text. Null means
// that one of them has been reported.
CPhysicsWorld* WorldOfRoom() {
    if (Room_Current() == nullptr) {
        Report(kNoRoom);
        return nullptr;
    }
    CPhysicsWorld* world = World();
    if (world == nullptr) Report(kNoWorld);
    return world;
}

// The vector is passed on without the pixel scale.
BUILTIN_ROUTINE(F_WorldGravity) {
    if (!Finite(argc, args)) return;
    if (CPhysicsWorld* world = WorldOfRoom()) world->SetGravity(Real(args, argc, 0), Real(args, argc, 1));
}

// Replaces the rate that world creation took from the room's speed; creating the world again in
// the same room sets it back to the room's.
BUILTIN_ROUTINE(F_WorldUpdateSpeed) {
    if (!Finite(argc, args)) return;
    if (CPhysicsWorld* world = WorldOfRoom()) world->SetUpdateSpeed(Int(args, argc, 0));
}

BUILTIN_ROUTINE(F_WorldUpdateIterations) {
    if (!Finite(argc, args)) return;
    if (CPhysicsWorld* world = WorldOfRoom()) world->SetIterations(Int(args, argc, 0));
}

// Looks up the world directly, so the only failure text here is the one for a missing world, never
// the one for a missing room.
BUILTIN_ROUTINE(F_WorldDrawDebug) {
    if (!Finite(argc, args)) return;
    CPhysicsWorld* world = World();
    if (world == nullptr) return Report(kNoWorld);
    world->DrawDebug(Uint(args, argc, 0));
}

// The text is spelled out because this built-in puts its own name in front of the common no-world
// message.
BUILTIN_ROUTINE(F_PauseEnable) {
    if (!Finite(argc, args)) return;
    CPhysicsWorld* world = World();
    if (world == nullptr)
        return Report("physics_pause_enable() The current room does not have a physics world representation");
    world->SetPaused(Bool(args, argc, 0));
}

// ---- fixture definitions ----------------------------------------------------------------------------

BUILTIN_ROUTINE(F_FixtureCreate) {
    // Needs neither a room nor a world: a definition stands on its own until it is bound. The cast
    // makes the number the script receives non-negative.
    SetNumber(result, static_cast<uint32_t>(PhysicsFixture_Create()->Id()));
}

// The definition argument 0 names, or null after the report.
CPhysicsFixture* Definition(int argc, RValue* args) {
    // A missing argument reads as 0 and is looked up like any other number.
    CPhysicsFixture* fixture = PhysicsFixture_Find(Int(args, argc, 0));
    if (fixture == nullptr) Report(kNoFixture);
    return fixture;
}

// The definition and the world whose scale converts its pixels.
bool DefinitionInWorld(int argc, RValue* args, CPhysicsFixture** fixture, CPhysicsWorld** world) {
    *fixture = Definition(argc, args);
    // The definition is checked first, so an unknown fixture in a room without a world reports the
    // fixture. Definition has already made the report.
    if (*fixture == nullptr) return false;
    *world = World();
    if (*world == nullptr) {
        Report(kNoWorld);
        return false;
    }
    // Only now are both outputs non-null. Callers leave their pointers uninitialised and may read
    // them only after true.
    return true;
}

// For the setters that need no scale, which therefore work before any world exists. The callback
// gets a reference and runs only for a definition that was found.
template <typename Set>
void WithDefinition(int argc, RValue* args, Set&& set) {
    if (!Finite(argc, args)) return;
    if (CPhysicsFixture* fixture = Definition(argc, args)) set(*fixture);
}

// Takes the fixture alone and can only switch the property on; there is no flag to clear it.
BUILTIN_ROUTINE(F_FixtureSetKinematic) {
    WithDefinition(argc, args, [](CPhysicsFixture& f) { f.kinematic = true; });
}
// The value is argument 1 here and in the setters that follow, since argument 0 names the fixture.
// A value left out reads as false or 0.
BUILTIN_ROUTINE(F_FixtureSetAwake) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) { f.awake = Bool(args, argc, 1); });
}
BUILTIN_ROUTINE(F_FixtureSetDensity) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) { f.def.density = Real(args, argc, 1); });
}
BUILTIN_ROUTINE(F_FixtureSetRestitution) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) { f.def.restitution = Real(args, argc, 1); });
}
BUILTIN_ROUTINE(F_FixtureSetFriction) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) { f.def.friction = Real(args, argc, 1); });
}
BUILTIN_ROUTINE(F_FixtureSetCollisionGroup) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) {
        // Keeps the low 16 bits and reads them as a signed number, so small negative groups
        // survive: -1 becomes 0xFFFF and then -1 again. Larger numbers wrap: 70000 becomes 4464.
        // Going through unsigned makes the masking well defined for negative input.
        f.def.filter.groupIndex = static_cast<int16_t>(static_cast<uint32_t>(Int(args, argc, 1)) & 0xFFFFu);
    });
}
BUILTIN_ROUTINE(F_FixtureSetSensor) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) { f.def.isSensor = Bool(args, argc, 1); });
}
// Damping is kept on the definition itself and not in `def`, where density, friction and
// restitution go.
BUILTIN_ROUTINE(F_FixtureSetLinearDamping) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) { f.linearDamping = Real(args, argc, 1); });
}
BUILTIN_ROUTINE(F_FixtureSetAngularDamping) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) { f.angularDamping = Real(args, argc, 1); });
}
BUILTIN_ROUTINE(F_FixtureSetCircleShape) {
    if (!Finite(argc, args)) return;
    CPhysicsFixture* f;
    CPhysicsWorld* w;
    // The pixel length is converted when the shape is set: 32 pixels at a scale of 0.1 are stored
    // as 3.2. A later change of scale does not go through this line again, so the world must have
    // its final scale first.
    if (DefinitionInWorld(argc, args, &f, &w)) f->SetCircleShape(Real(args, argc, 1) * w->Scale());
}
// Both sizes are lengths, so both are scaled, and a world is required for that reason.
BUILTIN_ROUTINE(F_FixtureSetBoxShape) {
    if (!Finite(argc, args)) return;
    CPhysicsFixture* f;
    CPhysicsWorld* w;
    if (DefinitionInWorld(argc, args, &f, &w))
        f->SetBoxShape(Real(args, argc, 1) * w->Scale(), Real(args, argc, 2) * w->Scale());
}
// Two end points in pixels, four numbers in all, each converted with the same scale.
BUILTIN_ROUTINE(F_FixtureSetEdgeShape) {
    if (!Finite(argc, args)) return;
    CPhysicsFixture* f;
    CPhysicsWorld* w;
    if (!DefinitionInWorld(argc, args, &f, &w)) return;
    const float s = w->Scale();
    f->SetEdgeShape(Real(args, argc, 1) * s, Real(args, argc, 2) * s, Real(args, argc, 3) * s, Real(args, argc, 4) * s);
}
// Only selects the kind of shape. The corners follow through the add-point routine, which is why
// no world is needed yet.
BUILTIN_ROUTINE(F_FixtureSetPolygonShape) {
    WithDefinition(argc, args, [](CPhysicsFixture& f) { f.SetPolygonShape(); });
}
// Also just selects the kind of shape; the flag in argument 1 is passed along with it.
BUILTIN_ROUTINE(F_FixtureSetChainShape) {
    WithDefinition(argc, args, [&](CPhysicsFixture& f) { f.SetChainShape(Bool(args, argc, 1)); });
}
BUILTIN_ROUTINE(F_FixtureAddPoint) {
    if (!Finite(argc, args)) return;
    CPhysicsFixture* f;
    CPhysicsWorld* w;
    if (!DefinitionInWorld(argc, args, &f, &w)) return;
    // Starts false so that a failure for which AddPoint leaves it alone still counts as an
    // ordinary bad point. A false return with this still false is reported below; a false return
    // with it true stays silent, to avoid a second message.
    bool concave = false;
    // A concave point has raised its own fatal error already.
    if (!f->AddPoint(Real(args, argc, 1) * w->Scale(), Real(args, argc, 2) * w->Scale(), &concave) && !concave)
        Report(kBadPoint);
}

// Shared by both bind routines. Returns -1 after a report, and also, without one, when the target
// names no live instance.
int32_t BindFixture(int argc, RValue* args, CInstance* self, CInstance* other, float offsetX, float offsetY) {
    CPhysicsFixture* fixture = PhysicsFixture_Find(Int(args, argc, 0));
    if (fixture == nullptr) {
        Report(kNoFixture);
        return -1;
    }
    // Checked after the fixture and with a text of its own for binding, not the common no-world
    // one.
    CPhysicsWorld* world = World();
    if (world == nullptr) {
        Report(kNoBindWorld);
        return -1;
    }
    // One number is returned although several instances may be bound. Each CreateBody overwrites
    // the one before, so if three instances give 4, 5 and 6, the script receives 6.
    int32_t kept = -1;
    ForEachTarget(Int(args, argc, 1), self, other,
                  [&](CInstance* instance) { kept = world->CreateBody(fixture, instance, offsetX, offsetY); });
    return kept;
}

// The -1 is set first to cover refused arguments; BindFixture then supplies the final value in
// every other case.
BUILTIN_ROUTINE(F_FixtureBind) {
    SetNumber(result, -1);
    if (!Finite(argc, args)) return;
    SetNumber(result, BindFixture(argc, args, self, other, 0.0f, 0.0f));
}

// The offsets are handed to CreateBody as the script gave them. No scale is applied here, unlike
// the shape setters.
BUILTIN_ROUTINE(F_FixtureBindExt) {
    SetNumber(result, -1);
    if (!Finite(argc, args)) return;
    SetNumber(result, BindFixture(argc, args, self, other, Real(args, argc, 2), Real(args, argc, 3)));
}

// Makes no lookup and no report of its own, so an unknown number is left to PhysicsFixture_Delete.
BUILTIN_ROUTINE(F_FixtureDelete) {
    if (!Finite(argc, args)) return;
    PhysicsFixture_Delete(Int(args, argc, 0));
}

// ---- bodies --------------------------------------------------------------------------------------------

// The calling instance's physics object and, when `needsWorld`, the room's world; null after the
// report.
CPhysicsObject* CallerBody(CInstance* self, bool needsWorld, CPhysicsWorld** world) {
    // The body is checked first, so an instance without one gets that report even when the world
    // is missing too. In that case *world is not written, which is why callers start it at null.
    CPhysicsObject* object = Body(self);
    if (object == nullptr) {
        Report(kNoBody);
        return nullptr;
    }
    *world = World();
    // With `needsWorld` false an object can come back together with a null *world, so such callers
    // must not use the world.
    if (needsWorld && *world == nullptr) {
        Report(kNoWorld);
        return nullptr;
    }
    return object;
}

// One body for the four force and impulse rows; the member pointer picks the method at compile
// time.
template <void (CPhysicsObject::*Apply)(float, float, float, float)>
BUILTIN_ROUTINE(F_ApplyAt) {
    if (!Finite(argc, args)) return;
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* object = CallerBody(self, true, &world);
    if (object == nullptr) return;
    // Only the point of application is a position and gets scaled. At a scale of 0.1 the point
    // (100, 50) becomes (10, 5), while the two components in arguments 2 and 3 pass unchanged.
    const float s = world->Scale();
    (object->*Apply)(Real(args, argc, 0) * s, Real(args, argc, 1) * s, Real(args, argc, 2), Real(args, argc, 3));
}

// Uses no scale but still insists on a world, so without one this reports and does nothing.
BUILTIN_ROUTINE(F_ApplyAngularImpulse) {
    if (!Finite(argc, args)) return;
    CPhysicsWorld* world = nullptr;
    if (CPhysicsObject* object = CallerBody(self, true, &world)) object->ApplyAngularImpulse(Real(args, argc, 0));
}

// Passes false for `needsWorld`, so a missing world is no failure here, unlike for the angular
// impulse above.
BUILTIN_ROUTINE(F_ApplyTorque) {
    if (!Finite(argc, args)) return;
    CPhysicsWorld* world = nullptr;
    if (CPhysicsObject* object = CallerBody(self, false, &world)) object->ApplyTorque(Real(args, argc, 0));
}

BUILTIN_ROUTINE(F_MassProperties) {
    if (!Finite(argc, args)) return;
    CPhysicsWorld* world = nullptr;
    CPhysicsObject* object = CallerBody(self, true, &world);
    if (object == nullptr) return;
    // Arguments 1 and 2 are a position in pixels and are scaled; arguments 0 and 3 are passed as
    // given.
    const float s = world->Scale();
    object->SetMassProperties(Real(args, argc, 0), Real(args, argc, 1) * s, Real(args, argc, 2) * s,
                              Real(args, argc, 3));
}

// Reads no arguments, so there is nothing to check for being finite.
BUILTIN_ROUTINE(F_DrawDebug) {
    CPhysicsWorld* world = World();
    if (world == nullptr) return Report(kNoWorld);
    // The reciprocal turns world units back into pixels, for instance 10 for a scale of 0.1. A
    // caller without a body draws nothing and gets no report.
    if (CPhysicsObject* object = Body(self)) object->DrawDebug(1.0f / world->Scale());
}

BUILTIN_ROUTINE(F_TestOverlap) {
    // No overlap is the answer until one is found, so every failure below also reads as 0.
    SetNumber(result, 0);
    if (!Finite(argc, args)) return;
    if (Body(self) == nullptr) return Report(kNoBody);
    int32_t target = Int(args, argc, 3);
    // A target of -1 is replaced by the caller's own id, so the walk looks for that one instance.
    // Without a caller it stays -1.
    if (target == -1 && self != nullptr) target = self->id;
    CPhysicsWorld* world = World();
    if (world == nullptr) return Report(kNoWorld);
    const float s = world->Scale();
    const float x = Real(args, argc, 0) * s, y = Real(args, argc, 1) * s;
    // The position and angle are those at which the caller is to be tested, converted once here
    // and used for every target.
    const float angle = static_cast<float>(Physics_DegreesToRadians(Real(args, argc, 2)));
    bool found = false;
    ForEachTarget(target, self, other, [&](CInstance* instance) {
        // The walk cannot be stopped, so after the first hit the remaining instances are visited
        // but no longer tested.
        if (!found && world->TestOverlap(self, instance, x, y, angle)) found = true;
    });
    if (found) SetNumber(result, 1);
}

// The result stays -1 when no target with a body was found. Otherwise it is 1 or 0 from the last
// such target, not a total: if the first removes the fixture and the second does not have it
// removed, the script gets 0.
BUILTIN_ROUTINE(F_RemoveFixture) {
    SetNumber(result, -1);
    if (!Finite(argc, args)) return;
    if (World() == nullptr) return Report(kNoBindWorld);
    // Read once before the walk, so the same fixture number is removed from every target.
    const int32_t number = Int(args, argc, 1);
    ForEachTarget(Int(args, argc, 0), self, other, [&](CInstance* instance) {
        if (CPhysicsObject* object = Body(instance)) SetNumber(result, object->RemoveFixture(number) ? 1 : 0);
    });
}

// Works on the calling instance and needs only its body, not the world. Argument 0 is the number
// handed to the getter chosen by the row.
template <float (CPhysicsObject::*Get)(int32_t) const>
BUILTIN_ROUTINE(F_GetProperty) {
    SetNumber(result, -1);
    if (!Finite(argc, args)) return;
    CPhysicsObject* object = Body(self);
    if (object == nullptr) return Report(kNoBody);
    SetNumber(result, (object->*Get)(Int(args, argc, 0)));
}

// The counterpart of the getter, with the new value in argument 1. It writes no result.
template <bool (CPhysicsObject::*Set)(int32_t, float)>
BUILTIN_ROUTINE(F_SetProperty) {
    if (!Finite(argc, args)) return;
    CPhysicsObject* object = Body(self);
    if (object == nullptr) return Report(kNoBody);
    (object->*Set)(Int(args, argc, 0), Real(args, argc, 1));
}

// Rows built from F_ApplyAt, F_GetProperty and F_SetProperty differ only in the member pointer.
// Within each family the signatures are equal, so name and pointer have to be matched by hand.
const BuiltinImpl kRows[] = {
    {"physics_world_create", F_WorldCreate},
    {"physics_world_gravity", F_WorldGravity},
    {"physics_world_update_speed", F_WorldUpdateSpeed},
    {"physics_world_update_iterations", F_WorldUpdateIterations},
    {"physics_world_draw_debug", F_WorldDrawDebug},
    {"physics_pause_enable", F_PauseEnable},
    {"physics_fixture_create", F_FixtureCreate},
    {"physics_fixture_set_kinematic", F_FixtureSetKinematic},
    {"physics_fixture_set_awake", F_FixtureSetAwake},
    {"physics_fixture_set_density", F_FixtureSetDensity},
    {"physics_fixture_set_restitution", F_FixtureSetRestitution},
    {"physics_fixture_set_friction", F_FixtureSetFriction},
    {"physics_fixture_set_collision_group", F_FixtureSetCollisionGroup},
    {"physics_fixture_set_sensor", F_FixtureSetSensor},
    {"physics_fixture_set_linear_damping", F_FixtureSetLinearDamping},
    {"physics_fixture_set_angular_damping", F_FixtureSetAngularDamping},
    {"physics_fixture_set_circle_shape", F_FixtureSetCircleShape},
    {"physics_fixture_set_box_shape", F_FixtureSetBoxShape},
    {"physics_fixture_set_edge_shape", F_FixtureSetEdgeShape},
    {"physics_fixture_set_polygon_shape", F_FixtureSetPolygonShape},
    {"physics_fixture_set_chain_shape", F_FixtureSetChainShape},
    {"physics_fixture_add_point", F_FixtureAddPoint},
    {"physics_fixture_bind", F_FixtureBind},
    {"physics_fixture_bind_ext", F_FixtureBindExt},
    {"physics_fixture_delete", F_FixtureDelete},
    {"physics_apply_force", F_ApplyAt<&CPhysicsObject::ApplyForce>},
    {"physics_apply_impulse", F_ApplyAt<&CPhysicsObject::ApplyImpulse>},
    {"physics_apply_angular_impulse", F_ApplyAngularImpulse},
    {"physics_apply_local_force", F_ApplyAt<&CPhysicsObject::ApplyLocalForce>},
    {"physics_apply_local_impulse", F_ApplyAt<&CPhysicsObject::ApplyLocalImpulse>},
    {"physics_apply_torque", F_ApplyTorque},
    {"physics_mass_properties", F_MassProperties},
    {"physics_draw_debug", F_DrawDebug},
    {"physics_test_overlap", F_TestOverlap},
    {"physics_remove_fixture", F_RemoveFixture},
    {"physics_get_friction", F_GetProperty<&CPhysicsObject::GetFriction>},
    {"physics_get_density", F_GetProperty<&CPhysicsObject::GetDensity>},
    {"physics_get_restitution", F_GetProperty<&CPhysicsObject::GetRestitution>},
    {"physics_set_friction", F_SetProperty<&CPhysicsObject::SetFriction>},
    {"physics_set_density", F_SetProperty<&CPhysicsObject::SetDensity>},
    {"physics_set_restitution", F_SetProperty<&CPhysicsObject::SetRestitution>},
};

} // namespace physics_builtins_world

// The length comes from the array itself, and the pointer stays valid because kRows has static
// storage.
BuiltinImplList PhysicsWorld_Builtins() {
    return {physics_builtins_world::kRows,
            sizeof physics_builtins_world::kRows / sizeof physics_builtins_world::kRows[0]};
}
