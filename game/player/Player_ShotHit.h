// What the player's shots and bombs share: the target test, the hit rule that scores, bursts a
// particle and ends the shot, and the creation of an instance set moving at once.
#pragma once

#include "Game_Code.h"

#include <cstdint>

namespace game {

// An instance of `object` (or a child) meets the caller's mask placed at its own position.
bool Shot_Meets(CInstance* self, CInstance* other, int32_t object);

// The target test of the shots: an enemy (enemy_parent) or else a hittable familiar
// (familiar_hitbox_parent) at the shot's position.
bool Shot_TouchesTarget(CInstance* self, CInstance* other);

// When an enemy exists, turns the caller's direction straight at the nearest one (no turn rate,
// chosen afresh at every call); otherwise the direction stays.
void Shot_TurnToNearestEnemy(CInstance* self, CInstance* other);

// Adds `points` to the score.
void Shot_Score(CInstance* self, double points);

// `count` particles of the particle type held in the global `type`, into p_system at (x, y).
void Shot_Particles(CInstance* self, CInstance* other, GlobalSlot type, double count);

// The hit rule: on touching a target, 10 points, one particle of `type` at the shot and the shot
// ends. True when it hit.
bool Shot_HitRule(CInstance* self, CInstance* other, GlobalSlot type);

// The End Step of the shots that end on a target: the hit rule, unless the game is paused.
void Shot_EndStep(CInstance* self, CInstance* other, GlobalSlot type);

// The Step of the shots that pass through their targets: the picture turned along the direction,
// then 10 points when the shot starts the step over a target (no particle, no removal); nothing
// while the game is paused.
void Shot_PassThroughStep(CInstance* self, CInstance* other);

// Destroys the caller.
void Shot_End(CInstance* self, CInstance* other);

// Outside Room of the shots: the shot ends unless the game is paused.
void Shot_OutsideRoom(CInstance* self, CInstance* other);

// Creates an instance of `object` at (x, y), then, with it as self, sets its direction and then
// its speed. Gives the new instance's id.
Local Shot_Launch(CInstance* self, CInstance* other, int32_t object, double x, double y, double direction,
                  double speed);

// `pausable` = 1 and `timer` = 0: the Create of the timed shots and bomb parts.
void Shot_CreateTimed(CInstance* self);
// `timer` += 1; gives the new count.
double Shot_Tick(CInstance* self);

} // namespace game
