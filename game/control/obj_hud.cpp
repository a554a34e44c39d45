// obj_hud: the frame around the playing field and what the player reads during a run: lives and
// bombs with their pieces, the score multiplier, the frame rate, score, graze and point value,
// and a marker under each boss. It only reads the game's state.
#include "Game_Code.h"
#include "Game_Colours.h"

#include <cmath>
#include <string>

using namespace game;

namespace {

constexpr double kSlotsTop = 136;
constexpr double kSlotHeight = 16;
constexpr int kSlots = 10;

// One stock column: empty slots, one icon per unit in stock, and the part of the next unit.
struct StockColumn {
    double x;
    int32_t empty;
    int32_t full;
    int32_t part;
};
constexpr StockColumn kLivesColumn = {560, kSprite_spr_hud_life_empty, kSprite_spr_hud_life, kSprite_spr_hud_life_part};
constexpr StockColumn kBombsColumn = {580, kSprite_spr_hud_bomb_empty, kSprite_spr_hud_bomb, kSprite_spr_hud_bomb_part};

double SlotY(double i) {
    return kSlotsTop + kSlotHeight * i;
}

// `i` counts the icons, as the game's own loops do.
void DrawStock(CInstance* self, CInstance* other, const StockColumn& column, const Local& stock, double partWidth) {
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), kSlots);
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        Builtin(self, other, CallSlot::draw_sprite, column.empty, 0, column.x, SlotY(SelfNumber(self, kSelf_i)));
    }
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), stock.real());
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        Builtin(self, other, CallSlot::draw_sprite, column.full, 0, column.x, SlotY(SelfNumber(self, kSelf_i)));
    }
    Builtin(self, other, CallSlot::draw_sprite_part, column.part, 0, 0, 0, partWidth, kSlotHeight, column.x,
            SlotY(stock.real()));
}

void HudOutlineText(CInstance* self, CInstance* other, double x, double y, const Local& text) {
    Script(vtl_Script_draw_text_outline, self, other, x, y, text, kColourBlack);
}

Local Text(CInstance* self, CInstance* other, const Local& value) {
    return Builtin(self, other, CallSlot::string, value);
}

// "x1." in the large font, right-aligned, and the two floored hundredths after it.
void DrawMultiplier(CInstance* self, CInstance* other) {
    const double multiplier = GlobalNumber(kGlobal_multiplier);
    const double whole = std::floor(multiplier);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_multi);
    Builtin(self, other, CallSlot::draw_set_halign, 2);
    Builtin(self, other, CallSlot::draw_set_valign, 2);
    HudOutlineText(self, other, 602, 360, Local("x") + Text(self, other, Local(whole)) + Local("."));
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    const double hundredths = std::floor((multiplier - whole) * 100);
    const Local digits = Text(self, other, Local(hundredths));
    HudOutlineText(self, other, 602, 360,
                   AtLeast(hundredths, 0) && Below(hundredths, 10) ? Local("0") + digits : digits);
}

void DrawBossMarkers(CInstance* self, CInstance* other) {
    if (!IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_boss_parent))) return;
    for (SetSelf(self, kSelf_i, 0);
         Below(Self(self, kSelf_i), Builtin(self, other, CallSlot::instance_number, kObject_boss_parent).real());
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        const Local boss = Builtin(self, other, CallSlot::instance_find, kObject_boss_parent, Self(self, kSelf_i));
        Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_boss_marker, 0,
                ScopeVariable(RValue_TruncateInt32(boss.real()), "x"), 468);
    }
}

} // namespace

void vtl_Object_obj_hud_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_hud_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 0);
}

void vtl_Object_obj_hud_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_hud_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud);
    Builtin(self, other, CallSlot::draw_self);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    frame.SetLine(5);
    const double lifeWidth = GlobalNumber(kGlobal_lifePiece) * (16 / GlobalNumber(kGlobal_lifePieceNum));
    DrawStock(self, other, kLivesColumn, BuiltinVariable(self, "lives"), lifeWidth);
    // A bomb piece is 2 pixels wide, whatever the number of pieces per bomb.
    DrawStock(self, other, kBombsColumn, Value(Global(kGlobal_bombs)), GlobalNumber(kGlobal_bombPiece) * 2);
    frame.SetLine(20);
    DrawMultiplier(self, other);
    Builtin(self, other, CallSlot::draw_set_valign, 0);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_hud2);
    Builtin(self, other, CallSlot::draw_text, 616, 460, Text(self, other, BuiltinVariable(self, "fps")));
    frame.SetLine(30);
    HudOutlineText(self, other, 96, 0,
                   Local("Score: ") + Script(vtl_Script_string_thousands, self, other, BuiltinVariable(self, "score")));
    HudOutlineText(self, other, 300, 0,
                   Local("Graze: ") + Script(vtl_Script_string_thousands, self, other, Value(Global(kGlobal_graze))));
    HudOutlineText(self, other, 440, 0, Local("Value: ") + Text(self, other, Value(Global(kGlobal_value))));
    frame.SetLine(40);
    DrawBossMarkers(self, other);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
}
