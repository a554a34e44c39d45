// The audio built-ins: the list in registration order, and calls by name through the function
// table with the counts scripts rely on, "-noaudio" leaving results alone, and built-ins that
// read only the arguments they are given.
#include "audio/Audio_TestSupport.h"

#include "audio/Audio_Builtins.h"
#include "core/Function_Table.h"
#include "ds/DS_Map.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"

#include "world/Frame_Diagnostics.h"

#include "support/Test_Values.h"
#include <cstring>

namespace {

using namespace audio_test;

// Keeps the expected list of audio built-ins as one table with two uses: a plain test compares it
// with Audio_Builtins row by row, and the suite's set-up registers its names, counts and flags in
// the function table. The other tests then call the built-ins by name the way compiled code does
// and turn the results into numbers or text. The function table is filled once and shared by the
// suite, while the audio system is started again for each test. A new built-in needs its row here
// at the same position as in the real list.
struct Registration {
    const char* name;
    int argc;
    uint8_t flag;
};

// The names of this list in registration order, with their counts and flags.
const Registration kRegistrations[] = {
    {"audio_listener_position", 3, 1},
    {"audio_listener_velocity", 3, 1},
    {"audio_listener_orientation", 6, 1},
    {"audio_emitter_position", 4, 1},
    {"audio_emitter_velocity", 4, 1},
    {"audio_system", 0, 1},
    {"audio_emitter_create", 0, 1},
    {"audio_emitter_free", 1, 1},
    {"audio_play_sound", 3, 1},
    {"audio_play_sound_on", 4, 1},
    {"audio_play_sound_at", 9, 1},
    {"audio_falloff_set_model", 1, 1},
    {"audio_stop_sound", 1, 1},
    {"audio_pause_sound", 1, 1},
    {"audio_resume_sound", 1, 1},
    {"audio_pause_all", 0, 1},
    {"audio_resume_all", 0, 1},
    {"audio_is_playing", 1, 1},
    {"audio_is_paused", 1, 1},
    {"audio_exists", 1, 1},
    {"audio_master_gain", 1, 1},
    {"audio_emitter_exists", 1, 1},
    {"audio_get_type", 1, 1},
    {"audio_emitter_gain", 2, 1},
    {"audio_emitter_pitch", 2, 1},
    {"audio_emitter_falloff", 4, 1},
    {"audio_channel_num", 1, 1},
    {"audio_play_music", 2, 0},
    {"audio_stop_music", 0, 1},
    {"audio_pause_music", 0, 1},
    {"audio_resume_music", 0, 1},
    {"audio_music_is_playing", 0, 1},
    {"audio_music_gain", 2, 1},
    {"audio_sound_gain", 3, 1},
    {"audio_sound_pitch", 2, 1},
    {"audio_stop_all", 0, 1},
    {"audio_sound_length", 1, 1},
    {"audio_emitter_get_gain", 1, 1},
    {"audio_emitter_get_pitch", 1, 1},
    {"audio_emitter_get_x", 1, 1},
    {"audio_emitter_get_y", 1, 1},
    {"audio_emitter_get_z", 1, 1},
    {"audio_emitter_get_vx", 1, 1},
    {"audio_emitter_get_vy", 1, 1},
    {"audio_emitter_get_vz", 1, 1},
    {"audio_listener_set_position", 4, 1},
    {"audio_listener_set_velocity", 4, 1},
    {"audio_listener_set_orientation", 7, 1},
    {"audio_listener_get_data", 1, 1},
    {"audio_set_master_gain", 2, 1},
    {"audio_get_master_gain", 1, 1},
    {"audio_sound_get_gain", 1, 1},
    {"audio_sound_get_pitch", 1, 1},
    {"audio_get_name", 1, 1},
    {"audio_sound_set_track_position", 2, 1},
    {"audio_sound_get_track_position", 1, 1},
    {"audio_group_load", 1, 0},
    {"audio_group_unload", 1, 0},
    {"audio_group_is_loaded", 1, 0},
    {"audio_group_load_progress", 1, 0},
    {"audio_group_name", 1, 0},
    {"audio_group_stop_all", 1, 0},
    {"audio_group_set_gain", 3, 0},
    {"audio_sound_get_listener_mask", 1, 1},
    {"audio_sound_set_listener_mask", 2, 1},
    {"audio_emitter_get_listener_mask", 1, 1},
    {"audio_emitter_set_listener_mask", 2, 1},
    {"audio_get_listener_mask", 0, 1},
    {"audio_set_listener_mask", 1, 1},
    {"audio_get_listener_info", 0, 1},
    {"audio_get_listener_count", 0, 1},
    {"audio_debug", 1, 0},
};

// Supplies the function from the real list, so the table above needs to hold no pointers and a
// registered name runs the code that the program would run.
TRoutine Listed(const char* name) {
    return FindInList(Audio_Builtins(), name);
}

class AudioBuiltins : public AudioTest {
protected:
    // Empties the function table first, so entries left by another suite cannot answer for these
    // names.
    static void SetUpTestSuite() {
        Function_Free();
        for (const Registration& r : kRegistrations) ASSERT_TRUE(Function_Add(r.name, Listed(r.name), r.argc, r.flag));
    }
    static void TearDownTestSuite() { Function_Free(); }
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // The result of a compiled-code call by name: it starts undefined.
    RValue CallValue(const char* name, std::vector<RValue> args) { return CallAsCompiledCode(name, std::move(args)); }
    double Call(const char* name, std::vector<RValue> args = {}) {
        return TakeNumber(CallValue(name, std::move(args)));
    }
    std::string CallText(const char* name, std::vector<RValue> args) {
        return TakeText(CallValue(name, std::move(args)));
    }
};

TEST(AudioBuiltinList, HoldsItsNamesOnceInRegistrationOrderWithAFunction) {
    const BuiltinImplList list = Audio_Builtins();
    // This has to stop the test on a mismatch, because the loop below indexes kRegistrations by
    // the list's own count.
    ASSERT_EQ(list.count, std::size(kRegistrations));
    for (size_t i = 0; i < list.count; ++i) {
        EXPECT_STREQ(list.rows[i].name, kRegistrations[i].name) << i;
        EXPECT_NE(list.rows[i].function, nullptr) << list.rows[i].name;
    }
}

TEST_F(AudioBuiltins, SoundsPlayAndAnswerThroughTheirNames) {
    EXPECT_EQ(Call("audio_system"), 1);
    const double id = Call("audio_play_sound", {Num(kLoop), Num(10), Num(1)});
    EXPECT_GE(id, AUDIO_FIRST_INSTANCE_ID);
    EXPECT_EQ(Call("audio_is_playing", {Num(id)}), 1);
    EXPECT_EQ(Call("audio_exists", {Num(id)}), 1);
    Call("audio_sound_gain", {Num(id), Num(0.5), Num(0)});
    EXPECT_EQ(Call("audio_sound_get_gain", {Num(id)}), 0.5);
    // A pitch of 0 is not kept as zero but reads back as 0.0039. The value is set on the sound,
    // not on the instance, and the result is narrowed to float before comparing, as 0.0039 has no
    // exact binary form.
    Call("audio_sound_pitch", {Num(kLoop), Num(0)});
    EXPECT_FLOAT_EQ(static_cast<float>(Call("audio_sound_get_pitch", {Num(kLoop)})), 0.0039f);
    EXPECT_EQ(CallText("audio_get_name", {Num(id)}), "sfx_loop");
    EXPECT_EQ(CallText("audio_get_name", {Num(kEmpty)}), "");
    EXPECT_EQ(Call("audio_get_type", {Num(kStream)}), 1);
    EXPECT_EQ(Call("audio_sound_length", {Num(kLoop)}), 1);
    Call("audio_stop_sound", {Num(id)});
    // No tick has run since the stop, so the two queries differ: the instance already answers 0,
    // while the sound's index still answers 1.
    EXPECT_EQ(Call("audio_is_playing", {Num(id)}), 0);
    EXPECT_EQ(Call("audio_is_playing", {Num(kLoop)}), 1);
    // The inner call plays a second instance, and the next line reaches it as id + 1, so no other
    // sound may be played between the two. The mask of -1 sets all 32 bits and is read back
    // unsigned, as 4294967295.
    Call("audio_sound_set_listener_mask", {Num(Call("audio_play_sound", {Num(kLoop), Num(1), Num(1)})), Num(-1)});
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {Num(id + 1)}), 4294967295.0);
}

TEST_F(AudioBuiltins, EmittersListenerAndGroupsAnswerThroughTheirNames) {
    const double e = Call("audio_emitter_create");
    EXPECT_EQ(e, 0);
    Call("audio_emitter_position", {Num(e), Num(1), Num(2), Num(3)});
    Call("audio_emitter_velocity", {Num(e), Num(4), Num(5), Num(6)});
    EXPECT_EQ(Call("audio_emitter_get_y", {Num(e)}), 2);
    EXPECT_EQ(Call("audio_emitter_get_vz", {Num(e)}), 6);
    EXPECT_EQ(Call("audio_emitter_exists", {Num(e)}), 1);
    EXPECT_GE(Call("audio_play_sound_on", {Num(e), Num(kLoop), Num(1), Num(1)}), AUDIO_FIRST_INSTANCE_ID);
    Call("audio_listener_position", {Num(7), Num(8), Num(9)});
    const double map = Call("audio_listener_get_data", {Num(0)});
    EXPECT_EQ(MapNumber(static_cast<int32_t>(map), "z"), 9);
    // The built-in returns a new map that belongs to the caller, so the test destroys it after
    // reading.
    DS_MapDestroy(static_cast<int32_t>(map));
    EXPECT_EQ(Call("audio_get_listener_count"), 1);
    // Group 0 counts as loaded from the start: asking to load it again answers 0 and its progress
    // is 100. Group 1 can still be loaded and answers 1.
    EXPECT_EQ(Call("audio_group_is_loaded", {Num(0)}), 1);
    EXPECT_EQ(Call("audio_group_load", {Num(0)}), 0);
    EXPECT_EQ(Call("audio_group_load_progress", {Num(0)}), 100);
    EXPECT_EQ(CallText("audio_group_name", {Num(2)}), "<undefined>");
    EXPECT_EQ(Call("audio_group_load", {Num(1)}), 1);
    // A negative gain reads back as 0 rather than -1.
    Call("audio_master_gain", {Num(-1)});
    EXPECT_EQ(Call("audio_get_master_gain", {Num(0)}), 0);
    EXPECT_EQ(Call("audio_get_master_gain", {Num(1)}), 0);
}

// audio_get_listener_info is registered without arguments: with none it reads nothing past
// them and answers for listener 0.
TEST_F(AudioBuiltins, BuiltinsReadOnlyTheArgumentsTheyAreGiven) {
    const double info = Call("audio_get_listener_info");
    ASSERT_GE(info, 0);
    EXPECT_EQ(MapText(static_cast<int32_t>(info), "name"), "default");
    DS_MapDestroy(static_cast<int32_t>(info));
    // An argument is read when given, even though the registered count is 0. There is only one
    // listener, number 0, so asking for 1 gives -1 and no map, and nothing has to be destroyed.
    EXPECT_EQ(Call("audio_get_listener_info", {Num(1)}), -1);
    // Too few arguments: nothing happens and the result stays as the call prepared it.
    RValue result = CallValue("audio_play_sound", {Num(kLoop)});
    EXPECT_EQ(RValue_Kind(result), VALUE_UNDEFINED);
    // An undefined result alone would not show that the call did nothing, so the voice list is
    // checked too.
    EXPECT_TRUE(Audio_State().voices.empty());
}

TEST_F(AudioBuiltins, NoAudioLeavesEveryResultAsTheCallPreparedIt) {
    Audio_SetNoAudio(true);
    // These normally return a number, and audio_emitter_create would make an emitter. An undefined
    // result shows that they stopped before writing one, so a script cannot take it for an answer
    // of 0.
    for (const char* name : {"audio_system", "audio_emitter_create", "audio_get_listener_count", "audio_debug"}) {
        RValue result = CallValue(name, {});
        EXPECT_EQ(RValue_Kind(result), VALUE_UNDEFINED) << name;
    }
    RValue result = CallValue("audio_play_sound", {Num(kLoop), Num(1), Num(1)});
    EXPECT_EQ(RValue_Kind(result), VALUE_UNDEFINED);
    EXPECT_TRUE(Audio_State().voices.empty());
    // The setting lies outside the fixture's own members, so it is put back here for whatever runs
    // next.
    Audio_SetNoAudio(false);
}

TEST_F(AudioBuiltins, TheDebugDisplayAndTheDeprecatedMusicBuiltins) {
    // The whole overlay word is replaced: the frame rate (2) and the panel (1) go.
    Frame_SetDebugDisplay(3);
    EXPECT_EQ(Call("audio_debug", {Num(1)}), 0);
    EXPECT_EQ(Audio_DebugFlags(), AUDIO_DEBUG_SOURCES);
    // The word started as 3, so adding the new bit to it would have given 19; exactly 16 shows
    // that the old bits were dropped.
    EXPECT_EQ(Frame_DebugDisplay(), 16);
    EXPECT_EQ(Call("audio_debug", {Num(0)}), 0);
    EXPECT_EQ(Audio_DebugFlags(), 0u);
    // The check below compares the whole text and not a part of it, so messages from the start-up
    // and the earlier calls have to go first.
    console_.debug.text.clear();
    Call("audio_play_music", {Num(1), Num(1)});
    EXPECT_EQ(Call("audio_music_is_playing"), 0);
    Call("audio_music_gain", {Num(1), Num(1)});
    EXPECT_EQ(DebugText(), "audio_play_music :: deprecated function\n"
                           "audio_music_is_playing :: deprecated function\n"
                           "audio_music_gain :: deprecated function\n");
}

TEST_F(AudioBuiltins, TheSourceDebugRowsShowThePlayingSources) {
    const double id = Call("audio_play_sound", {Num(kLoop), Num(1), Num(1)});
    Call("audio_play_sound", {Num(kShort), Num(1), Num(0)});
    // Of the two sounds started, the paused one must not appear, which leaves a single row for the
    // loop.
    Call("audio_pause_sound", {Num(kShort)});
    const std::vector<AudioDebugSourceRow> rows = Audio_DebugSourceRows();
    ASSERT_EQ(rows.size(), 1u);
    // The voice keeps an index into the sources, while the row shows the source's own name, so the
    // index is translated before comparing.
    EXPECT_EQ(rows[0].source, Audio_SourceName(Audio_FindVoice(static_cast<int32_t>(id))->sourceIndex));
    EXPECT_EQ(rows[0].buffer, Audio_State().assets.Data(kLoop)->alBuffer);
    // The gain is shown in fixed point with 65536 for 1.0. A gain of 0.8 gives 52428.8, and the
    // cast cuts it to 52428 instead of rounding up.
    EXPECT_EQ(rows[0].gain65536, static_cast<int32_t>(0.8f * 65536.0f));
}

} // namespace
