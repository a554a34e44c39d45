// Ogg Vorbis: whole decoding into one buffer, and streamed playing through the channels of the
// stream threads, run here by hand (one period at a time) on the loopback device, so every
// buffer, position and end is exact.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Ogg.h"
#include "audio/Audio_OggAudio.h"

#include <AL/al.h>

#include <cmath>

namespace {

using namespace audio_test;

// Serves as the tolerance for stream positions, about 0.093 s at 44100 Hz. The same bytes hold
// 8192 frames of a mono stream, so mono tests have to reckon with buffers twice as long.
constexpr int kBufferFrames = 4096; // one 0x4000-byte half of stereo 16-bit frames

class OggStreams : public AudioLoopbackTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Has to come before the test calls Start(), so that no period runs except those the test
        // asks for with RunPeriods().
        Audio_Ogg().SetManualThreads(true);
    }
    // Mixes `frames` in steps of `step`, running the stream threads' periods after each.
    void Play(int frames, int step = 1024) {
        // The last step is shortened so that exactly `frames` are mixed: a quarter second, 11025
        // frames, is ten steps of 1024 and one of 785. A step has to stay well below the 8192
        // frames that two stereo buffers hold, or the source would run dry before the next period
        // refills it. No Tick() runs here, so a test that expects a voice to be released must call
        // it itself.
        for (int done = 0; done < frames; done += step) {
            Render(std::min(step, frames - done));
            Audio_Ogg().RunPeriods();
        }
    }
    ALint Queued(int32_t id) {
        ALint queued = 0;
        // OpenAL counts buffers that are played out but not yet unqueued too, so this gives the
        // right figure only after a period has run.
        alGetSourcei(Source(id), AL_BUFFERS_QUEUED, &queued);
        return queued;
    }
    // Adds a compressed sound (kind 102) and one decoded on load (103) with the same Ogg data;
    // returns the first one's id.
    int32_t AddOgg(const std::vector<uint8_t>& ogg, const char* name) {
        // Both sounds refer to this one entry, whose index is the size before the push. Call this
        // before Start(), which loads the game from these tables.
        const int32_t entry = static_cast<int32_t>(game_.audo.size());
        game_.audo.push_back({ogg});
        const int32_t id = static_cast<int32_t>(game_.sounds.size());
        game_.sounds.push_back({.name = std::string(name), .kind = 102, .file_name = name, .audo_index = entry});
        // Pushed directly after the compressed sound, so tests reach the decoded twin as id + 1.
        // Keep the two pushes together and in this order.
        game_.sounds.push_back(
            {.name = std::string(name) + "_decoded", .kind = 103, .file_name = name, .audo_index = entry});
        return id;
    }
};

TEST_F(OggStreams, AStreamedFileLoopsAndReportsItsPositionWithinOneBuffer) {
    ASSERT_TRUE(Start());
    const int32_t id = Audio_PlaySimpleSound(kStream, 1, 1);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Voice(id)->streamed);
    EXPECT_EQ(SourceState(id), AL_INITIAL); // the thread has not taken the play yet
    Audio_Ogg().RunPeriods();
    EXPECT_EQ(SourceState(id), AL_PLAYING);
    EXPECT_EQ(Queued(id), 2);
    int rendered = 0;
    // Twelve quarter seconds make three seconds, which takes the two-second loop past its end
    // once.
    for (int step = 0; step < 12; ++step) {
        Play(kRate / 4);
        rendered += kRate / 4;
        Tick();
        // Distance round the two-second loop (its start and its end are the same point).
        const double apart = std::fabs(Audio_GetTrackPos(id) - std::fmod(static_cast<double>(rendered) / kRate, 2.0));
        // Just after the wrap the reported position may still lie before the end: 1.98 against an
        // expected 0 is 1.98 apart in a straight line, but 0.02 round the loop.
        EXPECT_LT(std::min(apart, 2.0 - apart), static_cast<double>(kBufferFrames) / kRate) << rendered;
        EXPECT_TRUE(Audio_IsPlaying(id));
        EXPECT_EQ(Queued(id), 2);
    }
    // Three seconds in: the loop went round once and the stream still sounds.
    std::vector<float> frames;
    Render(2048, &frames);
    EXPECT_GT(Rms(frames, 0), 0.05);
}

TEST_F(OggStreams, AStreamThatEndsPlaysOutItsBuffersBeforeItsVoiceIsReleased) {
    ASSERT_TRUE(Start());
    const int32_t id = Audio_PlaySimpleSound(kCompressed, 1, 0);
    Audio_Ogg().RunPeriods();
    // A channel exists once its thread has taken a command, so this lookup must follow
    // RunPeriods().
    SOggChannel* channel = Audio_Ogg().FindChannel(Voice(id)->sourceIndex, -1);
    ASSERT_NE(channel, nullptr);
    // One second of mono is 44100 frames: 5.4 buffers of 8192 frames.
    while (channel->streamState != OGG_STREAM_RAN_OUT) {
        Play(1024);
        // Ran-out means the decoder has no more data while queued buffers still sound. If the
        // channel went straight to closed, the loop would never see the state it waits for, so
        // this check ends the test instead.
        ASSERT_TRUE(channel->streamState != OGG_STREAM_CLOSED);
    }
    // A tick in the ran-out state must leave the voice alone, or the tail of the sound would be
    // cut off.
    Tick();
    EXPECT_TRUE(Voice(id)->inUse);
    EXPECT_EQ(SourceState(id), AL_PLAYING);
    // 22050 frames are more than two full mono buffers (16384), so whatever was still queued is
    // played out.
    Play(kRate / 2);
    EXPECT_EQ(channel->streamState, OGG_STREAM_CLOSED);
    Tick();
    EXPECT_FALSE(Voice(id)->inUse);
    EXPECT_FALSE(Audio_IsPlaying(kCompressed));
}

TEST_F(OggStreams, AFileWithoutFramesNeitherLoopsForEverNorPlays) {
    const int32_t id = AddOgg(OggTone(1, 0), "silence");
    ASSERT_TRUE(Start());
    // The looping pass is the risky one: rewinding a stream that yields no data could spin without
    // end inside RunPeriods().
    for (int loop = 0; loop < 2; ++loop) {
        SCOPED_TRACE(loop);
        const int32_t voice = Audio_PlaySimpleSound(id, 1, loop);
        Audio_Ogg().RunPeriods();
        Tick();
        EXPECT_FALSE(Voice(voice)->inUse);
    }
    EXPECT_EQ(Audio_State().assets.Data(id + 1)->alBuffer, 0);
    EXPECT_NE(DebugText().find("ERROR: failed to allocate buffer of 0 bytes for sound silence\n"), std::string::npos)
        << DebugText();
    EXPECT_EQ(Audio_GetLength(id), 0.0f);
}

// Sounds of one and two channels must decode on load and also stream; from three to eight both
// ways must refuse them, leaving buffer 0 and a released voice.
TEST_F(OggStreams, EveryChannelCountDecodesOrIsRefusedWithoutReadingPastItsData) {
    std::vector<int32_t> ids;
    for (int channels = 1; channels <= 8; ++channels)
        ids.push_back(AddOgg(OggTone(channels, 3000), ("tone" + std::to_string(channels)).c_str()));
    ASSERT_TRUE(Start());
    for (int channels = 1; channels <= 8; ++channels) {
        SCOPED_TRACE(channels);
        const int32_t id = ids[static_cast<size_t>(channels - 1)];
        const CAudioSound* decoded = Audio_State().assets.Data(id + 1);
        const int32_t voice = Audio_PlaySimpleSound(id, 1, 1);
        Play(4096);
        Tick();
        if (channels <= 2) {
            ASSERT_GT(decoded->alBuffer, 0);
            ALint size = 0, count = 0, bits = 0;
            alGetBufferi(static_cast<ALuint>(decoded->alBuffer), AL_SIZE, &size);
            alGetBufferi(static_cast<ALuint>(decoded->alBuffer), AL_CHANNELS, &count);
            alGetBufferi(static_cast<ALuint>(decoded->alBuffer), AL_BITS, &bits);
            // Two bytes per sample: 6000 bytes for mono and 12000 for stereo.
            EXPECT_EQ(size, 3000 * 2 * channels);
            EXPECT_EQ(count, channels);
            EXPECT_EQ(bits, 16);
            EXPECT_TRUE(Voice(voice)->inUse);
            EXPECT_EQ(SourceState(voice), AL_PLAYING);
        } else {
            EXPECT_EQ(decoded->alBuffer, 0);
            EXPECT_FALSE(Voice(voice)->inUse);
            const std::string line = "has " + std::to_string(channels) + " channels: only mono and stereo play\n";
            EXPECT_NE(DebugText().find("Ogg tone" + std::to_string(channels) + " " + line), std::string::npos);
        }
        // The period inside Play() takes the immediate stop and the tick then releases the voice,
        // so the next channel count starts without the looping one before it.
        Audio_StopAll(true);
        Play(1024);
        Tick();
    }
}

TEST_F(OggStreams, DecodedSoundsKeepTheirSamples) {
    ASSERT_TRUE(Start());
    // A mono tone decoded whole plays through an ordinary source: it sounds at the level of the
    // WAV sine of the same amplitude, whose sound has the gain 0.8 (the decoder is lossy, so the
    // levels are compared loosely).
    const int32_t id = Audio_PlaySimpleSound(kDecoded, 1, 1);
    // Mixed and thrown away, so the level is measured once the sound is well under way.
    Render(4096);
    std::vector<float> frames;
    Render(8820, &frames);
    const double level = Rms(frames, 0) + Rms(frames, 1);
    const int32_t reference = Audio_PlaySimpleSound(kLoop, 1, 1);
    Audio_Stop(id);
    // Audio_Stop is a soft stop that needs ticks to complete. The reference already plays by now,
    // and the render after this discards the stretch where both may sound.
    Tick(2);
    Render(4096);
    Render(8820, &frames);
    ASSERT_GT(reference, 0);
    // The margin is 5% of the unscaled level, which is 6.25% of the expected value of 0.8 times
    // that level.
    EXPECT_NEAR(level * 0.8, Rms(frames, 0) + Rms(frames, 1), 0.05 * level);
}

TEST_F(OggStreams, APauseAskedForBeforeTheThreadStartsThePlayStartsItPaused) {
    ASSERT_TRUE(Start());
    const int32_t id = Audio_PlaySimpleSound(kStream, 1, 1);
    // OpenAL ignores a pause on a source that is still in its initial state, so the request has to
    // be remembered until the thread starts the play.
    Audio_Pause(id);
    Audio_Ogg().RunPeriods();
    EXPECT_EQ(SourceState(id), AL_PAUSED);
    EXPECT_TRUE(Audio_IsPaused(id));
    Play(4096);
    EXPECT_NEAR(Audio_GetTrackPos(id), 0.0f, 1e-6f);
    Audio_Resume(id);
    // Resuming acts on the source directly; no period runs in between.
    EXPECT_EQ(SourceState(id), AL_PLAYING);
}

TEST_F(OggStreams, SeekingAPausedStreamLeavesItPausedAtTheNewPosition) {
    ASSERT_TRUE(Start());
    const int32_t id = Audio_PlaySimpleSound(kStream, 1, 0);
    Play(8192);
    Audio_Pause(id);
    EXPECT_EQ(SourceState(id), AL_PAUSED);
    Audio_SetTrackPosition(id, 1.0f);
    // The seek, unlike the pause above, is carried out by the stream thread, and refilling the
    // source must not set it playing again.
    Audio_Ogg().RunPeriods();
    EXPECT_EQ(SourceState(id), AL_PAUSED);
    EXPECT_NEAR(Audio_GetTrackPos(id), 1.0f, 1e-4f);
    Audio_Resume(id);
    Play(kRate / 4);
    EXPECT_NEAR(Audio_GetTrackPos(id), 1.25f, static_cast<double>(kBufferFrames) / kRate);
}

TEST_F(OggStreams, AStartOffsetSeeksTheStreamBeforeItsFirstBuffer) {
    ASSERT_TRUE(Start());
    // Given a sound instead of a voice, the position becomes the start offset of playings begun
    // later.
    Audio_SetTrackPosition(kStream, 1.5f);
    const int32_t id = Audio_PlaySimpleSound(kStream, 1, 0);
    Audio_Ogg().RunPeriods();
    EXPECT_NEAR(Audio_GetTrackPos(id), 1.5f, 1e-4f);
    Play(kRate / 4);
    EXPECT_NEAR(Audio_GetTrackPos(id), 1.75f, static_cast<double>(kBufferFrames) / kRate);
}

TEST_F(OggStreams, AStopInTheFrameOfThePlayOrFollowedByASeekLeavesTheChannelClosed) {
    ASSERT_TRUE(Start());
    const int32_t first = Audio_PlaySimpleSound(kStream, 1, 1);
    Audio_StopAll(true);
    EXPECT_TRUE(Voice(first)->stopRequested);
    // This one period finds both the play and its stop waiting. The source therefore never starts,
    // which is why it is still in the initial state below and not stopped.
    Audio_Ogg().RunPeriods();
    Tick();
    EXPECT_FALSE(Voice(first)->inUse);
    EXPECT_EQ(SourceState(first), AL_INITIAL);

    const int32_t second = Audio_PlaySimpleSound(kStream, 1, 1);
    Play(4096);
    ASSERT_EQ(SourceState(second), AL_PLAYING);
    Audio_StopAll(true);
    // The seek arrives after the stop but before the thread has taken either, and it must not
    // bring the stream back to life.
    Audio_SetTrackPosition(second, 0.5f);
    Audio_Ogg().RunPeriods();
    EXPECT_EQ(SourceState(second), AL_STOPPED);
    Tick();
    EXPECT_FALSE(Voice(second)->inUse);
}

TEST_F(OggStreams, StreamedVoicesGiveWayOnlyToStreamedPlayingsAndAPendingStopIsReusedAtOnce) {
    ASSERT_TRUE(Start());
    Audio_SetChannelCount(4);
    std::vector<int32_t> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(Audio_PlaySimpleSound(kCompressed, 1, 1));
    Audio_Ogg().RunPeriods();
    // Priority 50 beats the 1 of all four voices, yet an ordinary sound may not take a source from
    // a streamed one.
    EXPECT_EQ(Audio_PlaySimpleSound(kLoop, 50, 1), -1);
    // A streamed start of a higher priority takes the first one.
    const int32_t taker = Audio_PlaySimpleSound(kStream, 2, 1);
    EXPECT_EQ(Voice(taker)->sourceIndex, 0);
    Audio_Ogg().RunPeriods();
    EXPECT_EQ(SourceState(taker), AL_PLAYING);
    // A voice whose immediate stop is still pending is taken by the next streamed start.
    Audio_VoiceStop(Voice(ids[2]), true);
    // Priority 0 is below every other voice here, so it gets source 2 only because that voice is
    // already on its way out.
    const int32_t reuse = Audio_PlaySimpleSound(kCompressed, 0, 0);
    EXPECT_EQ(Voice(reuse)->sourceIndex, 2);
    // The period meets the old voice's stop and the new play on the same source. The new voice has
    // to survive both this and the tick after it.
    Audio_Ogg().RunPeriods();
    Tick();
    EXPECT_TRUE(Voice(reuse)->inUse);
    EXPECT_EQ(SourceState(reuse), AL_PLAYING);
}

TEST_F(OggStreams, EveryPoolSourceHasAChannelWhenThePoolIsNotAMultipleOfTheThreads) {
    ASSERT_TRUE(Start());
    Audio_SetChannelCount(7); // ten sources over four threads: 3, 3, 2, 2 channels
    ASSERT_EQ(Audio_SourceCount(), 10);
    // Ordinary sounds fill sources 0 to 7, which pushes the two streams onto 8 and 9. Those belong
    // to threads 0 and 1 (index modulo 4) as their third channels; ten divided by four and rounded
    // down would give each thread just two and leave them out.
    for (int i = 0; i < 8; ++i) ASSERT_GT(Audio_PlaySimpleSound(kLoop, 1, 1), 0);
    const int32_t eighth = Audio_PlaySimpleSound(kStream, 1, 1);
    const int32_t ninth = Audio_PlaySimpleSound(kCompressed, 1, 1);
    EXPECT_EQ(Voice(eighth)->sourceIndex, 8);
    EXPECT_EQ(Voice(ninth)->sourceIndex, 9);
    Audio_Ogg().RunPeriods();
    EXPECT_EQ(SourceState(eighth), AL_PLAYING);
    EXPECT_EQ(SourceState(ninth), AL_PLAYING);
    const int32_t counts[] = {3, 3, 0, 0}; // threads 2 and 3 never had a command
    for (int t = 0; t < 4; ++t) EXPECT_EQ(Audio_Ogg().Thread(t)->ChannelCount(), counts[t]) << t;
    EXPECT_EQ(Audio_Ogg().FindChannel(9, -1)->sourceIndex, 9);
    // Source 2 is in the pool, but its thread has made no channels yet; source 10 lies past the
    // pool's end.
    EXPECT_EQ(Audio_Ogg().FindChannel(2, -1), nullptr);
    EXPECT_EQ(Audio_Ogg().FindChannel(10, -1), nullptr);
    EXPECT_EQ(Audio_Ogg().FindChannel(9, 0), nullptr);
}

TEST_F(OggStreams, AStreamedFileThatIsMissingIsNotPlayed) {
    game_.streamFile.clear();
    game_.sounds[kStream].file_name = "missing.ogg";
    ASSERT_TRUE(Start());
    const int32_t id = Audio_PlaySimpleSound(kStream, 1, 0);
    // The start still returns a positive id, so a caller learns of the failure from the voice and
    // not from the id.
    EXPECT_GT(id, 0);
    EXPECT_FALSE(Voice(id)->inUse);
    EXPECT_NE(DebugText().find("COggAudio::PlaySound- could not find audio file for sound missing.ogg\n"),
              std::string::npos);
    // A missing file gives -1, whereas a file that opens but holds no frames gives 0.
    EXPECT_EQ(Audio_GetLength(kStream), -1.0f);
    EXPECT_NE(DebugText().find("can't find file for missing.ogg at " + TempFolder() + "/missing.ogg\n"),
              std::string::npos)
        << DebugText();
}

TEST_F(OggStreams, DataThatIsNotOggFailsItsSoundAndTheThreadSaysSo) {
    std::vector<uint8_t> cut = OggTone(1, kRate);
    // A third of the data keeps enough of the start for the stream to open, then breaks off in the
    // middle of the sound.
    cut.resize(cut.size() / 3);
    const int32_t truncated = AddOgg(cut, "cut");
    // One repeated byte cannot contain the "OggS" mark that begins an Ogg page, so the decoder
    // finds no stream at all.
    const int32_t garbage = AddOgg(std::vector<uint8_t>(300, 0x4F), "garbage");
    ASSERT_TRUE(Start());
    EXPECT_GE(Audio_State().assets.Data(truncated + 1)->alBuffer, 0);
    EXPECT_EQ(Audio_State().assets.Data(garbage + 1)->alBuffer, 0);
    EXPECT_NE(DebugText().find("opening ogg stream for garbage\n"), std::string::npos) << DebugText();
    const int32_t id = Audio_PlaySimpleSound(garbage, 1, 1);
    Audio_Ogg().RunPeriods();
    Tick();
    EXPECT_FALSE(Voice(id)->inUse);
    EXPECT_NE(DebugText().find("(0): ov_open_callbacks error"), std::string::npos) << DebugText();
    // The cut stream plays what it has and ends.
    const int32_t cutVoice = Audio_PlaySimpleSound(truncated, 1, 0);
    // The full second of the uncut tone is longer than what is left of it, so the stream must have
    // ended and played out by then.
    Play(kRate);
    Tick();
    EXPECT_FALSE(Voice(cutVoice)->inUse);
}

} // namespace
