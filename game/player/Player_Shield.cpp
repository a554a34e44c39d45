/*
 * Drives a shield that rides on the player and fades out. Shield_Create makes it fully opaque and
 * resets its timer. Each unpaused Shield_Step moves it to the player, adds one to the timer and
 * sets the angle to eight times the timer. Once the timer passes life.fadeAfter, alpha drops by
 * 0.02 a step, which takes 50 steps to reach 0. The shield is destroyed when the timer equals
 * life.end exactly.
 */
#include "player/Player_Shield.h"

namespace game {

void Shield_Create(CInstance* self) {
    self->image_alpha = 1;
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 1);
}

void Shield_Step(const ShieldLife& life, CInstance* self, CInstance* other) {
    if (GamePaused()) return;
    // No player: the reads give undefined, which places the shield at 0.
    self->SetPosition(static_cast<float>(ScopeVariable(kObject_player_parent, "x").real()), self->y);
    self->SetPosition(self->x, static_cast<float>(ScopeVariable(kObject_player_parent, "y").real()));
    SetSelf(self, kSelf_timer, Value(Self(self, kSelf_timer)) + Local(1.0));
    self->SetImageAngle(static_cast<float>(SelfNumber(self, kSelf_timer) * 8));
    if (Above(Self(self, kSelf_timer), life.fadeAfter)) {
        self->image_alpha = static_cast<float>(static_cast<double>(self->image_alpha) - 0.02);
    }
    if (Equals(Self(self, kSelf_timer), life.end)) Builtin(self, other, CallSlot::instance_destroy);
}

} // namespace game
