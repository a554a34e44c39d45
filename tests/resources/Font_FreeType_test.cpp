// Dynamic fonts over DejaVu Sans: building the glyph table, the glyph cache's layout, its least
// recently taken rule and the flush before a cell used in the current frame is taken again, and
// fonts whose file cannot be used.
#include "core/Console_Output.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "resources/Font_Class.h"
#include "resources/Font_FreeType.h"
#include "resources/Font_GlyphCache.h"
#include "resources/Font_Main.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const uint16_t* FreeTypeU(const char16_t* text) {
    return reinterpret_cast<const uint16_t*>(text);
}

TEST(GlyphCacheLayout, ThirtyPixelCellsOnAThousandPixelTexture) {
    const std::vector<GlyphCache::Cell> cells = GlyphCache::Layout(1024, 1024, 30, 30);
    ASSERT_EQ(cells.size(), 961u); // (1020 / 32) x (1020 / 32)
    EXPECT_EQ(cells[0].x, 2);
    EXPECT_EQ(cells[0].y, 2);
    EXPECT_EQ(cells[31].x, 994); // 32 to a row: the last one ends on the texture's edge
    EXPECT_EQ(cells[31].y, 2);
    EXPECT_EQ(cells[32].x, 2);
    EXPECT_EQ(cells[32].y, 34);
    EXPECT_EQ(cells[960].y, 2 + 30 * 32);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_LE(cells[i].x + 30, 1024);
        EXPECT_LE(cells[i].y + 30, 1024);
        EXPECT_EQ(cells[i].next, i + 1 < cells.size() ? int32_t(i + 1) : -1);
    }
    EXPECT_TRUE(GlyphCache::Layout(64, 64, 70, 10).empty());
    EXPECT_TRUE(GlyphCache::Layout(64, 64, 0, 10).empty());
}

class DynamicFontTest : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        RecordingGraphics::SetUp();
        Font_Init();
        Font_SetDynamicTextureSize(1024);
    }
    void TearDown() override {
        if (!g_Display.device) return;
        GR_Batch_Flush();
        Font_DeleteAll();
        Font_SetDynamicTextureSize(1024);
        GR_Texture_FreeAll();
        RecordingGraphics::TearDown();
    }
    // Pending quads in the batch: one small rectangle, so that a flush shows as a draw.
    void QueueSomething() { GR_Draw_Rectangle(0, 0, 1, 1, 0); }
    int32_t DrawCount() const { return int32_t(m_device->Draws().size()); }
};

TEST_F(DynamicFontTest, EveryCharacterOfTheFaceGetsAGlyph) {
    const int32_t index = Font_Add(kDejaVu, 12, true, false, -5, 300);
    CFontVT* font = Font_Data(index);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(Font_GetName(index), ("__newfont" + std::to_string(index)).c_str());
    EXPECT_STREQ(font->GetName(), kDejaVu);
    EXPECT_EQ(font->GetFirst(), 0);
    EXPECT_EQ(font->GetLast(), 255);
    EXPECT_TRUE(font->GetBold()); // only stored
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_GT(font->GlyphCount(), 3000);
    // Characters far outside first..last still have glyphs.
    EXPECT_NE(font->FindGlyph(0x3A9), nullptr); // Greek capital omega
    EXPECT_GT(font->GlyphShift('W'), font->GlyphShift('i'));
    EXPECT_GT(font->TextHeight(nullptr), 12);
    EXPECT_EQ(font->TextWidth(FreeTypeU(u"Hi")), font->GlyphShift('H') + font->GlyphShift('i'));
    // The space has an extra record of its own that is never rendered.
    const SGlyph* space = font->FindGlyph(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_GT(space->shift, 0);
    const int32_t texture = font->GetTextureId();
    ASSERT_TRUE(GR_Texture_Exists(texture));
    EXPECT_EQ(font->Cache()->TextureId(), texture);
}

TEST_F(DynamicFontTest, ALookedUpGlyphIsRenderedIntoItsCell) {
    CFontVT font;
    font.CreateFreeType(kDejaVu, 20, false, false, 32, 128);
    const SGlyph* glyph = font.FindGlyph('M');
    ASSERT_NE(glyph, nullptr);
    ASSERT_NE(glyph->x, -1);
    STexture* texture = GR_Texture_Get(font.GetTextureId());
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->systemPixels, nullptr);
    // Inside the cell some pixels are covered; every pixel stays white.
    int covered = 0;
    const GlyphCache& cache = *font.Cache();
    for (int32_t y = glyph->y; y < glyph->y + cache.CellHeight(); ++y)
        for (int32_t x = glyph->x; x < glyph->x + cache.CellWidth(); ++x) {
            const uint8_t* pixel = texture->systemPixels + (size_t(y) * size_t(texture->width) + size_t(x)) * 4u;
            EXPECT_EQ(pixel[0] & pixel[1] & pixel[2], 255);
            covered += pixel[3] > 128;
        }
    EXPECT_GT(covered, 20);
    // Outside the cells nothing is drawn.
    const uint8_t* corner = texture->systemPixels;
    EXPECT_EQ(corner[3], 0);
}

TEST_F(DynamicFontTest, CellsAreTakenLeastRecentlyTakenFirstAndFlushedWhenUsedThisFrame) {
    Font_SetDynamicTextureSize(64);
    CFontVT font;
    font.CreateFreeType(kDejaVu, 8, false, false, 32, 128);
    const GlyphCache& cache = *font.Cache();
    const int32_t cells = cache.CellCount();
    ASSERT_GE(cells, 2);
    ASSERT_LE(cells, 40);
    // Frame 1: every cell is taken, in order.
    const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    ASSERT_GT(letters.size(), size_t(cells) + 2);
    for (int32_t i = 0; i < cells; ++i) ASSERT_NE(font.FindGlyph(letters[size_t(i)]), nullptr);
    const SGlyph* first = font.FindGlyph(letters[0]);
    const int16_t firstX = first->x, firstY = first->y;
    GR_AdvanceFrameNumber();
    // Frame 2: the first glyph is looked up again: not rendered again, not moved.
    EXPECT_EQ(font.FindGlyph(letters[0])->x, firstX);
    EXPECT_EQ(cache.CellAt(cache.Tail()).x, firstX); // still the tail: looking up does not move a cell
    // A new glyph takes the cell taken longest ago, the first glyph's; that cell served this
    // frame, so what the batch holds is drawn first.
    m_device->ClearRecord();
    QueueSomething();
    const SGlyph* next = font.FindGlyph(letters[size_t(cells)]);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->x, firstX);
    EXPECT_EQ(next->y, firstY);
    EXPECT_EQ(first->x, -1);
    EXPECT_EQ(DrawCount(), 1);
    // The second glyph's cell was last used in frame 1: no flush is needed to take it.
    QueueSomething();
    ASSERT_NE(font.FindGlyph(letters[size_t(cells) + 1]), nullptr);
    EXPECT_EQ(DrawCount(), 1);
}

TEST_F(DynamicFontTest, MoreDistinctCharactersThanCellsInOneFrameStillDrawEveryGlyph) {
    Font_SetDynamicTextureSize(64);
    CFontVT font;
    font.CreateFreeType(kDejaVu, 8, false, false, 32, 128);
    const int32_t cells = font.Cache()->CellCount();
    ASSERT_GE(cells, 2);
    const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_GT(text.size(), size_t(cells));
    m_device->ClearRecord();
    font.DrawText(0, 0, FreeTypeU(text.c_str()), 0xFFFFFF, 1);
    GR_Batch_Flush();
    const std::vector<gfx::RecordedDraw>& draws = m_device->Draws();
    // Each reuse of a cell used in this frame drew the batch first.
    EXPECT_GE(int32_t(draws.size()), int32_t(text.size()) / cells);
    size_t quads = 0, character = 0;
    for (const gfx::RecordedDraw& draw : draws) {
        // Within one draw call every cell shows one character only.
        std::map<std::pair<int32_t, int32_t>, char16_t> cellCharacter;
        const size_t count = draw.vertices.size() / sizeof(GR_QuadVertex) / 6;
        for (size_t q = 0; q < count; ++q, ++character) {
            GR_QuadVertex corner;
            std::memcpy(&corner, draw.vertices.data() + q * 6 * sizeof(GR_QuadVertex), sizeof corner);
            const auto cell = std::make_pair(int32_t(std::lround(corner.u * 64)), int32_t(std::lround(corner.v * 64)));
            auto [at, inserted] = cellCharacter.emplace(cell, text[character]);
            EXPECT_TRUE(inserted || at->second == text[character]) << "cell reused within one draw";
        }
        quads += count;
    }
    EXPECT_EQ(quads, text.size());
}

TEST_F(DynamicFontTest, AFileThatCannotBeOpenedGivesAnEmptyFontAndALogLine) {
    ConsoleCapture capture;
    const int32_t missing = Font_Add("no/such/font.ttf", 12, false, false, 32, 128);
    EXPECT_GE(missing, 0);
    EXPECT_NE(capture.debug.text.find("FreeType :: unable to find font file no/such/font.ttf\n"), std::string::npos);
    CFontVT* font = Font_Data(missing);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GlyphCount(), 0);
    EXPECT_EQ(font->GetTextureId(), -1);
    EXPECT_EQ(font->TextWidth(FreeTypeU(u"abc")), 0);
    font->DrawText(0, 0, FreeTypeU(u"abc"), 0xFFFFFF, 1);

    const std::filesystem::path garbage =
        std::filesystem::temp_directory_path() / ("runner_not_a_font_" + std::to_string(::getpid()) + ".ttf");
    std::FILE* file = std::fopen(garbage.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is not a font file at all", file);
    std::fclose(file);
    const int32_t bad = Font_Add(garbage.c_str(), 12, false, false, 32, 128);
    EXPECT_NE(capture.debug.text.find(":: Unable to open font file " + garbage.string()), std::string::npos);
    EXPECT_EQ(Font_Data(bad)->GlyphCount(), 0);
    std::filesystem::remove(garbage);
}

// A bitmap font of 8 x 8 cells (ascent 7, descent 1) whose 'B' is a solid block 20 pixels high
// that reaches 7 rows above the ascent line and 5 below the cell.
constexpr char kTallBdf[] = R"(STARTFONT 2.1
FONT -fixture-tall-medium-r-normal--8-60-96-96-c-80-iso10646-1
SIZE 6 96 96
FONTBOUNDINGBOX 8 8 0 -1
STARTPROPERTIES 5
PIXEL_SIZE 8
FONT_ASCENT 7
FONT_DESCENT 1
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 2
STARTCHAR A
ENCODING 65
SWIDTH 500 0
DWIDTH 8 0
BBX 4 4 0 0
BITMAP
F0
90
90
F0
ENDCHAR
STARTCHAR B
ENCODING 66
SWIDTH 500 0
DWIDTH 8 0
BBX 8 20 0 -6
BITMAP
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
FF
ENDCHAR
ENDFONT
)";

TEST_F(DynamicFontTest, AGlyphLargerThanItsCellIsCutToTheCell) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("runner_tall_glyph_" + std::to_string(::getpid()) + ".bdf");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(kTallBdf, file);
    std::fclose(file);
    Font_SetDynamicTextureSize(64);
    CFontVT font;
    font.CreateFreeType(path.c_str(), 6, false, false, 32, 128);
    std::filesystem::remove(path);
    ASSERT_TRUE(font.IsDynamic());
    ASSERT_EQ(font.Cache()->CellWidth(), 8);
    ASSERT_EQ(font.Cache()->CellHeight(), 8);
    // 'A' first, so that 'B' lands in a cell with neighbours on both sides.
    ASSERT_NE(font.FindGlyph('A'), nullptr);
    const SGlyph* tall = font.FindGlyph('B');
    ASSERT_NE(tall, nullptr);
    STexture* texture = GR_Texture_Get(font.GetTextureId());
    ASSERT_NE(texture, nullptr);
    auto alpha = [&](int32_t x, int32_t y) {
        return texture->systemPixels[(size_t(y) * size_t(texture->width) + size_t(x)) * 4u + 3];
    };
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool inCell = x >= tall->x && x < tall->x + 8 && y >= tall->y && y < tall->y + 8;
            if (inCell) inside += alpha(x, y) == 255; // one-bit pixels: fully covered
            if (!inCell && alpha(x, y) == 255) {
                // Only 'A' (4 x 4, one row below the top of its own cell) may show elsewhere.
                ++outside;
            }
        }
    EXPECT_EQ(inside, 64);
    EXPECT_EQ(outside, 12);
}

TEST_F(DynamicFontTest, KerningPairsAreReadOnRequest) {
    CFontVT font;
    font.CreateFreeType(kDejaVu, 24, false, false, 32, 128);
    const std::vector<SKerningPair>& pairs = font.KerningPairs('V');
    for (const SKerningPair& pair : pairs) {
        EXPECT_LT(pair.character, 'V'); // only characters before it in the map
        EXPECT_NE(pair.amount, 0);
    }
    EXPECT_EQ(font.FindGlyph('V')->kerning, int16_t(pairs.size()));
    EXPECT_TRUE(font.KerningPairs(0x1234).empty());
}

} // namespace
