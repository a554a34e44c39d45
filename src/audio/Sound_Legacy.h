// The legacy sound path: sound resources of the older model (`CSound`), made from the game
// file's SOND and AUDO chunks when the new-audio option is off, or added from files by game
// code; and the table of sound slots, each holding what one loaded sound needs to play on the
// back end (Sound_Hardware.h). Sounds of kind 1 (and 3) are music files and carry no WAV data.
// Every wrapper returns at once under "-noaudio".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ByteReader;
class CStream;
struct HardwareSound;

// Legacy sound kinds.
constexpr int32_t SOUND_KIND_EMPTY = -1;
constexpr int32_t SOUND_KIND_NORMAL = 0;
constexpr int32_t SOUND_KIND_MUSIC = 1;
constexpr int32_t SOUND_KIND_3D = 2;
constexpr int32_t SOUND_KIND_MULTIMEDIA = 3;

class CSound {
public:
    CSound();
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    void Clear();
    // From a SOND record's fields (texts already read).
    void LoadFromRecord(int32_t kind, const char* extension, const char* fileName, int32_t effects, float volume,
                        float pan, bool preload, int32_t audoIndex);
    // From a file in the save area or the game folder; false when it is missing.
    bool LoadFromFile(const char* fileName, int32_t kind, bool preload);
    int32_t Load();
    int32_t GetSlot();
    void Preload();
    void Discard();

    int32_t kind = SOUND_KIND_EMPTY;
    std::string extension;
    std::string fileName;
    std::unique_ptr<CStream> fileData;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t slot = -1;
    // The AUDO entry's bytes (checked against the image) and their count; null when none.
    const uint8_t* audoData = nullptr;
    uint32_t audoLength = 0;
    int32_t audoIndex = 0;
};

// ---- the legacy sound table --------------------------------------------------------------

// The SOND and AUDO loaders of the legacy path, given the chunk as a part of the game file image
// (ByteReader::Part); false (with the reason) for a list or record outside the chunk. An AUDO
// entry outside the chunk leaves its sound without data (logged, AudioEntry_Read).
bool Sound_Init(const ByteReader& chunk, std::string* error);
bool Wave_Init(const ByteReader& chunk, std::string* error);
// Empties the table (each sound destroyed, each name freed).
void SoundTable_Reset();
// Sets the table's length: shrinking destroys the sounds past it, growing adds empty entries.
void SoundTable_SetLength(int32_t length);
bool Sound_PreloadAll();
// At shutdown: the table and the slots.
void Sound_FreeAll();
int32_t Sound_Count();
bool Sound_Exists(int32_t index);
CSound* Sound_Get(int32_t index);
std::string Sound_GetName(int32_t index);
int32_t Sound_FindByName(const char* name);
int32_t Sound_Add(const char* fileName, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);

// ---- sound slots and the wrappers over the back end --------------------------------------

int32_t Sound_AllocSlot(int32_t kind);
int32_t Sound_AddFromFile(const uint8_t* bytes, uint32_t length, int32_t kind);
int32_t Sound_AddFromStream(CStream* stream, int32_t kind);
int32_t Sound_SlotCount();
// The slot's record (null for music slots, sounds without data and slots outside the array).
HardwareSound* Sound_SlotRecord(int32_t slot);
int32_t Sound_SlotKind(int32_t slot);
// Empties the slot array (the back end's start-up).
void Sound_FreeSlots();
// Deletes the slots' records while the device is still open (the back end's quit).
void Sound_ReleaseSlotRecords();
void Sound_ForEachSlotRecord(const std::function<void(HardwareSound&)>& visit);

void Sound_Play(const char* fileName, int32_t slot, bool loop);
void Sound_Stop(const char* fileName, int32_t slot);
bool Sound_IsPlaying(const char* fileName, int32_t slot);
void Sound_StopAll();
void Sound_SetVolume(int32_t slot, double volume, int32_t milliseconds);
void Sound_SetGlobalVolume(double volume);

// Empty on this platform: they accept their arguments and do nothing.
void Sound_FreeSlot(int32_t slot);
void Sound_SetSearchDirectory(const char* folder);
void Sound_SetBackgroundTempo(double factor);
void Sound_SetPan(int32_t slot, double pan);
void Sound_SetEffect(int32_t slot, int32_t effects);
