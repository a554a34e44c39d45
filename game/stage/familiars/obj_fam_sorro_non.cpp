// obj_fam_sorro_non: the rider of the first attacks' bullet trios. After riding its leader for 119
// steps it drifts off in a random direction at 1 to 1.5 pixels a step, the trio following it,
// until it leaves the room.
#include "stage/familiars/Familiar_Common.h"
#include "stage/familiars/Familiar_Rider.h"

#include "builtins/Builtin_Direct_Math.h"

using namespace game;

void vtl_Object_obj_fam_sorro_non_Create_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_non_Create_0", 1);
    Rider_Create(self);
}

void vtl_Object_obj_fam_sorro_non_Step_0(CInstance* self, CInstance*) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_non_Step_0", 1);
    double timer = 0;
    if (!Rider_Ride(self, &timer)) return;
    if (Equals(timer, 120)) {
        self->SetDirection(static_cast<float>(Direct_random_range(0, 360)));
        self->SetSpeed(static_cast<float>(Direct_random_range(1, 1.5)));
        SetSelf(self, kSelf_sp, self->speed);
    }
    // Gives back the speed a pause took away.
    if (Above(timer, 120)) self->SetSpeed(static_cast<float>(SelfNumber(self, kSelf_sp)));
}

void vtl_Object_obj_fam_sorro_non_Other_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_fam_sorro_non_Other_0", 1);
    Rider_OutsideRoom(self, other);
}
