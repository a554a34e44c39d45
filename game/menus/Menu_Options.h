// What the options menu and its sub-menus share: the list of entries drawn 20 pixels apart
// with the spinning orb beside the selected one, and the hand-back to the options menu.
#pragma once

#include "Game_Code.h"

namespace game {

// `menuPos` and `timer` 0.
void OptionList_Create(CInstance* self);
// `timer` += 1.
void OptionList_Tick(CInstance* self);
// The font, white, left-aligned; the orb at (x - 3, y + 12 + 20 * menuPos) turning 12 degrees a
// step; entry i at (x + 8, y + 20 * i).
void OptionList_Draw(CInstance* self, CInstance* other, int32_t font, const char* const* texts, int count);
// Creates a new options menu at (x, y + dy) and destroys the caller.
void OptionList_BackToOptions(CInstance* self, CInstance* other, double dy = 0);

// The settings file: opens "config.ini", writes the nineteen settings the options edit (the
// sizes, full screen, volumes, language, hitbox, the nine keys, the device, vsync and the replay
// name) and closes it, which writes the file.
void OptionSettings_Write(CInstance* self, CInstance* other);

} // namespace game
