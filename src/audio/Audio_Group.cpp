/*
 * Loads and unloads the sound data of audio groups and keeps each group's state. AudioGroups_Load
 * reads and checks the file on the calling thread, then starts a loader thread to prepare the
 * sounds; AudioGroups_Tick sees that thread end, marks the group loaded and posts the event.
 * Unloading also takes two steps: the voices are told to stop, and a later tick frees the data
 * once none is in use. The groups must exist and AudioGroups_AssignSounds must have run before a
 * load, since a group without sounds is refused. The loader and the callers share the progress
 * value under the loader's lock.
 */
#include "audio/Audio_Group.h"

#include "audio/Audio_Main.h"
#include "core/Byte_Reader.h"
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "ds/Async_Requests.h"
#include "ds/DS_Map.h"
#include "platform/File_SaveArea.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by AudioGroupState, so the order has to match the enum.
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

// Groups are held by pointer, so their addresses stay fixed while the table grows; a loader thread
// keeps such an address as its user data.
std::vector<std::unique_ptr<CAudioGroup>>& Groups() {
    static std::vector<std::unique_ptr<CAudioGroup>> groups;
    return groups;
}

// A group that the operations by index may act on (group 0 included), or null.
CAudioGroup* Group(int32_t index) {
    auto& groups = Groups();
    return index >= 0 && index < static_cast<int32_t>(groups.size()) ? groups[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

void LoaderThread(AudioThread& thread) {
    Audio_PrepareGroup(static_cast<CAudioGroup*>(thread.UserData())->index);
}

// The group file's first chunk: a non-empty "AUDO" chunk that fits the file, as a part of it.
bool AudioChunk(const ByteReader& file, ByteReader* chunk) {
    const uint8_t* tag = nullptr;
    uint32_t length = 0;
    // The tag is at byte 8, the length at 12 and the data at 16. The tests run in this order
    // because the tag may be compared only once Block has found it. In a file of 116 bytes a
    // length of 100 just fits, as 16 + 100 = 116, and 101 is refused.
    if (!file.Block(8, 4, &tag) || std::memcmp(tag, "AUDO", 4) != 0 || !file.U32(12, &length) || length == 0 ||
        !file.Contains(16, length))
        return false;
    *chunk = file.Part(16, length);
    return true;
}

void PostLoaded(int32_t index) {
    const int32_t map = CreateDsMap(2, "type", 0.0, "audiogroup_load", "group_id", static_cast<double>(index), nullptr);
    Async_PostEvent(map, AUDIO_GROUP_LOAD_EVENT);
}

} // namespace

// ---- CAudioGroup -------------------------------------------------------------------------

void CAudioGroup::SetState(int32_t newState) {
    // A repeated state is dropped here, so the log shows real changes only.
    if (newState == state) return;
    state = newState;
    g_DebugConsole->Output("Audio group %d -> %s\n", index, kStateNames[newState & 3]);
}

// The thread object is made on the first load and reused by later ones. It also outlives a failed
// start, which lets AudioGroups_Load read the error from it.
bool CAudioGroup::StartLoader() {
    if (!loader) loader = std::make_unique<AudioThread>();
    return loader->Start(LoaderThread, this);
}

// Adds one prepared sound and works out the percentage in whole numbers: with 3 sounds the
// progress goes 33, 66, 100. A group without sounds gives 100, which avoids dividing by zero.
void CAudioGroup::CountLoaded() {
    ++loadedCount;
    if (!loader) return;
    std::lock_guard<std::mutex> lock(loader->TermMutex());
    progress = soundCount > 0 ? loadedCount * 100 / soundCount : 100;
}

// While loading, this can already say 100 before the state is loaded, because the state changes
// only in AudioGroups_Tick. An unloading group gives 0.
int32_t CAudioGroup::GetProgress() {
    if (state == AUDIO_GROUP_LOADED) return 100;
    if (state != AUDIO_GROUP_LOADING || !loader) return 0;
    std::lock_guard<std::mutex> lock(loader->TermMutex());
    return progress;
}

void CAudioGroup::Destroy() {
    // Must come first: the thread may still be using the sounds and the file image released below.
    if (loader) loader->Join();
    loader.reset();
    sounds.clear();
    MemoryManager::Free(fileImage);
    fileImage = nullptr;
    fileSize = 0;
    name.clear();
    soundCount = listed = loadedCount = progress = 0;
}

// ---- the group table ---------------------------------------------------------------------

bool AudioGroup_Load(const ByteReader& chunk, std::string* error) {
    g_StartupConsole->Output("AudioGroup_Load()\n");
    std::vector<uint32_t> records;
    if (!chunk.List(&records, error)) return false;
    if (records.empty()) return true;
    AudioGroups_Create(static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        uint32_t nameAt = 0;
        const char* name = nullptr;
        // A record offset of 0 skips both reads and leaves the name null, which SetName stores as
        // an empty name.
        if (records[i] != 0 && (!chunk.U32(records[i], &nameAt) || !chunk.Text(nameAt, &name))) {
            *error = "group " + std::to_string(i) + " lies outside the chunk";
            return false;
        }
        Groups()[i]->SetName(name);
    }
    return true;
}

void AudioGroups_Create(int32_t count) {
    // Dropping the old table waits for loader threads that still run, so this call can block.
    AudioGroups_Destroy();
    for (int32_t i = 0; i < count; ++i) {
        auto group = std::make_unique<CAudioGroup>();
        group->index = i;
        Groups().push_back(std::move(group));
    }
}

CAudioGroup* AudioGroups_Get(int32_t index) {
    return Group(index);
}

int32_t AudioGroups_Count() {
    return static_cast<int32_t>(Groups().size());
}

// Counts each group's sounds, then lists them. The lists hold plain pointers to the assets and
// have to be built again when the assets are replaced. A sound whose group number is outside the
// table goes into no list.
void AudioGroups_AssignSounds() {
    auto& groups = Groups();
    if (groups.empty()) return;
    for (auto& group : groups) {
        group->soundCount = 0;
        group->listed = 0;
        group->sounds.clear();
    }
    const auto& assets = Audio_State().assets;
    assets.ForEach([](int32_t, CAudioSound& sound) {
        if (CAudioGroup* group = Group(sound.group)) ++group->soundCount;
    });
    assets.ForEach([](int32_t, CAudioSound& sound) {
        CAudioGroup* group = Group(sound.group);
        if (group == nullptr || group->listed >= group->soundCount) return;
        group->sounds.push_back(&sound);
        ++group->listed;
    });
}

// True means that the load has started, not that it is done. Group 0, a group without sounds and a
// group in any state but unloaded are refused.
bool AudioGroups_Load(int32_t index) {
    CAudioGroup* group = index != 0 ? Group(index) : nullptr;
    if (group == nullptr || group->soundCount == 0 || group->state != AUDIO_GROUP_UNLOADED) return false;
    char name[128];
    std::snprintf(name, sizeof name, "audiogroup%d.dat", index);
    int size = 0;
    auto* block = static_cast<uint8_t*>(LoadSave_ReadBundleFile(name, &size));
    if (block == nullptr) {
        g_DebugConsole->Output("Failed to load %s\n", name);
        return false;
    }
    // A size of zero or less becomes 0, so the cast cannot turn it into a huge length.
    const ByteReader file(block, static_cast<size_t>(size > 0 ? size : 0));
    ByteReader chunk;
    std::string error;
    if (!AudioChunk(file, &chunk) || !Audio_WAVs(chunk, index, &error)) {
        g_DebugConsole->Output("Format error loading %s\n", name);
        MemoryManager::Free(block);
        return false;
    }
    // The group owns the block from here on. Image, state and counters are set before the thread
    // starts, because it may begin counting at once.
    group->fileImage = block;
    group->fileSize = size;
    group->SetState(AUDIO_GROUP_LOADING);
    group->loadedCount = 0;
    group->progress = 0;
    if (!group->StartLoader()) {
        g_DebugConsole->Output("Error %d creating the loader of %s\n", group->loader->StartError(), name);
        // The sounds were already pointed into the block, so they have to let go of it before it
        // is freed.
        for (CAudioSound* sound : group->sounds) sound->OnGroupUnloaded();
        MemoryManager::Free(block);
        group->fileImage = nullptr;
        group->SetState(AUDIO_GROUP_UNLOADED);
        return false;
    }
    return true;
}

// Only starts the unload: the file stays in memory until AudioGroups_Tick finds the group silent.
// A group that is still loading is refused.
bool AudioGroups_Unload(int32_t index) {
    CAudioGroup* group = index != 0 ? Group(index) : nullptr;
    if (group == nullptr || group->state != AUDIO_GROUP_LOADED) return false;
    group->SetState(AUDIO_GROUP_UNLOADING);
    Audio_GroupStopAll(index);
    return true;
}

bool AudioGroups_IsLoaded(int32_t index) {
    if (index == 0) return true;
    const CAudioGroup* group = Group(index);
    return group != nullptr && group->state == AUDIO_GROUP_LOADED;
}

int32_t AudioGroups_GetProgress(int32_t index) {
    if (index == 0) return 100;
    CAudioGroup* group = Group(index);
    return group != nullptr ? group->GetProgress() : 0;
}

std::string AudioGroups_GetName(int32_t index) {
    const CAudioGroup* group = Group(index);
    return group != nullptr ? group->name : "<undefined>";
}

void AudioGroups_Tick() {
    auto& groups = Groups();
    // Starts at 1, because group 0 has no file of its own to load or free.
    for (size_t n = 1; n < groups.size(); ++n) {
        CAudioGroup& group = *groups[n];
        const int32_t index = static_cast<int32_t>(n);
        // Stopped voices may stay in use for some ticks, and freeing the data before they end
        // would take it from under them.
        if (group.state == AUDIO_GROUP_UNLOADING && Audio_GroupIsSilent(index)) {
            for (int32_t i = 0; i < group.soundCount && i < static_cast<int32_t>(group.sounds.size()); ++i)
                group.sounds[static_cast<size_t>(i)]->OnGroupUnloaded();
            MemoryManager::Free(group.fileImage);
            group.fileImage = nullptr;
            group.fileSize = 0;
            group.SetState(AUDIO_GROUP_UNLOADED);
        } else if (group.state == AUDIO_GROUP_LOADING && group.loader && !group.loader->Running()) {
            group.loader->Join();
            // The state changes before the event is posted, so a handler that asks
            // AudioGroups_IsLoaded gets true.
            group.SetState(AUDIO_GROUP_LOADED);
            PostLoaded(index);
        }
    }
}

void AudioGroups_Destroy() {
    Groups().clear();
}

// Blocks until the thread ends but leaves the state at loading; the next tick completes the load.
void AudioGroups_WaitForLoader(int32_t index) {
    CAudioGroup* group = Group(index);
    if (group != nullptr && group->loader) group->loader->Join();
}

// ---- the group's voices ------------------------------------------------------------------

bool Audio_GroupIsSilent(int32_t index) {
    // Goes by voices in use, not by what can be heard, so a paused voice still in use keeps its
    // group from being silent.
    for (const auto& voice : Audio_State().voices) {
        if (!voice->inUse) continue;
        const CAudioSound* sound = Audio_GetSound(voice->soundId);
        if (sound != nullptr && sound->group == index) return false;
    }
    return true;
}

void Audio_GroupStopAll(int32_t index) {
    if (Audio_NoAudio() || !Audio_IsAvailable()) return;
    for (const auto& voice : Audio_State().voices) {
        if (!voice->inUse) continue;
        const CAudioSound* sound = Audio_GetSound(voice->soundId);
        if (sound != nullptr && sound->group == index) Audio_VoiceStop(voice.get(), false);
    }
}

// Works on the assets, not the voices, so sounds of the group that are not playing get the gain
// too.
void Audio_GroupSetGain(int32_t index, float gain, int32_t milliseconds) {
    Audio_State().assets.ForEach([&](int32_t id, const CAudioSound& sound) {
        if (sound.group == index) Audio_SetGain(id, gain, milliseconds);
    });
}
