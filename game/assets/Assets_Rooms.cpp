// The game's rooms in room order: all 640 x 480 at 60 steps a second, not persistent, black and
// shown, with no creation code, tiles or backgrounds. Instance ids are handed out from 100001 in
// the order of these lists; the order of an instance list is the order of the Create events.
#include "Assets.h"

namespace barrage {

using gamebuild::RoomAsset;

std::vector<RoomAsset> Rooms() {
    return {
        {.index = 0, .name = "rm_intro", .instances = {{.object = "obj_globalize", .x = 0, .y = 0}}},
        {.index = 1,
         .name = "rm_menu",
         .instances = {{.object = "obj_control_part", .x = 0, .y = 0},
                       {.object = "obj_title_logo", .x = 320, .y = 96},
                       {.object = "obj_menu_beta", .x = 320, .y = 288},
                       {.object = "obj_menu_music", .x = 0, .y = 160}}},
        {.index = 2,
         .name = "rm_menu2",
         .instances = {{.object = "obj_control_part", .x = 0, .y = 64},
                       {.object = "obj_menu2_control", .x = 0, .y = 0}}},
        // The game room: view 0 (the screen shake moves it) is its only view.
        {.index = 3,
         .name = "rm_game",
         .views_enabled = true,
         .views = {{.visible = true}},
         .instances = {{.object = "obj_hud", .x = 0, .y = 0},
                       {.object = "obj_resetVar", .x = -32, .y = 0},
                       {.object = "obj_pauseControl", .x = -32, .y = 32},
                       {.object = "obj_control_part", .x = -32, .y = 64},
                       {.object = "obj_bullet_control", .x = -32, .y = 128},
                       // Four border bodies close the area x 0-640, y -64 to 544.
                       {.object = "obj_border_bullet", .x = -192, .y = -64, .scale_x = 6, .scale_y = 26},
                       {.object = "obj_border_bullet", .x = -256, .y = -256, .scale_x = 30, .scale_y = 6},
                       {.object = "obj_border_bullet", .x = 640, .y = -256, .scale_x = 6, .scale_y = 25},
                       {.object = "obj_border_bullet", .x = -64, .y = 544, .scale_x = 30, .scale_y = 6.193548f},
                       {.object = "obj_transition", .x = 0, .y = -480},
                       {.object = "obj_control_replay", .x = -32, .y = 160},
                       {.object = "obj_gameOverControl", .x = -32, .y = 96},
                       {.object = "obj_screenShake", .x = -32, .y = 192},
                       {.object = "obj_value_control", .x = -32, .y = 224}}},
    };
}

} // namespace barrage
