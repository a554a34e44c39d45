// The device: OpenAL Soft's wave writer captures an effect the audio system plays, and the
// captured samples are the effect's own; a machine without a sound device runs on silently,
// with one line, its sounds still playing out in time; and a device opened ahead (while the game
// loads) is the one the sound system then plays through, or is closed when the run ends first.
//
// OpenAL Soft takes its back end from the environment once per process, so each test runs its
// device half in a fresh copy of this program (the same test, told its role by
// RUNNER_AUDIO_CHILD) and checks the outcome here.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Buffer.h"
#include "audio/Audio_Device.h"
#include "ds/Buffer_Table.h"
#include "support/Child_Process.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace audio_test;

constexpr int kEffectFrames = 4410;
constexpr double kEffectHz = 1000.0;

const char* Role() {
    return std::getenv("RUNNER_AUDIO_CHILD");
}

// Runs the current test again in a new process with extra environment; its output goes to
// `log`. Returns its exit code (-1 when it did not exit by itself).
int RunChild(const std::vector<std::string>& extra, const std::string& log) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const test_support::ChildEnd end = test_support::RunProgram({"/proc/self/exe", filter}, extra);
    std::ofstream(log, std::ios::binary) << end.output;
    return end.ExitCode();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until a source stops by itself (the device mixes in real time), at most `limit`.
bool WaitForStop(uint32_t source, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    ALint state = AL_PLAYING;
    while (std::chrono::steady_clock::now() < end) {
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) return true;
        std::this_thread::yield();
    }
    return false;
}

// The float stereo frames of a WAV file the wave writer made.
std::vector<float> ReadCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> frames;
    size_t at = 12;
    uint16_t channels = 0, bits = 0;
    while (at + 8 <= bytes.size()) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            std::memcpy(&channels, bytes.data() + at + 10, 2);
            std::memcpy(&bits, bytes.data() + at + 22, 2);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 4;
            frames.resize(count);
            std::memcpy(frames.data(), bytes.data() + at + 8, count * 4);
            break;
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 32);
    return frames;
}

// The effect: a cosine, so its first sample is its loudest and easy to find.
std::vector<int16_t> Effect() {
    return Tone(kEffectFrames, kEffectHz, 0.5, std::acos(0.0));
}

class AudioDevice : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        game_.audo[kShort] = {WavImage(1, kRate, Effect())};
    }
    // Runs this test again in a child whose OpenAL writes its mix to a WAV file; its frames.
    std::vector<float> CaptureInChild(const char* role) {
        const std::string folder = TempFolder();
        const std::string capture = folder + "/" + role + "-capture.wav";
        const std::string config = folder + "/" + role + "-alsoft.conf";
        std::ofstream(config) << "[general]\nfrequency=44100\nchannels=stereo\nsample-type=float32\n"
                                 "[wave]\nfile="
                              << capture << "\n";
        const std::string log = folder + "/" + role + "-child.log";
        EXPECT_EQ(
            RunChild({std::string("RUNNER_AUDIO_CHILD=") + role, "ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config}, log),
            0)
            << ReadText(log);
        return ReadCapture(capture);
    }
};

// The captured frames hold the effect, sample for sample up to one gain, and silence after it.
void ExpectEffectCaptured(const std::vector<float>& frames) {
    ASSERT_GT(frames.size(), static_cast<size_t>(kEffectFrames) * 2);
    // The effect starts where the capture first rises; the comparison skips OpenAL's start ramp.
    size_t start = 0;
    while (start < frames.size() / 2 && std::fabs(frames[start * 2]) < 0.02f) ++start;
    ASSERT_LT(start + kEffectFrames, frames.size() / 2);
    const std::vector<int16_t> source = Effect();
    double best = -1;
    size_t at = start;
    for (size_t lag = start > 8 ? start - 8 : 0; lag <= start + 8; ++lag) {
        double dot = 0;
        for (int i = 256; i < kEffectFrames; ++i) dot += frames[(lag + i) * 2] * source[static_cast<size_t>(i)];
        if (dot > best) {
            best = dot;
            at = lag;
        }
    }
    double cross = 0, power = 0;
    for (int i = 256; i < kEffectFrames; ++i) {
        const double x = source[static_cast<size_t>(i)] / 32768.0;
        cross += frames[(at + i) * 2] * x;
        power += x * x;
    }
    const double scale = cross / power;
    EXPECT_GT(scale, 0.5);
    EXPECT_LT(scale, 1.01);
    double error = 0;
    for (int i = 256; i < kEffectFrames; ++i) {
        const double expected = scale * source[static_cast<size_t>(i)] / 32768.0;
        const float left = frames[(at + i) * 2], right = frames[(at + i) * 2 + 1];
        error = std::max({error, std::fabs(left - expected), std::fabs(right - expected)});
    }
    EXPECT_LT(error, 1e-3) << "scale " << scale;
    // After the effect the capture is silent again.
    for (size_t i = at + kEffectFrames + 64; i < std::min(frames.size() / 2, at + kEffectFrames + 2000); ++i)
        ASSERT_LT(std::fabs(frames[i * 2]), 1e-6f) << i;
}

TEST_F(AudioDevice, TheWaveWriterCapturesAPlayedEffectSampleForSample) {
    if (Role() != nullptr) {
        ASSERT_TRUE(Start());
        ASSERT_EQ(AudioDevice_Kind(), AudioDeviceKind::Default);
        const int32_t id = Audio_PlaySimpleSound(kShort, 1, 0);
        ASSERT_TRUE(WaitForStop(Source(id), std::chrono::seconds(10)));
        return; // the teardown closes the device, which finishes the file
    }
    ExpectEffectCaptured(CaptureInChild("wave"));
}

// Opened ahead, the default device is the one the sounds play through.
TEST_F(AudioDevice, ADeviceOpenedAheadIsTheOneTheSoundsPlayThrough) {
    if (Role() != nullptr) {
        AudioDevice_OpenAhead();
        AudioDevice_OpenAhead(); // a second call while it opens changes nothing
        ASSERT_TRUE(Start());
        ASSERT_EQ(AudioDevice_Kind(), AudioDeviceKind::Default);
        const int32_t id = Audio_PlaySimpleSound(kShort, 1, 0);
        ASSERT_TRUE(WaitForStop(Source(id), std::chrono::seconds(10)));
        return;
    }
    ExpectEffectCaptured(CaptureInChild("ahead"));
}

// A run that ends before its sound starts closes the device opened for it: freealut is free
// again (a loopback device can be opened), whether the run's end or a close finds it.
TEST_F(AudioDevice, ADeviceOpenedAheadForARunThatEndsFirstIsClosed) {
    if (Role() != nullptr) {
        for (const bool byClose : {false, true}) {
            SCOPED_TRACE(byClose ? "closed" : "cancelled");
            AudioDevice_OpenAhead();
            if (byClose)
                AudioDevice_Close();
            else
                AudioDevice_CancelAhead();
            EXPECT_EQ(AudioDevice_Kind(), AudioDeviceKind::None);
            EXPECT_TRUE(AudioDevice_OpenLoopback(kRate)) << "freealut was left initialised";
            AudioDevice_Close();
        }
        AudioDevice_CancelAhead(); // nothing opened ahead: nothing to do
        EXPECT_EQ(AudioDevice_Kind(), AudioDeviceKind::None);
        return;
    }
    const std::string log = TempFolder() + "/cancel-child.log";
    EXPECT_EQ(RunChild({"RUNNER_AUDIO_CHILD=cancel", "ALSOFT_DRIVERS=null"}, log), 0) << ReadText(log);
}

// A buffer sound made from the middle of a binary buffer sounds as its region's samples.
TEST_F(AudioDevice, TheWaveWriterCapturesABufferSoundsRegionSampleForSample) {
    if (Role() != nullptr) {
        ASSERT_TRUE(Start());
        std::vector<int16_t> samples(500, 12345); // before the region: never heard
        const std::vector<int16_t> effect = Effect();
        samples.insert(samples.end(), effect.begin(), effect.end());
        const int bytes = static_cast<int>(samples.size() * 2);
        const int32_t buffer = Buffer_Create(bytes, eBuffer_Fixed, 1);
        Buffer_Get(buffer)->CopyIn(samples.data(), bytes, 0, bytes, 0);
        const int32_t sound = Audio_CreateBufferSound(buffer, eBuffer_S16, kRate, 1000, kEffectFrames * 2, AUDIO_MONO);
        ASSERT_GE(sound, AUDIO_BUFFER_SOUND_BASE);
        const int32_t id = Audio_PlaySimpleSound(sound, 1, 0);
        ASSERT_TRUE(WaitForStop(Source(id), std::chrono::seconds(10)));
        Audio_FreeBufferSound(sound);
        Buffer_FreeTable();
        return;
    }
    ExpectEffectCaptured(CaptureInChild("buffer"));
}

TEST_F(AudioDevice, WithoutASoundDeviceTheGameRunsOnSilentlyWithOneLine) {
    if (Role() != nullptr) {
        ASSERT_TRUE(Start());
        EXPECT_EQ(AudioDevice_Kind(), AudioDeviceKind::Silent);
        const std::string line = "No sound device could be opened";
        EXPECT_NE(DebugText().find(line), std::string::npos) << DebugText();
        EXPECT_EQ(DebugText().find(line), DebugText().rfind(line));
        // The silent device keeps time: a short effect plays out.
        const int32_t id = Audio_PlaySimpleSound(kShort, 1, 0);
        EXPECT_TRUE(Audio_IsPlaying(id));
        EXPECT_TRUE(WaitForStop(Source(id), std::chrono::seconds(10)));
        EXPECT_FALSE(Audio_IsPlaying(id));
        EXPECT_EQ(DebugText().find("OpenAL error"), std::string::npos) << DebugText();
        return;
    }
    const std::string log = TempFolder() + "/silent-child.log";
    EXPECT_EQ(RunChild({"RUNNER_AUDIO_CHILD=silent", "ALSOFT_DRIVERS=no-such-driver"}, log), 0) << ReadText(log);
}

// Without a sound device, a device tried ahead fails quietly: the one line comes when the sound
// system starts, as it does without trying ahead.
TEST_F(AudioDevice, WithoutASoundDeviceTriedAheadTheLineComesOnceWhenTheSoundStarts) {
    if (Role() != nullptr) {
        AudioDevice_OpenAhead();
        const std::string line = "No sound device could be opened";
        EXPECT_EQ(DebugText().find(line), std::string::npos) << DebugText();
        ASSERT_TRUE(Start());
        EXPECT_EQ(AudioDevice_Kind(), AudioDeviceKind::Silent);
        EXPECT_NE(DebugText().find(line), std::string::npos) << DebugText();
        EXPECT_EQ(DebugText().find(line), DebugText().rfind(line));
        const int32_t id = Audio_PlaySimpleSound(kShort, 1, 0);
        EXPECT_TRUE(WaitForStop(Source(id), std::chrono::seconds(10)));
        return;
    }
    const std::string log = TempFolder() + "/silent-ahead-child.log";
    EXPECT_EQ(RunChild({"RUNNER_AUDIO_CHILD=silent", "ALSOFT_DRIVERS=no-such-driver"}, log), 0) << ReadText(log);
}

} // namespace
