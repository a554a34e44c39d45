// Reading the built game: the files the build wrote, and a small reader of the game file's
// chunks that the runner does not read yet (sounds, audio groups and data, fonts, backgrounds).
// Every read is bounds-checked and fails the test instead of reading past the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> ReadFile(const std::string& path);

struct ChunkView {
    uint32_t body = 0; // offset of the body from the start of the file; 0 when not found
    uint32_t length = 0;
};
ChunkView FindChunk(const std::vector<uint8_t>& file, const char* tag);

uint32_t FileU32(const std::vector<uint8_t>& file, uint64_t at);
std::string FileText(const std::vector<uint8_t>& file, uint32_t at);

// The record offsets of a list chunk (count, then the offsets).
std::vector<uint32_t> ListRecords(const std::vector<uint8_t>& file, const char* tag);
// The names of a list chunk whose records start with their name's offset.
std::vector<std::string> ReadNameList(const std::vector<uint8_t>& file, const char* tag);

struct SoundRecordView {
    std::string name, file_type, file_name;
    int32_t kind = 0, group = 0, audo_index = 0;
    float volume = 0;
};
std::vector<SoundRecordView> ReadSounds(const std::vector<uint8_t>& file);

// The entries of the AUDO chunk of a file (a game file or an audio group file).
std::vector<std::vector<uint8_t>> ReadAudioEntries(const std::vector<uint8_t>& file);

struct FontView {
    std::string name, face;
    int32_t size = 0;
    int first = 0, charset = 0, antialias = 0;
    uint32_t last = 0;
    std::vector<int> characters; // of the glyph records, in file order
};
std::vector<FontView> ReadFonts(const std::vector<uint8_t>& file);

struct PageEntryView {
    uint32_t offset = 0;
    int16_t x = 0, y = 0, width = 0, height = 0, page = 0;
};
PageEntryView PageEntryAt(const std::vector<uint8_t>& file, uint32_t offset);
std::vector<PageEntryView> PageEntries(const std::vector<uint8_t>& file);
PageEntryView BackgroundEntry(const std::vector<uint8_t>& file, int index);
