// Sync groups on the loopback device, run by hand one period at a time: the layers are mixed
// sample-aligned (every mixed block equals the clamped sum of the layers, each at the group's
// timeline modulo its own length), a layer's gain change fades it in over one block, and the
// front end refuses what cannot join a group.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_OggAudio.h"
#include "audio/Audio_Sync.h"
#include "audio/Audio_SyncThread.h"

#include <AL/al.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace audio_test;

constexpr int32_t kFramesPerBlock = 8192; // mono
constexpr long kShortLayerFrames = 30000;

// The whole of an Ogg file decoded, as mono 16-bit samples.
std::vector<int16_t> Decode(const std::vector<uint8_t>& ogg) {
    FILE* file = fmemopen(const_cast<uint8_t*>(ogg.data()), ogg.size(), "rb");
    OggVorbis_File decoder;
    std::vector<int16_t> samples;
    if (file == nullptr || ov_open(file, &decoder, nullptr, 0) != 0) return samples;
    char block[4096];
    int section = 0;
    long got;
    while ((got = ov_read(&decoder, block, sizeof block, &section)) > 0) {
        const size_t at = samples.size();
        samples.resize(at + static_cast<size_t>(got) / 2);
        std::memcpy(samples.data() + at, block, static_cast<size_t>(got));
    }
    ov_clear(&decoder);
    return samples;
}

uint64_t Checksum(const std::vector<int16_t>& samples) {
    uint64_t hash = 1469598103934665603ull;
    for (int16_t sample : samples) {
        hash ^= static_cast<uint16_t>(sample);
        hash *= 1099511628211ull;
    }
    return hash;
}

class SyncGroups : public AudioLoopbackTest {
protected:
    enum : int32_t { kShortLayer = kSoundCount, kBroken, kGroupOgg };

    void SetUp() override {
        AudioTest::SetUp();
        shortOgg_ = OggTone(1, kShortLayerFrames, kRate, 660);
        game_.audo.push_back({shortOgg_});
        game_.audo.push_back({std::vector<uint8_t>(200, 0x55)});
        game_.sounds.push_back(
            {.name = "mus_layer", .kind = 102, .file_type = ".ogg", .file_name = "layer.ogg", .audo_index = 3});
        game_.sounds.push_back(
            {.name = "mus_broken", .kind = 102, .file_type = ".ogg", .file_name = "broken.ogg", .audo_index = 4});
        game_.sounds.push_back({.name = "mus_grouped",
                                .kind = 102,
                                .file_type = ".ogg",
                                .file_name = "grouped.ogg",
                                .group = 1,
                                .audo_index = 0});
        ASSERT_TRUE(Start());
        Audio_Ogg().SetManualThreads(true);
    }
    // One period, then the source plays one block's worth.
    void Period() {
        Audio_Ogg().RunPeriods();
        Render(kFramesPerBlock);
    }
    std::vector<uint8_t> shortOgg_;
};

TEST_F(SyncGroups, TwoLayersOfDifferentLengthsAreMixedSampleAligned) {
    const std::vector<int16_t> longLayer = Decode(game_.audo[2].bytes);
    const std::vector<int16_t> shortLayer = Decode(shortOgg_);
    ASSERT_EQ(longLayer.size(), static_cast<size_t>(kRate));
    ASSERT_EQ(shortLayer.size(), static_cast<size_t>(kShortLayerFrames));

    const int32_t group = Audio_CreateSyncGroup(true);
    EXPECT_EQ(group, 0);
    std::vector<int16_t> mixed;
    Audio_Ogg().SyncGroup(group)->SetBlockObserver(
        [&mixed](const int16_t* samples, size_t count) { mixed.insert(mixed.end(), samples, samples + count); });
    EXPECT_EQ(Audio_PlayInSyncGroup(group, kCompressed), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, kShortLayer), 1);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(group));
    for (int i = 0; i < 7; ++i) Period();
    const size_t blocks = mixed.size() / kFramesPerBlock;
    ASSERT_GE(blocks, 8u); // two at the start, one a period after
    // Both layers repeat with their own lengths: the long one after 5.4 blocks, the short one
    // after 3.7.
    std::vector<int16_t> expected(mixed.size());
    for (size_t t = 0; t < expected.size(); ++t) {
        const int32_t sum = longLayer[t % longLayer.size()] + shortLayer[t % shortLayer.size()];
        expected[t] = static_cast<int16_t>(std::clamp(sum, -32767, 32767));
    }
    EXPECT_EQ(Checksum(mixed), Checksum(expected));
    for (size_t t = 0; t < mixed.size(); ++t) ASSERT_EQ(mixed[t], expected[t]) << "frame " << t;
    // The group's source plays what was mixed.
    std::vector<float> out;
    Render(1000, &out);
    EXPECT_GT(Rms(out, 0), 0.05);
}

TEST_F(SyncGroups, ALayerRaisedFromSilenceFadesInOverOneBlockWhereTheTimelineIs) {
    const std::vector<int16_t> longLayer = Decode(game_.audo[2].bytes);
    const std::vector<int16_t> shortLayer = Decode(shortOgg_);
    Audio_SetGain(kShortLayer, 0.0f, 0);
    const int32_t group = Audio_CreateSyncGroup(true);
    std::vector<int16_t> mixed;
    Audio_Ogg().SyncGroup(group)->SetBlockObserver(
        [&mixed](const int16_t* samples, size_t count) { mixed.insert(mixed.end(), samples, samples + count); });
    Audio_PlayInSyncGroup(group, kCompressed);
    Audio_PlayInSyncGroup(group, kShortLayer);
    Audio_StartSyncGroup(group);
    Period();
    Period();
    // Silent so far: only the long layer sounds.
    ASSERT_EQ(mixed.size(), 3u * kFramesPerBlock);
    for (size_t t = 0; t < mixed.size(); ++t) ASSERT_EQ(mixed[t], longLayer[t]) << t;
    Audio_SetGain(kShortLayer, 1.0f, 0);
    Tick(); // hands the group its layers' gains
    Period();
    ASSERT_EQ(mixed.size(), 4u * kFramesPerBlock);
    const size_t start = 3u * kFramesPerBlock;
    for (size_t i = 0; i < kFramesPerBlock; ++i) {
        const size_t t = start + i;
        const float gain = static_cast<float>(i) / static_cast<float>(kFramesPerBlock);
        const int32_t expected =
            longLayer[t] + static_cast<int32_t>(gain * static_cast<float>(shortLayer[t % shortLayer.size()]));
        ASSERT_EQ(mixed[t], std::clamp(expected, -32767, 32767)) << i;
    }
}

TEST_F(SyncGroups, TheFrontEndRefusesWhatCannotJoinAGroup) {
    const int32_t group = Audio_CreateSyncGroup(false);
    struct Case {
        int32_t sound;
        const char* line;
    };
    const Case cases[] = {
        {kLoop, "Error: cannot play uncompressed sounds in a sync group\n"},
        {77777, "Error: no sound exists for soundid 77777\n"},
        {kGroupOgg, "mus_grouped: Audio Group 1 is not loaded\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Audio_PlayInSyncGroup(group, c.sound), -1);
        EXPECT_NE(DebugText().find(c.line), std::string::npos) << c.line;
    }
    // A group index that names no group does nothing.
    EXPECT_EQ(Audio_PlayInSyncGroup(5, kCompressed), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(-3, kCompressed), 0);
    Audio_StartSyncGroup(-3);
    EXPECT_EQ(Audio_SyncGroupGetTrackPos(9), -1.0f);
    // The group's capacity is one stream thread's channels: 32 with 128 sources.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(Audio_PlayInSyncGroup(group, kStream), i);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, kStream), -1);
    EXPECT_NE(DebugText().find("Too many sounds added to sync group, not adding this one.\n"), std::string::npos);
    Audio_SetNewAudio(false);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, kCompressed), -1);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    Audio_SetNewAudio(true);
}

TEST_F(SyncGroups, StartingTwiceIsIgnoredAndTheTrackPositionStartsTwoBlocksAhead) {
    const int32_t group = Audio_CreateSyncGroup(true);
    // A group without sounds does not start.
    Audio_StartSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    Audio_PlayInSyncGroup(group, kCompressed);
    Audio_StartSyncGroup(group);
    Audio_Ogg().RunPeriods();
    EXPECT_FLOAT_EQ(Audio_SyncGroupGetTrackPos(group), 2.0f * kFramesPerBlock / kRate);
    Render(100);
    EXPECT_FLOAT_EQ(Audio_SyncGroupGetTrackPos(group), (2.0f * kFramesPerBlock + 100) / kRate);
    Audio_StartSyncGroup(group);
    Audio_Ogg().RunPeriods();
    Tick();
    const std::string line = "(0): OggSyncThread already playing, ignoring new play request\n";
    EXPECT_NE(DebugText().find(line), std::string::npos) << DebugText();
    EXPECT_EQ(DebugText().find(line), DebugText().rfind(line));
    // Pause, resume and stop reach the group's own source.
    const ALuint source = Audio_Ogg().SyncGroup(group)->Source();
    ALint state = 0;
    Audio_PauseSyncGroup(group);
    Audio_Ogg().RunPeriods();
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
    Audio_ResumeSyncGroup(group);
    Audio_Ogg().RunPeriods();
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    Audio_StopSyncGroup(group);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    Audio_Ogg().RunPeriods();
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    // A stopped group starts again from its beginning.
    Audio_StartSyncGroup(group);
    Audio_Ogg().RunPeriods();
    EXPECT_FLOAT_EQ(Audio_SyncGroupGetTrackPos(group), 2.0f * kFramesPerBlock / kRate);
}

TEST_F(SyncGroups, AGroupWhoseLayerFailsToOpenIsDestroyedByTheTick) {
    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, kCompressed);
    Audio_PlayInSyncGroup(group, kBroken);
    Audio_StartSyncGroup(group);
    Audio_Ogg().RunPeriods();
    Audio_Ogg().RunPeriods();
    EXPECT_NE(Audio_Ogg().SyncGroup(group), nullptr);
    Tick();
    EXPECT_NE(DebugText().find("(0): failed to open stream file!"), std::string::npos) << DebugText();
    EXPECT_EQ(Audio_Ogg().SyncGroup(group), nullptr);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    // Its slot is the next group's.
    EXPECT_EQ(Audio_CreateSyncGroup(false), group);
}

TEST_F(SyncGroups, TheDebugDisplayShowsTheChosenGroupAndReplacesTheOtherDisplays) {
    const int32_t group = Audio_CreateSyncGroup(true);
    Audio_PlayInSyncGroup(group, kCompressed);
    Audio_SetDebug(true);
    Audio_SetSyncDebug(group);
    EXPECT_EQ(Audio_DebugFlags(), AUDIO_DEBUG_SYNC);
    std::vector<AudioSyncDebugLine> lines = Audio_SyncDebugLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Audio Sync Count 1 Debug 0, 1 channels, 0 fails");
    EXPECT_EQ(lines[1].text, "0 buffers queued");
    EXPECT_EQ(lines[2].text, "Channel 0 : mus_mem.ogg : 0 bytes 1 channels 44100 hz synclen 44100");
    EXPECT_EQ(lines[2].colour, 0xff00ffffu);
    Audio_SetSyncDebug(4);
    lines = Audio_SyncDebugLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Audio Sync Count 1");
    Audio_SetSyncDebug(-1);
    EXPECT_EQ(Audio_DebugFlags(), 0u);
    EXPECT_TRUE(Audio_SyncDebugLines().empty());
}

// A group on a thread of its own: it plays while the main thread goes on, and its thread ends
// when the group is destroyed and when the audio system shuts down.
TEST_F(SyncGroups, EveryGroupThreadEndsAtShutdown) {
    Audio_Ogg().SetManualThreads(false);
    const int32_t first = Audio_CreateSyncGroup(true);
    const int32_t second = Audio_CreateSyncGroup(false);
    OggSyncThread* group = Audio_Ogg().SyncGroup(first);
    ASSERT_TRUE(group->ThreadRunning());
    ASSERT_TRUE(Audio_Ogg().SyncGroup(second)->ThreadRunning());
    Audio_PlayInSyncGroup(first, kCompressed);
    Audio_StartSyncGroup(first);
    group->Shutdown();
    EXPECT_FALSE(group->ThreadRunning());
    Audio_DestroySyncGroup(first);
    EXPECT_EQ(Audio_Ogg().SyncGroupCount(), 1);
    Audio_Shutdown();
    EXPECT_EQ(Audio_Ogg().SyncGroupCount(), 0);
}

} // namespace
