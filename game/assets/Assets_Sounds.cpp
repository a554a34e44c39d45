// The game's sounds (0-40) and audio groups (0-9). Sounds 0-34 are effects (WAV), 35-40 music
// (streamed Ogg files beside the executable). Group 1 "SFX" holds the effects 0-33, whose data is
// audiogroup1.dat; sfx_thunder and the music stay in the default group. Groups 2-9 hold nothing.
#include "Assets.h"
#include "Sounds.h"

namespace barrage {

using gamebuild::SoundAsset;
using gamebuild::SoundKind;
using namespace sound;

std::vector<std::string> AudioGroups() {
    return {"audiogroup_default", "SFX",   "Stage1", "Stage2", "Stage3", "Stage4", "Stage5", "StageEx",
            "StageBonus",         "Ending"};
}

namespace {

SoundAsset Effect(int index, const char* name, gamebuild::SynthFunction synth, int group = 1) {
    return {.index = index, .name = name, .kind = SoundKind::Effect, .group = group, .synth = synth};
}

SoundAsset Music(int index, const char* name, gamebuild::SynthFunction synth) {
    return {.index = index, .name = name, .kind = SoundKind::Music, .group = 0, .synth = synth};
}

} // namespace

std::vector<SoundAsset> Sounds() {
    return {
        Effect(0, "sfx_bomb", Bomb),
        Effect(1, "sfx_bombget", BombGet),
        Effect(2, "sfx_bonus_bomb", BonusBomb),
        Effect(3, "sfx_bonus_life", BonusLife),
        Effect(4, "sfx_charge", Charge),
        Effect(5, "sfx_unused_5", Silence),
        Effect(6, "sfx_explosion", Explosion),
        Effect(7, "sfx_enemy_explosion", EnemyExplosion),
        Effect(8, "sfx_extend", Extend),
        Effect(9, "sfx_graze", Graze),
        Effect(10, "sfx_hit", Hit),
        Effect(11, "sfx_hit_lowHP", HitLowHealth),
        Effect(12, "sfx_item_collect", ItemCollect),
        Effect(13, "sfx_unused_13", Silence),
        Effect(14, "sfx_menu_scroll", MenuScroll),
        Effect(15, "sfx_unused_15", Silence),
        Effect(16, "sfx_pause", Pause),
        Effect(17, "sfx_pichun", PlayerHit),
        Effect(18, "sfx_plink", Plink),
        Effect(19, "sfx_unused_19", Silence),
        Effect(20, "sfx_select", Select),
        Effect(21, "sfx_shoot", Shoot),
        Effect(22, "sfx_shot_big", ShotBig),
        Effect(23, "sfx_shot_huge", ShotHuge),
        Effect(24, "sfx_shot_laser", ShotLaser),
        Effect(25, "sfx_shot_special", ShotSpecial),
        Effect(26, "sfx_shot_standard", ShotStandard),
        Effect(27, "sfx_spellcard", SpellCard),
        Effect(28, "sfx_halvi_slash", Slash),
        Effect(29, "sfx_tovel", Bell),
        Effect(30, "sfx_timeout", Timeout),
        Effect(31, "sfx_timer1", TimerTick),
        Effect(32, "sfx_timer2", TimerTickHigh),
        Effect(33, "sfx_weird", Weird),
        // The one effect in the default group: its WAV is the game file's own audio data.
        Effect(34, "sfx_thunder", Thunder, 0),
        Music(35, "mus_menu", MenuTheme),
        Music(36, "mus_prank", BossTheme),
        Music(37, "mus_unused_37", SpareTheme),
        Music(38, "mus_boss_alt", BossThemeAlternative),
        Music(39, "mus_bass", BossThemeBass),
        Music(40, "mus_last", LastSpellTheme),
    };
}

} // namespace barrage
