// The readers of the game file's sound chunks. Which sound system owns them is the new-audio
// option's choice (input.new_audio): the audio system (sounds, groups, data), or the legacy
// sound table, which has no audio groups.
#pragma once

#include <string>

struct ChunkInput;

// SOND: the sound records (Audio_Load, else Sound_Init).
bool Audio_LoadSoundChunk(const ChunkInput& input, std::string* error);
// AGRP: the audio groups (AudioGroup_Load); the legacy table takes nothing from it.
bool Audio_LoadGroupChunk(const ChunkInput& input, std::string* error);
// AUDO: the audio data of the sounds of the default group (Audio_WAVs, else Wave_Init).
bool Audio_LoadDataChunk(const ChunkInput& input, std::string* error);
