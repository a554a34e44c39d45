// Fonts: sprite fonts and their added space, glyph lookup with the U+25AF fallback, measuring,
// the font table, and the glyph quads of bitmap fonts and the built-in font on the recording
// device.
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Image_Table.h"
#include "resources/Font_Class.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Main.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tries each 16-bit value and keeps those with a glyph of their own. Comparing the character
// leaves out values answered by the fallback glyph, and the result comes out in code order however
// the font was filled. The counter is 32 bits wide because a 16-bit one would wrap before reaching
// 0x10000.
std::u16string Characters(CFontVT& font) {
    std::u16string out;
    for (int32_t c = 0; c < 0x10000; ++c) {
        const SGlyph* glyph = font.FindGlyph(uint16_t(c));
        if (glyph && glyph->character == c) out.push_back(char16_t(c));
    }
    return out;
}

const uint16_t* U(const char16_t* text) {
    return reinterpret_cast<const uint16_t*>(text);
}

// A sprite of `frames` frames, 10 x 12, whose frame i covers columns left[i] .. left[i] + width[i].
class SpriteFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sprite_Init();
        Font_Init();
    }
    void TearDown() override {
        // Fonts go first, since sprite fonts refer to sprites.
        Font_DeleteAll();
        Sprite_Shutdown();
    }
    // Frames beyond the given columns get no page entry. The sprite keeps plain pointers into
    // m_entries, which is resized before the first address is taken; a second call in the same
    // test could overwrite or move entries the first sprite still uses.
    int32_t MakeSprite(int32_t frames, std::vector<std::pair<int16_t, int16_t>> columns = {}) {
        const int32_t index = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Data(index);
        sprite->frame_count = frames;
        sprite->width = 10;
        sprite->height = 12;
        m_entries.resize(size_t(frames));
        for (int32_t i = 0; i < frames && size_t(i) < columns.size(); ++i) {
            m_entries[size_t(i)] = TPageEntry{
                0,  0, columns[size_t(i)].second, 12, columns[size_t(i)].first, 0, columns[size_t(i)].second, 12, 10,
                12, 0};
            sprite->page_entries.push_back(&m_entries[size_t(i)]);
        }
        return index;
    }
    std::vector<TPageEntry> m_entries;
};

TEST_F(SpriteFontTest, ASpaceIsAddedAsWideAsTheWidestGlyph) {
    const int32_t sprite = MakeSprite(3, {{1, 5}, {3, 6}, {0, 10}});
    CFontVT font;
    // Frame 0 is 'a' and frame 1 is 'b'. The space gets the wider of 5 + 2 and 6 + 2, so 8; the
    // third frame, 10 wide, has no character and does not count. The offset of -3 cancels the
    // empty columns left of frame 1's box, so its picture starts at the pen.
    font.CreateFromSprite(sprite, "ab", true, 2);
    EXPECT_EQ(Characters(font), u" ab");
    EXPECT_EQ(font.GlyphShift('a'), 2 + 5);
    EXPECT_EQ(font.GlyphShift('b'), 2 + 6);
    EXPECT_EQ(font.GlyphShift(' '), 8);
    EXPECT_EQ(font.FindGlyph('b')->width, 1); // frame 1 draws it
    EXPECT_EQ(font.FindGlyph('b')->offset, -3);
    EXPECT_EQ(font.TextHeight(nullptr), 12);
    EXPECT_EQ(font.GetFirst(), ' ');
    // The last character is the first plus the glyph count: the space, 'a' and 'b' make 3.
    EXPECT_EQ(font.GetLast(), ' ' + 3);
}

TEST_F(SpriteFontTest, NoSpaceIsAddedWhenTheTextHasOne) {
    const int32_t sprite = MakeSprite(2);
    CFontVT font;
    // Two frames serve the first two characters, 'a' and the space; 'b' and 'c' find no frame and
    // are left out.
    font.CreateFromSprite(sprite, "a b c", false, 0);
    EXPECT_EQ(Characters(font), u" a");
    EXPECT_EQ(font.GlyphShift('a'), 10); // not proportional: the sprite's width
}

TEST_F(SpriteFontTest, ProportionalGlyphTakesItsFrameBox) {
    const int32_t sprite = MakeSprite(1, {{3, 6}});
    CFontVT font;
    font.CreateFromSprite(sprite, "x", true, 2);
    EXPECT_EQ(font.GlyphShift('x'), 8);
    EXPECT_EQ(font.FindGlyph('x')->offset, -3);
}

TEST_F(SpriteFontTest, AMissingSpriteGivesAnEmptyFont) {
    CFontVT font;
    // No sprite 42 was added. The font must stay usable, with no glyphs and zero width, and report
    // -1 rather than the index it was given.
    font.CreateFromSprite(42, "abc", true, 0);
    EXPECT_EQ(font.GlyphCount(), 0);
    EXPECT_EQ(font.GetSpriteIndex(), -1);
    EXPECT_EQ(font.TextWidth(U(u"abc")), 0);
}

TEST_F(SpriteFontTest, AddSpriteMapsFramesThroughTheCharacterTable) {
    const int32_t sprite = MakeSprite(3);
    const int32_t index = Font_AddSprite(sprite, 65, false, 0);
    EXPECT_EQ(Font_GetName(index), std::string("__newfont") + std::to_string(index));
    EXPECT_EQ(Characters(*Font_Data(index)), u" ABC");
    // Past the table's end the frame's number stands for itself.
    const int32_t high = Font_AddSprite(sprite, 254, false, 0);
    EXPECT_EQ(Characters(*Font_Data(high)), std::u16string(u" ") + char16_t(254) + char16_t(255) + char16_t(256));
    // Replacing keeps the slot's name and takes code points as they are.
    ASSERT_TRUE(Font_ReplaceSprite(index, sprite, 0x3B1, false, 0));
    EXPECT_EQ(Characters(*Font_Data(index)), u" αβγ");
    EXPECT_EQ(Font_GetName(index), std::string("__newfont") + std::to_string(index));
    EXPECT_FALSE(Font_ReplaceSprite(99, sprite, 65, false, 0));
}

TEST_F(SpriteFontTest, DeletedFontsLeaveEmptySlots) {
    const int32_t sprite = MakeSprite(1);
    const int32_t index = Font_AddSpriteExt(sprite, "q", false, 0);
    EXPECT_EQ(Font_Find(Font_GetName(index)), index);
    EXPECT_TRUE(Font_Delete(index));
    EXPECT_FALSE(Font_Delete(index));
    EXPECT_STREQ(Font_GetName(index), "<undefined>");
    EXPECT_EQ(Font_Data(index), nullptr);
    EXPECT_EQ(Font_Find("__newfont0"), -1);
    // The slot stays, so the indices of other fonts do not shift.
    EXPECT_EQ(Font_Count(), index + 1);
}

// --- lookup and measuring of a bitmap font ----------------------------------------------------------

SFontRecord Record(std::vector<SGlyph> glyphs, float scale = 1.0f) {
    SFontRecord record;
    record.fontName = "Face";
    record.size = 14;
    // Packed range word: the first character in the low 16 bits, the character set 1 above it, and
    // in the top byte the antialias level plus one, so 3 reads back as 2.
    record.range = 32 | (1u << 16) | (3u << 24);
    record.last = 127;
    record.scaleX = record.scaleY = scale;
    record.glyphs = std::move(glyphs);
    return record;
}

TEST(FontLookupTest, MissingCharactersFallBackToTheWhiteRectangle) {
    // One font has the U+25AF glyph and one does not. With it, 'z' is measured as that glyph, 7 +
    // 11; without it, 'z' adds nothing, so "azb" is as wide as "ab", 7 + 9 = 16 even at scale 3.
    CFontVT with, without;
    with.LoadFromChunk(
        Record({{'a', 0, 0, 5, 9, 7, 0, 0}, {0x25AF, 8, 0, 6, 9, 11, 1, 0}, {'b', 16, 0, 7, 10, 9, 0, 0}}));
    without.LoadFromChunk(Record({{'b', 16, 0, 7, 10, 9, 0, 0}, {'a', 0, 0, 5, 9, 7, 0, 0}}, 3.0f));
    EXPECT_EQ(with.FindGlyph('z')->character, 0x25AF);
    EXPECT_EQ(with.TextWidth(U(u"az")), 7 + 11);
    EXPECT_EQ(without.FindGlyph('z'), nullptr);
    EXPECT_EQ(without.FindGlyph(0x25AF), nullptr);
    // Records out of order are put in order; the scale does not touch measures.
    EXPECT_EQ(without.TextWidth(U(u"ab")), 16);
    EXPECT_EQ(without.TextWidth(U(u"azb")), 16);
    EXPECT_EQ(without.TextWidth(nullptr), 0);
    EXPECT_EQ(without.TextHeight(nullptr), 10);
    EXPECT_EQ(with.GetFirst(), 32);
    EXPECT_EQ(with.GetCharacterSet(), 1u);
    EXPECT_EQ(with.GetAntiAlias(), 2u);
    EXPECT_STREQ(with.GetName(), "Face");
}

// --- glyph quads ---------------------------------------------------------------------------------------

class FontDrawTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
        m_page =
            GR_Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
        m_entry = TPageEntry{16, 8, 32, 16, 0, 0, 32, 16, 32, 16, int16_t(m_page)};
        g_GRTransform.depth = 0.0f;
        GR_SetCornerIds(false);
    }
    void TearDown() override {
        // Pending quads are sent while their texture still exists, so the flush has to stay ahead
        // of freeing the textures.
        GR_Batch_Flush();
        GR_Texture_FreeAll();
        RecordingGraphics::TearDown();
    }
    // Six vertices a glyph: 0 is top-left, 1 top-right, 2 bottom-right, 4 bottom-left, and the
    // next glyph starts at 6. A call hands over the quads drawn since the last one, so each
    // drawing is looked at on its own.
    std::vector<GR_QuadVertex> Drawn() { return gfx::test::TakeDrawnQuads(m_device); }
    std::unique_ptr<CFontVT> BitmapFont(float scale) {
        SFontRecord record = Record({{'a', 2, 3, 5, 9, 7, 1, 0}, {'b', 10, 3, 6, 9, 8, 0, 0}}, scale);
        record.entry = &m_entry;
        auto font = std::make_unique<CFontVT>();
        font->LoadFromChunk(record);
        return font;
    }
    int32_t m_page = -1;
    TPageEntry m_entry{};
};

TEST_F(FontDrawTest, BitmapGlyphsArePlacedByOffsetAndAdvancedByShift) {
    SFontRecord record = Record({{'a', 2, 3, 5, 9, 7, 1, 0}, {'b', 10, 3, 6, 9, 8, 0, 0}}, 2.0f);
    record.entry = &m_entry;
    CFontVT font;
    font.LoadFromChunk(record);
    // Scale 2 applies to positions on the screen and not to texture coordinates: the right edge of
    // 'a' is 100 + (1 + 5) * 2 = 112 on the screen and 16 + 2 + 5 = 23 on the page.
    font.DrawText(100, 50, U(u"azb"), 0x0000FF, 1.01f);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);        // 'z' is skipped without a gap
    EXPECT_FLOAT_EQ(v[0].x, 102.0f); // offset 1 x scale 2
    EXPECT_FLOAT_EQ(v[0].y, 50.0f);
    EXPECT_FLOAT_EQ(v[2].x, 112.0f);     // + width 5 x 2
    EXPECT_FLOAT_EQ(v[2].y, 68.0f);      // + height 9 x 2
    EXPECT_FLOAT_EQ(v[6].x, 114.0f);     // pen moved by shift 7 x 2
    EXPECT_FLOAT_EQ(v[0].u, 18.0f / 64); // entry x 16 + glyph x 2
    EXPECT_FLOAT_EQ(v[0].v, 11.0f / 64);
    EXPECT_FLOAT_EQ(v[2].u, 23.0f / 64);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u); // alpha 1.01 gives 255
    font.DrawText(0, 0, U(u"a"), 0, -0.5f);
    EXPECT_EQ(Drawn()[0].colour, 0x00000000u);
}

TEST_F(FontDrawTest, TheBuiltInFontPadsEachGlyphByHalfAPixel) {
    CFontVT font;
    // Each glyph cell is x, y, width and height in the page. The quad grows by half a pixel on
    // each side, on the screen and in the texture alike, so the glyph keeps its size, and the
    // advance is the plain width.
    font.CreateDefault(GR_BuiltinImages_DebugFontGlyphs, GR_DEBUG_FONT_FIRST_CHAR, GR_DEBUG_FONT_LAST_CHAR, m_page);
    EXPECT_STREQ(font.GetName(), "debug");
    EXPECT_EQ(font.GetSize(), 10);
    const uint8_t* cell = GR_BuiltinImages_DebugFontGlyphs['A' - GR_DEBUG_FONT_FIRST_CHAR];
    font.DrawText(10, 20, U(u"A"), 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[0].y, 19.5f);
    EXPECT_FLOAT_EQ(v[2].x, 10.5f + cell[2]);
    EXPECT_FLOAT_EQ(v[2].y, 20.5f + cell[3]);
    EXPECT_FLOAT_EQ(v[0].u, (cell[0] - 0.5f) / 64.0f); // the page texture here is 64 wide
    EXPECT_FLOAT_EQ(v[2].v, (cell[1] + cell[3] + 0.5f) / 64.0f);
    EXPECT_EQ(font.GlyphShift('A'), cell[2]);
}

TEST_F(FontDrawTest, TinyAnglesTakeTheUnturnedPathWithTheGivenScales) {
    std::unique_ptr<CFontVT> font = BitmapFont(3.0f);
    // The scales given in the call replace the font's 3 for this drawing alone; 2 and 2 must match
    // a font of scale 2 drawn without an angle.
    font->DrawTextTransformed(5, 6, U(u"ab"), 2, 2, 0.0005f, 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> turned = Drawn();
    std::unique_ptr<CFontVT> plain = BitmapFont(2.0f);
    plain->DrawText(5, 6, U(u"ab"), 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> straight = Drawn();
    ASSERT_EQ(turned.size(), straight.size());
    for (size_t i = 0; i < turned.size(); ++i) {
        EXPECT_FLOAT_EQ(turned[i].x, straight[i].x) << i;
        EXPECT_FLOAT_EQ(turned[i].y, straight[i].y) << i;
    }
    EXPECT_FLOAT_EQ(font->GetScaleX(), 3.0f);
}

TEST_F(FontDrawTest, AQuarterTurnRunsTheLineUpTheScreen) {
    std::unique_ptr<CFontVT> font = BitmapFont(1.0f);
    // Screen y grows downwards, so an anticlockwise turn moves the pen to smaller y. Glyph 'a'
    // starts at 50 - 1 = 49, its width of 5 ends at 44, and its height of 9 reaches x = 59. The
    // tolerance covers the sine and cosine of the angle, which are not exact in floating point.
    font->DrawTextTransformed(50, 50, U(u"ab"), 1, 1, 90, 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // 'a': origin (50, 50 - 1), its width runs up and its height to the right.
    EXPECT_NEAR(v[0].x, 50.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, 49.0f, 1e-4f);
    EXPECT_NEAR(v[1].y, 44.0f, 1e-4f);
    EXPECT_NEAR(v[2].x, 59.0f, 1e-4f);
    // 'b' starts 7 further up.
    EXPECT_NEAR(v[6].y, 43.0f, 1e-4f);
}

TEST_F(FontDrawTest, GradientsRunDownEachGlyphOrAlongTheLine) {
    std::unique_ptr<CFontVT> font = BitmapFont(1.0f);
    const uint32_t red = 0x0000FF, blue = 0xFF0000;
    // Corner colours go clockwise from the top left. Down the screen, each glyph runs through the
    // whole change. Along the line, colours are mixed by the pen's advance: 7 of 7 + 8 = 15 at the
    // end of 'a', although its quad ends at 1 + 5 = 6.
    font->DrawTextColour(0, 0, U(u"ab"), red, red, blue, blue, 1);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    for (size_t glyph = 0; glyph < 2; ++glyph) {
        EXPECT_EQ(v[glyph * 6 + 0].colour, 0xFFFF0000u); // top-left red
        EXPECT_EQ(v[glyph * 6 + 1].colour, 0xFFFF0000u); // top-right red
        EXPECT_EQ(v[glyph * 6 + 2].colour, 0xFF0000FFu); // bottom-right blue
        EXPECT_EQ(v[glyph * 6 + 4].colour, 0xFF0000FFu); // bottom-left blue
    }
    font->DrawTextColour(0, 0, U(u"ab"), red, blue, blue, red, 1);
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u); // the line's left edge: red
    EXPECT_EQ(v[7].colour, 0xFF0000FFu); // its right edge: blue
    // Where 'a' ends (7 of 15) both glyphs share the mixed colour.
    EXPECT_EQ(v[1].colour, v[6].colour);
    EXPECT_EQ(v[1].colour, GR_Colour_ToARGB(GR_MergeColour(red, blue, 7.0f / 15.0f), 255));
}

TEST_F(FontDrawTest, ScaleOneDrawsAlikePlainAndWithColours) {
    std::unique_ptr<CFontVT> font = BitmapFont(1.0f);
    font->DrawText(3, 4, U(u"ab"), 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> plain = Drawn();
    // Four equal corner colours must give the same result as the plain call, so the two ways of
    // drawing agree on position and texture.
    font->DrawTextColour(3, 4, U(u"ab"), 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    std::vector<GR_QuadVertex> coloured = Drawn();
    ASSERT_EQ(plain.size(), coloured.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FLOAT_EQ(plain[i].x, coloured[i].x) << i;
        EXPECT_FLOAT_EQ(plain[i].u, coloured[i].u) << i;
    }
}

} // namespace
