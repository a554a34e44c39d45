/*
 * Plays a timed explosion from the values of an `ExplosionKind`, with progress kept in the
 * instance's `timer`. Each unpaused step advances the timer and fires what is due, until the last
 * step calls the kind's own ending and destroys the instance.
 */
#include "stage/explosions/Explosion_Effect.h"

#include "builtins/Builtin_Direct_Math.h"

namespace game {

namespace {

constexpr double kSlowRoomSpeed = 5;
constexpr double kRoomSpeed = 60;
constexpr double kLastRingStep = 14;

void Particles(CInstance* self, CInstance* other, double x, double y, GlobalSlot type, double count) {
    Builtin(self, other, CallSlot::part_particles_create, Global(kGlobal_p_system), x, y, Global(type), count);
}

// Step 1 places 34 particles from 145 degrees on, step 14 only 8 from 275, so the ring opens into
// a shrinking arc.
void Ring(CInstance* self, CInstance* other, const ExplosionKind& kind, double timer) {
    Particles(self, other, self->x, self->y + 2, kind.flame, 1);
    SetSelf(self, kSelf_angle, 135 + timer * 10);
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), 36 - timer * 2);
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        const float angle = static_cast<float>(SelfNumber(self, kSelf_angle));
        const double x = self->x + Direct_lengthdir_x(static_cast<float>(kind.ringRadius), angle);
        const double y = self->y - kind.ringRise + Direct_lengthdir_y(static_cast<float>(kind.ringRadius), angle);
        Particles(self, other, x, y, kind.ring, 1);
        SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(10.0));
    }
}

} // namespace

void Explosion_Create(CInstance* self) {
    SetSelf(self, kSelf_pausable, 0);
    SetSelf(self, kSelf_timer, 0);
}

void Explosion_Step(CInstance* self, CInstance* other, const ExplosionKind& kind) {
    if (GamePaused()) return;
    const double timer = SelfNumber(self, kSelf_timer) + 1;
    SetSelf(self, kSelf_timer, timer);
    if (Equals(timer, 1)) {
        if (kind.slowMotion) SetBuiltinVariable(self, "room_speed", Local(kSlowRoomSpeed));
        const Local voice = Script(vtl_Script_sfx_play, self, other, kind.sound);
        // The pitch goes on the voice just started, not on the sound itself.
        if (kind.pitch != 0) Builtin(self, other, CallSlot::audio_sound_pitch, voice, kind.pitch);
        Particles(self, other, self->x, self->y, kind.dot, kind.dots);
    }
    if (AtMost(timer, kLastRingStep)) Ring(self, other, kind, timer);
    // This runs at step 15, so a slow-motion kind needs a `lastStep` of at least 15, or the room
    // stays slow.
    if (kind.slowMotion && Equals(timer, kLastRingStep + 1)) SetBuiltinVariable(self, "room_speed", Local(kRoomSpeed));
    if (Equals(timer, kind.lastStep)) {
        // The ending runs first because it still uses the instance.
        if (kind.end != nullptr) kind.end(self, other);
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

} // namespace game
