// What the two boss-music objects share: one playing instance each, and the gain they aim for
// every step: a quarter of the music volume while paused, falling by 0.01 a step while fading
// out, else the music volume.
#pragma once

#include "Game_Code.h"

#include <cstdint>

namespace game {

// True when another instance of the object already plays: the new one then removes itself.
bool BossMusic_AlreadyPlaying(CInstance* self, CInstance* other, int32_t object);
// Starts `sound` (priority 20) into `bg` at `volume` = 0.9 x the music volume.
void BossMusic_Start(CInstance* self, CInstance* other, int32_t sound, bool loop);
// Updates `volume` for this step.
void BossMusic_AimVolume(CInstance* self);
// While fading: counts the step and removes the instance at the 100th. False when not fading.
bool BossMusic_Fade(CInstance* self, CInstance* other);
// Sets a playing instance's gain at once.
void BossMusic_Gain(CInstance* self, CInstance* other, const RValue& sound, const Local& gain);

} // namespace game
