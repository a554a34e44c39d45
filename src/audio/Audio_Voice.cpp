/*
 * Plays sounds on a pool of OpenAL sources, with a voice tying one playing to one source. A start
 * looks up the sound, takes a voice, writes the source's values and hands both to
 * Audio_StartVoice, which goes one of three ways: queue, Ogg stream or whole buffer. Later calls
 * take an id that names either one playing or a sound, and find the matching voices in the pool
 * held by the shared audio state. Stop, pause and seek branch on the voice's streamed flag,
 * because the Ogg manager drives those sources. Fades and soft stops are set up here and carried
 * on by the tick.
 */
#include "audio/Audio_Voice.h"

#include "audio/Audio_Group.h"
#include "audio/Audio_Main.h"
#include "audio/Audio_OggAudio.h"
#include "audio/Audio_Queue.h"
#include "core/Console_Output.h"
#include "core/Support_Timer.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

namespace {

// OpenAL needs a pitch above zero, so the lower limit is a small positive number, close to 1/256,
// and the upper one is 256.
constexpr float kLowestPitch = 0.0039f;
constexpr float kHighestPitch = 256.0f;
// Given to listener-relative sounds, so a reused source does not keep the maximum distance of its
// last playing.
constexpr double kPlainMaxDistance = 100000.0;

AudioSystem& VoiceAudioSystem() {
    return Audio_State();
}

bool VoiceEnabled() {
    return !VoiceAudioSystem().noAudio && VoiceAudioSystem().newAudio;
}

// The voice must already have a source: sourceIndex is -1 until Audio_AllocVoice sets it.
ALuint SourceOf(const CAudioVoice* voice) {
    return Audio_SourceName(voice->sourceIndex);
}

ALint SourceState(const CAudioVoice* voice) {
    // A failed query leaves the variable untouched, so the voice then reads as AL_INITIAL, which
    // counts as neither playing nor paused.
    ALint state = AL_INITIAL;
    alGetSourcei(SourceOf(voice), AL_SOURCE_STATE, &state);
    return state;
}

float EmitterGain(const CAudioVoice* voice) {
    // A voice without an emitter gets 1, the neutral factor, so callers can multiply without a
    // test of their own. EmitterPitch does the same.
    return voice->emitter != nullptr ? voice->emitter->gain : 1.0f;
}

float EmitterPitch(const CAudioVoice* voice) {
    return voice->emitter != nullptr ? voice->emitter->pitch : 1.0f;
}

bool IsInstanceId(int32_t id) {
    // Splits the two kinds of id the public calls accept: from the base upwards an id names one
    // playing, below it a sound.
    return id >= AUDIO_INSTANCE_BASE;
}

// Logs a pending OpenAL error with a text that takes the error code.
void LogPendingError(const char* format) {
    // Reading the error also clears it. A call placed before an operation therefore keeps an older
    // error from being blamed on that operation.
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output(format, error);
}

// Calls `act` for every voice that plays sound `soundId`.
template <typename Act>
void ForEachVoiceOf(int32_t soundId, Act&& act) {
    // This does not look at inUse, and a released voice can still carry its last sound id, so
    // `act` has to check for itself whether the voice is live.
    for (auto& voice : VoiceAudioSystem().voices)
        if (voice->soundId == soundId) act(voice.get());
}

// The shared first steps of the three starts: the sound, its group, a voice, the voice's own
// fields. Null with `*result` set when nothing starts.
CAudioVoice* TakeVoice(int32_t soundId, float priority, int32_t loop, int32_t groupRefused, int32_t* result,
                       CAudioSound** soundOut) {
    // The three refusals give different results: 0 for an unknown sound, the caller's
    // `groupRefused` for a group that is not loaded, and -1 when no voice can be had.
    // Audio_PlaySimpleSound passes -1 as `groupRefused`, the two positional starts pass 0.
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr) {
        g_DebugConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        *result = 0;
        return nullptr;
    }
    if (!Audio_SoundGroupLoaded(sound)) {
        g_DebugConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId).c_str(), sound->group);
        *result = groupRefused;
        return nullptr;
    }
    CAudioVoice* voice = Audio_AllocVoice(soundId, priority);
    if (voice == nullptr) {
        *result = -1;
        return nullptr;
    }
    // The id is drawn before the source starts. From here on an older id held for this voice no
    // longer matches it in Audio_FindVoice.
    voice->instanceId = VoiceAudioSystem().nextInstanceId++;
    voice->soundId = soundId;
    voice->loop = loop > 0;
    voice->priority = priority;
    // The voice may have been used before, so its own gain returns to neutral and a fade left over
    // from the last playing is cancelled.
    voice->gain = 1.0f;
    voice->fadeFrames = 0;
    *soundOut = sound;
    return voice;
}

// The values written to a source before it plays. Sources are reused, so a value that is not
// written stays as the last playing left it; with `falloff` false that holds for the reference
// distance and the rolloff factor.
struct SourceSetup {
    bool relative;
    float gain, pitch;
    double maxDistance;
    bool falloff; // reference distance and rolloff factor are set
    double reference, factor;
    float position[3];
    float velocity[3];
};

void SetSource(ALuint source, const SourceSetup& setup) {
    alSourcei(source, AL_SOURCE_RELATIVE, setup.relative ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, setup.gain);
    alSourcef(source, AL_PITCH, setup.pitch);
    alSourcef(source, AL_MAX_DISTANCE, static_cast<float>(setup.maxDistance));
    if (setup.falloff) {
        alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<float>(setup.reference));
        alSourcef(source, AL_ROLLOFF_FACTOR, static_cast<float>(setup.factor));
    }
    alSource3f(source, AL_POSITION, setup.position[0], setup.position[1], setup.position[2]);
    alSource3f(source, AL_VELOCITY, setup.velocity[0], setup.velocity[1], setup.velocity[2]);
}

} // namespace

// ---- starting ----------------------------------------------------------------------------

int32_t Audio_PlaySimpleSound(int32_t soundId, float priority, int32_t loop) {
    if (!VoiceEnabled()) return -1;
    CAudioSound* queue = Audio_GetSound(soundId);
    // A queue plays on one voice at a time, so a second start is refused while its source is
    // playing. The source state is asked rather than inUse, so a queue that is paused or has run
    // out can be started again.
    if (queue != nullptr && queue->isQueue) {
        const CAudioVoice* playing = Audio_FindVoiceOfSound(soundId);
        if (playing != nullptr && SourceState(playing) == AL_PLAYING) return -1;
    }
    int32_t result = -1;
    CAudioSound* sound = nullptr;
    CAudioVoice* voice = TakeVoice(soundId, priority, loop, -1, &result, &sound);
    if (voice == nullptr) return result;
    LogPendingError("Error before playing sample %d\n");
    // Has to be set before Audio_StartVoice, which passes the voice's mask on to the Ogg manager.
    voice->listenerMask = VoiceAudioSystem().listenerMask;
    // Relative mode with a zero position places the sound at the listener, wherever the listener
    // moves.
    SetSource(SourceOf(voice), {true, sound->gain, sound->pitch, kPlainMaxDistance, false, 0, 0, {0, 0, 0}, {0, 0, 0}});
    Audio_StartVoice(sound, voice);
    LogPendingError("Error playing simple sound %d\n");
    return voice->instanceId;
}

int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double falloffReference, double falloffMaximum,
                          double falloffFactor, int32_t loop, double priority) {
    // Gives -1 when audio is off or no voice is free, and 0 for an unknown sound or a group that
    // is not loaded. The source stays at the given point with zero velocity, so it adds no Doppler
    // shift of its own.
    if (!VoiceEnabled()) return -1;
    int32_t result = -1;
    CAudioSound* sound = nullptr;
    CAudioVoice* voice = TakeVoice(soundId, static_cast<float>(priority), loop, 0, &result, &sound);
    if (voice == nullptr) return result;
    const ALuint source = SourceOf(voice);
    if (alGetError() != AL_NO_ERROR) g_DebugConsole->Output("Error prior to playing sample\n");
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    if (alGetError() != AL_NO_ERROR) g_DebugConsole->Output("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, static_cast<float>(falloffMaximum));
    if (alGetError() != AL_NO_ERROR) g_DebugConsole->Output("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<float>(falloffReference));
    alSourcef(source, AL_ROLLOFF_FACTOR, static_cast<float>(falloffFactor));
    alSource3f(source, AL_POSITION, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    if (alGetError() != AL_NO_ERROR) g_DebugConsole->Output("Error updating sample position\n");
    Audio_StartVoice(sound, voice);
    return voice->instanceId;
}

int32_t Audio_PlaySound(int32_t emitterIndex, int32_t soundId, int32_t loop, double priority) {
    if (!VoiceEnabled()) return -1;
    LogPendingError("Error prior to playing sample 2 %d\n");
    // The index is checked against the emitter list before the lookup; an emitter inside the range
    // can still be out of use and is refused below.
    if (emitterIndex < 0 || emitterIndex >= static_cast<int32_t>(VoiceAudioSystem().emitters.size())) return -1;
    CAudioEmitter* emitter = Audio_GetEmitter(emitterIndex);
    if (emitter == nullptr || !emitter->inUse) {
        g_DebugConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
        return -1;
    }
    int32_t result = -1;
    CAudioSound* sound = nullptr;
    CAudioVoice* voice = TakeVoice(soundId, static_cast<float>(priority), loop, 0, &result, &sound);
    if (voice == nullptr) return result;
    emitter->AddVoice(voice);
    LogPendingError("Error prior to playing sample %d\n");
    // The voice's own gain is 1 at this point, so the product matches what Audio_VoiceApplyGain
    // would write: a sound at 0.5 on an emitter at 0.5 starts at 0.25. Position, velocity and
    // falloff are the emitter's values at the moment of the start.
    SetSource(SourceOf(voice), {false,
                                sound->gain * emitter->gain,
                                sound->pitch * emitter->pitch,
                                emitter->falloffMaximum,
                                true,
                                emitter->falloffReference,
                                emitter->falloffFactor,
                                {emitter->x, emitter->y, emitter->z},
                                {emitter->vx, emitter->vy, emitter->vz}});
    Audio_StartVoice(sound, voice);
    LogPendingError("Error playing sample %d\n");
    return voice->instanceId;
}

// Tries, in this order, the queue's present voice, the first reusable voice of the pool, a new
// voice while the limit allows, and at last a steal. Null means that the sound is unknown or that
// no voice may be taken for this priority. The voice comes back without the new sound's data,
// which TakeVoice fills in.
CAudioVoice* Audio_AllocVoice(int32_t soundId, float priority) {
    AudioSystem& audio = VoiceAudioSystem();
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr) return nullptr;
    const bool streamed = sound->IsStreamed();
    // A queue keeps its voice, because its buffers are queued on that voice's source.
    if (sound->isQueue) {
        if (CAudioVoice* voice = Audio_FindVoiceOfSound(soundId)) return voice;
    }
    const size_t count = audio.voices.size();
    for (size_t i = 0; i < count; ++i) {
        CAudioVoice* voice = audio.voices[i].get();
        // A queue's voice with buffers still on its source is passed over even when it is not in
        // use, since giving it to another sound would lose them.
        if (Audio_IsQueueId(voice->soundId)) {
            ALint queued = 0;
            alGetSourcei(SourceOf(voice), AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!voice->inUse) return voice;
        if (!voice->streamed) {
            // A buffer sound that has played to its end leaves its source stopped while the voice
            // is still marked in use. Such a voice is released here and handed out; a playing or
            // paused one is kept.
            const ALint state = SourceState(voice);
            if (state != AL_STOPPED && state != AL_INITIAL) continue;
            Audio_VoiceRelease(voice);
            return voice;
        }
        // A streamed voice that was told to stop may be taken before its release, but only by
        // another streamed sound. It leaves its emitter first, so the old emitter does not go on
        // controlling the new playing.
        if (voice->stopRequested && voice->softStop == 0 && streamed) {
            if (voice->emitter != nullptr) voice->emitter->RemoveVoice(voice);
            return voice;
        }
    }
    if (static_cast<int32_t>(count) < audio.voiceLimit) {
        auto voice = std::make_unique<CAudioVoice>();
        // The new voice's place in the pool is also its source index, so the entries must keep
        // their order and none may be erased. The pool holds pointers, so growing it does not move
        // the voices that callers already hold.
        voice->sourceIndex = static_cast<int32_t>(count);
        voice->listenerMask = audio.listenerMask;
        audio.voices.push_back(std::move(voice));
        return audio.voices.back().get();
    }
    // Stealing: the lowest priority strictly below the new one, the earlier voice on a tie; a
    // streamed playing only gives way to another streamed one.
    CAudioVoice* chosen = nullptr;
    for (auto& voice : audio.voices) {
        // With a new priority of 5 and voices at 5, 3, 1 and 1, the first is skipped as not lower
        // and the third is chosen. A softly stopped voice has the floor priority and so goes
        // before ordinary ones.
        if (voice->priority >= priority || (voice->streamed && !streamed)) continue;
        if (chosen == nullptr || voice->priority < chosen->priority) chosen = voice.get();
    }
    // The old playing is stopped before its voice is handed out. When nothing qualified, `chosen`
    // is null and the start fails.
    if (chosen != nullptr) Audio_VoiceStop(chosen, true);
    return chosen;
}

// Expects the source's gain, pitch and position to be set already, so the first samples are heard
// with the right values. Returns false when the sound has nothing to play or the Ogg manager
// refuses it; the voice's flags then stay as they were.
bool Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice) {
    const ALuint source = SourceOf(voice);
    bool started = false;
    if (sound->isQueue) {
        // The buffers are queued on the source already, so there is nothing to attach.
        alSourcePlay(source);
        started = true;
    } else if (sound->IsStreamed()) {
        // The path of a streamed sound is looked up the first time it is needed and kept in the
        // sound for later starts.
        if (sound->streamed && sound->streamPath.empty()) Audio_ResolveStreamPath(sound);
        started = Audio_Ogg().PlaySound(voice->sourceIndex, sound, voice->loop, sound->startOffset, voice->listenerMask,
                                        -1) != -1;
    } else if (sound->alBuffer > 0) {
        alSourcei(source, AL_BUFFER, sound->alBuffer);
        if (alGetError() != AL_NO_ERROR) g_DebugConsole->Output("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->loop ? AL_TRUE : AL_FALSE);
        // The offset refers to the attached buffer, so it has to come after AL_BUFFER; setting it
        // before the play call avoids a burst of the sound's beginning.
        if (sound->startOffset > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, sound->startOffset);
            Audio_CheckError("set track position offset failed");
        }
        alSourcePlay(source);
        started = true;
    }
    if (started) {
        // A reused voice may still carry the stop request of its last playing. The streamed flag
        // is stored per voice so that stop, pause and seek later take the same route as this
        // start.
        voice->stopRequested = false;
        voice->streamed = sound->IsStreamed();
        voice->inUse = true;
    }
    return started;
}

// Ends the voice's playing and makes it free. The source must not be playing or paused, because
// OpenAL refuses to change the buffer then; Audio_VoiceStop stops it first, and Audio_AllocVoice
// calls this for ended sources.
void Audio_VoiceRelease(CAudioVoice* voice) {
    voice->inUse = false;
    voice->softStop = 0;
    voice->stopRequested = false;
    if (voice->emitter != nullptr) voice->emitter->RemoveVoice(voice);
    // The queue is told before the next line, because setting the buffer to 0 takes every queued
    // buffer off the source.
    Audio_QueueNotify(voice, voice->soundId, true);
    alSourcei(SourceOf(voice), AL_BUFFER, 0);
}

// ---- finding -----------------------------------------------------------------------------

CAudioVoice* Audio_FindVoice(int32_t instanceId) {
    // A voice in a soft stop is not found, so to the holder of the id the playing is over as soon
    // as it is asked to stop. The result is often null, and the voice functions called with it
    // accept that.
    for (auto& voice : VoiceAudioSystem().voices)
        if (voice->inUse && voice->softStop == 0 && voice->instanceId == instanceId) return voice.get();
    return nullptr;
}

CAudioVoice* Audio_FindVoiceOfSound(int32_t soundId) {
    // inUse is not tested, so a queue's voice is found even while it is idle. With several voices
    // on one sound, the first in the pool is returned.
    for (auto& voice : VoiceAudioSystem().voices)
        if (voice->softStop == 0 && voice->soundId == soundId) return voice.get();
    return nullptr;
}

// ---- stopping, pausing -------------------------------------------------------------------

void Audio_VoiceStop(CAudioVoice* voice, bool immediate) {
    // A soft stop mutes the voice and leaves the rest to the tick; an immediate one ends the
    // playing now, or through the Ogg manager for a stream.
    if (voice == nullptr || VoiceAudioSystem().noAudio) return;
    // A queue's voice goes on even when not in use, because its source may still hold buffers that
    // the release has to take off.
    if (!voice->inUse && !Audio_IsQueueId(voice->soundId)) return;
    if (!immediate) {
        // A second request must not set the count back to 1, or repeated calls would keep the
        // voice from ending.
        if (voice->softStop != 0) return;
        voice->softStop = 1;
        voice->gain = 0.0f;
        // The floor priority makes this voice the first choice if a new sound has to steal one.
        voice->priority = AUDIO_SOFT_STOP_PRIORITY;
        alSourcef(SourceOf(voice), AL_GAIN, 0.0f);
        return;
    }
    voice->stopRequested = true;
    // VoiceAudioSystem playing that went through the Ogg manager is ended by it; its tick releases the voice.
    if (voice->streamed && voice->inUse) {
        Audio_Ogg().StopChannel(voice->sourceIndex);
        return;
    }
    alSourceStop(SourceOf(voice));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output("Error stopping sound %d error code %d\n", voice->soundId, error);
    Audio_VoiceRelease(voice);
}

void Audio_Stop(int32_t id) {
    if (!VoiceEnabled()) return;
    if (IsInstanceId(id)) {
        // An id whose playing has ended gives null here, which Audio_VoiceStop ignores.
        Audio_VoiceStop(Audio_FindVoice(id), false);
        return;
    }
    ForEachVoiceOf(id, [](CAudioVoice* voice) {
        // A stream that was stopped at once stays in use until the Ogg manager is done with it.
        // Its stop request is already set, so it is left alone.
        if (!voice->stopRequested) Audio_VoiceStop(voice, false);
    });
}

void Audio_StopAll(bool immediate) {
    if (VoiceAudioSystem().noAudio) return;
    for (auto& voice : VoiceAudioSystem().voices) Audio_VoiceStop(voice.get(), immediate);
}

void Audio_VoicePause(CAudioVoice* voice) {
    if (voice == nullptr || !voice->inUse || Audio_GetSound(voice->soundId) == nullptr) return;
    if (voice->streamed) {
        Audio_Ogg().PauseChannel(voice->sourceIndex);
        return;
    }
    // Just a playing source is paused; one that has ended stays stopped, so a later resume does
    // not bring it back.
    if (SourceState(voice) != AL_PLAYING) return;
    alSourcePause(SourceOf(voice));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output("Error pausing sound %d error code %d\n", voice->soundId, error);
}

void Audio_VoiceResume(CAudioVoice* voice) {
    if (voice == nullptr || !voice->inUse || Audio_GetSound(voice->soundId) == nullptr) return;
    if (voice->streamed) {
        Audio_Ogg().ResumeChannel(voice->sourceIndex);
        return;
    }
    // Playing a source that already plays would start it again from the beginning, so nothing but
    // a paused one is resumed.
    if (SourceState(voice) != AL_PAUSED) return;
    alSourcePlay(SourceOf(voice));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output("Error resuming sound %d error code %d\n", voice->soundId, error);
}

void Audio_Pause(int32_t id) {
    if (!VoiceEnabled()) return;
    if (IsInstanceId(id))
        Audio_VoicePause(Audio_FindVoice(id));
    else
        ForEachVoiceOf(id, Audio_VoicePause);
}

void Audio_Resume(int32_t id) {
    if (!VoiceEnabled()) return;
    if (IsInstanceId(id))
        Audio_VoiceResume(Audio_FindVoice(id));
    else
        ForEachVoiceOf(id, Audio_VoiceResume);
}

// Voices in a soft stop are still in use, so they are paused too.
void Audio_PauseAll() {
    if (!VoiceEnabled()) return;
    for (auto& voice : VoiceAudioSystem().voices)
        if (voice->inUse) Audio_VoicePause(voice.get());
}

// There is no record of who paused a voice, so one paused earlier by its own id is resumed here as
// well.
void Audio_ResumeAll() {
    if (!VoiceEnabled()) return;
    for (auto& voice : VoiceAudioSystem().voices)
        if (voice->inUse) Audio_VoiceResume(voice.get());
}

// ---- tests -------------------------------------------------------------------------------

bool Audio_VoiceIsPlaying(const CAudioVoice* voice) {
    if (voice == nullptr || !voice->inUse) return false;
    const CAudioSound* sound = Audio_GetSound(voice->soundId);
    if (sound == nullptr) return false;
    // A stream counts as playing for as long as its voice is in use. Its source state says little,
    // since a source stops by itself whenever its queued buffers run out.
    if (sound->IsStreamed()) return true;
    const ALint state = SourceState(voice);
    // A paused sound still counts as playing, so both tests can be true for the same voice.
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool Audio_VoiceIsPaused(const CAudioVoice* voice) {
    return voice != nullptr && voice->inUse && SourceState(voice) == AL_PAUSED;
}

// Both tests accept null, so an instance id that is not found answers false. The search by sound
// id also sees voices in a soft stop, which the search by instance id leaves out.
template <bool (*Test)(const CAudioVoice*)>
bool AnyVoice(int32_t id) {
    if (!VoiceEnabled()) return false;
    if (IsInstanceId(id)) return Test(Audio_FindVoice(id));
    for (auto& voice : VoiceAudioSystem().voices)
        if (voice->soundId == id && Test(voice.get())) return true;
    return false;
}

bool Audio_IsPlaying(int32_t id) {
    return AnyVoice<Audio_VoiceIsPlaying>(id);
}

bool Audio_IsPaused(int32_t id) {
    return AnyVoice<Audio_VoiceIsPaused>(id);
}

// ---- gains and fades ---------------------------------------------------------------------

int32_t Audio_FadeFrames(int32_t milliseconds) {
    // The rate comes from the game-speed timer if there is one, else from the current room, else
    // it stays at 30. The range test further down also sends huge and NaN rates back to 30, which
    // keeps the cast to an integer valid.
    double fps = 30.0;
    if (Run_HasGameSpeed()) {
        fps = Run_GameSpeedTimer().GetFPS();
    } else if (const CRunningRoom* room = Room_Current()) {
        fps = room->speed;
    }
    // VoiceAudioSystem rate below one frame a second has no whole frames to divide by.
    const int32_t rate = fps >= 1.0 && fps < 1e9 ? static_cast<int32_t>(fps) : 30;
    // Both divisions round down: at 60 frames a second a frame counts as 16 ms, so 500 ms gives 31
    // frames. The inner maximum avoids a division by zero above 1000 frames a second; the outer
    // one turns 10 ms at 30 frames a second, which would be 0, into 1.
    const int32_t perFrame = std::max(1, 1000 / rate);
    return std::max(1, milliseconds / perFrame);
}

void Audio_SetGain(int32_t id, float gain, int32_t milliseconds) {
    if (!VoiceEnabled()) return;
    // Negative gains become silence; there is no upper limit here.
    if (gain < 0.0f) gain = 0.0f;
    if (IsInstanceId(id)) {
        Audio_VoiceSetGain(Audio_FindVoice(id), gain, milliseconds);
        return;
    }
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return;
    if (milliseconds == 0) {
        // The early return needs both conditions: with a fade still running, even an equal gain
        // has to go on and cancel it.
        if (gain == sound->gain && sound->fadeFrames <= 0) return;
        sound->gain = gain;
        sound->fadeFrames = 0;
        Audio_SoundApplyGain(id);
        return;
    }
    const int32_t frames = Audio_FadeFrames(milliseconds);
    // The step starts from the present gain, so a new fade takes over smoothly from an unfinished
    // one. From 1.0 to 0.25 in 30 frames the step is -0.025. The source itself is not touched
    // here.
    sound->fadeStep = (gain - sound->gain) / static_cast<float>(frames);
    sound->fadeFrames = frames;
}

void Audio_VoiceSetGain(CAudioVoice* voice, float gain, int32_t milliseconds) {
    if (voice == nullptr) return;
    if (milliseconds == 0) {
        if (gain == voice->gain && voice->fadeFrames <= 0) return;
        voice->gain = gain;
        voice->fadeFrames = 0;
        Audio_VoiceApplyGain(voice);
        return;
    }
    const int32_t frames = Audio_FadeFrames(milliseconds);
    // Same scheme as for a sound, but on the voice's own factor, so other voices of the sound keep
    // their loudness.
    voice->fadeStep = (gain - voice->gain) / static_cast<float>(frames);
    voice->fadeFrames = frames;
}

float Audio_GetGain(int32_t id) {
    if (!VoiceAudioSystem().newAudio) return 0.0f;
    if (IsInstanceId(id)) {
        const CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->gain : 0.0f;
    }
    const CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->gain : 0.0f;
}

float Audio_GetSoundGain(int32_t soundId) {
    // The fallback is 1, not the 0 of Audio_GetGain, because the result is used as a factor and a
    // missing sound must not mute the voice.
    if (VoiceAudioSystem().noAudio) return 1.0f;
    const CAudioSound* sound = Audio_GetSound(soundId);
    return sound != nullptr ? sound->gain : 1.0f;
}

void Audio_VoiceApplyGain(CAudioVoice* voice) {
    // A voice in a soft stop was muted directly on its source; writing the product again would
    // make it heard. The voice must not be null.
    if (!voice->inUse || voice->softStop != 0 || voice->sourceIndex < 0) return;
    // Three factors multiply: a sound at 0.5, a voice at 0.8 and an emitter at 0.5 give 0.2.
    alSourcef(SourceOf(voice), AL_GAIN, Audio_GetSoundGain(voice->soundId) * voice->gain * EmitterGain(voice));
}

void Audio_SoundApplyGain(int32_t soundId) {
    ForEachVoiceOf(soundId, Audio_VoiceApplyGain);
}

// ---- pitch -------------------------------------------------------------------------------

void Audio_SetPitch(int32_t id, float pitch) {
    if (!VoiceEnabled()) return;
    pitch = std::clamp(pitch, kLowestPitch, kHighestPitch);
    if (IsInstanceId(id)) {
        CAudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return;
        voice->pitch = pitch;
        if (voice->sourceIndex >= 0) alSourcef(SourceOf(voice), AL_PITCH, pitch);
        return;
    }
    // The stored pitch serves later starts, while the loop brings it to voices already playing,
    // times their emitter's pitch: 2.0 on an emitter at 0.5 reaches the source as 1.0.
    if (CAudioSound* sound = Audio_GetSound(id)) sound->pitch = pitch;
    ForEachVoiceOf(id, [pitch](CAudioVoice* voice) {
        if (voice->inUse && voice->softStop == 0) alSourcef(SourceOf(voice), AL_PITCH, pitch * EmitterPitch(voice));
    });
}

float Audio_GetPitch(int32_t id) {
    if (!VoiceAudioSystem().newAudio) return 1.0f;
    if (IsInstanceId(id)) {
        const CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->pitch : 1.0f;
    }
    const CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->pitch : 1.0f;
}

// ---- track position ----------------------------------------------------------------------

void Audio_SetTrackPosition(int32_t id, float seconds) {
    if (!VoiceEnabled()) return;
    // For a sound id the position is where later starts begin and running voices are left alone;
    // for an instance id the playing itself moves.
    if (seconds < 0.0f) seconds = 0.0f;
    if (Audio_IsQueueId(id)) {
        g_DebugConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (!IsInstanceId(id)) {
        CAudioSound* sound = id >= 0 ? Audio_GetSound(id) : nullptr;
        // A position at or past the end is ignored and the old start offset stays: with a length
        // of 10 seconds, 12 changes nothing.
        if (sound != nullptr && seconds < Audio_GetLength(id)) sound->startOffset = seconds;
        return;
    }
    CAudioVoice* voice = Audio_FindVoice(id);
    const CAudioSound* sound = voice != nullptr ? Audio_GetSound(voice->soundId) : nullptr;
    if (sound == nullptr) return;
    if (voice->streamed) {
        Audio_Ogg().SeekChannel(voice->sourceIndex, seconds);
    } else if (Audio_VoiceIsPlaying(voice)) {
        alSourcef(SourceOf(voice), AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
    }
}

float Audio_GetTrackPos(int32_t id) {
    if (!VoiceEnabled()) return 0.0f;
    const CAudioVoice* voice = nullptr;
    if (IsInstanceId(id)) {
        voice = Audio_FindVoice(id);
    } else if (Audio_IsQueueId(id)) {
        voice = Audio_FindVoiceOfSound(id);
    } else if (id >= 0) {
        // A sound id has no single playing to ask, so the answer is the offset its next start will
        // use.
        const CAudioSound* sound = Audio_GetSound(id);
        return sound != nullptr ? sound->startOffset : 0.0f;
    }
    CAudioSound* sound = voice != nullptr ? Audio_GetSound(voice->soundId) : nullptr;
    if (sound == nullptr) return 0.0f;
    if (!voice->streamed) {
        ALfloat offset = 0.0f;
        alGetSourcef(SourceOf(voice), AL_SEC_OFFSET, &offset);
        return offset;
    }
    if (voice->stopRequested) return 0.0f;
    // The rate may be unknown until the sound has been resolved. It is tested again below, because
    // it is the divisor.
    if (sound->sampleRate <= 0) Audio_Ogg().ResolveSound(sound);
    ALint sampleOffset = 0;
    alGetSourcei(SourceOf(voice), AL_SAMPLE_OFFSET, &sampleOffset);
    Audio_CheckError("Audio_GetTrackPos");
    const SOggChannel* channel = Audio_Ogg().FindChannel(voice->sourceIndex, voice->syncGroup);
    if (channel == nullptr || sound->sampleRate <= 0) return 0.0f;
    // A frame is one sample for each channel at two bytes a sample, so stereo divides by 4. The
    // maximum guards against a channel count of 0.
    const int32_t framesPerBuffer = static_cast<int32_t>(OGG_HALF_SIZE) / (std::max(sound->channels, 1) * 2);
    // The source's offset covers just the buffers still on it, so the finished ones are added.
    // With 11025 frames a buffer, 4 finished and an offset of 11025, that is 55125 frames, or 1.25
    // seconds at 44100 Hz; a seek to 10 seconds makes it 11.25.
    const double frames = static_cast<double>(framesPerBuffer) * channel->finishedBuffers.load() + sampleOffset;
    float position = static_cast<float>(frames / sound->sampleRate) + channel->seekSeconds.load();
    // The count runs on across loops: at a length of 10 seconds, 23 becomes 3 for a looping voice
    // and 10 for any other. An unknown length of 0 skips this and so keeps the modulo away from
    // zero.
    if (sound->length > 0.0f && position > sound->length)
        position = voice->loop ? std::fmod(position, sound->length) : sound->length;
    return position;
}

// ---- listener masks ----------------------------------------------------------------------

uint32_t Audio_GetSoundListenerMask(int32_t id) {
    // The mask belongs to one playing. Sound ids, ended playings and disabled audio all answer 1,
    // the default mask of a voice.
    if (!VoiceEnabled() || !IsInstanceId(id)) return 1;
    const CAudioVoice* voice = Audio_FindVoice(id);
    return voice != nullptr ? voice->listenerMask : 1;
}

void Audio_SetSoundListenerMask(int32_t id, uint32_t mask) {
    if (!VoiceEnabled() || !IsInstanceId(id)) return;
    // Changes the voice's record alone; no OpenAL call is made here.
    if (CAudioVoice* voice = Audio_FindVoice(id)) voice->listenerMask = mask;
}
