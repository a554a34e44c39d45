// obj_menu_beta: the title menu of rm_menu. Seven entries under the title logo; the arrow keys
// move a spinning pair of orbs, X jumps to "Exit Game", Z confirms: a new game or a practice run
// through rm_menu2, the replay popup, the options menu, or the end of the program.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "menus/Menu_Keys.h"

using namespace game;

namespace {

constexpr int kMenuBetaEntries = 7;

struct Entry {
    const char* text;
    int32_t fill; // the draw colour set before the entry, or -1 to keep the current one
    int32_t outline;
};
// A row's index is its `menuPos`, and MenuBetaConfirm tests those numbers directly, so moving a
// row means changing the tests too. Order also matters for the colours: a fill of -1 depends on
// what was set before it.
const Entry kEntryTable[kMenuBetaEntries] = {
    {"Game Start", -1, kColourRed},
    {"Extra Start", Rgb(69, 69, 69), Rgb(255, 96, 0)},
    {"Practice Start", -1, Rgb(255, 208, 0)},
    {"Replay", kColourWhite, kColourGreen},
    {"Music Room", Rgb(69, 69, 69), kColourBlue},
    {"Options", kColourWhite, Rgb(57, 100, 195)},
    {"Exit Game", -1, kColourPurple},
};

// A game set up in rm_menu2: the difficulty and player menus follow.
void StartSetUp(CInstance* self, CInstance* other, double gameMode) {
    SetGlobal(kGlobal_gameMode, gameMode);
    // The controller of rm_menu2 reads `mode` when it is created; a "read" left from a replay
    // would bring up the replay page instead of the difficulty menu.
    SetGlobal(kGlobal_mode, "write");
    Builtin(self, other, CallSlot::room_goto, kRoom_rm_menu2);
}

// At most one test matches, since nothing here changes `menuPos`. Positions 1 and 4 have no test,
// so Z on them gives only the select sound.
void MenuBetaConfirm(CInstance* self, CInstance* other) {
    const RValue& pos = Self(self, kSelf_menuPos);
    if (Equals(pos, 0)) StartSetUp(self, other, 0);
    if (Equals(pos, 2)) StartSetUp(self, other, 1);
    // The menu is kept alive here, unlike for the options, because the popup holds its id as the
    // opener.
    if (Equals(pos, 3)) OpenPopup(self, other, kObject_obj_popup_replay);
    if (Equals(pos, 5)) {
        CreateAt(self, other, self->x - 80, self->y, kObject_obj_menu_options);
        Builtin(self, other, CallSlot::instance_destroy);
    }
    if (Equals(Self(self, kSelf_menuPos), 6)) Builtin(self, other, CallSlot::game_end);
}

} // namespace

void vtl_Object_obj_menu_beta_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_beta_Create_0", 1);
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
    // The counter lives in the instance variable `i` and ends at 6. The zeros are only starting
    // values: Draw stores every measured width before it reads one.
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), 6);
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        SetElementOf(Variable_Instance_Ref(self, kSelf_textWidth), RValue_TruncateInt32(SelfNumber(self, kSelf_i)),
                     Local(0.0));
    }
}

void vtl_Object_obj_menu_beta_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_beta_Step_0", 1);
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    frame.SetLine(2);
    MenuMove(self, other, kSelf_menuPos, kMenuBetaEntries);
    frame.SetLine(6);
    // Runs after the cursor move, so X wins over an arrow released in the same step. Z is read
    // after it: X and Z released together land on entry 6 and end the game.
    if (KeyReleased(self, other, kKeyBack)) SetSelf(self, kSelf_menuPos, kMenuBetaEntries - 1);
    frame.SetLine(7);
    if (KeyReleased(self, other, kKeyConfirm)) {
        PlaySelect(self, other);
        MenuBetaConfirm(self, other);
    }
}

void vtl_Object_obj_menu_beta_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_beta_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_title);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    RValue& widths = Variable_Instance_Ref(self, kSelf_textWidth);
    for (int entry = 0; entry < kMenuBetaEntries; ++entry) {
        // string_width measures in the current font, so ft_title must already be set. All rows are
        // measured before the orbs are placed, as they need the selected row's width.
        SetElementOf(widths, entry, Builtin(self, other, CallSlot::string_width, kEntryTable[entry].text));
    }
    frame.SetLine(3);
    const Local pos = Value(Self(self, kSelf_menuPos));
    const Local w = ElementOf(Variable_Instance_Ref(self, kSelf_textWidth), RValue_TruncateInt32(pos.real()));
    const double angle = std::fmod(SelfNumber(self, kSelf_timer), 30.0) * 12;
    // The entries are centred on x + 8 and the orbs keep equal distance from it: a width of 100
    // puts them at x - 53 and x + 69, each 61 away. The factor 25 below must match the row spacing
    // of the entries.
    const Local half = w / Local(2.0);
    const double x = self->x, y = self->y;
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_velka_orb, 0, Local(x - 3) - half,
            Local(y + 12) + Local(25.0) * pos, 1, 1, angle, kColourWhite, 1);
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_velka_orb, 0, Local(x + 19) + half,
            Local(y + 14) + Local(25.0) * pos, 1, 1, angle, kColourWhite, 1);
    frame.SetLine(4);
    for (int entry = 0; entry < kMenuBetaEntries; ++entry) {
        const Entry& e = kEntryTable[entry];
        // The first row has no fill of its own and takes the white set at the top of this event.
        if (e.fill >= 0) Builtin(self, other, CallSlot::draw_set_colour, e.fill);
        Script(vtl_Script_draw_text_outline, self, other, x + 8, y + 25 * entry, e.text, e.outline);
    }
}
