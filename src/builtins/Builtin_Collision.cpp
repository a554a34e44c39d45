// The Game family's collision and query built-ins: whether the calling instance would meet
// something at a place, which instance lies at a point or meets a shape, which is nearest or
// furthest. They read their arguments and ask the world's query commands; -1 and -2 name
// nothing here except in place_meeting and position_meeting, which turn them into the ids of
// self and other.
#include "builtins/Builtin_Direct_Collision.h"
#include "builtins/Builtin_World.h"
#include "builtins/Builtin_World_Args.h"
#include "core/Function_Args.h"

#include "core/Function_Table.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Queries.h"

#include <cmath>

namespace {

// Stores the answer as a real 1 or 0, not as a boolean value. F_PositionMeeting is the routine
// here that answers with a boolean kind, so it does not go through this helper.
void CollisionSetTruth(RValue& result, bool value) {
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

// One body serves place_free and place_empty, with the world query fixed at compile time by the
// template argument. Both need a calling instance, since the question is whether that instance
// fits at (x, y); without one the answer stays 0.
template <bool (*Place)(CInstance*, float, float)>
BUILTIN_ROUTINE(F_Place) {
    RValue_SetReal(result, 0.0);
    if (argc < 2 || self == nullptr) return;
    CollisionSetTruth(result, Place(self, ZOGetFloat(args, 0), ZOGetFloat(args, 1)));
}

BUILTIN_ROUTINE(F_PlaceMeeting) {
    RValue_SetReal(result, 0.0);
    if (argc < 3) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    // The target is resolved before the world is asked, so a script's self or other arrives as a
    // real instance id. When resolving yields TARGET_NOONE there is nothing to meet, and the 0
    // stored above stands.
    const int32_t target = Builtin_ResolveSelfOther(ZOGetInt32(args, 2), self, other);
    if (target == TARGET_NOONE) return;
    CollisionSetTruth(result, Command_PlaceMeeting(self, target, x, y));
}

BUILTIN_ROUTINE(F_InstancePlace) {
    RValue_SetReal(result, TARGET_NOONE);
    if (argc < 3) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    // The target goes to the query as the script gave it, without the self and other step of
    // place_meeting. Builtin_SetInstanceResult turns the found instance into the result.
    Builtin_SetInstanceResult(result, Command_InstancePlace(self, x, y, ZOGetInt32(args, 2)));
}

// The two arguments are grid spacings, not a place: the position tested is the instance's own x
// and y. Both axes must lie on their grid, and the vertical one is not tested when the horizontal
// one fails.
BUILTIN_ROUTINE(F_PlaceSnapped) {
    RValue_SetReal(result, 0.0);
    if (argc < 2 || self == nullptr) return;
    CollisionSetTruth(result,
                      Builtin_OnGrid(self->x, ZOGetReal(args, 0)) && Builtin_OnGrid(self->y, ZOGetReal(args, 1)));
}

BUILTIN_ROUTINE(F_CollisionPoint) {
    RValue_SetReal(result, TARGET_NOONE);
    if (argc < 5) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    const int32_t target = ZOGetInt32(args, 2);
    const bool precise = ZOGetBool(args, 3), notme = ZOGetBool(args, 4);
    Builtin_SetInstanceResult(result, Command_CollisionPoint(self, x, y, target, precise, notme));
}

using ShapeQuery = CInstance* (*)(CInstance*, float, float, float, float, int32_t, bool, bool);

// collision_rectangle, collision_ellipse and collision_line: (x1, y1, x2, y2, target, precise, notme).
template <ShapeQuery Query>
BUILTIN_ROUTINE(F_CollisionShape) {
    // The default is stored before the argument count is tested, so a short call still returns a
    // proper value, here "no instance".
    RValue_SetReal(result, TARGET_NOONE);
    if (argc < 7) return;
    // The four coordinates are read in script order x1, y1, x2, y2 and passed on in that order;
    // corners are not sorted here.
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = ZOGetFloat(args, i);
    const int32_t target = ZOGetInt32(args, 4);
    const bool precise = ZOGetBool(args, 5), notme = ZOGetBool(args, 6);
    Builtin_SetInstanceResult(result, Query(self, v[0], v[1], v[2], v[3], target, precise, notme));
}

// The ellipse test over the square around the circle, formed in single precision.
BUILTIN_ROUTINE(F_CollisionCircle) {
    RValue_SetReal(result, TARGET_NOONE);
    if (argc < 6) return;
    // The circle becomes its bounding box: centre (100, 50) with radius 10 gives the corners (90,
    // 40) and (110, 60), whose inscribed ellipse is the circle.
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1), r = ZOGetFloat(args, 2);
    const int32_t target = ZOGetInt32(args, 3);
    const bool precise = ZOGetBool(args, 4), notme = ZOGetBool(args, 5);
    Builtin_SetInstanceResult(result,
                              Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, target, precise, notme));
}

// Unlike instance_place, the query gets only the point and the target; the calling instance is not
// passed along, so its own shape plays no part in the call.
BUILTIN_ROUTINE(F_InstancePosition) {
    RValue_SetReal(result, TARGET_NOONE);
    if (argc < 3) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    Builtin_SetInstanceResult(result, Command_InstancePosition(x, y, ZOGetInt32(args, 2)));
}

// Shared by instance_nearest and instance_furthest, which differ only in the query given as
// template argument.
template <CInstance* (*Extreme)(float, float, int32_t)>
BUILTIN_ROUTINE(F_InstanceExtreme) {
    RValue_SetReal(result, TARGET_NOONE);
    if (argc < 3) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    Builtin_SetInstanceResult(result, Extreme(x, y, ZOGetInt32(args, 2)));
}

BUILTIN_ROUTINE(F_PositionEmpty) {
    // The default is 1, not 0: a call with too few arguments reports the position as empty.
    RValue_SetReal(result, 1.0);
    if (argc < 2) return;
    CollisionSetTruth(result, !Command_PositionOccupied(ZOGetFloat(args, 0), ZOGetFloat(args, 1), TARGET_ALL));
}

BUILTIN_ROUTINE(F_PositionMeeting) {
    // The old result is released before it is overwritten, because plain assignment would lose
    // track of anything it held. RValue_SetReal is not used since the result must be a boolean.
    RValue_Free(result);
    result = make_bool(false);
    if (argc < 3) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    const int32_t target = Builtin_ResolveSelfOther(ZOGetInt32(args, 2), self, other);
    // Only the number is replaced, so the value keeps the boolean kind that make_bool gave it.
    result.real = Command_PositionOccupied(x, y, target) ? 1.0 : 0.0;
}

const BuiltinImpl kCollisionBuiltins[] = {
    {"place_free", F_Place<Command_PlaceFree>},
    {"place_empty", F_Place<Command_PlaceEmpty>},
    {"place_meeting", F_PlaceMeeting},
    {"place_snapped", F_PlaceSnapped},
    {"collision_point", F_CollisionPoint},
    {"collision_rectangle", F_CollisionShape<Command_CollisionRectangle>},
    {"collision_circle", F_CollisionCircle},
    {"collision_ellipse", F_CollisionShape<Command_CollisionEllipse>},
    {"collision_line", F_CollisionShape<Command_CollisionLine>},
    {"instance_position", F_InstancePosition},
    {"instance_nearest", F_InstanceExtreme<Command_InstanceNearest>},
    {"instance_furthest", F_InstanceExtreme<Command_InstanceFurthest>},
    {"instance_place", F_InstancePlace},
    {"position_empty", F_PositionEmpty},
    {"position_meeting", F_PositionMeeting},
};

} // namespace

BuiltinImplList Collision_Builtins() {
    return MakeBuiltinImplList(kCollisionBuiltins);
}

// Entry for callers that hold plain numbers instead of an argument array. Coordinates are narrowed
// to float before the query, as the script built-in does, so both test the same single-precision
// box. The result is the id of the found instance, or TARGET_NOONE.
double Direct_collision_ellipse(CInstance* self, double x1, double y1, double x2, double y2, int32_t target,
                                bool precise, bool notme) {
    const CInstance* found = Command_CollisionEllipse(self, ZONumberToFloat(x1), ZONumberToFloat(y1),
                                                      ZONumberToFloat(x2), ZONumberToFloat(y2), target, precise, notme);
    return found != nullptr ? found->id : TARGET_NOONE;
}
