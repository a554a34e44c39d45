// The second pass hands the background and font chunks to their readers: the tables are built
// from them, and a corrupt one fails the load naming its chunk.
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Game(uint32_t glyphCount) {
    gamefile::Writer writer;
    writer.Header({});
    writer.Backgrounds({{.name = "bg_a", .entry = 0}, {.name = "bg_b"}});
    gamefile::FontDef font;
    font.name = "fnt_a";
    font.entry = 0;
    font.glyphs = {{'A'}};
    writer.Fonts({font});
    writer.PageEntries({{.width = 8, .height = 8, .full_width = 8, .full_height = 8}});
    writer.Strings();
    std::vector<uint8_t> image = writer.Build();
    if (glyphCount != 1) {
        // The font record's glyph count: 40 bytes into the record the chunk's first offset names.
        const uint32_t record = ImageU32(image, writer.BodyOffset(2) + 4);
        SetImageU32(image, record + 40, glyphCount);
    }
    return image;
}

TEST(GameFileResourceChunks, BackgroundsAndFontsAreReadInTheSecondPass) {
    LoadedGame game(Game(1));
    ASSERT_TRUE(game.Load()) << game.data.error;
    EXPECT_EQ(Background_Count(), 2);
    EXPECT_EQ(Background_Find("bg_b"), 1);
    EXPECT_EQ(Background_Data(0)->GetWidth(), 8);
    EXPECT_EQ(Font_Count(), 1);
    EXPECT_EQ(Font_Find("fnt_a"), 0);
    EXPECT_EQ(Font_Data(0)->GlyphCount(), 1);
    // A second load starts from empty tables.
    LoadedGame again(Game(1));
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(Background_Count(), 2);
    Background_Reset();
    Font_DeleteAll();
}

TEST(GameFileResourceChunks, ACorruptFontChunkFailsTheLoad) {
    ConsoleCapture console;
    LoadedGame game(Game(0x40000000u));
    EXPECT_FALSE(game.Load());
    EXPECT_EQ(game.data.error, "FONT chunk: font 0: glyphs: count 1073741824 runs past the chunk");
    EXPECT_EQ(Font_Count(), 0);
    Background_Reset();
    Font_DeleteAll();
}

} // namespace
