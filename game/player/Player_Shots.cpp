/*
 * Implements the helpers the shot patterns share: power bands, a cadence test by remainder, orb
 * offsets read from a 2-D instance array, and shot creation. Shot_Fire is Shot_Create followed by
 * Shot_Aim. Shot_Aim changes nothing unless the id passes WithInstance's instance-id test; when it
 * does, the shot gets speed 16 and an image angle equal to its direction.
 */
#include "player/Player_Shots.h"

#include <cmath>

namespace game {

namespace {
constexpr double kShotSpeed = 16;
} // namespace

int32_t Shot_Level(const RValue& pwr) {
    // pwr 70 satisfies 64 ≤ 70 < 96, giving level 2. Exactly 128 is below no bound, so it falls to
    // the final test and gives 4.
    static constexpr double kBounds[5] = {0, 32, 64, 96, 128};
    for (int32_t level = 0; level < 4; ++level) {
        if (AtLeast(pwr, kBounds[level]) && Below(pwr, kBounds[level + 1])) return level;
    }
    return Equals(pwr, 128) ? 4 : -1;
}

bool Shot_Every(const RValue& counter, double every) {
    // fmod of the counter's number: counter 12 with every 6 leaves 0, which is true. A counter of
    // 0 is also true.
    return Equals(std::fmod(Number(counter), every), 0);
}

double Shot_OrbOffset(RValue& orbs, int32_t row, int32_t column) {
    return ElementOf(orbs, ArrayAt(row, column)).real();
}

Local Shot_Create(CInstance* self, CInstance* other, int32_t object, double x, double y) {
    return Builtin(self, other, CallSlot::instance_create, x, y, object);
}

void Shot_Aim(CInstance* self, CInstance* other, const Local& shot, double angle) {
    WithInstance(self, other, shot, [angle](CInstance* target) {
        target->SetDirection(static_cast<float>(angle));
        target->SetSpeed(static_cast<float>(kShotSpeed));
        // The image angle is copied after the direction is set, so it matches the new direction.
        target->SetImageAngle(target->direction);
    });
}

Local Shot_Fire(CInstance* self, CInstance* other, int32_t object, double x, double y, double angle) {
    Local shot = Shot_Create(self, other, object, x, y);
    Shot_Aim(self, other, shot, angle);
    return shot;
}

void Shot_Sound(CInstance* self, CInstance* other) {
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_shoot);
}

} // namespace game
