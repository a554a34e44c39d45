/*
 * Carries a bullet from its first state through waiting, launch, flight and collision to its
 * drawing. The events share their state through the instance: its own variables hold launch
 * values, accelerations and limits, while the built-in speed, direction and depth hold what is
 * true now. Begin Step fills in undefined motion fields, so it has to run before Step reads them.
 * Step then launches, moves, collides and turns the image, in that order, with the kind switching
 * single stages on or off.
 */
#include "bullets/Bullet_Object.h"

#include "Game_Colours.h"
#include "builtins/Builtin_Colour.h"
#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

namespace game {

namespace {

bool Defined(const RValue& value) {
    return !is_undefined(value);
}
bool Defined(CInstance* self, InstanceSlot slot) {
    return Defined(Self(self, slot));
}

// `value` moved by `accel` when it is short of `limit` and accel points toward it; no clamp.
// Null when the rule leaves it.
bool StepTowardLimit(CInstance* self, double value, InstanceSlot accelSlot, InstanceSlot limitSlot, double& out) {
    const RValue& accel = Self(self, accelSlot);
    if (!Defined(accel)) return false;
    const RValue& limit = Self(self, limitSlot);
    if (!Defined(limit)) return false;
    // The last step may pass the limit: from 2 toward 3 by 0.4 the value goes 2.4, 2.8, 3.2 and
    // then rests, since it is no longer below 3. An accel pointing away from the limit changes
    // nothing.
    if ((Below(value, Number(limit)) && Above(accel, 0)) || (Above(value, Number(limit)) && Below(accel, 0))) {
        out = value + Number(accel);
        return true;
    }
    return false;
}

// The components are set after the speed because the runner derives speed and direction from them,
// so they decide the final motion. If either is undefined, the bullet flies at Speed along the
// direction it already has.
void Launch(CInstance* self) {
    if (Defined(self, kSelf_Speed)) self->SetSpeed(static_cast<float>(SelfNumber(self, kSelf_Speed)));
    if (Defined(self, kSelf_HSpeed) && Defined(self, kSelf_VSpeed)) {
        self->SetHSpeed(static_cast<float>(SelfNumber(self, kSelf_HSpeed)));
        self->SetVSpeed(static_cast<float>(SelfNumber(self, kSelf_VSpeed)));
    }
}

// The built-in speed, hspeed and vspeed depend on each other, so each stage works on what the one
// before it left. Changing the order changes the path of a bullet that uses more than one
// acceleration.
void StepMotion(CInstance* self) {
    double next = 0;
    if (StepTowardLimit(self, self->speed, kSelf_accel, kSelf_maxSpeed, next)) self->SetSpeed(static_cast<float>(next));
    if (StepTowardLimit(self, self->hspeed, kSelf_accelX, kSelf_maxSpeedX, next))
        self->SetHSpeed(static_cast<float>(next));
    if (StepTowardLimit(self, self->vspeed, kSelf_accelY, kSelf_maxSpeedY, next))
        self->SetVSpeed(static_cast<float>(next));
    const RValue& accelAngValue = Self(self, kSelf_accelAng);
    if (!Defined(accelAngValue)) return;
    const RValue& maxAngleValue = Self(self, kSelf_maxAngle);
    if (!Defined(maxAngleValue)) return;
    // The held direction (0 to 360, single precision) against the limit as the creator gave it:
    // a limit outside that range is never met, and the bullet turns for ever.
    const double accelAng = Number(accelAngValue);
    const double maxAngle = Number(maxAngleValue);
    // Closer to the limit than one turn, the direction snaps onto it, as adding accelAng would
    // jump past. With limit 90 and accelAng 5, a direction of 88 becomes 90 and not 93. The
    // difference is not wrapped: 358 with limit 2 first turns to 3 and snaps in the next step.
    if (Below(std::fabs(maxAngle - std::fmod(self->direction, 360.0)), std::fabs(accelAng))) {
        self->SetDirection(static_cast<float>(maxAngle));
    }
    // Reads the direction again, so a snap just made stops the turn here. The turn follows the
    // sign of accelAng, even when the other way round is shorter.
    if (!Equals(std::fmod(self->direction, 360.0), maxAngle)) {
        self->SetDirection(static_cast<float>(self->direction + accelAng));
    }
}

// Overrides the speed with 1.7 times the size of the sine and turns one degree by its sign. At
// timer 45 the sine is 1, giving speed 1.7 and a turn of +1; at 135 it is -1, giving the same
// speed and a turn of -1. The whole swing repeats every 180 steps.
void Wobble(CInstance* self, CInstance* other) {
    const double twice = SelfNumber(self, kSelf_timer) * 2;
    const double sine = Number(Builtin(self, other, CallSlot::dsin, twice));
    self->SetSpeed(static_cast<float>(Direct_abs(sine * 1.7)));
    self->SetDirection(static_cast<float>(self->direction + Direct_sign(sine)));
}

// Keeps station on a point 8 pixels from the anchor (alarm[0]) that turns 1 degree a step, from
// timer 121 on. False when the anchor is gone: the bullet destroyed itself and its step ends.
// A bullet never given an anchor (alarm[0] not an instance id) flies on as a plain bullet.
bool KeepStation(CInstance* self, CInstance* other, double phase) {
    const double timer = SelfNumber(self, kSelf_timer);
    if (!Above(timer, 120)) return true;
    // The angle equals the phase at timer 180. Before that it is negative (timer 121 gives phase -
    // 59), which the lengthdir functions accept.
    const double angle = std::fmod(timer - 180, 360.0) + phase;
    const int32_t anchorId = self->GetAlarm(0);
    if (anchorId < INSTANCE_ID_FIRST) return true;
    CInstance* anchor = CInstance::Find(anchorId);
    // An anchor already marked for destruction can still be found by id, so it has to be counted
    // as gone here.
    if (anchor == nullptr || anchor->marked || anchor->deactivated) {
        Builtin(self, other, CallSlot::instance_destroy);
        return false;
    }
    const double px = anchor->x + Direct_lengthdir_x(8, static_cast<float>(angle));
    const double py = anchor->y + Direct_lengthdir_y(8, static_cast<float>(angle));
    // Both axes must be within 3 pixels to snap onto the point; otherwise the bullet flies toward
    // it at 3 pixels a step.
    if (Below(std::fabs(self->x - px), 3) && Below(std::fabs(self->y - py), 3)) {
        self->SetPosition(static_cast<float>(px), static_cast<float>(py));
    } else {
        self->SetDirection(Direct_point_direction(self->x, self->y, static_cast<float>(px), static_cast<float>(py)));
        self->SetSpeed(3);
    }
    return true;
}

void CancelEffect(CInstance* self, CInstance* other) {
    // The creators store the bullet's colour in image_index, so the effect takes its colour from
    // there.
    const Local colour = Script(vtl_Script_bc_transform, self, other, self->image_index);
    Script(vtl_Script_effect_delete, self, other, self->x, self->y, colour, 6);
}

void Collide(CInstance* self, CInstance* other, const BulletKind& kind) {
    const double id = self->id;
    // The flag is tested first, so the graze script is no longer called once it has succeeded: a
    // bullet grazes at most once. Standing before the player test, a graze still counts in the
    // step that hits.
    if (Equals(Self(self, kSelf_grazed), 0) && IsTrue(Script(vtl_Script_bullet_collision_graze, self, other, id))) {
        SetSelf(self, kSelf_grazed, 1);
    }
    if (IsTrue(Script(vtl_Script_bullet_collision_player, self, other, id))) {
        CancelEffect(self, other);
        SetGlobal(kGlobal_playerDead, 1);
        Builtin(self, other, CallSlot::instance_destroy);
    }
    if (IsTrue(Script(vtl_Script_bullet_collision_bomb, self, other, id))) {
        CancelEffect(self, other);
        if (kind.bombLeavesItem)
            Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_item_cancel);
        Builtin(self, other, CallSlot::instance_destroy);
    }
    if (IsTrue(Script(vtl_Script_bullet_collision_border, self, other, id))) {
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

// Round shapes keep their image angle.
bool HoldsAngle(int32_t sprite) {
    return sprite == kSprite_spr_bullet_dot || sprite == kSprite_spr_bullet_ball ||
           sprite == kSprite_spr_bullet_ringball || sprite == kSprite_spr_bullet_bigball ||
           sprite == kSprite_spr_bullet_glowy || sprite == kSprite_spr_bullet_bubble;
}

// Stars spin 3 degrees a step (and the fidget spinner where the kind says so); round shapes hold
// their angle; every other sprite faces its direction.
void TurnImage(CInstance* self, const BulletKind& kind) {
    const int32_t sprite = self->sprite_index;
    if (sprite == kSprite_spr_bullet_star || sprite == kSprite_spr_bullet_bigstar ||
        (kind.fidgetSpins && sprite == kSprite_spr_bullet_fidget)) {
        self->SetImageAngle(self->image_angle + 3);
    } else if (!HoldsAngle(sprite)) {
        self->SetImageAngle(self->direction);
    }
}

// The bullets' draws go through the fast entries while the call table holds the runner's own
// built-ins; anything else in their place (a test recording the draws) is called through it.
void DrawPlain(CInstance* self, CInstance* other, double xscale, double yscale, double alpha) {
    if (Direct_draw_sprite_ext_Serves(Compiled_CallTableId(static_cast<int32_t>(CallSlot::draw_sprite_ext)))) {
        Direct_draw_sprite_ext_real(self, self->sprite_index, self->image_index, self->x, self->y, xscale, yscale,
                                    self->image_angle, kColourWhite, alpha);
        return;
    }
    Builtin(self, other, CallSlot::draw_sprite_ext, self->sprite_index, self->image_index, self->x, self->y, xscale,
            yscale, self->image_angle, kColourWhite, alpha);
}

void BulletDraw_SetBlendMode(CInstance* self, CInstance* other, int32_t mode) {
    // Mode 1 is additive blending and 0 the normal mode. Callers that switch to 1 go back to 0
    // after their draw, or later draws would be additive too.
    if (Direct_draw_set_blend_mode_Serves(Compiled_CallTableId(static_cast<int32_t>(CallSlot::draw_set_blend_mode)))) {
        Direct_draw_set_blend_mode(mode);
        return;
    }
    Builtin(self, other, CallSlot::draw_set_blend_mode, mode);
}

} // namespace

void Bullet_Create(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_grazed, 0);
    // image_index holds the colour, so the animation must stand still or the bullet would change
    // colour.
    self->image_speed = 0;
    // Applies the cap also to bullets created without the creation scripts, which test it before
    // creating anything.
    if (AtLeast(Global(kGlobal_instcount), 3000)) Builtin(self, other, CallSlot::instance_destroy);
    self->image_alpha = 0;
    // Gives a bullet without a delay the launch depth, so it starts in its first unpaused step. A
    // creation script stores its own depth after this event and so replaces the value.
    if (AtLeast(self->depth, -1)) {
        self->SetDepth(-1);
        SetSelf(self, kSelf_delRate, 1);
    }
}

void Bullet_BeginStep(CInstance* self, CInstance* other) {
    (void)other;
    if (GamePaused()) return;
    // Without a launch value the matching acceleration is forced to 0, even if one was set. The
    // lines further down only fill fields that are still undefined.
    if (!Defined(self, kSelf_Speed)) SetSelf(self, kSelf_accel, 0);
    if (!Defined(self, kSelf_HSpeed)) SetSelf(self, kSelf_accelX, 0);
    if (!Defined(self, kSelf_VSpeed)) SetSelf(self, kSelf_accelY, 0);
    if (!Defined(self, kSelf_accel)) SetSelf(self, kSelf_accel, 0);
    if (!Defined(self, kSelf_accelX)) SetSelf(self, kSelf_accelX, 0);
    if (!Defined(self, kSelf_accelY)) SetSelf(self, kSelf_accelY, 0);
    if (!Defined(self, kSelf_accelAng)) SetSelf(self, kSelf_accelAng, 0);
    // A missing limit becomes the present built-in value; together with an acceleration of 0 it
    // leaves the motion as it is.
    if (!Defined(self, kSelf_maxSpeed)) SetSelf(self, kSelf_maxSpeed, static_cast<double>(self->speed));
    if (!Defined(self, kSelf_maxSpeedX)) SetSelf(self, kSelf_maxSpeedX, static_cast<double>(self->hspeed));
    if (!Defined(self, kSelf_maxSpeedY)) SetSelf(self, kSelf_maxSpeedY, static_cast<double>(self->vspeed));
    if (!Defined(self, kSelf_maxAngle)) SetSelf(self, kSelf_maxAngle, static_cast<double>(self->direction));
}

void Bullet_Step(CInstance* self, CInstance* other, const BulletKind& kind) {
    if (GamePaused()) return;
    // Still waiting: the built-in motion is cleared in each of these steps, so the bullet stays
    // put whatever was set on it. Returning here also keeps the timer still, so it counts moving
    // steps only and is 1 in the launch step.
    if (Below(self->depth, -1)) {
        self->SetDepth(self->depth + 1);
        self->image_alpha = 0;
        self->SetSpeed(0);
        self->SetHSpeed(0);
        self->SetVSpeed(0);
        TurnImage(self, kind);
        return;
    }
    SetSelf(self, kSelf_timer, Value(Self(self, kSelf_timer)) + Local(1.0));
    if (kind.upscale) {
        self->SetImageXScale(3);
        self->SetImageYScale(3);
    }
    // Must be tested before the depth becomes 0 below, which is what keeps the launch from
    // happening again. Acceleration already applies in this step: speed 2 with accel 0.1 and a
    // higher limit leaves it at 2.1.
    if (Equals(self->depth, -1)) Launch(self);
    self->SetDepth(0);
    self->image_alpha = 1;
    // NaN stands for no station, because 0 is a usable phase.
    if (!std::isnan(kind.stationPhase) && !KeepStation(self, other, kind.stationPhase)) return;
    StepMotion(self);
    // Comes after StepMotion so that its speed is the one that stays.
    if (kind.wobble) Wobble(self, other);
    Collide(self, other, kind);
    TurnImage(self, kind);
}

void Bullet_Draw(CInstance* self, CInstance* other, const BulletKind& kind) {
    switch (kind.draw) {
    case BulletDraw::Factor:
        if (self->sprite_index == kSprite_spr_bullet_sorro) {
            BulletDraw_SetBlendMode(self, other, 1);
            // Only this sprite is dimmed by the factor: at alpha 1 and factor 0.5 it is drawn at
            // 0.5.
            DrawPlain(self, other, self->image_xscale, self->image_yscale, self->image_alpha * kind.drawFactor);
            BulletDraw_SetBlendMode(self, other, 0);
        } else {
            DrawPlain(self, other, self->image_xscale, self->image_yscale, self->image_alpha);
        }
        break;
    case BulletDraw::Additive:
        BulletDraw_SetBlendMode(self, other, 1);
        DrawPlain(self, other, self->image_xscale, self->image_yscale, self->image_alpha);
        BulletDraw_SetBlendMode(self, other, 0);
        break;
    case BulletDraw::Plain:
        DrawPlain(self, other, self->image_xscale, self->image_yscale, self->image_alpha);
        break;
    case BulletDraw::Unscaled:
        // Only the picture ignores the image scales; BulletShape_Hits still sizes the hit shape by
        // them.
        DrawPlain(self, other, 1, 1, self->image_alpha);
        break;
    }
}

} // namespace game
