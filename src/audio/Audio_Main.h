// The audio system: its process-wide state, the id ranges game code holds, start-up with the
// pool of OpenAL sources, the per-frame tick, shutdown, the master gain and OpenAL error logging.
//
// Two switches decide whether it works at all: the game's new-audio option (without it every
// operation gives its default and the legacy path plays instead) and "-noaudio" (which clears
// the new-audio flag at start-up and makes every sound built-in return at once).
//
// Ids: sound assets from 0, buffer sounds from 100000, play queues 200000..299999, streams
// 300000..399999, voice instance ids from 400001. Main thread only; the loader and stream
// threads touch sound records and channels only, under the locks their files describe.
#pragma once

#include "audio/Audio_Emitter.h"
#include "audio/Audio_Sound.h"
#include "audio/Audio_Voice.h"
#include "core/Asset_Table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_QUEUE_LAST = 299999;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_INSTANCE_BASE = 400000;
constexpr int32_t AUDIO_FIRST_VOICE_LIMIT = 127;
constexpr int32_t AUDIO_STREAM_THREADS = 4;
// Overlay flag words of the debug displays (the sources, the sync groups).
constexpr uint32_t AUDIO_DEBUG_SOURCES = 16;

struct AudioSystem {
    bool newAudio = false;
    bool noAudio = false;
    std::unique_ptr<CAudioListener> listener;
    std::vector<uint32_t> sources; // OpenAL source names; voice i plays on source i
    int32_t voiceLimit = AUDIO_FIRST_VOICE_LIMIT;
    std::vector<std::unique_ptr<CAudioVoice>> voices;
    // The sound assets and their names (an empty SOND record is an empty slot). A name shared
    // by several sounds answers the last of them.
    AssetTable<CAudioSound> assets{AssetNameOrder::Last};
    std::vector<std::unique_ptr<CAudioSound>> bufferSounds, queues, streams;
    std::vector<std::unique_ptr<CAudioEmitter>> emitters;
    int32_t nextInstanceId = 400001;
    uint32_t listenerMask = 1;
};
AudioSystem& Audio_State();

using AudioSoundTable = std::vector<std::unique_ptr<CAudioSound>>;
// The record in slot `index` of a table; null outside it and for an empty slot.
CAudioSound* Audio_TableSlot(const AudioSoundTable& table, int64_t index);
// The first empty slot of a table; when there is none the table grows by `growth` slots and
// the first new one is given.
size_t Audio_TakeSlot(AudioSoundTable& table, size_t growth);

// The switches. The program sets them in the "Sound_Prepare()" step, before Audio_Init.
void Audio_SetNewAudio(bool on);
void Audio_SetNoAudio(bool on);
bool Audio_IsAvailable();
bool Audio_NoAudio();

void Audio_Init();
void Audio_CreateSources(int32_t count);
void Audio_SetChannelCount(int32_t count);
void Audio_Tick();
void Audio_Shutdown();

// Reads and clears the pending OpenAL error; logs it with the context text when there is one.
// Returns the error code (0 for none).
int32_t Audio_CheckError(const char* context);

// Ids: a sound record or null (Audio_GetSound); the ranges of queues and streams.
CAudioSound* Audio_GetSound(int32_t id);
bool Audio_IsQueueId(int32_t id);
bool Audio_IsStreamId(int32_t id);
// The OpenAL name of pool source `index`, 0 outside the pool.
uint32_t Audio_SourceName(int32_t index);
int32_t Audio_SourceCount();

void Audio_SetMasterGain(int32_t listener, double gain);
float Audio_GetMasterGain(int32_t listener);

// The audio displays replace the debug overlay's whole mode word (Frame_DebugDisplay): 16 shows
// the sources, 32 the sync group, 0 nothing (the frame rate and the panel go too).
void Audio_SetDebug(bool on);
uint32_t Audio_DebugFlags();

// One row of the source debug display: a pool source that is playing.
struct AudioDebugSourceRow {
    uint32_t source;
    int32_t buffer;
    int32_t processed;
    int32_t queued;
    int32_t gain65536;
    int32_t sampleOffset;
    // Where the marker of the first queued buffer falls, in pixels of its 100-pixel box.
    int32_t markerX;
};
// The rows the source display shows, in source order. Drawing them is the debug overlay's.
std::vector<AudioDebugSourceRow> Audio_DebugSourceRows();
