// What the five floating texts (obj_text_bonus ... obj_text_spell) share: each counts its own
// unpaused steps in `timer`, is frozen with the game (`pausable`), and takes the number it shows
// from its `image_angle`, which its creator sets in a with-block right after creating it.
#pragma once

#include "Game_Code.h"

namespace game {

// Create: `timer` = 0 and `pausable` = 1; a text with a still image also stops its animation.
void FloatingText_Create(CInstance* self, bool stillImage);
// The common Step: unless paused, `timer` += 1. False while paused.
bool FloatingText_Step(CInstance* self);
// `timer` as a number.
inline double FloatingText_Timer(CInstance* self) {
    return SelfNumber(self, kSelf_timer);
}
// The number shown, as the value a script reads from `image_angle`.
inline Local FloatingText_Number(CInstance* self) {
    return Local(static_cast<double>(self->image_angle));
}
// The rising number of obj_text_point and obj_text_piv in colour c: 2 pixels higher every 30
// steps, opaque below 90 steps, then at alpha 1 / (timer mod 4); destroyed after its draw at 93.
void FloatingText_DrawRisingNumber(CInstance* self, CInstance* other, int32_t colour);

} // namespace game
