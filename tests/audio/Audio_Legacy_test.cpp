// The legacy sound path: the SOND and AUDO chunks read as legacy sounds when the new-audio
// option is off, the sound slots, the back end's four sources per sound, music names and fades.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_CD.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "platform/File_SaveArea.h"

#include <AL/al.h>

#include <cstdio>
#include <cstring>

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
        Mci_SetCalls(nullptr);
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
    EXPECT_EQ(Audio_State().assets.Count(), 0);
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

// Music names in any case go to the music player; a MIDI name plays the MP3 file of the same
// name. The player's commands reach a stand-in that records them.
std::vector<std::string> g_sent;
const MciCalls kRecordingMci = {
    [](const char* command, char* reply, size_t size) -> uint32_t {
        g_sent.emplace_back(command);
        std::snprintf(reply, size, "%s", std::strncmp(command, "status", 6) == 0 ? "playing" : "");
        return 0;
    },
    [](uint32_t) { return std::string(); },
};

// The file each "open" command names, and "<stop>" for each close.
std::vector<std::string> MusicPlayed() {
    std::vector<std::string> played;
    for (const std::string& command : g_sent) {
        if (command.rfind("open", 0) == 0) {
            const size_t slash = command.rfind('/');
            played.push_back(command.substr(slash + 1, command.find('"', slash) - slash - 1));
        } else if (command.rfind("close", 0) == 0) {
            played.emplace_back("<stop>");
        }
    }
    return played;
}

TEST_F(LegacySounds, MusicNamesInAnyCaseGoToTheMusicPlayerAndMidiPlaysAsMp3) {
    ASSERT_TRUE(Start());
    g_sent.clear();
    Mci_SetCalls(&kRecordingMci);
    const int32_t slot = Legacy(kLoop)->slot;
    Sound_Play("THEME.MP3", slot, false);
    EXPECT_TRUE(Sound_IsPlaying("THEME.MP3", slot));
    EXPECT_FALSE(Sound_Backend()->Playing(Sound_SlotRecord(slot)));
    Sound_Play("boss.mid", slot, true);
    Sound_Play("stage.MIDI", slot, true);
    Sound_Stop("stage.MIDI", slot);
    const std::vector<std::string> expected = {"THEME.MP3", "<stop>", "boss.mp3", "<stop>", "stage.mp3", "<stop>"};
    EXPECT_EQ(MusicPlayed(), expected);
    Mci_SetCalls(nullptr);
}

TEST_F(LegacySounds, AMusicFileThatIsMissingFailsWithItsLines) {
    ASSERT_TRUE(Start());
    Sound_Play("a.mp3", -1, false);
    EXPECT_NE(DebugText().find("error opening mp3 file "), std::string::npos) << DebugText();
    EXPECT_NE(DebugText().find("/a.mp3 - Cannot find the specified file.\n"), std::string::npos) << DebugText();
    EXPECT_FALSE(Sound_IsPlaying("a.mp3", -1));
    Sound_Stop("a.mp3", -1);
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
