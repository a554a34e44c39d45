// The one-off spark bursts of effect_delaycloud, effect_delete, effect_laser and effect_player:
// four spark particles of a type made for the burst (scale 1, spark shape, random angle that
// wiggles, no speed, additive), sized, coloured and timed by the script and its arguments.
//
// A burst's type depends only on the script, the colour and the life, so one type serves every
// burst with the same three: it is made at the first such burst and reused afterwards (made
// types are never changed, so living sparks keep their look). The game's clean-up at game end
// frees them with the other particle types; without that the type table would grow by one type
// per bullet spawned, cancelled or laser spark for the rest of the run.
#pragma once

#include "Game_Code.h"

namespace game {

enum class SparkEffect : int32_t { DelayCloud = 0, Delete = 1, Laser = 2, Player = 3 };

// The burst at (x, y) with colour and life as the script got them.
void EffectSparks_Burst(CInstance* self, CInstance* other, SparkEffect effect, const Arguments& argument);
// Destroys the types made for bursts (game end).
void EffectSparks_FreeTypes(CInstance* self, CInstance* other);
// Forgets them without destroying (a new game start, whose particle tables are fresh or were
// cleaned up at the last game end).
void EffectSparks_Forget();
// How many types the bursts hold.
size_t EffectSparks_TypeCount();

} // namespace game
