// Sounds, audio groups and audio data for the game-file writer, and audio-group files.
//
// A SOND record is nine words; the new audio system reads words 6 and 7 as pitch and group,
// the legacy sound table as pan and preload, so both are written from the same two fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamefile {

struct SoundDef {
    std::string name{};
    int32_t kind = 101; // 100 streamed file, 101 WAV, 102 compressed, 103 decompressed on load
    std::string file_type = ".wav";
    std::string file_name{};
    int32_t effects = 0;
    float volume = 1.0f;
    float pitch = 1.0f; // the legacy table's pan
    int32_t group = 0;  // the legacy table's preload flag
    int32_t audo_index = 0;
    bool present = true; // false writes a 0 offset for this entry
};

// One AUDO entry: a WAV or Ogg file image; `present` false writes a 0 offset.
struct AudioEntryDef {
    std::vector<uint8_t> bytes{};
    bool present = true;
};

// An audio-group file: "FORM", its length, then one "AUDO" chunk whose entry offsets count
// from the start of the file.
std::vector<uint8_t> AudioGroupFile(const std::vector<AudioEntryDef>& entries);

} // namespace gamefile
