// Emitters and the listener: the emitter table, settings kept across a free and a create, the
// voices an emitter moves each frame, falloff by model as heard through the loopback device,
// and the listener's state.
#include "audio/Audio_TestSupport.h"

#include "ds/DS_Map.h"

#include <AL/al.h>

#include <cmath>

namespace {

using namespace audio_test;

class Emitters : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // A failed assertion in SetUp makes googletest skip the test body, so no test runs without
        // a started sound system.
        ASSERT_TRUE(Start());
    }
};

TEST_F(Emitters, AFreedEmitterComesBackWithItsSettingsAndTheTableGrowsByEight) {
    const int32_t first = Audio_EmitterCreate();
    // Asserted because the calls below use index 0 directly.
    ASSERT_EQ(first, 0);
    // This pointer is kept across the free and the create below, and is last read before the table
    // grows.
    const CAudioEmitter* emitter = Audio_GetEmitter(0);
    EXPECT_EQ(emitter->falloffReference, 100.0f);
    EXPECT_EQ(emitter->falloffMaximum, 100000.0f);
    EXPECT_EQ(emitter->falloffFactor, 1.0f);
    Audio_EmitterSetPosition(0, 1, 2, 3);
    Audio_EmitterSetFalloff(0, 5, 6, 7);
    Audio_EmitterSetGain(0, 0.5);
    Audio_EmitterFree(0);
    EXPECT_FALSE(Audio_EmitterExists(0));
    // The freed slot is handed out again, and creating on it does not reset it: the position,
    // falloff and gain set above are read back.
    EXPECT_EQ(Audio_EmitterCreate(), 0);
    float position[3];
    Audio_EmitterGetPosition(0, position);
    EXPECT_EQ(position[2], 3.0f);
    EXPECT_EQ(emitter->falloffFactor, 7.0f);
    EXPECT_EQ(Audio_EmitterGetGain(0), 0.5f);
    // Slots 1 to 8 make nine emitters in all. The ninth does not fit in the first eight slots, so
    // the table grows to 16.
    for (int i = 1; i < 9; ++i) EXPECT_EQ(Audio_EmitterCreate(), i);
    EXPECT_EQ(Audio_State().emitters.size(), 16u);
    EXPECT_FALSE(Audio_EmitterExists(9));
    // Unfilled slots and indices beyond the table give the defaults.
    EXPECT_EQ(Audio_EmitterGetGain(12), 0.0f);
    EXPECT_EQ(Audio_EmitterGetPitch(12), 1.0f);
    EXPECT_EQ(Audio_GetEmitterListenerMask(99), 1u);
    // The array still holds the position read above, whose x was 1, so a zero shows that the call
    // wrote its default.
    Audio_EmitterGetVelocity(99, position);
    EXPECT_EQ(position[0], 0.0f);
    // A negative gain is ignored and the earlier 0.5 stays.
    Audio_EmitterSetGain(0, -1);
    EXPECT_EQ(Audio_EmitterGetGain(0), 0.5f);
}

TEST_F(Emitters, AVoiceOnAnEmitterTakesItsSettingsAndFollowsItEachFrame) {
    const int32_t e = Audio_EmitterCreate();
    Audio_EmitterSetPosition(e, 10, 0, 0);
    Audio_EmitterSetGain(e, 0.5);
    Audio_SetEmitterListenerMask(e, 4);
    const int32_t id = Audio_PlaySound(e, kLoop, 1, 1);
    ASSERT_GT(id, 0);
    // The voice takes its mask from the emitter when it starts; none is passed to the play call.
    EXPECT_EQ(Audio_GetSoundListenerMask(id), 4u);
    const uint32_t source = Audio_SourceName(Audio_FindVoice(id)->sourceIndex);
    ALfloat gain, x, y, z;
    alGetSourcef(source, AL_GAIN, &gain);
    // The emitter's gain multiplies the sound's level: 0.8 times 0.5 gives 0.4.
    EXPECT_FLOAT_EQ(gain, 0.8f * 0.5f);
    // Only the emitter changes here. The source keeps the old x of 10 until the tick copies the
    // new position over.
    Audio_EmitterSetPosition(e, -4, 5, 6);
    alGetSource3f(source, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 10.0f); // positions reach OpenAL in the tick
    Tick();
    alGetSource3f(source, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, -4.0f);
    EXPECT_EQ(z, 6.0f);
    // Pitch reaches the playing voices at once, times the sound's pitch.
    Audio_SetPitch(kLoop, 1.5f);
    Audio_EmitterSetPitch(e, 2.0);
    ALfloat pitch;
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 3.0f);
    // The arguments are reference, maximum and factor. Like the pitch, the maximum of 40 reaches
    // the source without a tick.
    Audio_EmitterSetFalloff(e, 20, 40, 3);
    ALfloat maximum;
    alGetSourcef(source, AL_MAX_DISTANCE, &maximum);
    EXPECT_EQ(maximum, 40.0f);
    // Freeing the emitter soft-stops its voices.
    Audio_EmitterFree(e);
    EXPECT_FALSE(Audio_IsPlaying(id));
}

TEST_F(Emitters, PlayingOnAnEmitterThatIsNotInUseIsRefused) {
    // No emitter has been created yet, so this covers an index with no emitter behind it; the
    // second attempt below covers a slot that was used and freed.
    EXPECT_EQ(Audio_PlaySound(0, kLoop, 0, 1), -1);
    const int32_t e = Audio_EmitterCreate();
    Audio_EmitterFree(e);
    EXPECT_EQ(Audio_PlaySound(e, kLoop, 0, 1), -1);
    EXPECT_NE(DebugText().find("Audio_PlaySound Attempting to play sound on inactive emitter 0\n"), std::string::npos);
    // The refusal comes before a voice is taken, so the voice list has not grown at all.
    EXPECT_TRUE(Audio_State().voices.empty());
}

TEST_F(Emitters, FalloffModelsMapToOpenALAndAnUnknownOneChangesNothing) {
    // The position in this array is the game's model number, from 0 for no falloff to 6 for the
    // clamped exponent.
    const ALenum models[] = {AL_NONE,
                             AL_INVERSE_DISTANCE,
                             AL_INVERSE_DISTANCE_CLAMPED,
                             AL_LINEAR_DISTANCE,
                             AL_LINEAR_DISTANCE_CLAMPED,
                             AL_EXPONENT_DISTANCE,
                             AL_EXPONENT_DISTANCE_CLAMPED};
    // Before any model is set, the sound system already runs with the one numbered 1.
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE);
    for (int32_t model = 0; model < 7; ++model) {
        Audio_SetFalloffModel(model);
        EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), models[model]) << model;
    }
    // One past the last valid number: it is logged, and model 6, set last by the loop, stays in
    // force.
    Audio_SetFalloffModel(7);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_EXPONENT_DISTANCE_CLAMPED);
    EXPECT_NE(DebugText().find("Attempting to set audio falloff to unknown model\n"), std::string::npos);
}

TEST_F(Emitters, TheListenerIsSentEachFrameAndReadBackAsAMap) {
    Audio_ListenerSetPosition(0, 1, 2, 3);
    Audio_ListenerSetVelocity(0, 4, 5, 6);
    Audio_ListenerSetOrientation(0, 0, 0, -1, 0, 1, 0);
    // Listener 0 is the only one, so setting listener 1 must not disturb the values read back
    // below.
    Audio_ListenerSetPosition(1, 9, 9, 9);
    Tick();
    ALfloat x, y, z;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 3.0f);
    ALfloat orientation[6];
    // OpenAL gives the look vector in the first three values and the up vector in the last three,
    // so index 2 is the look vector's z.
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(orientation[2], -1.0f);
    const int32_t map = Audio_ListenerGetData(0);
    ASSERT_GE(map, 0);
    EXPECT_EQ(MapNumber(map, "y"), 2.0);
    EXPECT_EQ(MapNumber(map, "vz"), 6.0);
    EXPECT_EQ(MapNumber(map, "lookat_z"), -1.0);
    EXPECT_EQ(MapNumber(map, "up_y"), 1.0);
    // The query makes a map that the caller owns and must destroy. For a listener that does not
    // exist it returns -1, and there is nothing to destroy.
    DS_MapDestroy(map);
    EXPECT_EQ(Audio_ListenerGetData(1), -1);
    const int32_t info = Audio_GetListenerInfo(0);
    EXPECT_EQ(MapText(info, "name"), "default");
    EXPECT_EQ(MapNumber(info, "mask"), 1.0);
    EXPECT_EQ(MapNumber(info, "index"), 0.0);
    DS_MapDestroy(info);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
    EXPECT_EQ(Audio_GetListenerCount(), 1);
}

// Falloff heard: an emitter straight ahead of the listener at the reference distance and then
// beyond the maximum, its level compared with what each model gives there.
class Falloff : public AudioLoopbackTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // Gives the loudness at one distance as the sum of both channels' RMS. The tick must come
    // before rendering, since it is what sends the new position to OpenAL.
    double Level(int32_t emitter, double distance) {
        Audio_EmitterSetPosition(emitter, 0, 0, distance);
        Tick();
        Render(4096); // past OpenAL's gain ramp
        std::vector<float> frames;
        Render(8820, &frames);
        return Rms(frames, 0) + Rms(frames, 1);
    }
};

TEST_F(Falloff, EachModelAttenuatesAnEmitterAsItsFormulaSays) {
    const int32_t e = Audio_EmitterCreate();
    Audio_EmitterSetFalloff(e, 100, 200, 0.25);
    ASSERT_GT(Audio_PlaySound(e, kLoop, 1, 1), 0);
    struct Case {
        int32_t model;
        double gain; // at distance 300 (reference 100, maximum 200, factor 0.25)
    };
    // Worked for distance 300: inverse gives 100/150, about 0.67, and its clamped form treats 300
    // as 200 and gives 100/125, or 0.8. Linear gives 0.5 and clamped 0.75. Exponent gives 3 to the
    // power -0.25, about 0.76, and clamped 2 to the power -0.25, about 0.84.
    const Case cases[] = {
        {0, 1.0},
        {1, 100.0 / (100.0 + 0.25 * 200.0)},
        {2, 100.0 / (100.0 + 0.25 * 100.0)},
        {3, 1.0 - 0.25 * 200.0 / 100.0},
        {4, 1.0 - 0.25 * 100.0 / 100.0},
        {5, std::pow(3.0, -0.25)},
        {6, std::pow(2.0, -0.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Audio_SetFalloffModel(c.model);
        // At the reference distance every model has gain 1, so dividing by this level cancels the
        // sound's own loudness and leaves the falloff alone.
        const double reference = Level(e, 100);
        // A silent or nearly silent loop would make the ratio meaningless, so it ends the test
        // here.
        ASSERT_GT(reference, 0.05);
        EXPECT_NEAR(Level(e, 300) / reference, c.gain, 0.02);
    }
}

TEST_F(Falloff, AVoiceThatEndsByItselfLeavesItsEmitterAtTheNextTick) {
    const int32_t e = Audio_EmitterCreate();
    const int32_t id = Audio_PlaySound(e, kShort, 0, 1);
    ASSERT_GT(id, 0);
    CAudioVoice* voice = Audio_FindVoice(id);
    ASSERT_EQ(Audio_GetEmitter(e)->voices.size(), 1u);
    // Nothing has been rendered yet, so the sound has not ended and this tick must leave the voice
    // in place.
    Tick();
    EXPECT_EQ(Audio_GetEmitter(e)->voices[0], voice);
    // A loopback device advances only as frames are rendered, so four times the effect's length
    // carries it past its end without waiting.
    Render(kShortFrames * 4);
    Tick();
    // The emitter's entry is set to null rather than removed, so code that walks the list has to
    // expect null entries.
    EXPECT_EQ(Audio_GetEmitter(e)->voices[0], nullptr);
    // The link is cut on both sides, and the voice object itself outlives its sound, marked as
    // free.
    EXPECT_FALSE(voice->inUse);
    EXPECT_EQ(voice->emitter, nullptr);
}

} // namespace
