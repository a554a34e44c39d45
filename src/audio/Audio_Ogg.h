// Ogg Vorbis data, decoded with Tremor: whole into one OpenAL buffer (DecompressOgg), read for
// its header (Ogg_ReadInfo), or streamed through a channel (`SOggChannel`) that keeps two
// OpenAL buffers queued on one pool source, refilling each from a 0x4000-byte half of its own
// block as the source finishes it.
//
// Ogg data is outside data. The memory callbacks never read past the sound's data, a stream
// that yields nothing after a rewind stops looping instead of rewinding for ever, a read never
// asks for less than a whole frame, and only mono and stereo streams play (others fail with a
// line, as their frames do not fit the two 16-bit formats).
#pragma once

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <condition_variable>
#include <functional>
#include <mutex>

struct CAudioSound;
struct SOggChannel;

constexpr uint32_t OGG_BLOCK_SIZE = 0x8000;
constexpr uint32_t OGG_HALF_SIZE = 0x4000;
constexpr size_t OGG_LOG_SIZE = 2048;
// The period of the stream and sync-group threads.
constexpr int32_t OGG_PERIOD_MILLISECONDS = 16;

// Command bits of a channel (COggThread carries them out).
constexpr uint8_t OGG_COMMAND_PLAY = 1;
constexpr uint8_t OGG_COMMAND_LOOP = 2;
constexpr uint8_t OGG_COMMAND_PAUSE = 4;
constexpr uint8_t OGG_COMMAND_STOP = 8;
constexpr uint8_t OGG_COMMAND_SEEK = 0x10;

enum OggStreamState : int32_t {
    OGG_STREAM_CLOSED = 0,
    OGG_STREAM_ONCE = 1,
    OGG_STREAM_LOOPING = 2,
    OGG_STREAM_RAN_OUT = 3,
};

// What owns a set of channels: a stream thread or a sync group. It holds their lock
// ("OggMutex") and a log of 2048 bytes that its worker fills and the main thread flushes;
// a message that does not fit loses its end.
class COggChannelOwner {
public:
    // Appends a message (any thread).
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Under the lock: copies the log's text into `text` (OGG_LOG_SIZE bytes) and empties it;
    // false when nothing was added since the last take.
    bool TakeLog(char* text);
    // Clears a channel's active flag under the lock.
    void ClearActive(SOggChannel& channel);
    std::mutex& Lock() { return lock_; }

protected:
    void ResetLog();
    // The worker's loop: runs `period` once every OGG_PERIOD_MILLISECONDS until it returns
    // false; a period that sets `again` is followed at once. The wait ends early once `quit`
    // (read under the lock) is set and wake_ is notified.
    void RunPeriodically(const std::function<bool(bool* again)>& period, const bool& quit);

    std::mutex lock_;
    std::condition_variable wake_;

private:
    char log_[OGG_LOG_SIZE] = {};
    size_t logLength_ = 0;
    bool logHasText_ = false;
};

struct SOggChannel {
    SOggChannel();
    // Deletes the buffers, frees the block and closes the decoder.
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    OggVorbis_File decoder;
    bool decoderOpen = false;
    vorbis_info* info = nullptr;
    uint8_t* block = nullptr;
    uint8_t* halves[2] = {nullptr, nullptr};
    int32_t halfIndex = 0;
    uint32_t buffers[2] = {0, 0};
    uint32_t source = 0;
    int32_t sourceIndex = -1;
    CAudioSound* currentSound = nullptr;
    uint32_t memoryPosition = 0;
    int32_t streamState = OGG_STREAM_CLOSED;
    bool buffersMade = false;
    // Under the owning thread's lock: set when a play is asked for, cleared when the channel
    // stops or has played out; the manager's tick releases the voice once it is clear.
    bool active = false;
    uint8_t command = 0;
    CAudioSound* pendingSound = nullptr;
    uint32_t listenerValue = 0;
    // Read by the main thread without the lock (track positions), hence atomic.
    std::atomic<int32_t> finishedBuffers{0};
    std::atomic<float> seekSeconds{0.0f};
    int32_t seekMilliseconds = 0;

    // Makes the two buffers and the block for pool source `source`.
    void CreateBuffers(uint32_t sourceName, COggChannelOwner* owner);
    // Opens the current sound's file, or its data in memory; false (logged to `thread` when
    // given) when the decoder refuses it.
    bool OpenFile(const char* path, COggChannelOwner* owner);
    bool OpenMemory(COggChannelOwner* owner);
    void CloseDecoder();

    // Stream-thread operations.
    void Start(COggChannelOwner& owner, bool loop, int32_t startMilliseconds, bool paused);
    uint32_t FillBuffer(COggChannelOwner& owner, uint32_t buffer, bool loop);
    // Decodes up to one half (0x4000 bytes, whole frames) into the current half, rewinding a
    // looping stream at its end; the byte count, 0 at the end or on a decoder error (`failed`).
    uint32_t Decode(COggChannelOwner& owner, bool loop, bool* failed);
    void Refill(COggChannelOwner& owner, bool loop);
    void Seek(COggChannelOwner& owner, int32_t milliseconds);
    void StopSource();
    // Fills both halves from the decoder's position, queues them and plays; without data the
    // channel stops and is no longer active (false).
    bool QueueFirstBuffers(COggChannelOwner& owner, bool loop);
};

// The OpenAL format of a 16-bit stream of `channels` (0 for channel counts that do not play).
int32_t Ogg_Format(int32_t channels);

// Stops a source and takes every buffer off its queue.
void Ogg_UnqueueAll(uint32_t source);

// Decodes a sound's Ogg data whole into one new OpenAL buffer; 0 on failure.
uint32_t DecompressOgg(CAudioSound* sound);
// Reads the sound's length, sample rate, channel count and sample frames from its header.
void Ogg_ReadInfo(CAudioSound* sound);
