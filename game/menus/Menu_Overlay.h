// The drawing shared by the pause and game-over menus: the darkened field, the turning sprite
// below the entries, and the entries with the selected one in a pulsing red.
#pragma once

#include "Game_Code.h"

namespace game {

// The field, the sprite and the highlight colour (set as the draw colour); the font for the
// entries is left set.
void MenuOverlay_DrawFrame(CInstance* self, CInstance* other);
// Entries from (x + 10, y) down in steps of 20: the one at `menuPos` with draw_text in the
// current colour, the others in white; then the draw colour black.
void MenuOverlay_DrawEntries(CInstance* self, CInstance* other, const char* const* texts, int count);

// The highlight's mix of white and red for a step count (1 pure red).
double MenuOverlay_HighlightAmount(double timer);

} // namespace game
