/*
 * Moves and draws a panel whose swing is an offset summed step by step. Starting a swing only sets
 * flags; the per-step function does the moving and clears `posChange` when the swing ends. A
 * caller checks that the panel is at rest before starting another. The rocking is independent of
 * this and follows a counter that the caller has to advance.
 */
#include "menus/Menu_Panel.h"
#include "Game_Colours.h"
#include "menus/Menu_Keys.h"

namespace game {

void Panel_Create(CInstance* self, InstanceSlot angle) {
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_posChange, 0);
    SetSelf(self, kSelf_posPositive, 1);
    SetSelf(self, kSelf_pos, 0);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, angle, 0);
    self->SetPosition(320, 240);
}

void Panel_Swing(CInstance* self, CInstance* other) {
    if (!Equals(Self(self, kSelf_posChange), 1)) return;
    SetSelf(self, kSelf_timer, Value(Self(self, kSelf_timer)) + Local(1.0));
    // The cosine makes one full turn in 30 steps, so the steps cancel out and `pos` returns to its
    // start, apart from rounding. With `posPositive` 1 it peaks near 171 at step 7 and reaches
    // about -211 at step 22; with 0 the path is mirrored.
    const Local step = Local(40.0) * Builtin(self, other, CallSlot::dcos, Value(Self(self, kSelf_timer)) * Local(12.0));
    const RValue& positive = Self(self, kSelf_posPositive);
    if (Equals(positive, 1)) SetSelf(self, kSelf_pos, Value(Self(self, kSelf_pos)) + step);
    if (Equals(positive, 0)) SetSelf(self, kSelf_pos, Value(Self(self, kSelf_pos)) - step);
    // Depth 5 through the middle of the swing, 3 from its last third on.
    if (Equals(Self(self, kSelf_timer), 7)) self->SetDepth(5);
    if (Equals(Self(self, kSelf_timer), 23)) self->SetDepth(3);
    if (Equals(Self(self, kSelf_timer), 30)) {
        // Panel_StartSwing does not reset the timer, so it must be back at 0 here for the next
        // swing to run its full 30 steps.
        SetSelf(self, kSelf_timer, 0);
        SetSelf(self, kSelf_posChange, 0);
    }
}

void Panel_StartSwing(CInstance* self, CInstance* other, bool down) {
    PlayScroll(self, other);
    SetSelf(self, kSelf_posChange, 1);
    SetSelf(self, kSelf_posPositive, down ? 1 : 0);
}

bool Panel_AtRest(CInstance* self) {
    return Equals(Self(self, kSelf_posChange), 0);
}

void Panel_Draw(CInstance* self, CInstance* other, InstanceSlot angle) {
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    // Counter 360 gives dsin(90), the full 20 degrees; one whole rock takes 1440 steps.
    const Local rock = Local(20.0) * Builtin(self, other, CallSlot::dsin, Value(Self(self, angle)) / Local(4.0));
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_menu, 0, self->x,
            Local(self->y + 16) + Value(Self(self, kSelf_pos)), 1, 1, rock, kColourWhite, 1);
}

} // namespace game
