// Shared helpers of the audio tests: WAV and Ogg test files, a game file with sounds of every
// kind and an audio group, and a fixture that loads it and runs the audio system on OpenAL
// Soft: its null back end by default (the program's own device path), or a loopback device
// that mixes only when a test renders, so that the progress of every source is exact.
#pragma once

#include "audio/Audio_Main.h"
#include "gamefile/GameFile_Writer.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio_test {

constexpr int kRate = 44100;

// Mono 16-bit samples of a sine: amplitude in 0..1 of full scale, phase in radians.
std::vector<int16_t> Tone(int frames, double hz, double amplitude, double phase = 0.0, int rate = kRate);
// A PCM WAV file image of interleaved 16-bit samples.
std::vector<uint8_t> WavImage(int channels, int rate, const std::vector<int16_t>& samples);
// An Ogg Vorbis file of `frames` frames of tones, made by the encoder tool (cached per process).
std::vector<uint8_t> OggTone(int channels, long frames, int rate = kRate, double base = 440.0);
// Runs an encoder tool (the Ogg or the MP3 one) to write `frames` frames of tones from `hz` on
// `channels` channels at `path`; a tool that fails fails the test.
void MakeTone(const char* tool, const std::string& path, int channels, int rate, long frames, double hz);

// A folder of this test process, created on first use.
const std::string& TempFolder();
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Sounds of the standard game file, by index.
enum Sound : int32_t {
    kLoop = 0,       // WAV, one second, group 0
    kShort = 1,      // WAV, 441 frames
    kStream = 2,     // kind 100: "mus_stream.ogg" in the game folder, 2 s stereo
    kCompressed = 3, // kind 102: mono Ogg in memory, 1 s
    kDecoded = 4,    // kind 103: the same data decoded on load
    kEmpty = 5,      // an empty SOND entry
    kGroupSound = 6, // WAV in group 1, entry 0 of audiogroup1.dat
    kGroupOther = 7, // WAV in group 1, entry 1
    kSoundCount = 8,
};
constexpr int kLoopFrames = kRate;
constexpr int kShortFrames = 441;

// What the standard game file holds; a test may change it before the fixture loads it.
struct AudioGame {
    bool newAudio = true;
    std::vector<gamefile::SoundDef> sounds;
    std::vector<std::string> groups; // AGRP names (none: no chunk)
    std::vector<gamefile::AudioEntryDef> audo;
    std::vector<gamefile::AudioEntryDef> groupFile; // audiogroup1.dat (written when not empty)
    std::vector<uint8_t> streamFile;                // mus_stream.ogg

    static AudioGame Standard();
    std::vector<uint8_t> Build() const;
};

class AudioTest : public ::testing::Test {
protected:
    explicit AudioTest(bool loopback = false) : loopback_(loopback), game_(AudioGame::Standard()) {}
    void SetUp() override;
    void TearDown() override;

    // Starts the audio system on the game `game_` describes; false when the file did not load.
    bool Start();
    void Tick(int frames = 1);
    // Loopback only: mixes `frames` frames (into `out` when given: 2 floats a frame).
    void Render(int frames, std::vector<float>* out = nullptr);
    uint32_t Source(int32_t instanceId);
    int32_t SourceState(int32_t instanceId);
    CAudioVoice* Voice(int32_t instanceId);
    std::string DebugText() const { return console_.debug.text; }

    bool loopback_;
    AudioGame game_;
    ConsoleCapture console_;
    std::unique_ptr<LoadedGame> loaded_;
    bool started_ = false;
};

// The loopback variant.
class AudioLoopbackTest : public AudioTest {
protected:
    AudioLoopbackTest() : AudioTest(true) {}
};

// Root mean square of one channel of interleaved stereo frames.
double Rms(const std::vector<float>& frames, int channel);

} // namespace audio_test

namespace audio_test {
// A value of a ds_map by string key: its number (NaN when missing or not a number) or its text.
double MapNumber(int32_t map, const char* key);
std::string MapText(int32_t map, const char* key);
} // namespace audio_test
