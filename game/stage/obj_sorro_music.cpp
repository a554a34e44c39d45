// obj_sorro_music: the boss track for the fight up to the stage-clear bonus. While the first
// obj_bullet_basic shows spr_bullet_fidget it plays the track's second version from the main
// track's position and holds the main track muted at gain 0.01 (still running), switching back
// when such bullets are gone. Told to fade, it lowers its volume for 100 steps and removes itself.
#include "stage/Boss_Music.h"

#include "audio/Audio_Builtins.h"

using namespace game;

namespace {

// The main track's gain while the second version plays: muted but told apart from a volume.
constexpr double kMutedGain = 0.01;

bool SecondVersionWanted(CInstance* self, CInstance* other) {
    if (!Above(Builtin(self, other, CallSlot::instance_number, kObject_obj_bullet_basic), 0)) return false;
    const Local first = Builtin(self, other, CallSlot::instance_find, kObject_obj_bullet_basic, 0);
    return Equals(ScopeVariable(RValue_TruncateInt32(first.real()), "sprite_index"), kSprite_spr_bullet_fidget);
}

void SwitchVersion(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_bgSwitch, SecondVersionWanted(self, other) ? 1 : 0);
    const Local volume = Value(Self(self, kSelf_volume));
    if (Equals(Self(self, kSelf_bgSwitch), 1)) {
        if (Equals(Self(self, kSelf_bg2), 0)) {
            SetSelf(self, kSelf_bg2, Builtin(self, other, CallSlot::audio_play_sound, kSound_mus_bass, 20, 1));
            BossMusic_Gain(self, other, Self(self, kSelf_bg2), volume);
            const double position =
                Direct_audio_sound_get_track_position(RValue_TruncateInt32(SelfNumber(self, kSelf_bg)));
            Direct_audio_sound_set_track_position(RValue_TruncateInt32(SelfNumber(self, kSelf_bg2)),
                                                  static_cast<float>(position));
        }
        BossMusic_Gain(self, other, Self(self, kSelf_bg), Local(kMutedGain));
        return;
    }
    if (!Equals(Self(self, kSelf_bg2), 0)) {
        Builtin(self, other, CallSlot::audio_stop_sound, Self(self, kSelf_bg2));
        SetSelf(self, kSelf_bg2, 0);
    }
    BossMusic_Gain(self, other, Self(self, kSelf_bg), volume);
}

} // namespace

void vtl_Object_obj_sorro_music_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_music_Create_0", 1);
    if (BossMusic_AlreadyPlaying(self, other, kObject_obj_sorro_music)) return;
    frame.SetLine(2);
    BossMusic_Start(self, other, Equals(Global(kGlobal_musicFlag), 1) ? kSound_mus_boss_alt : kSound_mus_prank, true);
    frame.SetLine(4);
    SetSelf(self, kSelf_bg2, 0);
    SetSelf(self, kSelf_bgSwitch, 0);
    SetSelf(self, kSelf_fade, 0);
    SetSelf(self, kSelf_pausable, 0);
}

void vtl_Object_obj_sorro_music_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_sorro_music_Step_0", 1);
    BossMusic_AimVolume(self);
    frame.SetLine(2);
    const Local volume = Value(Self(self, kSelf_volume));
    if (IsTrue(Builtin(self, other, CallSlot::audio_is_playing, Self(self, kSelf_bg))) &&
        !Equals(Builtin(self, other, CallSlot::audio_sound_get_gain, Self(self, kSelf_bg)), kMutedGain)) {
        BossMusic_Gain(self, other, Self(self, kSelf_bg), volume);
    }
    if (!Equals(Self(self, kSelf_bg2), 0)) BossMusic_Gain(self, other, Self(self, kSelf_bg2), volume);
    if (GamePaused()) return;
    frame.SetLine(4);
    if (BossMusic_Fade(self, other)) return;
    frame.SetLine(5);
    SwitchVersion(self, other);
}
