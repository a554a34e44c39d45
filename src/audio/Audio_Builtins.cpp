/*
 * Binds the audio script functions to the audio system. Each kAudioBuiltins entry pairs a script
 * name with a handler wrapped in Guarded, so under "-noaudio" no handler runs and the result keeps
 * whatever the caller put there. Handlers read arguments by position, call one audio routine and
 * write a number, a 0/1 flag or a string as the result. A handler given fewer arguments than it
 * reads does nothing, which also leaves the result untouched. Audio_Builtins hands out the table
 * in its written order, and the two Direct_ functions give the track-position calls the same guard
 * for code outside the table.
 */
#include "audio/Audio_Builtins.h"

#include "audio/Audio_BuiltinArgs.h"
#include "audio/Audio_Group.h"
#include "audio/Audio_Main.h"
#include "core/Console_Output.h"

namespace {

using namespace audio_builtins;

// ---- system ------------------------------------------------------------------------------

AUDIO_BUILTIN(F_AudioSystem) {
    (void)argc, (void)args;
    // Writes 1 when the audio system is available and 0 otherwise.
    SetNumber(result, Audio_IsAvailable() ? 1 : 0);
}
AUDIO_BUILTIN(F_AudioChannelNum) {
    (void)result;
    if (argc >= 1) Audio_SetChannelCount(I(args, 0));
}
AUDIO_BUILTIN(F_AudioMasterGain) {
    (void)result;
    // The one-argument form sets the gain of listener 0, while audio_set_master_gain takes the
    // listener as its first argument.
    if (argc >= 1) Audio_SetMasterGain(0, D(args, 0));
}
AUDIO_BUILTIN(F_AudioSetMasterGain) {
    (void)result;
    if (argc >= 2) Audio_SetMasterGain(I(args, 0), D(args, 1));
}
// With no argument, the result stays as the caller left it.
AUDIO_BUILTIN(F_AudioGetMasterGain) {
    if (argc >= 1) SetNumber(result, Audio_GetMasterGain(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioDebug) {
    // Any positive argument turns debugging on, and 0 or a negative value turns it off. The result
    // is 0 every time, even when no argument is given.
    if (argc >= 1) Audio_SetDebug(I(args, 0) > 0);
    SetNumber(result, 0);
}

// ---- sounds ------------------------------------------------------------------------------

AUDIO_BUILTIN(F_AudioExists) {
    // SetBool writes 1 or 0 as a real number.
    if (argc >= 1) SetBool(result, Audio_Exists(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioGetType) {
    if (argc >= 1) SetNumber(result, Audio_GetType(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundLength) {
    if (argc >= 1) SetNumber(result, Audio_GetLength(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioGetName) {
    // The name is written as a string result.
    if (argc >= 1) RValue_SetString(result, Audio_GetName(I(args, 0)).c_str());
}

// ---- voices ------------------------------------------------------------------------------

AUDIO_BUILTIN(F_AudioPlaySound) {
    // Reads three arguments: an integer, a real narrowed to float, and an integer.
    if (argc >= 3) SetNumber(result, Audio_PlaySimpleSound(I(args, 0), static_cast<float>(D(args, 1)), I(args, 2)));
}
AUDIO_BUILTIN(F_AudioPlaySoundAt) {
    // All nine arguments are required; with eight the call is skipped rather than defaulting the
    // last one.
    if (argc >= 9)
        SetNumber(result, Audio_PlaySoundAt(I(args, 0), D(args, 1), D(args, 2), D(args, 3), D(args, 4), D(args, 5),
                                            D(args, 6), I(args, 7), D(args, 8)));
}
AUDIO_BUILTIN(F_AudioPlaySoundOn) {
    // Reads four arguments, the last as a real.
    if (argc >= 4) SetNumber(result, Audio_PlaySound(I(args, 0), I(args, 1), I(args, 2), D(args, 3)));
}
AUDIO_BUILTIN(F_AudioStopSound) {
    (void)result;
    if (argc >= 1) Audio_Stop(I(args, 0));
}
AUDIO_BUILTIN(F_AudioStopAll) {
    (void)result, (void)argc, (void)args;
    Audio_StopAll(false);
}
AUDIO_BUILTIN(F_AudioPauseSound) {
    (void)result;
    if (argc >= 1) Audio_Pause(I(args, 0));
}
AUDIO_BUILTIN(F_AudioResumeSound) {
    (void)result;
    if (argc >= 1) Audio_Resume(I(args, 0));
}
AUDIO_BUILTIN(F_AudioPauseAll) {
    (void)result, (void)argc, (void)args;
    Audio_PauseAll();
}
AUDIO_BUILTIN(F_AudioResumeAll) {
    (void)result, (void)argc, (void)args;
    Audio_ResumeAll();
}
AUDIO_BUILTIN(F_AudioIsPlaying) {
    if (argc >= 1) SetBool(result, Audio_IsPlaying(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioIsPaused) {
    if (argc >= 1) SetBool(result, Audio_IsPaused(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundGain) {
    (void)result;
    // Needs three arguments; the gain is read as a float and the outer two as integers.
    if (argc >= 3) Audio_SetGain(I(args, 0), F(args, 1), I(args, 2));
}
AUDIO_BUILTIN(F_AudioSoundGetGain) {
    if (argc >= 1) SetNumber(result, Audio_GetGain(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundPitch) {
    (void)result;
    if (argc >= 2) Audio_SetPitch(I(args, 0), F(args, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetPitch) {
    if (argc >= 1) SetNumber(result, Audio_GetPitch(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundSetTrackPosition) {
    (void)result;
    // Goes through the Direct_ routine, which repeats the -noaudio check already made by Guarded.
    if (argc >= 2) Direct_audio_sound_set_track_position(I(args, 0), F(args, 1));
}
AUDIO_BUILTIN(F_AudioSoundGetTrackPosition) {
    if (argc >= 1) SetNumber(result, Direct_audio_sound_get_track_position(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundGetListenerMask) {
    if (argc >= 1) SetNumber(result, Audio_GetSoundListenerMask(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioSoundSetListenerMask) {
    (void)result;
    // The mask is read with the unsigned getter instead of I.
    if (argc >= 2) Audio_SetSoundListenerMask(I(args, 0), ZOGetUint32(args, 1));
}

// The music built-ins of the first audio system only say that they are gone.
template <const char* Line>
void Deprecated(RValue&, CInstance*, CInstance*, int, RValue*) {
    // Each instantiation prints the line given by its char-array template argument and never
    // writes the result.
    g_DebugConsole->Output("%s", Line);
}
// Namespace-scope constant arrays, so each can serve as a template argument of Deprecated.
constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";
// Unlike the other music built-ins, this one also writes 0 as the result.
AUDIO_BUILTIN(F_AudioMusicIsPlaying) {
    (void)argc, (void)args;
    g_DebugConsole->Output("audio_music_is_playing :: deprecated function\n");
    SetNumber(result, 0);
}

// ---- emitters and listener ---------------------------------------------------------------

AUDIO_BUILTIN(F_AudioEmitterCreate) {
    (void)argc, (void)args;
    // Writes whatever id Audio_EmitterCreate returns.
    SetNumber(result, Audio_EmitterCreate());
}
AUDIO_BUILTIN(F_AudioEmitterFree) {
    (void)result;
    if (argc >= 1) Audio_EmitterFree(I(args, 0));
}
AUDIO_BUILTIN(F_AudioEmitterExists) {
    if (argc >= 1) SetBool(result, Audio_EmitterExists(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioEmitterPosition) {
    (void)result;
    if (argc >= 4) Audio_EmitterSetPosition(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
AUDIO_BUILTIN(F_AudioEmitterVelocity) {
    (void)result;
    if (argc >= 4) Audio_EmitterSetVelocity(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
AUDIO_BUILTIN(F_AudioEmitterFalloff) {
    (void)result;
    if (argc >= 4) Audio_EmitterSetFalloff(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
AUDIO_BUILTIN(F_AudioEmitterGain) {
    (void)result;
    if (argc >= 2) Audio_EmitterSetGain(I(args, 0), D(args, 1));
}
AUDIO_BUILTIN(F_AudioEmitterPitch) {
    (void)result;
    if (argc >= 2) Audio_EmitterSetPitch(I(args, 0), D(args, 1));
}
AUDIO_BUILTIN(F_AudioEmitterGetGain) {
    if (argc >= 1) SetNumber(result, Audio_EmitterGetGain(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioEmitterGetPitch) {
    if (argc >= 1) SetNumber(result, Audio_EmitterGetPitch(I(args, 0)));
}

// audio_emitter_get_x .. _vz: one component of the position or the velocity.
template <bool Velocity, int Component>
void EmitterComponent(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // With no argument, the result stays untouched.
    if (argc < 1) return;
    // The getter fills all three slots and Component picks one; for example, audio_emitter_get_vy
    // uses Velocity true and Component 1.
    float values[3];
    if (Velocity) Audio_EmitterGetVelocity(I(args, 0), values);
    else Audio_EmitterGetPosition(I(args, 0), values);
    SetNumber(result, values[Component]);
}

AUDIO_BUILTIN(F_AudioEmitterGetListenerMask) {
    if (argc >= 1) SetNumber(result, Audio_GetEmitterListenerMask(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioEmitterSetListenerMask) {
    (void)result;
    if (argc >= 2) Audio_SetEmitterListenerMask(I(args, 0), ZOGetUint32(args, 1));
}
AUDIO_BUILTIN(F_AudioFalloffSetModel) {
    (void)result;
    if (argc >= 1) Audio_SetFalloffModel(I(args, 0));
}
AUDIO_BUILTIN(F_AudioListenerPosition) {
    (void)result;
    // Acts on listener 0 only, which is why this takes three arguments while
    // audio_listener_set_position takes four with the listener first.
    if (argc >= 3) Audio_ListenerSetPosition(0, D(args, 0), D(args, 1), D(args, 2));
}
AUDIO_BUILTIN(F_AudioListenerVelocity) {
    (void)result;
    if (argc >= 3) Audio_ListenerSetVelocity(0, D(args, 0), D(args, 1), D(args, 2));
}
AUDIO_BUILTIN(F_AudioListenerOrientation) {
    (void)result;
    // Six numbers for listener 0; the set_ form reads seven, with the listener index first.
    if (argc >= 6)
        Audio_ListenerSetOrientation(0, D(args, 0), D(args, 1), D(args, 2), D(args, 3), D(args, 4), D(args, 5));
}
AUDIO_BUILTIN(F_AudioListenerSetPosition) {
    (void)result;
    if (argc >= 4) Audio_ListenerSetPosition(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
AUDIO_BUILTIN(F_AudioListenerSetVelocity) {
    (void)result;
    if (argc >= 4) Audio_ListenerSetVelocity(I(args, 0), D(args, 1), D(args, 2), D(args, 3));
}
AUDIO_BUILTIN(F_AudioListenerSetOrientation) {
    (void)result;
    if (argc >= 7)
        Audio_ListenerSetOrientation(I(args, 0), D(args, 1), D(args, 2), D(args, 3), D(args, 4), D(args, 5),
                                     D(args, 6));
}
AUDIO_BUILTIN(F_AudioListenerGetData) {
    if (argc >= 1) SetNumber(result, Audio_ListenerGetData(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioGetListenerMask) {
    (void)argc, (void)args;
    SetNumber(result, Audio_GetListenerMask());
}
AUDIO_BUILTIN(F_AudioSetListenerMask) {
    (void)result;
    if (argc >= 1) Audio_SetListenerMask(ZOGetUint32(args, 0));
}
AUDIO_BUILTIN(F_AudioGetListenerInfo) {
    // With no argument it asks about listener 0, so this handler always writes a result.
    SetNumber(result, Audio_GetListenerInfo(argc >= 1 ? I(args, 0) : 0));
}
AUDIO_BUILTIN(F_AudioGetListenerCount) {
    (void)argc, (void)args;
    SetNumber(result, Audio_GetListenerCount());
}

// ---- audio groups ------------------------------------------------------------------------

AUDIO_BUILTIN(F_AudioGroupLoad) {
    // Load and unload write their returned success as 1 or 0.
    if (argc >= 1) SetBool(result, AudioGroups_Load(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupUnload) {
    if (argc >= 1) SetBool(result, AudioGroups_Unload(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupIsLoaded) {
    if (argc >= 1) SetBool(result, AudioGroups_IsLoaded(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupLoadProgress) {
    if (argc >= 1) SetNumber(result, AudioGroups_GetProgress(I(args, 0)));
}
AUDIO_BUILTIN(F_AudioGroupName) {
    // The group's name is written as a string result.
    if (argc >= 1) RValue_SetString(result, AudioGroups_GetName(I(args, 0)).c_str());
}
AUDIO_BUILTIN(F_AudioGroupStopAll) {
    (void)result;
    if (argc >= 1) Audio_GroupStopAll(I(args, 0));
}
AUDIO_BUILTIN(F_AudioGroupSetGain) {
    (void)result;
    // Needs three arguments; the gain is read as a float between two integers.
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

// Builds the list from kAudioBuiltins, so registration follows the array's order.
BuiltinImplList Audio_Builtins() {
    return MakeBuiltinImplList(kAudioBuiltins);
}

// The -noaudio check here covers callers outside the built-in table, which Guarded does not wrap.
void Direct_audio_sound_set_track_position(int32_t id, float seconds) {
    if (!Audio_NoAudio()) Audio_SetTrackPosition(id, seconds);
}

// Under -noaudio, the track position reads as 0.
double Direct_audio_sound_get_track_position(int32_t id) {
    return Audio_NoAudio() ? 0.0 : Audio_GetTrackPos(id);
}
