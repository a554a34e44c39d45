// Text layout with a font of known advances: line breaking with and without a width limit, the
// '#' rule of version-1 games, measuring, alignment and the placing of plain and turned lines.
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Text.h"
#include "gfx/GR_Transform.h"
#include "gfx/Gfx_Hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Letters advance 6, a space 3, 'w' 15; every glyph is 10 high. Drawn lines are recorded.
class FixedFont final : public GR_TextFont {
public:
    // One record for each draw call the font receives, so a test can check position, scale, angle
    // and colour of every line after the fact.
    struct Line {
        float x, y;
        std::u16string text;
        float xscale, yscale, angle;
        uint32_t colour;
        float alpha;
        bool gradient;
    };
    // The three different advances make widths tell the characters apart: "ab" is 12, "ab cd" 6 +
    // 6 + 3 + 6 + 6 = 27 and "www" 45.
    int32_t GlyphShift(uint16_t c) override { return c == ' ' ? 3 : c == 'w' ? 15 : 6; }
    int32_t TextWidth(const uint16_t* text) override {
        int32_t width = 0;
        for (; *text; ++text) width += GlyphShift(*text);
        return width;
    }
    // The text is ignored, so even an empty string would report 10 here; a height of 0 must come
    // from the layout finding no lines.
    int32_t TextHeight(const uint16_t*) override { return 10; }
    void DrawText(float x, float y, const uint16_t* text, uint32_t colour, float alpha) override {
        lines.push_back({x, y, Text(text), 1, 1, 0, colour, alpha, false});
    }
    void DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha) override {
        lines.push_back({x, y, Text(text), xscale, yscale, angle, colour, alpha, false});
    }
    // The four corner colours are dropped; `gradient` alone records that this overload was
    // reached, and colour stays 0.
    void DrawTextColour(float x, float y, const uint16_t* text, uint32_t, uint32_t, uint32_t, uint32_t,
                        float alpha) override {
        lines.push_back({x, y, Text(text), 1, 1, 0, 0, alpha, true});
    }
    void DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                   uint32_t, uint32_t, uint32_t, uint32_t, float alpha) override {
        lines.push_back({x, y, Text(text), xscale, yscale, angle, 0, alpha, true});
    }
    // Copies up to the terminating zero, so a recorded line stays valid after the caller reuses
    // its buffer.
    static std::u16string Text(const uint16_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }
    std::vector<Line> lines;
};

// The font hooks are plain function pointers without a context argument, so they reach the fonts
// through these globals, which SetUp points anew for each test.
FixedFont* g_Font = nullptr;
FixedFont* g_Default = nullptr;

// Index 3 is the sole font; any other index gives null, which is what makes font 7 invalid in the
// fallback test.
GR_TextFont* FontData(int32_t index) {
    return index == 3 ? g_Font : nullptr;
}
// Ignores the glyph data it is offered and returns null unless a test has set g_Default.
GR_TextFont* MakeDefault(const uint8_t (*)[4], int32_t, int32_t, int32_t) {
    return g_Default;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Font = &m_font;
        g_Default = nullptr;
        // Reads the current hooks, changes the font part and writes the whole set back, so the
        // other hooks keep their values. This comes before Text_SetFont(3), because index 3 is
        // known only through FontData.
        GfxHooks gfx = Gfx_Hooks();
        gfx.textFonts = {FontData, MakeDefault};
        Gfx_SetHooks(gfx);
        Text_SetFont(3);
        Text_SetHAlign(0);
        Text_SetVAlign(0);
        g_GRTransform.version2 = false;
    }
    void TearDown() override {
        GfxHooks gfx = Gfx_Hooks();
        // m_font dies with the fixture while the hooks are global, so they must stop leading to it
        // before the next test.
        gfx.textFonts = {};
        Gfx_SetHooks(gfx);
        // Drops the built-in font a test made (and resets font, alignments and draw colour).
        Text_Shutdown();
        g_GRTransform.version2 = false;
    }
    static std::vector<std::u16string> Split(const char* text, int32_t limit) {
        TStringList list;
        Text_SplitLines(text, limit, &list);
        return list.lines;
    }
    FixedFont m_font;
};

// A limit of -1 means no width limit; version2 is copied into the transform state before the text
// is split.
struct SplitCase {
    const char* name;
    const char* text;
    int32_t limit;
    bool version2;
    std::vector<std::u16string> lines;
};

TEST_F(TextLayoutTest, LinesBreakAtLineBreaksAndToFitTheWidth) {
    // The limited cases follow from the advances. With limit 30, "aa bb" (27) fits but "aa bb cc"
    // (42) does not, so the break falls at the second space. With limit 10, "ab" (12) is already
    // too wide yet is kept whole; with limit 5 not even one letter (6) fits and no line comes out.
    // In "ab   cd" the break uses up one space and the second line keeps two, which are not
    // counted against 15.
    const SplitCase cases[] = {
        {"hash is a break in version 1", "a#b", -1, false, {u"a", u"b"}},
        {"escaped hash is shown", "a\\#b", -1, false, {u"a#b"}},
        {"version 2 keeps the hash", "a#b", -1, true, {u"a#b"}},
        {"version 2 keeps the backslash", "a\\#b", -1, true, {u"a\\#b"}},
        {"CR LF is one break", "ab\r\ncd", -1, false, {u"ab", u"cd"}},
        {"LF CR is one break", "ab\n\rcd", -1, false, {u"ab", u"cd"}},
        {"trailing break adds nothing", "ab\n", -1, false, {u"ab"}},
        {"two breaks give an empty line", "ab\n\ncd", -1, false, {u"ab", u"", u"cd"}},
        {"empty text", "", -1, false, {}},
        {"the limit 10000000 is none", "ab\ncd", 10000000, false, {u"ab", u"cd"}},
        {"fits whole", "ab cd", 100, false, {u"ab cd"}},
        {"narrower than every word", "ab cd", 10, false, {u"ab", u"cd"}},
        {"narrower than the first character", "ab cd", 5, false, {}},
        {"a long word stays whole", "a verylongword b", 20, false, {u"a", u"verylongword", u"b"}},
        {"break at the last space that fits", "aa bb cc", 30, false, {u"aa bb", u"cc"}},
        {"trailing spaces go, leading ones stay", "ab   cd", 15, false, {u"ab", u"  cd"}},
        {"a hash breaks a limited line", "ab#cd", 100, false, {u"ab", u"cd"}},
        {"LF is no break under a limit", "ab\ncd", 100, false, {u"ab\ncd"}},
        {"leading spaces take no room", "   abc", 18, false, {u"   abc"}},
    };
    for (const SplitCase& c : cases) {
        // Set for every case, since the flag is global and would otherwise carry over from the
        // case before.
        g_GRTransform.version2 = c.version2;
        EXPECT_EQ(Split(c.text, c.limit), c.lines) << c.name;
    }
    TStringList list;
    // Null text leaves the list empty, just as "" does.
    Text_SplitLines(nullptr, -1, &list);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TextLayoutTest, MeasuresTheWidestLineAndTheHeightOfM) {
    // The widths of the lines are 12, 45 and 6; the largest counts, not their sum.
    EXPECT_EQ(Text_Width("ab\nwww\nc", -1), 45);
    EXPECT_EQ(Text_Height("", -1, -1), 0);
    EXPECT_EQ(Text_Height("a\nb\nc", -1, -1), 30);
    // The separation is the distance between line tops, and the last line adds its full height: 2
    // x 4 + 10 = 18. With -1 the font height serves as the separation, hence 30 above.
    EXPECT_EQ(Text_Height("a\nb\nc", 4, -1), 18);
    // "aa bb" is 27 wide, so a limit of 10 breaks it into two lines of 10.
    EXPECT_EQ(Text_Height("aa bb", -1, 10), 20);
}

TEST_F(TextLayoutTest, AlignmentShiftsLinesByWholePixels) {
    GR_Draw_SetColour(0x123456);
    GR_Draw_SetAlpha(0.5f);
    Text_SetHAlign(1);
    Text_SetVAlign(1);
    // Three lines of separation 9: up by 27 / 2 = 13.
    Text_Draw(100, 50, "w\n\nab", 9, -1);
    ASSERT_EQ(m_font.lines.size(), 2u);  // the empty line draws nothing but takes its place
    EXPECT_EQ(m_font.lines[0].x, 93.0f); // 15 / 2 = 7, not 7.5
    // Vertical centring uses lines times separation, 3 x 9 = 27, and not the 2 x 9 + 10 = 28 that
    // Text_Height's rule would give, which would put the line at 36.
    EXPECT_EQ(m_font.lines[0].y, 37.0f);
    EXPECT_EQ(m_font.lines[1].x, 94.0f);
    // Two separations below the first line, 37 + 2 x 9, because the empty line between them still
    // counts.
    EXPECT_EQ(m_font.lines[1].y, 55.0f);
    EXPECT_EQ(m_font.lines[0].colour, 0x123456u);
    // The alpha passes through a byte: 0.5 x 255 = 127.5 is cut to 127.
    EXPECT_FLOAT_EQ(m_font.lines[0].alpha, 127.0f / 255.0f);
    m_font.lines.clear();
    Text_SetHAlign(2);
    Text_SetVAlign(2);
    Text_DrawColour(100, 50, "w", -1, -1, 1, 2, 3, 4, 0.25f);
    ASSERT_EQ(m_font.lines.size(), 1u);
    // Right and bottom alignment subtract the full size: 100 - 15 and 50 - 10.
    EXPECT_EQ(m_font.lines[0].x, 85.0f);
    EXPECT_EQ(m_font.lines[0].y, 40.0f);
    EXPECT_TRUE(m_font.lines[0].gradient);
    // This alpha is an argument of the call, not draw state, and arrives as it was given.
    EXPECT_FLOAT_EQ(m_font.lines[0].alpha, 0.25f);
}

TEST_F(TextLayoutTest, TurnedLinesStepAlongTheTurnedColumn) {
    Text_SetHAlign(1);
    Text_DrawTransformed(10, 20, "ab\nw", 8, -1, 2, 3, 90);
    ASSERT_EQ(m_font.lines.size(), 2u);
    // A quarter turn: lines step by (sin, cos) x yscale x separation = (24, 0); the centring
    // shift of -width x xscale / 2 runs up the screen.
    EXPECT_NEAR(m_font.lines[0].x, 10.0f, 1e-4f);
    // Half the scaled width of "ab", 12 x 2 / 2 = 12, moves the start down from 20.
    EXPECT_NEAR(m_font.lines[0].y, 32.0f, 1e-4f);
    EXPECT_NEAR(m_font.lines[1].x, 34.0f, 1e-4f);
    // The width is scaled before it is halved: 15 x 2 / 2 = 15. Halving 15 to 7 first would give
    // 34.
    EXPECT_NEAR(m_font.lines[1].y, 35.0f, 1e-4f);
    EXPECT_EQ(m_font.lines[1].angle, 90.0f);
    EXPECT_EQ(m_font.lines[1].xscale, 2.0f);
}

TEST_F(TextLayoutTest, AlignmentsOutsideTheirRangeBecomeZero) {
    Text_SetHAlign(5);
    Text_SetVAlign(-1);
    // An out-of-range value is not clamped to the nearest valid one: 5 becomes 0, not 2.
    EXPECT_EQ(Text_GetHAlign(), 0);
    EXPECT_EQ(Text_GetVAlign(), 0);
    Text_SetHAlign(2);
    EXPECT_EQ(Text_GetHAlign(), 2);
}

TEST_F(TextLayoutTest, AnInvalidFontFallsBackToTheBuiltInFont) {
    // The text state keeps the built-in font from now on and deletes it at its shutdown.
    auto* fallback = new FixedFont;
    g_Default = fallback;
    // FontData returns null for 7, so the font index drops to -1 and drawing goes to the font that
    // MakeDefault hands out.
    Text_SetFont(7);
    EXPECT_EQ(Text_GetFont(), -1);
    Text_Draw(0, 0, "ab", -1, -1);
    EXPECT_TRUE(m_font.lines.empty());
    ASSERT_EQ(fallback->lines.size(), 1u);
    EXPECT_EQ(fallback->lines[0].text, u"ab");
    Text_SetFont(3);
    EXPECT_EQ(Text_GetFont(), 3);
    // Choosing a valid index again leaves the built-in font and returns to the very object
    // FontData supplies.
    EXPECT_EQ(Text_LineFont(), g_Font);
}

} // namespace
