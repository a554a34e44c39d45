/*
 * Uses FreeType to turn characters into coverage bitmaps, and builds two things from them: words
 * blended onto a canvas, and a glyph image with records for a bitmap font. Both paths get their
 * bitmaps and rounded advances from FontFace::Render. RasteriseFont puts its glyphs into cells of
 * one common height, so a text can be laid out from the records without the font file.
 */
#include "Build_Text.h"

#include "Build_Fail.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace gamebuild {
namespace {

// Started on the first call and shared by the faces opened after it.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) Fail("FreeType could not be started");
        return made;
    }();
    return library;
}

constexpr int kDotsPerInch = 96;
constexpr int kFontImageWidth = 256;

} // namespace

// Keeps FreeType's types out of the header; the destructor is defined below because unique_ptr
// needs the complete type to delete it.
struct FontFace::Handle {
    FT_Face face = nullptr;
};

FontFace::FontFace(const std::string& file, int points, bool bold) : face_(std::make_unique<Handle>()) {
    if (FT_New_Face(Library(), file.c_str(), 0, &face_->face) != 0) Fail("cannot open the font file " + file);
    // FreeType counts in 64ths of a point, and a width of 0 means the same as the height. 12
    // points at 96 dots per inch give an em of 16 pixels.
    if (FT_Set_Char_Size(face_->face, 0, points * 64, kDotsPerInch, kDotsPerInch) != 0) {
        Fail("cannot size the font " + file);
    }
    // A bold face of a family that has no bold file is emboldened.
    embolden_ = bold && (face_->face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    // Metrics are in 64ths of a pixel, and both are rounded away from the baseline: 14.25 becomes
    // 15 and -3.5 becomes -4.
    ascender_ = static_cast<int>((face_->face->size->metrics.ascender + 63) >> 6);
    descender_ = static_cast<int>(face_->face->size->metrics.descender >> 6);
}

FontFace::~FontFace() {
    FT_Done_Face(face_->face);
}

bool FontFace::HasGlyph(char32_t character) const {
    return FT_Get_Char_Index(face_->face, character) != 0;
}

FontFace::Glyph FontFace::Render(char32_t character) const {
    FT_Face face = face_->face;
    if (FT_Load_Char(face, character, FT_LOAD_DEFAULT) != 0) Fail("cannot load a glyph");
    // The strength is in 64ths of a pixel: 16 pixels per em give 48, or 0.75 pixel. It has to
    // happen while the glyph is still an outline, and it leaves the advance as it was.
    if (embolden_ && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&face->glyph->outline, face->size->metrics.x_ppem * 3);
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) Fail("cannot render a glyph");
    const FT_GlyphSlot slot = face->glyph;
    Glyph glyph;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.rows = static_cast<int>(slot->bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // The face has one glyph slot that the next load overwrites, so the pixels are copied out.
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows));
    for (int y = 0; y < glyph.rows; ++y) {
        // Rows lie pitch bytes apart, which can be more than the width.
        const uint8_t* row = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
        std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>(y) * glyph.width);
    }
    return glyph;
}

int FontFace::TextWidth(const std::u32string& text) const {
    int width = 0;
    for (char32_t c : text) width += Render(c).advance;
    return width;
}

void FontFace::Draw(Canvas& canvas, double x, double baseline, const std::u32string& text, Rgba colour) const {
    int pen = static_cast<int>(std::floor(x));
    const int base = static_cast<int>(std::floor(baseline));
    for (char32_t c : text) {
        const Glyph glyph = Render(c);
        for (int y = 0; y < glyph.rows; ++y) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                const uint8_t coverage = glyph.coverage[static_cast<size_t>(y) * glyph.width + gx];
                canvas.Blend(pen + glyph.left + gx, base - glyph.top + y, colour, coverage / 255.0);
            }
        }
        pen += glyph.advance;
    }
}

std::u32string Utf32(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the length marks of the lead byte: C3 A9 gives 3, then 3 << 6 | 0x29 =
        // E9. The text must be valid UTF-8.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
        out.push_back(code);
        i += static_cast<size_t>(length);
    }
    return out;
}

void DrawCentredText(Canvas& canvas, const FontFace& face, const std::string& text, Rgba colour) {
    const std::u32string line = Utf32(text);
    const double x = (canvas.Width() - face.TextWidth(line)) / 2.0;
    // Centres the line box, not the ink, so words with and without descenders get the same
    // baseline. In 40 rows with ascender 15 and descender -4, the box is 19 and the baseline 25.5,
    // drawn at 25.
    const double box = face.Ascender() - face.Descender();
    const double baseline = (canvas.Height() - box) / 2.0 + face.Ascender();
    face.Draw(canvas, std::floor(x), std::floor(baseline), line, colour);
}

RasterFont RasteriseFont(const FontAsset& font) {
    const FontFace face(font.file, font.size, font.bold);
    std::unique_ptr<FontFace> fallback;
    if (!font.fallback_file.empty()) fallback = std::make_unique<FontFace>(font.fallback_file, font.size, font.bold);

    std::vector<char32_t> characters;
    for (int c = font.first; c <= font.last; ++c) characters.push_back(static_cast<char32_t>(c));
    for (char32_t c : font.extra) characters.push_back(c);
    // The records keep this order, and FindGlyph in Build_TextFit.cpp relies on it for its binary
    // search.
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());

    struct Rendered {
        char32_t character;
        FontFace::Glyph glyph;
        int ascender;
    };
    std::vector<Rendered> rendered;
    // Every glyph image is one line high, so it hangs below the pen like the text line it is in.
    int top = 0, bottom = face.Ascender() - face.Descender();
    for (char32_t c : characters) {
        const FontFace* source = &face;
        if (!face.HasGlyph(c) && fallback != nullptr && fallback->HasGlyph(c)) source = fallback.get();
        // A character that neither face has gets no record, but a space is kept either way.
        if (!source->HasGlyph(c) && c != U' ') continue;
        FontFace::Glyph glyph = source->Render(c);
        // Fallback glyphs are measured from the main face's ascender too, so both stand on one
        // baseline. A glyph reaching above the ascender makes top negative and the cells taller.
        top = std::min(top, face.Ascender() - glyph.top);
        bottom = std::max(bottom, face.Ascender() - glyph.top + glyph.rows);
        rendered.push_back({c, std::move(glyph), face.Ascender()});
    }
    const int line = bottom - top;

    // Shelves of one line each, left to right, with a free pixel between glyphs.
    int x = 0, y = 0;
    std::vector<Point> places;
    for (const Rendered& r : rendered) {
        // A glyph without pixels still needs a record for its advance, so it takes one column.
        const int width = std::max(r.glyph.width, 1);
        if (x + width > kFontImageWidth) {
            x = 0;
            y += line + 1;
        }
        places.push_back({static_cast<double>(x), static_cast<double>(y)});
        x += width + 1;
    }
    RasterFont out{Canvas(kFontImageWidth, y + line), {}, face.Ascender() - top};
    for (size_t i = 0; i < rendered.size(); ++i) {
        const Rendered& r = rendered[i];
        const int gx = static_cast<int>(places[i].x), gy = static_cast<int>(places[i].y);
        // With ascender 15 and top -2, a glyph that rises 11 above the baseline starts 6 rows down
        // its cell.
        const int drop = r.ascender - r.glyph.top - top;
        for (int row = 0; row < r.glyph.rows; ++row) {
            for (int column = 0; column < r.glyph.width; ++column) {
                const uint8_t coverage = r.glyph.coverage[static_cast<size_t>(row) * r.glyph.width + column];
                if (coverage != 0) out.image.At(gx + column, gy + drop + row) = {255, 255, 255, coverage};
            }
        }
        gamefile::GlyphDef glyph;
        glyph.character = static_cast<uint16_t>(r.character);
        glyph.x = static_cast<int16_t>(gx);
        glyph.y = static_cast<int16_t>(gy);
        glyph.width = static_cast<int16_t>(std::max(r.glyph.width, 1));
        glyph.height = static_cast<int16_t>(line);
        glyph.shift = static_cast<int16_t>(r.glyph.advance);
        glyph.offset = static_cast<int16_t>(r.glyph.left);
        out.glyphs.push_back(glyph);
    }
    return out;
}

} // namespace gamebuild
