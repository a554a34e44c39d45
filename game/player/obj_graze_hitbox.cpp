// obj_graze_hitbox: the player's graze and collection box. It follows the player, and once the
// collected items of a chain (bonusPt + bonusPw) reach 20 it runs their window down; when the
// window closes it raises the multiplier by the chain's size, announces it and starts a
// cool-down. It draws the chain's count and, from 20 on, the window as a bar above the player.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "player/Player_Shots.h"

using namespace game;

namespace {

constexpr double kCoolDown = 150;
constexpr double kWindow = 120; // a full bar

struct Award {
    double count;  // the chain reaches at least this
    double figure; // shown by the bonus text
    double raise;  // added to the multiplier
    int32_t sound;
};
constexpr Award kAwards[] = {{60, 2, 0.5, kSound_sfx_bonus_life},
                             {50, 1.6, 0.425, kSound_sfx_bonus_bomb},
                             {40, 1.2, 0.35, kSound_sfx_bonus_bomb},
                             {30, 0.8, 0.275, kSound_sfx_bonus_bomb},
                             {20, 0.5, 0.2, kSound_sfx_bonus_bomb}};

Local ChainCount() {
    return Value(Global(kGlobal_bonusPt)) + Value(Global(kGlobal_bonusPw));
}

void GiveAward(CInstance* self, CInstance* other) {
    const Local count = ChainCount();
    for (const Award& award : kAwards) {
        if (!AtLeast(count, award.count)) continue;
        const Local text =
            Builtin(self, other, CallSlot::instance_create, self->x, self->y - 64, kObject_obj_text_bonus);
        WithInstance(self, other, text,
                     [&award](CInstance* shown) { shown->SetImageAngle(static_cast<float>(award.figure)); });
        SetGlobal(kGlobal_multiplier, Value(Global(kGlobal_multiplier)) + Local(award.raise));
        SetGlobal(kGlobal_multTimer, 300);
        Script(vtl_Script_sfx_play, self, other, award.sound);
        break;
    }
    SetGlobal(kGlobal_bonusPt, 0);
    SetGlobal(kGlobal_bonusPw, 0);
    SetSelf(self, kSelf_bonusDuck, kCoolDown);
    SetGlobal(kGlobal_bonusTimer, -1);
}

} // namespace

void vtl_Object_obj_graze_hitbox_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_graze_hitbox_Create_0", 1);
    SetSelf(self, kSelf_bonusDuck, 0);
    SetSelf(self, kSelf_pausable, 1);
    // One box at a time: a second one removes itself and the older stays.
    if (AtLeast(Builtin(self, other, CallSlot::instance_number, kObject_obj_graze_hitbox), 2)) {
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

void vtl_Object_obj_graze_hitbox_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_graze_hitbox_Step_0", 1);
    if (GamePaused()) return;
    if (IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_player_parent))) {
        self->SetPosition(static_cast<float>(ScopeVariable(kObject_player_parent, "x").real()),
                          static_cast<float>(ScopeVariable(kObject_player_parent, "y").real()));
    } else {
        Builtin(self, other, CallSlot::instance_destroy);
    }
    if (AtLeast(ChainCount(), 20) && Above(Global(kGlobal_bonusTimer), 0)) {
        SetGlobal(kGlobal_bonusTimer, Value(Global(kGlobal_bonusTimer)) - Local(1.0));
    }
    if (Above(Self(self, kSelf_bonusDuck), 0))
        SetSelf(self, kSelf_bonusDuck, Value(Self(self, kSelf_bonusDuck)) - Local(1.0));
    if (Equals(Self(self, kSelf_bonusDuck), 0) && Equals(Global(kGlobal_bonusTimer), 0)) GiveAward(self, other);
}

void vtl_Object_obj_graze_hitbox_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_graze_hitbox_Draw_0", 1);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_point);
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    const Local count = ChainCount();
    const RValue& window = Global(kGlobal_bonusTimer);
    if (!Above(count, 0) || !Above(window, 0)) return;
    const Local text = Builtin(self, other, CallSlot::string, count) + Local(" / 20");
    Script(vtl_Script_draw_text_outline, self, other, self->x, self->y - 66, text, kColourBlack);
    if (AtLeast(count, 20)) {
        Builtin(self, other, CallSlot::draw_healthbar, self->x - 24, self->y - 50, self->x + 24, self->y - 46,
                Number(window) / kWindow * 100, kColourBlack, kColourWhite, kColourWhite, 180, 0, 0);
    }
}
