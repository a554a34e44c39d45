// Audio groups: the AGRP chunk names them, every sound belongs to one. Group 0 is the game
// file's own and always counts as loaded; every other group's data lies in "audiogroup<n>.dat"
// beside the game file, which audio_group_load reads from the game folder
// (LoadSave_ReadBundleFile), points the group's sounds at and prepares on a loader thread. The tick notices the end of
// a load (event 72 with the map
// {"type": "audiogroup_load", "group_id": n}) and finishes an unload once none of the group's
// voices is in use: buffers deleted, the file freed and the sounds' pointers into it cleared.
//
// Shutdown waits for loader threads that still run before it frees what they use.
#pragma once

#include "audio/Audio_Thread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CAudioSound;
class ByteReader;

enum AudioGroupState : int32_t {
    AUDIO_GROUP_UNLOADED = 0,
    AUDIO_GROUP_LOADING = 1,
    AUDIO_GROUP_LOADED = 2,
    AUDIO_GROUP_UNLOADING = 3,
};

constexpr int32_t AUDIO_GROUP_LOAD_EVENT = 72;

struct CAudioGroup {
    int32_t state = AUDIO_GROUP_UNLOADED;
    int32_t index = 0;
    int32_t soundCount = 0;
    int32_t listed = 0;
    int32_t loadedCount = 0; // the loader's own count
    int32_t progress = 0;    // under the loader's lock
    uint8_t* fileImage = nullptr;
    int32_t fileSize = 0;
    std::string name;
    std::unique_ptr<AudioThread> loader;
    std::vector<CAudioSound*> sounds; // not owned

    ~CAudioGroup() { Destroy(); }
    void SetName(const char* text) { name = text != nullptr ? text : ""; }
    // Logs "Audio group %d -> %s" when the state changes.
    void SetState(int32_t newState);
    bool StartLoader();
    void CountLoaded();
    int32_t GetProgress();
    // Waits for the loader, then frees the file and the list.
    void Destroy();
};

// The AGRP loader, given the chunk as a part of the game file image (ByteReader::Part): one
// group per entry of its list; false (with the reason in `error`) when the list or a record lies
// outside the chunk.
bool AudioGroup_Load(const ByteReader& chunk, std::string* error);
void AudioGroups_Create(int32_t count);
CAudioGroup* AudioGroups_Get(int32_t index);
int32_t AudioGroups_Count();
void AudioGroups_AssignSounds();
bool AudioGroups_Load(int32_t index);
bool AudioGroups_Unload(int32_t index);
bool AudioGroups_IsLoaded(int32_t index);
int32_t AudioGroups_GetProgress(int32_t index);
std::string AudioGroups_GetName(int32_t index);
void AudioGroups_Tick();
void AudioGroups_Destroy();
// Waits for a group's loader thread to end (nothing when none runs).
void AudioGroups_WaitForLoader(int32_t index);

bool Audio_GroupIsSilent(int32_t index);
void Audio_GroupStopAll(int32_t index);
void Audio_GroupSetGain(int32_t index, float gain, int32_t milliseconds);
