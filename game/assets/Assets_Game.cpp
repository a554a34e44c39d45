// The game "Barrage" as a whole: its header settings and the tables of the other files.
#include "Assets.h"

namespace barrage {

std::vector<std::string> Scripts() {
    // Code entries 0-38, in this order; player_orb is script 11.
    // clang-format off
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
    // clang-format on
}

std::vector<std::string> BuiltinCalls() {
    // The built-ins the compiled code calls through the call table, in slot order (at most 125;
    // the built-ins with a fast entry are called through it instead and are not listed).
    // clang-format off
    return {
        // instances and rooms
        "instance_create", "instance_destroy", "instance_exists", "instance_number", "instance_find",
        "collision_rectangle", "room_restart",
        // random numbers and texts
        "random_get_seed", "randomize", "string", "string_length", "string_insert", "string_byte_length",
        // files and settings
        "file_exists", "ini_read_string", "ini_write_string", "ini_close",
        // window and display
        "surface_resize", "window_set_size", "window_set_fullscreen", "window_set_position", "display_get_width",
        "display_get_height", "display_reset", "draw_texture_flush",
        // drawing
        "draw_get_colour", "draw_set_colour", "draw_set_font", "draw_set_halign", "draw_set_valign", "draw_text",
        "draw_text_colour",
        // sound
        "audio_group_load", "audio_group_is_loaded", "audio_group_unload", "audio_is_playing", "audio_stop_sound",
        "audio_play_sound", "audio_sound_gain",
        // particles
        "part_system_create", "part_system_depth", "part_system_exists", "part_system_destroy",
        "part_type_create", "part_type_exists", "part_type_destroy", "part_type_shape", "part_type_sprite",
        "part_type_size", "part_type_scale", "part_type_orientation", "part_type_colour1", "part_type_colour2",
        "part_type_colour3", "part_type_alpha1", "part_type_alpha2", "part_type_alpha3", "part_type_blend",
        "part_type_life", "part_type_speed", "part_type_direction", "part_type_gravity", "part_emitter_create",
        "part_emitter_region", "part_emitter_destroy_all", "part_particles_create",
        // menus: title, difficulty and player panels, pause, retry, game over, music, replay page
        "keyboard_check_released", "gamepad_button_check", "room_goto", "game_end", "instance_deactivate_object",
        "instance_activate_object", "audio_stop_all", "dcos", "dsin", "merge_colour", "string_width", "draw_sprite",
        "draw_sprite_ext", "draw_rectangle", "draw_rectangle_colour", "draw_set_alpha", "file_bin_open",
        "file_bin_seek", "file_bin_read_byte", "file_bin_size", "file_bin_close", "string_set_byte_at", "string_copy",
        // enemy bullets, lasers and replays
        "collision_ellipse", "collision_line", "instance_change", "point_distance", "draw_set_blend_mode",
        "draw_line", "random_set_seed",
        // control and items: pause, death ring, HUD, transitions, spell timer, screen shake
        "keyboard_check_pressed", "gamepad_button_check_pressed", "round", "string_format",
        "draw_set_blend_mode_ext", "draw_primitive_begin", "draw_vertex", "draw_primitive_end", "draw_sprite_part",
        "draw_self", "surface_create", "surface_exists", "surface_free", "surface_set_target",
        "surface_reset_target", "draw_clear_alpha", "draw_surface",
        // the main player: controls, contact, death, snapshot and drawing
        "gamepad_axis_value", "place_meeting", "action_snapshot", "draw_healthbar",
        // the player's shots and bombs
        "instance_nearest",
        // the stage: title card flares, boss music
        "effect_create_above", "audio_sound_get_gain",
        // explosions and the stage background
        "audio_sound_pitch", "background_get_texture",
    };
    // clang-format on
}

} // namespace barrage

namespace gamebuild {

GameDescription Game_Description() {
    GameDescription game;
    game.settings.game_name = "Barrage";
    game.settings.display_name = "Barrage";
    game.settings.width = 640;
    game.settings.height = 480;
    game.settings.major = 1;
    game.settings.bytecode_version = 16;
    game.settings.info_flags = 0; // windowed; no script objects (0x8000) and no Steam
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
    barrage::TextPlaces(game.text_boxes, game.text_columns);
    return game;
}

} // namespace gamebuild
