// obj_menu_keyConfig: the nine controls of the game; choosing one opens the key capture popup
// for it (the menu waits underneath with its cursor kept), "Exit" returns to the options menu.
#include "Game_Code.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Options.h"

using namespace game;

namespace {

// Nine controls plus "Exit". Since this also sizes the text array, a number larger than the list
// of texts would leave null pointers at its end.
constexpr int kMenuKeyConfigEntries = 10;
// The row is also the control's index: the popup stores the key at `control[input]`, and `input`
// is the row chosen here. "Shot" is row 4 and "Bomb" row 5, the same indices the popup reads for
// its yes and no, so reordering the texts would bind the wrong controls.
const char* const kMenuKeyConfigTexts[kMenuKeyConfigEntries] = {
    "Left", "Right", "Up", "Down", "Shot", "Bomb", "Focus", "Skip Dialogue", "Pause", "Exit"};
constexpr double kMenuKeyConfigExitEntry = 9;

void OpenCapture(CInstance* self, CInstance* other) {
    const Local id = CreateAt(self, other, self->x, self->y, kObject_obj_popup_keyConfig);
    if (id.real() < 0) return;
    // The id and the cursor row are read before the loop, because inside it `self` is the popup
    // and its own fields would be read instead.
    const double opener = self->id;
    const Local control = Value(Self(self, kSelf_menuPos));
    for (WithBlock with(self, other, static_cast<int32_t>(id.real())); with.Running(); with.Next()) {
        SetSelf(self, kSelf_menuId, opener);
        SetSelf(self, kSelf_input, control);
    }
}

} // namespace

void vtl_Object_obj_menu_keyConfig_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_keyConfig_Create_0", 1);
    OptionList_Create(self);
}

void vtl_Object_obj_menu_keyConfig_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_keyConfig_Step_0", 1);
    OptionList_Tick(self);
    frame.SetLine(2);
    MenuMove(self, other, kSelf_menuPos, kMenuKeyConfigEntries);
    frame.SetLine(3);
    if (!KeyReleased(self, other, kKeyConfirm)) return;
    PlaySelect(self, other);
    // Rows 0 to 8 open the capture; row 9 fails the upper bound and is left to the exit test
    // below.
    if (Above(Self(self, kSelf_menuPos), -1) && Below(Self(self, kSelf_menuPos), kMenuKeyConfigExitEntry))
        OpenCapture(self, other);
    if (Equals(Self(self, kSelf_menuPos), kMenuKeyConfigExitEntry)) OptionList_BackToOptions(self, other, 20);
}

void vtl_Object_obj_menu_keyConfig_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_keyConfig_Draw_0", 1);
    OptionList_Draw(self, other, kFont_ft_hud2, kMenuKeyConfigTexts, kMenuKeyConfigEntries);
}
