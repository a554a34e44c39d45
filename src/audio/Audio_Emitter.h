// Positional sound: emitters, on which any number of voices play and which the tick moves with
// their voices, the one OpenAL listener, and OpenAL's global falloff model.
//
// Emitters live in a table that grows 8 slots at a time; the index is what game code holds. A
// freed emitter keeps its settings and comes back with them when created again. Emitters are
// deleted only at process exit, so a voice may keep a pointer to its emitter.
#pragma once

#include <cstdint>
#include <vector>

struct CAudioVoice;

constexpr int32_t AUDIO_EMITTER_GROWTH = 8;

struct CAudioEmitter {
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
    bool inUse = false;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    // The voices started on it; empty slots are null. Not owned.
    std::vector<CAudioVoice*> voices;

    // Back to the defaults, the listener mask taken from the global mask.
    void Reset(uint32_t globalMask);
    void AddVoice(CAudioVoice* voice);
    void RemoveVoice(CAudioVoice* voice);
    void ClearVoices();
};

struct CAudioListener {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float orientation[6] = {0, 0, 1, 0, 1, 0}; // at x, y, z, then up x, y, z
    float gain = 1.0f;

    // Sends position, velocity and orientation to OpenAL (nothing without a context).
    void Apply() const;
    // Stores the master gain and sends it at once.
    void SetGain(float newGain);
    float GetGain() const { return gain; }
};

int32_t Audio_EmitterCreate();
void Audio_EmitterFree(int32_t index);
bool Audio_EmitterExists(int32_t index);
// The emitter at an index that holds one (in use or not), else null.
CAudioEmitter* Audio_GetEmitter(int32_t index);
void Audio_EmitterSetPosition(int32_t index, double x, double y, double z);
void Audio_EmitterSetVelocity(int32_t index, double x, double y, double z);
void Audio_EmitterGetPosition(int32_t index, float out[3]);
void Audio_EmitterGetVelocity(int32_t index, float out[3]);
void Audio_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor);
void Audio_EmitterSetGain(int32_t index, double gain);
float Audio_EmitterGetGain(int32_t index);
void Audio_EmitterSetPitch(int32_t index, double pitch);
float Audio_EmitterGetPitch(int32_t index);
uint32_t Audio_GetEmitterListenerMask(int32_t index);
void Audio_SetEmitterListenerMask(int32_t index, uint32_t mask);
// The tick's emitter pass: live voices follow their emitters, the rest leave them.
void Audio_UpdateEmitters();

void Audio_ListenerSetPosition(int32_t listener, double x, double y, double z);
void Audio_ListenerSetVelocity(int32_t listener, double x, double y, double z);
void Audio_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX, double upY,
                                  double upZ);
int32_t Audio_ListenerGetData(int32_t listener);
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
int32_t Audio_GetListenerInfo(int32_t listener);
int32_t Audio_GetListenerCount();

// 0..6: none, inverse distance (the start-up model), inverse clamped, linear, linear clamped,
// exponent, exponent clamped.
void Audio_SetFalloffModel(int32_t model);
