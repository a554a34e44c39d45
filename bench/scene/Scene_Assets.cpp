// The bullet scene as a game: the atlas regions as sprites (white discs and a rice grain, tinted
// when drawn, and the player's blue ellipse), a controller, the bullet, the player and the frame
// timer, in one room.
//
// Object order is the order of each event stage: the controller (0) begins every step, so its
// Begin Step times the step's start; the bullets' End Step does the scene's step after the
// runner's motion has moved them; the timer (3) ends the End Step stage. The player stands above
// the bullets (depth -1), so it is drawn over them.
#include "Build_Canvas.h"
#include "Build_Description.h"
#include "Scene.h"

#include <algorithm>
#include <cmath>

namespace {

using gamebuild::Canvas;
using gamebuild::Rgba;

double Clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

uint8_t Coverage(double value) {
    return static_cast<uint8_t>(std::floor(255.0 * Clamp01(value) + 0.5));
}

// Coverage at pixel centres, as the scene defines its atlas.
void Disc(Canvas& canvas, double radius) {
    const double cx = canvas.Width() / 2.0, cy = canvas.Height() / 2.0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            canvas.At(x, y) = {255, 255, 255, Coverage(radius - std::sqrt(dx * dx + dy * dy) + 0.5)};
        }
    }
}

void Ellipse(Canvas& canvas, double a, double b, Rgba colour) {
    const double cx = canvas.Width() / 2.0, cy = canvas.Height() / 2.0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double e = std::sqrt((dx / a) * (dx / a) + (dy / b) * (dy / b));
            colour.a = Coverage((1 - e) * std::min(a, b) + 0.5);
            canvas.At(x, y) = colour;
        }
    }
}

void Circle16(Canvas& canvas, int) {
    Disc(canvas, 7.5);
}
void Circle32(Canvas& canvas, int) {
    Disc(canvas, 15.5);
}
void Rice(Canvas& canvas, int) {
    Ellipse(canvas, 3.5, 7.5, {255, 255, 255, 0});
}
void Player(Canvas& canvas, int) {
    Ellipse(canvas, 15.5, 23.5, {120, 200, 255, 0});
}

} // namespace

namespace gamebuild {

GameDescription Game_Description() {
    GameDescription game;
    game.settings.game_name = "BulletScene";
    game.settings.display_name = "bullet scene";
    game.settings.option_flags = 0x10;
    // One small page, as the scene's 256 x 256 atlas.
    game.settings.texture_page_size = 256;
    game.sprites = {
        {.index = 0,
         .name = "spr_circle16",
         .width = 16,
         .height = 16,
         .origin_x = 8,
         .origin_y = 8,
         .paint = Circle16},
        {.index = 1,
         .name = "spr_circle32",
         .width = 32,
         .height = 32,
         .origin_x = 16,
         .origin_y = 16,
         .paint = Circle32},
        {.index = 2, .name = "spr_rice", .width = 8, .height = 16, .origin_x = 4, .origin_y = 8, .paint = Rice},
        {.index = 3, .name = "spr_player", .width = 32, .height = 48, .origin_x = 16, .origin_y = 24, .paint = Player},
    };
    game.objects = {
        {.index = 0, .name = "obj_scene", .events = {{kEventCreate, 0}, {kEventStep, 1}}},
        {.index = 1, .name = "obj_bullet", .sprite = "spr_circle16", .events = {{kEventStep, 2}, {kEventDraw, 0}}},
        {.index = 2, .name = "obj_player", .sprite = "spr_player", .depth = -1, .events = {{kEventDraw, 0}}},
        {.index = 3, .name = "obj_scene_timer", .depth = -1000, .events = {{kEventStep, 2}, {kEventDraw, 0}}},
    };
    game.rooms = {{.index = 0,
                   .name = "rm_scene",
                   .colour = 0x1A0D0D, // (0.05, 0.05, 0.10) as blue-green-red
                   .instances = {{.object = "obj_scene"},
                                 {.object = "obj_player", .x = 320, .y = 416},
                                 {.object = "obj_scene_timer"}}}};
    game.globals = {"hits", "grazes", "respawns", "rng"};
    game.instances = {"turn", "hit_ex", "hit_ey"};
    game.calls = {"instance_create", "get_timer", "show_debug_message", "draw_sprite_ext", "game_end"};
    return game;
}

} // namespace gamebuild
