/*
 * Runs the legacy sounds on OpenAL and hands music to the MP3 player, through one SoundHardware
 * that Sound_CreateBackend makes. Load turns a WAV image into a HardwareSound, which the slots of
 * Sound_Legacy.cpp own and pass back to Play, Stop and SetVolume. Volume changes are only noted by
 * SetVolume; Tick carries them out a step per frame. With "-noaudio" these calls return early.
 * Quit has to release the records and the music while the OpenAL context still exists.
 */
#include "audio/Sound_Hardware.h"

#include "audio/Audio_Device.h"
#include "audio/Audio_Main.h"
#include "audio/Audio_Wav.h"
#include "audio/Sound_Legacy.h"
#include "audio/Sound_Music.h"
#include "core/Console_Output.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <algorithm>
#include <cstring>

namespace {

// The longest music file name the back end remembers.
constexpr size_t kMostMusicName = 255;

std::unique_ptr<SoundHardware> s_backend;

} // namespace

// ---- records -----------------------------------------------------------------------------

HardwareSound::~HardwareSound() {
    // Without a device there is no context to call into. The sources are detached and deleted
    // before the buffer, because OpenAL refuses to delete a buffer that a source still uses.
    if (AudioDevice_Kind() == AudioDeviceKind::None) return;
    alSourceStopv(4, sources);
    for (ALuint source : sources) alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(4, sources);
    alDeleteBuffers(1, &buffer);
}

// ---- SoundHardware -----------------------------------------------------------------------

SoundHardware* Sound_Backend() {
    return s_backend.get();
}

// Reading an error also clears it, so each call reports only what has gone wrong since the last
// read.
void SoundHardware_CheckError() {
    const ALenum error = AudioDevice_Kind() != AudioDeviceKind::None ? alGetError() : AL_NO_ERROR;
    if (error != AL_NO_ERROR) g_DebugConsole->Output("AL Error : %08x(%d)\n", error, error);
    std::lock_guard<std::mutex> lock(AudioDevice_AlutLock());
    const ALenum alut = alutGetError();
    if (alut != ALUT_ERROR_NO_ERROR) g_DebugConsole->Output("ALUT Error : %s\n", alutGetErrorString(alut));
}

int SoundHardware::Init() {
    if (Audio_NoAudio()) return 0;
    MP3_Init();
    initialised = true;
    musicFile.clear();
    AudioDevice_Open();
    SoundHardware_CheckError();
    return 0;
}

// The order matters: the destructors of the slot records make OpenAL calls, so they run before
// AudioDevice_Close. Clearing `initialised` makes a second call do nothing.
void SoundHardware::Quit() {
    if (!initialised) return;
    Audio_Shutdown();
    Sound_ReleaseSlotRecords();
    // The music's sources go before the OpenAL context does.
    MP3_Shutdown();
    AudioDevice_Close();
    initialised = false;
}

std::unique_ptr<HardwareSound> SoundHardware::Load(const uint8_t* bytes, uint32_t length) {
    if (Audio_NoAudio()) return nullptr;
    WavInfo info;
    std::string reason;
    if (!Wav_Read(bytes, length, &info, &reason)) {
        g_DebugConsole->Output("A sound cannot be decoded: %s\n", reason.c_str());
        return nullptr;
    }
    ALuint buffer;
    {
        // The lock covers both the decoding and the reading of its error, so that another thread
        // using ALUT under the same lock cannot take or replace the error in between.
        std::lock_guard<std::mutex> lock(AudioDevice_AlutLock());
        buffer = alutCreateBufferFromFileImage(bytes, static_cast<ALsizei>(length));
        const ALenum alut = alutGetError();
        if (alut != ALUT_ERROR_NO_ERROR) {
            g_DebugConsole->Output("ALUT error on load %08x(%d) : %s\n", alut, alut, alutGetErrorString(alut));
            return nullptr;
        }
    }
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        auto record = std::make_unique<HardwareSound>();
        record->buffer = buffer;
        alGenSources(4, record->sources);
        for (ALuint source : record->sources) alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        error = alGetError();
        if (error == AL_NO_ERROR) return record;
        // The destructor gives back the buffer and sources. `error` was read beforehand, so the
        // message below still names the original failure.
        record.reset();
    }
    g_DebugConsole->Output("AL error on load %08x(%d)\n", error, error);
    return nullptr;
}

// Takes the four sources in turn, so a fifth start comes back to the first (next goes 3, then 4 %
// 4 = 0) and restarts it even if it is still playing.
void SoundHardware::Play(HardwareSound* record, bool loop) {
    if (record == nullptr || Audio_NoAudio()) return;
    const ALuint source = record->sources[record->next];
    record->next = (record->next + 1) % 4;
    alSourcef(source, AL_GAIN, record->volume * masterVolume);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
}

void SoundHardware::Stop(HardwareSound* record) {
    if (record == nullptr || Audio_NoAudio()) return;
    alSourceStopv(4, record->sources);
}

bool SoundHardware::Playing(const HardwareSound* record) const {
    if (record == nullptr || Audio_NoAudio()) return false;
    for (ALuint source : record->sources) {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

// Spreads the change evenly over the frames of the fade: from 1.0 to 0.25 in 30 frames gives a
// step of -0.025. The volume itself moves only in Tick, and a new call replaces a fade under way,
// starting from the volume reached so far.
void SoundHardware::SetVolume(HardwareSound* record, float volume, int32_t milliseconds) {
    if (Audio_NoAudio()) return;
    const int32_t frames = Audio_FadeFrames(milliseconds);
    float& current = record != nullptr ? record->volume : musicVolume;
    const float step = (volume - current) / static_cast<float>(frames);
    (record != nullptr ? record->fadeStep : musicFadeStep) = step;
    (record != nullptr ? record->fadeFrames : musicFadeFrames) = frames;
}

void SoundHardware::PlayMP3(const char* fileName, bool loop) {
    StartMusic(fileName, loop, false);
}

void SoundHardware::PlayMIDI(const char* fileName, bool loop) {
    StartMusic(fileName, loop, true);
}

// The music playing before is stopped first, so a name that is too long leaves silence and an
// empty musicFile.
void SoundHardware::StartMusic(const char* fileName, bool loop, bool midi) {
    if (Audio_NoAudio() || fileName == nullptr) return;
    if (!musicFile.empty()) StopMusic();
    if (std::strlen(fileName) > kMostMusicName) {
        g_DebugConsole->Output("The music file name %s is too long to play\n", fileName);
        return;
    }
    musicFile = fileName;
    // A MIDI file plays as the MP3 file of the same name: its extension (".mid" or ".midi")
    // becomes ".mp3".
    if (midi) {
        // Only the last dot counts: "cave.v2.midi" becomes "cave.v2.mp3". A name without a dot is
        // kept as it is.
        const size_t dot = musicFile.find_last_of('.');
        if (dot != std::string::npos) musicFile.replace(dot, std::string::npos, ".mp3");
    }
    MP3_Play(musicFile.c_str(), loop);
}

void SoundHardware::StopMusic() {
    if (Audio_NoAudio()) return;
    musicFile.clear();
    MP3_Stop();
}

bool SoundHardware::PlayingMP3() const {
    return !Audio_NoAudio() && MP3_IsPlaying();
}

void SoundHardware::Tick() {
    if (Audio_NoAudio()) return;
    Audio_CheckError("SoundHardware::Tick");
    MP3_Tick();
    Sound_ForEachSlotRecord([this](HardwareSound& record) {
        if (record.fadeFrames <= 0) return;
        record.volume = std::clamp(record.volume + record.fadeStep, 0.0f, 1.0f);
        --record.fadeFrames;
        for (ALuint source : record.sources) {
            ALint state = AL_INITIAL;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            // Idle sources are left alone, since Play sets the gain from the record's current
            // volume when it starts one.
            if (state == AL_PLAYING) alSourcef(source, AL_GAIN, record.volume * masterVolume);
        }
    });
    if (musicFadeFrames > 0) {
        --musicFadeFrames;
        musicVolume += musicFadeStep;
        MP3_SetVolume(musicVolume);
    }
}

// ---- the program's calls -----------------------------------------------------------------

void Sound_InitHook() {}

// The slots are emptied here, so sounds have to be preloaded after this call. Audio_Init comes
// last, once Init has tried to open the device.
void Sound_CreateBackend() {
    s_backend = std::make_unique<SoundHardware>();
    s_backend->Init();
    Sound_FreeSlots();
    Audio_Init();
}

void Sound_Tick() {
    if (Audio_NoAudio()) return;
    if (s_backend) s_backend->Tick();
    Audio_Tick();
}

// The object outlives this call, so Sound_Backend still returns it afterwards.
void Sound_Quit() {
    if (s_backend) s_backend->Quit();
}
