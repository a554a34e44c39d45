// The game's shared particle set-up: the main system `p_system`, the bullet-effect system
// `p_bullet` (depth -2), 27 particle types and the never-used rain emitter, each kept in its game
// global. Game Start builds it; the Game End of obj_control_part frees it.
#pragma once

#include "Game_Code.h"

namespace game {

// Builds the systems, the types in their order and the emitter (between the 13th and 14th
// type). A set-up still standing from a game start of this run whose game end freed nothing (a
// game that ended in the start-up room) is freed first.
void GameParticles_Create(CInstance* self, CInstance* other);
// Frees every type of the set-up (all 27), the emitters of `p_system` and both systems, and the
// spark types of the effect scripts. The globals keep their now free indices.
void GameParticles_Free(CInstance* self, CInstance* other);

// The globals of the 27 types, in creation order.
extern const GlobalSlot kGameParticleTypes[27];

} // namespace game
