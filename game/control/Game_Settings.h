// The settings file "config.ini": every key the game keeps there, its default and its global.
// Game Start reads them all and, when no file of that name exists, writes the file with what it
// read (the defaults); the options menu rewrites the keys it edits.
#pragma once

#include "Game_Code.h"

namespace game {

// Opens "config.ini", reads every setting into its global (`repNameByte` from the name read),
// puts an unusable control key or window size back to its default (writing it into the file),
// writes the whole file when it does not exist, and closes it.
void GameSettings_Load(CInstance* self, CInstance* other);

} // namespace game
