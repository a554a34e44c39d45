// What the three shot patterns share: the power level, the cadence test, the orb points and
// the creation of a shot.
#pragma once

#include "Game_Code.h"

#include <cstdint>

namespace game {

// The shot level of the power `pwr`: 0 from 0, 1 from 32, 2 from 64, 3 from 96 (each below the
// next bound), 4 at exactly 128; -1 below 0 or above 128 (nothing fires).
int32_t Shot_Level(const RValue& pwr);

// The burst counter is a multiple of `every` (its remainder equals 0).
bool Shot_Every(const RValue& counter, double every);

// The offset of orb `row` in the orb table (column 0 x, column 1 y).
double Shot_OrbOffset(RValue& orbs, int32_t row, int32_t column);

// Runs `body` (given the instance) inside a with-block on a new instance's id; nothing when the
// value is not an instance id (a failed creation gives -1, which must not select the caller).
template <typename Body>
void WithInstance(CInstance* self, CInstance* other, const Local& shot, Body body) {
    if (!(shot.real() >= 100000)) return;
    CInstance* target = self;
    CInstance* caller = other;
    for (WithBlock with(target, caller, shot.int32()); with.Running(); with.Next()) body(target);
}

// Creates a shot of `object` at (x, y) and gives it its direction, speed 16 and image angle
// equal to its direction. Gives the new instance's id.
Local Shot_Fire(CInstance* self, CInstance* other, int32_t object, double x, double y, double angle);
// Gives an existing shot its direction, speed 16 and image angle.
void Shot_Aim(CInstance* self, CInstance* other, const Local& shot, double angle);
// Creates an instance of `object` at (x, y) and sets nothing on it.
Local Shot_Create(CInstance* self, CInstance* other, int32_t object, double x, double y);

// Plays the shot sound.
void Shot_Sound(CInstance* self, CInstance* other);

} // namespace game
