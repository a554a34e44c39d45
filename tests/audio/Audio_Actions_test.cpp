// The action library's sound actions over the services the program installs: with the game's
// new-audio option they play, test and stop voices of the audio system; without it the legacy
// sounds, reporting missing ones; under "-noaudio" they do nothing; action_replace_sound loads a
// file of the save area into a legacy sound that keeps its kind and preload flag.
#include "audio/Audio_TestSupport.h"

#include "app/Main_Actions.h"
#include "audio/Audio_Voice.h"
#include "audio/Sound_Legacy.h"
#include "builtins/Builtin_Action.h"
#include "builtins/Builtins_Hooks.h"
#include "core/Error_Runtime.h"
#include "platform/File_SaveArea.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"

#include "support/Test_Values.h"
#include <filesystem>

namespace {

using namespace audio_test;

// Drives the action built-ins through a fixture that starts the audio test set-up, installs the
// save-area files and the action services, and looks each action up in the ActionInstance_Builtins
// list by its name. The tests then compare the effect of an action with the audio system's own
// queries or the legacy sound records, and read reports from the text gathered in console_.error.
// The tests of legacy sounds clear game_.newAudio before Start(). Those with missing sounds use
// index 99.
class SoundActions : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        LoadSave_InstallDsFiles();
        Main_InstallActionServices();
    }
    // Works on a copy of the current hooks and empties just the actions part, so hooks set by
    // others stay as they were while the action services do not reach the next test.
    void TearDown() override {
        BuiltinsHooks builtins = Builtins_Hooks();
        builtins.actions = {};
        Builtins_SetHooks(builtins);
        AudioTest::TearDown();
    }
    RValue Call(const char* name, std::vector<RValue> args = {}) {
        return CallFromList(ActionInstance_Builtins(), name, std::move(args));
    }
    void Act(const char* name, std::vector<RValue> args) { DiscardResult(Call(name, std::move(args))); }
    double Number(const char* name, std::vector<RValue> args) { return TakeNumber(Call(name, std::move(args))); }
    bool Reported(const char* text) const { return console_.error.text.find(text) != std::string::npos; }
    // A missing sound counts as not playing, which keeps the null pointer from being used. The
    // playing query needs both the file name and the slot of the sound.
    bool LegacyPlaying(int32_t index) {
        CSound* sound = Sound_Get(index);
        return sound != nullptr && Sound_IsPlaying(sound->fileName.c_str(), sound->GetSlot());
    }
};

TEST_F(SoundActions, WithTheAudioSystemTheyPlayTestAndStopItsVoices) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Audio_IsAvailable());
    EXPECT_EQ(Number("action_if_sound", {N(kLoop)}), 0.0);
    Act("action_sound", {N(kLoop), N(1)});
    EXPECT_TRUE(Audio_IsPlaying(kLoop));
    EXPECT_EQ(Number("action_if_sound", {N(kLoop)}), 1.0);
    const CAudioVoice* voice = Audio_FindVoiceOfSound(kLoop);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->loop);
    Act("action_end_sound", {N(kLoop)});
    Tick(2); // a soft stop ends on the second tick after it
    EXPECT_FALSE(Audio_IsPlaying(kLoop));
    EXPECT_EQ(Number("action_if_sound", {N(kLoop)}), 0.0);
    // The fast entry the compiled game calls plays through the same service.
    Direct_action_sound(kShort, false);
    EXPECT_TRUE(Audio_IsPlaying(kShort));
    EXPECT_FALSE(Reported("not implemented"));
    EXPECT_FALSE(Reported("non-existing sound"));
}

TEST_F(SoundActions, WithoutItTheyPlayTheLegacySoundsAndReportMissingOnes) {
    game_.newAudio = false;
    ASSERT_TRUE(Start());
    Act("action_sound", {N(kLoop), N(0)});
    EXPECT_TRUE(LegacyPlaying(kLoop));
    EXPECT_EQ(Number("action_if_sound", {N(kLoop)}), 1.0);
    Act("action_end_sound", {N(kLoop)});
    EXPECT_FALSE(LegacyPlaying(kLoop));
    EXPECT_EQ(Number("action_if_sound", {N(kLoop)}), 0.0);
    EXPECT_FALSE(Reported("non-existing sound"));

    // Asking about a missing sound answers 0 without a report; playing or stopping it does report.
    // Nothing here clears the error text, so the check for silence has to come before the calls
    // that report.
    EXPECT_EQ(Number("action_if_sound", {N(99)}), 0.0);
    EXPECT_FALSE(Reported("non-existing sound"));
    Act("action_sound", {N(99), N(0)});
    EXPECT_TRUE(Reported("Trying to play non-existing sound."));
    Act("action_end_sound", {N(99)});
    EXPECT_TRUE(Reported("Trying to stop non-existing sound."));
}

TEST_F(SoundActions, UnderNoAudioTheyDoNothing) {
    game_.newAudio = false;
    ASSERT_TRUE(Start());
    Audio_SetNoAudio(true);
    Act("action_sound", {N(kLoop), N(0)});
    Act("action_sound", {N(99), N(0)});
    EXPECT_EQ(Number("action_if_sound", {N(kLoop)}), 0.0);
    // Switched back on before the query, so that a false answer below means the sound was not
    // started, and later tests do not inherit the setting.
    Audio_SetNoAudio(false);
    EXPECT_FALSE(LegacyPlaying(kLoop));
    EXPECT_FALSE(Reported("non-existing sound"));
}

TEST_F(SoundActions, ReplacingALegacySoundKeepsItsKindAndPreloadFlag) {
    game_.newAudio = false;
    ASSERT_TRUE(Start());
    std::filesystem::create_directories(TempFolder() + "/save");
    WriteFile(TempFolder() + "/save/replacement.wav", WavImage(1, kRate, Tone(kShortFrames, 880, 0.5)));
    CSound* before = Sound_Get(kLoop);
    ASSERT_NE(before, nullptr);
    // Copied out now because the replacement may change the record; the sound is looked up again
    // afterwards instead of using the old pointer.
    const int32_t kind = before->kind;
    const bool preload = before->preload;

    Act("action_replace_sound", {N(kLoop), make_string("replacement.wav")});
    CSound* after = Sound_Get(kLoop);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->fileName, "replacement.wav") << console_.error.text;
    EXPECT_EQ(after->kind, kind);
    EXPECT_EQ(after->preload, preload);
    // Playing the sound shows that the new file was really loaded, not just that the name changed.
    Act("action_sound", {N(kLoop), N(0)});
    EXPECT_TRUE(LegacyPlaying(kLoop));

    Act("action_replace_sound", {N(kLoop), make_string("absent.wav")});
    EXPECT_TRUE(Reported("File does not exist."));
    // A failed replacement leaves the sound with the file it had before the call.
    EXPECT_EQ(Sound_Get(kLoop)->fileName, "replacement.wav");
    Act("action_replace_sound", {N(99), make_string("replacement.wav")});
    EXPECT_TRUE(Reported("Trying to replace non-existing resource."));
}

} // namespace
