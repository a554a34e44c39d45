// Sounds that game code makes at run time, held as `CAudioSound` records in the tables of the
// audio system and played with the voice operations like any sound asset:
//
// - a buffer sound (ids 100000 + slot) turns a region of a binary buffer of raw 8-bit unsigned
//   or 16-bit signed PCM into an OpenAL buffer of its own. While it exists its binary buffer
//   cannot be deleted;
// - a stream (ids 300000 + slot) is an Ogg Vorbis file named at run time (the save area first,
//   then the game folder), played through the Ogg manager like a streamed sound asset.
//
// Play queues, which chain buffer sounds on one voice, are in Audio_Queue.h.
#pragma once

#include <cstdint>

// Channel kinds of buffer sounds and queues.
constexpr int32_t AUDIO_MONO = 0;
constexpr int32_t AUDIO_STEREO = 1;
constexpr int32_t AUDIO_3D = 2;

// A buffer sound of `length` bytes from `offset` of buffer `bufferId` (0: the rest of its used
// bytes); its id, or -1 (with its reason on the console or in the error display). Rates are
// clamped to 1000..48000.
int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t dataType, int32_t sampleRate, int32_t offset, int32_t length,
                                int32_t channelKind);
// Stops every voice of the sound at once, frees its OpenAL buffer and its slot, and lets its
// binary buffer be deleted again; false for an id that names no buffer sound.
bool Audio_FreeBufferSound(int32_t id);
// The buffer sound whose OpenAL buffer is `alBuffer`: its id, or -1.
int32_t Audio_FindBufferSound(uint32_t alBuffer);
// Frees every buffer sound (shutdown), releasing their binary buffers.
void Audio_FreeAllBufferSounds();

// A stream of an Ogg file; its id, or -1 when the file is in neither area.
int32_t Audio_CreateStream(const char* fileName);
// Stops the stream's voices at once and marks it destroyed: it no longer plays, and the Ogg
// manager frees it once no channel plays it. 1, or -1 for an id that names no stream.
int32_t Audio_DestroyStream(int32_t id);
