/*
 * Keeps the settings of the sound emitters and of the one listener, and carries them to OpenAL.
 * Positions, velocities, the listener's orientation and emitter gain are only stored when set and
 * reach OpenAL on the next audio tick, while falloff, pitch and master gain are also sent at once.
 * Emitters sit in a table of the shared audio state and hold plain pointers to voices, which point
 * back at their emitter, so both ends have to change together. Audio_UpdateEmitters, which
 * Audio_Tick runs after setting the voices' gains, moves the sources and lets go of voices that
 * have ended.
 */
#include "audio/Audio_Emitter.h"

#include "audio/Audio_Device.h"
#include "audio/Audio_Main.h"
#include "core/Console_Output.h"
#include "ds/DS_Map.h"

#include <AL/al.h>

#include <iterator>

namespace {

AudioSystem& A() {
    return Audio_State();
}

// An emitter the operations may act on: a slot inside the table that holds one, with the new
// audio system on. Slots the table grew by but never filled count as missing.
CAudioEmitter* Usable(int32_t index) {
    // With newAudio off this gives null for every index, so the setters below do nothing and the
    // getters return their fallback values. A freed emitter still passes; Audio_EmitterExists adds
    // the check of inUse.
    return A().newAudio ? Audio_GetEmitter(index) : nullptr;
}

// Decides whether a voice keeps its place on an emitter. A streamed sound counts for as long as
// its voice is in use, without asking OpenAL, because a source whose queue runs dry reports itself
// stopped although more data may follow. Paused counts as sounding, so that pausing does not
// detach the voice.
bool Sounding(const CAudioVoice* voice) {
    if (!voice->inUse) return false;
    const CAudioSound* sound = Audio_GetSound(voice->soundId);
    if (sound != nullptr && sound->IsStreamed()) return true;
    ALint state = AL_INITIAL;
    alGetSourcei(Audio_SourceName(voice->sourceIndex), AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// The OpenAL distance models by falloff value.
const ALenum kFalloffModels[] = {AL_NONE,
                                 AL_INVERSE_DISTANCE,
                                 AL_INVERSE_DISTANCE_CLAMPED,
                                 AL_LINEAR_DISTANCE,
                                 AL_LINEAR_DISTANCE_CLAMPED,
                                 AL_EXPONENT_DISTANCE,
                                 AL_EXPONENT_DISTANCE_CLAMPED};

} // namespace

// ---- CAudioEmitter -----------------------------------------------------------------------

void CAudioEmitter::Reset(uint32_t globalMask) {
    // Leaves inUse and the voice list alone, so Audio_EmitterCreate has to mark the emitter as
    // used itself.
    x = y = z = 0;
    vx = vy = vz = 0;
    falloffReference = 100.0f;
    falloffMaximum = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    listenerMask = globalMask;
}

// Links both ways: the voice gets its emitter and a copy of the listener mask, and the emitter
// gets the voice. The mask is copied once, so a later change of the emitter's mask does not reach
// voices already on it.
void CAudioEmitter::AddVoice(CAudioVoice* voice) {
    voice->emitter = this;
    voice->listenerMask = listenerMask;
    for (CAudioVoice*& slot : voices) {
        // Slots of ended voices are reused as well as empty ones, which keeps the list from
        // growing with every sound played.
        if (slot == nullptr || !slot->inUse) {
            slot = voice;
            return;
        }
    }
    voices.push_back(voice);
}

void CAudioEmitter::RemoveVoice(CAudioVoice* voice) {
    for (CAudioVoice*& slot : voices) {
        if (slot == voice) {
            // The slot is emptied, not erased, so the other entries keep their places and AddVoice
            // can fill it again.
            slot = nullptr;
            break;
        }
    }
    voice->emitter = nullptr;
}

void CAudioEmitter::ClearVoices() {
    for (CAudioVoice*& slot : voices) {
        // A listed voice may since have been started on another emitter; its pointer is cleared
        // only while it still names this one.
        if (slot != nullptr && slot->emitter == this) slot->emitter = nullptr;
        slot = nullptr;
    }
}

// ---- CAudioListener ----------------------------------------------------------------------

void CAudioListener::Apply() const {
    if (!AudioDevice_HasContext()) return;
    alListener3f(AL_POSITION, position[0], position[1], position[2]);
    // alGetError also clears the error, so each of the three checks reports on its own call and
    // not on the one before.
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output("Error setting listener position %d\n", error);
    alListener3f(AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output("Error setting listener velocity %d\n", error);
    alListenerfv(AL_ORIENTATION, orientation);
    error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output("Error setting listener orientation %d\n", error);
}

// Unlike Apply this has no check for a context, and the tick does not send the gain again, so the
// value has to reach OpenAL here.
void CAudioListener::SetGain(float newGain) {
    gain = newGain;
    alListenerf(AL_GAIN, gain);
}

// ---- emitters ----------------------------------------------------------------------------

CAudioEmitter* Audio_GetEmitter(int32_t index) {
    auto& emitters = A().emitters;
    return index >= 0 && index < static_cast<int32_t>(emitters.size()) ? emitters[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

// Returns the lowest free index, or -1 with the new audio system off. A full table of 8 grows to
// 16 and gives index 8; slots 9 to 15 stay null until a later call reaches them.
int32_t Audio_EmitterCreate() {
    AudioSystem& audio = A();
    if (!audio.newAudio) return -1;
    for (size_t i = 0; i < audio.emitters.size(); ++i) {
        auto& slot = audio.emitters[i];
        // A slot the table only grew by gets its emitter here; since a new emitter is not in use,
        // the check below takes it at once. Reset runs for new emitters only, so a freed one keeps
        // its settings.
        if (!slot) {
            slot = std::make_unique<CAudioEmitter>();
            slot->Reset(audio.listenerMask);
        }
        if (!slot->inUse) {
            slot->inUse = true;
            return static_cast<int32_t>(i);
        }
    }
    const size_t index = audio.emitters.size();
    // Growing moves the owning pointers but not the emitters, so the pointers that voices hold
    // stay valid.
    audio.emitters.resize(index + AUDIO_EMITTER_GROWTH);
    audio.emitters[index] = std::make_unique<CAudioEmitter>();
    audio.emitters[index]->Reset(audio.listenerMask);
    audio.emitters[index]->inUse = true;
    return static_cast<int32_t>(index);
}

// Stops what plays on the emitter and marks its slot free. Voices already in a soft stop, and
// those without a source, are passed over.
void Audio_EmitterFree(int32_t index) {
    CAudioEmitter* emitter = Usable(index);
    if (emitter == nullptr) return;
    for (CAudioVoice* voice : emitter->voices)
        if (voice != nullptr && voice->inUse && voice->softStop == 0 && voice->sourceIndex >= 0)
            Audio_Stop(voice->instanceId);
    emitter->inUse = false;
}

bool Audio_EmitterExists(int32_t index) {
    if (A().noAudio) return false;
    const CAudioEmitter* emitter = Usable(index);
    return emitter != nullptr && emitter->inUse;
}

// Stores the position only; Audio_UpdateEmitters sends it to every sounding voice of the emitter
// on the next tick.
void Audio_EmitterSetPosition(int32_t index, double x, double y, double z) {
    if (CAudioEmitter* emitter = Usable(index)) {
        emitter->x = static_cast<float>(x);
        emitter->y = static_cast<float>(y);
        emitter->z = static_cast<float>(z);
    }
}

void Audio_EmitterSetVelocity(int32_t index, double x, double y, double z) {
    if (CAudioEmitter* emitter = Usable(index)) {
        emitter->vx = static_cast<float>(x);
        emitter->vy = static_cast<float>(y);
        emitter->vz = static_cast<float>(z);
    }
}

// All three values are written in every case, zeros for a missing emitter, so callers need not
// clear the array first.
void Audio_EmitterGetPosition(int32_t index, float out[3]) {
    const CAudioEmitter* emitter = Usable(index);
    out[0] = emitter != nullptr ? emitter->x : 0.0f;
    out[1] = emitter != nullptr ? emitter->y : 0.0f;
    out[2] = emitter != nullptr ? emitter->z : 0.0f;
}

void Audio_EmitterGetVelocity(int32_t index, float out[3]) {
    const CAudioEmitter* emitter = Usable(index);
    out[0] = emitter != nullptr ? emitter->vx : 0.0f;
    out[1] = emitter != nullptr ? emitter->vy : 0.0f;
    out[2] = emitter != nullptr ? emitter->vz : 0.0f;
}

// The values are stored for the emitter and also pushed to its playing voices here, because the
// tick sends only position and velocity.
void Audio_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor) {
    CAudioEmitter* emitter = Usable(index);
    if (emitter == nullptr) return;
    emitter->falloffReference = static_cast<float>(reference);
    emitter->falloffMaximum = static_cast<float>(maximum);
    emitter->falloffFactor = static_cast<float>(factor);
    for (CAudioVoice* voice : emitter->voices) {
        if (!Audio_VoiceIsPlaying(voice)) continue;
        const ALuint source = Audio_SourceName(voice->sourceIndex);
        alSourcef(source, AL_MAX_DISTANCE, emitter->falloffMaximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffReference);
        alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
        if (alGetError() != AL_NO_ERROR) g_DebugConsole->Output("Error updating emitter\n");
    }
}

void Audio_EmitterSetGain(int32_t index, double gain) {
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (A().noAudio || !(gain >= 0.0)) return;
    // No source is touched here: the tick multiplies this gain into each voice's gain.
    if (CAudioEmitter* emitter = Usable(index)) emitter->gain = static_cast<float>(gain);
}

float Audio_EmitterGetGain(int32_t index) {
    const CAudioEmitter* emitter = A().noAudio ? nullptr : Usable(index);
    return emitter != nullptr ? emitter->gain : 0.0f;
}

// Stores the pitch and sends it at once to the voices that have a source and are not in a soft
// stop. A pitch below zero or NaN is ignored.
void Audio_EmitterSetPitch(int32_t index, double pitch) {
    if (A().noAudio || !(pitch >= 0.0)) return;
    CAudioEmitter* emitter = Usable(index);
    if (emitter == nullptr) return;
    emitter->pitch = static_cast<float>(pitch);
    for (CAudioVoice* voice : emitter->voices) {
        if (voice == nullptr || !voice->inUse || voice->softStop != 0 || voice->sourceIndex < 0) continue;
        const CAudioSound* sound = Audio_GetSound(voice->soundId);
        // The sound's own pitch is kept as a factor: an emitter at 1.5 and a sound at 2.0 give the
        // source 3.0.
        if (sound != nullptr) alSourcef(Audio_SourceName(voice->sourceIndex), AL_PITCH, emitter->pitch * sound->pitch);
    }
}

float Audio_EmitterGetPitch(int32_t index) {
    const CAudioEmitter* emitter = A().noAudio ? nullptr : Usable(index);
    return emitter != nullptr ? emitter->pitch : 1.0f;
}

uint32_t Audio_GetEmitterListenerMask(int32_t index) {
    const CAudioEmitter* emitter = A().noAudio ? nullptr : Usable(index);
    return emitter != nullptr ? emitter->listenerMask : 1;
}

void Audio_SetEmitterListenerMask(int32_t index, uint32_t mask) {
    if (A().noAudio) return;
    // Counts for voices added from now on, as AddVoice copies the mask.
    if (CAudioEmitter* emitter = Usable(index)) emitter->listenerMask = mask;
}

// Goes through the emitters in use. Each listed voice either has its source moved to the emitter
// or, once it no longer sounds, is released and its slot emptied for AddVoice.
void Audio_UpdateEmitters() {
    for (auto& emitter : A().emitters) {
        if (!emitter || !emitter->inUse) continue;
        for (CAudioVoice*& voice : emitter->voices) {
            if (voice == nullptr) continue;
            if (Sounding(voice)) {
                const ALuint source = Audio_SourceName(voice->sourceIndex);
                alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
                alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
                if (alGetError() != AL_NO_ERROR) g_DebugConsole->Output("Error updating emitter\n");
                continue;
            }
            // The stop state is cleared together with inUse, so that the voice does not carry a
            // half-finished soft stop into its next use.
            voice->inUse = false;
            voice->softStop = 0;
            voice->stopRequested = false;
            if (voice->emitter == emitter.get()) voice->emitter = nullptr;
            // The loop variable is a reference to the list's slot, so this empties the slot
            // itself.
            voice = nullptr;
        }
    }
}

// ---- listener ----------------------------------------------------------------------------

namespace {
// Index 0 is the only listener. The result is also null with sound switched off or before
// Audio_Init has made the listener, and the callers treat these cases alike.
CAudioListener* Listener(int32_t index) {
    return index == 0 && !A().noAudio ? A().listener.get() : nullptr;
}
} // namespace

// Stored only; CAudioListener::Apply sends it at the start of the next tick, with velocity and
// orientation.
void Audio_ListenerSetPosition(int32_t index, double x, double y, double z) {
    if (CAudioListener* listener = Listener(index)) {
        listener->position[0] = static_cast<float>(x);
        listener->position[1] = static_cast<float>(y);
        listener->position[2] = static_cast<float>(z);
    }
}

void Audio_ListenerSetVelocity(int32_t index, double x, double y, double z) {
    if (CAudioListener* listener = Listener(index)) {
        listener->velocity[0] = static_cast<float>(x);
        listener->velocity[1] = static_cast<float>(y);
        listener->velocity[2] = static_cast<float>(z);
    }
}

void Audio_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX, double upY,
                                  double upZ) {
    CAudioListener* listener = Listener(index);
    if (listener == nullptr) return;
    const double values[6] = {atX, atY, atZ, upX, upY, upZ};
    for (int i = 0; i < 6; ++i) listener->orientation[i] = static_cast<float>(values[i]);
}

// Returns a map of what was last set, which may not have reached OpenAL yet, or -1 without a
// listener. Each entry is a key, a number and a null text.
int32_t Audio_ListenerGetData(int32_t index) {
    const CAudioListener* listener = Listener(index);
    if (listener == nullptr) return -1;
    const float* p = listener->position;
    const float* v = listener->velocity;
    const float* o = listener->orientation;
    return CreateDsMap(12, "x", double(p[0]), nullptr, "y", double(p[1]), nullptr, "z", double(p[2]), nullptr, "vx",
                       double(v[0]), nullptr, "vy", double(v[1]), nullptr, "vz", double(v[2]), nullptr, "lookat_x",
                       double(o[0]), nullptr, "lookat_y", double(o[1]), nullptr, "lookat_z", double(o[2]), nullptr,
                       "up_x", double(o[3]), nullptr, "up_y", double(o[4]), nullptr, "up_z", double(o[5]), nullptr);
}

uint32_t Audio_GetListenerMask() {
    return A().listenerMask;
}

// Existing emitters keep their masks; the new value goes to emitters made after this, through
// Reset.
void Audio_SetListenerMask(uint32_t mask) {
    A().listenerMask = mask;
}

int32_t Audio_GetListenerInfo(int32_t index) {
    // Only index 0 gets past this, so the mask below is 1 << 0 = 1.
    if (index != 0) return -1;
    return CreateDsMap(3, "name", 0.0, "default", "mask", double(1u << index), nullptr, "index", double(index),
                       nullptr);
}

int32_t Audio_GetListenerCount() {
    return 1;
}

void Audio_SetFalloffModel(int32_t model) {
    if (A().noAudio) return;
    // Models 0 to 6 index the table; -1 or 7 is logged and leaves the current model in force.
    if (model < 0 || model >= static_cast<int32_t>(std::size(kFalloffModels))) {
        g_DebugConsole->Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    alDistanceModel(kFalloffModels[model]);
}
