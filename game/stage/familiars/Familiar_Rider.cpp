/*
 * Keeps a rider on its leader by copying the position anew each unpaused step, and tells the
 * caller through the result and the count when to act itself.
 */
#include "stage/familiars/Familiar_Rider.h"

#include "stage/familiars/Familiar_Common.h"

namespace game {

namespace {

// The leader's position, or (0, 0) when there is no such instance.
void LeaderPosition(CInstance* self, float* x, float* y) {
    const int32_t leaderId = self->GetAlarm(0);
    CInstance* leader = leaderId >= INSTANCE_ID_FIRST ? CInstance::Find(leaderId) : nullptr;
    // A leader already marked or deactivated counts as gone even though the lookup found it.
    const bool present = leader != nullptr && !leader->marked && !leader->deactivated;
    *x = present ? leader->x : 0.0f;
    *y = present ? leader->y : 0.0f;
}

} // namespace

void Rider_Create(CInstance* self) {
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_sp, 0);
}

bool Rider_Ride(CInstance* self, double* timer) {
    if (GamePaused()) {
        // The old speed is not kept here, so a rider that must move on after a pause has to
        // restore it from `sp`.
        self->SetSpeed(0);
        return false;
    }
    *timer = Familiar_Count(self);
    if (Below(*timer, 120)) {
        float x = 0, y = 0;
        LeaderPosition(self, &x, &y);
        self->SetPosition(x, y);
    }
    return true;
}

void Rider_OutsideRoom(CInstance* self, CInstance* other) {
    if (GamePaused()) return;
    Builtin(self, other, CallSlot::instance_destroy);
}

} // namespace game
