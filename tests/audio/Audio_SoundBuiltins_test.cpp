// The built-ins of buffer sounds, queues, streams, recording and sync groups, and the legacy
// sound and CD built-ins, called through their lists by name: what the switches (new audio,
// "-noaudio") leave of them, reports of missing sounds, and arguments read only when given.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Builtins.h"
#include "audio/Audio_CD.h"
#include "audio/Sound_Hardware.h"
#include "audio/Sound_Legacy.h"
#include "core/Error_Runtime.h"
#include "ds/Buffer_Table.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"

#include "support/Test_Values.h"
#include <cstring>

namespace {

using namespace audio_test;

// clang-format off
const char* const kBufferNames[] = {
    "audio_create_buffer_sound", "audio_free_buffer_sound", "audio_create_play_queue", "audio_free_play_queue",
    "audio_queue_sound", "audio_start_recording", "audio_stop_recording", "audio_get_recorder_count",
    "audio_get_recorder_info", "audio_create_sync_group", "audio_destroy_sync_group", "audio_play_in_sync_group",
    "audio_start_sync_group", "audio_pause_sync_group", "audio_resume_sync_group", "audio_stop_sync_group",
    "audio_sync_group_get_track_pos", "audio_sync_group_debug", "audio_sync_group_is_playing", "audio_create_stream",
    "audio_destroy_stream",
};
// clang-format on

// clang-format off
const char* const kSoundNames[] = {
    "sound_play", "sound_loop", "sound_stop", "sound_stop_all", "sound_isplaying", "sound_volume", "sound_fade",
    "sound_pan", "sound_background_tempo", "sound_global_volume", "sound_set_search_directory", "sound_effect_set",
    "sound_effect_chorus", "sound_effect_compressor", "sound_effect_echo", "sound_effect_flanger",
    "sound_effect_gargle", "sound_effect_equalizer", "sound_effect_reverb", "sound_3d_set_sound_position",
    "sound_3d_set_sound_velocity", "sound_3d_set_sound_distance", "sound_3d_set_sound_cone", "cd_init", "cd_present",
    "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length", "cd_track_length", "cd_position",
    "cd_track_position", "cd_play", "cd_stop", "cd_pause", "cd_resume", "cd_set_position", "cd_set_track_position",
    "cd_open_door", "cd_close_door", "MCI_command",
};
// clang-format on

TEST(AudioBufferAndSoundLists, HoldTheirNamesInRegistrationOrderWithAFunction) {
    // Pairs a list with the names it must hold, in order.
    struct Case {
        BuiltinImplList list;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {AudioBuffer_Builtins(), {std::begin(kBufferNames), std::end(kBufferNames)}},
        {Sound_Builtins(), {std::begin(kSoundNames), std::end(kSoundNames)}},
    };
    for (const Case& c : cases) {
        // The counts must agree before the loop, which uses the list's count to index the expected
        // names.
        ASSERT_EQ(c.list.count, c.names.size());
        for (size_t i = 0; i < c.list.count; ++i) {
            EXPECT_STREQ(c.list.rows[i].name, c.names[i]);
            EXPECT_NE(c.list.rows[i].function, nullptr) << c.names[i];
        }
    }
}

// Error messages caught since the last clear. The reporter is a plain function, so it needs a
// global to write to.
std::vector<std::string> g_errors;
void CollectError(const char* message) {
    g_errors.emplace_back(message);
}

// Fixture that calls built-ins by name and watches two separate channels: runtime errors go to
// g_errors through the installed reporter, while reports about sounds are looked for in the
// console's error text.
class SoundBuiltins : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        g_errors.clear();
        // Installing a reporter returns the one it replaces, which TearDown puts back so later
        // tests do not collect into g_errors.
        previous_ = Error_SetReporter(CollectError);
    }
    void TearDown() override {
        Error_SetReporter(previous_);
        AudioTest::TearDown();
        Buffer_FreeTable();
    }
    // Calls a built-in of either list; the result starts undefined.
    RValue Call(const char* name, std::vector<RValue> args = {}) {
        // Both lists are searched, so a test can name a built-in without saying which list holds
        // it.
        return CallFromLists({AudioBuffer_Builtins(), Sound_Builtins()}, name, std::move(args));
    }
    double Number(const char* name, std::vector<RValue> args = {}) { return TakeNumber(Call(name, std::move(args))); }
    // True when the built-in left its result undefined. That alone does not show that it did
    // nothing, so tests pair this with a look at the reports or errors.
    bool Untouched(const char* name, std::vector<RValue> args = {}) {
        return TakeUndefined(Call(name, std::move(args)));
    }
    // The text gathers over the whole test. Clear it before checking that a later call reports, or
    // does not report, the same line.
    bool Reported(const char* text) const { return console_.error.text.find(text) != std::string::npos; }

    ErrorReporter previous_ = nullptr;
};

TEST_F(SoundBuiltins, WithTheNewAudioSystemTheLegacyBuiltinsAreInertButTheThreeThreeDOnes) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Untouched("sound_play", {N(0)}));
    // In legacy mode this built-in answers 0 for a missing sound, so an undefined result shows
    // that it did not get that far.
    EXPECT_TRUE(Untouched("sound_isplaying", {N(0)}));
    EXPECT_TRUE(Untouched("sound_volume", {N(0), N(0.5)}));
    EXPECT_FALSE(Reported("Sound does not exist."));
    struct Case {
        const char* name;
        // How many arguments follow the sound index: velocity takes 3, so it is called with four
        // in all.
        int numbers;
    };
    const Case cases[] = {
        {"sound_3d_set_sound_velocity", 3}, {"sound_3d_set_sound_distance", 2}, {"sound_3d_set_sound_cone", 6}};
    for (const Case& c : cases) {
        // Without this the report of one case would satisfy the check of the next.
        console_.error.text.clear();
        std::vector<RValue> args = {N(0)};
        for (int i = 0; i < c.numbers; ++i) args.push_back(N(i));
        Call(c.name, std::move(args));
        EXPECT_TRUE(Reported("Sound does not exist.")) << c.name;
    }
}

TEST_F(SoundBuiltins, UnderNoAudioOnlyPlayAndStopReadTheirArgument) {
    ASSERT_TRUE(Start());
    // Switched on only after Start, so the audio system is already up and the switch alone makes
    // the difference.
    Audio_SetNoAudio(true);
    // An undefined argument is of a kind the number getter refuses.
    for (const char* name : {"sound_play", "sound_stop"}) {
        g_errors.clear();
        // The undefined argument works as a probe: reading it raises an error, so an empty
        // g_errors means that the argument was not read.
        EXPECT_TRUE(Untouched(name, {make_undefined()}));
        ASSERT_EQ(g_errors.size(), 1u) << name;
        EXPECT_NE(g_errors[0].find("argument 1 incorrect type"), std::string::npos) << g_errors[0];
    }
    g_errors.clear();
    // The probe stands first here, and no error follows because the built-in returns before
    // reading it.
    EXPECT_TRUE(Untouched("sound_volume", {make_undefined(), N(1)}));
    EXPECT_TRUE(Untouched("audio_create_play_queue", {N(4), N(44100), N(0)}));
    EXPECT_TRUE(g_errors.empty());
    // audio_stop_recording answers under "-noaudio" too.
    EXPECT_EQ(Number("audio_stop_recording", {N(3)}), -1);
    // Set back before TearDown, so that the shutdown runs without the switch.
    Audio_SetNoAudio(false);
}

TEST_F(SoundBuiltins, TheLegacyBuiltinsPlayTheLegacySounds) {
    // The option is part of the game that Start builds, so it has to be set before Start.
    game_.newAudio = false;
    // With 0 here the sound has no slot after Start, which the check of sound_effect_gargle below
    // depends on.
    game_.sounds[kGroupSound].group = 0; // the legacy table's preload flag
    ASSERT_TRUE(Start());
    Call("sound_loop", {N(kLoop)});
    EXPECT_EQ(Number("sound_isplaying", {N(kLoop)}), 1);
    Call("sound_volume", {N(kLoop), N(0.25)});
    // The sound's own record has the new volume at once. The slot's record is looked at only after
    // a tick and holds it as a float.
    EXPECT_EQ(Sound_Get(kLoop)->volume, 0.25);
    Tick();
    EXPECT_FLOAT_EQ(Sound_SlotRecord(Sound_Get(kLoop)->slot)->volume, 0.25f);
    Call("sound_stop", {N(kLoop)});
    EXPECT_EQ(Number("sound_isplaying", {N(kLoop)}), 0);
    // A missing sound: isplaying says 0 without a report; the others report it.
    EXPECT_EQ(Number("sound_isplaying", {N(99)}), 0);
    EXPECT_FALSE(Reported("Sound does not exist."));
    // Given all six arguments, so the missing sound is what stops it. The call with too few
    // arguments further down makes no report for the same index.
    Call("sound_effect_echo", {N(99), N(1), N(2), N(3), N(4), N(5)});
    EXPECT_TRUE(Reported("Sound does not exist."));
    // An effect built-in loads the sound into a slot although the effect does nothing.
    ASSERT_EQ(Sound_Get(kGroupSound)->slot, -1);
    Call("sound_effect_gargle", {N(kGroupSound), N(1), N(2)});
    EXPECT_GE(Sound_Get(kGroupSound)->slot, 0);
    // Too few arguments: nothing is read, nothing happens.
    console_.error.text.clear();
    Call("sound_effect_chorus", {N(99), N(1)});
    EXPECT_FALSE(Reported("Sound does not exist."));
}

TEST_F(SoundBuiltins, TheCdBuiltinsAnswerAsAMachineWithoutADrive) {
    ASSERT_TRUE(Start());
    Audio_SetNoAudio(true); // never switched off
    EXPECT_EQ(Number("cd_present"), 0);
    EXPECT_EQ(Number("cd_number"), 0);
    EXPECT_EQ(Number("cd_track_length", {N(1)}), 0);
    EXPECT_TRUE(Untouched("cd_play", {N(1), N(2)}));
    RValue reply = Call("MCI_command", {make_string("open cdaudio")});
    // The kind is checked first, since the text may be read only from a string value.
    ASSERT_EQ(RValue_Kind(reply), VALUE_STRING);
    EXPECT_STREQ(RValue_GetText(reply), "");
    // The reply holds a string and belongs to the caller, so the test frees it.
    RValue_Free(reply);
    Audio_SetNoAudio(false);
}

TEST_F(SoundBuiltins, FreePlayQueueReadsItsQueueOnlyWhenGivenOne) {
    ASSERT_TRUE(Start());
    const double queue = Number("audio_create_play_queue", {N(4), N(22050), N(0)});
    // The first queue takes the first id of the queue range, which lets the checks below use
    // AUDIO_QUEUE_BASE directly.
    ASSERT_EQ(queue, AUDIO_QUEUE_BASE);
    // Without an argument the answer is 0 and the queue stays. With its id the answer is 1 and the
    // queue is gone.
    EXPECT_EQ(Number("audio_free_play_queue"), 0);
    EXPECT_NE(Audio_GetSound(AUDIO_QUEUE_BASE), nullptr);
    EXPECT_EQ(Number("audio_free_play_queue", {N(queue)}), 1);
    EXPECT_EQ(Audio_GetSound(AUDIO_QUEUE_BASE), nullptr);
    EXPECT_EQ(Number("audio_create_sync_group", {N(1)}), 0);
    EXPECT_EQ(Number("audio_sync_group_is_playing", {N(0)}), 0);
    EXPECT_EQ(Number("audio_sync_group_debug", {N(0)}), 0);
    // The built-in answers 0 whether it is given a group or -1, so its effect has to be read from
    // the flags.
    EXPECT_EQ(Audio_DebugFlags(), 32u);
    EXPECT_EQ(Number("audio_sync_group_debug", {N(-1)}), 0);
    EXPECT_EQ(Number("audio_destroy_sync_group", {N(0)}), 0);
    // Group 0 was destroyed on the line before, and a group that is gone has position -1.
    EXPECT_EQ(Number("audio_sync_group_get_track_pos", {N(0)}), -1);
}

TEST_F(SoundBuiltins, SettingTheLegacyTableLengthDestroysTheSoundsPastIt) {
    game_.newAudio = false;
    ASSERT_TRUE(Start());
    ASSERT_EQ(Sound_Count(), kSoundCount);
    // Indexes 0 to 2 survive and everything from 3 on is destroyed.
    SoundTable_SetLength(3);
    EXPECT_EQ(Sound_Count(), 3);
    EXPECT_FALSE(Sound_Exists(3));
    // Growing adds empty places and brings nothing back: index 4 is inside the table, yet no sound
    // exists there and its name is the undefined one.
    SoundTable_SetLength(5);
    EXPECT_EQ(Sound_Count(), 5);
    EXPECT_FALSE(Sound_Exists(4));
    EXPECT_EQ(Sound_GetName(4), "<undefined>");
    EXPECT_TRUE(Sound_Exists(kLoop));
    SoundTable_SetLength(0);
    EXPECT_EQ(Sound_Count(), 0);
    // Puts one entry into the emptied table so that Sound_FreeAll has something to remove. The
    // file need not exist for this.
    Sound_Add("missing.wav", 0, false);
    Sound_FreeAll();
    EXPECT_EQ(Sound_Count(), 0);
}

} // namespace
