// The popup model shared by the replay, name, key and stage popups: the opener named by
// `menuId` is hidden while the popup opens over ten steps (`timer` 1 to 10), the popup reads
// keys only while fully open, and closing counts `timer` back down to 0 with the opener active
// again. The box is a gradient square in the middle of the room.
//
// The text entry takes one key per press: a held key is taken once (`lastKey`), digits, letters,
// the space and "[" append (Shift gives capitals, a held Space gives a space), Backspace
// deletes the last character.
#pragma once

#include "Game_Code.h"

namespace game {

constexpr double kPopupOpenTimer = 10;
constexpr double kKeyEnter = 13;
constexpr double kKeyEscape = 27;
constexpr double kKeyBackspace = 8;

// `closeFlag` values: open, closing (counting down), handed over (waiting for the room change).
constexpr double kPopupOpen = 0;
constexpr double kPopupClosing = 1;
constexpr double kPopupHandedOver = 2;

// Opening: `timer` grows while below 10 and not closing; the opener is hidden at `timer` 1.
void Popup_Opening(CInstance* self, CInstance* other);
// Fully open and not closing: the popup reads its keys.
bool Popup_IsOpen(CInstance* self);
// Starts closing and makes the opener active again at once.
void Popup_Close(CInstance* self, CInstance* other);
// Closing countdown: while closing, `timer` falls by 1; at 0 `mode` becomes `endMode` (none:
// unchanged) and the popup is destroyed.
void Popup_Closing(CInstance* self, CInstance* other, const char* endMode);

// The growing square while `timer` is below 10 (false: nothing more to draw); otherwise the
// open box with its title, leaving ft_spell set (true).
bool Popup_DrawBox(CInstance* self, CInstance* other, const char* title);
// The box of a text popup: help text, the error line while `errorFlag` is 1, the white field
// and `str` in it.
void Popup_DrawTextBox(CInstance* self, CInstance* other, const char* title, const char* help, const char* error);

// One step of the text entry on `str`. The key taken this step (`lastKey` updated), or 0 when
// none was: no key held, or the last key is still the one taken before. `maxLength` limits the
// characters appended (0: only the 218-pixel width does).
double TextEntry_Step(CInstance* self, CInstance* other, double maxLength);

} // namespace game
