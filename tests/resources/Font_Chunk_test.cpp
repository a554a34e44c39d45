// Reading the FONT chunk: records, glyphs, the character table, and chunks that lie about their
// counts and offsets.
#include "gamefile/GameFile_Writer.h"
#include "resources/Font_Main.h"
#include "support/Chunk_Input_Fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A finished game file image with the place of its FONT chunk. Tests damage the image or the
// recorded length after building; offsets stored in the chunk count from the start of the image,
// not of the chunk.
struct BuiltFonts {
    std::vector<uint8_t> image;
    uint32_t body = 0, length = 0;
    uint32_t entry = 0; // image offset of TPAG entry 0
};

BuiltFonts Build(const std::vector<gamefile::FontDef>& fonts,
                 const std::array<uint16_t, 256>& table = gamefile::DefaultCharacterTable()) {
    gamefile::Writer writer;
    writer.Header({});
    const int section = writer.Fonts(fonts, table);
    writer.PageEntries({{.x = 4,
                         .y = 6,
                         .width = 32,
                         .height = 16,
                         .target_width = 32,
                         .target_height = 16,
                         .full_width = 32,
                         .full_height = 16,
                         .page = 0}});
    writer.Strings();
    BuiltFonts built;
    // Offsets are asked for after Build, when the layout is fixed. The chunk's length is the word
    // just ahead of its body.
    built.image = writer.Build();
    built.body = writer.BodyOffset(section);
    std::memcpy(&built.length, built.image.data() + built.body - 4, 4);
    built.entry = writer.PageEntryOffset(0);
    return built;
}

bool Load(BuiltFonts& built, std::string* error) {
    // The length comes from the struct and not from the image, so a test can shorten or stretch
    // the chunk by changing that field alone. The image must outlive the use of the loaded fonts,
    // which point into it.
    return Font_LoadChunk(Chunk_InputOver(built.image, "FONT", built.body, built.length), error);
}

uint32_t Word(const BuiltFonts& built, size_t at) {
    uint32_t value;
    // Copied as bytes because an offset need not be aligned for a 32-bit read.
    std::memcpy(&value, built.image.data() + at, 4);
    return value;
}
void SetWord(BuiltFonts& built, size_t at, uint32_t value) {
    std::memcpy(built.image.data() + at, &value, 4);
}

class FontChunkTest : public ::testing::Test {
protected:
    void SetUp() override { Font_Init(); }
    void TearDown() override { Font_DeleteAll(); }
};

TEST_F(FontChunkTest, RecordsBecomeFontsWithTheirGlyphsAndTable) {
    gamefile::FontDef font;
    font.name = "fnt_main";
    font.face = "DejaVu Sans";
    font.size = 14;
    font.bold = true;
    font.first = 32;
    font.charset = 1;
    font.antialias = 2;
    font.last = 127;
    font.entry = 0;
    font.scale_x = 2.0f;
    font.glyphs = {{'A', 0, 0, 7, 9, 8, 0, 0}, {'B', 8, 0, 7, 11, 8, 1, 0}};
    gamefile::FontDef second = font;
    second.name = "fnt_gone";
    BuiltFonts built = Build({font, second});
    // The body starts with the count, then one record offset per slot. A zero offset leaves the
    // slot empty, but the slot still counts, so Font_Count is 2.
    SetWord(built, built.body + 8, 0); // the second slot is empty
    std::string error;
    ASSERT_TRUE(Load(built, &error)) << error;
    ASSERT_EQ(Font_Count(), 2);
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_EQ(Font_Find("fnt_main"), 0);
    CFontVT* loaded = Font_Data(0);
    ASSERT_NE(loaded, nullptr);
    // The font object carries the face; the resource name is what Font_Find looks up.
    EXPECT_STREQ(loaded->GetName(), "DejaVu Sans");
    EXPECT_EQ(loaded->GetSize(), 14);
    EXPECT_TRUE(loaded->GetBold());
    EXPECT_FALSE(loaded->GetItalic());
    EXPECT_EQ(loaded->GetFirst(), 32);
    EXPECT_EQ(loaded->GetLast(), 127);
    EXPECT_EQ(loaded->GetCharacterSet(), 1u);
    EXPECT_EQ(loaded->GetAntiAlias(), 2u);
    EXPECT_EQ(loaded->GetScaleX(), 2.0f);
    EXPECT_EQ(loaded->GlyphCount(), 2);
    // Null text gives the height of the tallest glyph, the larger of 9 and 11.
    EXPECT_EQ(loaded->TextHeight(nullptr), 11);
    EXPECT_EQ(loaded->FindGlyph('B')->offset, 1);
    // The page entry is used in place in the image.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(loaded->GetPageEntry()), built.image.data() + built.entry);
    EXPECT_EQ(Font_TableCharacter(65), 65);
    EXPECT_EQ(Font_TableCharacter(200), '?'); // the writer's default table
    std::array<uint16_t, 256> shifted = gamefile::DefaultCharacterTable();
    shifted[65] = 0x3B1;
    BuiltFonts greek = Build({font}, shifted);
    // A second load brings its own table. Entry 65 now gives 0x3B1, and 300, past the 256 entries,
    // stands for itself.
    ASSERT_TRUE(Load(greek, &error)) << error;
    EXPECT_EQ(Font_TableCharacter(65), 0x3B1);
    EXPECT_EQ(Font_TableCharacter(300), 300);
}

struct Fault {
    const char* name;
    std::function<void(BuiltFonts&)> damage;
    const char* message;
};

TEST_F(FontChunkTest, ChunksThatLieAreRefusedAndLeaveNoFonts) {
    gamefile::FontDef font;
    font.entry = 0;
    font.glyphs = {{'A'}, {'B'}};
    // Word(b, b.body + 4) is the offset of the first record. Within the record the name offset is
    // at 0, the page entry offset at 28, the glyph count at 40 and the first glyph offset at 44. A
    // count of 0x40000000 times 4 bytes is 2^32, which wraps to 0 in 32 bits, so the range check
    // can't multiply that way.
    const Fault faults[] = {
        {"count past the chunk", [](BuiltFonts& b) { SetWord(b, b.body, 0x40000000u); }, "runs past the chunk"},
        {"record outside the chunk", [](BuiltFonts& b) { SetWord(b, b.body + 4, b.body + b.length - 8); },
         "runs past the chunk"},
        {"glyph count past the chunk", [](BuiltFonts& b) { SetWord(b, Word(b, b.body + 4) + 40, 0x10000000u); },
         "glyphs: count 268435456 runs past the chunk"},
        {"glyph outside the chunk", [](BuiltFonts& b) { SetWord(b, Word(b, b.body + 4) + 44, 2); },
         "lies outside the chunk"},
        {"name outside the image", [](BuiltFonts& b) { SetWord(b, Word(b, b.body + 4), 0xFFFFFF00u); },
         "does not name a text"},
        {"page entry at an odd offset", [](BuiltFonts& b) { SetWord(b, Word(b, b.body + 4) + 28, b.entry + 1); },
         "does not hold an entry"},
        {"too short for the character table", [](BuiltFonts& b) { b.length = 4 + 4 + 100; }, "character table"},
        {"chunk past the image", [](BuiltFonts& b) { b.length = uint32_t(b.image.size()); },
         "past the end of the game file"},
    };
    for (const Fault& fault : faults) {
        // Built afresh for each fault, because the damage stays in the image.
        BuiltFonts built = Build({font});
        fault.damage(built);
        std::string error;
        EXPECT_FALSE(Load(built, &error)) << fault.name;
        // The message says what is wrong; the load names the chunk, once.
        EXPECT_EQ(error.find("FONT chunk"), std::string::npos) << fault.name << ": " << error;
        EXPECT_NE(error.find(fault.message), std::string::npos) << fault.name << ": " << error;
        EXPECT_EQ(Font_Count(), 0) << fault.name;
    }
}

} // namespace
