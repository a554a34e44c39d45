/*
 * Gives the player's shots and bombs their target test, scoring, particles and removal. An ending
 * shot goes through Shot_EndStep to the hit rule, while a passing one scores and lives on.
 * Launching and counting steps are separate helpers, and the event-level functions do nothing
 * while the game is paused.
 */
#include "player/Player_ShotHit.h"

#include "player/Player_Shots.h"

#include "builtins/Builtin_Direct_Math.h"

namespace game {

bool Shot_Meets(CInstance* self, CInstance* other, int32_t object) {
    return IsTrue(Builtin(self, other, CallSlot::place_meeting, self->x, self->y, object));
}

// Narrower than the player's own contact test, which also counts familiar_hit_parent.
bool Shot_TouchesTarget(CInstance* self, CInstance* other) {
    return Shot_Meets(self, other, kObject_enemy_parent) || Shot_Meets(self, other, kObject_familiar_hitbox_parent);
}

void Shot_TurnToNearestEnemy(CInstance* self, CInstance* other) {
    if (!IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_enemy_parent))) return;
    const Local nearest = Builtin(self, other, CallSlot::instance_nearest, self->x, self->y, kObject_enemy_parent);
    const int32_t target = nearest.int32();
    const float tx = static_cast<float>(ScopeVariable(target, "x").real());
    const float ty = static_cast<float>(ScopeVariable(target, "y").real());
    // Only the heading is set here, so a shot calling this on every step homes without a turning
    // circle.
    self->SetDirection(Direct_point_direction(self->x, self->y, tx, ty));
}

void Shot_Score(CInstance* self, double points) {
    SetBuiltinVariable(self, "score", BuiltinVariable(self, "score") + Local(points));
}

void Shot_Particles(CInstance* self, CInstance* other, GlobalSlot type, double count) {
    Builtin(self, other, CallSlot::part_particles_create, Global(kGlobal_p_system), self->x, self->y, Global(type),
            count);
}

void Shot_End(CInstance* self, CInstance* other) {
    Builtin(self, other, CallSlot::instance_destroy);
}

bool Shot_HitRule(CInstance* self, CInstance* other, GlobalSlot type) {
    if (!Shot_TouchesTarget(self, other)) return false;
    // Touching an enemy and a familiar together still gives 10 points once. The particle needs the
    // shot's position, so the removal comes last.
    Shot_Score(self, 10);
    Shot_Particles(self, other, type, 1);
    Shot_End(self, other);
    return true;
}

void Shot_EndStep(CInstance* self, CInstance* other, GlobalSlot type) {
    if (GamePaused()) return;
    Shot_HitRule(self, other, type);
}

void Shot_PassThroughStep(CInstance* self, CInstance* other) {
    if (GamePaused()) return;
    self->SetImageAngle(self->direction);
    // Scores again on each step of contact: 5 steps over a target give 50 points.
    if (Shot_TouchesTarget(self, other)) Shot_Score(self, 10);
}

void Shot_OutsideRoom(CInstance* self, CInstance* other) {
    if (GamePaused()) return;
    Shot_End(self, other);
}

Local Shot_Launch(CInstance* self, CInstance* other, int32_t object, double x, double y, double direction,
                  double speed) {
    Local made = Shot_Create(self, other, object, x, y);
    // A failed creation gives no instance id, so WithInstance skips the body and the caller's own
    // motion stays untouched.
    WithInstance(self, other, made, [direction, speed](CInstance* target) {
        target->SetDirection(static_cast<float>(direction));
        target->SetSpeed(static_cast<float>(speed));
    });
    return made;
}

void Shot_CreateTimed(CInstance* self) {
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_timer, 0);
}

// Needs Shot_CreateTimed first. The count is raised before it is returned, so the first call gives
// 1, not 0.
double Shot_Tick(CInstance* self) {
    SetSelf(self, kSelf_timer, Value(Self(self, kSelf_timer)) + Local(1.0));
    return SelfNumber(self, kSelf_timer);
}

} // namespace game
