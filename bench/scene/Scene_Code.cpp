// The bullet scene's compiled code. The controller makes the bullets and times the frames; each
// bullet's End Step turns it, tests it against the player and respawns it, after the runner's
// own motion has moved it by the speed and direction it had; its Draw event draws its sprite
// rotated, scaled and tinted with draw_sprite_ext.
//
// Times come from get_timer: the step from the controller's Begin Step (the first event of a
// frame) to the timer's End Step (the last of the End Step stage), the drawing from there to the
// last Draw event of the frame, and the frame from one Begin Step to the next; "present" is the
// rest of the frame (the batch's last flush, the present itself and the frame's own work). Which
// Draw event runs last depends on how the drawing stage orders them, so the last bullet drawn, the
// player and the timer all note the time, and the last of them wins.
#include "Game_Assets.h"
#include "Scene.h"

#include "core/Compiled_Code.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

using scene::kTypes;

const double kPalette[6][3] = {{1, 0.2, 0.2}, {1, 0.6, 0.1}, {1, 1, 0.2}, {0.2, 1, 0.4}, {0.3, 0.6, 1}, {0.9, 0.3, 1}};

// The scene's xorshift32 generator; its state lives in the global "rng".
double Random() {
    uint32_t s = static_cast<uint32_t>(as_real(Variable_Global_Get(kGlobal_rng)));
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    Variable_Global_Set(kGlobal_rng, make_real(static_cast<double>(s)));
    return (s >> 8) / 16777216.0;
}

uint32_t Byte(double value) {
    return static_cast<uint32_t>(std::floor(255.0 * std::clamp(value, 0.0, 1.0) + 0.5));
}

void Count(int32_t slot) {
    Variable_Global_Set(slot, make_real(as_real(Variable_Global_Get(slot)) + 1));
}

// Times of the recorded frames, in microseconds.
struct Timings {
    int frame = 0; // frames begun so far
    int drawn = 0; // bullets drawn in this frame
    double begin = 0, step_end = 0, draw_end = 0;
    std::vector<double> step, draw, present, whole;
};
Timings g_times;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 0 ? (values[n / 2 - 1] + values[n / 2]) / 2 : values[n / 2];
}

double Percentile95(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(std::ceil(0.95 * static_cast<double>(values.size()))) - 1];
}

double Now(CInstance* self, CInstance* other) {
    Local time;
    Call(self, other, time, CallSlot::get_timer);
    return time.real();
}

void Report(CInstance* self, CInstance* other) {
    double checksum = 0;
    for (WithBlock with(self, other, kObject_obj_bullet); with.Running(); with.Next()) {
        checksum += static_cast<double>(self->x) + static_cast<double>(self->y);
    }
    auto ms = [](double microseconds) { return microseconds / 1000.0; };
    const double total = std::accumulate(g_times.whole.begin(), g_times.whole.end(), 0.0);
    char line[640];
    std::snprintf(line, sizeof line,
                  "RESULT impl=runner-game mode=full n=%d step_med=%.3f step_p95=%.3f draw_med=%.3f draw_p95=%.3f "
                  "present_med=%.3f present_p95=%.3f frame_med=%.3f frame_p95=%.3f fps=%.1f hits=%.0f grazes=%.0f "
                  "respawns=%.0f checksum=%.6f",
                  scene::BulletCount(), ms(Median(g_times.step)), ms(Percentile95(g_times.step)),
                  ms(Median(g_times.draw)), ms(Percentile95(g_times.draw)), ms(Median(g_times.present)),
                  ms(Percentile95(g_times.present)), ms(Median(g_times.whole)), ms(Percentile95(g_times.whole)),
                  static_cast<double>(g_times.whole.size()) / (total / 1e6), as_real(Variable_Global_Get(kGlobal_hits)),
                  as_real(Variable_Global_Get(kGlobal_grazes)), as_real(Variable_Global_Get(kGlobal_respawns)),
                  checksum);
    Local text(line), ignored;
    Call(self, other, ignored, CallSlot::show_debug_message, text);
    Call(self, other, ignored, CallSlot::game_end);
}

} // namespace

void vtl_Object_obj_scene_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_scene_Create_0", 1);
    Variable_Global_Set(kGlobal_rng, make_real(scene::kSeed));
    for (int32_t slot : {kGlobal_hits, kGlobal_grazes, kGlobal_respawns}) Variable_Global_Set(slot, make_real(0));
    g_times = Timings{};
    for (int i = 0; i < scene::BulletCount(); ++i) {
        // Drawn in this order: x, y, direction, speed, turn, scale, alpha, colour.
        Local x(640 * Random()), y(480 * Random()), object(kObject_obj_bullet), id;
        const double direction = 360 * Random(), speed = 1 + 3 * Random(), turn = -0.5 + Random();
        const double scale = 0.75 + 0.5 * Random(), alpha = 0.6 + 0.4 * Random();
        const double* colour = kPalette[static_cast<int>(std::floor(Random() * 6))];
        Call(self, other, id, CallSlot::instance_create, x, y, object);
        const auto& type = kTypes[i % 3];
        for (WithBlock with(self, other, id.int32()); with.Running(); with.Next()) {
            self->SetSprite(i % 3 == 0 ? kSprite_spr_circle16 : i % 3 == 1 ? kSprite_spr_circle32 : kSprite_spr_rice);
            self->SetSpeed(static_cast<float>(speed));
            self->SetDirection(static_cast<float>(direction));
            self->SetImageAngle(static_cast<float>(direction));
            self->SetImageXScale(static_cast<float>(scale));
            self->SetImageYScale(static_cast<float>(scale));
            self->image_alpha = static_cast<float>(alpha);
            self->image_blend = Byte(colour[0]) | Byte(colour[1]) << 8 | Byte(colour[2]) << 16;
            Variable_Instance_Set(self, kSelf_turn, make_real(turn));
            Variable_Instance_Set(self, kSelf_hit_ex, make_real(3 + type.half_width));
            Variable_Instance_Set(self, kSelf_hit_ey, make_real(3 + type.half_height));
        }
    }
}

void vtl_Object_obj_scene_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_scene_Step_1", 1);
    const double now = Now(self, other);
    if (g_times.frame > scene::kWarmUp) {
        // The frame before this one is done: record it.
        g_times.step.push_back(g_times.step_end - g_times.begin);
        g_times.draw.push_back(g_times.draw_end - g_times.step_end);
        g_times.present.push_back(now - g_times.draw_end);
        g_times.whole.push_back(now - g_times.begin);
    }
    g_times.begin = now;
    g_times.drawn = 0;
    if (g_times.frame == scene::kFrames) {
        Report(self, other);
        return;
    }
    ++g_times.frame;
}

void vtl_Object_obj_bullet_Step_2(CInstance* self, CInstance*) {
    // The runner's motion has moved the bullet by speed along direction; now it turns.
    double d = static_cast<double>(self->direction) + as_real(Variable_Instance_Get(self, kSelf_turn));
    if (d >= 360) {
        d = d - 360;
    } else if (d < 0) {
        d = d + 360;
    }
    self->SetDirection(static_cast<float>(d));
    self->SetImageAngle(static_cast<float>(d));
    const double dx = self->x - scene::kPlayerX, dy = self->y - scene::kPlayerY;
    const double ex = as_real(Variable_Instance_Get(self, kSelf_hit_ex));
    const double ey = as_real(Variable_Instance_Get(self, kSelf_hit_ey));
    if ((dx * dx) / (ex * ex) + (dy * dy) / (ey * ey) <= 1) Count(kGlobal_hits);
    if (dx * dx + dy * dy < 576) Count(kGlobal_grazes);
    if (self->x < -32 || self->x > 672 || self->y < -32 || self->y > 512) {
        self->SetPosition(320, 64);
        const double direction = 200 + 140 * Random();
        self->SetDirection(static_cast<float>(direction));
        self->SetSpeed(static_cast<float>(1 + 3 * Random()));
        self->SetImageAngle(static_cast<float>(direction));
        Count(kGlobal_respawns);
    }
}

void vtl_Object_obj_bullet_Draw_0(CInstance* self, CInstance* other) {
    Local sprite(self->sprite_index), image(0.0), x(self->x), y(self->y), xscale(self->image_xscale),
        yscale(self->image_yscale), angle(self->image_angle), colour(self->image_blend), alpha(self->image_alpha),
        ignored;
    Call(self, other, ignored, CallSlot::draw_sprite_ext, sprite, image, x, y, xscale, yscale, angle, colour, alpha);
    if (++g_times.drawn == scene::BulletCount()) g_times.draw_end = Now(self, other);
}

void vtl_Object_obj_player_Draw_0(CInstance* self, CInstance* other) {
    Local sprite(kSprite_spr_player), image(0.0), x(self->x), y(self->y), one(1.0), angle(0.0), white(0xFFFFFF),
        ignored;
    Call(self, other, ignored, CallSlot::draw_sprite_ext, sprite, image, x, y, one, one, angle, white, one);
    g_times.draw_end = Now(self, other);
}

void vtl_Object_obj_scene_timer_Step_2(CInstance* self, CInstance* other) {
    g_times.step_end = Now(self, other);
}

void vtl_Object_obj_scene_timer_Draw_0(CInstance* self, CInstance* other) {
    g_times.draw_end = Now(self, other);
}
