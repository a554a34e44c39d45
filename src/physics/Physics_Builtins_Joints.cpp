// The joint built-ins: nine creators, motors, values and deletion. The two instance arguments are
// single instances: -1 the caller, -2 the other instance, an id from 100000, else the first
// instance of that object.
#include "physics/Physics_Builtins.h"

#include "core/Function_Table.h"
#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_BuiltinArgs.h"
#include "physics/Physics_Units.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"

namespace physics_builtins_joints {

using namespace physics_args;

// Gives back self or other as they came, so null is possible there as well as for an unknown id,
// an unknown object or an object with no instances. Callers must test for it. The boundary is
// exact: 100000 is looked up as an instance id, while 99999 goes down the object path.
CInstance* SingleInstance(int32_t value, CInstance* self, CInstance* other) {
    if (value == -1) return self;
    if (value == -2) return other;
    if (value >= 100000) return CInstance::Find(value);
    // Lookup comes before the count, so a number that names no object ends here as null.
    IInstanceObjects* objects = Instance_Objects();
    if (objects == nullptr || objects->Lookup(value) == nullptr) return nullptr;
    // The count guards the read at index 0, and both calls get the same flag so that they speak of
    // the same set of instances.
    return objects->InstanceCount(value, false) > 0 ? objects->InstanceAt(value, false, 0) : nullptr;
}

// Finds the two instances and their bodies; false after the report. `name` is what a missing
// body is reported under.
bool JointBodies(const char* name, int argc, RValue* args, CInstance* self, CInstance* other, CPhysicsObject** a,
                 CPhysicsObject** b) {
    // Both numbers are kept because the reports below print what the script passed, not what it
    // resolved to. An argument left out reads as 0 and is therefore treated as object 0.
    const int32_t first = Int(args, argc, 0), second = Int(args, argc, 1);
    CInstance* one = SingleInstance(first, self, other);
    // The first failure ends the search, so a call with two bad instances reports only the first
    // one.
    if (one == nullptr) {
        ReportFormat("Unable to find instance: %d", first);
        return false;
    }
    CInstance* two = SingleInstance(second, self, other);
    if (two == nullptr) {
        ReportFormat("Unable to find instance: %d", second);
        return false;
    }
    *a = Body(one);
    *b = Body(two);
    // By now both output pointers are written, and one of them may be null; callers may use them
    // only after true. The text depends on the world: with one, the instance is named as the cause
    // under `name`, without one the missing world is.
    if (*a == nullptr || *b == nullptr) {
        if (World() != nullptr) {
            ReportFormat("%s: An instance does not have an associated physics representation", name);
        } else {
            Report(kNoWorld);
        }
        return false;
    }
    // True promises two non-null bodies but says nothing about the world, which is why the
    // creators look it up again.
    return true;
}

// The common steps of a creator: the result -1, the two bodies, the world; then `create`.
template <typename Create>
void Creator(const char* name, RValue& result, CInstance* self, CInstance* other, int argc, RValue* args,
             Create&& create) {
    // Set ahead of every check, so each early return below leaves the script with -1 and no branch
    // has to set it.
    RValue_SetReal(result, -1);
    // This has to come before any getter, since the getters convert to int and float without a
    // check of their own.
    if (!Finite(argc, args)) return;
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
    if (!JointBodies(name, argc, args, self, other, &a, &b)) return;
    CPhysicsWorld* world = World();
    // `create` receives a reference, so a null world must be stopped before the call. Report
    // returns void, which lets it stand in the return statement.
    if (world == nullptr) return Report(kNoWorld);
    RValue_SetReal(result, create(*world, a, b));
}

// The pattern for the creators that follow: arguments 0 and 1 are the instances and are consumed
// by JointBodies, so the joint's own values start at 2. The lambda captures by reference, which
// holds because Creator runs it before returning.
BUILTIN_ROUTINE(F_Distance) {
    Creator("physics_joint_distance_create", result, self, other, argc, args, [&](CPhysicsWorld& w, auto* a, auto* b) {
        return w.CreateDistanceJoint(a, b, Real(args, argc, 2), Real(args, argc, 3), Real(args, argc, 4),
                                     Real(args, argc, 5), Bool(args, argc, 6));
    });
}

// Takes one number more than the distance joint, so the flag moves from position 6 to 7.
BUILTIN_ROUTINE(F_Rope) {
    Creator("physics_rope_distance_create", result, self, other, argc, args, [&](CPhysicsWorld& w, auto* a, auto* b) {
        return w.CreateRopeJoint(a, b, Real(args, argc, 2), Real(args, argc, 3), Real(args, argc, 4),
                                 Real(args, argc, 5), Real(args, argc, 6), Bool(args, argc, 7));
    });
}

// The two limits at positions 4 and 5 come from the script in degrees and are converted here, then
// narrowed to float. The other numbers are handed on as given.
BUILTIN_ROUTINE(F_Revolute) {
    Creator("physics_joint_revolute_create", result, self, other, argc, args, [&](CPhysicsWorld& w, auto* a, auto* b) {
        const float lower = static_cast<float>(Physics_DegreesToRadians(Real(args, argc, 4)));
        const float upper = static_cast<float>(Physics_DegreesToRadians(Real(args, argc, 5)));
        return w.CreateRevoluteJoint(a, b, Real(args, argc, 2), Real(args, argc, 3), lower, upper, Bool(args, argc, 6),
                                     Real(args, argc, 7), Real(args, argc, 8), Bool(args, argc, 9),
                                     Bool(args, argc, 10));
    });
}

// Unlike the revolute creator, nothing is converted here: the numbers at 2 to 7, 9 and 10 go to
// the world as the script gave them, and 8, 11 and 12 are read as flags.
BUILTIN_ROUTINE(F_Prismatic) {
    Creator("physics_joint_prismatic_create", result, self, other, argc, args, [&](CPhysicsWorld& w, auto* a, auto* b) {
        return w.CreatePrismaticJoint(a, b, Real(args, argc, 2), Real(args, argc, 3), Real(args, argc, 4),
                                      Real(args, argc, 5), Real(args, argc, 6), Real(args, argc, 7),
                                      Bool(args, argc, 8), Real(args, argc, 9), Real(args, argc, 10),
                                      Bool(args, argc, 11), Bool(args, argc, 12));
    });
}

// Nine numbers at 2 to 10, then one flag at 11. The order must match the parameters of
// CreatePulleyJoint, because they are all floats and the compiler would accept a swap.
BUILTIN_ROUTINE(F_Pulley) {
    Creator("physics_joint_pulley_create", result, self, other, argc, args, [&](CPhysicsWorld& w, auto* a, auto* b) {
        return w.CreatePulleyJoint(a, b, Real(args, argc, 2), Real(args, argc, 3), Real(args, argc, 4),
                                   Real(args, argc, 5), Real(args, argc, 6), Real(args, argc, 7), Real(args, argc, 8),
                                   Real(args, argc, 9), Real(args, argc, 10), Bool(args, argc, 11));
    });
}

// A flag at position 6 sits between the numbers, so 7 to 10 continue after it and the last flag is
// 11.
BUILTIN_ROUTINE(F_Wheel) {
    Creator("physics_joint_wheel_create", result, self, other, argc, args, [&](CPhysicsWorld& w, auto* a, auto* b) {
        return w.CreateWheelJoint(a, b, Real(args, argc, 2), Real(args, argc, 3), Real(args, argc, 4),
                                  Real(args, argc, 5), Bool(args, argc, 6), Real(args, argc, 7), Real(args, argc, 8),
                                  Real(args, argc, 9), Real(args, argc, 10), Bool(args, argc, 11));
    });
}

// Same argument layout as the rope joint: numbers at 2 to 6, flag at 7.
BUILTIN_ROUTINE(F_Weld) {
    Creator("physics_joint_weld_create", result, self, other, argc, args, [&](CPhysicsWorld& w, auto* a, auto* b) {
        return w.CreateWeldJoint(a, b, Real(args, argc, 2), Real(args, argc, 3), Real(args, argc, 4),
                                 Real(args, argc, 5), Real(args, argc, 6), Bool(args, argc, 7));
    });
}

// Same argument layout as the distance joint: numbers at 2 to 5, flag at 6.
BUILTIN_ROUTINE(F_Friction) {
    Creator("physics_joint_friction_create", result, self, other, argc, args, [&](CPhysicsWorld& w, auto* a, auto* b) {
        return w.CreateFrictionJoint(a, b, Real(args, argc, 2), Real(args, argc, 3), Real(args, argc, 4),
                                     Real(args, argc, 5), Bool(args, argc, 6));
    });
}

// Written out instead of using Creator because two existing joints must be checked between the
// bodies and the world. That fixes the order of reports: instances and bodies, then joints, then
// the world.
BUILTIN_ROUTINE(F_Gear) {
    RValue_SetReal(result, -1);
    if (!Finite(argc, args)) return;
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
    if (!JointBodies("physics_joint_gear_create", argc, args, self, other, &a, &b)) return;
    const int32_t first = Int(args, argc, 2), second = Int(args, argc, 3);
    // Both joints are only tested for existence here; the world is given their numbers, not the
    // records found.
    if (PhysicsJoint_Find(first) == nullptr || PhysicsJoint_Find(second) == nullptr) return Report(kNoJoint);
    CPhysicsWorld* world = World();
    if (world == nullptr) return Report(kNoWorld);
    RValue_SetReal(result, world->CreateGearJoint(a, b, first, second, Real(args, argc, 4)));
}

// Null means that the report has already been made, so callers just skip their work.
CPhysicsJoint* Joint(int argc, RValue* args) {
    CPhysicsJoint* record = PhysicsJoint_Find(Int(args, argc, 0));
    if (record == nullptr) Report(kNoJoint);
    return record;
}

BUILTIN_ROUTINE(F_EnableMotor) {
    if (!Finite(argc, args)) return;
    if (CPhysicsJoint* record = Joint(argc, args)) PhysicsJoint_EnableMotor(record, Bool(args, argc, 1));
}

// The result is written only when the joint exists. On a refused argument or an unknown joint it
// keeps what it held on entry.
BUILTIN_ROUTINE(F_GetValue) {
    if (!Finite(argc, args)) return;
    if (CPhysicsJoint* record = Joint(argc, args))
        RValue_SetReal(result, PhysicsJoint_GetValue(record, Int(args, argc, 1)));
}

// Argument 1 selects which value and is read as an integer; argument 2 is the new number.
BUILTIN_ROUTINE(F_SetValue) {
    if (!Finite(argc, args)) return;
    if (CPhysicsJoint* record = Joint(argc, args))
        PhysicsJoint_SetValue(record, Int(args, argc, 1), Real(args, argc, 2));
}

// Goes through the world and not through Joint, so an unknown number gets no report here but is
// passed on to DeleteJoint.
BUILTIN_ROUTINE(F_Delete) {
    if (!Finite(argc, args)) return;
    CPhysicsWorld* world = World();
    if (world == nullptr) return Report(kNoWorld);
    world->DeleteJoint(Int(args, argc, 0));
}

// Each row ties a script name to its routine; a routine without a row is not handed to the
// registration.
const BuiltinImpl kRows[] = {
    {"physics_joint_distance_create", F_Distance},
    {"physics_joint_rope_create", F_Rope},
    {"physics_joint_revolute_create", F_Revolute},
    {"physics_joint_prismatic_create", F_Prismatic},
    {"physics_joint_pulley_create", F_Pulley},
    {"physics_joint_wheel_create", F_Wheel},
    {"physics_joint_gear_create", F_Gear},
    {"physics_joint_weld_create", F_Weld},
    {"physics_joint_friction_create", F_Friction},
    {"physics_joint_enable_motor", F_EnableMotor},
    {"physics_joint_get_value", F_GetValue},
    {"physics_joint_set_value", F_SetValue},
    {"physics_joint_delete", F_Delete},
};

} // namespace physics_builtins_joints

// The count is worked out from the array, so adding a row needs no other change. The list points
// into kRows, which lives as long as the program.
BuiltinImplList PhysicsJoint_Builtins() {
    return {physics_builtins_joints::kRows,
            sizeof physics_builtins_joints::kRows / sizeof physics_builtins_joints::kRows[0]};
}
