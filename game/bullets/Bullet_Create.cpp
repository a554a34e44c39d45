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

void BulletCreate_Store(CInstance* bullet, const BulletFields& fields) {
    if (fields.direction != nullptr) SetBuiltinVariable(bullet, "direction", *fields.direction);
    SetSelf(bullet, kSelf_Speed, fields.speed);
    SetSelf(bullet, kSelf_HSpeed, fields.hspeed);
    SetSelf(bullet, kSelf_VSpeed, fields.vspeed);
    SetBuiltinVariable(bullet, "sprite_index", fields.sprite);
    SetBuiltinVariable(bullet, "depth", Local(0.0) - fields.layer - Local(1.0));
    SetBuiltinVariable(bullet, "image_index", fields.colour);
    SetSelf(bullet, kSelf_accel, fields.accel);
    SetSelf(bullet, kSelf_maxSpeed, fields.maxSpeed);
    SetSelf(bullet, kSelf_accelX, fields.accelX);
    SetSelf(bullet, kSelf_maxSpeedX, fields.maxSpeedX);
    SetSelf(bullet, kSelf_accelY, fields.accelY);
    SetSelf(bullet, kSelf_maxSpeedY, fields.maxSpeedY);
    SetSelf(bullet, kSelf_accelAng, fields.accelAng);
    if (fields.maxAngle != nullptr) SetSelf(bullet, kSelf_maxAngle, *fields.maxAngle);
    else SetSelf(bullet, kSelf_maxAngle, static_cast<double>(bullet->direction));
}

Local BulletCreate_HSpeed(CInstance* self, CInstance* other, const Local& speed, const Local& direction) {
    return speed * Builtin(self, other, CallSlot::dcos, direction);
}

Local BulletCreate_VSpeed(CInstance* self, CInstance* other, const Local& speed, const Local& direction) {
    return (Local(0.0) - speed) * Builtin(self, other, CallSlot::dsin, direction);
}

}  // namespace game
