// The invisible riders obj_fam_sorro_non and obj_fam_sorro_n4: each is made with a trio of boss
// bullets and keeps to the position of one of them (its leader, whose id the attack stores in the
// rider's alarm[0]) for 119 steps. The trio's bullets in turn keep station around the rider from
// their own step 121 on. A leader that is gone (never made under the bullet cap, or cancelled)
// reads as position 0, so the rider then sits in the room's top-left corner.
#pragma once

#include "Game_Code.h"

namespace game {

// `pausable` 1, `timer` 0, `sp` 0.
void Rider_Create(CInstance* self);

// The common start of the Step: false while paused (the rider then stands still, `speed` 0), else
// counts the step and, below step 120, follows the leader. Gives the new `timer` in *timer.
bool Rider_Ride(CInstance* self, double* timer);

// Outside the room: destroyed, unless paused.
void Rider_OutsideRoom(CInstance* self, CInstance* other);

} // namespace game
