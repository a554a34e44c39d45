// The writer's background, font, sound, audio group and audio data chunks, read back word by
// word at the offsets their readers use.
#include "gamefile/GameFile_Writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace gamefile;

// Holds built bytes and reads them at absolute offsets, so a test can take the path a reader
// takes: chunk body, count word, record offset, field, string. Each test fills a Writer, wraps the
// built bytes in an Image and compares fields with the values it put in. Chunk positions come from
// BodyOffset, given the number the writer returned when the chunk was added. Reads outside the
// data yield zero or an empty string instead of touching memory past the vector.
struct Image {
    std::vector<uint8_t> bytes;

    // A failed EXPECT_LE records the failure but lets the function go on, so the bound is tested
    // again before the copy.
    uint32_t U32(size_t at) const {
        EXPECT_LE(at + 4, bytes.size());
        uint32_t value = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    // Out of range gives 0 with no failure recorded; only U32, and F32 through it, reports such a
    // read.
    int16_t I16(size_t at) const {
        int16_t value = 0;
        if (at + 2 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 2);
        return value;
    }
    float F32(size_t at) const {
        const uint32_t bits = U32(at);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // The offset must be that of the first character, since reading starts right there and stops
    // at the zero byte or at the end of the data.
    std::string Text(size_t at) const {
        std::string text;
        while (at < bytes.size() && bytes[at] != 0) text += static_cast<char>(bytes[at++]);
        return text;
    }
    // Offset of record i of the list chunk whose body starts at `body`.
    uint32_t Record(uint32_t body, uint32_t i) const { return U32(body + 4 + 4 * i); }
};

TEST(GameFileMedia, BackgroundRecordsAreTwentyBytesNamingTheirPageEntry) {
    Writer writer;
    writer.Header({});
    writer.PageEntries({{.x = 4, .y = 8, .width = 16, .height = 32, .page = 0}});
    // An entry number indexes the list given to PageEntries. The second background leaves it at
    // its default, which stands for no entry.
    const int chunk =
        writer.Backgrounds({{.name = "bg_a", .transparent = true, .smooth = false, .preload = true, .entry = 0},
                            {.name = "bg_none", .preload = false}});
    const Image image{writer.Build()};
    const uint32_t body = writer.BodyOffset(chunk);
    ASSERT_EQ(image.U32(body), 2u);
    // The body is a count followed by one offset per record, so these two come from body + 4 and
    // body + 8.
    const uint32_t a = image.Record(body, 0), b = image.Record(body, 1);
    EXPECT_EQ(b - a, 20u);
    EXPECT_EQ(image.Text(image.U32(a)), "bg_a");
    // Each flag fills a whole word, in the order transparent, smooth, preload: 1, 0, 1 here.
    EXPECT_EQ(image.U32(a + 4), 1u);
    EXPECT_EQ(image.U32(a + 8), 0u);
    EXPECT_EQ(image.U32(a + 12), 1u);
    EXPECT_EQ(image.U32(a + 16), writer.PageEntryOffset(0));
    // Following the stored offset shows that it leads to the entry itself, whose first 16-bit
    // field is x.
    EXPECT_EQ(image.I16(image.U32(a + 16)), 4); // the entry's x
    EXPECT_EQ(image.U32(b + 12), 0u);
    EXPECT_EQ(image.U32(b + 16), 0u) << "no entry: offset 0";
}

TEST(GameFileMedia, FontRecordsPackTheRangeWordAndEndWithTheCharacterTable) {
    Writer writer;
    writer.Header({});
    writer.PageEntries({{.width = 64, .height = 16}});
    FontDef font{.name = "ft_a",
                 .face = "Face",
                 .size = 14,
                 .bold = true,
                 .italic = false,
                 .first = 32,
                 .charset = 1,
                 .antialias = 2,
                 .last = 126,
                 .entry = 0,
                 .scale_x = 1.0f,
                 .scale_y = 0.5f};
    font.glyphs = {{.character = 'A', .x = 1, .y = 2, .width = 7, .height = 15, .shift = 8, .offset = -1},
                   {.character = 0x65E5, .x = 10, .y = 0, .width = 14, .height = 15, .shift = 15, .offset = 0}};
    const int chunk = writer.Fonts({font});
    const Image image{writer.Build()};
    const uint32_t body = writer.BodyOffset(chunk);
    // The word just before the body is the chunk's length; it is needed below to find the table
    // that is counted back from the chunk's end.
    const uint32_t length = image.U32(body - 4);
    ASSERT_EQ(image.U32(body), 1u);
    const uint32_t r = image.Record(body, 0);
    EXPECT_EQ(image.Text(image.U32(r)), "ft_a");
    EXPECT_EQ(image.Text(image.U32(r + 4)), "Face");
    EXPECT_EQ(image.U32(r + 8), 14u);
    EXPECT_EQ(image.U32(r + 12), 1u);
    EXPECT_EQ(image.U32(r + 16), 0u);
    // first 32 in bits 0-15, character set 1 in bits 16-23, anti-alias 2 + 1 in bits 24-31.
    EXPECT_EQ(image.U32(r + 20), 32u | 1u << 16 | 3u << 24);
    EXPECT_EQ(image.U32(r + 24), 126u);
    EXPECT_EQ(image.U32(r + 28), writer.PageEntryOffset(0));
    EXPECT_EQ(image.F32(r + 32), 1.0f);
    EXPECT_EQ(image.F32(r + 36), 0.5f);
    // The glyph count is followed by one offset per glyph, at r + 44 and r + 48. The test stops
    // here on a wrong count, as those offsets would mean nothing.
    ASSERT_EQ(image.U32(r + 40), 2u);
    const uint32_t g0 = image.U32(r + 44), g1 = image.U32(r + 48);
    EXPECT_EQ(g1 - g0, 16u) << "glyph records are 16 bytes";
    // Seven fields in declaration order and a closing zero word: eight values of two bytes make
    // the 16-byte record.
    const int16_t expected0[] = {'A', 1, 2, 7, 15, 8, -1, 0};
    for (int field = 0; field < 8; ++field) EXPECT_EQ(image.I16(g0 + 2 * field), expected0[field]) << field;
    EXPECT_EQ(static_cast<uint16_t>(image.I16(g1)), 0x65E5);
    // The last 512 bytes: identity for 0-127, '?' above.
    const uint32_t table = body + length - 512;
    EXPECT_EQ(image.I16(table + 2 * 'A'), 'A');
    EXPECT_EQ(image.I16(table + 2 * 127), 127);
    EXPECT_EQ(image.I16(table + 2 * 128), '?');
    EXPECT_EQ(image.I16(table + 2 * 255), '?');
}

TEST(GameFileMedia, SoundRecordsAreThirtySixBytes) {
    Writer writer;
    writer.Header({});
    const int chunk = writer.Sounds(
        {{.name = "sfx_a",
          .kind = 101,
          .file_type = ".wav",
          .file_name = "sfx_a.wav",
          .effects = 0,
          .volume = 0.75f,
          .pitch = 1.0f,
          .group = 1,
          .audo_index = 3},
         {.name = "mus_a", .kind = 100, .file_type = ".ogg", .file_name = "mus_a.ogg", .group = 0, .audo_index = -1}});
    const Image image{writer.Build()};
    const uint32_t body = writer.BodyOffset(chunk);
    ASSERT_EQ(image.U32(body), 2u);
    const uint32_t a = image.Record(body, 0), b = image.Record(body, 1);
    // Nine words of four bytes. The records lie back to back, so the distance between two offsets
    // is the record size.
    EXPECT_EQ(b - a, 36u);
    EXPECT_EQ(image.Text(image.U32(a)), "sfx_a");
    EXPECT_EQ(image.U32(a + 4), 101u);
    EXPECT_EQ(image.Text(image.U32(a + 8)), ".wav");
    EXPECT_EQ(image.Text(image.U32(a + 12)), "sfx_a.wav");
    EXPECT_EQ(image.F32(a + 20), 0.75f);
    EXPECT_EQ(image.F32(a + 24), 1.0f);
    EXPECT_EQ(image.U32(a + 28), 1u);
    EXPECT_EQ(image.U32(a + 32), 3u);
    EXPECT_EQ(image.U32(b + 4), 100u);
    // The index keeps its sign in the file: -1 is stored as 0xFFFFFFFF and needs the signed cast
    // to compare equal.
    EXPECT_EQ(static_cast<int32_t>(image.U32(b + 32)), -1);
}

TEST(GameFileMedia, AudioGroupsAreNamedRecordsAndAudioEntriesLengthPrefixed) {
    Writer writer;
    writer.Header({});
    const int groups = writer.AudioGroups({"audiogroup_default", "SFX"});
    const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 1, 2, 3};
    // The second entry has no bytes but must still get its own place in the offset list.
    const int audio = writer.AudioData({{wave}, {}});
    const Image image{writer.Build()};
    const uint32_t g = writer.BodyOffset(groups);
    ASSERT_EQ(image.U32(g), 2u);
    // A group's record begins with the offset of its name, so two steps lead from the list to the
    // text.
    EXPECT_EQ(image.Text(image.U32(image.Record(g, 1))), "SFX");
    const uint32_t a = writer.BodyOffset(audio);
    ASSERT_EQ(image.U32(a), 2u);
    const uint32_t entry = image.Record(a, 0);
    EXPECT_EQ(image.U32(entry), wave.size());
    // The data starts right after the length word, so the seven bytes at entry + 4 must equal the
    // input.
    EXPECT_EQ(std::vector<uint8_t>(image.bytes.begin() + entry + 4, image.bytes.begin() + entry + 4 + wave.size()),
              wave);
    EXPECT_EQ(image.U32(image.Record(a, 1)), 0u) << "an empty entry has length 0";
}

TEST(GameFileMedia, AnAudioGroupFileIsAFormWhoseOnlyChunkIsAudo) {
    const std::vector<uint8_t> first = {1, 2, 3, 4, 5}, second = {9, 9};
    const Image file{AudioGroupFile({{first}, {second}})};
    // 28 bytes hold the FORM header (8), the chunk header (8), the count (4) and two offsets (8).
    // The reads at fixed places below rely on this.
    ASSERT_GE(file.bytes.size(), 28u);
    EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.begin() + 4), "FORM");
    // A length leaves out its own tag and length word, hence 8 less than the file here and 16 less
    // for the chunk inside it.
    EXPECT_EQ(file.U32(4), file.bytes.size() - 8);
    EXPECT_EQ(std::string(file.bytes.begin() + 8, file.bytes.begin() + 12), "AUDO");
    EXPECT_EQ(file.U32(12), file.bytes.size() - 16) << "the one chunk fills the file";
    ASSERT_EQ(file.U32(16), 2u);
    // Entry offsets count from the start of the file.
    const uint32_t e1 = file.U32(24);
    EXPECT_EQ(file.U32(e1), 2u);
    EXPECT_EQ(file.bytes[e1 + 4], 9);
    EXPECT_EQ(file.U32(file.U32(20)), 5u);
}

} // namespace
