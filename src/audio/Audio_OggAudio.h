// The Ogg manager: the stream threads (started on first use), the mapping of pool sources to
// their channels, the main thread's commands to streamed playings and the per-frame tick that
// flushes the threads' logs and releases the voices whose channel has stopped.
//
// Every pool source has a channel: thread t gets one channel for each source k with
// k mod n = t, so a pool whose size is not a multiple of the thread count (audio_channel_num
// can make 6 or 10 sources) never names a channel that does not exist.
#pragma once

#include "audio/Audio_OggThread.h"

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

    // Starts a streamed playing on the channel of a pool source: -1 when the sound's file was
    // never found; else the channel's index in its thread (sync group -1), or 0 when there is
    // no such sync group.
    int32_t PlaySound(int32_t sourceIndex, CAudioSound* sound, bool loop, float startSeconds, uint32_t listenerValue,
                      int32_t syncGroup);
    // The thread of a pool source, started when needed; null when it cannot be.
    COggThread* GetThread(int32_t sourceIndex, int32_t* channel);
    void StopChannel(int32_t sourceIndex);
    void SeekChannel(int32_t sourceIndex, float seconds);
    void PauseChannel(int32_t sourceIndex);
    void ResumeChannel(int32_t sourceIndex);
    // The channel that feeds a pool source; null when its thread never started (or for a sync
    // group, as there are none yet).
    SOggChannel* FindChannel(int32_t sourceIndex, int32_t syncGroup);
    void Tick(const std::vector<std::unique_ptr<CAudioVoice>>& voices);
    // Resolves a streamed sound's file and reads its header.
    void ResolveSound(CAudioSound* sound);

    int32_t ThreadCount() const { return threadCount_; }
    int32_t ChannelTotal() const { return channelTotal_; }
    COggThread* Thread(int32_t index);

    // Tests: threads started from now on have no system thread; RunPeriods runs one period of
    // every started thread.
    void SetManualThreads(bool manual) { manual_ = manual; }
    bool ManualThreads() const { return manual_; }
    void RunPeriods();

private:
    void SetChannelPaused(int32_t sourceIndex, bool paused);

    std::vector<std::unique_ptr<COggThread>> threads_;
    int32_t threadCount_ = 0;
    int32_t channelTotal_ = 0;
    int32_t poolSize_ = 0;
    bool manual_ = false;
};

COggAudio& Audio_Ogg();

// A streamed sound's file, resolved through the game folder when its path is still empty:
// true when it exists (the path is then kept). `tried` (may be null) gets the path looked at.
bool Audio_ResolveStreamPath(CAudioSound* sound, std::string* tried = nullptr);
