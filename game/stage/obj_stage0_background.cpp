// obj_stage0_background: the corridor behind stage 0. Two textured walls and a textured floor
// are drawn in perspective into an off-screen surface, which is then drawn behind everything else.
// The camera glides along the corridor 2 units a step and jumps back by 2048 (a whole number of
// texture repeats of walls and floor), so the glide shows no seam.
//
// The surface is made on the first Draw and again whenever it has been lost (a device reset), and
// freed when the instance goes away or its room ends, so that restarting the stage does not leave
// a render target behind each time.
#include "Game_Code.h"

#include "builtins/Builtin_D3D.h"
#include "builtins/Builtin_Direct_Math.h"

using namespace game;

namespace {

constexpr double kNoSurface = -4;
constexpr double kWhite = 16777215;
constexpr double kWrap = 2048;

bool SurfaceExists(CInstance* self, CInstance* other) {
    return IsTrue(Builtin(self, other, CallSlot::surface_exists, Self(self, kSelf_surf_3d)));
}

void FreeSurface(CInstance* self, CInstance* other) {
    if (SurfaceExists(self, other)) Builtin(self, other, CallSlot::surface_free, Self(self, kSelf_surf_3d));
    SetSelf(self, kSelf_surf_3d, kNoSurface);
}

float SelfFloat(CInstance* self, InstanceSlot slot) {
    return static_cast<float>(SelfNumber(self, slot));
}

// The point the camera looks at: 180 units along its heading, tilted down by `zdirection`.
void LookAt(CInstance* self) {
    const float tilt = SelfFloat(self, kSelf_zdirection);
    const double level = Direct_lengthdir_x(1, tilt);
    SetSelf(self, kSelf_xto, self->x + Direct_lengthdir_x(180, self->direction) * level);
    SetSelf(self, kSelf_yto, self->y + Direct_lengthdir_y(180, self->direction) * level);
    SetSelf(self, kSelf_zto, SelfNumber(self, kSelf_z) + Direct_lengthdir_y(180, tilt));
}

void DrawCorridor(CInstance* self) {
    LookAt(self);
    const D3DProjection camera{
        .from = {self->x, self->y, SelfFloat(self, kSelf_z)},
        .to = {SelfFloat(self, kSelf_xto), SelfFloat(self, kSelf_yto), SelfFloat(self, kSelf_zto)},
        .up = {0, 0, 1},
        .angle = SelfFloat(self, kSelf_fov),
        .aspect = SelfFloat(self, kSelf_ratio),
        .znear = 1,
        .zfar = 32000,
    };
    Direct_d3d_set_projection_ext(camera);
    Direct_d3d_draw_wall({-512, 0, 512, -512, 20480, 0}, Self(self, kSelf_layer1), 40, 1);
    Direct_d3d_draw_wall({512, 0, 512, 512, 20480, 0}, Self(self, kSelf_layer1), 40, 1);
    Direct_d3d_draw_floor({-1024, 0, -25, 1024, 20480, -25}, Self(self, kSelf_layer0), 1, 20);
}

} // namespace

void vtl_Object_obj_stage0_background_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_background_Create_0", 1);
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_surf_3d, kNoSurface);
    SetSelf(self, kSelf_w, BuiltinVariable(self, "room_width"));
    SetSelf(self, kSelf_h, BuiltinVariable(self, "room_height"));
    self->SetDirection(270);
    SetSelf(self, kSelf_zdirection, 35);
    self->SetPosition(0, 0);
    SetSelf(self, kSelf_z, 512);
    SetSelf(self, kSelf_ratio, Value(Self(self, kSelf_w)) / Value(Self(self, kSelf_h)));
    SetSelf(self, kSelf_fov, 60);
    SetSelf(self, kSelf_layer0, Builtin(self, other, CallSlot::background_get_texture, kBackground_bg_tex_test));
    SetSelf(self, kSelf_layer1, Builtin(self, other, CallSlot::background_get_texture, kBackground_bg_tex_test));
}

void vtl_Object_obj_stage0_background_Step_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_stage0_background_Step_0", 1);
    if (GamePaused()) return;
    double y = self->y + 2;
    if (Above(y, kWrap)) y -= kWrap;
    self->SetPosition(self->x, static_cast<float>(y));
}

// Also while paused: the corridor stands still but is drawn every frame.
void vtl_Object_obj_stage0_background_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_background_Draw_0", 1);
    if (!SurfaceExists(self, other)) {
        SetSelf(self, kSelf_surf_3d,
                Builtin(self, other, CallSlot::surface_create, Self(self, kSelf_w), Self(self, kSelf_h)));
    }
    Builtin(self, other, CallSlot::surface_set_target, Self(self, kSelf_surf_3d));
    Builtin(self, other, CallSlot::draw_clear_alpha, 0, 1);
    Builtin(self, other, CallSlot::draw_set_colour, kWhite);
    Direct_d3d_start();
    DrawCorridor(self);
    Direct_d3d_end();
    Builtin(self, other, CallSlot::surface_reset_target);
    Builtin(self, other, CallSlot::draw_surface, Self(self, kSelf_surf_3d), 0, 0);
}

void vtl_Object_obj_stage0_background_Destroy_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_background_Destroy_0", 1);
    FreeSurface(self, other);
}

// Room End: the room's instances go without their Destroy event.
void vtl_Object_obj_stage0_background_Other_5(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_stage0_background_Other_5", 1);
    FreeSurface(self, other);
}
