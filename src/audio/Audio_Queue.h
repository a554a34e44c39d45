// Play queues (ids 200000 + slot): one voice that plays a growing chain of buffer regions. Each
// queued region becomes a buffer sound (Audio_Buffer.h) whose OpenAL buffer is queued on the
// queue's source; as OpenAL finishes one, the next tick frees its buffer sound and raises
// asynchronous event 74 with {"queue_id", "buffer_id" (the binary buffer it came from, -1 when
// unknown), "queue_shutdown" (1 while the queue or its voice is being shut down)}.
//
// Queueing does not start the playing: audio_play_sound of the queue id does.
#pragma once

#include <cstdint>

struct CAudioVoice;

constexpr int32_t AUDIO_QUEUE_EVENT = 74;

// A queue of samples of `dataType` (u8 or s16) at `sampleRate` (1000..48000) in `channelKind`;
// its id, or -1 (said in the error display).
int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t sampleRate, int32_t channelKind);
// Queues `length` bytes from `offset` of a buffer (0: the rest of its used bytes); the queue
// voice's instance id, or -1.
int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length);
// Reports (and frees) the regions the voice's source has finished; events only when the
// voice's sound is a queue.
void Audio_QueueNotify(CAudioVoice* voice, int32_t queueId, bool shutdown);
// The tick's step: every queue's finished regions.
void Audio_QueueTick();
// Reports every region still queued as shut down, stops the voice and frees the queue.
bool Audio_FreePlayQueue(int32_t queueId);
