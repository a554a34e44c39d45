// The compiled code of the physics test game (Physics_GameFile.h writes its game file): the
// runner_physics_game program links it into the runner, and the in-process tests install it.
// Code entries:
//   0  obj_control Create: particles of 4 pixels' radius; a revolute joint hangs the bob from the
//      anchor; a pool of water is poured into the tank;
//   1  obj_control Step: counts the steps; at the wanted count it prints the Collision events seen
//      and ends the game;
//   2  obj_control Draw: the world's debug view (shapes, joints, centres of mass) and the particles
//      drawn with the dot sprite;
//   3  obj_box Collision with obj_floor, 4 obj_box with obj_box, 5 obj_bob with obj_box, 6 obj_sensor
//      with obj_bob: each counts its events.
#pragma once

#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/vm/VM_Call.h"
#include "world/Event_Dispatch.h"
#include "world/Run_Main.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace physics_game {

// Object and sprite indices of the game file.
enum Object : int32_t { kControl, kFloor, kBox, kAnchor, kBob, kSensor };
enum Sprite : int32_t { kBlockSprite, kDotSprite };

struct Counts {
    int steps = 0;
    int boxFloor = 0, boxBox = 0, bobBox = 0, sensor = 0;
    double joint = -1, group = -1, particles = 0;
};
inline Counts& Seen() {
    static Counts counts;
    return counts;
}
// The step at which the game ends itself.
inline int& StepsWanted() {
    static int wanted = 600;
    return wanted;
}
// Whether the summary lines are printed on standard output (the program does; tests look at Seen()).
inline bool& Printing() {
    static bool printing = false;
    return printing;
}

// Calls a built-in by name as compiled code does and gives its number result.
inline double Call(const char* name, std::initializer_list<double> values, CInstance* self) {
    int32_t id = -1;
    if (!Function_Find(name, &id)) return 0;
    std::vector<RValue> args;
    for (double value : values) args.push_back(make_real(value));
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    RValue result = make_real(0);
    VM_CallBuiltin(self, self, result, static_cast<int>(pointers.size()), id, pointers.data());
    const double number = RValue_Kind(result) == VALUE_REAL ? result.real : 0;
    RValue_Free(result);
    return number;
}

inline void ControlCreate(CInstance* self, CInstance*) {
    Call("physics_particle_set_radius", {4}, self);
    // The bob hangs from the anchor's centre (its circle's centre is 8 pixels into its sprite).
    Seen().joint = Call("physics_joint_revolute_create", {kAnchor, kBob, 136, 96, 0, 0, 0, 0, 0, 0, 0}, self);
    Call("physics_particle_group_begin", {0, 0, 272, 170, 0, 0, 0, 0, 0xFF8040, 1, 1, 0}, self);
    Call("physics_particle_group_box", {26, 30}, self);
    Seen().group = Call("physics_particle_group_end", {}, self);
    Seen().particles = Call("physics_particle_count", {}, self);
    if (Printing()) {
        std::printf("physics game: joint %g, group %g of %g particles\n", Seen().joint, Seen().group, Seen().particles);
        std::fflush(stdout);
    }
}

inline void ControlStep(CInstance*, CInstance*) {
    Counts& seen = Seen();
    ++seen.steps;
    if (seen.steps != StepsWanted()) return;
    if (Printing()) {
        std::printf("physics game: steps %d box-floor %d box-box %d bob-box %d sensor %d\n", seen.steps, seen.boxFloor,
                    seen.boxBox, seen.bobBox, seen.sensor);
        std::fflush(stdout);
    }
    Event_SetNewRoom(RUN_CODE_END_GAME);
}

inline void ControlDraw(CInstance* self, CInstance*) {
    Call("physics_world_draw_debug", {1 | 2 | 4}, self);
    Call("physics_particle_draw", {0, 0, kDotSprite, 0}, self);
}

inline void BoxFloor(CInstance*, CInstance*) {
    ++Seen().boxFloor;
}
inline void BoxBox(CInstance*, CInstance*) {
    ++Seen().boxBox;
}
inline void BobBox(CInstance*, CInstance*) {
    ++Seen().bobBox;
}
inline void SensorBob(CInstance*, CInstance*) {
    ++Seen().sensor;
}

inline constexpr int kCodeCount = 7;
inline const CompiledCodeEntry kCompiledTable[kCodeCount] = {
    {"vtl_Object_obj_control_Create_0", ControlCreate, nullptr},
    {"vtl_Object_obj_control_Step_0", ControlStep, nullptr},
    {"vtl_Object_obj_control_Draw_0", ControlDraw, nullptr},
    {"vtl_Object_obj_box_Collision_obj_floor", BoxFloor, nullptr},
    {"vtl_Object_obj_box_Collision_obj_box", BoxBox, nullptr},
    {"vtl_Object_obj_bob_Collision_obj_box", BobBox, nullptr},
    {"vtl_Object_obj_sensor_Collision_obj_bob", SensorBob, nullptr},
};

inline void Install() {
    Seen() = Counts{};
    Code_SetCompiledTable(kCompiledTable, kCodeCount);
}

} // namespace physics_game
