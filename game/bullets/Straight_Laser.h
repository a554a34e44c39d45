// The straight lasers: one Create, Step and Draw shared by the four laser objects, which differ
// in how they turn while they warn, whether the beam throws sparks, and how the beam is blended.
//
// A laser stands at its creation point and points along `direction` for `length` pixels. Each
// unpaused step lowers `laserTime` by one: above 0 it warns (a thin line), from 0 down to
// `deleteTime` + 20 (exclusive) the beam is active (its centre line and two side lines `width`
// away hit the unshielded player and graze every third step), then it fades for 20 steps and goes.
#pragma once

#include "Game_Code.h"

namespace game {

struct LaserKind {
    double turn = 0;      // degrees a step while laserTime is above 60
    bool sparks = true;   // effect_laser at the anchor in every active step
    bool additive = true; // the beam is drawn additively at 0.75 of image_alpha
};

void StraightLaser_Create(CInstance* self, CInstance* other);
void StraightLaser_Step(CInstance* self, CInstance* other, const LaserKind& kind);
void StraightLaser_Draw(CInstance* self, CInstance* other, const LaserKind& kind);

} // namespace game
