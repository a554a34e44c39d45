/*
 * Builds the game an audio test runs on, brings the audio system up on it and takes it down again.
 * AudioGame holds the description: Standard fills it, a test may edit it, and Build turns it into
 * a file image. AudioTest::Start writes the side files, loads that image, then creates the back
 * end and prepares the sounds, in that order. The audio state is global to the process, so
 * TearDown must put it back for the next test. The remaining helpers make tone data and read back
 * sources, rendered frames and ds_map values.
 */
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Device.h"
#include "audio/Audio_Group.h"
#include "audio/Audio_OggAudio.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "ds/Async_Requests.h"
#include "ds/DS_Map.h"
#include "platform/File_SaveArea.h"
#include "support/Child_Process.h"
#include "support/Scratch_Folder.h"
#include "world/Frame_Diagnostics.h"

#include <AL/al.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace audio_test {
namespace {

// OpenAL Soft reads its back end from the environment when it starts: tests use the null
// back end unless the environment (a child process of the wave-writer test) names another.
const bool kNullDriver = [] {
    // The last argument 0 keeps a value that is already set. This runs during static
    // initialization, before any test can open a device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

// Shifting writes the low byte first whatever the host's byte order, as WAV requires: 0x1234
// becomes 34, 12.
void Put16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// Copies exactly four characters, so the tag must have at least that many.
void PutTag(std::vector<uint8_t>& bytes, const char* tag) {
    bytes.insert(bytes.end(), tag, tag + 4);
}

// A file that cannot be opened gives an empty vector rather than an error; OggTone checks for
// that.
std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The amplitude must not exceed 1, or the rounded value leaves the 16-bit range. At 44100 Hz a 441
// Hz tone has a period of exactly 100 frames, so one second holds 441 whole cycles and loops
// without a jump.
std::vector<int16_t> Tone(int frames, double hz, double amplitude, double phase, int rate) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    const double pi = std::acos(-1.0);
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(32767.0 * amplitude * std::sin(2.0 * pi * hz * i / rate + phase)));
    return samples;
}

std::vector<uint8_t> WavImage(int channels, int rate, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    PutTag(bytes, "RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44-byte header. One second of mono at
    // 44100 Hz has 88200 data bytes, so this field is 88236 and the image 88244 bytes.
    Put32(bytes, 36 + data);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1);
    Put16(bytes, static_cast<uint16_t>(channels));
    Put32(bytes, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: both follow from 2 bytes a sample, so stereo at
    // 44100 Hz gives 176400 and 4.
    Put32(bytes, static_cast<uint32_t>(rate * channels * 2));
    Put16(bytes, static_cast<uint16_t>(channels * 2));
    Put16(bytes, 16);
    PutTag(bytes, "data");
    Put32(bytes, data);
    for (int16_t sample : samples) Put16(bytes, static_cast<uint16_t>(sample));
    return bytes;
}

const std::string& TempFolder() {
    static const ScratchFolder folder("runner_audio_");
    return folder.Path();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The check is an EXPECT, so a failing tool marks the test as failed but the caller goes on.
void MakeTone(const char* tool, const std::string& path, int channels, int rate, long frames, double hz) {
    char pitch[32];
    std::snprintf(pitch, sizeof pitch, "%g", hz);
    // The encoder libraries keep a setup block of some channel layouts (5.1) until exit, which a
    // sanitizer build of the tool would report as a leak: the tool runs without leak checks.
    const test_support::ChildEnd end = test_support::RunProgram(
        {tool, path, std::to_string(channels), std::to_string(rate), std::to_string(frames), pitch},
        {"ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(end.ExitCode(), 0) << tool << " " << path << ": " << end.Describe() << "\n" << end.output;
}

// The key holds every parameter that shapes the file, and doubles as its name: one second of mono
// at the defaults is tone_1_44100_44100_440.ogg. A new parameter must go into the key, or
// different tones would share one entry.
std::vector<uint8_t> OggTone(int channels, long frames, int rate, double base) {
    static std::map<std::string, std::vector<uint8_t>> made;
    char key[128];
    std::snprintf(key, sizeof key, "tone_%d_%ld_%d_%g.ogg", channels, frames, rate, base);
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    const std::string path = TempFolder() + "/" + key;
    MakeTone(RUNNER_OGG_TONE, path, channels, rate, frames, base);
    std::vector<uint8_t> bytes = ReadWhole(path);
    EXPECT_FALSE(bytes.empty()) << RUNNER_OGG_TONE << " wrote nothing to " << path;
    made.emplace(key, bytes);
    return bytes;
}

AudioGame AudioGame::Standard() {
    using gamefile::SoundDef;
    AudioGame game;
    const std::vector<uint8_t> loop = WavImage(1, kRate, Tone(kLoopFrames, 441, 0.5));
    const std::vector<uint8_t> shortTone = WavImage(1, kRate, Tone(kShortFrames, 882, 0.5));
    const std::vector<uint8_t> mono = OggTone(1, kRate);
    // The position in this list is the sound's index, so the order must match the Sound enum.
    // audo_index counts within the sound's own group: entry 0 is in audo for sfx_loop but in
    // groupFile for sfx_group. mus_mem and sfx_decoded share entry 2.
    game.sounds = {
        SoundDef{.name = "sfx_loop", .kind = 101, .file_name = "sfx_loop.wav", .volume = 0.8f, .audo_index = 0},
        SoundDef{.name = "sfx_short", .kind = 101, .file_name = "sfx_short.wav", .audo_index = 1},
        SoundDef{
            .name = "mus_stream", .kind = 100, .file_type = ".ogg", .file_name = "mus_stream.ogg", .audo_index = -1},
        SoundDef{.name = "mus_mem", .kind = 102, .file_type = ".ogg", .file_name = "mus_mem.ogg", .audo_index = 2},
        SoundDef{
            .name = "sfx_decoded", .kind = 103, .file_type = ".ogg", .file_name = "sfx_decoded.ogg", .audo_index = 2},
        SoundDef{.present = false},
        SoundDef{.name = "sfx_group", .kind = 101, .file_name = "sfx_group.wav", .group = 1, .audo_index = 0},
        SoundDef{.name = "sfx_group2", .kind = 101, .file_name = "sfx_group2.wav", .group = 1, .audo_index = 1},
    };
    game.groups = {"audiogroup_default", "audiogroup_sfx"};
    game.audo = {{loop}, {shortTone}, {mono}};
    game.groupFile = {{loop}, {shortTone}};
    game.streamFile = OggTone(2, 2 * kRate);
    return game;
}

std::vector<uint8_t> AudioGame::Build() const {
    gamefile::Writer writer;
    writer.Header({.version = 16, .room_order = {}});
    gamefile::OptionsDef options;
    if (newAudio) options.flags |= 0x4;
    writer.Options(options);
    writer.Sounds(sounds);
    if (!groups.empty()) writer.AudioGroups(groups);
    writer.AudioData(audo);
    return writer.Build();
}

// Does not start the audio system: a derived fixture or the test calls Start itself, after any
// change to game_.
void AudioTest::SetUp() {
    DS_InstallAsyncMapService();
    LoadSave_SetFolders((TempFolder() + "/save").c_str(), TempFolder().c_str(), nullptr);
}

// The side files are written first, so that they exist before anything loads or streams them. On a
// false return started_ stays false, and TearDown then skips Sound_Quit.
bool AudioTest::Start() {
    if (!game_.groupFile.empty())
        WriteFile(TempFolder() + "/audiogroup1.dat", gamefile::AudioGroupFile(game_.groupFile));
    if (!game_.streamFile.empty()) WriteFile(TempFolder() + "/mus_stream.ogg", game_.streamFile);
    loaded_ = std::make_unique<LoadedGame>(game_.Build());
    if (!loaded_->Load()) return false;
    // The loopback device has to be open before the back end is created below.
    if (loopback_ && !AudioDevice_OpenLoopback(kRate)) return false;
    Audio_SetNoAudio(false);
    Audio_SetNewAudio(game_.newAudio);
    Sound_CreateBackend();
    Sound_PreloadAll();
    Audio_PrepareAll();
    started_ = true;
    return true;
}

// GoogleTest calls this even after a fatal failure in SetUp, so it has to cope with a start that
// stopped half way. The loaded game is released last, after the sounds made from it.
void AudioTest::TearDown() {
    if (started_) Sound_Quit();
    AudioDevice_Close();
    Audio_Ogg().SetManualThreads(false);
    AudioSystem& audio = Audio_State();
    audio.emitters.clear();
    audio.listener.reset();
    audio.listenerMask = 1;
    Frame_SetDebugDisplay(0);
    audio.newAudio = false;
    audio.noAudio = false;
    Sound_FreeAll();
    Async_ResetRequests();
    loaded_.reset();
}

void AudioTest::Tick(int frames) {
    for (int i = 0; i < frames; ++i) Sound_Tick();
}

// Without `out` the frames are still mixed, which moves the sources on; only the samples are
// dropped. With it, earlier contents are replaced.
void AudioTest::Render(int frames, std::vector<float>* out) {
    if (out == nullptr) {
        AudioDevice_Render(nullptr, frames);
        return;
    }
    out->assign(static_cast<size_t>(frames) * 2, 0.0f);
    AudioDevice_Render(out->data(), frames);
}

// The pool keeps ownership of the voice. A finished voice is still found by its id until it is
// reused or the pool is emptied; after that the result is null.
CAudioVoice* AudioTest::Voice(int32_t instanceId) {
    for (auto& voice : Audio_State().voices)
        if (voice->instanceId == instanceId) return voice.get();
    return nullptr;
}

uint32_t AudioTest::Source(int32_t instanceId) {
    const CAudioVoice* voice = Voice(instanceId);
    return voice != nullptr ? Audio_SourceName(voice->sourceIndex) : 0;
}

int32_t AudioTest::SourceState(int32_t instanceId) {
    // For an unknown instance the source name is 0, the query fails and the state stays 0, which
    // equals none of the OpenAL source states.
    ALint state = 0;
    alGetSourcei(Source(instanceId), AL_SOURCE_STATE, &state);
    return state;
}

// `channel` is 0 or 1 and sets the first sample; the step of 2 skips the other channel. A sine of
// amplitude 0.5 gives about 0.354, no frames give 0.
double Rms(const std::vector<float>& frames, int channel) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = static_cast<size_t>(channel); i < frames.size(); i += 2, ++count)
        sum += static_cast<double>(frames[i]) * frames[i];
    return count > 0 ? std::sqrt(sum / count) : 0.0;
}

} // namespace audio_test

namespace audio_test {

namespace {
// The result points into the map's entry, so it is valid only while the map keeps that entry. The
// temporary key is freed before either return.
const RValue* MapValue(int32_t map, const char* key) {
    CDS_Map* found = DS_MapFromIndex(map);
    if (found == nullptr) return nullptr;
    RValue name = make_string(key);
    const CDS_MapEntry* entry = found->Find(name);
    RValue_Free(name);
    return entry != nullptr ? &entry->value : nullptr;
}
} // namespace

double MapNumber(int32_t map, const char* key) {
    const RValue* value = MapValue(map, key);
    // NaN equals nothing, itself included, so a test that compares a missing key with a number
    // fails.
    return value != nullptr && RValue_Kind(*value) == VALUE_REAL ? value->real : __builtin_nan("");
}

std::string MapText(int32_t map, const char* key) {
    const RValue* value = MapValue(map, key);
    const char* text = value != nullptr && RValue_Kind(*value) == VALUE_STRING ? RValue_GetText(*value) : nullptr;
    // A std::string must not be built from a null pointer, hence the fallback. The copy stays
    // valid when the map changes.
    return text != nullptr ? text : "";
}

} // namespace audio_test
