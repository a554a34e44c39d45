// obj_menu_difficulty_new: the difficulty panel of rm_menu2. Up and down swing the panel to the
// neighbouring difficulty (the ends wrap directly); Z on the first three moves on to the next
// one, Z on "LUNATIC MODE" sets `difficulty` 3 and hands over to the player menu; X returns to
// the title room.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Panel.h"

using namespace game;

namespace {

struct Difficulty {
    const char* title;
    int32_t colour;
    const char* subtitle;
    const char* description;
};
const Difficulty kDifficulties[4] = {
    {"EASY MODE", kColourLime, "scrub level", "hah"},
    {"NORMAL MODE", kColourBlue, "hooman level", "slightly better than#scrub"},
    {"HARD MODE", kColourRed, "firm level", "lenny face"},
    {"LUNATIC MODE", kColourPurple, "true level", "now you're no longer#a scrub"},
};
constexpr double kLast = 3;

// The moves, each only while the panel is at rest: the wraps land on the far end directly.
void Moves(CInstance* self, CInstance* other) {
    struct Move {
        bool up;
        int edge; // -1 at the first entry, 1 at the last, 0 inner
    };
    const Move moves[] = {{true, -1}, {false, 1}, {true, 0}, {false, 0}};
    for (const Move& move : moves) {
        if (!Panel_AtRest(self)) return;
        const Local pos = Value(Self(self, kSelf_menuPos));
        bool applies = move.edge == -1  ? Equals(pos, 0)
                       : move.edge == 1 ? Equals(pos, kLast)
                       : move.up        ? Above(pos, 0)
                                        : Below(pos, kLast);
        if (!applies || !KeyReleased(self, other, move.up ? kKeyUp : kKeyDown)) continue;
        if (move.edge == -1) SetSelf(self, kSelf_menuPos, kLast);
        if (move.edge == 1) SetSelf(self, kSelf_menuPos, 0);
        if (move.edge == 0) SetSelf(self, kSelf_menuPos, pos + Local(move.up ? -1.0 : 1.0));
        Panel_StartSwing(self, other, !move.up);
    }
}

} // namespace

void vtl_Object_obj_menu_difficulty_new_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_difficulty_new_Create_0", 1);
    Panel_Create(self, kSelf_angTime);
}

void vtl_Object_obj_menu_difficulty_new_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_difficulty_new_Step_0", 1);
    SetSelf(self, kSelf_angTime, SelfNumber(self, kSelf_angTime) + 1);
    frame.SetLine(2);
    Panel_Swing(self, other);
    frame.SetLine(3);
    Moves(self, other);
    frame.SetLine(4);
    if (Panel_AtRest(self) && KeyReleased(self, other, kKeyConfirm)) {
        PlaySelect(self, other);
        const Local pos = Value(Self(self, kSelf_menuPos));
        if (Below(pos, kLast)) {
            // Only LUNATIC can be taken: a confirm elsewhere moves on to the next difficulty.
            SetSelf(self, kSelf_menuPos, pos + Local(1.0));
            Panel_StartSwing(self, other, true);
            return;
        }
        SetGlobal(kGlobal_difficulty, 3);
        CreateAt(self, other, self->x, self->y, kObject_obj_menu_player_new);
        Builtin(self, other, CallSlot::instance_destroy);
        return; // handed over: an X of the same step must not also leave for the title
    }
    frame.SetLine(5);
    if (KeyReleased(self, other, kKeyBack)) {
        Builtin(self, other, CallSlot::instance_destroy);
        Builtin(self, other, CallSlot::room_goto, kRoom_rm_menu);
    }
}

void vtl_Object_obj_menu_difficulty_new_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_difficulty_new_Draw_0", 1);
    Panel_Draw(self, other, kSelf_angTime);
    frame.SetLine(3);
    if (Panel_AtRest(self)) {
        const Local pos = Value(Self(self, kSelf_menuPos));
        // menuPos stays within 0 to 3; a value from elsewhere draws no texts rather than a wrong row.
        const double index = pos.real();
        if (index >= 0 && index <= kLast && index == std::floor(index)) {
            const Difficulty& d = kDifficulties[static_cast<int>(index)];
            const double x = self->x, y = self->y;
            Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud3);
            Script(vtl_Script_draw_text_outline_color, self, other, x, y - 24, d.title, kColourWhite, d.colour,
                   d.colour, d.colour, d.colour, 1);
            Builtin(self, other, CallSlot::draw_set_font, kFont_ft_text);
            Builtin(self, other, CallSlot::draw_text_colour, x, y, d.subtitle, d.colour, d.colour, d.colour, d.colour,
                    1);
            Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
            Builtin(self, other, CallSlot::draw_text, x, y + 24, d.description);
        }
    }
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
}
