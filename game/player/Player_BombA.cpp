// A missile flies straight for 30 steps, then curls by its turn each step while it speeds up.
// On every second step it plays the shot sound and drops explosions: a pair at right angles to
// its heading while straight, one along its heading while curling. It ends on its 300th step.
#include "player/Player_BombA.h"

#include "player/Player_ShotHit.h"

#include <cmath>

namespace game {

namespace {
constexpr double kStraightSteps = 30;
constexpr double kPlayerBombALife = 300;
constexpr double kSpeedUp = 0.03;
} // namespace

void BombA_MissileCreate(CInstance* self) {
    Shot_CreateTimed(self);
    SetSelf(self, kSelf_angle, 0);
}

void BombA_MissileStep(CInstance* self, CInstance* other, double turn) {
    if (GamePaused()) return;
    self->SetImageAngle(self->direction);
    const double timer = Shot_Tick(self);
    if (Above(timer, kStraightSteps)) {
        self->SetDirection(static_cast<float>(static_cast<double>(self->direction) + turn));
        self->SetSpeed(static_cast<float>(static_cast<double>(self->speed) + kSpeedUp));
    }
    if (Equals(std::fmod(timer, 2), 0)) {
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_shoot);
        SetSelf(self, kSelf_angle, static_cast<double>(self->direction));
        const double angle = SelfNumber(self, kSelf_angle);
        if (Below(timer, kStraightSteps + 1)) {
            Shot_Launch(self, other, kObject_obj_velkaA_bomb_2, self->x, self->y, angle + 90, 1);
            Shot_Launch(self, other, kObject_obj_velkaA_bomb_2, self->x, self->y, angle - 90, 1);
        } else {
            Shot_Launch(self, other, kObject_obj_velkaA_bomb_2, self->x, self->y, angle, 1);
        }
    }
    if (Equals(timer, kPlayerBombALife)) Shot_End(self, other);
}

} // namespace game
