/*
 * Turns a creation script's arguments into a new bullet. The two form functions pick sprite,
 * layer, colour and object out of the argument list, let the spawn function make the instance, and
 * then fill it while acting as it. The fill works out speed and velocity components and passes
 * them on as one set of fields to be stored. When nothing was created the id is -4, which is not
 * above 0, so the fill is skipped and the caller still gets that id back.
 */
#include "bullets/Bullet_Create.h"

namespace game {

Local BulletCreate_Spawn(CInstance* self, CInstance* other, const RValue& x, const RValue& y, const RValue& colour,
                         const RValue& cloudLife, const RValue& object) {
    SetSelf(self, kSelf_obj, object);
    if (!Below(Global(kGlobal_instcount), kBulletCap)) return Local(-4.0);
    const Local tint = Script(vtl_Script_bc_transform, self, other, colour);
    Script(vtl_Script_effect_delaycloud, self, other, x, y, tint, cloudLife);
    return Builtin(self, other, CallSlot::instance_create, x, y, Self(self, kSelf_obj));
}

// Speed, HSpeed and VSpeed go into the instance's own variables, not the built-in motion; a bullet
// run by Bullet_Step starts to move only when Launch copies them over.
void BulletCreate_Store(CInstance* bullet, const BulletFields& fields) {
    if (fields.direction != nullptr) SetBuiltinVariable(bullet, "direction", *fields.direction);
    SetSelf(bullet, kSelf_Speed, fields.speed);
    SetSelf(bullet, kSelf_HSpeed, fields.hspeed);
    SetSelf(bullet, kSelf_VSpeed, fields.vspeed);
    SetBuiltinVariable(bullet, "sprite_index", fields.sprite);
    // The layer doubles as the spawn delay: layer 3 gives depth -4, which Bullet_Step raises to -1
    // in three steps, launching in the fourth. Layer 0 gives -1 and launches in the first.
    SetBuiltinVariable(bullet, "depth", Local(0.0) - fields.layer - Local(1.0));
    SetBuiltinVariable(bullet, "image_index", fields.colour);
    SetSelf(bullet, kSelf_accel, fields.accel);
    SetSelf(bullet, kSelf_maxSpeed, fields.maxSpeed);
    SetSelf(bullet, kSelf_accelX, fields.accelX);
    SetSelf(bullet, kSelf_maxSpeedX, fields.maxSpeedX);
    SetSelf(bullet, kSelf_accelY, fields.accelY);
    SetSelf(bullet, kSelf_maxSpeedY, fields.maxSpeedY);
    SetSelf(bullet, kSelf_accelAng, fields.accelAng);
    // This has to follow the direction write at the top, because the fallback reads that value
    // back from the instance.
    if (fields.maxAngle != nullptr)
        SetSelf(bullet, kSelf_maxAngle, *fields.maxAngle);
    else
        SetSelf(bullet, kSelf_maxAngle, static_cast<double>(bullet->direction));
}

Local BulletCreate_HSpeed(CInstance* self, CInstance* other, const Local& speed, const Local& direction) {
    return speed * Builtin(self, other, CallSlot::dcos, direction);
}

Local BulletCreate_VSpeed(CInstance* self, CInstance* other, const Local& speed, const Local& direction) {
    // The sign is turned because y grows downward: speed 4 at direction 90 gives vspeed -4, which
    // is up the screen.
    return (Local(0.0) - speed) * Builtin(self, other, CallSlot::dsin, direction);
}

Local BulletCreate_Angled(CInstance* self, CInstance* other, const Arguments& argument, const AngledShot& form) {
    const int s = form.sprite;
    const Local id =
        BulletCreate_Spawn(self, other, argument[0], argument[1], argument[s + 2], argument[s + 1], argument[s + 3]);
    BulletCreate_With(self, other, id, [&](CInstance* bullet) {
        const Local speed = Value(argument[2]), direction = Value(argument[3]);
        const Local hspeed = BulletCreate_HSpeed(bullet, other, speed, direction);
        const Local vspeed = BulletCreate_VSpeed(bullet, other, speed, direction);
        // Held in a named local because the field set keeps only a pointer to it, which must stay
        // valid through the store.
        const Local maxAngle = form.maxAngle >= 0 ? Value(argument[form.maxAngle]) : Local(0.0);
        BulletCreate_Store(bullet, {.direction = &direction,
                                    .speed = speed,
                                    .hspeed = hspeed,
                                    .vspeed = vspeed,
                                    .sprite = Value(argument[s]),
                                    .layer = Value(argument[s + 1]),
                                    .colour = Value(argument[s + 2]),
                                    .accel = form.accel >= 0 ? Value(argument[form.accel]) : Local(0.0),
                                    .maxSpeed = form.maxSpeed >= 0 ? Value(argument[form.maxSpeed]) : speed,
                                    .accelX = Local(0.0),
                                    .maxSpeedX = hspeed,
                                    .accelY = Local(0.0),
                                    .maxSpeedY = vspeed,
                                    .accelAng = form.accelAng >= 0 ? Value(argument[form.accelAng]) : Local(0.0),
                                    .maxAngle = form.maxAngle >= 0 ? &maxAngle : nullptr});
        // Runs after the store because the hook may need the new sprite: Stretch divides by
        // sprite_width and sprite_height.
        if (form.after != nullptr) form.after(bullet, argument);
    });
    return id;
}

Local BulletCreate_Components(CInstance* self, CInstance* other, const Arguments& argument, bool limits) {
    // With limits, arguments 4 to 7 hold the accelerations and maximum speeds, which pushes the
    // sprite from 4 to 8.
    const int s = limits ? 8 : 4;
    const Local id =
        BulletCreate_Spawn(self, other, argument[0], argument[1], argument[s + 2], argument[s + 1], argument[s + 3]);
    BulletCreate_With(self, other, id, [&](CInstance* bullet) {
        const Local hspeed = Value(argument[2]), vspeed = Value(argument[3]);
        const Local speed = Script(vtl_Script_hypotenuse, bullet, other, hspeed, vspeed);
        // No direction is given, as the heading follows from the two components at launch. The
        // stored maxAngle is therefore the instance's direction before launch, and accelAng 0
        // keeps the bullet from turning toward it.
        BulletCreate_Store(
            bullet,
            {.direction = nullptr,
             .speed = speed,
             .hspeed = hspeed,
             .vspeed = vspeed,
             .sprite = Value(argument[s]),
             .layer = Value(argument[s + 1]),
             .colour = Value(argument[s + 2]),
             .accel = Local(0.0),
             .maxSpeed = limits ? Script(vtl_Script_hypotenuse, bullet, other, argument[6], argument[7]) : speed,
             .accelX = limits ? Value(argument[4]) : Local(0.0),
             .maxSpeedX = limits ? Value(argument[6]) : hspeed,
             .accelY = limits ? Value(argument[5]) : Local(0.0),
             .maxSpeedY = limits ? Value(argument[7]) : vspeed,
             .accelAng = Local(0.0),
             .maxAngle = nullptr});
    });
    return id;
}

} // namespace game
