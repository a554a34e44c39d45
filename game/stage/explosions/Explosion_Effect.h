// The four explosion objects (obj_enemy_explosion, obj_boss_explosion, obj_main_boss_explosion,
// obj_last_boss_explosion) play one timed effect, told by a table of what differs: on their first
// unpaused step a sound (optionally pitched down) and a burst of dots; on steps 1 to 14 a flame puff
// and a ring of 36 - 2 x step particles that turns 10 degrees a step; the two big ones slow the room
// to 5 steps a second for those 14 steps. At its last step each ends in its own way.
#pragma once

#include "Game_Code.h"

namespace game {

struct ExplosionKind {
    int32_t sound;
    double pitch; // 0: the sound keeps its pitch
    bool slowMotion;
    GlobalSlot dot, flame, ring;
    double dots;
    double ringRadius, ringRise;
    double lastStep;
    void (*end)(CInstance* self, CInstance* other); // at the last step, before the instance goes
};

// `pausable` 0, `timer` 0.
void Explosion_Create(CInstance* self);
// One unpaused step of the effect.
void Explosion_Step(CInstance* self, CInstance* other, const ExplosionKind& kind);

} // namespace game
