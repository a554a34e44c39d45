// obj_title_logo: the title logo with its subtitle in rm_menu, bobbing one pixel at a time: down
// at steps 15, 31, 47 and 63 of its 128-step cycle, up at 79, 95, 111 and 127.
#include "Game_Code.h"

#include <cmath>

using namespace game;

void vtl_Object_obj_title_logo_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_title_logo_Create_0", 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_incr, 0);
    SetSelf(self, kSelf_start_y, self->y);
}

void vtl_Object_obj_title_logo_Step_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_title_logo_Step_0", 1);
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    const double timer = SelfNumber(self, kSelf_timer);
    const double step = std::floor(std::fmod(timer, 16.0) / 15);
    if (Below(timer, 64)) SetSelf(self, kSelf_incr, step);
    if (AtLeast(timer, 64)) SetSelf(self, kSelf_incr, -1 * step);
    if (Equals(timer, 128)) SetSelf(self, kSelf_timer, 0);
    self->SetPosition(self->x, static_cast<float>(self->y + SelfNumber(self, kSelf_incr)));
}

void vtl_Object_obj_title_logo_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_title_logo_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_title_logo, 0, self->x, self->y);
    Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_title_subtitle, 0, self->x, self->y + 65);
}
