// The game "Barrage" as a whole: its header settings and the tables of the other files.
#include "Assets.h"

namespace barrage {

std::vector<std::string> Scripts() {
    // Code entries 0-38, in this order; player_orb is script 11.
    return {
        "effect_create_enemy", "effect_create_explosion", "effect_delaycloud", "effect_delete",
        "effect_laser", "effect_player", "bc_transform", "draw_text_outline",
        "draw_text_outline_color", "stop_at_number", "player_shot_velkaA", "player_orb",
        "player_shot_velkaB", "player_shot_velkaC", "string_thousands", "bullet_collision_bomb",
        "bullet_collision_border", "bullet_collision_graze", "bullet_collision_player", "graze_step",
        "sfx_play", "getAngleToPlayer", "hypotenuse", "count_colliding",
        "replay_save", "CreateShotA1", "CreateShotA2", "CreateShotB1",
        "CreateShotB2", "CreateShotC1", "CreateShotC2", "CreateLooseLaserA1",
        "CreateStraightLaserA1", "DeleteShotAll", "createPoints", "checkExtends",
        "turn_smooth", "boss_move_random", "boss_move_player",
    };
}

std::vector<std::string> BuiltinCalls() {
    // The built-ins the compiled code calls through the call table, in slot order.
    return {};
}

}  // namespace barrage

namespace gamebuild {

GameDescription Game_Description() {
    GameDescription game;
    game.settings.game_name = "Barrage";
    game.settings.display_name = "Barrage";
    game.settings.width = 640;
    game.settings.height = 480;
    game.settings.major = 1;
    game.settings.bytecode_version = 16;
    game.settings.info_flags = 0;  // windowed; no script objects (0x8000) and no Steam
    // New audio (the audio_* built-ins and audio groups), cursor shown, Alt+Enter switches.
    game.settings.option_flags = 0x4 | 0x10 | 0x200;
    game.settings.window_colour = 0x000000;
    game.sprites = barrage::Sprites();
    game.backgrounds = barrage::Backgrounds();
    game.fonts = barrage::Fonts();
    game.audio_groups = barrage::AudioGroups();
    game.sounds = barrage::Sounds();
    game.scripts = barrage::Scripts();
    game.objects = barrage::Objects();
    game.rooms = barrage::Rooms();
    game.globals = barrage::GlobalVariables();
    game.instances = barrage::InstanceVariables();
    game.calls = barrage::BuiltinCalls();
    return game;
}

}  // namespace gamebuild
