// player_shot_velkaA (shot, orbPos): the shots of shot type A. On every sixth count a main
// volley of two to eight shots from the player, with the shot sound; at full power, on every
// eighth count, three shots from each of the first two orbs, fanned inward when focused and
// outward when not.
#include "player/Player_Input.h"
#include "player/Player_Shots.h"

using namespace game;

namespace {

struct MainShot {
    int32_t object;
    double dx;
    double angle;
};

constexpr MainShot kLevel0[] = {{kObject_obj_velka_shot, 0, 88}, {kObject_obj_velka_shot, 0, 92}};
constexpr MainShot kLevel1[] = {{kObject_obj_velka_shot, 0, 83},
                                {kObject_obj_velka_shot, 0, 88},
                                {kObject_obj_velka_shot, 0, 92},
                                {kObject_obj_velka_shot, 0, 97}};
// Level 2's six; levels 3 and 4 add the last two.
constexpr MainShot kLevel2To4[] = {{kObject_obj_velka_shot, 0, 78},      {kObject_obj_velka_shot, 0, 83},
                                   {kObject_obj_velka_shot_orb, -8, 90}, {kObject_obj_velka_shot_orb, 8, 90},
                                   {kObject_obj_velka_shot, 0, 98},      {kObject_obj_velka_shot, 0, 103},
                                   {kObject_obj_velka_shot, 0, 73},      {kObject_obj_velka_shot, 0, 108}};

struct PlayerShotVelkaAVolley {
    const MainShot* shots;
    int count;
};
constexpr PlayerShotVelkaAVolley kMainVolleys[5] = {
    {kLevel0, 2}, {kLevel1, 4}, {kLevel2To4, 6}, {kLevel2To4, 8}, {kLevel2To4, 8}};

// The orb volley's angles: orb row 0's three, then orb row 1's.
constexpr double kOrbFanFocused[2][3] = {{85, 86, 87}, {95, 96, 97}};
constexpr double kOrbFanWide[2][3] = {{105, 110, 115}, {75, 70, 65}};

} // namespace

RValue& vtl_Script_player_shot_velkaA(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    FunctionFrame frame("vtl_Script_player_shot_velkaA", 1);
    const Arguments argument(argc, args);
    Local orbs = Value(argument[1]);
    const int32_t level = Shot_Level(Global(kGlobal_pwr));
    if (level < 0) return Return(result, 0);

    if (Shot_Every(argument[0], 6)) {
        Shot_Sound(self, other);
        const PlayerShotVelkaAVolley& volley = kMainVolleys[level];
        for (int i = 0; i < volley.count; ++i) {
            const MainShot& shot = volley.shots[i];
            Shot_Fire(self, other, shot.object, self->x + shot.dx, self->y, shot.angle);
        }
    }
    if (level == 4 && Shot_Every(argument[0], 8)) {
        const auto& fan = Input_FocusHeld(self, other) ? kOrbFanFocused : kOrbFanWide;
        for (int32_t row = 0; row < 2; ++row) {
            for (double angle : fan[row]) {
                const double x = self->x + Shot_OrbOffset(orbs.rv(), row, 0);
                const double y = self->y + Shot_OrbOffset(orbs.rv(), row, 1);
                Shot_Fire(self, other, kObject_obj_velkaA_shot2, x, y, angle);
            }
        }
    }
    return Return(result, 0);
}
