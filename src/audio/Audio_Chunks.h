// The readers of the game file's sound chunks. Which sound system owns them is the new-audio
// option's choice (input.new_audio): the audio system (sounds, groups, data), or the legacy
// sound table, which has no audio groups.
#pragma once

#include <cstdint>
#include <string>

class ByteReader;
struct ChunkInput;

// SOND: the sound records (Audio_Load, else Sound_Init).
bool Audio_LoadSoundChunk(const ChunkInput& input, std::string* error);
// AGRP: the audio groups (AudioGroup_Load); the legacy table takes nothing from it.
bool Audio_LoadGroupChunk(const ChunkInput& input, std::string* error);
// AUDO: the audio data of the sounds of the default group (Audio_WAVs, else Wave_Init).
bool Audio_LoadDataChunk(const ChunkInput& input, std::string* error);

// The audio data of entry `index` of the AUDO list that `chunk` holds (an index below the list's
// count): an entry is {byte length, that many bytes}, inside the chunk. False for an empty slot
// (offset 0), and, with a line on the debug console naming `sound`, for an entry that lies
// outside the chunk.
bool AudioEntry_Read(const ByteReader& chunk, uint32_t index, const char* sound, const uint8_t** data,
                     uint32_t* length);
