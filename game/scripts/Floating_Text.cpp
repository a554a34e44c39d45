/*
 * Runs a floating text from its own step counter: Create zeroes it, Step advances it, and the
 * drawing derives height, alpha and the moment of destruction from it.
 */
#include "scripts/Floating_Text.h"

namespace game {

void FloatingText_Create(CInstance* self, bool stillImage) {
    SetSelf(self, kSelf_timer, 0);
    if (stillImage) self->image_speed = 0;
    SetSelf(self, kSelf_pausable, 1);
}

bool FloatingText_Step(CInstance* self) {
    if (GamePaused()) return false;
    SetSelf(self, kSelf_timer, Value(Self(self, kSelf_timer)) + Local(1.0));
    return true;
}

void FloatingText_DrawRisingNumber(CInstance* self, CInstance* other, int32_t colour) {
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_point);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    const Local timer = Value(Self(self, kSelf_timer));
    // Worked out afresh from an unchanged self->y, so the rise never accumulates: timer 45 draws 3
    // pixels higher.
    const Local y = Local(self->y) + (timer / Local(30.0)) * Local(-2.0);
    const Local text = Builtin(self, other, CallSlot::string, FloatingText_Number(self));
    if (Below(timer, 90)) {
        Builtin(self, other, CallSlot::draw_text_colour, self->x, y, text, colour, colour, colour, colour, 1);
    }
    // Timer 90 leaves remainder 2, 91 leaves 3, 92 leaves 0 and 93 leaves 1.
    if (AtLeast(timer, 90)) {
        // 0.5, 1/3, infinite (drawn as nothing) and 1 over the last four steps.
        const double alpha = std::pow(std::fmod(timer.real(), 4), -1);
        Builtin(self, other, CallSlot::draw_text_colour, self->x, y, text, colour, colour, colour, colour, alpha);
    }
    // Tests for exactly 93, which relies on the timer growing by whole ones; a step that jumped
    // over it would leave the text alive.
    if (Equals(timer, 93)) Builtin(self, other, CallSlot::instance_destroy);
}

} // namespace game
