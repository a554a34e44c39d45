// The enemy bullet objects: one Create, Begin Step, Step and Draw shared by the nine bullet
// objects, which differ only in the hooks below.
//
// The spawn delay lives in `depth`: a creator stores -layer - 1, the bullet waits (invisible and
// still) while its depth is below -1, counting it up by one a step, takes its launch motion in
// the step that finds -1, and moves at depth 0 from then on. Each moving step steps `speed`,
// `hspeed`, `vspeed` and `direction` toward their limits, tests graze, player, bomb and border in
// that order (all four, even after one has destroyed the bullet), and every unpaused step turns
// the image by the sprite's rule.
#pragma once

#include "Game_Code.h"

#include <limits>

namespace game {

enum class BulletDraw : int32_t {
    Factor,   // additive at image_alpha * factor for spr_bullet_sorro, plain otherwise
    Additive, // always additive
    Plain,    // plain, blend mode untouched
    Unscaled, // plain at scale 1
};

struct BulletKind {
    bool fidgetSpins = false;   // spr_bullet_fidget spins with the stars (else it faces its way)
    bool bombLeavesItem = true; // a bomb hit leaves an obj_item_cancel
    bool upscale = false;       // held at three times its size once it moves
    bool wobble = false;        // speed and direction swing with the sine of 2 * timer
    double stationPhase = std::numeric_limits<double>::quiet_NaN(); // turning bullets: the phase
    BulletDraw draw = BulletDraw::Plain;
    double drawFactor = 1.0;
};

void Bullet_Create(CInstance* self, CInstance* other);
void Bullet_BeginStep(CInstance* self, CInstance* other);
void Bullet_Step(CInstance* self, CInstance* other, const BulletKind& kind);
void Bullet_Draw(CInstance* self, CInstance* other, const BulletKind& kind);

} // namespace game
