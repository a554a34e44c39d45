/*
 * Holds the one shared state of the sound system and runs its life: Audio_Init builds the pool of
 * OpenAL sources, Audio_Tick advances everything once a frame, and Audio_Shutdown takes it all
 * down. A voice refers to its sound by id and to its source by an index into the pool;
 * Audio_GetSound and Audio_SourceName turn these into the object and the OpenAL name. Each tick
 * steps the sound fades first, then the voices, whose gain combines voice, sound and emitter, and
 * then the emitters. A context has to be current before Audio_Init, which calls OpenAL directly.
 */
#include "audio/Audio_Main.h"

#include "audio/Audio_Buffer.h"
#include "audio/Audio_Device.h"
#include "audio/Audio_Group.h"
#include "audio/Audio_OggAudio.h"
#include "audio/Audio_Queue.h"
#include "audio/Audio_Record.h"
#include "core/Console_Output.h"
#include "world/Frame_Diagnostics.h"

#include <AL/al.h>

#include <algorithm>

namespace {

// The most sources a pool asks OpenAL for; OpenAL Soft gives 256 by default.
constexpr int32_t kMostSources = 4096;

// Generates `count` sources. When OpenAL cannot make them all at once they are made one by one
// until it refuses, so the pool holds only sources that exist and no voice plays on a missing one.
std::vector<uint32_t> GenerateSources(int32_t count) {
    std::vector<uint32_t> sources(static_cast<size_t>(count), 0);
    alGenSources(count, sources.data());
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return sources;
    g_DebugConsole->Output("Error creating audio sources %d\n", error);
    // The zeros left by the failed call are dropped, so only real source names enter the pool. If
    // 300 are asked for and 256 can be had, the loop ends with 256.
    sources.clear();
    for (int32_t i = 0; i < count; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        sources.push_back(source);
    }
    return sources;
}

void DeleteSources(AudioSystem& audio) {
    // Takes the buffers off the sources, since OpenAL will not delete a buffer that a source still
    // uses. It also refuses this change on a playing source, which is why both callers stop all
    // voices first.
    for (uint32_t source : audio.sources) alSourcei(source, AL_BUFFER, 0);
    if (!audio.sources.empty()) alDeleteSources(static_cast<ALsizei>(audio.sources.size()), audio.sources.data());
    audio.sources.clear();
}

// Voices are about to be deleted: nothing may keep pointing at them.
void DetachAllVoices(AudioSystem& audio) {
    for (auto& emitter : audio.emitters)
        if (emitter) emitter->ClearVoices();
    for (auto& queue : audio.queues)
        if (queue) queue->queueVoice = nullptr;
}

void FreeTable(std::vector<std::unique_ptr<CAudioSound>>& table) {
    for (auto& sound : table)
        if (sound) sound->Free();
    table.clear();
}

// One frame of a sound's gain fade; the step is added in double precision.
void StepSoundFade(CAudioSound& sound) {
    if (sound.fadeFrames <= 0) return;
    // With gain 0.2, step 0.1 and 3 frames left, the gain goes 0.3, 0.4, 0.5 and then stays. The
    // limits of 0 and 1 apply only while a fade runs.
    sound.gain = static_cast<float>(std::clamp(static_cast<double>(sound.gain) + sound.fadeStep, 0.0, 1.0));
    --sound.fadeFrames;
}

void StepFades(std::vector<std::unique_ptr<CAudioSound>>& table) {
    for (auto& sound : table)
        if (sound) StepSoundFade(*sound);
}

// One frame of a voice in use. A soft stop takes precedence: while its counter runs, the function
// returns before any fade or gain is applied.
void TickVoice(CAudioVoice& voice) {
    if (voice.softStop != 0) {
        // If nothing else changes the counter, one that starts at 1 becomes 2 on the first tick,
        // reaches 3 on the second, where the voice is stopped, and goes back to 0 on the third.
        ++voice.softStop;
        if (voice.softStop > 3)
            voice.softStop = 0;
        else if (voice.softStop == 3)
            Audio_VoiceStop(&voice, true);
        return;
    }
    if (voice.fadeFrames > 0) {
        voice.gain = std::clamp(voice.gain + voice.fadeStep, 0.0f, 1.0f);
        --voice.fadeFrames;
    }
    // The fade above still counts down for a voice without a source, but there is nothing to send
    // the gain to.
    if (voice.sourceIndex < 0) return;
    const CAudioSound* sound = Audio_GetSound(voice.soundId);
    // The factors multiply: voice 0.5, sound 0.8 and emitter 0.5 give the source 0.2. The master
    // gain is not included, as OpenAL applies the listener's gain itself.
    float gain = voice.gain * (sound != nullptr ? sound->gain : 1.0f);
    if (voice.emitter != nullptr) gain *= voice.emitter->gain;
    alSourcef(Audio_SourceName(voice.sourceIndex), AL_GAIN, gain);
}

} // namespace

AudioSystem& Audio_State() {
    static AudioSystem state;
    return state;
}

// The index has 64 bits because callers subtract a base from an id, and a very low id would
// overflow 32 bits. Any index outside the table gives null.
CAudioSound* Audio_TableSlot(const AudioSoundTable& table, int64_t index) {
    return index >= 0 && index < static_cast<int64_t>(table.size()) ? table[static_cast<size_t>(index)].get() : nullptr;
}

// Finds the first empty slot or grows the table: a full table of 8 with a growth of 8 returns 8.
// The slot stays empty until the caller fills it, so a second call before that returns the same
// index. A growth of 0 would give an index past the end.
size_t Audio_TakeSlot(AudioSoundTable& table, size_t growth) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) return i;
    const size_t slot = table.size();
    table.resize(table.size() + growth);
    return slot;
}

void Audio_SetNewAudio(bool on) {
    Audio_State().newAudio = on;
}
void Audio_SetNoAudio(bool on) {
    Audio_State().noAudio = on;
}
bool Audio_IsAvailable() {
    return Audio_State().newAudio;
}
bool Audio_NoAudio() {
    return Audio_State().noAudio;
}

void Audio_Init() {
    AudioSystem& audio = Audio_State();
    // noAudio wins over newAudio and switches it off, so later calls need to test only one flag to
    // do nothing.
    if (audio.noAudio) {
        audio.newAudio = false;
        return;
    }
    if (!audio.newAudio) return;
    if (!audio.listener) audio.listener = std::make_unique<CAudioListener>();
    // Audio_CreateSources replaces voiceLimit with the number made, so a limit of 128 becomes 129.
    // Audio_Shutdown puts the first limit back, which keeps the pool from growing by one at each
    // start.
    Audio_CreateSources(audio.voiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    CAudioListener& listener = *audio.listener;
    std::fill(std::begin(listener.position), std::end(listener.position), 0.0f);
    const float orientation[6] = {0, 0, 1, 0, 1, 0};
    std::copy(std::begin(orientation), std::end(orientation), listener.orientation);
    Audio_CheckError("Audio_Init");
}

void Audio_CreateSources(int32_t count) {
    AudioSystem& audio = Audio_State();
    audio.sources = GenerateSources(std::clamp(count, 0, kMostSources));
    const int32_t made = static_cast<int32_t>(audio.sources.size());
    Audio_Ogg().Init(AUDIO_STREAM_THREADS, made);
    // The limit follows what OpenAL really gave, so that it never exceeds the number of sources.
    audio.voiceLimit = made;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t count) {
    AudioSystem& audio = Audio_State();
    if (!audio.newAudio) return;
    count = std::clamp(count, 2, kMostSources);
    count += count % 4;
    if (count == static_cast<int32_t>(audio.sources.size())) return;
    g_DebugConsole->Output("Audio setting channel count to %d\n", count);
    // The order matters: voices stop and the stream decoder shuts down before the sources they use
    // are deleted, and emitters and queues forget the voices before those are destroyed.
    Audio_StopAll(true);
    Audio_Ogg().Shutdown();
    DeleteSources(audio);
    DetachAllVoices(audio);
    audio.voices.clear();
    Audio_CreateSources(count);
}

// The sound fades come before the voices, so that TickVoice sends this frame's gain. Emitters come
// after, so a voice that has just ended is still attached while its gain is worked out.
void Audio_Tick() {
    AudioSystem& audio = Audio_State();
    if (!audio.newAudio) return;
    AudioGroups_Tick();
    if (audio.listener) audio.listener->Apply();
    Audio_CheckError("Audio_Tick Start");
    Audio_Ogg().Tick(audio.voices);
    // Streams do not fade.
    audio.assets.ForEach([](int32_t, CAudioSound& sound) { StepSoundFade(sound); });
    StepFades(audio.bufferSounds);
    StepFades(audio.queues);
    // The count is taken once and voices are reached by index, so a voice added during the loop
    // waits for the next tick and growth of the list does no harm.
    const size_t count = audio.voices.size();
    for (size_t i = 0; i < count; ++i) {
        CAudioVoice& voice = *audio.voices[i];
        if (voice.inUse) TickVoice(voice);
    }
    Audio_UpdateEmitters();
    Audio_RecordTick();
    Audio_QueueTick();
    Audio_CheckError("Audio_Tick End");
}

void Audio_Shutdown() {
    AudioSystem& audio = Audio_State();
    if (!audio.newAudio) return;
    Audio_StopAll(true);
    Audio_Ogg().Shutdown();
    // Waits for loader threads, so it has to run before the assets they prepare are freed below.
    AudioGroups_Destroy();
    DetachAllVoices(audio);
    DeleteSources(audio);
    audio.assets.ForEach([](int32_t, CAudioSound& sound) { sound.Free(); });
    audio.assets.Clear();
    audio.voices.clear();
    Audio_FreeAllBufferSounds();
    FreeTable(audio.queues);
    FreeTable(audio.streams);
    // The next pass starts with the pool of a first start.
    audio.voiceLimit = AUDIO_FIRST_VOICE_LIMIT;
}

// Returns the pending error and clears it. OpenAL keeps an error until it is read, so the context
// names the place of the check, and the failing call may lie anywhere before it.
int32_t Audio_CheckError(const char* context) {
    if (AudioDevice_Kind() == AudioDeviceKind::None) return 0;
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return 0;
    if (context != nullptr)
        g_DebugConsole->Output("OpenAL error: %d (%s)\n", error, context);
    else
        g_DebugConsole->Output("OpenAL error: %d\n", error);
    return error;
}

CAudioSound* Audio_GetSound(int32_t id) {
    AudioSystem& audio = Audio_State();
    if (id >= 0 && id <= audio.assets.Count()) return audio.assets.Data(id);
    // Ids of the other kinds are a base plus a slot: the base plus 3 is slot 3. An id below the
    // base gives a negative index, which Audio_TableSlot refuses.
    if (CAudioSound* sound = Audio_TableSlot(audio.bufferSounds, static_cast<int64_t>(id) - AUDIO_BUFFER_SOUND_BASE))
        return sound;
    if (CAudioSound* sound = Audio_TableSlot(audio.queues, static_cast<int64_t>(id) - AUDIO_QUEUE_BASE)) return sound;
    if (CAudioSound* sound = Audio_TableSlot(audio.streams, static_cast<int64_t>(id) - AUDIO_STREAM_BASE))
        return sound->destroyed ? nullptr : sound;
    return nullptr;
}

// Tests the number range only; whether a queue with that id exists is for Audio_GetSound to say.
bool Audio_IsQueueId(int32_t id) {
    return id >= AUDIO_QUEUE_BASE && id <= AUDIO_QUEUE_LAST;
}

bool Audio_IsStreamId(int32_t id) {
    return id >= AUDIO_STREAM_BASE && id < AUDIO_INSTANCE_BASE;
}

// Gives 0 for an index outside the pool, such as the -1 of a voice without a source. 0 names no
// source in OpenAL, so such a call fails and does not touch another voice's source.
uint32_t Audio_SourceName(int32_t index) {
    const std::vector<uint32_t>& sources = Audio_State().sources;
    return index >= 0 && index < static_cast<int32_t>(sources.size()) ? sources[static_cast<size_t>(index)] : 0;
}

int32_t Audio_SourceCount() {
    return static_cast<int32_t>(Audio_State().sources.size());
}

void Audio_SetMasterGain(int32_t listener, double gain) {
    AudioSystem& audio = Audio_State();
    if (audio.noAudio || !audio.newAudio || listener != 0 || !audio.listener) return;
    // A negative gain is stored as 0, since OpenAL refuses negative gains.
    audio.listener->SetGain(static_cast<float>(gain < 0 ? 0 : gain));
}

float Audio_GetMasterGain(int32_t listener) {
    const AudioSystem& audio = Audio_State();
    if (!audio.newAudio || listener != 0 || !audio.listener) return 0.0f;
    return audio.listener->GetGain();
}

void Audio_SetDebug(bool on) {
    // Sets the whole flag value, so turning this off clears any other debug flags as well.
    Frame_SetDebugDisplay(on ? static_cast<int32_t>(AUDIO_DEBUG_SOURCES) : 0);
}

uint32_t Audio_DebugFlags() {
    return static_cast<uint32_t>(Frame_DebugDisplay());
}

std::vector<AudioDebugSourceRow> Audio_DebugSourceRows() {
    std::vector<AudioDebugSourceRow> rows;
    for (uint32_t source : Audio_State().sources) {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) continue;
        AudioDebugSourceRow row{source, 0, 0, 0, 0, 0, 0};
        ALfloat gain = 0;
        alGetSourcei(source, AL_BUFFER, &row.buffer);
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &row.processed);
        alGetSourcei(source, AL_BUFFERS_QUEUED, &row.queued);
        alGetSourcef(source, AL_GAIN, &gain);
        alGetSourcei(source, AL_SAMPLE_OFFSET, &row.sampleOffset);
        // Gain as a whole number with 65536 for 1.0, so 0.5 becomes 32768.
        row.gain65536 = static_cast<int32_t>(gain * 65536.0f);
        ALint bits = 0, channels = 0, size = 0;
        alGetBufferi(static_cast<ALuint>(row.buffer), AL_BITS, &bits);
        alGetBufferi(static_cast<ALuint>(row.buffer), AL_CHANNELS, &channels);
        alGetBufferi(static_cast<ALuint>(row.buffer), AL_SIZE, &size);
        // The play position as a percentage of the buffer's bytes. For 16-bit stereo at sample
        // 11025 in a buffer of 176400 bytes this is 100 * 11025 * 2 * 2 / 176400 = 25. The 64-bit
        // factor prevents overflow, and a size of 0 leaves the marker at 0.
        if (size > 0) row.markerX = static_cast<int32_t>(100ll * row.sampleOffset * (bits / 8) * channels / size);
        rows.push_back(row);
    }
    // Discards errors from the queries above, for instance on a source without a buffer, so that
    // the next Audio_CheckError does not report them.
    alGetError();
    return rows;
}
