// The legacy sound path: the SOND and AUDO chunks read as legacy sounds when the new-audio
// option is off, the sound slots, the back end's four sources per sound, music names and fades.
#include "audio/Audio_TestSupport.h"

#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "platform/File_SaveArea.h"

#include <AL/al.h>

namespace {

using namespace audio_test;

class LegacySounds : public AudioLoopbackTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        LoadSave_InstallDsFiles();
        game_.newAudio = false;
        // The legacy table reads the group word as the preload flag.
        game_.sounds[kLoop].group = 1;
        game_.sounds[kShort].group = 1;
        game_.sounds[kShort].kind = 1; // music: no WAV data is loaded
        game_.sounds[kGroupSound].group = 0;
    }
    void TearDown() override {
        Sound_SetMusicPlayer(nullptr);
        AudioTest::TearDown();
    }
    CSound* Legacy(int32_t index) { return Sound_Get(index); }
    float SourceOffset(uint32_t source) {
        ALfloat offset = -1;
        alGetSourcef(source, AL_SEC_OFFSET, &offset);
        return offset;
    }
};

TEST_F(LegacySounds, TheChunksFillTheLegacyTableAndPreloadGivesSlots) {
    ASSERT_TRUE(Start()) << loaded_->data.error;
    EXPECT_TRUE(Audio_State().assets.empty());
    ASSERT_EQ(Sound_Count(), kSoundCount);
    EXPECT_EQ(Sound_GetName(kLoop), "sfx_loop");
    EXPECT_EQ(Sound_GetName(kSoundCount), "<undefined>");
    EXPECT_EQ(Sound_GetName(kEmpty), "<undefined>");
    EXPECT_FALSE(Sound_Exists(kEmpty));
    EXPECT_EQ(Sound_FindByName("sfx_group"), kGroupSound);
    EXPECT_EQ(Legacy(kLoop)->extension, ".wav");
    EXPECT_FLOAT_EQ(static_cast<float>(Legacy(kLoop)->volume), 0.8f);
    // Preloaded: the WAV sound has a slot with its record, the music sound a slot without one.
    ASSERT_GE(Legacy(kLoop)->slot, 0);
    EXPECT_NE(Sound_SlotRecord(Legacy(kLoop)->slot), nullptr);
    ASSERT_GE(Legacy(kShort)->slot, 0);
    EXPECT_EQ(Sound_SlotRecord(Legacy(kShort)->slot), nullptr);
    EXPECT_EQ(Sound_SlotKind(Legacy(kShort)->slot), SOUND_KIND_MUSIC);
    // Not preloaded: a slot is made when one is asked for.
    EXPECT_EQ(Legacy(kGroupSound)->slot, -1);
    EXPECT_GE(Legacy(kGroupSound)->GetSlot(), 0);
}

TEST_F(LegacySounds, AFifthPlayOfASoundRestartsItsOldestCopy) {
    ASSERT_TRUE(Start());
    const int32_t slot = Legacy(kLoop)->slot;
    HardwareSound* record = Sound_SlotRecord(slot);
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 4; ++i) {
        Sound_Play("sfx_loop.wav", slot, false);
        Render(kRate / 10);
    }
    EXPECT_TRUE(Sound_IsPlaying("sfx_loop.wav", slot));
    EXPECT_NEAR(SourceOffset(record->sources[0]), 0.4f, 1e-3f);
    Sound_Play("sfx_loop.wav", slot, false);
    EXPECT_NEAR(SourceOffset(record->sources[0]), 0.0f, 1e-3f);
    EXPECT_NEAR(SourceOffset(record->sources[1]), 0.3f, 1e-3f);
    Sound_Stop("sfx_loop.wav", slot);
    EXPECT_FALSE(Sound_IsPlaying("sfx_loop.wav", slot));
}

TEST_F(LegacySounds, MusicNamesAreLowerCaseEndingsOnlyAndGoToTheMusicPlayer) {
    ASSERT_TRUE(Start());
    const int32_t slot = Legacy(kLoop)->slot;
    Sound_Play("THEME.MP3", slot, false);
    EXPECT_TRUE(Sound_IsPlaying("THEME.MP3", slot));
    static std::vector<std::string> played;
    static const LegacyMusicPlayer player = {
        [](const char* name, bool) { played.emplace_back(name); },
        [] { played.emplace_back("<stop>"); },
        [] { return !played.empty() && played.back() != "<stop>"; },
        [](float) {},
    };
    played.clear();
    Sound_SetMusicPlayer(&player);
    Sound_Play("theme.mp3", slot, true);
    Sound_Play("boss.mid", slot, true);
    EXPECT_TRUE(Sound_IsPlaying("boss.mid", slot));
    Sound_Stop("boss.mid", slot);
    const std::vector<std::string> expected = {"theme.mp3", "<stop>", "boss.mp3", "<stop>"};
    EXPECT_EQ(played, expected);
}

TEST_F(LegacySounds, WithoutAMusicPlayerMusicSaysOnceThatItDoesNotPlay) {
    ASSERT_TRUE(Start());
    Sound_Play("a.mp3", -1, false);
    Sound_Play("b.mp3", -1, false);
    EXPECT_EQ(DebugText().find("MP3 and MIDI music are not implemented yet: a.mp3 does not play\n"),
              DebugText().rfind("MP3 and MIDI music are not implemented yet"));
    EXPECT_NE(DebugText().find("a.mp3 does not play"), std::string::npos);
    EXPECT_FALSE(Sound_IsPlaying("b.mp3", -1));
}

TEST_F(LegacySounds, AFadeOfASecondAtThirtyFramesASecondTakesThirtyTicks) {
    ASSERT_TRUE(Start());
    HardwareSound* record = Sound_SlotRecord(Legacy(kLoop)->slot);
    Tick(); // the preload's volume reaches the record
    EXPECT_FLOAT_EQ(record->volume, 0.8f);
    Sound_SetVolume(Legacy(kLoop)->slot, 0.2, 1000);
    Tick(15);
    EXPECT_NEAR(record->volume, 0.5f, 1e-5f);
    Tick(15);
    EXPECT_NEAR(record->volume, 0.2f, 1e-5f);
    EXPECT_EQ(record->fadeFrames, 0);
    Sound_SetVolume(Legacy(kLoop)->slot, 1.0, 0);
    Tick();
    EXPECT_EQ(record->volume, 1.0f);
}

TEST_F(LegacySounds, AMusicSoundIsSilentFromTheGameFileButPlaysWhenAddedFromAFile) {
    WriteFile(TempFolder() + "/added.wav", WavImage(1, kRate, Tone(1000, 441, 0.5)));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Sound_SlotRecord(Legacy(kShort)->slot), nullptr);
    const int32_t added = Sound_Add("added.wav", SOUND_KIND_MUSIC, true);
    ASSERT_EQ(added, kSoundCount);
    EXPECT_EQ(Legacy(added)->extension, ".wav");
    HardwareSound* record = Sound_SlotRecord(Legacy(added)->slot);
    ASSERT_NE(record, nullptr);
    Sound_Backend()->Play(record, false);
    EXPECT_TRUE(Sound_Backend()->Playing(record));
    EXPECT_EQ(Sound_Add("missing.wav", 0, true), -1);
    EXPECT_EQ(Sound_Count(), kSoundCount + 2);
    EXPECT_TRUE(Sound_Delete(added));
    EXPECT_FALSE(Sound_Delete(added));
}

TEST_F(LegacySounds, NoAudioMakesEveryWrapperDoNothing) {
    ASSERT_TRUE(Start());
    const int32_t slot = Legacy(kLoop)->slot;
    Audio_SetNoAudio(true);
    Sound_Play("sfx_loop.wav", slot, true);
    EXPECT_FALSE(Sound_IsPlaying("sfx_loop.wav", slot));
    Audio_SetNoAudio(false);
    EXPECT_FALSE(Sound_IsPlaying("sfx_loop.wav", slot));
}

} // namespace
