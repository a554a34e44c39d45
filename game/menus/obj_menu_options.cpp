// obj_menu_options: the options of the title room. Each of the first eight entries opens the
// menu or popup that edits one group of settings; "Exit" writes them all to config.ini and
// restarts the game, whose start-up reads the file again and applies them.
#include "Game_Code.h"
#include "builtins/Builtin_World.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Options.h"

using namespace game;

namespace {

constexpr int kMenuOptionsEntries = 9;
const char* const kMenuOptionsTexts[kMenuOptionsEntries] = {
    "Resolution", "Fullscreen", "Volume", "Language", "Hitbox Visible", "Vsync", "Key Config", "Replay Name", "Exit"};
// The sub-menu of each of the first six entries, opened in the options menu's place.
const int32_t kSubMenus[] = {kObject_obj_menu_resol, kObject_obj_menu_fs,     kObject_obj_menu_volume,
                             kObject_obj_menu_lang,  kObject_obj_menu_hitbox, kObject_obj_menu_vsync};
constexpr double kKeyConfigEntry = 6, kReplayNameEntry = 7, kExitEntry = 8;

void MenuOptionsConfirm(CInstance* self, CInstance* other) {
    const RValue& pos = Self(self, kSelf_menuPos);
    for (int entry = 0; entry < 6; ++entry) {
        if (!Equals(pos, entry)) continue;
        CreateAt(self, other, self->x, self->y, kSubMenus[entry]);
        Builtin(self, other, CallSlot::instance_destroy);
    }
    if (Equals(pos, kKeyConfigEntry)) {
        CreateAt(self, other, self->x, self->y - 20, kObject_obj_menu_keyConfig);
        Builtin(self, other, CallSlot::instance_destroy);
    }
    if (Equals(pos, kReplayNameEntry)) OpenPopup(self, other, kObject_obj_popup_replayName);
    PlayScroll(self, other);
    if (Equals(Self(self, kSelf_menuPos), kExitEntry)) {
        OptionSettings_Write(self, other);
        Direct_game_restart();
    }
}

} // namespace

void vtl_Object_obj_menu_options_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_options_Create_0", 1);
    OptionList_Create(self);
}

void vtl_Object_obj_menu_options_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_options_Step_0", 1);
    OptionList_Tick(self);
    frame.SetLine(2);
    MenuMove(self, other, kSelf_menuPos, kMenuOptionsEntries);
    frame.SetLine(3);
    if (KeyReleased(self, other, kKeyConfirm)) MenuOptionsConfirm(self, other);
}

void vtl_Object_obj_menu_options_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_options_Draw_0", 1);
    OptionList_Draw(self, other, kFont_ft_hud, kMenuOptionsTexts, kMenuOptionsEntries);
}
