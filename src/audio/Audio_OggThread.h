// The Ogg stream threads. Thread t of n runs the channels of pool sources t, t + n, t + 2n, ...
// The main thread never decodes: it writes a command into a channel under the thread's lock
// ("OggMutex"), and the thread, once a period (16 ms), takes the commands, carries them out and
// keeps every open channel's two buffers filled.
//
// A play asked to start paused (a pause requested while the play was still pending) starts
// paused. Tests may run a thread by hand: a manual thread has its channels but no system
// thread, and RunPeriod carries out one period.
#pragma once

#include "audio/Audio_Ogg.h"
#include "audio/Audio_Thread.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct CAudioSound;

class COggThread : public COggChannelOwner {
public:
    COggThread() = default;
    ~COggThread() { Shutdown(); }
    COggThread(const COggThread&) = delete;
    COggThread& operator=(const COggThread&) = delete;

    // Makes `count` channels for sources first, first + stride, ... (each below `poolSize`) and
    // starts the thread (not with `manual`). False, with nothing made, when a source would lie
    // outside the pool or the thread cannot be created (said on the debug console).
    bool Start(int32_t firstSource, int32_t stride, int32_t count, int32_t poolSize, bool manual);
    // Commands, written under the lock. A play replaces whatever was pending.
    void Play(int32_t channel, CAudioSound* sound, bool loop, float startSeconds, uint32_t listenerValue);
    void SetPaused(int32_t channel, bool paused);
    void Stop(int32_t channel);
    void Seek(int32_t channel, float seconds);
    // Asks the thread to quit, waits for it, then frees every channel.
    void Shutdown();

    // One period: take the commands, act on them, refill. False once quit was asked for (the
    // channels are then stopped).
    bool RunPeriod();

    // Writes the thread's log to the debug console with the prefix "(<first source>): ".
    void FlushLog();

    bool Started() const { return started_; }
    int32_t ChannelCount() const { return static_cast<int32_t>(channels_.size()); }
    SOggChannel* Channel(int32_t index);
    int32_t FirstSource() const { return firstSource_; }

    // Tests of a real thread: blocks until `count` more periods have run.
    void WaitPeriods(uint64_t count);

private:
    static void Procedure(AudioThread& thread);
    void StopAll();

    bool quit_ = false;
    bool started_ = false;
    bool manual_ = false;
    std::vector<std::unique_ptr<SOggChannel>> channels_;
    std::vector<uint8_t> snapshot_;
    int32_t firstSource_ = -1;
    AudioThread thread_;
    std::mutex periodLock_;
    std::condition_variable periodDone_;
    uint64_t periods_ = 0;
};
