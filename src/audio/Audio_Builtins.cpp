/*
 * Gives game scripts the audio system as built-in functions found by name. A typical body checks
 * the argument count, reads the arguments by position, makes one call into the audio system and
 * writes any answer to result as a number or a string. As a rule a call with too few arguments
 * does nothing and leaves result as it was. The table pairs each script name with its body wrapped
 * in Guarded, so none of them runs under "-noaudio"; the two Direct functions at the end can be
 * called without the table and make that test themselves.
 */
#include "audio/Audio_Builtins.h"

#include "audio/Audio_BuiltinArgs.h"
#include "audio/Audio_Group.h"
#include "audio/Audio_Main.h"
#include "core/Console_Output.h"
#include "core/Function_Table.h"

namespace {

using namespace audio_builtins;

// ---- system ------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_AudioSystem) {
    // Under "-noaudio" this body does not run either, so a script then sees whatever result held
    // before the call, not a 0 written here.
    SetNumber(result, Audio_IsAvailable() ? 1 : 0);
}
// BUILTIN_ROUTINE supplies result, self, other, argc and args. The count is tested before any read
// because args holds just argc values, and the same pattern guards the bodies below.
BUILTIN_ROUTINE(F_AudioChannelNum) {
    if (argc >= 1) Audio_SetChannelCount(I(args, 0));
}
// The form without an index: audio_master_gain(0.5) does the same as audio_set_master_gain(0,
// 0.5).
BUILTIN_ROUTINE(F_AudioMasterGain) {
    if (argc >= 1) Audio_SetMasterGain(0, D(args, 0));
}
BUILTIN_ROUTINE(F_AudioSetMasterGain) {
    if (argc >= 2) Audio_SetMasterGain(I(args, 0), D(args, 1));
}
BUILTIN_ROUTINE(F_AudioGetMasterGain) {
    if (argc >= 1) SetNumber(result, Audio_GetMasterGain(I(args, 0)));
}
// Only a value above 0 turns debugging on, so both 0 and -1 turn it off. The result is 0 even when
// the argument is missing and the setting is left alone.
BUILTIN_ROUTINE(F_AudioDebug) {
    if (argc >= 1) Audio_SetDebug(I(args, 0) > 0);
    SetNumber(result, 0);
}

// ---- sounds ------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_AudioExists) {
    if (argc >= 1) SetBool(result, Audio_Exists(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioGetType) {
    if (argc >= 1) SetNumber(result, Audio_GetType(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioSoundLength) {
    if (argc >= 1) SetNumber(result, Audio_GetLength(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioGetName) {
    // The name may be a temporary that lives until the end of this statement, so its character
    // pointer must not be kept beyond it.
    if (argc >= 1) RValue_SetString(result, Audio_GetName(I(args, 0)).c_str());
}

// ---- voices ------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_AudioPlaySound) {
    // The arguments are the sound, the priority and the loop flag; the priority is read as a
    // double and narrowed to float for this call.
    if (argc >= 3) SetNumber(result, Audio_PlaySimpleSound(I(args, 0), static_cast<float>(D(args, 1)), I(args, 2)));
}
BUILTIN_ROUTINE(F_AudioPlaySoundAt) {
    // After the sound come the position, the three falloff values, the loop flag and last the
    // priority, so the final two stand in the opposite order to audio_play_sound. With 8 arguments
    // nothing plays and result is not written.
    if (argc >= 9)
        SetNumber(result, Audio_PlaySoundAt(I(args, 0), D(args, 1), D(args, 2), D(args, 3), D(args, 4), D(args, 5),
                                            D(args, 6), I(args, 7), D(args, 8)));
}
// The emitter comes first and the sound second, unlike in the other two play functions, which
// start with the sound.
BUILTIN_ROUTINE(F_AudioPlaySoundOn) {
    if (argc >= 4) SetNumber(result, Audio_PlaySound(I(args, 0), I(args, 1), I(args, 2), D(args, 3)));
}
BUILTIN_ROUTINE(F_AudioStopSound) {
    if (argc >= 1) Audio_Stop(I(args, 0));
}
// Takes no arguments, so there is no count to test, and extra ones are ignored.
BUILTIN_ROUTINE(F_AudioStopAll) {
    Audio_StopAll(false);
}
BUILTIN_ROUTINE(F_AudioPauseSound) {
    if (argc >= 1) Audio_Pause(I(args, 0));
}
BUILTIN_ROUTINE(F_AudioResumeSound) {
    if (argc >= 1) Audio_Resume(I(args, 0));
}
BUILTIN_ROUTINE(F_AudioPauseAll) {
    Audio_PauseAll();
}
BUILTIN_ROUTINE(F_AudioResumeAll) {
    Audio_ResumeAll();
}
BUILTIN_ROUTINE(F_AudioIsPlaying) {
    if (argc >= 1) SetBool(result, Audio_IsPlaying(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioIsPaused) {
    if (argc >= 1) SetBool(result, Audio_IsPaused(I(args, 0)));
}
// All three arguments are required: a call with just the sound and the gain changes nothing, it
// does not fall back to an immediate change.
BUILTIN_ROUTINE(F_AudioSoundGain) {
    if (argc >= 3) Audio_SetGain(I(args, 0), F(args, 1), I(args, 2));
}
BUILTIN_ROUTINE(F_AudioSoundGetGain) {
    if (argc >= 1) SetNumber(result, Audio_GetGain(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioSoundPitch) {
    if (argc >= 2) Audio_SetPitch(I(args, 0), F(args, 1));
}
BUILTIN_ROUTINE(F_AudioSoundGetPitch) {
    if (argc >= 1) SetNumber(result, Audio_GetPitch(I(args, 0)));
}
// Goes through the Direct function, so "-noaudio" is tested twice on this path; the inner test
// matters to callers that do not come through the table.
BUILTIN_ROUTINE(F_AudioSoundSetTrackPosition) {
    if (argc >= 2) Direct_audio_sound_set_track_position(I(args, 0), F(args, 1));
}
BUILTIN_ROUTINE(F_AudioSoundGetTrackPosition) {
    if (argc >= 1) SetNumber(result, Direct_audio_sound_get_track_position(I(args, 0)));
}
// The mask is returned as a real. A double holds each 32-bit value exactly, so no listener bit is
// lost on the way to the script.
BUILTIN_ROUTINE(F_AudioSoundGetListenerMask) {
    if (argc >= 1) SetNumber(result, Audio_GetSoundListenerMask(I(args, 0)));
}
// The mask is read as unsigned because its top bit alone is 2147483648, one more than a signed
// 32-bit integer can hold. The emitter and global mask setters read theirs the same way.
BUILTIN_ROUTINE(F_AudioSoundSetListenerMask) {
    if (argc >= 2) Audio_SetSoundListenerMask(I(args, 0), ZOGetUint32(args, 1));
}

// The music built-ins of the first audio system only say that they are gone.
template <const char* Line>
BUILTIN_ROUTINE(Deprecated) {
    // The line is passed as an argument to "%s", so a percent sign in it would be printed and not
    // taken as a format. Result is left untouched.
    g_DebugConsole->Output("%s", Line);
}
// A string literal cannot be a template argument, so each message is a named array at namespace
// scope that Deprecated can be instantiated with.
constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";
// Kept apart from Deprecated because a script tests this answer: it has to write 0, so that a loop
// waiting for the music to end can finish.
BUILTIN_ROUTINE(F_AudioMusicIsPlaying) {
    g_DebugConsole->Output("audio_music_is_playing :: deprecated function\n");
    SetNumber(result, 0);
}

// ---- emitters and listener ---------------------------------------------------------------

BUILTIN_ROUTINE(F_AudioEmitterCreate) {
    SetNumber(result, Audio_EmitterCreate());
}
BUILTIN_ROUTINE(F_AudioEmitterFree) {
    if (argc >= 1) Audio_EmitterFree(I(args, 0));
}
BUILTIN_ROUTINE(F_AudioEmitterExists) {
    if (argc >= 1) SetBool(result, Audio_EmitterExists(I(args, 0)));
}
// The position is set as a whole: with a coordinate missing, none of the three changes. Velocity
// and falloff follow the same rule.
BUILTIN_ROUTINE(F_AudioEmitterPosition) {
    if (argc >= 4) Audio_EmitterSetPosition(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
BUILTIN_ROUTINE(F_AudioEmitterVelocity) {
    if (argc >= 4) Audio_EmitterSetVelocity(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
// The reference distance, the maximum distance and the factor follow the emitter, in that order.
BUILTIN_ROUTINE(F_AudioEmitterFalloff) {
    if (argc >= 4) Audio_EmitterSetFalloff(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
BUILTIN_ROUTINE(F_AudioEmitterGain) {
    if (argc >= 2) Audio_EmitterSetGain(I(args, 0), D(args, 1));
}
BUILTIN_ROUTINE(F_AudioEmitterPitch) {
    if (argc >= 2) Audio_EmitterSetPitch(I(args, 0), D(args, 1));
}
BUILTIN_ROUTINE(F_AudioEmitterGetGain) {
    if (argc >= 1) SetNumber(result, Audio_EmitterGetGain(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioEmitterGetPitch) {
    if (argc >= 1) SetNumber(result, Audio_EmitterGetPitch(I(args, 0)));
}

// audio_emitter_get_x .. _vz: one component of the position or the velocity.
template <bool Velocity, int Component>
BUILTIN_ROUTINE(EmitterComponent) {
    // One template serves six built-ins, with the vector and the component fixed at compile time:
    // EmitterComponent<true, 2> is audio_emitter_get_vz and returns values[2] of the velocity.
    if (argc < 1) return;
    // Component indexes this array unchecked, so the table may only use 0, 1 or 2.
    float values[3];
    if (Velocity)
        Audio_EmitterGetVelocity(I(args, 0), values);
    else
        Audio_EmitterGetPosition(I(args, 0), values);
    SetNumber(result, values[Component]);
}

BUILTIN_ROUTINE(F_AudioEmitterGetListenerMask) {
    if (argc >= 1) SetNumber(result, Audio_GetEmitterListenerMask(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioEmitterSetListenerMask) {
    if (argc >= 2) Audio_SetEmitterListenerMask(I(args, 0), ZOGetUint32(args, 1));
}
BUILTIN_ROUTINE(F_AudioFalloffSetModel) {
    if (argc >= 1) Audio_SetFalloffModel(I(args, 0));
}
// The form for a single listener, which works on listener 0. Its coordinates start at argument 0,
// so audio_listener_position(10, 20, 0) equals audio_listener_set_position(0, 10, 20, 0).
BUILTIN_ROUTINE(F_AudioListenerPosition) {
    if (argc >= 3) Audio_ListenerSetPosition(0, D(args, 0), D(args, 1), D(args, 2));
}
BUILTIN_ROUTINE(F_AudioListenerVelocity) {
    if (argc >= 3) Audio_ListenerSetVelocity(0, D(args, 0), D(args, 1), D(args, 2));
}
// The first three values are the direction the listener faces and the last three its up vector,
// the order OpenAL uses too. All six must be given.
BUILTIN_ROUTINE(F_AudioListenerOrientation) {
    if (argc >= 6)
        Audio_ListenerSetOrientation(0, D(args, 0), D(args, 1), D(args, 2), D(args, 3), D(args, 4), D(args, 5));
}
BUILTIN_ROUTINE(F_AudioListenerSetPosition) {
    if (argc >= 4) Audio_ListenerSetPosition(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
BUILTIN_ROUTINE(F_AudioListenerSetVelocity) {
    if (argc >= 4) Audio_ListenerSetVelocity(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
// The listener index moves each vector component up by one place, hence 7 arguments where
// audio_listener_orientation needs 6.
BUILTIN_ROUTINE(F_AudioListenerSetOrientation) {
    if (argc >= 7)
        Audio_ListenerSetOrientation(I(args, 0), D(args, 1), D(args, 2), D(args, 3), D(args, 4), D(args, 5),
                                     D(args, 6));
}
BUILTIN_ROUTINE(F_AudioListenerGetData) {
    if (argc >= 1) SetNumber(result, Audio_ListenerGetData(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioGetListenerMask) {
    SetNumber(result, Audio_GetListenerMask());
}
BUILTIN_ROUTINE(F_AudioSetListenerMask) {
    if (argc >= 1) Audio_SetListenerMask(ZOGetUint32(args, 0));
}
// The index is optional here: without one the body still answers, for index 0, where most others
// would leave result unwritten.
BUILTIN_ROUTINE(F_AudioGetListenerInfo) {
    SetNumber(result, Audio_GetListenerInfo(argc >= 1 ? I(args, 0) : 0));
}
BUILTIN_ROUTINE(F_AudioGetListenerCount) {
    SetNumber(result, Audio_GetListenerCount());
}

// ---- audio groups ------------------------------------------------------------------------

BUILTIN_ROUTINE(F_AudioGroupLoad) {
    // The answer is written as 1 or 0, and only when a group was given; the unload and loaded
    // queries work alike.
    if (argc >= 1) SetBool(result, AudioGroups_Load(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioGroupUnload) {
    if (argc >= 1) SetBool(result, AudioGroups_Unload(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioGroupIsLoaded) {
    if (argc >= 1) SetBool(result, AudioGroups_IsLoaded(I(args, 0)));
}
// Written as a number and not through SetBool, so values between 0 and 1 or above 1 would reach
// the script unchanged.
BUILTIN_ROUTINE(F_AudioGroupLoadProgress) {
    if (argc >= 1) SetNumber(result, AudioGroups_GetProgress(I(args, 0)));
}
BUILTIN_ROUTINE(F_AudioGroupName) {
    if (argc >= 1) RValue_SetString(result, AudioGroups_GetName(I(args, 0)).c_str());
}
// Writes no result, so a script cannot learn from this call whether the group had anything to
// stop.
BUILTIN_ROUTINE(F_AudioGroupStopAll) {
    if (argc >= 1) Audio_GroupStopAll(I(args, 0));
}
// Like audio_sound_gain, this needs the time as well; two arguments leave the group's gain as it
// is.
BUILTIN_ROUTINE(F_AudioGroupSetGain) {
    if (argc >= 3) Audio_GroupSetGain(I(args, 0), F(args, 1), I(args, 2));
}

// In registration order.
const BuiltinImpl kAudioBuiltins[] = {
    {"audio_listener_position", Guarded<F_AudioListenerPosition>},
    {"audio_listener_velocity", Guarded<F_AudioListenerVelocity>},
    {"audio_listener_orientation", Guarded<F_AudioListenerOrientation>},
    {"audio_emitter_position", Guarded<F_AudioEmitterPosition>},
    {"audio_emitter_velocity", Guarded<F_AudioEmitterVelocity>},
    {"audio_system", Guarded<F_AudioSystem>},
    {"audio_emitter_create", Guarded<F_AudioEmitterCreate>},
    {"audio_emitter_free", Guarded<F_AudioEmitterFree>},
    {"audio_play_sound", Guarded<F_AudioPlaySound>},
    {"audio_play_sound_on", Guarded<F_AudioPlaySoundOn>},
    {"audio_play_sound_at", Guarded<F_AudioPlaySoundAt>},
    {"audio_falloff_set_model", Guarded<F_AudioFalloffSetModel>},
    {"audio_stop_sound", Guarded<F_AudioStopSound>},
    {"audio_pause_sound", Guarded<F_AudioPauseSound>},
    {"audio_resume_sound", Guarded<F_AudioResumeSound>},
    {"audio_pause_all", Guarded<F_AudioPauseAll>},
    {"audio_resume_all", Guarded<F_AudioResumeAll>},
    {"audio_is_playing", Guarded<F_AudioIsPlaying>},
    {"audio_is_paused", Guarded<F_AudioIsPaused>},
    {"audio_exists", Guarded<F_AudioExists>},
    {"audio_master_gain", Guarded<F_AudioMasterGain>},
    {"audio_emitter_exists", Guarded<F_AudioEmitterExists>},
    {"audio_get_type", Guarded<F_AudioGetType>},
    {"audio_emitter_gain", Guarded<F_AudioEmitterGain>},
    {"audio_emitter_pitch", Guarded<F_AudioEmitterPitch>},
    {"audio_emitter_falloff", Guarded<F_AudioEmitterFalloff>},
    {"audio_channel_num", Guarded<F_AudioChannelNum>},
    {"audio_play_music", Guarded<Deprecated<kPlayMusic>>},
    {"audio_stop_music", Guarded<Deprecated<kStopMusic>>},
    {"audio_pause_music", Guarded<Deprecated<kPauseMusic>>},
    {"audio_resume_music", Guarded<Deprecated<kResumeMusic>>},
    {"audio_music_is_playing", Guarded<F_AudioMusicIsPlaying>},
    {"audio_music_gain", Guarded<Deprecated<kMusicGain>>},
    {"audio_sound_gain", Guarded<F_AudioSoundGain>},
    {"audio_sound_pitch", Guarded<F_AudioSoundPitch>},
    {"audio_stop_all", Guarded<F_AudioStopAll>},
    {"audio_sound_length", Guarded<F_AudioSoundLength>},
    {"audio_emitter_get_gain", Guarded<F_AudioEmitterGetGain>},
    {"audio_emitter_get_pitch", Guarded<F_AudioEmitterGetPitch>},
    {"audio_emitter_get_x", Guarded<EmitterComponent<false, 0>>},
    {"audio_emitter_get_y", Guarded<EmitterComponent<false, 1>>},
    {"audio_emitter_get_z", Guarded<EmitterComponent<false, 2>>},
    {"audio_emitter_get_vx", Guarded<EmitterComponent<true, 0>>},
    {"audio_emitter_get_vy", Guarded<EmitterComponent<true, 1>>},
    {"audio_emitter_get_vz", Guarded<EmitterComponent<true, 2>>},
    {"audio_listener_set_position", Guarded<F_AudioListenerSetPosition>},
    {"audio_listener_set_velocity", Guarded<F_AudioListenerSetVelocity>},
    {"audio_listener_set_orientation", Guarded<F_AudioListenerSetOrientation>},
    {"audio_listener_get_data", Guarded<F_AudioListenerGetData>},
    {"audio_set_master_gain", Guarded<F_AudioSetMasterGain>},
    {"audio_get_master_gain", Guarded<F_AudioGetMasterGain>},
    {"audio_sound_get_gain", Guarded<F_AudioSoundGetGain>},
    {"audio_sound_get_pitch", Guarded<F_AudioSoundGetPitch>},
    {"audio_get_name", Guarded<F_AudioGetName>},
    {"audio_sound_set_track_position", Guarded<F_AudioSoundSetTrackPosition>},
    {"audio_sound_get_track_position", Guarded<F_AudioSoundGetTrackPosition>},
    {"audio_group_load", Guarded<F_AudioGroupLoad>},
    {"audio_group_unload", Guarded<F_AudioGroupUnload>},
    {"audio_group_is_loaded", Guarded<F_AudioGroupIsLoaded>},
    {"audio_group_load_progress", Guarded<F_AudioGroupLoadProgress>},
    {"audio_group_name", Guarded<F_AudioGroupName>},
    {"audio_group_stop_all", Guarded<F_AudioGroupStopAll>},
    {"audio_group_set_gain", Guarded<F_AudioGroupSetGain>},
    {"audio_sound_get_listener_mask", Guarded<F_AudioSoundGetListenerMask>},
    {"audio_sound_set_listener_mask", Guarded<F_AudioSoundSetListenerMask>},
    {"audio_emitter_get_listener_mask", Guarded<F_AudioEmitterGetListenerMask>},
    {"audio_emitter_set_listener_mask", Guarded<F_AudioEmitterSetListenerMask>},
    {"audio_get_listener_mask", Guarded<F_AudioGetListenerMask>},
    {"audio_set_listener_mask", Guarded<F_AudioSetListenerMask>},
    {"audio_get_listener_info", Guarded<F_AudioGetListenerInfo>},
    {"audio_get_listener_count", Guarded<F_AudioGetListenerCount>},
    {"audio_debug", Guarded<F_AudioDebug>},
};

} // namespace

// The table has static storage, so a list that points into it stays valid for the whole run. A new
// built-in needs its own row there, wrapped in Guarded; without the wrapper it would still run
// under "-noaudio".
BuiltinImplList Audio_Builtins() {
    return MakeBuiltinImplList(kAudioBuiltins);
}

// Does nothing under "-noaudio", so callers outside the script table need no test of their own.
void Direct_audio_sound_set_track_position(int32_t id, float seconds) {
    if (!Audio_NoAudio()) Audio_SetTrackPosition(id, seconds);
}

// Returns 0.0 under "-noaudio", since a C++ caller needs some value. The script built-in differs:
// Guarded stops it before it gets here, and its result is not written.
double Direct_audio_sound_get_track_position(int32_t id) {
    return Audio_NoAudio() ? 0.0 : Audio_GetTrackPos(id);
}
