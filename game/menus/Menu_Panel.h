// The swinging panel of the difficulty and player menus: a move swings the panel out and back
// over 30 steps (`posChange` 1, `timer` 1 to 30, `pos` the running offset), during which only X
// is read; the panel rocks slowly by its own step counter.
#pragma once

#include "Game_Code.h"

namespace game {

// Create: the panel at rest at (320, 240), `angle` being the rocking counter's slot.
void Panel_Create(CInstance* self, InstanceSlot angle);
// One step of a running swing (nothing while at rest).
void Panel_Swing(CInstance* self, CInstance* other);
// Starts a swing: the scroll sound, `posChange` 1, `posPositive` 1 when the panel first moves down.
void Panel_StartSwing(CInstance* self, CInstance* other, bool down);
bool Panel_AtRest(CInstance* self);
// The panel sprite at (x, y + 16 + pos), rocked by 20 * dsin(counter / 4) degrees, after the
// white colour and centred alignment are set.
void Panel_Draw(CInstance* self, CInstance* other, InstanceSlot angle);

} // namespace game
