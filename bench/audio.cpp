// Audio: the frame's sound tick with 32 voices playing WAV sounds from memory (8 of them on an
// emitter that moves every frame) and 2 Ogg streams fed by their stream threads, on OpenAL
// Soft's null back end, which mixes in real time as a device would; and the heap one playing
// Ogg stream takes (its decode block, the decoder's state and its two OpenAL buffers), measured
// as the growth of the process heap when two streams start; and one block of a sync group with
// 2, 8 and 32 layers of the same stereo music (decoded, gain-ramped and summed by the group's
// period, run by hand on a loopback device that plays exactly the block the group gave).
#include "audio/Audio_Device.h"
#include "audio/Audio_Main.h"
#include "audio/Audio_OggAudio.h"
#include "audio/Audio_Sync.h"
#include "audio/Sound_Hardware.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kWavVoices = 32;
constexpr int kEmitterVoices = 8;
constexpr int kStreams = 2;

std::vector<uint8_t> WavTone(int frames, double hz) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    auto tag = [&bytes](const char* text) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(text[i]));
    };
    bytes.reserve(44 + static_cast<size_t>(frames) * 2);
    tag("RIFF");
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
    tag("data");
    put(static_cast<uint32_t>(frames * 2), 4);
    for (int i = 0; i < frames; ++i)
        put(static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * 3.14159265358979 * hz * i / kRate))), 2);
    return bytes;
}

// Ten seconds of stereo Ogg Vorbis, made by the encoder tool.
std::vector<uint8_t> OggMusic() {
    const std::string path = "/tmp/runner_bench_audio.ogg";
    const std::string command =
        std::string("ASAN_OPTIONS=detect_leaks=0 '") + RUNNER_OGG_TONE + "' '" + path + "' 2 44100 441000 220";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct AudioBench {
    std::vector<uint8_t> wav = WavTone(kRate, 440);
    std::vector<uint8_t> ogg = OggMusic();

    bool Start(bool loopback = false) {
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (loopback && !AudioDevice_OpenLoopback(kRate)) return false;
        Audio_SetNoAudio(false);
        Audio_SetNewAudio(true);
        Sound_CreateBackend();
        AudioSystem& audio = Audio_State();
        audio.assets.Clear();
        AddSound(AUDIO_KIND_WAV, wav);
        AddSound(AUDIO_KIND_COMPRESSED, ogg);
        Audio_PrepareAll();
        return !ogg.empty() && audio.assets.Data(0) != nullptr && audio.assets.Data(0)->alBuffer > 0;
    }
    void AddSound(int32_t kind, const std::vector<uint8_t>& bytes) {
        auto sound = std::make_unique<CAudioSound>();
        sound->Load("bench", kind, 1.0f, 0, 0);
        sound->audioData = bytes.data();
        sound->audioLength = static_cast<uint32_t>(bytes.size());
        Audio_State().assets.Append(std::move(sound), "bench");
    }
    void Stop() { Sound_Quit(); }
};

void BM_SoundTick32VoicesAnd2Streams(benchmark::State& state) {
    AudioBench bench;
    if (!bench.Start()) {
        state.SkipWithError("no sounds");
        return;
    }
    const int32_t emitter = Audio_EmitterCreate();
    for (int i = 0; i < kWavVoices; ++i) {
        const int32_t id = i < kEmitterVoices ? Audio_PlaySound(emitter, 0, 1, 1) : Audio_PlaySimpleSound(0, 1, 1);
        if (id <= 0) state.SkipWithError("a voice did not start");
    }
    for (int i = 0; i < kStreams; ++i)
        if (Audio_PlaySimpleSound(1, 1, 1) <= 0) state.SkipWithError("a stream did not start");
    double x = 0;
    for (auto _ : state) {
        Audio_EmitterSetPosition(emitter, x, 0, 0);
        x += 0.5;
        Sound_Tick();
    }
    int playing = 0;
    for (auto& voice : Audio_State().voices) playing += Audio_VoiceIsPlaying(voice.get()) ? 1 : 0;
    if (playing != kWavVoices + kStreams) state.SkipWithError("voices stopped playing");
    bench.Stop();
}
BENCHMARK(BM_SoundTick32VoicesAnd2Streams)->Unit(benchmark::kMicrosecond);

void BM_StreamMemory(benchmark::State& state) {
    AudioBench bench;
    if (!bench.Start()) {
        state.SkipWithError("no sounds");
        return;
    }
    double perStream = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        std::vector<int32_t> ids;
        for (int i = 0; i < kStreams; ++i) ids.push_back(Audio_PlaySimpleSound(1, 1, 1));
        // Both play once their threads (0 and 1) have run a period after the command.
        Audio_Ogg().Thread(0)->WaitPeriods(2);
        Audio_Ogg().Thread(1)->WaitPeriods(2);
        const size_t after = mallinfo2().uordblks;
        perStream = static_cast<double>(after - before) / kStreams;
        state.PauseTiming();
        Audio_StopAll(true);
        Audio_Ogg().Thread(0)->WaitPeriods(2);
        Audio_Ogg().Thread(1)->WaitPeriods(2);
        Sound_Tick();
        state.ResumeTiming();
    }
    state.counters["bytes_per_stream"] = perStream;
    state.counters["decoded_whole_bytes"] = 10.0 * kRate * 4; // the same ten seconds decoded on load
    bench.Stop();
}
BENCHMARK(BM_StreamMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SyncGroupBlock(benchmark::State& state) {
    AudioBench bench;
    if (!bench.Start(true)) {
        state.SkipWithError("no sounds");
        return;
    }
    Audio_Ogg().SetManualThreads(true);
    const int32_t group = Audio_CreateSyncGroup(true);
    for (int64_t i = 0; i < state.range(0); ++i)
        if (Audio_PlayInSyncGroup(group, 1) < 0) state.SkipWithError("a layer was refused");
    Audio_StartSyncGroup(group);
    Audio_Ogg().RunPeriods();
    constexpr int kStereoBlockFrames = 4096;
    for (auto _ : state) {
        AudioDevice_Render(nullptr, kStereoBlockFrames);
        Audio_Ogg().RunPeriods();
    }
    state.counters["blocks_per_second_of_sound"] = static_cast<double>(kRate) / kStereoBlockFrames;
    if (!Audio_SyncGroupIsPlaying(group)) state.SkipWithError("the group stopped");
    bench.Stop();
    Audio_Ogg().SetManualThreads(false);
}
BENCHMARK(BM_SyncGroupBlock)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace
