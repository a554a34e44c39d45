// obj_fam_sorro_n3: the two laser orbs of the third attack. On a 960-step cycle each aims at the
// player at step 120 and fires a ring of 24 lasers every 10 steps until 239, each ring a degree
// further counter-clockwise; then aims again at 600 and fires until 839, turning clockwise. Sparks
// show at the orb through both windows. Shots do not hurt it.
#include "stage/familiars/Familiar_Common.h"

#include <cmath>

using namespace game;

namespace {

bool Within(double timer, double from, double to) {
    return AtLeast(timer, from) && Below(timer, to);
}

void FamSorroN3Aim(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_angle, Script(vtl_Script_getAngleToPlayer, self, other, self->x, self->y));
}

void VolleyAndTurn(CInstance* self, CInstance* other, double turn) {
    Familiar_LaserVolley(self, other);
    SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(turn));
}

} // namespace

void vtl_Object_obj_fam_sorro_n3_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n3_Create_0", 1);
    Familiar_SetUpHealth(self, 0);
    SetSelf(self, kSelf_thing, Familiar_RandomFloor(60, 90));
}

void vtl_Object_obj_fam_sorro_n3_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n3_Step_0", 1);
    if (GamePaused()) return;
    const double timer = Familiar_Count(self);
    const bool tenth = Equals(std::fmod(timer, 10), 0);
    if (Equals(timer, 120)) FamSorroN3Aim(self, other);
    if (Within(timer, 120, 240) && tenth) VolleyAndTurn(self, other, 1);
    if (Within(timer, 120, 240) || Within(timer, 600, 840)) {
        Script(vtl_Script_effect_laser, self, other, self->x, self->y, Script(vtl_Script_bc_transform, self, other, 8),
               6);
    }
    if (Equals(timer, 600)) FamSorroN3Aim(self, other);
    if (Within(timer, 600, 840) && tenth) VolleyAndTurn(self, other, -1);
    if (Equals(timer, 960)) SetSelf(self, kSelf_timer, 0);
    Familiar_Defeat(self, other);
}

void vtl_Object_obj_fam_sorro_n3_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_n3_Collision_23", 1);
    Familiar_ShotHit(self, other);
}
