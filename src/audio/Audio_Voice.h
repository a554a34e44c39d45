// Voices: one playing of a sound on one source of the pool. Game code starts a sound and holds
// the voice's instance id (400001 and up, never reused); most operations take either that id,
// for one playing, or a sound id, for the sound and every voice that plays it.
//
// A voice is taken from the pool when a sound starts: a free one, one whose playing has ended,
// a new one while the pool has room, else the voice of the lowest priority below the new one,
// which is stopped at once. A soft stop silences the voice at once and ends it on the second
// tick after it was asked for. Fades run in the tick, one step per frame.
#pragma once

#include <cstdint>

struct CAudioEmitter;
struct CAudioSound;

constexpr int32_t AUDIO_FIRST_INSTANCE_ID = 400001;
constexpr float AUDIO_SOFT_STOP_PRIORITY = -1000000000.0f;

struct CAudioVoice {
    bool loop = false;
    bool inUse = false;
    int32_t softStop = 0; // 1..3 while a soft stop runs
    bool streamed = false;
    bool stopRequested = false;
    int32_t sourceIndex = -1;
    int32_t instanceId = 0;
    int32_t soundId = -1;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
    int32_t syncGroup = -1;
    uint32_t listenerMask = 1;
    CAudioEmitter* emitter = nullptr;
};

// Starts; each gives the instance id, -1 or 0 when nothing started (see the .cpp for which).
int32_t Audio_PlaySimpleSound(int32_t soundId, float priority, int32_t loop);
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double falloffReference, double falloffMaximum,
                          double falloffFactor, int32_t loop, double priority);
int32_t Audio_PlaySound(int32_t emitter, int32_t soundId, int32_t loop, double priority);

CAudioVoice* Audio_AllocVoice(int32_t soundId, float priority);
bool Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice);
void Audio_VoiceRelease(CAudioVoice* voice);

CAudioVoice* Audio_FindVoice(int32_t instanceId);
CAudioVoice* Audio_FindVoiceOfSound(int32_t soundId);

void Audio_VoiceStop(CAudioVoice* voice, bool immediate);
void Audio_Stop(int32_t id);
void Audio_StopAll(bool immediate);

void Audio_VoicePause(CAudioVoice* voice);
void Audio_VoiceResume(CAudioVoice* voice);
void Audio_Pause(int32_t id);
void Audio_Resume(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();

bool Audio_VoiceIsPlaying(const CAudioVoice* voice);
bool Audio_VoiceIsPaused(const CAudioVoice* voice);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);

// Frames of a fade of `milliseconds` at the game's frame rate (at least 1).
int32_t Audio_FadeFrames(int32_t milliseconds);
void Audio_SetGain(int32_t id, float gain, int32_t milliseconds);
void Audio_VoiceSetGain(CAudioVoice* voice, float gain, int32_t milliseconds);
float Audio_GetGain(int32_t id);
float Audio_GetSoundGain(int32_t soundId);
void Audio_VoiceApplyGain(CAudioVoice* voice);
void Audio_SoundApplyGain(int32_t soundId);

void Audio_SetPitch(int32_t id, float pitch);
float Audio_GetPitch(int32_t id);

void Audio_SetTrackPosition(int32_t id, float seconds);
float Audio_GetTrackPos(int32_t id);

uint32_t Audio_GetSoundListenerMask(int32_t id);
void Audio_SetSoundListenerMask(int32_t id, uint32_t mask);
