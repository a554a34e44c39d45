/*
 * Lets a running game make sounds from raw samples in a binary buffer or from an Ogg file found by
 * name. Both kinds take a slot in their own table of the shared audio state, and the id returned
 * is that slot plus the table's base. A buffer sound hands its samples to OpenAL and holds a use
 * on its source buffer from creation until it is freed, while a stream record just stores the
 * path. Freeing or destroying a single sound stops its voices first.
 */
#include "audio/Audio_Buffer.h"

#include "audio/Audio_Main.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "ds/Buffer_Table.h"
#include "platform/File_SaveArea.h"

#include <AL/al.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int32_t kLowestRate = 1000;
constexpr int32_t kHighestRate = 48000;
constexpr size_t kBufferSoundGrowth = 16;
// Compared with std::string::size(), so the terminating zero is not counted.
constexpr size_t kMostPathBytes = 2047;

// OpenAL formats by sample type and channel kind; 0 for the types that do not play.
int32_t BufferFormat(int32_t dataType, int32_t channelKind) {
    // AUDIO_3D falls through to the mono formats, which it needs because OpenAL positions only
    // mono buffers in space.
    const bool stereo = channelKind == AUDIO_STEREO;
    if (dataType == eBuffer_U8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    if (dataType == eBuffer_S16) return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    return 0;
}

// Several voices can play the same sound, so the loop goes on after a match.
void StopVoicesOf(int32_t soundId) {
    for (auto& voice : Audio_State().voices)
        if (voice->soundId == soundId) Audio_VoiceStop(voice.get(), true);
}

// The freed sound's binary buffer may be deleted again (when it still exists).
void ReleaseSourceBuffer(const CAudioSound& sound) {
    // Gives back the use taken by Audio_CreateBufferSound. The record holds an id, not a pointer,
    // so the buffer is looked up afresh.
    if (IBuffer* buffer = Buffer_Get(sound.sourceBuffer)) buffer->ReleaseUse();
}

} // namespace

// ---- buffer sounds -----------------------------------------------------------------------

int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t dataType, int32_t sampleRate, int32_t offset, int32_t length,
                                int32_t channelKind) {
    // Every check comes before a slot is taken or a use is added, so a refused call leaves the
    // table and the buffer as they were.
    if (dataType != eBuffer_U8 && dataType != eBuffer_S16) {
        Error_Display("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        g_DebugConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferId);
        return -1;
    }
    const int32_t used = buffer->GetUsedSize();
    if (used == 0) {
        g_DebugConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferId);
        return -1;
    }
    // An odd rate is adjusted, not refused: 96000 becomes 48000. The lower bound also keeps the
    // division for the length in seconds away from zero.
    sampleRate = std::clamp(sampleRate, kLowestRate, kHighestRate);
    if (channelKind != AUDIO_MONO && channelKind != AUDIO_STEREO && channelKind != AUDIO_3D) {
        Error_Display("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    // A negative offset means the start of the buffer. The sum below is made in 64 bits because a
    // large offset plus a large length could overflow 32.
    if (offset < 0) offset = 0;
    // A region that runs past the used bytes is refused, not read past them.
    if (length < 0 || static_cast<int64_t>(offset) + length > used) {
        g_DebugConsole->Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d\n", offset,
            length);
        return -1;
    }
    // With 100 used bytes and offset 100 the range check passes but the rest is 0 bytes; the
    // second empty test, after the trimming, refuses it.
    if (length == 0) length = used - offset;
    // A frame holds one sample per channel: 16-bit stereo takes 2 * 2 = 4 bytes, so a region of
    // 1003 bytes is cut to 1000.
    const int32_t channels = channelKind == AUDIO_STEREO ? 2 : 1;
    const int32_t bytesPerSample = dataType == eBuffer_U8 ? 1 : 2;
    // OpenAL takes whole sample frames only.
    length -= length % (channels * bytesPerSample);
    if (length == 0) {
        g_DebugConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferId);
        return -1;
    }
    AudioSoundTable& table = Audio_State().bufferSounds;
    const size_t slot = Audio_TakeSlot(table, kBufferSoundGrowth);
    table[slot] = std::make_unique<CAudioSound>();
    CAudioSound& sound = *table[slot];
    ALuint alBuffer = 0;
    alGenBuffers(1, &alBuffer);
    Audio_CheckError("Audio_CreateBufferSound(1)");
    // OpenAL takes its own copy of the samples, so later writes to the binary buffer do not change
    // this sound.
    alBufferData(alBuffer, BufferFormat(dataType, channelKind), buffer->GetData() + offset, length, sampleRate);
    Audio_CheckError("Audio_CreateBufferSound(2)");
    sound.alBuffer = static_cast<int32_t>(alBuffer);
    sound.channels = channels;
    sound.sampleRate = sampleRate;
    // Seconds are frames over rate: 88200 bytes of 16-bit stereo are 22050 frames, which at 44100
    // last 0.5.
    sound.length = static_cast<float>(length / (bytesPerSample * channels)) / static_cast<float>(sampleRate);
    sound.sourceBuffer = bufferId;
    // Pairs with the single ReleaseUse made when the sound is freed; an unmatched use would keep
    // the buffer from being deleted.
    buffer->AddUse();
    return AUDIO_BUFFER_SOUND_BASE + static_cast<int32_t>(slot);
}

bool Audio_FreeBufferSound(int32_t id) {
    AudioSoundTable& table = Audio_State().bufferSounds;
    // The id is widened before the base is taken off, so a very negative id cannot overflow.
    CAudioSound* sound = Audio_TableSlot(table, static_cast<int64_t>(id) - AUDIO_BUFFER_SOUND_BASE);
    if (sound == nullptr) return false;
    // Voices go first because OpenAL will not delete a buffer still attached to a source.
    StopVoicesOf(id);
    ReleaseSourceBuffer(*sound);
    sound->Free();
    // The slot is emptied, not erased, so the ids of the sounds after it stay the same.
    table[static_cast<size_t>(id - AUDIO_BUFFER_SOUND_BASE)].reset();
    return true;
}

int32_t Audio_FindBufferSound(uint32_t alBuffer) {
    const AudioSoundTable& table = Audio_State().bufferSounds;
    // Freed slots stay in the table as null entries, hence the test before each comparison.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] && table[i]->alBuffer == static_cast<int32_t>(alBuffer))
            return AUDIO_BUFFER_SOUND_BASE + static_cast<int32_t>(i);
    return -1;
}

void Audio_FreeAllBufferSounds() {
    for (auto& sound : Audio_State().bufferSounds) {
        if (!sound) continue;
        // The use is released while the record still exists, since it holds the buffer's id.
        ReleaseSourceBuffer(*sound);
        sound->Free();
    }
    Audio_State().bufferSounds.clear();
}

// ---- streams -----------------------------------------------------------------------------

int32_t Audio_CreateStream(const char* fileName) {
    // A null name is replaced so the file checks and the console line still get a string.
    const char* name = fileName != nullptr ? fileName : "";
    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = LoadSave_BundlePath(name);
    // The path is still empty when neither area has the file; one that is too long is refused with
    // the same message.
    if (path.empty() || path.size() > kMostPathBytes) {
        g_DebugConsole->Output("audio_create_stream : could not file file '%s'\n", name);
        return -1;
    }
    AudioSoundTable& table = Audio_State().streams;
    const size_t slot = Audio_TakeSlot(table, 1);
    table[slot] = std::make_unique<CAudioSound>();
    CAudioSound& sound = *table[slot];
    // No OpenAL buffer is made and nothing is decoded here; the record carries just the path and
    // the flags that mark it as streamed.
    sound.alBuffer = 0;
    sound.streamed = true;
    sound.compressed = true;
    sound.fileName = path;
    sound.streamPath = path;
    const int32_t id = AUDIO_STREAM_BASE + static_cast<int32_t>(slot);
    g_DebugConsole->Output("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id) {
    if (!Audio_IsStreamId(id)) {
        g_DebugConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    // An id can pass the check above and still find no record; that gives -1 without a console
    // line.
    CAudioSound* stream = Audio_TableSlot(Audio_State().streams, static_cast<int64_t>(id) - AUDIO_STREAM_BASE);
    if (stream == nullptr) return -1;
    StopVoicesOf(id);
    // Unlike in Audio_FreeBufferSound the slot is kept, because a channel may still be using the
    // record.
    stream->destroyed = true;
    return 1;
}
