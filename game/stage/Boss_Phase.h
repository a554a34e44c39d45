// The boss's in-between phases: the 180 unpaused steps between two attacks in which the boss
// takes no damage, loads the boss bar for the attack that follows, declares the spell card that
// follows (if any), flies home or keeps its motion, and then changes into the next attack.
// The eleven in-between objects differ only in the values of their row of the phase table.
#pragma once

#include "Game_Code.h"

#include <cstdint>

namespace game {

struct BossPhase {
    int32_t object;
    double bossHealth;
    double bossLives;
    double bossLifeType; // < 0: left as the last attack set it
    bool flyHome;        // friction 0 and a flight home at speed 4
    bool frictionOnly;   // friction 0 without a flight (the last phase)
    int32_t declaration; // the spell card's declaration object, or -1
    bool arrives;        // the arrival test and snap onto the home point
    int32_t next;        // the attack it changes into
};

// The phase row of an in-between object.
const BossPhase& BossPhase_Of(int32_t object);

void BossPhase_Create(CInstance* self, CInstance* other, const BossPhase& phase);
void BossPhase_Step(CInstance* self, CInstance* other, const BossPhase& phase);
// A player shot on a phase (or on the entry): only the no-damage sound.
void BossPhase_Hit(CInstance* self, CInstance* other);
void BossPhase_Draw(CInstance* self, CInstance* other);

// Stopped within 4 pixels of the home point on both axes (a square tolerance).
bool BossPhase_AtHome(CInstance* self);

} // namespace game
