// What the boss's familiars share: the health model and the shot hit, the defeat rule, the
// laser ring of the turret and orbiting orbs, the counted loops over `i`, and the orbit around
// the attack object.
//
// A familiar's health is its own `enemy_health` (100 at creation); only the player's shots that
// descend from shot_parent lower it, each by its object's damage times `dmgModifier`. The defeat
// rule runs last in the Step of the familiars that have it: strictly below `endHP` the familiar
// drops ten point items, explodes and is destroyed. The orbs of the last spell have no defeat rule,
// so their health keeps falling until their attack removes them.
#pragma once

#include "Game_Code.h"

namespace game {

// Sets the health model in the order the Create events do: `enemy_health` 100, `dmgModifier`,
// `pausable` 1, `timer` 0, `startHP` = `enemy_health`, `endHP` 0.
void Familiar_SetUpHealth(CInstance* self, double damageFactor);

// The shot-hit collision (other = the player's shot): a hit sound chosen before this hit's damage
// (the low-health one at or below a tenth of the health range; none for the orb shot), then the
// shot object's damage times `dmgModifier`. Nothing while paused.
void Familiar_ShotHit(CInstance* self, CInstance* other);

// The defeat rule: below `endHP` ten point items within 32 pixels, the explosion sound, destroyed.
void Familiar_Defeat(CInstance* self, CInstance* other);

// One ring of 24 straight lasers 15 degrees apart from `angle`, with the laser sound; `angle` is
// left a full turn further on.
void Familiar_LaserVolley(CInstance* self, CInstance* other);

// `timer` += 1; its new value.
double Familiar_Count(CInstance* self);

// The game's counted loop: `i` from 0 while below `count`, the body run with each value; `i` is
// left at `count`.
template <typename Body>
void Familiar_Repeat(CInstance* self, int count, Body body) {
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), count);
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        body(SelfNumber(self, kSelf_i));
    }
}

// While an instance of the attack object exists: the familiar stands 64 pixels from its first
// instance along `direction`, and `direction` turns 2 degrees on. Otherwise it stays where it is.
void Familiar_Orbit(CInstance* self, CInstance* other, int32_t attackObject);

// floor(random_range(a, b)).
double Familiar_RandomFloor(double a, double b);

} // namespace game
