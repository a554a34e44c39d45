// The boss music: its start and gain, the duck while paused, the switch to the second version
// while a fidget bullet leads the bullets, the fade the bonus asks for, and the last spell's
// track, on a recording stand-in for the audio system that keeps each playing sound's gain.
#include "game/stage/Stage_TestSupport.h"

#include "Game_Code.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// The sounds started, playing, and their gains (gains below 0 are kept as 0).
struct AudioStandIn {
    // Handles count up from 500, so a started sound's id cannot be 0, the value the tests read in
    // bg2 when no second version runs.
    int32_t next = 500;
    std::set<int32_t> playing;
    // An entry outlives its sound: StopSound erases only from `playing`, so the last gain of a
    // stopped sound can still be read.
    std::map<int32_t, double> gains;
};
// Kept at file level because the routines below are plain functions without access to the fixture.
// SetUp replaces it whole, which also restarts the ids at 500.
AudioStandIn s_audio;

// A call without arguments yields -1, an id PlaySound does not hand out, so the lookups that use
// it find nothing.
int32_t SoundId(int argc, RValue* args) {
    return argc >= 1 ? RValue_TruncateInt32(as_real(args[0])) : -1;
}

// The arguments are logged but otherwise ignored: a sound started without looping also counts as
// playing until StopSound removes it. A new sound begins at gain 1, so a lower gain must come from
// a later audio_sound_gain call.
BUILTIN_ROUTINE(PlaySound) {
    Harness_RecordCall(result, self, other, argc, args);
    const int32_t id = s_audio.next++;
    s_audio.playing.insert(id);
    s_audio.gains[id] = 1;
    result = make_real(id);
}

// The fade time in the third argument has no effect here, so the gain applies at once. The log
// keeps the value as passed while the map keeps it raised to 0: a gain of -0.1 is logged as such
// and stored as 0.
BUILTIN_ROUTINE(SoundGain) {
    Harness_RecordCall(result, self, other, argc, args);
    // A gain set on a stopped sound is logged but changes nothing.
    if (argc >= 2 && s_audio.playing.count(SoundId(argc, args)) > 0) {
        s_audio.gains[SoundId(argc, args)] = std::max(0.0, as_real(args[1]));
    }
}

BUILTIN_ROUTINE(StopSound) {
    Harness_RecordCall(result, self, other, argc, args);
    s_audio.playing.erase(SoundId(argc, args));
}

// The two queries, this and GetGain, are not recorded, so they add nothing to the log that the
// tests search and count.
BUILTIN_ROUTINE(IsPlaying) {
    result = make_real(s_audio.playing.count(SoundId(argc, args)) > 0 ? 1 : 0);
}

BUILTIN_ROUTINE(GetGain) {
    const auto found = s_audio.gains.find(SoundId(argc, args));
    result = make_real(found != s_audio.gains.end() ? found->second : 0.0);
}

const BuiltinImpl kStandIns[] = {{"audio_play_sound", PlaySound},
                                 {"audio_sound_gain", SoundGain},
                                 {"audio_stop_sound", StopSound},
                                 {"audio_is_playing", IsPlaying},
                                 {"audio_sound_get_gain", GetGain}};

// An id that was not started gives -1, which differs from a silent sound because SoundGain stores
// no gain below 0. GetGain answers 0 in the same case.
double StandInGain(int32_t id) {
    return s_audio.gains.count(id) > 0 ? s_audio.gains[id] : -1;
}

class StageMusic : public StageSuite {
protected:
    void SetUp() override {
        StageSuite::SetUp();
        s_audio = AudioStandIn{};
        saved_.clear();
        for (const BuiltinImpl& standIn : kStandIns) {
            int32_t id = -1;
            TRoutine current = nullptr;
            // A name that is not found ends SetUp here and the test body is skipped, but TearDown
            // still runs. As each original is saved just before its replacement, only routines
            // that were replaced are put back.
            ASSERT_TRUE(Function_Find(standIn.name, &id));
            ASSERT_TRUE(Function_GetInfo(id, nullptr, &current, nullptr, nullptr));
            saved_.push_back({standIn.name, current});
            Function_Replace(standIn.name, standIn.function);
        }
        // Full volume and the main track are the defaults. A test that wants another start value
        // sets it before creating the music, because the track and its first gain are chosen at
        // creation.
        SetGlobalNumber(kGlobal_vol_mus, 1);
        SetGlobalNumber(kGlobal_musicFlag, 0);
        // Cleared last, so calls made during set-up do not count in tests that search the log from
        // their start.
        Harness_CallLog().clear();
    }
    void TearDown() override {
        StageSuite::TearDown();
        for (const BuiltinImpl& original : saved_) Function_Replace(original.name, original.function);
    }
    // Builds the logged text of an immediate gain change (time 0). Both numbers go through the
    // harness's own formatting, so the text can be compared with the log exactly.
    static std::string Gain(double sound, double gain) {
        return "audio_sound_gain(" + Harness_ValueText(make_real(sound)) + ", " + Harness_ValueText(make_real(gain)) +
               ", 0)";
    }

    std::vector<BuiltinImpl> saved_;
};

// No step runs before the first checks, so the start belongs to creation: 0.5 * 0.9 = 0.45. One
// step later the gain is the plain volume, 0.5.
TEST_F(StageMusic, TheBossTrackStartsAtNineTenthsAndThenFollowsTheVolume) {
    SetGlobalNumber(kGlobal_vol_mus, 0.5);
    CInstance* music = Game().Create(kObject_obj_sorro_music, 0, 0);
    const double bg = InstanceNumber(music, kSelf_bg);
    EXPECT_TRUE(Logged("audio_play_sound(" + std::to_string(kSound_mus_prank) + ", 20, 1)"));
    EXPECT_TRUE(Logged(Gain(bg, 0.45)));
    EXPECT_EQ(InstanceNumber(music, kSelf_volume), 0.45);
    EXPECT_EQ(InstanceNumber(music, kSelf_bg2), 0);
    EXPECT_EQ(InstanceNumber(music, kSelf_pausable), 0);
    // Without this, the log would still hold the calls from creation. The gain looked for below
    // must come from the step.
    Harness_CallLog().clear();
    Game().Run(1);
    EXPECT_EQ(InstanceNumber(music, kSelf_volume), 0.5);
    EXPECT_TRUE(Logged(Gain(bg, 0.5)));
    EXPECT_NEAR(StandInGain(static_cast<int32_t>(bg)), 0.5, 1e-6);
}

// The flag selects the track at creation, while the second version remains the bass track even
// with the flag set. A basic bullet counts as a fidget through its sprite alone.
TEST_F(StageMusic, TheAlternativeTrackReplacesOnlyTheMainOne) {
    SetGlobalNumber(kGlobal_musicFlag, 1);
    Game().Create(kObject_obj_sorro_music, 0, 0);
    EXPECT_TRUE(Logged("audio_play_sound(" + std::to_string(kSound_mus_boss_alt) + ", 20, 1)"));
    CInstance* bullet = Game().Create(kObject_obj_bullet_basic, 320, 240);
    bullet->SetSprite(kSprite_spr_bullet_fidget);
    Game().Run(1);
    EXPECT_TRUE(Logged("audio_play_sound(" + std::to_string(kSound_mus_bass) + ", 20, 1)"));
}

TEST_F(StageMusic, OnlyOneBossMusicPlays) {
    Game().Create(kObject_obj_sorro_music, 0, 0);
    Game().Create(kObject_obj_sorro_music, 0, 0);
    EXPECT_EQ(Count(kObject_obj_sorro_music), 1);
    // This prefix matches any track, so the count must be taken before the last spell's music adds
    // its own call. The count below names the track for that reason.
    EXPECT_EQ(Stage_CallCount("audio_play_sound("), 1);
    Game().Create(kObject_obj_lastspell_music, 0, 0);
    Game().Create(kObject_obj_lastspell_music, 0, 0);
    EXPECT_EQ(Count(kObject_obj_lastspell_music), 1);
    EXPECT_EQ(Stage_CallCount("audio_play_sound(" + std::to_string(kSound_mus_last) + ", 20, 0)"), 1);
}

// The volume changes from 1 to 0.8 during the pause, which shows that the duck follows the current
// setting: 0.8 / 4 = 0.2, not 0.25. Resuming gives 0.8 directly, with no ramp.
TEST_F(StageMusic, PausingDucksToAQuarterAndResumingRestores) {
    CInstance* music = Game().Create(kObject_obj_sorro_music, 0, 0);
    const double bg = InstanceNumber(music, kSelf_bg);
    Game().Run(2);
    Stage_SetPaused(true);
    SetGlobalNumber(kGlobal_vol_mus, 0.8);
    Harness_CallLog().clear();
    Game().Run(3);
    EXPECT_NEAR(InstanceNumber(music, kSelf_volume), 0.2, 1e-12);
    EXPECT_TRUE(Logged(Gain(bg, 0.2)));
    Stage_SetPaused(false);
    Game().Run(1);
    EXPECT_EQ(InstanceNumber(music, kSelf_volume), 0.8);
    EXPECT_NEAR(StandInGain(static_cast<int32_t>(bg)), 0.8, 1e-6);
}

TEST_F(StageMusic, AFidgetBulletFirstSwitchesToTheSecondVersionAndBack) {
    CInstance* music = Game().Create(kObject_obj_sorro_music, 0, 0);
    const double bg = InstanceNumber(music, kSelf_bg);
    Game().Run(2);
    // A fidget bullet further down the order does not count.
    Game().Create(kObject_obj_bullet_basic, 100, 240);
    CInstance* fidget = Game().Create(kObject_obj_bullet_basic, 320, 240);
    fidget->SetSprite(kSprite_spr_bullet_fidget);
    Game().Run(1);
    EXPECT_EQ(InstanceNumber(music, kSelf_bgSwitch), 0);
    EXPECT_EQ(InstanceNumber(music, kSelf_bg2), 0);
    // Both bullets go, so the fidget created next is the first in the order.
    DestroyAll(Game(), kObject_obj_bullet_basic);
    fidget = Game().Create(kObject_obj_bullet_basic, 320, 240);
    fidget->SetSprite(kSprite_spr_bullet_fidget);
    Harness_CallLog().clear();
    Game().Run(1);
    EXPECT_EQ(InstanceNumber(music, kSelf_bgSwitch), 1);
    const double bg2 = InstanceNumber(music, kSelf_bg2);
    EXPECT_NE(bg2, 0);
    EXPECT_TRUE(Logged("audio_play_sound(" + std::to_string(kSound_mus_bass) + ", 20, 1)"));
    // The main track is turned down to 0.01 rather than stopped, so it can take over later without
    // a new play call.
    EXPECT_TRUE(Logged(Gain(bg, 0.01)));
    EXPECT_NEAR(StandInGain(static_cast<int32_t>(bg)), 0.01, 1e-6);
    // Held muted: the volume update leaves the main track alone; only one second version.
    Harness_CallLog().clear();
    Game().Run(3);
    EXPECT_FALSE(Logged(Gain(bg, 1)));
    EXPECT_TRUE(Logged(Gain(bg2, 1)));
    // The fidget still leads during these three steps, yet the second version is not started
    // again.
    EXPECT_EQ(Stage_CallCount("audio_play_sound("), 0);
    EXPECT_NEAR(StandInGain(static_cast<int32_t>(bg)), 0.01, 1e-6);
    // Gone: the second version stops and the main track takes over at the volume.
    DestroyAll(Game(), kObject_obj_bullet_basic);
    Harness_CallLog().clear();
    Game().Run(1);
    EXPECT_TRUE(Logged("audio_stop_sound(" + Harness_ValueText(make_real(bg2)) + ")"));
    EXPECT_EQ(InstanceNumber(music, kSelf_bg2), 0);
    EXPECT_NEAR(StandInGain(static_cast<int32_t>(bg)), 1, 1e-6);
}

// The fade takes 0.01 from the volume on each unpaused step: 0.6 - 10 * 0.01 = 0.5. The end
// depends on the step count and not on reaching silence.
TEST_F(StageMusic, TheFadeFallsAHundredthAStepAndEndsAtStep100) {
    CInstance* music = Game().Create(kObject_obj_sorro_music, 0, 0);
    // The id is kept because the instance is gone at the end, when its pointer must not be used.
    const int32_t id = music->id;
    SetGlobalNumber(kGlobal_vol_mus, 0.6);
    Game().Run(1);
    game::SetSelf(music, kSelf_fade, 1);
    Game().Run(10);
    EXPECT_NEAR(InstanceNumber(music, kSelf_volume), 0.5, 1e-9);
    // A pause ducks; the fall resumes from the ducked value.
    Stage_SetPaused(true);
    Game().Run(4);
    // The duck is a quarter of the volume setting, 0.6 / 4 = 0.15, and replaces the 0.5 the fade
    // had reached.
    EXPECT_NEAR(InstanceNumber(music, kSelf_volume), 0.15, 1e-9);
    // The timer holds the ten fading steps only: neither the step before the fade nor the four
    // paused ones count.
    EXPECT_EQ(InstanceNumber(music, kSelf_timer), 10);
    Stage_SetPaused(false);
    Game().Run(1);
    EXPECT_NEAR(InstanceNumber(music, kSelf_volume), 0.14, 1e-9);
    // These bring the timer from 11 to 99. The volume, at 0.14, runs out after about 14 of them.
    Game().Run(88);
    EXPECT_TRUE(Alive(Game(), id)) << "waits for step 100 though silent";
    Game().Run(1);
    EXPECT_FALSE(Alive(Game(), id));
}

TEST_F(StageMusic, TheLastSpellTrackPlaysOnceAtTheVolume) {
    SetGlobalNumber(kGlobal_vol_mus, 0.5);
    CInstance* music = Game().Create(kObject_obj_lastspell_music, 0, 0);
    const double bg = InstanceNumber(music, kSelf_bg);
    EXPECT_TRUE(Logged("audio_play_sound(" + std::to_string(kSound_mus_last) + ", 20, 0)"));
    EXPECT_TRUE(Logged(Gain(bg, 0.45)));
    Game().Run(1);
    EXPECT_NEAR(StandInGain(static_cast<int32_t>(bg)), 0.5, 1e-6);
    Stage_SetPaused(true);
    Game().Run(1);
    EXPECT_NEAR(StandInGain(static_cast<int32_t>(bg)), 0.125, 1e-6);
}

} // namespace
