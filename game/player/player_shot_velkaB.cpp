// player_shot_velkaB (shot, orbPos): the shots of shot type B. On every sixth count a main volley
// with the shot sound (a pair, three shots, or from power 96 a fan of four kept in the player's
// `angle` and `i`); homing shots from the first orbs every eighth count (every fourth from power
// 96); busters from the orbs every twentieth count from power 64, spread sideways by focus at
// the two highest levels.
#include "player/Player_Input.h"
#include "player/Player_Shots.h"

using namespace game;

namespace {

// hspeed of an orb's four busters, in creation order.
constexpr double kBusterFocused[4] = {-0.75, -0.4, 0.4, 0.75};
constexpr double kBusterWide[4] = {-3, -1, 1, 3};

void MainVolley(CInstance* self, CInstance* other, int32_t level) {
    Shot_Sound(self, other);
    if (level == 0) {
        Shot_Fire(self, other, kObject_obj_velka_shot, self->x - 10, self->y, 90);
        Shot_Fire(self, other, kObject_obj_velka_shot, self->x + 10, self->y, 90);
    } else if (level <= 2) {
        for (double angle : {90.0, 85.0, 95.0}) Shot_Fire(self, other, kObject_obj_velka_shot, self->x, self->y, angle);
    } else {
        // The fan runs on the player's own `angle` and `i`.
        SetSelf(self, kSelf_angle, 75);
        for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), 4);
             SetSelf(self, kSelf_i, Value(Self(self, kSelf_i)) + Local(1.0))) {
            Shot_Fire(self, other, kObject_obj_velka_shot, self->x, self->y, SelfNumber(self, kSelf_angle));
            SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(10.0));
        }
    }
}

Local AtOrb(CInstance* self, CInstance* other, int32_t object, RValue& orbs, int32_t row) {
    return Shot_Create(self, other, object, self->x + Shot_OrbOffset(orbs, row, 0),
                       self->y + Shot_OrbOffset(orbs, row, 1));
}

void SetHSpeed(CInstance* self, CInstance* other, const Local& shot, double hspeed) {
    WithInstance(self, other, shot, [hspeed](CInstance* target) { target->SetHSpeed(static_cast<float>(hspeed)); });
}

void BusterVolley(CInstance* self, CInstance* other, int32_t level, RValue& orbs) {
    if (level == 2) {
        AtOrb(self, other, kObject_obj_velka_buster, orbs, 0);
        AtOrb(self, other, kObject_obj_velka_buster, orbs, 1);
        return;
    }
    const double* spread = Input_FocusHeld(self, other) ? kBusterFocused : kBusterWide;
    for (int32_t row = 2; row <= (level == 4 ? 3 : 2); ++row) {
        for (int i = 0; i < 4; ++i) {
            SetHSpeed(self, other, AtOrb(self, other, kObject_obj_velka_buster, orbs, row), spread[i]);
        }
    }
}

} // namespace

RValue& vtl_Script_player_shot_velkaB(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_player_shot_velkaB", 1);
    const Arguments argument(argc, args);
    Local orbs = Value(argument[1]);
    const int32_t level = Shot_Level(Global(kGlobal_pwr));
    if (level < 0) return Return(result, 0);

    if (Shot_Every(argument[0], 6)) MainVolley(self, other, level);
    if (level >= 1 && Shot_Every(argument[0], level <= 2 ? 8 : 4)) {
        AtOrb(self, other, kObject_obj_velka_shot_homing, orbs.rv(), 0);
        if (level >= 2) AtOrb(self, other, kObject_obj_velka_shot_homing, orbs.rv(), 1);
    }
    if (level >= 2 && Shot_Every(argument[0], 20)) BusterVolley(self, other, level, orbs.rv());
    return Return(result, 0);
}
