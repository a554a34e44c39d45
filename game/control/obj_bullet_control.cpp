// obj_bullet_control: counts, at the start of every step (paused or not), the instances the bullet
// cap limits into `instcount`: enemy bullets and lasers, the (never made) item parent's instances
// and the boss's familiars. Its Draw sets up the draw state of a debug read-out that draws nothing.
#include "Game_Code.h"
#include "Game_Colours.h"

using namespace game;

void vtl_Object_obj_bullet_control_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_control_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 0);
}

void vtl_Object_obj_bullet_control_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_control_Step_1", 1);
    double count = 0;
    for (int32_t counted : {kObject_bullet_parent, kObject_item_parent, kObject_familiar_parent}) {
        count += Builtin(self, other, CallSlot::instance_number, counted).real();
    }
    SetGlobal(kGlobal_instcount, count);
}

void vtl_Object_obj_bullet_control_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_bullet_control_Draw_0", 1);
    if (!Equals(Global(kGlobal_debugM), 1)) return;
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_text);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
}
