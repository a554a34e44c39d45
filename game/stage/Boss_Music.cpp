/*
 * Helpers for the boss-music objects, which keep their state in the instance's `timer`, `volume`,
 * `bg` and `fade`. The duplicate check removes a second instance before it can start a voice.
 * Start resets `timer`, stores the new voice in `bg` and sets its gain at once. AimVolume only
 * writes `volume`; the voice's gain changes only when BossMusic_Gain is handed that value.
 */
#include "stage/Boss_Music.h"

namespace game {

namespace {

constexpr double kPriority = 20;
constexpr double kStartShare = 0.9;
constexpr double kPausedShare = 0.25;
constexpr double kBossMusicFadeStep = 0.01;
constexpr double kFadeSteps = 100;

} // namespace

bool BossMusic_AlreadyPlaying(CInstance* self, CInstance* other, int32_t object) {
    // The count includes the new instance itself, so 2 means one other instance already exists.
    if (!AtLeast(Builtin(self, other, CallSlot::instance_number, object), 2)) return false;
    Builtin(self, other, CallSlot::instance_destroy);
    return true;
}

void BossMusic_Start(CInstance* self, CInstance* other, int32_t sound, bool loop) {
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_volume, Value(Global(kGlobal_vol_mus)) * Local(kStartShare));
    SetSelf(self, kSelf_bg, Builtin(self, other, CallSlot::audio_play_sound, sound, kPriority, loop ? 1 : 0));
    BossMusic_Gain(self, other, Self(self, kSelf_bg), Value(Self(self, kSelf_volume)));
}

void BossMusic_AimVolume(CInstance* self) {
    // Pause takes priority over fade: a pause during a fade resets the level to the quarter share,
    // and the fade then falls from there.
    if (GamePaused()) {
        SetSelf(self, kSelf_volume, Value(Global(kGlobal_vol_mus)) * Local(kPausedShare));
    } else if (Equals(Self(self, kSelf_fade), 1)) {
        SetSelf(self, kSelf_volume, Value(Self(self, kSelf_volume)) - Local(kBossMusicFadeStep));
    } else {
        SetSelf(self, kSelf_volume, Global(kGlobal_vol_mus));
    }
}

bool BossMusic_Fade(CInstance* self, CInstance* other) {
    if (!Equals(Self(self, kSelf_fade), 1)) return false;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    if (Equals(Self(self, kSelf_timer), kFadeSteps)) Builtin(self, other, CallSlot::instance_destroy);
    return true;
}

void BossMusic_Gain(CInstance* self, CInstance* other, const RValue& sound, const Local& gain) {
    Builtin(self, other, CallSlot::audio_sound_gain, sound, gain, 0);
}

} // namespace game
