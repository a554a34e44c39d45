// The game's sprites, by index (0-165). Indices the code names are kept; the bullet sprites
// 19-44 in particular are compared with literal numbers. A bullet sprite's frame k is bullet
// colour k (the ten colours of bc_transform); the laser has sixteen. Indices nothing names hold
// 1 x 1 placeholders "spr_unused_<n>", so the table is complete.
#include "Art.h"
#include "Assets.h"

#include <algorithm>

namespace barrage {

using gamebuild::BoxMode;
using gamebuild::SpriteAsset;
using namespace art;

namespace {

// Bullets: centred, ten colours, a box around their opaque pixels.
SpriteAsset BulletSprite(int index, const char* name, int size, gamebuild::PaintFunction paint) {
    return {.index = index,
            .name = name,
            .width = size,
            .height = size,
            .origin_x = size / 2,
            .origin_y = size / 2,
            .frames = 10,
            .paint = paint};
}

// The sprites of the table below, with every free index filled by a placeholder.
std::vector<SpriteAsset> WithPlaceholders(std::vector<SpriteAsset> named) {
    std::sort(named.begin(), named.end(), [](const SpriteAsset& a, const SpriteAsset& b) { return a.index < b.index; });
    std::vector<SpriteAsset> all;
    for (SpriteAsset& sprite : named) {
        while (static_cast<int>(all.size()) < sprite.index) {
            const int index = static_cast<int>(all.size());
            all.push_back({.index = index, .name = "spr_unused_" + std::to_string(index)});
        }
        all.push_back(std::move(sprite));
    }
    return all;
}

} // namespace

std::vector<SpriteAsset> Sprites() {
    // clang-format off
    return WithPlaceholders({
        // The main character (0-18 but 5): hitbox, body, graze box, shields, shots, bombs.
        {.index = 0, .name = "spr_velka_hitbox", .width = 8, .height = 8, .origin_x = 4, .origin_y = 4,
         .box = BoxMode::Manual, .box_left = 2, .box_top = 2, .box_right = 5, .box_bottom = 5, .precise = true,
         .paint = VelkaHitbox, .mask = VelkaHitboxMask},
        {.index = 1, .name = "spr_velka_idle", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24, .frames = 5,
         .paint = VelkaIdle},
        {.index = 2, .name = "spr_velka_lstart", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24,
         .paint = VelkaLeanStartLeft},
        {.index = 3, .name = "spr_velka_rstart", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24,
         .paint = VelkaLeanStartRight},
        {.index = 4, .name = "spr_velka_lloop", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24, .frames = 2,
         .paint = VelkaLeanLoopLeft},
        {.index = 5, .name = "spr_velka_orb", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8, .frames = 4,
         .paint = VelkaOrb},
        {.index = 6, .name = "spr_velka_rloop", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24, .frames = 2,
         .paint = VelkaLeanLoopRight},
        {.index = 7, .name = "spr_velka_graze", .width = 48, .height = 48, .origin_x = 24, .origin_y = 24,
         .box = BoxMode::Full, .paint = GrazeRing},
        {.index = 8, .name = "spr_velka_iframe", .width = 48, .height = 48, .origin_x = 24, .origin_y = 24,
         .box = BoxMode::Full, .paint = ShieldBubble},
        {.index = 9, .name = "spr_velka_shot", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8, .frames = 8,
         .box = BoxMode::Manual, .box_left = 1, .box_top = 1, .box_right = 14, .box_bottom = 14, .paint = ShotCard},
        {.index = 10, .name = "spr_velka_shotA", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8,
         .box = BoxMode::Manual, .box_left = 1, .box_top = 0, .box_right = 15, .box_bottom = 15, .paint = ShotOrb},
        {.index = 11, .name = "spr_velka_shot2", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8,
         .box = BoxMode::Manual, .box_left = 2, .box_top = 1, .box_right = 13, .box_bottom = 14, .paint = ShotArrow},
        {.index = 12, .name = "spr_velka_bombA", .width = 32, .height = 32, .origin_x = 16, .origin_y = 16,
         .box = BoxMode::Manual, .box_left = 0, .box_top = 4, .box_right = 31, .box_bottom = 27, .paint = BombBurst},
        {.index = 13, .name = "spr_velka_homing", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8,
         .box = BoxMode::Manual, .box_left = 1, .box_top = 3, .box_right = 14, .box_bottom = 12, .paint = ShotHoming},
        {.index = 14, .name = "spr_velka_shotC", .width = 64, .height = 10, .origin_x = 57, .origin_y = 5, .frames = 2,
         .box = BoxMode::Manual, .box_left = 8, .box_top = 0, .box_right = 63, .box_bottom = 9, .paint = ShotBuster},
        {.index = 15, .name = "spr_velka_bombB", .width = 96, .height = 96, .origin_x = 48, .origin_y = 48,
         .frames = 3, .box = BoxMode::Full, .paint = BombOrbs},
        {.index = 16, .name = "spr_velka_needle", .width = 64, .height = 9, .origin_x = 0, .origin_y = 4,
         .box = BoxMode::Manual, .box_left = 0, .box_top = 1, .box_right = 63, .box_bottom = 7, .paint = ShotNeedle},
        {.index = 17, .name = "spr_velka_laser", .width = 56, .height = 7, .origin_x = 0, .origin_y = 3,
         .box = BoxMode::Full, .paint = ShotLaser},
        {.index = 18, .name = "spr_velka_treasure", .width = 200, .height = 200, .origin_x = 100, .origin_y = 100,
         .box = BoxMode::Manual, .box_left = 36, .box_top = 36, .box_right = 164, .box_bottom = 164, .precise = true,
         .paint = Treasure, .mask = TreasureMask},

        // Enemy bullets (19-44): indices compared by the code.
        {.index = 19, .name = "spr_bullet_laser", .width = 16, .height = 16, .origin_x = 0, .origin_y = 8,
         .frames = 16, .paint = BulletLaser},
        BulletSprite(20, "spr_bullet_dot", 16, Bullet<BulletShape::Dot>),
        BulletSprite(21, "spr_bullet_arrowhead", 16, Bullet<BulletShape::Arrowhead>),
        BulletSprite(22, "spr_bullet_ball", 16, Bullet<BulletShape::Ball>),
        BulletSprite(23, "spr_bullet_sorro", 16, Bullet<BulletShape::Sorro>),
        {.index = 24, .name = "spr_sorro_spark", .width = 24, .height = 24, .origin_x = 12, .origin_y = 12,
         .box = BoxMode::Manual, .box_left = 6, .box_top = 6, .box_right = 17, .box_bottom = 17, .precise = true,
         .paint = SorroSpark, .mask = SorroSparkMask},
        BulletSprite(25, "spr_bullet_pellet", 16, Bullet<BulletShape::Pellet>),
        BulletSprite(26, "spr_bullet_kunai", 16, Bullet<BulletShape::Kunai>),
        BulletSprite(27, "spr_bullet_crystal", 16, Bullet<BulletShape::Crystal>),
        BulletSprite(28, "spr_bullet_amulet", 16, Bullet<BulletShape::Amulet>),
        BulletSprite(29, "spr_bullet_darkpellet", 16, Bullet<BulletShape::DarkPellet>),
        BulletSprite(30, "spr_bullet_star", 16, Bullet<BulletShape::Star>),
        BulletSprite(31, "spr_bullet_drop", 16, Bullet<BulletShape::Drop>),
        BulletSprite(32, "spr_bullet_bullet", 16, Bullet<BulletShape::Bullet>),
        BulletSprite(33, "spr_bullet_ringball", 16, Bullet<BulletShape::RingBall>),
        BulletSprite(34, "spr_bullet_bigball", 24, Bullet<BulletShape::BigBall>),
        BulletSprite(35, "spr_bullet_fidget", 24, Bullet<BulletShape::Fidget>),
        BulletSprite(36, "spr_bullet_glowy", 16, Bullet<BulletShape::Glowy>),
        BulletSprite(37, "spr_bullet_bigstar", 24, Bullet<BulletShape::BigStar>),
        BulletSprite(38, "spr_bullet_bfly", 16, Bullet<BulletShape::Butterfly>),
        BulletSprite(39, "spr_bullet_knife", 16, Bullet<BulletShape::Knife>),
        BulletSprite(40, "spr_bullet_bigpel", 16, Bullet<BulletShape::BigPellet>),
        BulletSprite(41, "spr_bullet_bubble", 32, Bullet<BulletShape::Bubble>),
        BulletSprite(42, "spr_bullet_curvy", 16, Bullet<BulletShape::Curvy>),
        BulletSprite(43, "spr_bullet_arrow", 16, Bullet<BulletShape::Arrow>),
        BulletSprite(44, "spr_bullet_thinpellet", 16, Bullet<BulletShape::ThinPellet>),

        // HUD (45-54): the frame's opaque border is a wall, so its mask is per pixel.
        {.index = 45, .name = "spr_hud", .width = 640, .height = 480, .precise = true, .paint = Hud},
        {.index = 46, .name = "spr_hud_bomb", .width = 16, .height = 16, .box = BoxMode::Full, .paint = HudBomb},
        {.index = 47, .name = "spr_hud_bomb_empty", .width = 16, .height = 16, .box = BoxMode::Full,
         .paint = HudBombEmpty},
        {.index = 48, .name = "spr_hud_bomb_part", .width = 16, .height = 16, .box = BoxMode::Full,
         .paint = HudBombPart},
        {.index = 49, .name = "spr_hud_bossHP_spell", .width = 1, .height = 8, .box = BoxMode::Full,
         .paint = HudBossBarSpell},
        {.index = 50, .name = "spr_hud_bossHP", .width = 1, .height = 8, .box = BoxMode::Full, .paint = HudBossBar},
        {.index = 51, .name = "spr_hud_bosslife", .width = 8, .height = 8, .box = BoxMode::Full, .paint = HudBossLife},
        {.index = 52, .name = "spr_hud_life_empty", .width = 16, .height = 16, .box = BoxMode::Full,
         .paint = HudLifeEmpty},
        {.index = 53, .name = "spr_hud_life_part", .width = 16, .height = 16, .box = BoxMode::Full,
         .paint = HudLifePart},
        {.index = 54, .name = "spr_hud_life", .width = 16, .height = 16, .box = BoxMode::Full, .paint = HudLife},
        {.index = 55, .name = "spr_red_box", .width = 640, .height = 480, .box = BoxMode::Full, .paint = RedFlash},
        {.index = 57, .name = "spr_stage_clear", .width = 430, .height = 54, .origin_x = 215, .origin_y = 27,
         .paint = StageClear},
        {.index = 58, .name = "spr_all_clear", .width = 430, .height = 54, .origin_x = 215, .origin_y = 27,
         .paint = AllClear},
        {.index = 59, .name = "spr_boss_marker", .width = 80, .height = 32, .origin_x = 40, .origin_y = 0,
         .box = BoxMode::Full, .paint = BossMarker},

        // Items (60-67) and particle sprites (68-71).
        {.index = 60, .name = "spr_item_point", .width = 12, .height = 12, .origin_x = 6, .origin_y = 6,
         .paint = ItemPoint},
        {.index = 61, .name = "spr_item_power", .width = 12, .height = 12, .origin_x = 6, .origin_y = 6,
         .paint = ItemPower},
        {.index = 62, .name = "spr_item_cancel", .width = 14, .height = 14, .origin_x = 7, .origin_y = 7,
         .paint = ItemCancel},
        {.index = 63, .name = "spr_item_valueinc", .width = 6, .height = 6, .origin_x = 3, .origin_y = 3,
         .paint = ItemValue},
        {.index = 64, .name = "spr_bomb_piece", .width = 32, .height = 32, .origin_x = 16, .origin_y = 16,
         .paint = ItemBombPiece},
        {.index = 65, .name = "spr_item_bomb", .width = 32, .height = 32, .origin_x = 16, .origin_y = 16,
         .paint = ItemBomb},
        {.index = 66, .name = "spr_item_1up", .width = 32, .height = 32, .origin_x = 16, .origin_y = 16,
         .paint = ItemLife},
        {.index = 67, .name = "spr_life_piece", .width = 40, .height = 40, .origin_x = 20, .origin_y = 20,
         .paint = ItemLifePiece},
        {.index = 68, .name = "spr_effect_ofuda", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8, .frames = 4,
         .paint = EffectOfuda},
        {.index = 69, .name = "spr_graze_tick", .width = 8, .height = 8, .origin_x = 4, .origin_y = 4, .frames = 4,
         .paint = EffectGrazeTick},
        {.index = 70, .name = "spr_effect_star", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8,
         .paint = EffectStar},
        {.index = 71, .name = "spr_effect_leaf", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8, .frames = 4,
         .paint = EffectLeaf},

        // Field border, menus and titles.
        {.index = 72, .name = "spr_border", .width = 32, .height = 32, .box = BoxMode::Full, .paint = Border},
        {.index = 78, .name = "spr_pause_thing", .width = 160, .height = 160, .origin_x = 80, .origin_y = 80,
         .frames = 60, .paint = PauseOrnament},
        {.index = 81, .name = "spr_whitescreen", .width = 640, .height = 480, .box = BoxMode::Full,
         .paint = WhiteScreen},
        {.index = 82, .name = "spr_spellcard_text", .width = 160, .height = 32, .origin_x = 157, .origin_y = 26,
         .paint = SpellCardStrip},
        {.index = 84, .name = "spr_title_logo", .width = 360, .height = 96, .origin_x = 180, .origin_y = 48,
         .paint = TitleLogo},
        {.index = 86, .name = "spr_title_subtitle", .width = 320, .height = 24, .origin_x = 160, .origin_y = 12,
         .paint = TitleSubtitle},
        {.index = 87, .name = "spr_menu_replay", .width = 608, .height = 448, .paint = MenuReplayPanel},
        {.index = 88, .name = "spr_menu", .width = 240, .height = 320, .origin_x = 120, .origin_y = 160,
         .paint = MenuPanel},

        // The second player character (89-96).
        {.index = 89, .name = "spr_torvi_laser", .width = 16, .height = 16, .origin_x = 0, .origin_y = 8, .frames = 40,
         .paint = TorviBeam},
        {.index = 90, .name = "spr_torvi_shot", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8,
         .box = BoxMode::Manual, .box_left = 0, .box_top = 0, .box_right = 14, .box_bottom = 15, .paint = TorviShot},
        {.index = 91, .name = "spr_torvi_idle", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24, .frames = 5,
         .paint = TorviIdle},
        {.index = 92, .name = "spr_torvi_lstart", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24,
         .paint = TorviLeanStartLeft},
        {.index = 93, .name = "spr_torvi_rstart", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24,
         .paint = TorviLeanStartRight},
        {.index = 94, .name = "spr_torvi_left", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24, .frames = 2,
         .paint = TorviLeft},
        {.index = 95, .name = "spr_torvi_right", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24, .frames = 2,
         .paint = TorviRight},
        {.index = 96, .name = "spr_torvi_option", .width = 16, .height = 16, .origin_x = 8, .origin_y = 8,
         .paint = TorviOption},

        // The boss, its familiars and the stage's people.
        {.index = 101, .name = "spr_enemy_orb", .width = 32, .height = 32, .origin_x = 16, .origin_y = 16,
         .precise = true, .paint = EnemyOrb},
        {.index = 103, .name = "spr_enemy_pello", .width = 48, .height = 64, .origin_x = 24, .origin_y = 32,
         .frames = 4, .paint = BossResting},
        {.index = 105, .name = "spr_enemy_sorro_charge", .width = 48, .height = 64, .origin_x = 24, .origin_y = 32,
         .paint = BossCharging},
        {.index = 106, .name = "spr_enemy_sorro_move", .width = 48, .height = 64, .origin_x = 24, .origin_y = 32,
         .frames = 4, .paint = BossMoving},
        {.index = 117, .name = "spr_dialog_box", .width = 640, .height = 280, .paint = DialogBox},
        {.index = 129, .name = "spr_portrait_velka", .width = 318, .height = 445, .frames = 7, .paint = PortraitVelka},
        {.index = 130, .name = "spr_portrait_sorro", .width = 281, .height = 480, .origin_x = 281, .origin_y = 0,
         .paint = PortraitSorro},
        {.index = 131, .name = "spr_cutin_sorro", .width = 512, .height = 572, .origin_x = 256, .origin_y = 286,
         .paint = CutInSorro},
        {.index = 132, .name = "spr_loading", .width = 640, .height = 480, .box = BoxMode::Full,
         .paint = LoadingPicture},
        {.index = 133, .name = "spr_loading_logo", .width = 360, .height = 180, .origin_x = 180, .origin_y = 90,
         .paint = LoadingLogo},

        // Spell-card name images (157-163) and the moon familiar (165).
        {.index = 157, .name = "spell_nam1", .width = 148, .height = 20, .origin_x = 132, .origin_y = 18,
         .paint = SpellNameOf<1>},
        {.index = 158, .name = "spell_nam2", .width = 320, .height = 20, .origin_x = 318, .origin_y = 18,
         .paint = SpellNameOf<2>},
        {.index = 159, .name = "spell_nam3", .width = 320, .height = 20, .origin_x = 318, .origin_y = 18,
         .paint = SpellNameOf<3>},
        {.index = 160, .name = "spell_nam4", .width = 320, .height = 20, .origin_x = 318, .origin_y = 18,
         .paint = SpellNameOf<4>},
        {.index = 161, .name = "spell_nam5", .width = 350, .height = 20, .origin_x = 348, .origin_y = 18,
         .paint = SpellNameOf<5>},
        {.index = 162, .name = "spell_nam6", .width = 350, .height = 20, .origin_x = 348, .origin_y = 18,
         .paint = SpellNameOf<6>},
        {.index = 163, .name = "spell_nam7", .width = 350, .height = 20, .origin_x = 348, .origin_y = 18,
         .paint = SpellNameOf<7>},
        {.index = 165, .name = "spr_moon", .width = 107, .height = 107, .origin_x = 53, .origin_y = 53,
         .precise = true, .paint = Moon},
    });
    // clang-format on
}

std::vector<gamebuild::BackgroundAsset> Backgrounds() {
    return {
        {.index = 0, .name = "bg_unused_0"},
        {.index = 1, .name = "bg_unused_1"},
        // The 3D stage's walls and floor repeat it, so it has a texture page of its own.
        {.index = 2, .name = "bg_tex_test", .width = 256, .height = 256, .paint = StageTexture, .own_page = true},
    };
}

} // namespace barrage
