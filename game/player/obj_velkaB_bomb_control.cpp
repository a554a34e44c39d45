// obj_velkaB_bomb_control: the spawner of the shot-type B bomb. It stays where the bomb began and
// releases an orb every 10 steps, 60 degrees further round each time and with the next of the
// three colours, then ends with the sixth at its step 60.
#include "player/Player_ShotHit.h"
#include "player/Player_Shots.h"

#include <cmath>

using namespace game;

namespace {
constexpr double kEvery = 10;
constexpr double kVelkaBBombControlLife = 60;
constexpr double kOrbSpeed = 7;
} // namespace

void vtl_Object_obj_velkaB_bomb_control_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaB_bomb_control_Create_0", 1);
    (void)other;
    Shot_CreateTimed(self);
    SetSelf(self, kSelf_angle, 0);
    SetSelf(self, kSelf_color, 0);
}

void vtl_Object_obj_velkaB_bomb_control_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_velkaB_bomb_control_Step_0", 1);
    if (GamePaused()) return;
    const double timer = Shot_Tick(self);
    if (Equals(std::fmod(timer, kEvery), 0)) {
        const Local orb = Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_velkaB_bomb);
        CInstance* spawner = self;
        WithInstance(self, other, orb, [spawner](CInstance* made) {
            made->SetDirection(static_cast<float>(SelfNumber(spawner, kSelf_angle)));
            SetBuiltinVariable(made, "image_index", Local(std::fmod(SelfNumber(spawner, kSelf_color), 3)));
            made->SetSpeed(static_cast<float>(kOrbSpeed));
        });
        SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(60.0));
        SetSelf(self, kSelf_color, Value(Self(self, kSelf_color)) + Local(1.0));
    }
    if (Equals(timer, kVelkaBBombControlLife)) Shot_End(self, other);
}
