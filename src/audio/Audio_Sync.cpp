/*
 * Keeps the Ogg manager's table of sync groups and offers it to game code through a thin layer of
 * free functions. A call such as Audio_StartSyncGroup goes to the manager, which looks the id up
 * in the table and hands the request to that slot's OggSyncThread; a start or stop for an id
 * without a group does nothing. Audio_PlayInSyncGroup checks the sound before it joins, because
 * the group's thread opens it later, when the caller can no longer be told. Audio_SyncDebugLines
 * reads the table, one group's layers and its OpenAL source to build the overlay's text.
 */
#include "audio/Audio_Sync.h"

#include "audio/Audio_Main.h"
#include "audio/Audio_OggAudio.h"
#include "core/Console_Output.h"
#include "world/Frame_Diagnostics.h"

#include <AL/al.h>

#include <cstdio>

namespace {

constexpr int32_t kGroupTableGrowth = 8;

bool Enabled() {
    return !Audio_NoAudio() && Audio_IsAvailable();
}

// Cuts the text at 511 characters plus the terminator, so a very long file name shortens the line
// instead of overrunning the buffer.
std::string Format(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

// ---- the manager's groups ----------------------------------------------------------------

OggSyncThread* COggAudio::SyncGroup(int32_t id) {
    // Gives null both for an id outside the table and for an emptied slot, so callers need one
    // test for either case.
    return id >= 0 && id < SyncGroupSlots() ? syncGroups_[static_cast<size_t>(id)].get() : nullptr;
}

int32_t COggAudio::SyncGroupCount() const {
    int32_t count = 0;
    // The table keeps its empty slots, so its size is no count of groups: slots 0 and 2 in use out
    // of 8 give 2.
    for (const auto& group : syncGroups_) count += group ? 1 : 0;
    return count;
}

// Takes the lowest free slot, so an id is used again once its group is destroyed: with 0 and 2 in
// use the next group gets 1.
int32_t COggAudio::CreateSyncGroup(bool loop) {
    size_t slot = 0;
    while (slot < syncGroups_.size() && syncGroups_[slot]) ++slot;
    // The table holds owning pointers, so growing it moves the pointers and not the groups; a
    // running thread's pointer to its group stays valid.
    if (slot == syncGroups_.size()) syncGroups_.resize(syncGroups_.size() + kGroupTableGrowth);
    auto group = std::make_unique<OggSyncThread>();
    const int32_t id = static_cast<int32_t>(slot);
    // A group holds as many layers as one stream thread has channels.
    const int32_t capacity = threadCount_ > 0 ? channelTotal_ / threadCount_ : 0;
    // With no stream threads the capacity is 0: StartThread then makes nothing and AddSound turns
    // down every sound.
    group->StartThread(id, capacity, loop, manual_);
    syncGroups_[slot] = std::move(group);
    return id;
}

void COggAudio::DestroySyncGroup(int32_t id) {
    OggSyncThread* group = SyncGroup(id);
    if (group == nullptr) return;
    // Shutdown waits for the group's thread to end before the slot lets go of the object that
    // thread works on.
    group->Shutdown();
    syncGroups_[static_cast<size_t>(id)].reset();
}

void COggAudio::ShutdownSyncGroups() {
    for (auto& group : syncGroups_) {
        if (group) group->Shutdown();
        // The slot is emptied but the table keeps its size, so old ids simply find no group.
        group.reset();
    }
}

void COggAudio::SyncStart(int32_t id) {
    if (OggSyncThread* group = SyncGroup(id)) group->Start();
}

void COggAudio::SyncStop(int32_t id) {
    if (OggSyncThread* group = SyncGroup(id)) group->Stop();
}

void COggAudio::SyncPause(int32_t id) {
    if (OggSyncThread* group = SyncGroup(id)) group->Pause();
}

void COggAudio::SyncResume(int32_t id) {
    if (OggSyncThread* group = SyncGroup(id)) group->Resume();
}

bool COggAudio::SyncIsPlaying(int32_t id) {
    OggSyncThread* group = SyncGroup(id);
    return group != nullptr && group->Playing();
}

float COggAudio::SyncGetTrackPos(int32_t id) {
    OggSyncThread* group = SyncGroup(id);
    // -1 marks a missing group; an existing group that has not played can give 0, so the two stay
    // distinct.
    if (group == nullptr) return -1.0f;
    CAudioSound* first = group->FirstSound();
    // TrackPosition divides by the first sound's rate and gives 0 when that is not positive, so a
    // sound without a rate goes through ResolveSound first.
    if (first != nullptr && first->sampleRate <= 0) ResolveSound(first);
    return group->TrackPosition();
}

// ---- the front end -----------------------------------------------------------------------

int32_t Audio_CreateSyncGroup(bool loop) {
    const int32_t id = Audio_Ogg().CreateSyncGroup(loop);
    // Starting a group makes an OpenAL source and buffers, so errors are checked here under this
    // function's name.
    Audio_CheckError("Audio_CreateSyncGroup");
    return id;
}

void Audio_DestroySyncGroup(int32_t group) {
    Audio_Ogg().DestroySyncGroup(group);
}

void Audio_StartSyncGroup(int32_t group) {
    Audio_Ogg().SyncStart(group);
}

void Audio_StopSyncGroup(int32_t group) {
    Audio_Ogg().SyncStop(group);
}

void Audio_PauseSyncGroup(int32_t group) {
    Audio_Ogg().SyncPause(group);
}

void Audio_ResumeSyncGroup(int32_t group) {
    Audio_Ogg().SyncResume(group);
}

float Audio_SyncGroupGetTrackPos(int32_t group) {
    return Audio_Ogg().SyncGetTrackPos(group);
}

bool Audio_SyncGroupIsPlaying(int32_t group) {
    return Enabled() && Audio_Ogg().SyncIsPlaying(group);
}

// Refuses a sound before it takes a layer: a layer's slot is not given back while the group lives,
// and one layer that fails to open ends the whole group's playing.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId) {
    if (!Enabled()) return -1;
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr) {
        g_DebugConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!sound->IsStreamed()) {
        g_DebugConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!Audio_SoundGroupLoaded(sound)) {
        g_DebugConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId).c_str(), sound->group);
        return -1;
    }
    // The group's thread opens a streamed file by streamPath, so the path has to be filled in
    // before the sound is handed over.
    if (sound->streamed && sound->streamPath.empty()) Audio_ResolveStreamPath(sound);
    return Audio_Ogg().PlaySound(-1, sound, false, 0.0f, 1, group);
}

void Audio_SetSyncDebug(int32_t group) {
    // The overlay flag and the shown group change together; with -1 the flag is cleared and
    // Audio_SyncDebugLines returns no lines.
    Frame_SetDebugDisplay(group != -1 ? static_cast<int32_t>(AUDIO_DEBUG_SYNC) : 0);
    Audio_Ogg().SetDebugGroup(group);
}

std::vector<AudioSyncDebugLine> Audio_SyncDebugLines() {
    std::vector<AudioSyncDebugLine> lines;
    COggAudio& manager = Audio_Ogg();
    const int32_t shown = manager.DebugGroup();
    if (shown == -1) return lines;
    const int32_t count = manager.SyncGroupCount();
    OggSyncThread* group = manager.SyncGroup(shown);
    // The chosen id may have no group, for example after it was destroyed; the total is still
    // shown, alone in row 0.
    if (group == nullptr) {
        lines.push_back({0, Format("Audio Sync Count %d", count), 0xffffffff});
        return lines;
    }
    lines.push_back({0,
                     Format("Audio Sync Count %d Debug %d, %d channels, %d fails", count, shown, group->SoundsAdded(),
                            group->Restarts()),
                     0xffffffff});
    // The defaults stand when a query fails, for instance on a group whose source was never made,
    // and the layers are then drawn as not started.
    ALint queued = 0, state = AL_INITIAL, offset = 0;
    alGetSourcei(group->Source(), AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(group->Source(), AL_SOURCE_STATE, &state);
    alGetSourcei(group->Source(), AL_SAMPLE_OFFSET, &offset);
    // The marker: the offset in 16-bit frames of the group's channel count over a 16 KiB buffer.
    const CAudioSound* first = group->SoundsAdded() > 0 ? group->Layer(0)->channel.pendingSound : nullptr;
    const int64_t channels = first != nullptr && first->channels > 0 ? first->channels : 1;
    lines.push_back({2, Format("%d buffers queued", queued), 0xffffffff, queued,
                     static_cast<int32_t>(static_cast<int64_t>(offset) * 100 * 2 * channels / 16384)});
    // Marker example: 2048 stereo frames are 8192 bytes, half of 16384, so 2048 * 100 * 2 * 2 /
    // 16384 gives 50. The product is taken in 64 bits so that a large offset cannot overflow.
    for (int32_t k = 0; k < group->SoundsAdded(); ++k) {
        OggSyncLayer* layer = group->Layer(k);
        CAudioSound* sound = layer->channel.pendingSound;
        if (sound != nullptr && sound->sampleRate <= 0) manager.ResolveSound(sound);
        const int64_t frames = sound != nullptr ? sound->sampleFrames : 0;
        // The colour follows the state of the group's one source, so layers differ in colour only
        // while it plays, when a gain of 0.01 or less picks the quiet colour.
        uint32_t colour = 0xff0000ff;
        switch (state) {
        case AL_INITIAL:
            colour = 0xff00ffff;
            break;
        case AL_PAUSED:
            colour = 0xffff0000;
            break;
        case AL_STOPPED:
            colour = 0xffff00ff;
            break;
        case AL_PLAYING:
            colour = sound != nullptr && sound->gain > 0.01f ? 0xff00ff00 : 0xff0000ff;
            break;
        default:
            break;
        }
        // Layers start at row 4, below the header in row 0 and the buffer line in row 2; layer 3
        // is drawn in row 7.
        lines.push_back(
            {4 + k,
             Format("Channel %d : %s : %lld bytes %d channels %d hz synclen %lld", k,
                    sound != nullptr ? sound->fileName.c_str() : "NULL",
                    static_cast<long long>(state == AL_INITIAL ? 0 : frames), sound != nullptr ? sound->channels : 1,
                    sound != nullptr ? sound->sampleRate : 44100, static_cast<long long>(frames)),
             colour});
    }
    // Clears an error the source queries may have left, so a later OpenAL check does not report it
    // as its own.
    alGetError();
    return lines;
}
