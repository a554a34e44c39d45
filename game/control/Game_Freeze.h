// The freeze that the pause and game-over controllers share. While a menu is open over the game,
// every instance that takes part (`pausable` above 0.5) has the motion and animation the runner
// would apply by itself parked in its six `prev_` variables and set to 0; each object's own
// per-step work stops by itself through the `pause` global.
#pragma once

#include "Game_Code.h"

namespace game {

// Parks and zeroes image speed, vertical and horizontal speed, gravity, path speed and timeline
// speed of every pausable instance, in the room's instance order.
void Freeze_All(CInstance* self, CInstance* other);
// Puts the parked values back. A pausable instance that was never frozen (created while the
// game was paused) has nothing parked and is destroyed instead.
void Freeze_Restore(CInstance* self, CInstance* other);
// The resume test both controllers make while paused: once the menu has closed (`menuPause` 0)
// play goes on (`pause` 0) and the freeze is undone.
void Freeze_ResumeWhenMenuClosed(CInstance* self, CInstance* other);
// Opens a menu over the game once the caller has set `pause` (and played its sound): creates the
// menu at (196, 256), sets `menuPause` and freezes.
void Freeze_OpenMenu(CInstance* self, CInstance* other, int32_t menuObject);
// What both controllers do in their Create event: not frozen themselves, and play running.
void Freeze_ControllerCreate(CInstance* self);

} // namespace game
