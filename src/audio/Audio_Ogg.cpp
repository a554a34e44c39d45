/*
 * Decodes Ogg Vorbis data in three ways: as a stream through two alternating OpenAL buffers, as a
 * whole sound in one buffer, or just far enough to read its properties. A streaming channel needs
 * CreateBuffers once; Start then opens the file or the sound's memory and queues the first
 * buffers, Refill keeps them coming, and StopSource closes the stream. When a stream ends or
 * cannot open, the channel's active flag is cleared under the owner's lock, which also guards the
 * text log. DecompressOgg and Ogg_ReadInfo borrow a temporary channel merely to hold the decoder.
 */
#include "audio/Audio_Ogg.h"

#include "audio/Audio_Main.h"
#include "audio/Audio_OggAudio.h"
#include "audio/Audio_OggThread.h"
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The most PCM bytes a sound decoded on load may take; a header claiming more is refused rather
// than trusted with an allocation of its size.
constexpr int64_t kMostDecodedBytes = 256ll << 20;
constexpr ogg_int64_t kInvalidRequest = -131; // the decoder's OV_EINVAL

// ---- memory callbacks: the data source is the channel, the data its current sound's --------

const uint8_t* Data(const SOggChannel* channel, uint32_t* length) {
    // Looked up at each callback and not stored, so the sound and its bytes must stay in place
    // while the decoder is open. A null pointer goes with length 0.
    const CAudioSound* sound = channel->currentSound;
    *length = sound != nullptr && sound->oggData != nullptr ? sound->oggLength : 0;
    return *length > 0 ? sound->oggData : nullptr;
}

size_t OggMem_Read(void* destination, size_t size, size_t count, void* source) {
    auto* channel = static_cast<SOggChannel*>(source);
    uint32_t length;
    const uint8_t* data = Data(channel, &length);
    size_t wanted;
    // An overflowing product becomes the largest size, which the limit to the bytes left then cuts
    // down.
    if (__builtin_mul_overflow(size, count, &wanted)) wanted = SIZE_MAX;
    // The comparison comes first because the unsigned subtraction would wrap if the position lay
    // beyond the data.
    const size_t left = channel->memoryPosition < length ? length - channel->memoryPosition : 0;
    const size_t n = wanted < left ? wanted : left;
    if (n > 0) std::memcpy(destination, data + channel->memoryPosition, n);
    channel->memoryPosition += static_cast<uint32_t>(n);
    return n;
}

int OggMem_Seek(void* source, ogg_int64_t offset, int origin) {
    auto* channel = static_cast<SOggChannel*>(source);
    uint32_t length;
    Data(channel, &length);
    // Worked out in 64 bits, so a negative or oversized target shows before it is narrowed to the
    // 32-bit position.
    ogg_int64_t position;
    switch (origin) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = static_cast<ogg_int64_t>(channel->memoryPosition) + offset;
        break;
    case SEEK_END:
        position = static_cast<ogg_int64_t>(length) + offset;
        break;
    default:
        return -1;
    }
    // The end itself is a valid target. With 1000 bytes, SEEK_END with -200 gives 800, while
    // SEEK_SET to 1200 fails and leaves the position at 1000, where reads return nothing.
    if (position < 0 || position > static_cast<ogg_int64_t>(length)) {
        channel->memoryPosition = length;
        return -1;
    }
    channel->memoryPosition = static_cast<uint32_t>(position);
    return 0;
}

// The bytes belong to the sound, so there is nothing to release.
int OggMem_Close(void*) {
    return 0;
}

long OggMem_Tell(void* source) {
    return static_cast<long>(static_cast<SOggChannel*>(source)->memoryPosition);
}

const ov_callbacks kMemoryCallbacks = {OggMem_Read, OggMem_Seek, OggMem_Close, OggMem_Tell};

void Log(COggChannelOwner* owner, const char* format, int value) {
    if (owner != nullptr) owner->Log(format, value);
}

const char* SoundName(const CAudioSound* sound) {
    return sound != nullptr ? sound->fileName.c_str() : "";
}

// Bytes of one sample frame of a 16-bit stream.
int32_t FrameBytes(const vorbis_info* info) {
    // Falls back to 2 rather than 0 because callers divide by the result. Stereo gives 4.
    return info != nullptr && info->channels > 0 ? info->channels * 2 : 2;
}

} // namespace

void Ogg_UnqueueAll(uint32_t source) {
    // Stopping marks the queued buffers as processed, and OpenAL unqueues no others.
    alSourceStop(source);
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    while (queued-- > 0) {
        ALuint buffer;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

int32_t Ogg_Format(int32_t channels) {
    // Zero marks a channel count that cannot be played; callers test for it before decoding.
    return channels == 1 ? AL_FORMAT_MONO16 : channels == 2 ? AL_FORMAT_STEREO16 : 0;
}

// ---- COggChannelOwner ---------------------------------------------------------------------

void COggChannelOwner::Log(const char* format, ...) {
    // Formatted before the lock is taken, to hold it briefly. A message longer than 255 characters
    // is cut.
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> lock(lock_);
    logHasText_ = true;
    // One byte is kept for the terminator. When the log is full, further text is dropped until
    // TakeLog or ResetLog empties it.
    const size_t room = OGG_LOG_SIZE - 1 - logLength_;
    const size_t length = std::min(std::strlen(line), room);
    std::memcpy(log_ + logLength_, line, length);
    logLength_ += length;
    log_[logLength_] = '\0';
}

bool COggChannelOwner::TakeLog(char* text) {
    std::lock_guard<std::mutex> lock(lock_);
    if (!logHasText_) return false;
    // Copies the terminator too, so the caller's array needs up to OGG_LOG_SIZE bytes.
    std::memcpy(text, log_, logLength_ + 1);
    logLength_ = 0;
    log_[0] = '\0';
    logHasText_ = false;
    return true;
}

void COggChannelOwner::ClearActive(SOggChannel& channel) {
    // The same non-recursive mutex guards the log, so a caller must not already hold it.
    std::lock_guard<std::mutex> lock(lock_);
    channel.active = false;
}

void COggChannelOwner::RunPeriodically(const std::function<bool(bool* again)>& period, const bool& quit) {
    for (;;) {
        const auto begin = std::chrono::steady_clock::now();
        bool again = false;
        // A false result is the way out of the loop; setting `again` skips the wait and runs the
        // next period immediately.
        if (!period(&again)) return;
        if (again) continue;
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
        // The time the work took is deducted, so periods start at a steady pace; work that overran
        // the period is followed by the next without a wait.
        const auto wait = std::chrono::milliseconds(OGG_PERIOD_MILLISECONDS) - spent;
        if (wait.count() <= 0) continue;
        std::unique_lock<std::mutex> lock(lock_);
        // Quitting only cuts the wait short: the loop ends when the next call of period returns
        // false.
        wake_.wait_for(lock, wait, [&quit] { return quit; });
    }
}

void COggChannelOwner::ResetLog() {
    std::lock_guard<std::mutex> lock(lock_);
    logLength_ = 0;
    log_[0] = '\0';
    logHasText_ = false;
}

// ---- SOggChannel -------------------------------------------------------------------------

SOggChannel::SOggChannel() {
    std::memset(&decoder, 0, sizeof decoder);
}

SOggChannel::~SOggChannel() {
    // A channel used just for decoding made no buffers and skips this call. Otherwise the source
    // must have released them by now, or OpenAL refuses to delete them.
    if (buffersMade) alDeleteBuffers(2, buffers);
    std::free(block);
    CloseDecoder();
}

void SOggChannel::CreateBuffers(uint32_t sourceName, COggChannelOwner*) {
    source = sourceName;
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, buffers);
    Audio_CheckError("SOggChannel alGenBuffers");
    buffersMade = true;
    // One allocation serves both halves, one decoding area per turn. If it fails, block stays null
    // and Start treats the stream as unopened.
    block = static_cast<uint8_t*>(std::calloc(1, OGG_BLOCK_SIZE));
    halves[0] = block;
    halves[1] = block != nullptr ? block + OGG_HALF_SIZE : nullptr;
}

bool SOggChannel::OpenFile(const char* path, COggChannelOwner* owner) {
    CloseDecoder();
    FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        if (owner != nullptr) owner->Log("Could not open Ogg file %s\n", path != nullptr ? path : "");
        return false;
    }
    // On success the decoder takes over the file and ov_clear closes it; on failure it remains
    // ours, hence the fclose below.
    const int result = ov_open(file, &decoder, nullptr, 0);
    if (result < 0) {
        std::fclose(file);
        std::memset(&decoder, 0, sizeof decoder);
        Log(owner, "ov_open error %d\n", result);
        return false;
    }
    decoderOpen = true;
    return true;
}

bool SOggChannel::OpenMemory(COggChannelOwner* owner) {
    CloseDecoder();
    // The channel itself is the data source, so the position left by the previous sound must go
    // before the decoder reads its first bytes. The decoder keeps the channel's address, so the
    // channel must not move while open.
    memoryPosition = 0;
    const int result = ov_open_callbacks(this, &decoder, nullptr, 0, kMemoryCallbacks);
    if (result < 0) {
        std::memset(&decoder, 0, sizeof decoder);
        Log(owner, "ov_open_callbacks error %d\n", result);
        return false;
    }
    decoderOpen = true;
    return true;
}

void SOggChannel::CloseDecoder() {
    // With nothing open ov_clear is skipped, which lets the open functions and the destructor call
    // this unconditionally.
    if (decoderOpen) ov_clear(&decoder);
    std::memset(&decoder, 0, sizeof decoder);
    decoderOpen = false;
    // It points into the decoder's own data and would dangle after ov_clear.
    info = nullptr;
}

void SOggChannel::Start(COggChannelOwner& owner, bool loop, int32_t startMilliseconds, bool paused) {
    CAudioSound* sound = currentSound;
    const bool opened = sound != nullptr && block != nullptr &&
                        (sound->streamed ? OpenFile(sound->streamPath.c_str(), &owner) : OpenMemory(&owner));
    // A stream that does not open has ended before it began: its voice is released.
    if (!opened) {
        owner.ClearActive(*this);
        return;
    }
    info = ov_info(&decoder, -1);
    if (info == nullptr || Ogg_Format(info->channels) == 0) {
        owner.Log("Ogg %s has %d channels: only mono and stereo play\n", SoundName(sound),
                  info != nullptr ? info->channels : 0);
        CloseDecoder();
        owner.ClearActive(*this);
        return;
    }
    streamState = loop ? OGG_STREAM_LOOPING : OGG_STREAM_ONCE;
    finishedBuffers = 0;
    // Drops whatever the source's last use left attached, so the new queue starts empty.
    alSourcei(source, AL_BUFFER, 0);
    // Reading the error also clears it, so the next check reports its own step alone.
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) owner.Log("AL Error %x detaching buffer", error);
    // Looping is done by rewinding the decoder in Decode. A looping source would not mark its
    // buffers as processed, and Refill would have nothing to take back.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    error = alGetError();
    if (error != AL_NO_ERROR) owner.Log("AL Error %x set looping to false", error);
    // Comes before the first buffers are filled, so that they already hold sound from the start
    // offset.
    if (startMilliseconds > 0) ov_time_seek(&decoder, startMilliseconds);
    // The source is played and then paused, which puts it in the paused state. Refill acts on a
    // stopped source only and so does not start it.
    if (QueueFirstBuffers(owner, loop) && paused) alSourcePause(source);
}

bool SOggChannel::QueueFirstBuffers(COggChannelOwner& owner, bool loop) {
    halfIndex = 0;
    // Nothing decoded means the stream is over at once: it is closed and its channel given up.
    if (FillBuffer(owner, buffers[0], loop) == 0) {
        StopSource();
        owner.ClearActive(*this);
        return false;
    }
    // A very short sound may fit in the first buffer; the empty second one is then left out of the
    // queue.
    const ALsizei queued = FillBuffer(owner, buffers[1], loop) > 0 ? 2 : 1;
    alSourceQueueBuffers(source, queued, buffers);
    alSourcePlay(source);
    return true;
}

uint32_t SOggChannel::Decode(COggChannelOwner& owner, bool loop, bool* failed) {
    *failed = false;
    uint8_t* half = halves[halfIndex];
    const uint32_t frameBytes = static_cast<uint32_t>(FrameBytes(info));
    uint32_t filled = 0;
    bool rewound = false;
    uint32_t filledAtRewind = 0;
    while (filled < OGG_HALF_SIZE) {
        // Whole frames only: the decoder gives nothing for less than one frame.
        const uint32_t room = (OGG_HALF_SIZE - filled) / frameBytes * frameBytes;
        // Stops when less than a frame is free: with 4-byte stereo frames, 10 free bytes give a
        // room of 8, and the 2 left over give 0.
        if (room == 0) break;
        int bitstream = 0;
        // One call may deliver far less than the room offered, so the loop goes on until the half
        // is full.
        const long got = ov_read(&decoder, reinterpret_cast<char*>(half + filled), static_cast<int>(room), &bitstream);
        if (got < 0) {
            owner.Log("ov_read error: %d\n", static_cast<int>(got));
            *failed = true;
            // Samples already decoded into this half are discarded. To the callers of FillBuffer
            // the result looks like the end of the stream.
            return 0;
        }
        if (got == 0) {
            if (!loop) break;
            // A stream that gives nothing between two rewinds would be rewound for ever.
            if (rewound && filled == filledAtRewind) break;
            // Goes back to the beginning of the data, not to the offset that Start was given.
            const int result = ov_raw_seek(&decoder, 0);
            if (result != 0) {
                owner.Log("ov_raw_seek error %d\n", result);
                break;
            }
            rewound = true;
            filledAtRewind = filled;
            continue;
        }
        filled += static_cast<uint32_t>(got);
    }
    return filled;
}

uint32_t SOggChannel::FillBuffer(COggChannelOwner& owner, uint32_t buffer, bool loop) {
    bool failed;
    const uint32_t filled = Decode(owner, loop, &failed);
    if (filled > 0)
        alBufferData(buffer, Ogg_Format(info->channels), halves[halfIndex], static_cast<ALsizei>(filled), info->rate);
    // The halves take turns, also after a fill that gave nothing.
    halfIndex ^= 1;
    return filled;
}

void SOggChannel::Refill(COggChannelOwner& owner, bool loop) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        ++finishedBuffers;
        // Running out does not end the stream yet: a buffer still queued is played first, and the
        // stopped source is dealt with below.
        if (FillBuffer(owner, buffer, loop) == 0)
            streamState = OGG_STREAM_RAN_OUT;
        else
            alSourceQueueBuffers(source, 1, &buffer);
    }
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A playing or paused source needs nothing more.
    if (state != AL_STOPPED) return;
    if (streamState == OGG_STREAM_RAN_OUT) {
        StopSource();
        owner.ClearActive(*this);
    } else {
        // The source stopped although the stream has more, because the refill came too late; it
        // continues with the buffers just queued.
        alSourcePlay(source);
    }
}

void SOggChannel::Seek(COggChannelOwner& owner, int32_t milliseconds) {
    if (streamState == OGG_STREAM_CLOSED) return;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // Remembered because QueueFirstBuffers starts the source playing, which would end the pause.
    const bool wasPaused = state == AL_PAUSED;
    // Both buffers must be off the source before they can be filled with sound from the new
    // position.
    Ogg_UnqueueAll(source);
    finishedBuffers = 0;
    ov_time_seek(&decoder, milliseconds);
    if (!QueueFirstBuffers(owner, streamState == OGG_STREAM_LOOPING)) return;
    alSourcei(source, AL_SAMPLE_OFFSET, 0);
    if (wasPaused) alSourcePause(source);
}

void SOggChannel::StopSource() {
    if (streamState == OGG_STREAM_CLOSED && !decoderOpen) return;
    Ogg_UnqueueAll(source);
    // The OpenAL buffers and the decoding block stay, ready for the next Start.
    CloseDecoder();
    streamState = OGG_STREAM_CLOSED;
    finishedBuffers = 0;
}

// ---- whole sounds ------------------------------------------------------------------------

uint32_t DecompressOgg(CAudioSound* sound) {
    if (sound == nullptr || sound->oggData == nullptr || sound->oggLength == 0) return 0;
    const char* name = SoundName(sound);
    g_DebugConsole->Output("Decoding ogg %s ...\n", name);
    // Its destructor closes the decoder on whichever return is taken; the sound's data is not
    // touched.
    SOggChannel channel;
    channel.currentSound = sound;
    const int opened = ov_open_callbacks(&channel, &channel.decoder, nullptr, 0, kMemoryCallbacks);
    if (opened < 0) {
        std::memset(&channel.decoder, 0, sizeof channel.decoder);
        g_DebugConsole->Output("Error %d opening ogg stream for %s\n", opened, name);
        return 0;
    }
    channel.decoderOpen = true;
    const vorbis_info* info = ov_info(&channel.decoder, -1);
    const int32_t format = info != nullptr ? Ogg_Format(info->channels) : 0;
    if (format == 0) {
        g_DebugConsole->Output("Ogg %s has %d channels: only mono and stereo play\n", name,
                               info != nullptr ? info->channels : 0);
        return 0;
    }
    const int64_t frameBytes = FrameBytes(info);
    const ogg_int64_t frames = ov_pcm_total(&channel.decoder, -1);
    // Ten seconds of 44.1 kHz stereo are 441000 frames of 4 bytes, or 1764000 bytes; the limit
    // allows about 25 minutes of it. An unknown or negative total becomes 0 and is refused below.
    const int64_t expected = frames > 0 ? frames * frameBytes : 0;
    uint8_t* block =
        expected > 0 && expected <= kMostDecodedBytes
            ? static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(expected), __FILE__, __LINE__, true))
            : nullptr;
    if (block == nullptr) {
        g_DebugConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                               static_cast<int>(expected), name);
        return 0;
    }
    int64_t decoded = 0;
    while (decoded < expected) {
        const int64_t room = std::min<int64_t>(expected - decoded, INT_MAX) / frameBytes * frameBytes;
        if (room == 0) break;
        int bitstream = 0;
        const long got =
            ov_read(&channel.decoder, reinterpret_cast<char*>(block + decoded), static_cast<int>(room), &bitstream);
        if (got < 0) {
            g_DebugConsole->Output("ov_read error: %d\n", static_cast<int>(got));
            break;
        }
        if (got == 0) break;
        decoded += got;
    }
    if (decoded != expected)
        g_DebugConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int>(decoded),
                               static_cast<int>(expected));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // Uploads the bytes really decoded, so the unfilled tail of the block after an early end is
    // not heard. OpenAL copies them, which is why the block can be freed next.
    alBufferData(buffer, format, block, static_cast<ALsizei>(decoded), info->rate);
    Audio_CheckError("DecompressOgg: alBufferData");
    MemoryManager::Free(block);
    // The caller owns the buffer. The early returns above give 0, which is no valid buffer to
    // play.
    return buffer;
}

void Ogg_ReadInfo(CAudioSound* sound) {
    SOggChannel channel;
    channel.currentSound = sound;
    if (sound->streamed) {
        std::string path;
        if (!Audio_ResolveStreamPath(sound, &path)) {
            // The resolved path serves this message; the open below reads the sound's own
            // streamPath.
            g_DebugConsole->Output("can't find file for %s at %s\n", SoundName(sound), path.c_str());
            return;
        }
        // With no owner the failure goes unlogged, and the sound's fields keep their earlier
        // values.
        if (!channel.OpenFile(sound->streamPath.c_str(), nullptr)) return;
    } else if (!channel.OpenMemory(nullptr)) {
        return;
    }
    const vorbis_info* info = ov_info(&channel.decoder, -1);
    // The rate is the divisor for the length below, so zero has to be excluded.
    if (info == nullptr || info->rate <= 0) return;
    const ogg_int64_t frames = ov_pcm_total(&channel.decoder, -1);
    // Length in seconds: 441000 frames at 44100 Hz give 10.0.
    sound->length = frames == kInvalidRequest ? 0.0f : static_cast<float>(static_cast<double>(frames) / info->rate);
    sound->sampleRate = static_cast<int32_t>(info->rate);
    sound->channels = info->channels;
    sound->sampleFrames = frames > 0 ? frames : 0;
}
