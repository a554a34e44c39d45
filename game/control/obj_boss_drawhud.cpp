// obj_boss_drawhud: the boss's health bar (4 pixels a point, its columns drawn from the right end
// at x 136 + length down to x 137) and the remaining bars as small squares, at half alpha while
// the player is near the top of the screen.
#include "Game_Code.h"

#include <cmath>

using namespace game;

namespace {

constexpr double kBarRight = 136;
// With colouring 0 the bar's last 30 points (120 pixels) are the spell card's.
constexpr double kSpellColumns = 120;

// The column sprite at column i of a bar a pixels long; -1 draws nothing.
int32_t ColumnSprite(const RValue& lifeType, double i, double a) {
    if (Equals(lifeType, 0)) return Above(i, a - kSpellColumns) ? kSprite_spr_hud_bossHP_spell : kSprite_spr_hud_bossHP;
    if (Equals(lifeType, 1)) return kSprite_spr_hud_bossHP;
    if (Equals(lifeType, 2)) return kSprite_spr_hud_bossHP_spell;
    return -1;
}

} // namespace

void vtl_Object_obj_boss_drawhud_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_boss_drawhud_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_boss_drawhud_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_boss_drawhud_Draw_0", 1);
    const bool playerNearTop = Below(ScopeVariable(kObject_player_parent, "y"), 64);
    Builtin(self, other, CallSlot::draw_set_alpha, playerNearTop ? 0.5 : 1.0);
    const double a = std::ceil(GlobalNumber(kGlobal_bossHealth) * 4);
    frame.SetLine(3);
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), a);
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        const double i = SelfNumber(self, kSelf_i);
        const int32_t sprite = ColumnSprite(Global(kGlobal_bossLifeType), i, a);
        if (sprite >= 0) Builtin(self, other, CallSlot::draw_sprite, sprite, 0, a + kBarRight - i, 18);
    }
    frame.SetLine(10);
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), GlobalNumber(kGlobal_bossLives));
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        const double i = SelfNumber(self, kSelf_i);
        Builtin(self, other, CallSlot::draw_sprite, kSprite_spr_hud_bosslife, 0, 96 + std::fmod(i, 6) * 5,
                16 + std::floor(i / 6) * 5);
    }
    Builtin(self, other, CallSlot::draw_set_alpha, 1);
}
