// The sound members of the resource family. A game on the new audio system answers the name and
// existence queries from its sound records and leaves the legacy members without effect; other
// games use the legacy sound table for all of them. Results start as the number 0.
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "audio/Audio_Main.h"
#include "audio/Audio_Sound.h"
#include "audio/Sound_Legacy.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"

#include <string>

namespace {

bool NewAudio() {
    return Audio_IsAvailable();
}

BUILTIN_ROUTINE(F_SoundName) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    RValue_SetString(result, (NewAudio() ? Audio_GetName(index) : Sound_GetName(index)).c_str());
}

BUILTIN_ROUTINE(F_SoundExists) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, (NewAudio() ? Audio_Exists(index) : Sound_Exists(index)) ? 1.0 : 0.0);
}

// The legacy table in both modes.
BUILTIN_ROUTINE(F_SoundGetKind) {
    const CSound* sound = Sound_Get(DrawArgs(argc, args).Int(0));
    RValue_SetReal(result, sound != nullptr ? sound->kind : -1);
}

BUILTIN_ROUTINE(F_SoundGetPreload) {
    const CSound* sound = Sound_Get(DrawArgs(argc, args).Int(0));
    RValue_SetReal(result, sound != nullptr && sound->preload ? 1 : 0);
}

template <bool Restore>
BUILTIN_ROUTINE(F_SoundDiscardOrRestore) {
    RValue_SetReal(result, 0.0);
    if (NewAudio()) return;
    CSound* sound = Sound_Get(DrawArgs(argc, args).Int(0));
    if (sound == nullptr) return;
    if (Restore)
        sound->Load();
    else
        sound->Discard();
}

// (file, kind, preload).
BUILTIN_ROUTINE(F_SoundAdd) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    if (!NewAudio()) result.real = Sound_Add(a.Text(0), a.Int(1), a.Bool(2));
}

// (sound, file, kind, preload).
BUILTIN_ROUTINE(F_SoundReplace) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    if (NewAudio() || !Sound_Exists(a.Int(0))) return;
    result.real = Sound_Replace(a.Int(0), a.Text(1), a.Int(2), a.Bool(3)) ? 1 : 0;
}

BUILTIN_ROUTINE(F_SoundDelete) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, 0.0);
    if (NewAudio()) return;
    if (!Sound_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing sound.", false);
        return;
    }
    result.real = Sound_Delete(index) ? 1 : 0;
}

const BuiltinImpl kResourceSoundBuiltins[] = {
    {"sound_name", F_SoundName},
    {"sound_exists", F_SoundExists},
    {"sound_get_name", F_SoundName},
    {"sound_get_kind", F_SoundGetKind},
    {"sound_get_preload", F_SoundGetPreload},
    {"sound_discard", F_SoundDiscardOrRestore<false>},
    {"sound_restore", F_SoundDiscardOrRestore<true>},
    {"sound_add", F_SoundAdd},
    {"sound_replace", F_SoundReplace},
    {"sound_delete", F_SoundDelete},
    {"audio_delete", F_SoundDelete},
};

} // namespace

BuiltinImplList ResourceSound_Builtins() {
    return MakeBuiltinImplList(kResourceSoundBuiltins);
}
