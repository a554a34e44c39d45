// The Game family's world built-ins, as {name, function} lists the family order tables bind
// by name, and their fast entries.
//
// Every built-in reads only the arguments the call passes: a call with fewer arguments than a
// built-in reads leaves its default result and does nothing.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <cstdint>

class CInstance;

// move_*, motion_set, motion_add, distance_to_point, distance_to_object, path_start, path_end.
BuiltinImplList Motion_Builtins();
// mp_linear_*, mp_potential_* and the mp_grid_* built-ins.
BuiltinImplList MotionPlanning_Builtins();
// place_*, collision_*, instance_position, instance_nearest, instance_furthest, instance_place,
// position_empty, position_meeting.
BuiltinImplList Collision_Builtins();
// Creating, copying, changing, destroying, counting, finding, (de)activating instances.
BuiltinImplList Instance_Builtins();
// Rooms, game end and restart, game save and load, the transition stand-ins.
BuiltinImplList Room_Builtins();

// ---- fast entries --------------------------------------------------------------------------

// instance_create: the new id, or -1.
int32_t Direct_instance_create(float x, float y, int32_t object);
// instance_destroy with `count` values: the target (default -1) and the run-destroy flag
// (default true).
void Direct_instance_destroy(CInstance* self, CInstance* other, int count, RValue** args);
bool Direct_instance_exists(CInstance* self, CInstance* other, int32_t target);
int32_t Direct_instance_number(CInstance* self, CInstance* other, int32_t target);
void Direct_instance_change(CInstance* self, int32_t object, bool perform);
void Direct_game_end();
void Direct_game_restart();
// move_towards_point: heads the instance for (x, y) at `speed`.
void Direct_move_towards_point(CInstance* self, float x, float y, float speed);
// path_end: the instance leaves its path (its motion stays as it is).
void Direct_path_end(CInstance* self);

// The random placement of move_random and action_move_random: up to `attempts` positions
// drawn (x first, then y) inside the room, keeping the bounding box inside when the instance
// has a sprite or mask, each snapped down to its grid; the first free of solid instances is
// taken. A range of width 0 or less gives its low bound without a draw.
void Builtin_MoveRandom(CInstance* self, int32_t hsnap, int32_t vsnap, int32_t attempts);
