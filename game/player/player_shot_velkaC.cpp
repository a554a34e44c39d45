// player_shot_velkaC (shot, orbPos): the shots of shot type C. The shot sound on every sixth
// count, with a pair of main shots below power 64; lasers every thirtieth count from power 64
// (two side by side at full power unless focused); a pair of needles from each orb every fourth
// count from power 32, some leaning outward while not focused.
#include "player/Player_Input.h"
#include "player/Player_Shots.h"

#include <vector>

using namespace game;

namespace {

struct NeedleAngle {
    double focused, wide;
};
// Per level, the needles in creation order: orb 0 left, orb 0 right, orb 1 left, ...
constexpr NeedleAngle kNeedles[5][8] = {
    {},
    {{90, 90}, {90, 90}},
    {{90, 93}, {90, 90}, {90, 90}, {90, 87}},
    {{90, 93}, {90, 90}, {90, 90}, {90, 87}, {90, 93}, {90, 87}},
    {{90, 95}, {90, 93}, {90, 87}, {90, 85}, {90, 90}, {90, 90}, {90, 90}, {90, 90}},
};

void LaserVolley(CInstance* self, CInstance* other, int32_t level) {
    if (level == 4 && !Input_FocusHeld(self, other)) {
        Shot_Fire(self, other, kObject_obj_velka_shot_laser, self->x - 4, self->y, 90);
        Shot_Fire(self, other, kObject_obj_velka_shot_laser, self->x + 4, self->y, 90);
    } else {
        Shot_Fire(self, other, kObject_obj_velka_shot_laser, self->x, self->y, 90);
    }
}

// The needles whose angle has one value are aimed at once; the others wait for the focus state,
// which is found once after the last needle of the volley is made.
void NeedleVolley(CInstance* self, CInstance* other, int32_t level, RValue& orbs) {
    struct Waiting {
        Local shot;
        NeedleAngle angle;
    };
    std::vector<Waiting> waiting;
    int32_t needle = 0;
    for (int32_t row = 0; row < level; ++row) {
        for (double side : {-4.0, 4.0}) {
            const NeedleAngle angle = kNeedles[level][needle++];
            const double x = self->x + Shot_OrbOffset(orbs, row, 0) + side;
            const double y = self->y + Shot_OrbOffset(orbs, row, 1);
            Local shot = Shot_Create(self, other, kObject_obj_velka_needle, x, y);
            if (angle.focused == angle.wide) {
                Shot_Aim(self, other, shot, angle.focused);
            } else {
                waiting.push_back({shot, angle});
            }
        }
    }
    if (waiting.empty()) return;
    const bool focused = Input_FocusHeld(self, other);
    for (const Waiting& shot : waiting)
        Shot_Aim(self, other, shot.shot, focused ? shot.angle.focused : shot.angle.wide);
}

} // namespace

RValue& vtl_Script_player_shot_velkaC(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_player_shot_velkaC", 1);
    const Arguments argument(argc, args);
    Local orbs = Value(argument[1]);
    const int32_t level = Shot_Level(Global(kGlobal_pwr));
    if (level < 0) return Return(result, 0);

    if (Shot_Every(argument[0], 6)) {
        Shot_Sound(self, other);
        if (level <= 1) {
            Shot_Fire(self, other, kObject_obj_velka_shot, self->x - 10, self->y, 90);
            Shot_Fire(self, other, kObject_obj_velka_shot, self->x + 10, self->y, 90);
        }
    }
    if (level >= 2 && Shot_Every(argument[0], 30)) LaserVolley(self, other, level);
    if (level >= 1 && Shot_Every(argument[0], 4)) NeedleVolley(self, other, level, orbs.rv());
    return Return(result, 0);
}
