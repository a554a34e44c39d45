// What the screen transitions share: the room-sized surface they draw into (losable, so made
// again whenever it is gone), the growing rectangle, and stopping the boss music.
#pragma once

#include "Game_Code.h"

namespace game {

// Whether the instance's surface `surf` exists.
bool TransitionSurface_Exists(CInstance* self, CInstance* other);
// `surf` = a new room-sized surface; when `clear`, it is made fully transparent black.
void TransitionSurface_Make(CInstance* self, CInstance* other, bool clear);
// Room End: frees the surface when it exists.
void TransitionSurface_Free(CInstance* self, CInstance* other);
// The Draw of the transitions: the surface at (0, 0) in view 0 (true when drawn); a lost surface
// is made again (not cleared) and nothing is drawn.
bool TransitionSurface_Draw(CInstance* self, CInstance* other);
// `rectangle` = (0, 0), and its growth of 24 x 16 pixels a step.
void TransitionRectangle_Reset(CInstance* self);
void TransitionRectangle_Grow(CInstance* self);
Local TransitionRectangle(CInstance* self, int32_t corner);
// Stops every sound and removes the boss music object, for each one that exists.
void Transition_StopBossMusic(CInstance* self, CInstance* other);
// `timer` += 1; the new value.
double Transition_Count(CInstance* self);

} // namespace game
