// The game's fonts (0-13), rasterised from the DejaVu fonts of fonts-dejavu-core and the condensed
// DejaVu faces of fonts-dejavu-extra; ft_text adds the glyphs of the language menu's "日本語" from
// the CJK font of fonts-wqy-microhei. Every font starts at character 32 (character set 1,
// anti-alias level 2, scale 1).
//
// Two fonts are condensed because their texts have narrow boxes: ft_bonus2 (8 points) holds a
// card's "Bonus: " with a seven-digit bonus in the 85 pixels before its "History: " line, and
// ft_spell (11 points) the popups' help lines in their box, 240 pixels from the text's left edge
// to the text field's right edge.
//
// ft_pause is the stage title card's "STAGE 0": at 17 points it ends a clear pixel above the
// card's second line, drawn 20 pixels below it in ft_text. The builder checks these and every
// other text drawn in a fixed place (Assets_Texts.cpp).
#include "Art.h"
#include "Assets.h"

namespace barrage {

using gamebuild::FontAsset;
using namespace art;

std::vector<FontAsset> Fonts() {
    return {
        {.index = 0, .name = "ft_hud", .face_name = "DejaVu Sans", .file = kFontSans, .size = 12},
        {.index = 1, .name = "ft_multi", .face_name = "DejaVu Sans", .file = kFontSans, .size = 22, .last = 120},
        {.index = 2, .name = "ft_hud2", .face_name = "DejaVu Sans", .file = kFontSans, .size = 10},
        {.index = 3, .name = "ft_hud3", .face_name = "DejaVu Sans", .file = kFontSansBold, .size = 18, .bold = true},
        {.index = 4, .name = "ft_bonus2", .face_name = "DejaVu Sans Condensed", .file = kFontSansCondensed, .size = 8},
        {.index = 5, .name = "ft_pause", .face_name = "DejaVu Serif", .file = kFontSerifBold, .size = 17, .bold = true},
        {.index = 6, .name = "ft_point", .face_name = "DejaVu Sans", .file = kFontSansBold, .size = 10, .bold = true},
        {.index = 7, .name = "ft_title", .face_name = "DejaVu Serif", .file = kFontSerif, .size = 16},
        {.index = 8, .name = "ft_spell", .face_name = "DejaVu Sans Condensed", .file = kFontSansCondensed, .size = 11},
        {.index = 9,
         .name = "ft_spellbonus_num",
         .face_name = "DejaVu Sans Mono",
         .file = kFontMonoBold,
         .size = 12,
         .bold = true},
        {.index = 10,
         .name = "ft_spellbonus_text",
         .face_name = "DejaVu Sans",
         .file = kFontSansBold,
         .size = 12,
         .bold = true},
        {.index = 11,
         .name = "ft_text",
         .face_name = "DejaVu Sans",
         .file = kFontSans,
         .size = 12,
         .extra = {U'ê', U'日', U'本', U'語'},
         .fallback_file = kFontCjk},
        {.index = 12, .name = "ft_unused_12", .face_name = "DejaVu Sans", .file = kFontSans, .size = 12},
        {.index = 13, .name = "ft_timer", .face_name = "DejaVu Sans", .file = kFontSansBold, .size = 14, .bold = true},
    };
}

} // namespace barrage
