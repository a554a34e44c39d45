/*
 * Reads the built game file as bytes and pulls sounds, audio entries, fonts and texture page
 * entries out of its tagged chunks. FindChunk walks the chunk chain to a tag. ListRecords reads
 * that chunk's count and record offsets. Each reader then follows those offsets with FileU32 and
 * FileText. Every out-of-range read adds a test failure and returns 0, empty or a default value,
 * so a broken file fails the test without reading outside the buffer.
 */
#include "Game_TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A failed open only adds a failure; the returned vector is then empty.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t FileU32(const std::vector<uint8_t>& file, uint64_t at) {
    // The sum is done in 64 bits, so an offset near the top of the 32-bit range cannot wrap past
    // the check.
    if (at + 4 > file.size()) {
        ADD_FAILURE() << "read of a word at " << at << " past the file's " << file.size() << " bytes";
        return 0;
    }
    uint32_t value;
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

std::string FileText(const std::vector<uint8_t>& file, uint32_t at) {
    // An offset of 0 is read as no string at all.
    if (at == 0) return std::string();
    std::string text;
    // Stops at the NUL or at the end of the file, whichever comes first.
    for (uint64_t i = at; i < file.size() && file[i] != 0; ++i) text += static_cast<char>(file[i]);
    return text;
}

ChunkView FindChunk(const std::vector<uint8_t>& file, const char* tag) {
    // Chunks start after the first 8 bytes. Each chunk is a 4-byte tag, a 4-byte length and then
    // the body. For example, a chunk at 8 with length 100 has its body at 16, and the next chunk
    // starts at 116.
    uint64_t at = 8;
    while (at + 8 <= file.size()) {
        const uint32_t length = FileU32(file, at + 4);
        if (std::memcmp(file.data() + at, tag, 4) == 0) return {static_cast<uint32_t>(at + 8), length};
        at += 8ull + length;
    }
    ADD_FAILURE() << "no chunk " << tag;
    return {};
}

std::vector<uint32_t> ListRecords(const std::vector<uint8_t>& file, const char* tag) {
    const ChunkView chunk = FindChunk(file, tag);
    std::vector<uint32_t> records;
    // A body offset of 0 means FindChunk did not find the tag and has already failed the test.
    if (chunk.body == 0) return records;
    const uint32_t count = FileU32(file, chunk.body);
    // Each offset takes 4 bytes of the chunk, so a 40-byte chunk allows a count of at most 10.
    if (count > chunk.length / 4) {
        ADD_FAILURE() << tag << " count " << count << " runs past the chunk";
        return records;
    }
    for (uint32_t i = 0; i < count; ++i) records.push_back(FileU32(file, chunk.body + 4ull + 4ull * i));
    return records;
}

std::vector<std::string> ReadNameList(const std::vector<uint8_t>& file, const char* tag) {
    std::vector<std::string> names;
    for (uint32_t record : ListRecords(file, tag)) names.push_back(FileText(file, FileU32(file, record)));
    return names;
}

std::vector<SoundRecordView> ReadSounds(const std::vector<uint8_t>& file) {
    std::vector<SoundRecordView> sounds;
    for (uint32_t record : ListRecords(file, "SOND")) {
        SoundRecordView sound;
        sound.name = FileText(file, FileU32(file, record));
        sound.kind = static_cast<int32_t>(FileU32(file, record + 4));
        sound.file_type = FileText(file, FileU32(file, record + 8));
        sound.file_name = FileText(file, FileU32(file, record + 12));
        const uint32_t volume = FileU32(file, record + 20);
        // Copies the raw bits into the float, so the 4 bytes are read as a stored float, not
        // converted from an integer.
        std::memcpy(&sound.volume, &volume, 4);
        sound.group = static_cast<int32_t>(FileU32(file, record + 28));
        sound.audo_index = static_cast<int32_t>(FileU32(file, record + 32));
        sounds.push_back(sound);
    }
    return sounds;
}

std::vector<std::vector<uint8_t>> ReadAudioEntries(const std::vector<uint8_t>& file) {
    std::vector<std::vector<uint8_t>> entries;
    for (uint32_t record : ListRecords(file, "AUDO")) {
        const uint32_t length = FileU32(file, record);
        // Each entry is a 4-byte length followed by that many bytes. The loop stops at the first
        // entry that overruns, keeping the entries read before it.
        if (record + 4ull + length > file.size()) {
            ADD_FAILURE() << "an audio entry runs past the file";
            break;
        }
        entries.emplace_back(file.begin() + record + 4, file.begin() + record + 4 + length);
    }
    return entries;
}

std::vector<FontView> ReadFonts(const std::vector<uint8_t>& file) {
    std::vector<FontView> fonts;
    for (uint32_t record : ListRecords(file, "FONT")) {
        FontView font;
        font.name = FileText(file, FileU32(file, record));
        font.face = FileText(file, FileU32(file, record + 4));
        font.size = static_cast<int32_t>(FileU32(file, record + 8));
        const uint32_t range = FileU32(file, record + 20);
        // Unpacks the range word: low 16 bits are first, the next 8 are charset, and the top 8 are
        // antialias stored one higher. For example, 0x02000020 gives first 32, charset 0 and
        // antialias 1.
        font.first = static_cast<int>(range & 0xFFFF);
        font.charset = static_cast<int>((range >> 16) & 0xFF);
        font.antialias = static_cast<int>(range >> 24) - 1;
        font.last = FileU32(file, record + 24);
        const uint32_t glyphs = FileU32(file, record + 40);
        // The 65536 cap bounds the loop when the glyph count word is corrupt.
        for (uint32_t g = 0; g < glyphs && g < 65536; ++g) {
            const uint32_t glyph = FileU32(file, record + 44ull + 4ull * g);
            // Each glyph slot is an offset to a glyph record; the character is the low 16 bits of
            // that record's first word.
            font.characters.push_back(static_cast<int>(FileU32(file, glyph) & 0xFFFF));
        }
        fonts.push_back(font);
    }
    return fonts;
}

PageEntryView PageEntryAt(const std::vector<uint8_t>& file, uint32_t offset) {
    PageEntryView entry;
    entry.offset = offset;
    // An entry is 11 two-byte fields (22 bytes); offset 0 counts as no entry.
    if (offset == 0 || offset + 22ull > file.size()) {
        ADD_FAILURE() << "no page entry at " << offset;
        return entry;
    }
    auto field = [&](int index) {
        int16_t value;
        std::memcpy(&value, file.data() + offset + 2 * index, 2);
        return value;
    };
    entry.x = field(0);
    entry.y = field(1);
    entry.width = field(2);
    entry.height = field(3);
    // Field 10 is the page; fields 4 to 9 are not read.
    entry.page = field(10);
    return entry;
}

std::vector<PageEntryView> PageEntries(const std::vector<uint8_t>& file) {
    std::vector<PageEntryView> entries;
    for (uint32_t record : ListRecords(file, "TPAG")) entries.push_back(PageEntryAt(file, record));
    return entries;
}

PageEntryView BackgroundEntry(const std::vector<uint8_t>& file, int index) {
    const std::vector<uint32_t> records = ListRecords(file, "BGND");
    if (index < 0 || static_cast<size_t>(index) >= records.size()) {
        ADD_FAILURE() << "no background " << index;
        return {};
    }
    // Each background record holds its page entry's offset at byte 16.
    return PageEntryAt(file, FileU32(file, records[static_cast<size_t>(index)] + 16));
}
