// The Game family's motion built-ins: moving the calling instance (random, snapped, towards a
// point, into contact, out of contact, bouncing, wrapping), its motion vector, distances from it
// and following a path. The motion itself happens in the instance's step; these set it up.
#include "builtins/Builtin_World.h"
#include "builtins/Builtin_World_Args.h"

#include "core/Function_Table.h"
#include "core/Support_Random.h"
#include "world/Collision_Instance.h"
#include "world/Instance_Commands.h"
#include "world/Room_Main.h"

#include <cmath>
#include <limits>

namespace {

// Both the answer when nothing is selected and the ceiling of the search in F_DistanceToObject: an
// instance farther away than this never lowers the best distance, so the result cannot exceed
// 1000000.
constexpr double DISTANCE_NONE = 1000000.0;
constexpr int32_t MOVE_RANDOM_ATTEMPTS = 100;

// Nearest integer, halves to even.
int64_t RoundEven(double v) {
    // nearbyint follows the current rounding mode, so halves go to even only under the default
    // one: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(v));
}

// low + a draw over [0, high - low), snapped down to the grid when snap > 0.
double DrawCoordinate(int64_t low, int64_t high, int32_t snap) {
    // The 64-bit bounds keep this subtraction from overflowing for any coordinates that come from
    // 32-bit room and box values.
    const int64_t width = high - low;
    double v = static_cast<double>(low);
    // An empty, reversed or too wide range makes no draw at all: the result is then low, still
    // subject to the snap below.
    if (width > 0 && width <= std::numeric_limits<int32_t>::max()) {
        v += static_cast<double>(Random_Int(static_cast<int32_t>(width)));
    }
    // floor goes towards minus infinity, so negative coordinates land on the same grid as positive
    // ones. With snap 16, 17 becomes 16 and -3 becomes -16. Snapping comes after the draw, so the
    // result can lie below low: low 10 and a draw of 3 give 13, which becomes 0.
    if (snap > 0) v = std::floor(v / snap) * snap;
    return v;
}

BUILTIN_ROUTINE(F_MotionMoveRandom) {
    if (argc < 2 || self == nullptr) return;
    Builtin_MoveRandom(self, ZOGetInt32(args, 0), ZOGetInt32(args, 1), MOVE_RANDOM_ATTEMPTS);
}

BUILTIN_ROUTINE(F_MoveSnap) {
    if (argc < 2) return;
    // The grid sizes are read as integers first, so a fraction in the script's argument does not
    // reach the command.
    Command_MoveSnap(self, static_cast<float>(ZOGetInt32(args, 0)), static_cast<float>(ZOGetInt32(args, 1)));
}

BUILTIN_ROUTINE(F_MoveTowardsPoint) {
    if (argc < 3) return;
    Direct_move_towards_point(self, ZOGetFloat(args, 0), ZOGetFloat(args, 1), ZOGetFloat(args, 2));
}

// All is fixed when the table below names the routine; the script passes only the one flag.
template <bool All>
BUILTIN_ROUTINE(F_MoveBounce) {
    if (argc < 1) return;
    Command_MoveBounce(self, ZOGetBool(args, 0), All);
}

// Into contact from a free place, else out of the solid instances it stands in.
BUILTIN_ROUTINE(F_MotionMoveContact) {
    if (argc < 1 || self == nullptr) return;
    const float direction = ZOGetFloat(args, 0);
    // The test is made at the current position, before anything moves, and picks the direction of
    // the work. Both commands get false as their last argument, as in the _solid forms, and -1
    // where those forms pass the script's second number.
    if (Command_PlaceFree(self, self->x, self->y)) {
        Command_MoveContact(self, direction, -1.0f, false);
    } else {
        Command_MoveOutside(self, direction, -1.0f, false);
    }
}

template <bool All>
BUILTIN_ROUTINE(F_MoveContactAgainst) {
    if (argc < 2) return;
    Command_MoveContact(self, ZOGetFloat(args, 0), ZOGetFloat(args, 1), All);
}

template <bool All>
BUILTIN_ROUTINE(F_MoveOutside) {
    if (argc < 2) return;
    Command_MoveOutside(self, ZOGetFloat(args, 0), ZOGetFloat(args, 1), All);
}

// Leaving the room by more than the margin on one side puts the instance in at the other; the
// sprite's size plays no part.
BUILTIN_ROUTINE(F_MoveWrap) {
    CRunningRoom* room = Room_Current();
    if (argc < 3 || self == nullptr || room == nullptr) return;
    const bool horizontal = ZOGetBool(args, 0), vertical = ZOGetBool(args, 1);
    const float m = ZOGetFloat(args, 2);
    const float w = static_cast<float>(room->width), h = static_cast<float>(room->height);
    if (horizontal) {
        // The shift is the room width plus both margins, so the overshoot is kept. With width 640
        // and margin 10, x = -15 is 5 past the left limit and becomes 645, which is 5 short of the
        // right limit of 650. The next test therefore does not undo the move. One call shifts an
        // axis once at most, however far out the instance is.
        if (self->x < -m) self->SetPosition(w + self->x + 2.0f * m, self->y);
        if (self->x > w + m) self->SetPosition(self->x - w - 2.0f * m, self->y);
    }
    // This reads self->x after the horizontal part, so an instance that leaves over a corner is
    // wrapped on both axes in one call.
    if (vertical) {
        if (self->y < -m) self->SetPosition(self->x, h + self->y + 2.0f * m);
        if (self->y > h + m) self->SetPosition(self->x, self->y - h - 2.0f * m);
    }
}

BUILTIN_ROUTINE(F_MotionSet) {
    if (argc < 2 || self == nullptr) return;
    self->SetDirection(ZOGetFloat(args, 0));
    self->SetSpeed(ZOGetFloat(args, 1));
}

BUILTIN_ROUTINE(F_MotionAdd) {
    if (argc < 2 || self == nullptr) return;
    self->AddMotion(ZOGetFloat(args, 0), ZOGetFloat(args, 1));
}

// From the bounding box: 0 inside it.
BUILTIN_ROUTINE(F_DistanceToPoint) {
    // Set before the checks, so a short call or a missing instance answers 0.
    RValue_SetReal(result, 0.0);
    if (argc < 2 || self == nullptr) return;
    const double x = ZOGetReal(args, 0), y = ZOGetReal(args, 1);
    const Sprite_Rect box = Collision_Box(self);
    // Offset from the nearest edge, and 0 when the point is between the edges or on one. The sign
    // is lost in the squares: for a box from 10 to 20, x = 4 gives -6, and with a dy of 8 the
    // distance is 10.
    const double dx = x < box.left ? x - box.left : (x > box.right ? x - box.right : 0.0);
    const double dy = y < box.top ? y - box.top : (y > box.bottom ? y - box.bottom : 0.0);
    result.real = std::sqrt(dx * dx + dy * dy);
}

// The gap along one axis between two integer spans, 0 when they overlap.
int64_t Gap(int32_t selfLow, int32_t selfHigh, int32_t otherLow, int32_t otherHigh) {
    // One operand is widened before subtracting, so far apart spans do not overflow 32 bits. A
    // span of 0 to 10 against 15 to 20 gives 5, against -8 to -3 gives -3, and against 10 to 20
    // gives 0 because the shared edge counts as overlap.
    if (otherHigh < selfLow) return static_cast<int64_t>(otherHigh) - selfLow;
    if (selfHigh < otherLow) return static_cast<int64_t>(otherLow) - selfHigh;
    return 0;
}

BUILTIN_ROUTINE(F_DistanceToObject) {
    RValue_SetReal(result, DISTANCE_NONE);
    if (argc < 1 || self == nullptr) return;
    const Sprite_Rect own = Collision_Box(self);
    float best = static_cast<float>(DISTANCE_NONE);
    Builtin_ForEachSelected(ZOGetInt32(args, 0), self, other, [&](CInstance* i) {
        // The caller may be among the selected instances, and its gap to itself would make every
        // answer 0.
        if (i == self) return;
        const Sprite_Rect box = Collision_Box(i);
        const int64_t gx = Gap(own.left, own.right, box.left, box.right);
        const int64_t gy = Gap(own.top, own.bottom, box.top, box.bottom);
        const float d = static_cast<float>(std::sqrt(static_cast<double>(gx * gx + gy * gy)));
        if (d < best) best = d;
    });
    result.real = best;
}

BUILTIN_ROUTINE(F_PathStart) {
    if (argc < 4 || self == nullptr) return;
    const int32_t path = ZOGetInt32(args, 0);
    const float speed = ZOGetFloat(args, 1);
    const int32_t end_action = ZOGetInt32(args, 2);
    const bool absolute = ZOGetBool(args, 3);
    // The script says whether the path is absolute, while StartPath takes the opposite flag, hence
    // the negation.
    self->StartPath(path, speed, 1.0f, 0.0f, !absolute, end_action);
}

BUILTIN_ROUTINE(F_MotionPathEnd) {
    Direct_path_end(self);
}

// Names that share a routine change together: move_bounce and move_bounce_solid are the same
// instantiation. move_contact has a routine of its own, which can also move the instance out of
// contact.
const BuiltinImpl kMotionBuiltins[] = {
    {"move_random", F_MotionMoveRandom},
    {"move_snap", F_MoveSnap},
    {"move_towards_point", F_MoveTowardsPoint},
    {"move_contact", F_MotionMoveContact},
    {"move_contact_solid", F_MoveContactAgainst<false>},
    {"move_contact_all", F_MoveContactAgainst<true>},
    {"move_outside_solid", F_MoveOutside<false>},
    {"move_outside_all", F_MoveOutside<true>},
    {"move_bounce", F_MoveBounce<false>},
    {"move_bounce_solid", F_MoveBounce<false>},
    {"move_bounce_all", F_MoveBounce<true>},
    {"move_wrap", F_MoveWrap},
    {"motion_set", F_MotionSet},
    {"motion_add", F_MotionAdd},
    {"distance_to_point", F_DistanceToPoint},
    {"distance_to_object", F_DistanceToObject},
    {"path_start", F_PathStart},
    {"path_end", F_MotionPathEnd},
};

} // namespace

void Direct_move_towards_point(CInstance* self, float x, float y, float speed) {
    Command_MoveTowardsPoint(self, x, y, speed);
}

void Direct_path_end(CInstance* self) {
    // A path is ended through the same call that starts one, with path -1 and speed 0. The null
    // check here is what lets path_end pass self on unchecked.
    if (self != nullptr) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

// Draws positions until one is free and moves there. When every attempt fails, or attempts is 0 or
// less, the instance stays where it was.
void Builtin_MoveRandom(CInstance* self, int32_t hsnap, int32_t vsnap, int32_t attempts) {
    CRunningRoom* room = Room_Current();
    if (self == nullptr || room == nullptr) return;
    int64_t x_low = 0, x_high = room->width, y_low = 0, y_high = room->height;
    // With neither a sprite nor a mask there is no box to fit, and the position itself ranges over
    // the whole room.
    if (self->sprite_index >= 0 || self->mask_index >= 0) {
        const Sprite_Rect box = Collision_Box(self);
        // The bounds are for the instance's position, moved by its offsets within its box so that
        // an unsnapped draw keeps the box in the room. With x = 100, a box from 92 to 107 and a
        // room 640 wide, low is 8 and high is 633. The largest draw is 632, which puts the right
        // edge at 639.
        x_low = RoundEven(static_cast<double>(self->x) - box.left);
        x_high = RoundEven(static_cast<double>(room->width) + self->x - box.right);
        y_low = RoundEven(static_cast<double>(self->y) - box.top);
        y_high = RoundEven(static_cast<double>(room->height) + self->y - box.bottom);
    }
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        // Both axes are drawn afresh on each attempt, x before y. Changing that order changes
        // which positions a given random sequence yields.
        const float x = static_cast<float>(DrawCoordinate(x_low, x_high, hsnap));
        const float y = static_cast<float>(DrawCoordinate(y_low, y_high, vsnap));
        if (Command_PlaceFree(self, x, y)) {
            self->SetPosition(x, y);
            return;
        }
    }
}

BuiltinImplList Motion_Builtins() {
    return MakeBuiltinImplList(kMotionBuiltins);
}
