// What the bullet and laser creation scripts share: the bullet cap, the spawn cloud, the new
// instance, and the motion fields stored into a new bullet.
//
// Every creation script first stores its object argument into the caller's `obj`, also when
// the cap stops it. While the bullet count of this step (`instcount`) is below 3000 it shows the
// spawn cloud in the bullet's colour for `cloudLife` steps, creates the instance (its Create
// event runs inside) and fills it; otherwise it creates nothing and answers -4.
#pragma once

#include "Game_Code.h"

namespace game {

constexpr double kBulletCap = 3000;

// The new instance's id, or -4 (the cap). `object` is read from the caller's `obj`.
Local BulletCreate_Spawn(CInstance* self, CInstance* other, const RValue& x, const RValue& y, const RValue& colour,
                         const RValue& cloudLife, const RValue& object);

// The bullet motion fields in the order the scripts store them. `direction` is set first when
// given (null for the B forms, which keep the new instance's own); a null `maxAngle` stores the
// direction as the instance reads it back (wrapped into 0 to 360).
struct BulletFields {
    const Local* direction;
    Local speed, hspeed, vspeed;
    Local sprite, layer, colour;
    Local accel, maxSpeed, accelX, maxSpeedX, accelY, maxSpeedY, accelAng;
    const Local* maxAngle;
};
void BulletCreate_Store(CInstance* bullet, const BulletFields& fields);

// speed * dcos(direction) and -speed * dsin(direction): the launch velocity of the A and C forms.
Local BulletCreate_HSpeed(CInstance* self, CInstance* other, const Local& speed, const Local& direction);
Local BulletCreate_VSpeed(CInstance* self, CInstance* other, const Local& speed, const Local& direction);

// The A and C forms (speed and direction, optionally turning and accelerating): where each takes
// its arguments. The sprite, layer, colour and object follow each other from `sprite` on; -1
// marks an argument the form does not take (accel 0, maxSpeed = speed, accelAng 0, maxAngle =
// the direction read back).
struct AngledShot {
    int accelAng = -1, maxAngle = -1, accel = -1, maxSpeed = -1;
    int sprite = 4;
    // Run last, acting as the new bullet (the loose laser's stretch).
    void (*after)(CInstance* bullet, const Arguments& argument) = nullptr;
};
Local BulletCreate_Angled(CInstance* self, CInstance* other, const Arguments& argument, const AngledShot& form);
// The B forms (hspeed, vspeed; with `limits` also accelX, accelY, maxSpeedX, maxSpeedY).
Local BulletCreate_Components(CInstance* self, CInstance* other, const Arguments& argument, bool limits);

// Runs `fill` acting as the new bullet `id` (a with-block on it) when it is an instance.
template <typename Fill>
void BulletCreate_With(CInstance* self, CInstance* other, const Local& id, Fill fill) {
    if (!Above(id, 0)) return;
    CInstance* actor = self;
    CInstance* caller = other;
    for (WithBlock with(actor, caller, RValue_TruncateInt32(Number(id))); with.Running(); with.Next()) {
        fill(actor);
    }
}

} // namespace game
