// The Ogg manager: the stream threads (started on first use), the mapping of pool sources to
// their channels, the main thread's commands to streamed playings and the per-frame tick that
// flushes the threads' logs and releases the voices whose channel has stopped.
//
// Every pool source has a channel: thread t gets one channel for each source k with
// k mod n = t, so a pool whose size is not a multiple of the thread count (audio_channel_num
// can make 6 or 10 sources) never names a channel that does not exist.
#pragma once

#include "audio/Audio_OggThread.h"
#include "audio/Audio_SyncThread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CAudioSound;
struct CAudioVoice;

class COggAudio {
public:
    void Init(int32_t threadCount, int32_t channels);
    void Shutdown();

    // Starts a streamed playing on the channel of a pool source (sync group -1), or adds the
    // sound to a sync group: -1 when the sound's file was never found or the group is full;
    // else the channel's index in its thread, or the group slot the sound got; 0 when there is
    // no such sync group.
    int32_t PlaySound(int32_t sourceIndex, CAudioSound* sound, bool loop, float startSeconds, uint32_t listenerValue,
                      int32_t syncGroup);
    // The thread of a pool source, started when needed; null when it cannot be.
    COggThread* GetThread(int32_t sourceIndex, int32_t* channel);
    void StopChannel(int32_t sourceIndex);
    void SeekChannel(int32_t sourceIndex, float seconds);
    void PauseChannel(int32_t sourceIndex);
    void ResumeChannel(int32_t sourceIndex);
    // The channel that feeds a pool source, null when its thread never started; with a sync
    // group, the first of its layers that names the source (none do), or null.
    SOggChannel* FindChannel(int32_t sourceIndex, int32_t syncGroup);
    void Tick(const std::vector<std::unique_ptr<CAudioVoice>>& voices);
    // Resolves a streamed sound's file and reads its header.
    void ResolveSound(CAudioSound* sound);

    // Sync groups: an id is a slot of the group table. Operations on an id that names no group
    // do nothing (SyncIsPlaying false, SyncGetTrackPos -1).
    int32_t CreateSyncGroup(bool loop);
    void DestroySyncGroup(int32_t id);
    void SyncStart(int32_t id);
    void SyncStop(int32_t id);
    void SyncPause(int32_t id);
    void SyncResume(int32_t id);
    bool SyncIsPlaying(int32_t id);
    float SyncGetTrackPos(int32_t id);
    OggSyncThread* SyncGroup(int32_t id);
    int32_t SyncGroupSlots() const { return static_cast<int32_t>(syncGroups_.size()); }
    // The number of groups that exist.
    int32_t SyncGroupCount() const;
    void SetDebugGroup(int32_t id) { debugGroup_ = id; }
    int32_t DebugGroup() const { return debugGroup_; }

    int32_t ThreadCount() const { return threadCount_; }
    int32_t ChannelTotal() const { return channelTotal_; }
    COggThread* Thread(int32_t index);

    // Tests: threads and sync groups started from now on have no system thread; RunPeriods runs
    // one period of every started thread and group.
    void SetManualThreads(bool manual) { manual_ = manual; }
    bool ManualThreads() const { return manual_; }
    void RunPeriods();

private:
    void SetChannelPaused(int32_t sourceIndex, bool paused);

    void ShutdownSyncGroups();

    std::vector<std::unique_ptr<COggThread>> threads_;
    std::vector<std::unique_ptr<OggSyncThread>> syncGroups_ = std::vector<std::unique_ptr<OggSyncThread>>(8);
    int32_t debugGroup_ = 0;
    int32_t threadCount_ = 0;
    int32_t channelTotal_ = 0;
    int32_t poolSize_ = 0;
    bool manual_ = false;
};

COggAudio& Audio_Ogg();

// A streamed sound's file, resolved through the game folder when its path is still empty:
// true when it exists (the path is then kept). `tried` (may be null) gets the path looked at.
bool Audio_ResolveStreamPath(CAudioSound* sound, std::string* tried = nullptr);
