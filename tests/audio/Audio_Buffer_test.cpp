// Buffer sounds, play queues and streams on the loopback device: a buffer sound plays its
// region's samples, a queue reports each finished region with event 74 in order (and the rest
// when it is freed), and streams are found in the save area before the game folder.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Buffer.h"
#include "audio/Audio_OggAudio.h"
#include "audio/Audio_Queue.h"
#include "ds/Async_Requests.h"
#include "ds/Buffer_Table.h"

#include <AL/al.h>

#include <cmath>
#include <sys/stat.h>

namespace {

using namespace audio_test;

// Checks the audio functions from three sides: the samples the loopback device renders, the use
// counts of the buffers, and the asynchronous events the queues post. MakeBuffer and Level supply
// the data, Render moves the device forward, Tick lets the audio system notice what has ended, and
// Raise delivers the pending requests through Record into g_events. For a playing queue the order
// is render, tick, raise, because an ended region is not reported until a tick has seen it.
// Offsets and lengths of regions are in bytes, not samples.
struct QueueEvent {
    int32_t sub;
    double queue, buffer, shutdown;
};
// Filled by Record while Raise processes the requests. It is shared by the whole program, so SetUp
// empties it for each test.
std::vector<QueueEvent> g_events;

// Copies the numbers out of the map during the callback, so the tests do not depend on how long
// the map lives afterwards.
void Record(int32_t sub, int32_t map) {
    g_events.push_back(
        {sub, MapNumber(map, "queue_id"), MapNumber(map, "buffer_id"), MapNumber(map, "queue_shutdown")});
}

// A buffer holding the bytes.
int32_t MakeBuffer(const void* bytes, int size) {
    const int32_t id = Buffer_Create(size, eBuffer_Grow, 1);
    Buffer_Get(id)->CopyIn(bytes, size, 0, size, 0);
    return id;
}
// Each sample takes two bytes, so 1000 samples make a buffer of 2000 bytes.
int32_t MakeBuffer(const std::vector<int16_t>& samples) {
    return MakeBuffer(samples.data(), static_cast<int>(samples.size() * 2));
}

// A region whose every sample is `value`: which region sounds is told by the level.
std::vector<int16_t> Level(int frames, int16_t value) {
    return std::vector<int16_t>(static_cast<size_t>(frames), value);
}

class BufferSounds : public AudioLoopbackTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        g_events.clear();
    }
    // The base tear-down comes before the buffer table is freed, because sounds and queues hold
    // use counts on the buffers in it.
    void TearDown() override {
        AudioTest::TearDown();
        Buffer_FreeTable();
    }
    // Clears the list first, so the result holds just the events delivered by this call; a second
    // call without new requests gives an empty list.
    std::vector<QueueEvent> Raise() {
        g_events.clear();
        Async_ProcessRequests(Record);
        return g_events;
    }
};

TEST_F(BufferSounds, LengthsComeFromTheRegionTheSampleTypeTheChannelsAndTheClampedRate) {
    ASSERT_TRUE(Start());
    const std::vector<uint8_t> bytes(44100, 0x80);
    const int32_t buffer = MakeBuffer(bytes.data(), static_cast<int>(bytes.size()));
    struct Case {
        int32_t type, rate, offset, length, channels;
        float seconds;
        int32_t storedRate;
    };
    // The length is the region's bytes divided by sample size, channels and rate. 44100 bytes of
    // 16-bit mono at 44100 last 0.5 s, and stereo halves that to 0.25 s, while 3D counts as one
    // channel. A length of 0 means the rest of the buffer: offset 22050 leaves 22050 bytes, or 0.5
    // s. An offset of -5 does not shorten the 4410 bytes asked for. The rate is clamped before
    // dividing: 500 becomes 1000, so 1000 bytes last 1 s, and 96000 becomes 48000, so 4800 bytes
    // last 0.1 s.
    const Case cases[] = {
        {eBuffer_S16, 44100, 0, 0, AUDIO_MONO, 0.5f, 44100},    {eBuffer_S16, 44100, 0, 0, AUDIO_STEREO, 0.25f, 44100},
        {eBuffer_S16, 44100, 0, 0, AUDIO_3D, 0.5f, 44100},      {eBuffer_U8, 44100, 0, 0, AUDIO_MONO, 1.0f, 44100},
        {eBuffer_U8, 44100, 22050, 0, AUDIO_MONO, 0.5f, 44100}, {eBuffer_U8, 44100, -5, 4410, AUDIO_MONO, 0.1f, 44100},
        {eBuffer_U8, 500, 0, 1000, AUDIO_MONO, 1.0f, 1000},     {eBuffer_U8, 96000, 0, 4800, AUDIO_MONO, 0.1f, 48000},
    };
    for (const Case& c : cases) {
        const int32_t id = Audio_CreateBufferSound(buffer, c.type, c.rate, c.offset, c.length, c.channels);
        ASSERT_GE(id, AUDIO_BUFFER_SOUND_BASE) << c.type << " " << c.offset;
        EXPECT_NEAR(Audio_GetLength(id), c.seconds, 1e-6f) << c.type << " " << c.channels << " " << c.offset;
        EXPECT_EQ(Audio_GetSound(id)->sampleRate, c.storedRate);
        EXPECT_TRUE(Audio_FreeBufferSound(id));
    }
}

TEST_F(BufferSounds, RefusalsComeInTheirOrderWithTheirMessages) {
    ASSERT_TRUE(Start());
    const int32_t buffer = MakeBuffer(Level(100, 1));
    const int32_t empty = Buffer_Create(0, eBuffer_Grow, 1);
    struct Case {
        int32_t buffer, type, channels, offset, length;
        const char* debug;
        const char* error;
    };
    // The good buffer holds 100 samples, or 200 bytes. Offset 150 with length 100 would end at
    // 250, past its end, and offset 200 with length 0 leaves nothing to play. Each row names the
    // message expected in the debug text or in the error text.
    const Case cases[] = {
        // The format is checked before the buffer, the buffer before the channel kind.
        {-7, eBuffer_S8, 3, 0, 0, nullptr, "unsupported format (use buffer_u8,buffer_s16)"},
        {-7, eBuffer_S16, 3, 0, 0, "audio_create_buffer_sound: Invalid buffer id: -7\n", nullptr},
        {empty, eBuffer_S16, AUDIO_MONO, 0, 0, "not queueing data, buffer", nullptr},
        {buffer, eBuffer_S16, 3, 0, 0, nullptr, "channels should be audio_mono, audio_stereo, or audio_3d"},
        {buffer, eBuffer_S16, AUDIO_MONO, 150, 100,
         "not enough data in buffer to create sound with offset 150 length 100", nullptr},
        {buffer, eBuffer_S16, AUDIO_MONO, 0, -2, "not enough data in buffer", nullptr},
        {buffer, eBuffer_S16, AUDIO_MONO, 200, 0, "not queueing data", nullptr},
    };
    for (const Case& c : cases) {
        console_.debug.text.clear();
        console_.error.text.clear();
        EXPECT_EQ(Audio_CreateBufferSound(c.buffer, c.type, 44100, c.offset, c.length, c.channels), -1);
        if (c.debug != nullptr) {
            EXPECT_NE(DebugText().find(c.debug), std::string::npos) << DebugText();
        }
        if (c.error != nullptr) {
            EXPECT_NE(console_.error.text.find(c.error), std::string::npos) << c.error;
        }
        // A row without an error text also demands that the error text stays empty, so a refusal
        // meant for the debug output may not raise an error as well.
        EXPECT_EQ(console_.error.text.empty(), c.error == nullptr) << console_.error.text;
    }
    // A refused call must leave nothing behind: no slot in the table and no count on the buffer,
    // which would otherwise stay in use for no sound.
    EXPECT_TRUE(Audio_State().bufferSounds.empty());
    EXPECT_EQ(Buffer_Get(buffer)->GetUseCount(), 0);
}

TEST_F(BufferSounds, ASoundHoldsItsBufferAndSlotsAreReused) {
    ASSERT_TRUE(Start());
    const int32_t buffer = MakeBuffer(Level(1000, 1));
    const int32_t first = Audio_CreateBufferSound(buffer, eBuffer_S16, 44100, 0, 0, AUDIO_MONO);
    const int32_t second = Audio_CreateBufferSound(buffer, eBuffer_S16, 44100, 0, 0, AUDIO_MONO);
    EXPECT_EQ(first, AUDIO_BUFFER_SOUND_BASE);
    EXPECT_EQ(second, AUDIO_BUFFER_SOUND_BASE + 1);
    // The size counts slots, not sounds: with two sounds alive the table already has 16.
    EXPECT_EQ(Audio_State().bufferSounds.size(), 16u);
    EXPECT_EQ(Buffer_Get(buffer)->GetUseCount(), 2);
    // Freeing stops its voices at once.
    const int32_t voice = Audio_PlaySimpleSound(first, 1, 1);
    ASSERT_GT(voice, 0);
    EXPECT_EQ(SourceState(voice), AL_PLAYING);
    EXPECT_TRUE(Audio_FreeBufferSound(first));
    // The slot is empty after the first free, so freeing the same id again is refused and the
    // buffer's count drops by one, not two.
    EXPECT_FALSE(Audio_FreeBufferSound(first));
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Buffer_Get(buffer)->GetUseCount(), 1);
    // The freed slot is taken again, so the new sound gets the old id. Code that keeps an id after
    // freeing its sound would reach the new one.
    EXPECT_EQ(Audio_CreateBufferSound(buffer, eBuffer_S16, 44100, 0, 0, AUDIO_MONO), first);
    // Two sounds still hold the buffer here, the second one and the one in the reused slot; the
    // shutdown has to release both counts.
    Audio_Shutdown();
    EXPECT_EQ(Buffer_Get(buffer)->GetUseCount(), 0);
}

TEST_F(BufferSounds, ABufferSoundPlaysItsRegionsSamples) {
    ASSERT_TRUE(Start());
    const std::vector<int16_t> tone = Tone(4410, 1000, 0.5, std::acos(0.0));
    std::vector<int16_t> samples = Level(1000, 20000); // skipped by the offset
    samples.insert(samples.end(), tone.begin(), tone.end());
    const int32_t buffer = MakeBuffer(samples);
    // An offset of 2000 bytes skips the 1000 level samples, and length 0 takes the remaining 4410
    // samples of the tone.
    const int32_t id = Audio_CreateBufferSound(buffer, eBuffer_S16, kRate, 2000, 0, AUDIO_MONO);
    Audio_PlaySimpleSound(id, 1, 0);
    std::vector<float> out;
    Render(5000, &out);
    // The mix of a centred mono source is the region times one gain in both channels.
    double cross = 0, power = 0;
    // The output is interleaved stereo, so frame i has its left sample at i * 2 and its right one
    // at i * 2 + 1. The first 64 frames are left out of both the fit and the comparison.
    for (int i = 64; i < 4410; ++i) {
        cross += out[static_cast<size_t>(i) * 2] * (tone[static_cast<size_t>(i)] / 32768.0);
        power += std::pow(tone[static_cast<size_t>(i)] / 32768.0, 2);
    }
    // This is the least-squares gain, the sum of output times tone over the sum of the tone
    // squared. It lets the shape be compared without knowing the mixer's gain in advance.
    const double scale = cross / power;
    // Without this bound silence would pass: an output of zeros gives a scale of 0, and each
    // comparison below would then hold.
    EXPECT_GT(scale, 0.5);
    for (int i = 64; i < 4410; ++i) {
        ASSERT_NEAR(out[static_cast<size_t>(i) * 2], scale * tone[static_cast<size_t>(i)] / 32768.0, 1e-3) << i;
        ASSERT_NEAR(out[static_cast<size_t>(i) * 2 + 1], out[static_cast<size_t>(i) * 2], 1e-6) << i;
    }
    // The region ends after 4410 frames; ten more are allowed before exact silence is demanded.
    for (int i = 4420; i < 5000; ++i) ASSERT_EQ(out[static_cast<size_t>(i) * 2], 0.0f) << i;
}

// ---- queues ------------------------------------------------------------------------------

TEST_F(BufferSounds, AQueueReportsEachRegionInTheTickAfterItEndsInOrder) {
    ASSERT_TRUE(Start());
    const int32_t queue = Audio_CreatePlayQueue(eBuffer_S16, kRate, AUDIO_MONO);
    EXPECT_EQ(queue, AUDIO_QUEUE_BASE);
    EXPECT_NE(DebugText().find("create queue 200000\n"), std::string::npos);
    const int32_t buffers[3] = {MakeBuffer(Level(4410, 4000)), MakeBuffer(Level(4410, 8000)),
                                MakeBuffer(Level(4410, 12000))};
    // Takes the id given for the first region; the regions queued later must return the same one,
    // as they join the same waiting instance.
    int32_t instance = -1;
    for (int32_t buffer : buffers) {
        const int32_t got = Audio_QueueSound(queue, buffer, 0, 0);
        ASSERT_GT(got, AUDIO_INSTANCE_BASE);
        if (instance == -1) instance = got;
        EXPECT_EQ(got, instance);
        EXPECT_EQ(Buffer_Get(buffer)->GetUseCount(), 1);
    }
    // Queueing does not start the playing.
    Render(4410);
    Tick();
    EXPECT_TRUE(Raise().empty());
    const int32_t playing = Audio_PlaySimpleSound(queue, 1, 0);
    // Playing hands out a new, higher id instead of the one that queueing returned.
    ASSERT_GT(playing, instance);
    EXPECT_EQ(Audio_PlaySimpleSound(queue, 1, 0), -1); // already playing
    double levels[3];
    for (int i = 0; i < 3; ++i) {
        std::vector<float> out;
        Render(4410, &out);
        // Frame 2000 lies well inside the 4410 frames of a region, so its left sample gives that
        // region's level without touching a boundary.
        levels[i] = out[2000 * 2];
        // Finished during this frame: reported by the next tick, not before.
        EXPECT_TRUE(Raise().empty());
        Tick();
        const std::vector<QueueEvent> events = Raise();
        ASSERT_EQ(events.size(), 1u) << i;
        EXPECT_EQ(events[0].sub, AUDIO_QUEUE_EVENT);
        EXPECT_EQ(events[0].queue, queue);
        EXPECT_EQ(events[0].buffer, buffers[i]);
        EXPECT_EQ(events[0].shutdown, 0);
        // The region's buffer sound is gone and its buffer may be deleted.
        EXPECT_EQ(Buffer_Get(buffers[i])->GetUseCount(), 0);
    }
    // The regions hold 4000, 8000 and 12000, so rising levels prove that they sounded in the order
    // they were queued, and the second must be twice as loud as the first.
    EXPECT_LT(levels[0], levels[1]);
    EXPECT_LT(levels[1], levels[2]);
    EXPECT_NEAR(levels[1], 2 * levels[0], 1e-3);
    // A queue that ran dry starts again when more is queued and it is played.
    Audio_QueueSound(queue, buffers[0], 0, 0);
    EXPECT_GT(Audio_PlaySimpleSound(queue, 1, 0), playing);
}

TEST_F(BufferSounds, FreeingAQueueReportsItsUnplayedRegionsAsShutDown) {
    ASSERT_TRUE(Start());
    const int32_t queue = Audio_CreatePlayQueue(eBuffer_U8, 22050, AUDIO_STEREO);
    const int32_t a = MakeBuffer(Level(2000, 1)), b = MakeBuffer(Level(2000, 2));
    // Neither region is ever played, so their events can only come from freeing the queue. The
    // second covers just 1000 bytes of its buffer from offset 100, yet is reported in the same
    // way.
    Audio_QueueSound(queue, a, 0, 0);
    Audio_QueueSound(queue, b, 100, 1000);
    EXPECT_TRUE(Audio_FreePlayQueue(queue));
    EXPECT_FALSE(Audio_FreePlayQueue(queue));
    const std::vector<QueueEvent> events = Raise();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].buffer, a);
    EXPECT_EQ(events[1].buffer, b);
    for (const QueueEvent& event : events) {
        EXPECT_EQ(event.queue, queue);
        EXPECT_EQ(event.shutdown, 1);
    }
    // Freeing the queue also drops its hold on both buffers, played or not.
    EXPECT_EQ(Buffer_Get(a)->GetUseCount(), 0);
    EXPECT_EQ(Buffer_Get(b)->GetUseCount(), 0);
    EXPECT_EQ(Audio_GetSound(queue), nullptr);
}

TEST_F(BufferSounds, QueueRefusals) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Audio_CreatePlayQueue(eBuffer_S16, kRate, 3), -1);
    EXPECT_NE(console_.error.text.find("audio_create_play_queue: channels should be"), std::string::npos);
    EXPECT_EQ(Audio_CreatePlayQueue(eBuffer_F32, kRate, AUDIO_MONO), -1);
    EXPECT_NE(console_.error.text.find("audio_create_play_queue: unsupported format"), std::string::npos);
    // Unlike a wrong format or channel kind, a rate out of range does not refuse the queue: 10 is
    // raised to 1000 and 96000 lowered to 48000.
    const int32_t low = Audio_CreatePlayQueue(eBuffer_U8, 10, AUDIO_MONO);
    const int32_t high = Audio_CreatePlayQueue(eBuffer_U8, 96000, AUDIO_MONO);
    EXPECT_EQ(Audio_GetSound(low)->sampleRate, 1000);
    EXPECT_EQ(Audio_GetSound(high)->sampleRate, 48000);
    EXPECT_EQ(Audio_QueueSound(AUDIO_QUEUE_BASE + 9, MakeBuffer(Level(10, 1)), 0, 0), -1);
    EXPECT_NE(DebugText().find("audio_queue_buffer_sound : Invalid queue id: 200009\n"), std::string::npos);
    // The message carries -1 and not the 99 passed in, so it does not tell which buffer was asked
    // for.
    EXPECT_EQ(Audio_QueueSound(low, 99, 0, 0), -1);
    EXPECT_NE(DebugText().find("audio_queue_buffer_sound : Invalid buffer sound id: -1\n"), std::string::npos);
    // Both the queue and the buffer are good here, so the refusal comes from the option alone. It
    // is set back before the fixture is torn down.
    Audio_SetNewAudio(false);
    EXPECT_EQ(Audio_QueueSound(low, MakeBuffer(Level(10, 1)), 0, 0), -1);
    Audio_SetNewAudio(true);
}

// ---- streams -----------------------------------------------------------------------------

TEST_F(BufferSounds, StreamsComeFromTheSaveAreaFirstAndEndWhenNothingPlaysThem) {
    mkdir((TempFolder() + "/save").c_str(), 0755);
    // The two files of the same name are made with different arguments, and the path stored in the
    // sound tells which one was chosen.
    WriteFile(TempFolder() + "/save/both.ogg", OggTone(1, kRate / 2));
    WriteFile(TempFolder() + "/both.ogg", OggTone(2, kRate));
    WriteFile(TempFolder() + "/game_only.ogg", OggTone(1, kRate));
    ASSERT_TRUE(Start());
    // From here the stream decoding advances when the test calls RunPeriods, which makes the
    // moment a stream starts or stops repeatable.
    Audio_Ogg().SetManualThreads(true);
    const int32_t both = Audio_CreateStream("both.ogg");
    const int32_t gameOnly = Audio_CreateStream("game_only.ogg");
    EXPECT_EQ(both, AUDIO_STREAM_BASE);
    EXPECT_EQ(gameOnly, AUDIO_STREAM_BASE + 1);
    EXPECT_NE(DebugText().find("create stream 300001\n"), std::string::npos);
    EXPECT_EQ(Audio_GetSound(both)->streamPath, TempFolder() + "/save/both.ogg");
    EXPECT_EQ(Audio_GetSound(gameOnly)->streamPath, TempFolder() + "/game_only.ogg");
    // Not measured until first needed.
    EXPECT_EQ(Audio_GetLength(both), 0.0f);
    EXPECT_EQ(Audio_CreateStream("missing.ogg"), -1);
    EXPECT_NE(DebugText().find("audio_create_stream : could not file file 'missing.ogg'\n"), std::string::npos);

    const int32_t voice = Audio_PlaySimpleSound(both, 1, 1);
    ASSERT_GT(voice, 0);
    Audio_Ogg().RunPeriods();
    EXPECT_EQ(SourceState(voice), AL_PLAYING);
    EXPECT_EQ(Audio_DestroyStream(both), 1);
    // It no longer plays, and its slot empties once its channel has stopped.
    EXPECT_EQ(Audio_PlaySimpleSound(both, 1, 0), 0);
    EXPECT_NE(DebugText().find("Error: no sound exists for soundid 300000\n"), std::string::npos);
    // The destroyed stream still has a voice on its channel, so its record must stay until that
    // voice has stopped, even though new plays are already refused.
    EXPECT_NE(Audio_State().streams[0], nullptr);
    // Both steps are run before the slot is checked: the period lets the streaming side act on the
    // stop, and the tick lets the audio system clear up after it.
    Audio_Ogg().RunPeriods();
    Tick();
    EXPECT_EQ(Audio_State().streams[0], nullptr);
    // The emptied first slot is used again, so a different file now answers to the id that the
    // destroyed stream had.
    EXPECT_EQ(Audio_CreateStream("game_only.ogg"), both);

    // 299999 is one below the first stream id, 300000, and the later id lies in the stream range
    // but was never created. Both give -1, where a real stream gives 1.
    EXPECT_EQ(Audio_DestroyStream(299999), -1);
    EXPECT_NE(DebugText().find("audio_destroy_stream : Invalid stream id: 299999\n"), std::string::npos);
    EXPECT_EQ(Audio_DestroyStream(AUDIO_STREAM_BASE + 50), -1);
}

} // namespace
