// Sound assets: the records of the game file's SOND chunk (`CAudioSound`), the data of each
// from the AUDO chunk of the game file or of an audio-group file, how a sound is made playable
// and the queries on sounds.
//
// A sound plays from an OpenAL buffer (a WAV image, or Ogg data decoded whole when the sound is
// decompressed on load) or through the Ogg manager (Ogg data in memory, or an Ogg file streamed
// from disk). The same record carries buffer sounds, play queues and streams.
//
// Audio data is outside data: every AUDO entry is checked against the image that holds it when
// a sound is pointed at it, and a WAV image is checked (Audio_Wav.h) before it is decoded. A bad
// entry fails that one sound with a line on the debug console; the sound then never starts.
#pragma once

#include <cstdint>
#include <string>

class ByteReader;

// SOND kinds (values from 1 to 99 count as 100, 104 and above and 0 and below as 101).
constexpr int32_t AUDIO_KIND_STREAMED_FILE = 100;
constexpr int32_t AUDIO_KIND_WAV = 101;
constexpr int32_t AUDIO_KIND_COMPRESSED = 102;
constexpr int32_t AUDIO_KIND_DECOMPRESS_ON_LOAD = 103;

// No OpenAL buffer.
constexpr int32_t AUDIO_NO_BUFFER = -1;

struct CAudioVoice;

struct CAudioSound {
    std::string fileName; // the SOND record's file name; also the name in stream messages
    float gain = 1.0f;    // 0..1 in use
    float pitch = 1.0f;
    // The sound's AUDO entry bytes (after its length word) and their count, checked against the
    // image that holds them; null when the sound has none.
    const uint8_t* audioData = nullptr;
    uint32_t audioLength = 0;
    int32_t sourceBuffer = -1; // buffer sounds: the buffer they were made from
    int32_t audoIndex = 0;
    int32_t alBuffer = AUDIO_NO_BUFFER; // 0 right after loading from SOND
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool destroyed = false;
    const uint8_t* oggData = nullptr; // compressed and decompress-on-load sounds: inside audioData
    uint32_t oggLength = 0;
    std::string streamPath; // a streamed file's resolved path; empty until resolved
    float length = 0.0f;    // seconds; -1 while not measured
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t sampleFrames = 0;
    float startOffset = 0.0f; // seconds at which new playings start
    int32_t group = 0;
    int32_t queueDataType = 0;
    int32_t queueChannels = 0;
    CAudioVoice* queueVoice = nullptr;
    bool isQueue = false;

    // Plays through the Ogg manager rather than from a buffer.
    bool IsStreamed() const { return streamed || compressed; }

    // Fills the record from a SOND record's fields (the texts already read).
    void Load(const char* fileName, int32_t kind, float volume, int32_t group, int32_t audoIndex);
    // Releases what the record owns: its texts and its OpenAL buffer.
    void Free();
    // The group of the sound was unloaded: its OpenAL buffer is deleted, and its data pointers,
    // which named the freed group file, are cleared.
    void OnGroupUnloaded();
};

// ---- loading ---------------------------------------------------------------------------

// The SOND loader (new audio), given the chunk as a part of the game file image
// (ByteReader::Part). Fills the asset table and the name list; false (with the reason in `error`)
// when the chunk's list or a record lies outside the chunk, or one of its texts outside the image.
bool Audio_Load(const ByteReader& chunk, std::string* error);
// Points every sound of group `group` at its entry of the AUDO list that `chunk` holds; called
// for the game file's AUDO chunk with group 0 and for an audio-group file's. False when the
// list's count runs past the chunk. An AUDO index outside the list, or an entry outside the
// chunk, leaves that sound without data and says so on the debug console (AudioEntry_Read).
bool Audio_WAVs(const ByteReader& chunk, int32_t group, std::string* error);

// Prepares the group-0 sounds after loading (builds the groups' sound lists first).
void Audio_PrepareAll();
// Makes one sound playable; does nothing for a sound of another group than `group` when the
// game has groups, and for a sound without data.
void Audio_PrepareSound(CAudioSound* sound, int32_t group);
// The audio-group loader's work: every sound of the group in table order, counted as it goes.
void Audio_PrepareGroup(int32_t group);

// ---- queries ---------------------------------------------------------------------------

int32_t Audio_FindByName(const char* name);
int32_t Audio_GetNameCount();
// The name at an index of the name list; null for an empty record or an index outside it.
const char* Audio_GetNameAt(int32_t index);
// "<undefined>" for anything without a name; an empty record gives "".
std::string Audio_GetName(int32_t id);
int32_t Audio_GetType(int32_t id);
float Audio_GetLength(int32_t id);
bool Audio_Exists(int32_t id);

// Whether a sound's group is loaded (group 0 always is): sounds of other groups are neither
// played nor measured, since their loader may be writing them.
bool Audio_SoundGroupLoaded(const CAudioSound* sound);
