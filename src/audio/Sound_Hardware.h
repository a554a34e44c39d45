// The sound back end of both sound paths (`SoundHardware`): it opens and closes the OpenAL
// device, starts and stops the audio system, and plays the legacy sounds' WAV data, each on
// four sources of its own so that up to four copies of a sound overlap. MP3 and MIDI names go
// to the music player (Sound_Music.h), whose volume it fades.
//
// `Sound_CreateBackend`, `Sound_Tick` and `Sound_Quit` are what the program calls: in the
// "Sound_Prepare()" step, once per frame, and when the run finishes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One loaded WAV of the legacy path: its buffer and four sources.
struct HardwareSound {
    uint32_t buffer = 0;
    uint32_t sources[4] = {0, 0, 0, 0};
    int32_t next = 0;
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;

    ~HardwareSound();
};

class SoundHardware {
public:
    float masterVolume = 1.0f;

    // Opens the device (silently without one) and marks the back end initialised.
    int Init();
    // Shuts the audio system down, then closes the device.
    void Quit();
    // Decodes a WAV image into a new record; null (logged) when it cannot be decoded.
    std::unique_ptr<HardwareSound> Load(const uint8_t* bytes, uint32_t length);
    void Play(HardwareSound* record, bool loop);
    void Stop(HardwareSound* record);
    bool Playing(const HardwareSound* record) const;
    void SetMasterVolume(float volume) { masterVolume = volume; }
    // Fades a record (null: the music) to `volume` over `milliseconds`.
    void SetVolume(HardwareSound* record, float volume, int32_t milliseconds);
    void PlayMP3(const char* fileName, bool loop);
    void PlayMIDI(const char* fileName, bool loop);
    void StopMusic();
    bool PlayingMP3() const;
    void Tick();

private:
    void StartMusic(const char* fileName, bool loop, bool midi);

public:
    bool initialised = false;
    std::string musicFile; // empty when no music plays
    float musicVolume = 1.0f;
    float musicFadeStep = 0.0f;
    int32_t musicFadeFrames = 0;
};

// The back end, or null before Sound_CreateBackend.
SoundHardware* Sound_Backend();
void SoundHardware_CheckError();

void Sound_CreateBackend();
void Sound_Tick();
void Sound_Quit();
// The start-up hook (nothing to do on this platform).
void Sound_InitHook();
