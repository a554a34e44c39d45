/*
 * Checks at build time that the description's texts fit where they are drawn, using the glyphs'
 * pixels instead of estimated widths. LayOutText turns a text into a TextInk, a bitmap positioned
 * relative to the drawing point; CheckBox and CheckColumn shift that ink to its place and compare
 * it with a box or with the other lines. The first text that does not fit ends the build. The
 * fonts must come in the order of the description's font list, since they are matched by index.
 */
#include "Build_TextFit.h"

#include "Build_Fail.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace gamebuild {
namespace {

struct Pixel {
    int x = 0, y = 0;
};

// This is a binary search, so the records must be sorted by character, as RasteriseFont leaves
// them. Returns null for a character without a record.
const gamefile::GlyphDef* FindGlyph(const RasterFont& font, char32_t character) {
    const auto at = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), character,
                                     [](const gamefile::GlyphDef& glyph, char32_t c) { return glyph.character < c; });
    return at != font.glyphs.end() && at->character == character ? &*at : nullptr;
}

int LineHeight(const RasterFont& font) {
    int tallest = 0;
    for (const gamefile::GlyphDef& glyph : font.glyphs) tallest = std::max<int>(tallest, glyph.height);
    return tallest;
}

// The lines of a text: '#' breaks a line and "\#" is a '#' (as the runner reads texts); CR, LF,
// CR LF and LF CR break one too.
std::vector<std::u32string> Lines(const std::string& text) {
    const std::u32string all = Utf32(text);
    std::vector<std::u32string> lines(1);
    for (size_t i = 0; i < all.size(); ++i) {
        const char32_t c = all[i];
        // The escape is tested before the plain '#', which would otherwise break the line. A
        // backslash before anything else stays in the text.
        if (c == U'\\' && i + 1 < all.size() && all[i + 1] == U'#') {
            lines.back() += U'#';
            ++i;
        } else if (c == U'#' || c == U'\r' || c == U'\n') {
            // Two different break characters in a row count as one break, two equal ones as two:
            // CR LF starts one new line, LF LF starts two.
            if ((c == U'\r' || c == U'\n') && i + 1 < all.size() && (all[i + 1] == U'\r' || all[i + 1] == U'\n') &&
                all[i + 1] != c) {
                ++i;
            }
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

std::string CodePoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string InQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// The right and bottom edges lie one past the last pixel, as in Inside: ink 3 wide at column 11
// prints as 11 to 14.
std::string Describe(const TextInk& ink, int x, int y) {
    return "(" + std::to_string(x + ink.left) + ", " + std::to_string(y + ink.top) + ")-(" +
           std::to_string(x + ink.left + ink.width) + ", " + std::to_string(y + ink.top + ink.height) + ")";
}

std::string Describe(const TextRect& box) {
    return "(" + std::to_string(box.left) + ", " + std::to_string(box.top) + ")-(" + std::to_string(box.right) + ", " +
           std::to_string(box.bottom) + ")";
}

// Finds the smallest rectangle around the pixels and marks them in it; repeated pixels do no harm.
// (2, 5) and (4, 5) give left 2, width 3, height 1 and the marks 1, 0, 1. Without pixels the ink
// stays empty, which callers recognise by a width of 0.
TextInk FromPixels(const std::vector<Pixel>& pixels) {
    TextInk ink;
    if (pixels.empty()) return ink;
    int left = pixels[0].x, top = pixels[0].y, right = left, bottom = top;
    for (const Pixel& p : pixels) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    ink.left = left;
    ink.top = top;
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    ink.on.assign(static_cast<size_t>(ink.width) * static_cast<size_t>(ink.height), 0);
    for (const Pixel& p : pixels) ink.on[static_cast<size_t>(p.y - top) * ink.width + (p.x - left)] = 1;
    return ink;
}

// The ink grown by `by` pixels in every direction (the outline's copies around the text).
TextInk Grown(const TextInk& ink, int by) {
    if (by <= 0 || ink.width == 0) return ink;
    std::vector<Pixel> pixels;
    for (int y = 0; y < ink.height; ++y) {
        for (int x = 0; x < ink.width; ++x) {
            if (!ink.on[static_cast<size_t>(y) * ink.width + x]) continue;
            // A single pixel grown by 1 becomes a 3x3 block, corners included.
            for (int dy = -by; dy <= by; ++dy) {
                for (int dx = -by; dx <= by; ++dx) pixels.push_back({ink.left + x + dx, ink.top + y + dy});
            }
        }
    }
    return FromPixels(pixels);
}

const RasterFont& FontNamed(const GameDescription& game, const std::vector<RasterFont>& fonts, const std::string& name,
                            const std::string& what) {
    for (size_t i = 0; i < game.fonts.size() && i < fonts.size(); ++i) {
        if (game.fonts[i].name == name) return fonts[i];
    }
    Fail("the text place \"" + what + "\" names the font \"" + name + "\", which does not exist");
}

// Right and bottom are exclusive: in a box from 0 to 100, ink 3 wide fits at column 97 but not at
// 98.
bool Inside(const TextInk& ink, int x, int y, const TextRect& box) {
    const int left = x + ink.left, top = y + ink.top;
    return left >= box.left && top >= box.top && left + ink.width <= box.right && top + ink.height <= box.bottom;
}

[[noreturn]] void FailOutside(const std::string& what, const std::string& font, const std::string& text,
                              const TextInk& ink, int x, int y, const TextRect& box) {
    Fail("the text " + InQuotes(text) + " in " + font + " does not fit " + what + ": drawn at (" + std::to_string(x) +
         ", " + std::to_string(y) + ") its ink covers " + Describe(ink, x, y) + ", outside " + Describe(box));
}

void CheckBox(const GameDescription& game, const std::vector<RasterFont>& fonts, const TextBoxFit& place) {
    const RasterFont& font = FontNamed(game, fonts, place.font, place.what);
    for (const std::string& text : place.texts) {
        const TextInk ink = LayOutText(font, place.font, text, place.halign, place.valign, place.outline, place.what);
        // A text without ink, such as an empty one, fits anywhere.
        if (ink.width != 0 && !Inside(ink, place.x, place.y, place.box)) {
            FailOutside(place.what, place.font, text, ink, place.x, place.y, place.box);
        }
    }
}

// True when ink `b`, drawn (dx, dy) from ink `a`, leaves no clear pixel between them.
bool Touch(const TextInk& a, const TextInk& b, int dx, int dy) {
    // Growing one ink by a pixel turns touching into overlapping, diagonals included: pixels at
    // (0, 0) and (1, 1) touch, while (0, 0) and (2, 0) have a clear column between them.
    const TextInk near = Grown(a, 1);
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (b.on[static_cast<size_t>(y) * b.width + x] && near.At(b.left + x + dx, b.top + y + dy)) return true;
        }
    }
    return false;
}

void CheckColumn(const GameDescription& game, const std::vector<RasterFont>& fonts, const TextColumnFit& column) {
    std::vector<TextInk> inks;
    for (const TextLine& line : column.lines) {
        inks.push_back(LayOutText(FontNamed(game, fonts, line.font, column.what), line.font, line.text, line.halign,
                                  line.valign, line.outline, column.what));
    }
    // A box without area means the column has no bounds to check.
    const bool boxed = column.box.right > column.box.left && column.box.bottom > column.box.top;
    for (size_t upper = 0; upper < inks.size(); ++upper) {
        const TextLine& a = column.lines[upper];
        // Line n sits n gaps below the column's start, whatever the heights of the lines above it.
        const int ax = column.x + a.dx, ay = column.y + column.gap * static_cast<int>(upper);
        if (boxed && inks[upper].width != 0 && !Inside(inks[upper], ax, ay, column.box)) {
            FailOutside(column.what, a.font, a.text, inks[upper], ax, ay, column.box);
        }
        // Compared with every later line, not just the next, because a tall text can reach past
        // its neighbour.
        for (size_t lower = upper + 1; lower < inks.size(); ++lower) {
            const TextLine& b = column.lines[lower];
            const int bx = column.x + b.dx, by = column.y + column.gap * static_cast<int>(lower);
            const TextInk& upper_ink = inks[upper];
            const TextInk& lower_ink = inks[lower];
            if (column.tight) {
                const int dy = by - ay;
                // Tight lines may touch, but neither may cross the other's baseline. With dy 20
                // and the lower line's first baseline at 15, the upper ink may end at 35 at most.
                // Horizontal positions play no part in this test.
                const bool across = upper_ink.width != 0 && lower_ink.width != 0 &&
                                    (upper_ink.top + upper_ink.height > dy + lower_ink.first_baseline ||
                                     dy + lower_ink.top < upper_ink.last_baseline);
                if (!across) continue;
                Fail("the text " + InQuotes(b.text) + " in " + b.font + ", " + std::to_string(dy) + " pixels below " +
                     InQuotes(a.text) + " in " + a.font + ", reaches across its baseline in " + column.what +
                     ": their inks cover " + Describe(upper_ink, ax, ay) + " and " + Describe(lower_ink, bx, by));
            }
            if (!Touch(upper_ink, lower_ink, bx - ax, by - ay)) continue;
            Fail("the text " + InQuotes(b.text) + " in " + b.font + ", " + std::to_string(by - ay) + " pixels below " +
                 InQuotes(a.text) + " in " + a.font + ", runs into it in " + column.what + ": their inks cover " +
                 Describe(inks[upper], ax, ay) + " and " + Describe(inks[lower], bx, by));
        }
    }
}

} // namespace

bool TextInk::At(int x, int y) const {
    const int column = x - left, row = y - top;
    // Points outside the rectangle count as clear, so Touch can ask about coordinates beyond it.
    if (column < 0 || row < 0 || column >= width || row >= height) return false;
    return on[static_cast<size_t>(row) * width + column] != 0;
}

TextInk LayOutText(const RasterFont& font, const std::string& font_name, const std::string& text, int halign,
                   int valign, int outline, const std::string& what) {
    const std::vector<std::u32string> lines = Lines(text);
    const int line_height = LineHeight(font);
    int y = 0;
    const int total = line_height * static_cast<int>(lines.size());
    // Two lines of 19 rows make 38: centring starts them at -19, bottom alignment at -38. Other
    // values leave the top at the drawing point.
    if (valign == 1) y -= total / 2;
    if (valign == 2) y -= total;
    const int top_line = y;
    // The ink rows and columns of each glyph image, found once.
    std::map<char32_t, std::vector<Pixel>> glyph_ink;
    std::vector<Pixel> pixels;
    for (const std::u32string& line : lines) {
        int width = 0;
        // This pass also makes sure that the line's characters have glyphs, which lets the next
        // one use the pointers unchecked.
        for (char32_t c : line) {
            const gamefile::GlyphDef* glyph = FindGlyph(font, c);
            if (glyph == nullptr) {
                Fail("the text " + InQuotes(text) + " of " + what + " has a character that " + font_name +
                     " has no glyph for (" + CodePoint(c) + ")");
            }
            width += glyph->shift;
        }
        // The drawing point is the line's middle for 1, its right edge for 2 and its left edge
        // otherwise: a width of 25 starts at -12, -25 or 0.
        int pen = halign == 1 ? -(width / 2) : halign == 2 ? -width : 0;
        for (char32_t c : line) {
            const gamefile::GlyphDef* glyph = FindGlyph(font, c);
            // A repeated character reuses its pixels; one without ink is kept as an empty list and
            // not scanned again.
            auto [cached, made] = glyph_ink.try_emplace(c);
            if (made) {
                for (int row = 0; row < glyph->height; ++row) {
                    for (int column = 0; column < glyph->width; ++column) {
                        // Even the faintest coverage counts as ink.
                        if (font.image.At(glyph->x + column, glyph->y + row).a != 0)
                            cached->second.push_back({column, row});
                    }
                }
            }
            for (const Pixel& p : cached->second) pixels.push_back({pen + glyph->offset + p.x, y + p.y});
            pen += glyph->shift;
        }
        y += line_height;
    }
    TextInk ink = Grown(FromPixels(pixels), outline);
    // Set after Grown, because ink rebuilt from pixels does not carry the baselines over. y is
    // already one line past the last, hence the step back; for a single line both baselines are
    // equal.
    ink.first_baseline = top_line + font.baseline;
    ink.last_baseline = y - line_height + font.baseline;
    return ink;
}

void CheckTextsFit(const GameDescription& game, const std::vector<RasterFont>& fonts) {
    for (const TextBoxFit& place : game.text_boxes) CheckBox(game, fonts, place);
    for (const TextColumnFit& column : game.text_columns) CheckColumn(game, fonts, column);
}

} // namespace gamebuild
