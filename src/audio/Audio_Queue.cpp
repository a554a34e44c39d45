/*
 * Plays a growing chain of buffer regions through one voice per queue. A queue is a sound record
 * without samples of its own; each region added to it is a separate buffer sound whose OpenAL
 * buffer is chained on the voice's source. The first region queued takes the voice, and from then
 * on the record and the voice refer to each other through queueVoice and soundId. Another sound
 * can take the voice away, so it is looked up afresh before use.
 */
#include "audio/Audio_Queue.h"

#include "audio/Audio_Buffer.h"
#include "audio/Audio_Main.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "ds/Async_Requests.h"
#include "ds/Buffer_Object.h"
#include "ds/DS_Map.h"

#include <AL/al.h>

#include <algorithm>

namespace {

constexpr int32_t kQueueLowestRate = 1000;
constexpr int32_t kQueueHighestRate = 48000;
constexpr float kQueuePriority = 10.0f;

// The subtraction is done in 64 bits, so a very low id cannot wrap round into a valid slot. Id
// 200003 gives slot 3.
CAudioSound* QueueOf(int32_t id) {
    return Audio_TableSlot(Audio_State().queues, static_cast<int64_t>(id) - AUDIO_QUEUE_BASE);
}

// The queue's voice while it still plays the queue (a voice taken by another sound is not).
CAudioVoice* VoiceOf(CAudioSound& queue, int32_t id) {
    if (queue.queueVoice != nullptr && queue.queueVoice->soundId != id) queue.queueVoice = nullptr;
    return queue.queueVoice;
}

// Takes a voice at the queue's fixed priority and sets it up without starting it. Writing the
// queue's id into soundId is what lets VoiceOf recognise the voice later. On null the queue is
// left unchanged.
CAudioVoice* TakeQueueVoice(CAudioSound& queue, int32_t id) {
    CAudioVoice* voice = Audio_AllocVoice(id, kQueuePriority);
    if (voice == nullptr) return nullptr;
    AudioSystem& audio = Audio_State();
    voice->instanceId = audio.nextInstanceId++;
    voice->soundId = id;
    voice->gain = 1.0f;
    voice->fadeFrames = 0;
    voice->listenerMask = audio.listenerMask;
    voice->loop = false;
    voice->priority = kQueuePriority;
    const ALuint source = Audio_SourceName(voice->sourceIndex);
    alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
    alSourcef(source, AL_GAIN, queue.gain);
    alSourcef(source, AL_PITCH, queue.pitch);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    queue.queueVoice = voice;
    return voice;
}

void PostFinished(int32_t queueId, int32_t bufferId, bool shutdown) {
    const int32_t map =
        CreateDsMap(3, "queue_id", static_cast<double>(queueId), nullptr, "buffer_id", static_cast<double>(bufferId),
                    nullptr, "queue_shutdown", shutdown ? 1.0 : 0.0, nullptr);
    Async_PostEvent(map, AUDIO_QUEUE_EVENT);
}

} // namespace

int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t sampleRate, int32_t channelKind) {
    if (channelKind != AUDIO_MONO && channelKind != AUDIO_STEREO && channelKind != AUDIO_3D) {
        Error_Display("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    // The rate is pulled into range, not refused: 500 becomes 1000 here, and 96000 becomes 48000
    // below.
    if (sampleRate < kQueueLowestRate) sampleRate = kQueueLowestRate;
    if (dataType != eBuffer_U8 && dataType != eBuffer_S16) {
        Error_Display("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    auto& table = Audio_State().queues;
    // Slot 99999 gives the last id, 299999. A slot past it is cut off the table again by the
    // resize, and no queue is made.
    const size_t slot = Audio_TakeSlot(table, 1);
    // Queue ids end at 299999.
    if (static_cast<int64_t>(slot) > AUDIO_QUEUE_LAST - AUDIO_QUEUE_BASE) {
        table.resize(slot);
        return -1;
    }
    table[slot] = std::make_unique<CAudioSound>();
    CAudioSound& queue = *table[slot];
    queue.alBuffer = AUDIO_NO_BUFFER;
    queue.channels = 1;
    queue.length = 0.0f;
    queue.sampleRate = std::min(sampleRate, kQueueHighestRate);
    queue.queueDataType = dataType;
    queue.queueChannels = channelKind;
    queue.isQueue = true;
    const int32_t id = AUDIO_QUEUE_BASE + static_cast<int32_t>(slot);
    g_DebugConsole->Output("create queue %d\n", id);
    return id;
}

// The buffer sound is made before the voice is found or taken, so a failure after that point has
// to free it again. The instance id returned stays the same while the queue keeps its voice.
int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length) {
    if (Audio_NoAudio() || !Audio_IsAvailable()) return -1;
    CAudioSound* queue = QueueOf(queueId);
    if (queue == nullptr) {
        g_DebugConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    const int32_t soundId = Audio_CreateBufferSound(bufferId, queue->queueDataType, queue->sampleRate, offset, length,
                                                    queue->queueChannels);
    CAudioSound* sound = Audio_GetSound(soundId);
    if (soundId < 0 || sound == nullptr) {
        g_DebugConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    CAudioVoice* voice = VoiceOf(*queue, queueId);
    if (voice == nullptr) voice = TakeQueueVoice(*queue, queueId);
    if (voice == nullptr) {
        // Every voice is busy with a priority of 10 or more: the region is not kept.
        g_DebugConsole->Output("audio_queue_buffer_sound : no voice is free for queue %d\n", queueId);
        Audio_FreeBufferSound(soundId);
        return -1;
    }
    const ALuint source = Audio_SourceName(voice->sourceIndex);
    if (sound->alBuffer > 0) {
        const ALuint buffer = static_cast<ALuint>(sound->alBuffer);
        alSourceQueueBuffers(source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR)
            g_DebugConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // OpenAL reports no processed buffers on a looping source, so with looping on the regions
        // would not be unqueued or reported.
        alSourcei(source, AL_LOOPING, AL_FALSE);
    } else {
        // A region OpenAL could not take is never reported: its buffer sound goes at once.
        Audio_FreeBufferSound(soundId);
    }
    if (alGetError() != AL_NO_ERROR)
        g_DebugConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return voice->instanceId;
}

// Takes the finished buffers off the source one at a time, oldest first, and traces each back to
// its buffer sound. A null voice is skipped, so the tick can pass on a lookup that found nothing.
void Audio_QueueNotify(CAudioVoice* voice, int32_t queueId, bool shutdown) {
    if (voice == nullptr || voice->sourceIndex < 0) return;
    const ALuint source = Audio_SourceName(voice->sourceIndex);
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        // The buffer has to leave the source before its buffer sound is freed, as OpenAL will not
        // delete a buffer that is still queued.
        alSourceUnqueueBuffers(source, 1, &buffer);
        int32_t bufferId = -1;
        const int32_t soundId = Audio_FindBufferSound(buffer);
        if (soundId >= 0) {
            bufferId = Audio_GetSound(soundId)->sourceBuffer;
            Audio_FreeBufferSound(soundId);
        }
        if (Audio_IsQueueId(voice->soundId)) PostFinished(queueId, bufferId, shutdown);
    }
}

void Audio_QueueTick() {
    auto& table = Audio_State().queues;
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) continue;
        const int32_t id = AUDIO_QUEUE_BASE + static_cast<int32_t>(i);
        Audio_QueueNotify(Audio_FindVoiceOfSound(id), id, false);
    }
}

bool Audio_FreePlayQueue(int32_t queueId) {
    CAudioSound* queue = QueueOf(queueId);
    if (queue == nullptr) return false;
    if (CAudioVoice* voice = VoiceOf(*queue, queueId)) {
        const ALuint source = Audio_SourceName(voice->sourceIndex);
        // Playing and stopping marks every queued region as processed.
        alSourcePlay(source);
        // OpenAL ignores a stop on a source that has never played and leaves its buffers pending,
        // which is why the play comes first.
        alSourceStop(source);
        // Has to run while the voice still has its source and the queue's soundId: without the
        // first nothing is unqueued, without the second no event is raised.
        Audio_QueueNotify(voice, queueId, true);
        Audio_VoiceStop(voice, true);
    }
    queue->Free();
    // The slot is emptied, not erased, since the ids of the other queues are their positions in
    // the table.
    Audio_State().queues[static_cast<size_t>(queueId - AUDIO_QUEUE_BASE)].reset();
    return true;
}
