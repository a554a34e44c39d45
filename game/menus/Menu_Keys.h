// The menus' key model: the four keyboard keys every menu reads on their release, the cursor
// moves with their wrap at both ends, and the scroll and select sounds.
#pragma once

#include "Game_Code.h"

namespace game {

constexpr double kKeyUp = 38;
constexpr double kKeyDown = 40;
constexpr double kKeyLeft = 37;
constexpr double kKeyRight = 39;
constexpr double kKeyBack = 88;    // X
constexpr double kKeyConfirm = 90; // Z
constexpr double kKeyRestart = 82; // R

// keyboard_check_released of the key.
bool KeyReleased(CInstance* self, CInstance* other, double key);
// keyboard_check_released of a control's key code (element of `control`).
bool ControlReleased(CInstance* self, CInstance* other, int32_t control);

void PlayScroll(CInstance* self, CInstance* other);
void PlaySelect(CInstance* self, CInstance* other);
void PlayRefused(CInstance* self, CInstance* other);

// The cursor moves on the variable `slot` over `count` entries, as four ordered tests that each
// read what the earlier ones left: up on the first entry sets one past the last, down on the
// last one before the first, and the plain moves that follow in the same step bring either back
// into the list, so a wrap lands on the far end. Every move plays the scroll sound.
void MenuMove(CInstance* self, CInstance* other, InstanceSlot slot, double count, double upKey = kKeyUp,
              double downKey = kKeyDown);

// Whether a transition that a menu starts (to the title or into the game room) is running: a
// menu that started one takes no further choice, so keys released together never start two
// transitions. The game room's own loading transition does not count.
bool TransitionRunning(CInstance* self, CInstance* other);

// Creates the object at (x, y) and gives the id of the new instance.
Local CreateAt(CInstance* self, CInstance* other, double x, double y, int32_t object);

// Destroys every instance of music_parent and of its children.
void DestroyMenuMusic(CInstance* self, CInstance* other);

// Creates a popup at the screen's centre and sets its `menuId` to the caller's id.
void OpenPopup(CInstance* self, CInstance* other, int32_t popup);

} // namespace game
