// The stream threads as threads: they take their commands within a period, keep the two
// buffers of a stream queued as the device consumes them, write their log lines for the main
// thread to flush, and are joined when the manager shuts down.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_OggAudio.h"

#include <AL/al.h>

namespace {

using namespace audio_test;

class OggThreads : public AudioLoopbackTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_TRUE(Start());
    }
    COggThread* ThreadOf(int32_t id) { return Audio_Ogg().Thread(Voice(id)->sourceIndex % AUDIO_STREAM_THREADS); }
    ALint Queued(int32_t id) {
        ALint queued = 0;
        alGetSourcei(Source(id), AL_BUFFERS_QUEUED, &queued);
        return queued;
    }
};

TEST_F(OggThreads, AThreadTakesAPlayWithinAPeriodAndRefillsWhatTheDeviceConsumed) {
    const int32_t id = Audio_PlaySimpleSound(kStream, 1, 1);
    COggThread* thread = ThreadOf(id);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->Started());
    thread->WaitPeriods(2);
    EXPECT_EQ(SourceState(id), AL_PLAYING);
    EXPECT_EQ(Queued(id), 2);
    Render(4096 + 100); // the first buffer is played out
    thread->WaitPeriods(2);
    EXPECT_EQ(Queued(id), 2);
    const SOggChannel* channel = Audio_Ogg().FindChannel(Voice(id)->sourceIndex, -1);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->finishedBuffers.load(), 1);
    EXPECT_NEAR(Audio_GetTrackPos(id), (4096.0 + 100.0) / kRate, 1e-4);
}

TEST_F(OggThreads, ThreadLogLinesReachTheDebugConsoleWithTheThreadsFirstSource) {
    // Source 1 belongs to thread 1. The sound's data is cut before any thread reads it.
    ASSERT_GT(Audio_PlaySimpleSound(kLoop, 1, 1), 0);
    Audio_State().assets.Data(kCompressed)->oggLength = 20; // a cut stream the decoder refuses
    const int32_t id = Audio_PlaySimpleSound(kCompressed, 1, 1);
    ASSERT_EQ(Voice(id)->sourceIndex, 1);
    ThreadOf(id)->WaitPeriods(2);
    Tick();
    EXPECT_NE(DebugText().find("(1): ov_open_callbacks error"), std::string::npos) << DebugText();
    EXPECT_FALSE(Voice(id)->inUse);
}

TEST_F(OggThreads, ShuttingTheManagerDownStopsAndJoinsEveryThread) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(Audio_PlaySimpleSound(i % 2 == 0 ? kStream : kCompressed, 1, 1));
    for (int t = 0; t < AUDIO_STREAM_THREADS; ++t) Audio_Ogg().Thread(t)->WaitPeriods(2);
    for (int32_t id : ids) EXPECT_EQ(SourceState(id), AL_PLAYING);
    const std::vector<uint32_t> sources = Audio_State().sources;
    Audio_Ogg().Shutdown();
    EXPECT_EQ(Audio_Ogg().ThreadCount(), 0);
    for (int i = 0; i < 6; ++i) {
        ALint state = 0, queued = -1;
        alGetSourcei(sources[static_cast<size_t>(i)], AL_SOURCE_STATE, &state);
        alGetSourcei(sources[static_cast<size_t>(i)], AL_BUFFERS_QUEUED, &queued);
        EXPECT_EQ(state, AL_STOPPED) << i;
        EXPECT_EQ(queued, 0) << i;
    }
    // The pool is made again for the rest of the test's teardown.
    Audio_Ogg().Init(AUDIO_STREAM_THREADS, Audio_SourceCount());
}

TEST_F(OggThreads, AudioShutdownWithStreamsPlayingLeavesNoThreadBehind) {
    for (int i = 0; i < 8; ++i) Audio_PlaySimpleSound(kStream, 1, 1);
    Audio_Ogg().Thread(3)->WaitPeriods(1);
    Audio_Shutdown();
    EXPECT_EQ(Audio_Ogg().ThreadCount(), 0);
    EXPECT_TRUE(Audio_State().voices.empty());
}

} // namespace
