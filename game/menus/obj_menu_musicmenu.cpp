// obj_menu_musicmenu: the music-room list of three tracks (no room places it and nothing creates
// it). The title menu's key model over three entries, without a back key; Z on the first track
// replaces the music-room player, on the others only removes it.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "menus/Menu_Keys.h"

using namespace game;

namespace {
const char* const kTracks[3] = {"1. Sakura Tea Ceremony", "2. Lunar Prank", "3. Midnight Bass"};
}

void vtl_Object_obj_menu_musicmenu_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_musicmenu_Create_0", 1);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_menu_musicmenu_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_musicmenu_Step_0", 1);
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    frame.SetLine(2);
    MenuMove(self, other, kSelf_menuPos, 3);
    frame.SetLine(3);
    if (KeyReleased(self, other, kKeyConfirm)) {
        PlaySelect(self, other);
        DestroyMenuMusic(self, other);
        if (Equals(Self(self, kSelf_menuPos), 0)) CreateAt(self, other, self->x, self->y, kObject_obj_menu_musicroom);
    }
}

void vtl_Object_obj_menu_musicmenu_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_musicmenu_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_colour, Rgb(191, 0, 255));
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    for (int track = 0; track < 3; ++track) {
        Builtin(self, other, CallSlot::draw_text, self->x, self->y + 16 * track, kTracks[track]);
    }
}
