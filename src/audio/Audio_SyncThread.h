// A sync group (`OggSyncThread`): several streamed or compressed sounds played in lock step as
// the layers of one piece of music. The group's own thread decodes every layer block by block,
// adds the blocks together, each with its gain, into one 16-bit stream and plays that stream on
// one OpenAL source of its own, outside the source pool; so the layers stay sample-exact with
// each other and a layer's gain can change at any time without drift.
//
// The group keeps one timeline, the mix position in sample frames. Every block a layer gives is
// taken from the layer's own position (mix position modulo its length, when the group loops),
// so a layer of another length repeats with its own period and one skipped while silent comes
// back in where the timeline is. A layer that reports no frames, or whose channel count or rate
// differs from the first layer's, is left silent with a line in the group's log.
//
// The main thread only writes requests, play commands and the layers' gains, all under the
// group's lock ("OggMutex"); the thread carries them out once a period (16 ms). Tests may run a
// group by hand: a manual group has everything but its system thread, and RunPeriod carries out
// one period.
#pragma once

#include "audio/Audio_Ogg.h"
#include "audio/Audio_Thread.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct CAudioSound;

// One sync-group layer: a channel of its own plus the gain the main thread last gave it.
struct OggSyncLayer {
    SOggChannel channel;
    float mixGain = 1.0f;    // the gain the last mixed block ended with
    float targetGain = 1.0f; // the sound's gain, copied by the main thread under the lock
    float gain = 1.0f;       // the thread's copy of targetGain for the current period
    int64_t totalFrames = INT64_MAX;
    bool usable = false; // opened with the first layer's format and at least one frame
};

class OggSyncThread : public COggChannelOwner {
public:
    OggSyncThread() = default;
    ~OggSyncThread() { Shutdown(); }
    OggSyncThread(const OggSyncThread&) = delete;
    OggSyncThread& operator=(const OggSyncThread&) = delete;

    // Makes the group's source, buffers, mix block and `capacity` layers and starts its thread
    // (not with `manual`). False, with nothing left made, when the thread cannot be created.
    bool StartThread(int32_t groupIndex, int32_t capacity, bool loop, bool manual);
    // Adds a sound as the next layer; its slot, or -1 when the group is full (said on the
    // console).
    int32_t AddSound(CAudioSound* sound, float gain);
    void Start();
    void Stop();
    void Pause();
    void Resume();
    // Asks the thread to end, waits for it and frees everything it owns.
    void Shutdown();
    // Writes the log to the console with the prefix "(<group>): "; returns whether the thread
    // has given up by itself (a layer failed to open).
    bool FlushLog();
    // Main thread, once a frame: hands each layer its sound's current gain.
    void UpdateGains();

    // One period. False once the thread should end; `again` (may be null) is set when the next
    // period is to begin at once.
    bool RunPeriod(bool* again = nullptr);

    bool Started() const { return started_; }
    bool ThreadRunning() const { return thread_.Running(); }
    bool Playing();
    int32_t SoundsAdded() const { return soundsAdded_; }
    int32_t Restarts() const { return restarts_.load(); }
    int32_t GroupIndex() const { return groupIndex_; }
    uint32_t Source() const { return source_; }
    // Seconds: (played position + the source's sample offset) / the first layer's rate.
    float TrackPosition();
    // The first layer's sound (null when none was added).
    CAudioSound* FirstSound();
    OggSyncLayer* Layer(int32_t slot);

    // Tests: every block handed to OpenAL, as 16-bit samples, on the group's thread.
    using BlockObserver = std::function<void(const int16_t* samples, size_t count)>;
    void SetBlockObserver(BlockObserver observer) { observer_ = std::move(observer); }

private:
    static void Procedure(AudioThread& thread);
    bool Open(int32_t count);
    void CloseLayer(OggSyncLayer& layer);
    void CloseAll();
    void MixLayer(OggSyncLayer& layer, int16_t* mix);
    void MixNextBlock(int16_t* mix);
    void Upload(uint32_t buffer, const int16_t* mix);
    void RefillProcessed();
    void StopSource();
    void FreeAll();

    std::vector<std::unique_ptr<OggSyncLayer>> layers_;
    int32_t capacity_ = 0;
    int32_t soundsAdded_ = 0;
    int32_t groupIndex_ = -1;
    int32_t count_ = 0; // layers mixed since the last start
    std::atomic<int64_t> playedPosition_{0};
    int64_t mixPosition_ = 0;
    int64_t framesPerBlock_ = 0;
    int32_t format_ = 0;
    int32_t rate_ = 0;
    std::atomic<int32_t> restarts_{0};
    bool ended_ = false;
    bool quit_ = false;
    bool started_ = false;
    bool manual_ = false;
    bool loop_ = false;
    bool playing_ = false;
    bool stopRequest_ = false, startRequest_ = false, pauseRequest_ = false, resumeRequest_ = false;
    std::vector<int16_t> mix_[2];
    int32_t mixHalf_ = 0;
    uint32_t buffers_[2] = {0, 0};
    bool buffersMade_ = false;
    uint32_t source_ = 0;
    bool sourceMade_ = false;
    BlockObserver observer_;
    AudioThread thread_;
};
