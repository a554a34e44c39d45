// obj_menu_lang: the option choice menu for the language (`lang`; the third one is 8).
#include "Game_Code.h"
#include "menus/Menu_Choice.h"

using namespace game;

namespace {

// The values are not consecutive: rows 0 and 1 match their values, but row 2 holds 8, so `lang`
// cannot be used as an index into this table.
const ChoiceEntry kMenuLangEntries[] = {
    {"English", 0},
    {"日本語", 1},
    {"Português Brasileiro", 8},
};
// The font has to contain the Japanese and accented Portuguese characters of the rows. Adding a
// language means raising the 3 as well.
const ChoiceMenu kMenuLangMenu = {kFont_ft_text, kGlobal_lang, kMenuLangEntries, 3, kGlobal_lang, false};

} // namespace

void vtl_Object_obj_menu_lang_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_lang_Create_0", 1);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
}

void vtl_Object_obj_menu_lang_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_lang_Step_0", 1);
    ChoiceMenu_Step(self, other, kMenuLangMenu);
}

void vtl_Object_obj_menu_lang_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_lang_Draw_0", 1);
    ChoiceMenu_Draw(self, other, kMenuLangMenu);
}
