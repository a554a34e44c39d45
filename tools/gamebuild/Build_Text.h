// Text at build time, through FreeType: fonts rasterised into glyph images for the game file's
// bitmap fonts, and words drawn into pictures (banners, name images).
#pragma once

#include "Build_Canvas.h"
#include "Build_Description.h"
#include "gamefile/GameFile_Media.h"

#include <memory>
#include <string>
#include <vector>

namespace gamebuild {

// One face of a font file at a pixel size. Faces are opened once per file and size.
class FontFace {
public:
    // Size in points at 96 dots per inch. An unreadable file ends the build with its name.
    FontFace(const std::string& file, int points, bool bold = false);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool HasGlyph(char32_t character) const;
    int Ascender() const { return ascender_; }
    int Descender() const { return descender_; } // below the baseline, negative
    // Width in pixels of a text (sum of advances).
    int TextWidth(const std::u32string& text) const;
    // Draws a text with its baseline at `baseline`, starting at pen position x.
    void Draw(Canvas& canvas, double x, double baseline, const std::u32string& text, Rgba colour) const;

    struct Glyph {
        int width = 0, rows = 0, left = 0, top = 0, advance = 0;
        std::vector<uint8_t> coverage; // width x rows
    };
    Glyph Render(char32_t character) const;

private:
    struct Handle;
    std::unique_ptr<Handle> face_;
    bool embolden_ = false;
    int ascender_ = 0, descender_ = 0;
};

// A bitmap font: white glyphs (coverage in alpha) packed in one image, and their records with
// x and y inside that image.
struct RasterFont {
    Canvas image{1, 1};
    std::vector<gamefile::GlyphDef> glyphs;
    int baseline = 0; // the row of every glyph image the glyphs stand on
};
RasterFont RasteriseFont(const FontAsset& font);

// UTF-8 to code points (the texts of the description are UTF-8).
std::u32string Utf32(const std::string& text);

// Draws `text` centred in the canvas (horizontally and on the font's line box vertically).
void DrawCentredText(Canvas& canvas, const FontFace& face, const std::string& text, Rgba colour);

} // namespace gamebuild
