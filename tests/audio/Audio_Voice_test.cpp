// Voices: taking a voice from the pool (free, finished, new, or stolen by priority), the soft
// stop, fades, pitch, track positions and listener masks.
#include "audio/Audio_TestSupport.h"

#include "world/Room_Class.h"
#include "world/Room_Main.h"

#include <AL/al.h>

namespace {

using namespace audio_test;

// Runs on the default null back end with the standard game already started. If the start fails,
// the ASSERT in SetUp keeps the test body from running.
class Voices : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_TRUE(Start()) << loaded_->data.error;
    }
    float SourceGain(int32_t id) {
        // Stays -1 when the id has no source. No OpenAL gain or pitch is negative, so the
        // comparison in the test then fails.
        ALfloat gain = -1;
        alGetSourcef(Source(id), AL_GAIN, &gain);
        return gain;
    }
    float SourcePitch(int32_t id) {
        ALfloat pitch = -1;
        alGetSourcef(Source(id), AL_PITCH, &pitch);
        return pitch;
    }
};

// The sources are all made up front, the voices only on demand: after two starts there are two
// voices, on sources 0 and 1.
TEST_F(Voices, ThePoolHas128SourcesAndVoicesAreMadeOneByOneOnThem) {
    EXPECT_EQ(Audio_SourceCount(), 128);
    EXPECT_EQ(Audio_State().voiceLimit, 128);
    const int32_t first = Audio_PlaySimpleSound(kLoop, 1, 1);
    const int32_t second = Audio_PlaySimpleSound(kLoop, 1, 1);
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(Audio_State().voices.size(), 2u);
    EXPECT_EQ(Voice(second)->sourceIndex, 1);
    EXPECT_EQ(SourceState(first), AL_PLAYING);
    ALint relative = 0;
    alGetSourcei(Source(first), AL_SOURCE_RELATIVE, &relative);
    // A simple sound is placed relative to the listener, unlike one started with
    // Audio_PlaySoundAt.
    EXPECT_EQ(relative, AL_TRUE);
    // The sound's own volume of 0.8 times the new voice's gain of 1.
    EXPECT_FLOAT_EQ(SourceGain(first), 0.8f);
}

TEST_F(Voices, AFullPoolGivesWayOnlyToAHigherPriorityAndTheFirstLowestVoiceIsTaken) {
    Audio_SetChannelCount(1); // 2, then 2 + 2 mod 4: four sources
    ASSERT_EQ(Audio_SourceCount(), 4);
    std::vector<int32_t> ids;
    const float priorities[] = {5, 3, 3, 5};
    for (float priority : priorities) ids.push_back(Audio_PlaySimpleSound(kLoop, priority, 1));
    // Equal to the lowest priority in the pool is not enough; a voice is taken only for a higher
    // one.
    EXPECT_EQ(Audio_PlaySimpleSound(kLoop, 3, 1), -1);
    const int32_t taker = Audio_PlaySimpleSound(kLoop, 4, 1);
    // The refused start used up no instance id.
    ASSERT_EQ(taker, ids.back() + 1);
    // The earlier of the two voices of priority 3 was stopped at once and reused.
    EXPECT_EQ(Voice(taker)->sourceIndex, 1);
    EXPECT_FALSE(Audio_IsPlaying(ids[1]));
    EXPECT_TRUE(Audio_IsPlaying(ids[2]));
    EXPECT_EQ(SourceState(taker), AL_PLAYING);
    // A soft-stopped voice is the first to go, whatever the new priority.
    Audio_Stop(ids[3]);
    // Its priority is below that of every voice started above, yet it gets source 3, the one
    // ids[3] was stopped on.
    const int32_t low = Audio_PlaySimpleSound(kLoop, -100, 1);
    EXPECT_EQ(Voice(low)->sourceIndex, 3);
}

TEST_F(Voices, AFinishedVoiceIsReleasedWhenAStartLooksForOne) {
    Audio_SetChannelCount(4);
    for (int i = 0; i < 4; ++i) Audio_PlaySimpleSound(kLoop, 9, 1);
    // Four looping voices of priority 9 fill the pool, so a fifth of the same priority finds no
    // room.
    const int32_t id = Audio_PlaySimpleSound(kLoop, 9, 1);
    EXPECT_EQ(id, -1);
    // Stops the source behind the audio system's back, so the next start can learn that the voice
    // has finished only from the source's state.
    alSourceStop(Audio_SourceName(2));
    // Priority 0 could not take a voice from priority 9, so getting source 2 shows that the voice
    // was released, not stolen.
    const int32_t next = Audio_PlaySimpleSound(kShort, 0, 0);
    ASSERT_GT(next, 0);
    EXPECT_EQ(Voice(next)->sourceIndex, 2);
}

TEST_F(Voices, ASoftStopSilencesAtOnceAndEndsOnTheSecondTickAfterIt) {
    const int32_t id = Audio_PlaySimpleSound(kLoop, 1, 1);
    Tick();
    Audio_Stop(id);
    EXPECT_EQ(SourceGain(id), 0.0f);
    EXPECT_EQ(Voice(id)->priority, AUDIO_SOFT_STOP_PRIORITY);
    // The instance reads as stopped at once, the sound as playing until the stop completes.
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_TRUE(Audio_IsPlaying(kLoop));
    // On the first tick after the stop the source still runs, but silently; the second tick stops
    // it and frees the voice.
    Tick();
    EXPECT_TRUE(Voice(id)->inUse);
    EXPECT_EQ(SourceState(id), AL_PLAYING);
    EXPECT_EQ(SourceGain(id), 0.0f);
    Tick();
    EXPECT_FALSE(Voice(id)->inUse);
    EXPECT_EQ(SourceState(id), AL_STOPPED);
    EXPECT_FALSE(Audio_IsPlaying(kLoop));
}

TEST_F(Voices, AFadeIsHalfWayAtItsMidpointAndTheSourceGainFollowsEveryFactor) {
    const int32_t id = Audio_PlaySimpleSound(kLoop, 1, 1);
    // No room: 30 frames a second, 33 ms a frame, so 1000 ms is 30 frames.
    EXPECT_EQ(Audio_FadeFrames(1000), 30);
    Audio_SetGain(id, 0.0f, 1000);
    Tick(15);
    // 15 of 30 steps from 1 down to 0 leave 0.5; the source gets that times the sound's volume,
    // 0.4.
    EXPECT_NEAR(Audio_GetGain(id), 0.5f, 1e-5f);
    EXPECT_NEAR(SourceGain(id), 0.5f * 0.8f, 1e-5f);
    Tick(15);
    EXPECT_EQ(Audio_GetGain(id), 0.0f);
    EXPECT_EQ(Voice(id)->fadeFrames, 0);
    // A sound's gain fades too, and the voice's source follows it.
    Audio_SetGain(id, 1.0f, 0);
    // Now the sound fades from 0.8 to 0.2, so 15 of 30 steps give 0.5. The voice's gain is back at
    // 1, so the source reads the same 0.5.
    Audio_SetGain(kLoop, 0.2f, 1000);
    Tick(15);
    EXPECT_NEAR(Audio_GetGain(kLoop), 0.5f, 1e-5f);
    EXPECT_NEAR(SourceGain(id), 0.5f, 1e-5f);
}

TEST_F(Voices, FadeFramesFollowTheRoomSpeedAndAreAtLeastOne) {
    CRunningRoom room;
    room.speed = 60;
    Room_SetCurrent(&room);
    // The frame time is whole milliseconds: 1000 / 60 gives 16, and 1000 / 16 gives 62, not 60.
    EXPECT_EQ(Audio_FadeFrames(1000), 62);
    Audio_SetGain(kLoop, 0.5f, 1000);
    EXPECT_EQ(Audio_State().assets.Data(kLoop)->fadeFrames, 62);
    // The step is the whole change spread over the frames: -0.3 / 62, about -0.0048 a frame.
    EXPECT_FLOAT_EQ(Audio_State().assets.Data(kLoop)->fadeStep, (0.5f - 0.8f) / 62);
    room.speed = 2000;
    // At speed 2000 the frame time would round down to 0, so it is held at 1 ms, which makes 1000
    // frames.
    EXPECT_EQ(Audio_FadeFrames(1000), 1000);
    EXPECT_EQ(Audio_FadeFrames(0), 1);
    // A speed of 0 falls back to the 30 frames a second used without a room.
    room.speed = 0;
    EXPECT_EQ(Audio_FadeFrames(1000), 30);
    // The room is a local object, so the global pointer to it must be cleared before it goes out
    // of scope.
    Room_SetCurrent(nullptr);
}

TEST_F(Voices, AVoiceGainAboveOneIsSentAsItIsWhileNoFadeRuns) {
    const int32_t id = Audio_PlaySimpleSound(kLoop, 1, 1);
    Audio_SetGain(id, 2.0f, 0);
    EXPECT_FLOAT_EQ(SourceGain(id), 2.0f * 0.8f);
    Tick();
    // The tick works the gain out afresh, and 1.6 must survive that too. Only the lower end is
    // clamped, as the negative gain below shows.
    EXPECT_FLOAT_EQ(SourceGain(id), 2.0f * 0.8f);
    Audio_SetGain(id, -3.0f, 0);
    EXPECT_EQ(Audio_GetGain(id), 0.0f);
}

TEST_F(Voices, PitchIsClampedAndReachesTheSourceOfAVoiceOrOfEveryVoiceOfASound) {
    const int32_t a = Audio_PlaySimpleSound(kLoop, 1, 1);
    const int32_t b = Audio_PlaySimpleSound(kLoop, 1, 1);
    Audio_SetPitch(kLoop, 0.0f);
    // Pitch is kept between 0.0039, about 1/256, and 256.
    EXPECT_EQ(Audio_GetPitch(kLoop), 0.0039f);
    EXPECT_FLOAT_EQ(SourcePitch(a), 0.0039f);
    Audio_SetPitch(b, 300.0f);
    EXPECT_EQ(Audio_GetPitch(b), 256.0f);
    // The source takes the voice's pitch as it is, not multiplied by the sound's: 256 times 0.0039
    // would be about 1.
    EXPECT_FLOAT_EQ(SourcePitch(b), 256.0f);
    EXPECT_FLOAT_EQ(SourcePitch(a), 0.0039f);
    Audio_SetPitch(kLoop, 1.5f);
    // Setting the sound's pitch overwrites the 256 that was set on this voice: the last call
    // decides what the source plays.
    EXPECT_FLOAT_EQ(SourcePitch(b), 1.5f);
    // A new playing starts at the sound's pitch.
    const int32_t c = Audio_PlaySimpleSound(kLoop, 1, 1);
    EXPECT_FLOAT_EQ(SourcePitch(c), 1.5f);
    // The voice's own pitch still reads 1, although its source started at the sound's 1.5.
    EXPECT_EQ(Audio_GetPitch(c), 1.0f);
}

TEST_F(Voices, InstanceIdsKeepRisingAcrossStopsAndChannelCountChanges) {
    const int32_t first = Audio_PlaySimpleSound(kLoop, 1, 1);
    Audio_StopAll(true);
    Audio_SetChannelCount(8);
    // Changing the channel count empties the pool, but the id counter goes on, so an old id cannot
    // name a new voice.
    EXPECT_TRUE(Audio_State().voices.empty());
    const int32_t second = Audio_PlaySimpleSound(kLoop, 1, 1);
    EXPECT_EQ(second, first + 1);
    // Asking for the count there is changes nothing and says nothing.
    console_.debug.text.clear();
    Audio_SetChannelCount(8);
    // The playing voice is kept, because the pool is not rebuilt when the count stays the same.
    EXPECT_EQ(Audio_State().voices.size(), 1u);
    EXPECT_EQ(DebugText(), "");
    Audio_SetChannelCount(7);
    // The count is raised by its remainder modulo 4: 7 + 3 gives 10, while 8 + 0 stays 8.
    EXPECT_EQ(Audio_SourceCount(), 10);
    EXPECT_EQ(DebugText(), "Audio setting channel count to 10\n");
}

TEST_F(Voices, PausingAndResumingActOnAVoiceOrOnEveryVoiceOfASound) {
    const int32_t a = Audio_PlaySimpleSound(kLoop, 1, 1);
    const int32_t b = Audio_PlaySimpleSound(kLoop, 1, 1);
    Audio_Pause(a);
    EXPECT_TRUE(Audio_IsPaused(a));
    EXPECT_FALSE(Audio_IsPaused(b));
    EXPECT_TRUE(Audio_IsPlaying(a)); // paused counts as playing
    Audio_Pause(kLoop);
    EXPECT_TRUE(Audio_IsPaused(b));
    // Both voices are paused here. Resuming one by its id leaves the other to Audio_ResumeAll.
    Audio_Resume(a);
    EXPECT_EQ(SourceState(a), AL_PLAYING);
    Audio_ResumeAll();
    EXPECT_EQ(SourceState(b), AL_PLAYING);
    Audio_PauseAll();
    EXPECT_TRUE(Audio_IsPaused(kLoop));
}

// The two start functions report a refusal differently: for a sound of an unloaded group
// Audio_PlaySimpleSound returns -1 and Audio_PlaySoundAt returns 0. Start writes the group's file
// but does not load the group. No refused start may leave a voice behind.
TEST_F(Voices, StartsRefuseMissingSoundsAndSoundsOfUnloadedGroups) {
    EXPECT_EQ(Audio_PlaySimpleSound(kEmpty, 1, 0), 0);
    EXPECT_EQ(Audio_PlaySoundAt(123, 0, 0, 0, 1, 2, 1, 0, 1), 0);
    EXPECT_NE(DebugText().find("Error: no sound exists for soundid 123\n"), std::string::npos);
    EXPECT_EQ(Audio_PlaySimpleSound(kGroupSound, 1, 0), -1);
    EXPECT_EQ(Audio_PlaySoundAt(kGroupSound, 0, 0, 0, 1, 2, 1, 0, 1), 0);
    EXPECT_NE(DebugText().find("sfx_group: Audio Group 1 is not loaded\n"), std::string::npos);
    EXPECT_TRUE(Audio_State().voices.empty());
}

TEST_F(Voices, APositionalStartSetsItsFalloffOnTheSource) {
    // After the position come the reference distance, the maximum distance and the rolloff factor.
    // The values are whole numbers that a float holds exactly, so they can be compared with
    // EXPECT_EQ.
    const int32_t id = Audio_PlaySoundAt(kLoop, 10, 20, 30, 50, 500, 2, 1, 1);
    ASSERT_GT(id, 0);
    ALfloat x, y, z, reference, maximum, factor;
    ALint relative;
    alGetSource3f(Source(id), AL_POSITION, &x, &y, &z);
    alGetSourcef(Source(id), AL_REFERENCE_DISTANCE, &reference);
    alGetSourcef(Source(id), AL_MAX_DISTANCE, &maximum);
    alGetSourcef(Source(id), AL_ROLLOFF_FACTOR, &factor);
    alGetSourcei(Source(id), AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(z, 30);
    EXPECT_EQ(reference, 50);
    EXPECT_EQ(maximum, 500);
    EXPECT_EQ(factor, 2);
    EXPECT_EQ(relative, AL_FALSE);
    EXPECT_EQ(SourceState(id), AL_PLAYING);
}

TEST_F(Voices, TrackPositionsOfASoundAreStartOffsetsBelowItsLength) {
    // The sound is one second long, so 3.0 lies beyond its end and does not become the offset.
    Audio_SetTrackPosition(kLoop, 3.0f);
    EXPECT_EQ(Audio_GetTrackPos(kLoop), 0.0f);
    Audio_SetTrackPosition(kLoop, 0.25f);
    EXPECT_EQ(Audio_GetTrackPos(kLoop), 0.25f);
    Audio_SetTrackPosition(kLoop, -1.0f);
    // The offset was 0.25 before, so a negative position is taken as 0 rather than ignored.
    EXPECT_EQ(Audio_GetTrackPos(kLoop), 0.0f);
    Audio_SetTrackPosition(200001, 1.0f);
    EXPECT_NE(DebugText().find("Error: audio_sound_set_track_position not supported on sound queues.\n"),
              std::string::npos);
}

TEST_F(Voices, ListenerMasksComeFromTheGlobalMaskAndAreKeptPerVoice) {
    Audio_SetListenerMask(6);
    const int32_t id = Audio_PlaySimpleSound(kLoop, 1, 1);
    // The voice takes the global mask when it starts; a later change by its id replaces it.
    EXPECT_EQ(Audio_GetSoundListenerMask(id), 6u);
    Audio_SetSoundListenerMask(id, 0xFFFFFFFFu);
    EXPECT_EQ(Audio_GetSoundListenerMask(id), 0xFFFFFFFFu);
    // The mask is read from voices only: a sound index, or an id that no voice has, gives 1
    // although the global mask is 6.
    EXPECT_EQ(Audio_GetSoundListenerMask(kLoop), 1u);
    EXPECT_EQ(Audio_GetSoundListenerMask(id + 1), 1u);
}

TEST_F(Voices, MasterGainIsTheListenerGainAndHasOneListener) {
    Audio_SetMasterGain(0, -1.0);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
    ALfloat gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    // The variable began at -1, so the 0 was really read from OpenAL: the negative master gain was
    // clamped and passed on.
    EXPECT_EQ(gain, 0.0f);
    Audio_SetMasterGain(0, 0.75);
    Audio_SetMasterGain(1, 0.25);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.75f);
    // Only listener 0 exists: setting number 1 changes nothing and reading it gives 0.
    EXPECT_EQ(Audio_GetMasterGain(1), 0.0f);
}

// Uses the loopback device, so a position moves only by the frames a test renders. SetUp does not
// start the audio system here; the test does it.
class TrackPositions : public AudioLoopbackTest {};

TEST_F(TrackPositions, AVoiceStartsAtItsSoundsOffsetAndReportsWhereItIs) {
    ASSERT_TRUE(Start());
    Audio_SetTrackPosition(kLoop, 0.5f);
    const int32_t id = Audio_PlaySimpleSound(kLoop, 1, 0);
    EXPECT_NEAR(Audio_GetTrackPos(id), 0.5f, 1e-4f);
    Render(kRate / 10);
    // 4410 frames at 44100 Hz are 0.1 s, added to the start offset of 0.5.
    EXPECT_NEAR(Audio_GetTrackPos(id), 0.6f, 1e-3f);
    Audio_SetTrackPosition(id, 0.1f);
    EXPECT_NEAR(Audio_GetTrackPos(id), 0.1f, 1e-4f);
    // A voice that plays out is free again at the next start that looks for one.
    Render(kRate);
    // From 0.1 s only 39690 frames were left, fewer than the 44100 rendered, and the voice does
    // not loop, so it has ended.
    EXPECT_EQ(SourceState(id), AL_STOPPED);
    EXPECT_FALSE(Audio_IsPlaying(id));
}

} // namespace
