/*
 * Draws the backdrop and the entry list of an overlay menu, animated by the caller's `timer`. The
 * frame has to come first, because it leaves the entry font and the pulsing draw colour set and
 * the entry list relies on both.
 */
#include "menus/Menu_Overlay.h"
#include "Game_Colours.h"

#include <cmath>

namespace game {

// Full red for 80 steps, a fall from 1 to 0.21 over the next 80, then a rise from 0.2 to 0.99:
// step 100 gives (100 - 20) / 100 = 0.8, step 200 gives (40 + 20) / 100 = 0.6.
double MenuOverlay_HighlightAmount(double timer) {
    const double t = std::fmod(timer, 240.0);
    if (Below(t, 80)) return 1;
    if (Below(t, 160)) return (100 - std::fmod(timer, 80.0)) / 100;
    return (std::fmod(timer, 80.0) + 20) / 100;
}

void MenuOverlay_DrawFrame(CInstance* self, CInstance* other) {
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_pause);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    Builtin(self, other, CallSlot::draw_set_colour, Rgb(80, 80, 80));
    Builtin(self, other, CallSlot::draw_set_alpha, 0.5);
    Builtin(self, other, CallSlot::draw_rectangle, 0, 0, 640, 480, 0);
    // Alpha stays set between draws; without this the sprite and the entries would be half
    // transparent too.
    Builtin(self, other, CallSlot::draw_set_alpha, 1);
    const double timer = SelfNumber(self, kSelf_timer);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    // The subimage changes every four steps and runs from 0 to 59.
    Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_pause_thing, std::floor(std::fmod(timer, 240.0) * 0.25),
            self->x, self->y + 50);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud3);
    Builtin(self, other, CallSlot::draw_set_colour,
            Builtin(self, other, CallSlot::merge_colour, kColourWhite, kColourRed, MenuOverlay_HighlightAmount(timer)));
}

void MenuOverlay_DrawEntries(CInstance* self, CInstance* other, const char* const* texts, int count) {
    const RValue& pos = Self(self, kSelf_menuPos);
    for (int entry = 0; entry < count; ++entry) {
        const double x = self->x + 10, y = self->y + 20 * entry;
        if (Equals(pos, entry)) {
            Builtin(self, other, CallSlot::draw_text, x, y, texts[entry]);
        } else {
            // This call takes its own colours and leaves the draw colour alone, so the highlight
            // survives until the selected entry is reached.
            Builtin(self, other, CallSlot::draw_text_colour, x, y, texts[entry], kColourWhite, kColourWhite,
                    kColourWhite, kColourWhite, 1);
        }
    }
    Builtin(self, other, CallSlot::draw_set_colour, kColourBlack);
}

} // namespace game
