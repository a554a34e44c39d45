// The legacy sound_* built-ins, the CD built-ins and MCI_command.
//
// A sound_* built-in does nothing while the new audio system is on or under "-noaudio" (the
// three 3D ones that only test "-noaudio" aside); otherwise it looks the legacy sound up,
// reporting a missing one as "Sound does not exist.", takes its slot (loading it into one when
// it has none) and calls the legacy path. Those whose operation has no effect on this platform
// still read their arguments and look the sound up. The CD built-ins and MCI_command are never
// switched off.
#include "audio/Audio_BuiltinArgs.h"
#include "audio/Audio_Builtins.h"
#include "audio/Audio_CD.h"
#include "audio/Sound_Legacy.h"
#include "core/Error_Runtime.h"

#include "core/Function_Table.h"

namespace {

using namespace audio_builtins;

bool Inert() {
    return Audio_IsAvailable() || Audio_NoAudio();
}

// The legacy sound of an index with its slot; null (reported) when there is none.
CSound* Lookup(int32_t index, int32_t* slot) {
    CSound* sound = Sound_Get(index);
    if (sound == nullptr) {
        Error_ReportRuntime("Sound does not exist.", false);
        return nullptr;
    }
    *slot = sound->GetSlot();
    return sound;
}

// sound_play and sound_stop read their argument before anything else.
template <bool Loop>
BUILTIN_ROUTINE(PlayLegacy) {
    if (argc < 1) return;
    const int32_t index = I(args, 0);
    if (Inert()) return;
    int32_t slot;
    CSound* sound = Lookup(index, &slot);
    if (sound == nullptr) return;
    Sound_Play(sound->fileName.c_str(), slot, Loop);
    Sound_SetVolume(slot, sound->volume, 1);
}

BUILTIN_ROUTINE(F_SoundStop) {
    if (argc < 1) return;
    const int32_t index = I(args, 0);
    if (Inert()) return;
    int32_t slot;
    if (CSound* sound = Lookup(index, &slot)) Sound_Stop(sound->fileName.c_str(), slot);
}

BUILTIN_ROUTINE(F_SoundStopAll) {
    if (!Inert()) Sound_StopAll();
}

BUILTIN_ROUTINE(F_SoundIsPlaying) {
    if (Inert() || argc < 1) return;
    CSound* sound = Sound_Get(I(args, 0));
    SetBool(result, sound != nullptr && Sound_IsPlaying(sound->fileName.c_str(), sound->GetSlot()));
}

BUILTIN_ROUTINE(F_SoundVolume) {
    if (Inert() || argc < 2) return;
    const int32_t index = I(args, 0);
    const double volume = D(args, 1);
    int32_t slot;
    CSound* sound = Lookup(index, &slot);
    if (sound == nullptr) return;
    sound->volume = volume;
    Sound_SetVolume(slot, volume, 1);
}

BUILTIN_ROUTINE(F_SoundFade) {
    if (Inert() || argc < 3) return;
    const int32_t index = I(args, 0);
    const double volume = D(args, 1);
    const int32_t time = I(args, 2);
    int32_t slot;
    if (Lookup(index, &slot) != nullptr) Sound_SetVolume(slot, volume, time);
}

BUILTIN_ROUTINE(F_SoundPan) {
    if (Inert() || argc < 2) return;
    const int32_t index = I(args, 0);
    const double pan = D(args, 1);
    int32_t slot;
    if (Lookup(index, &slot) != nullptr) Sound_SetPan(slot, pan);
}

BUILTIN_ROUTINE(F_SoundBackgroundTempo) {
    if (Inert() || argc < 1) return;
    Sound_SetBackgroundTempo(D(args, 0));
}

BUILTIN_ROUTINE(F_SoundGlobalVolume) {
    if (Inert() || argc < 1) return;
    Sound_SetGlobalVolume(F(args, 0));
}

BUILTIN_ROUTINE(F_SoundSetSearchDirectory) {
    if (Inert() || argc < 1) return;
    Sound_SetSearchDirectory(ZOGetString(args, 0));
}

BUILTIN_ROUTINE(F_SoundEffectSet) {
    if (Inert() || argc < 2) return;
    const int32_t index = I(args, 0);
    const int32_t effects = I(args, 1);
    int32_t slot;
    if (Lookup(index, &slot) != nullptr) Sound_SetEffect(slot, effects);
}

// A built-in of a sound and `Numbers` numbers whose operation has no effect here: it reads its
// arguments and looks the sound up. `NoAudioOnly` ones run with the new audio system too.
template <int Numbers, bool NoAudioOnly>
BUILTIN_ROUTINE(LookupOnly) {
    if ((NoAudioOnly ? Audio_NoAudio() : Inert()) || argc < 1 + Numbers) return;
    const int32_t index = I(args, 0);
    for (int i = 1; i <= Numbers; ++i) D(args, i);
    int32_t slot;
    Lookup(index, &slot);
}

// ---- CD and MCI --------------------------------------------------------------------------

template <void (*Operation)()>
BUILTIN_ROUTINE(CdAction) {
    Operation();
}
template <bool (*Query)()>
BUILTIN_ROUTINE(CdTest) {
    SetBool(result, Query());
}
template <int32_t (*Query)()>
BUILTIN_ROUTINE(CdNumber) {
    SetNumber(result, Query());
}
template <void (*Operation)(int32_t)>
BUILTIN_ROUTINE(CdWithNumber) {
    if (argc >= 1) Operation(I(args, 0));
}

BUILTIN_ROUTINE(F_CdTrackLength) {
    if (argc >= 1) SetNumber(result, CD_TrackLength(I(args, 0)));
}
BUILTIN_ROUTINE(F_CdPlay) {
    if (argc >= 2) CD_Play(I(args, 0), I(args, 1));
}
BUILTIN_ROUTINE(F_MciCommand) {
    const std::string reply = MCI_Command(argc >= 1 ? ZOGetString(args, 0) : "");
    RValue_SetString(result, reply.c_str());
}

const BuiltinImpl kSoundBuiltins[] = {
    {"sound_play", PlayLegacy<false>},
    {"sound_loop", PlayLegacy<true>},
    {"sound_stop", F_SoundStop},
    {"sound_stop_all", F_SoundStopAll},
    {"sound_isplaying", F_SoundIsPlaying},
    {"sound_volume", F_SoundVolume},
    {"sound_fade", F_SoundFade},
    {"sound_pan", F_SoundPan},
    {"sound_background_tempo", F_SoundBackgroundTempo},
    {"sound_global_volume", F_SoundGlobalVolume},
    {"sound_set_search_directory", F_SoundSetSearchDirectory},
    {"sound_effect_set", F_SoundEffectSet},
    {"sound_effect_chorus", LookupOnly<7, false>},
    {"sound_effect_compressor", LookupOnly<6, false>},
    {"sound_effect_echo", LookupOnly<5, false>},
    {"sound_effect_flanger", LookupOnly<7, false>},
    {"sound_effect_gargle", LookupOnly<2, false>},
    {"sound_effect_equalizer", LookupOnly<3, false>},
    {"sound_effect_reverb", LookupOnly<4, false>},
    {"sound_3d_set_sound_position", LookupOnly<3, false>},
    {"sound_3d_set_sound_velocity", LookupOnly<3, true>},
    {"sound_3d_set_sound_distance", LookupOnly<2, true>},
    {"sound_3d_set_sound_cone", LookupOnly<6, true>},
    {"cd_init", CdAction<CD_Init>},
    {"cd_present", CdTest<CD_Present>},
    {"cd_number", CdNumber<CD_TrackCount>},
    {"cd_playing", CdTest<CD_IsPlaying>},
    {"cd_paused", CdTest<CD_IsPaused>},
    {"cd_track", CdNumber<CD_CurrentTrack>},
    {"cd_length", CdNumber<CD_Length>},
    {"cd_track_length", F_CdTrackLength},
    {"cd_position", CdNumber<CD_Position>},
    {"cd_track_position", CdNumber<CD_TrackPosition>},
    {"cd_play", F_CdPlay},
    {"cd_stop", CdAction<CD_Stop>},
    {"cd_pause", CdAction<CD_Pause>},
    {"cd_resume", CdAction<CD_Resume>},
    {"cd_set_position", CdWithNumber<CD_SetPosition>},
    {"cd_set_track_position", CdWithNumber<CD_SetTrackPosition>},
    {"cd_open_door", CdAction<CD_OpenDoor>},
    {"cd_close_door", CdAction<CD_CloseDoor>},
    {"MCI_command", F_MciCommand},
};

} // namespace

BuiltinImplList Sound_Builtins() {
    return MakeBuiltinImplList(kSoundBuiltins);
}
