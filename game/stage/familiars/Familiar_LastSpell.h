// The pair of orbs of the last spell (obj_fam_sorro_last1 and obj_fam_sorro_last2): what their
// Create and Step share. Both circle the boss on opposite sides, fire whenever `timer` is a
// multiple of ceil(`interval`) (which starts at 10 and shrinks by a sixtieth of a step each
// 100 steps), and from their step 3000 on add one random bullet every step. They have no defeat rule.
#pragma once

#include "Game_Code.h"

namespace game {

// `angle` (the one random draw), then `pausable`, `timer`, `startHP`, `endHP`, the orbit angle and
// `interval` 10, after the health model.
void LastSpellOrb_Create(CInstance* self, float orbitAngle);

// One step: the count, the orbit, `volley` when due, the shrinking interval and the late random
// bullets.
void LastSpellOrb_Step(CInstance* self, CInstance* other, void (*volley)(CInstance*, CInstance*));

} // namespace game
