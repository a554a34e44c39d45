/*
 * Carries a straight laser from creation to removal, with a LaserKind passed to Step and Draw to
 * set its turn, sparks and blending. Create leaves the far end at the anchor; Step then counts
 * laserTime down, stores the ends of three lines in the instance and tests them against the player
 * and the graze box. Draw uses the far end Step stored last, so a laser has no visible length
 * before its first unpaused Step. Its maker must set laserTime, deleteTime, length, width and
 * yScale before that Step.
 */
#include "bullets/Straight_Laser.h"

#include "Game_Colours.h"
#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

namespace game {

namespace {

struct Segment {
    InstanceSlot x1, y1, x2, y2;
};

// The centre line from the anchor, then the two side lines.
bool LinesMeet(CInstance* self, CInstance* other, int32_t target) {
    const Segment side1{kSelf_start1_x, kSelf_start1_y, kSelf_fire1_x, kSelf_fire1_y};
    const Segment side2{kSelf_start2_x, kSelf_start2_y, kSelf_fire2_x, kSelf_fire2_y};
    if (IsTrue(Builtin(self, other, CallSlot::collision_line, self->x, self->y, Self(self, kSelf_fire_x),
                       Self(self, kSelf_fire_y), target, 0, 0))) {
        return true;
    }
    for (const Segment& line : {side1, side2}) {
        if (IsTrue(Builtin(self, other, CallSlot::collision_line, Self(self, line.x1), Self(self, line.y1),
                           Self(self, line.x2), Self(self, line.y2), target, 0, 0))) {
            return true;
        }
    }
    return false;
}

// (x, y) plus `length` along `angle`, into two slots.
void Offset(CInstance* self, double x, double y, double length, double angle, InstanceSlot xSlot, InstanceSlot ySlot) {
    SetSelf(self, xSlot, x + Direct_lengthdir_x(static_cast<float>(length), static_cast<float>(angle)));
    SetSelf(self, ySlot, y + Direct_lengthdir_y(static_cast<float>(length), static_cast<float>(angle)));
}

// At (100, 100) with direction 0, length 200 and width 5 the far end is (300, 100), side 1 lies at
// y 105 and side 2 at y 95. So `width` is half the span of the beam. The far end must be stored
// first, since both side lines end beside it.
void PlaceLines(CInstance* self) {
    const double d = self->direction;
    const double width = SelfNumber(self, kSelf_width);
    Offset(self, self->x, self->y, SelfNumber(self, kSelf_length), d, kSelf_fire_x, kSelf_fire_y);
    Offset(self, self->x, self->y, width, d - 90, kSelf_start1_x, kSelf_start1_y);
    Offset(self, self->x, self->y, width, d + 90, kSelf_start2_x, kSelf_start2_y);
    const double fireX = SelfNumber(self, kSelf_fire_x), fireY = SelfNumber(self, kSelf_fire_y);
    Offset(self, fireX, fireY, width, d - 90, kSelf_fire1_x, kSelf_fire1_y);
    Offset(self, fireX, fireY, width, d + 90, kSelf_fire2_x, kSelf_fire2_y);
}

void TestBeam(CInstance* self, CInstance* other, const LaserKind& kind, double laserTime) {
    if (LinesMeet(self, other, kObject_player_parent) &&
        !IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_obj_shield_bomb))) {
        SetGlobal(kGlobal_playerDead, 1);
    }
    // laserTime is 0 or negative here and fmod keeps the sign, hence the fabs: 0, -3 and -6 graze,
    // while -4 leaves -1 and does not.
    if (LinesMeet(self, other, kObject_obj_graze_hitbox) && std::fabs(std::fmod(laserTime, 3.0)) <= g_MathEpsilon) {
        Script(vtl_Script_graze_step, self, other);
    }
    if (kind.sparks) {
        const Local colour = Script(vtl_Script_bc_transform, self, other, self->image_index);
        Script(vtl_Script_effect_laser, self, other, self->x, self->y, colour, 6);
    }
}

} // namespace

void StraightLaser_Create(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_pausable, 1);
    // The parent of every laser, bullet_parent, has no events: there is nothing to inherit.
    if (AtLeast(Global(kGlobal_instcount), 3000)) Builtin(self, other, CallSlot::instance_destroy);
    SetSelf(self, kSelf_fire_x, static_cast<double>(self->x));
    SetSelf(self, kSelf_fire_y, static_cast<double>(self->y));
    // Holds the frame still, because image_index carries the bullet's colour, which TestBeam
    // reads.
    self->image_speed = 0;
}

void StraightLaser_Step(CInstance* self, CInstance* other, const LaserKind& kind) {
    // Freeze_All parks only built-in motion, so the countdown needs its own stop.
    if (GamePaused()) return;
    SetSelf(self, kSelf_laserTime, Value(Self(self, kSelf_laserTime)) - Local(1.0));
    const double laserTime = SelfNumber(self, kSelf_laserTime);
    const double deleteTime = SelfNumber(self, kSelf_deleteTime);
    // Turned before PlaceLines, so the lines tested in this step follow the new direction.
    if (kind.turn != 0 && Above(laserTime, 60)) self->SetDirection(static_cast<float>(self->direction + kind.turn));
    PlaceLines(self);
    // With deleteTime -60 the beam hits from 0 down to -39, 40 steps, and fades from -40 on. A
    // deleteTime of -20 or more leaves no step in which it can hit.
    if (AtMost(laserTime, 0) && Above(laserTime, deleteTime + 20)) TestBeam(self, other, kind, laserTime);
    // The laser goes in the step its time reaches the delete time, and never later: a time that
    // is not a whole number steps past the delete time instead of meeting it.
    if (AtMost(laserTime, deleteTime)) Builtin(self, other, CallSlot::instance_destroy);
    if (AtMost(laserTime, deleteTime + 20)) self->image_alpha = static_cast<float>(self->image_alpha - 0.05);
}

void StraightLaser_Draw(CInstance* self, CInstance* other, const LaserKind& kind) {
    if (GamePaused()) return;
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    const double laserTime = SelfNumber(self, kSelf_laserTime);
    if (Above(laserTime, 0)) {
        Builtin(self, other, CallSlot::draw_line, self->x, self->y, Self(self, kSelf_fire_x), Self(self, kSelf_fire_y));
    }
    if (!AtMost(laserTime, 0)) return;
    if (kind.additive) Builtin(self, other, CallSlot::draw_set_blend_mode, 1);
    const Local reach = Builtin(self, other, CallSlot::point_distance, self->x, self->y, Self(self, kSelf_fire_x),
                                Self(self, kSelf_fire_y));
    // A reach of 400 over a sprite_width of 16 gives a scale of 25. The drawn thickness comes from
    // yScale, so changing `width` moves the hit lines but not the picture.
    const Local xscale = reach / BuiltinVariable(self, "sprite_width");
    const Local yscale = Local(static_cast<double>(self->image_yscale)) * Value(Self(self, kSelf_yScale));
    const double alpha = kind.additive ? self->image_alpha * 0.75 : self->image_alpha;
    Builtin(self, other, CallSlot::draw_sprite_ext, std::trunc(static_cast<double>(self->sprite_index)),
            std::trunc(self->image_index), self->x, self->y, xscale, yscale, self->direction, kColourWhite, alpha);
    // The blend mode is shared drawing state: without this reset, later draws would be additive
    // too.
    if (kind.additive) Builtin(self, other, CallSlot::draw_set_blend_mode, 0);
}

} // namespace game
