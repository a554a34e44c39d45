// The check that the texts a game draws in fixed places fit there, made with the game's own fonts
// before anything is written. Each text is laid out as the runner draws it: its lines broken at
// '#', one glyph cell high and one cell apart, each line shifted by its alignment, every glyph
// image at its offset from the pen and the pen moved by the glyph's shift. Its ink is the pixels
// of those glyph images that are not fully transparent, grown by its outline.
//
// A text whose ink leaves its rectangle, two lines of a column whose inks come closer than one
// clear pixel (in a tight column: one that reaches across the other's baseline), or a text with a
// character its font has no glyph for ends the build, naming the text, its font and the place.
#pragma once

#include "Build_Description.h"
#include "Build_Text.h"

#include <string>
#include <vector>

namespace gamebuild {

// The ink of a text drawn at (0, 0): the pixels [left, left + width) x [top, top + height) with
// `on` set where there is ink, rows top-down. Empty (width 0) when nothing has ink. The glyphs of
// its first and of its last line stand on the rows above `first_baseline` and `last_baseline`.
struct TextInk {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> on;
    int first_baseline = 0, last_baseline = 0;
    bool At(int x, int y) const;
};

// Lays `text` out in `font` (named `font_name` in a failure) and gives its ink. `what` names the
// place in a failure for a character without a glyph.
TextInk LayOutText(const RasterFont& font, const std::string& font_name, const std::string& text, int halign,
                   int valign, int outline, const std::string& what);

// Checks every place of the description against its fonts (rasterised in the order of
// `game.fonts`).
void CheckTextsFit(const GameDescription& game, const std::vector<RasterFont>& fonts);

} // namespace gamebuild
