/*
 * Gives familiars their shared health, shot damage, defeat, laser volley and orbit. The setup
 * fills the instance variables the others read: a hit lowers `enemy_health` by the shot's damage
 * times `dmgModifier`, and the separate defeat check destroys the familiar once health is below
 * `endHP`.
 */
#include "stage/familiars/Familiar_Common.h"

#include "builtins/Builtin_Direct_Math.h"

#include <cmath>

namespace game {

namespace {

// Damage per hit by the shot's object, in the order the hit compares them.
struct FamiliarCommonShotDamage {
    int32_t object;
    double damage;
};
constexpr FamiliarCommonShotDamage kFamiliarShotDamage[] = {
    {kObject_obj_velka_shot, 0.3},        {kObject_obj_velka_shot_orb, 0.2}, {kObject_obj_velkaA_shot2, 0.2},
    {kObject_obj_velka_shot_homing, 0.6}, {kObject_obj_velka_buster, 0.505}, {kObject_obj_velka_needle, 0.32},
    {kObject_obj_velka_shot_laser, 0.5},
};

} // namespace

void Familiar_SetUpHealth(CInstance* self, double damageFactor) {
    SetSelf(self, kSelf_enemy_health, 100);
    SetSelf(self, kSelf_dmgModifier, damageFactor);
    SetSelf(self, kSelf_pausable, 1);
    SetSelf(self, kSelf_timer, 0);
    // Copied from the health set above, so it must come after it.
    SetSelf(self, kSelf_startHP, Self(self, kSelf_enemy_health));
    SetSelf(self, kSelf_endHP, 0);
}

void Familiar_ShotHit(CInstance* self, CInstance* other) {
    if (GamePaused()) return;
    const int32_t shot = other->object_index;
    if (shot != kObject_obj_velka_shot_orb) {
        // With 100 and 0 the threshold is 10, compared with the health before this hit is taken
        // off.
        const double threshold = (SelfNumber(self, kSelf_startHP) - SelfNumber(self, kSelf_endHP)) * 0.1;
        const bool low = AtMost(Self(self, kSelf_enemy_health), threshold);
        Script(vtl_Script_sfx_play, self, other, low ? kSound_sfx_hit_lowHP : kSound_sfx_hit);
    }
    for (const FamiliarCommonShotDamage& row : kFamiliarShotDamage) {
        // A shot missing from the table does no damage, though its hit sound has already played.
        if (shot != row.object) continue;
        const Local damage = Local(row.damage) * Value(Self(self, kSelf_dmgModifier));
        SetSelf(self, kSelf_enemy_health, Value(Self(self, kSelf_enemy_health)) - damage);
        return;
    }
}

void Familiar_Defeat(CInstance* self, CInstance* other) {
    // Health exactly at `endHP` survives. At a factor of 1, homing shots of 0.6 need 167 hits.
    if (!Below(Self(self, kSelf_enemy_health), SelfNumber(self, kSelf_endHP))) return;
    Script(vtl_Script_createPoints, self, other, 10, 0, 0, 0, 32);
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_explosion);
    Builtin(self, other, CallSlot::instance_destroy);
}

void Familiar_LaserVolley(CInstance* self, CInstance* other) {
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_shot_laser);
    for (int n = 0; n < 24; ++n) {
        Script(vtl_Script_CreateStraightLaserA1, self, other, self->x, self->y, Self(self, kSelf_angle), 1000, 3, 1, 60,
               kSprite_spr_bullet_laser, 8, 60, kObject_obj_sorro_laser);
        // 24 turns of 15 degrees make 360, so the next volley starts in the same direction.
        SetSelf(self, kSelf_angle, Value(Self(self, kSelf_angle)) + Local(15.0));
    }
}

double Familiar_Count(CInstance* self) {
    const double timer = SelfNumber(self, kSelf_timer) + 1;
    SetSelf(self, kSelf_timer, timer);
    return timer;
}

// The direction serves as the orbit angle: 2 degrees a call closes the circle of radius 64 in 180
// calls. Without the attack object the familiar stays where it is.
void Familiar_Orbit(CInstance* self, CInstance* other, int32_t attackObject) {
    if (!IsTrue(Builtin(self, other, CallSlot::instance_exists, attackObject))) return;
    const float direction = self->direction;
    const double x = Number(ScopeVariable(attackObject, "x")) + Direct_lengthdir_x(64, direction);
    const double y = Number(ScopeVariable(attackObject, "y")) + Direct_lengthdir_y(64, direction);
    self->SetPosition(static_cast<float>(x), static_cast<float>(y));
    self->SetDirection(direction + 2);
}

// Rounds down, not toward zero: 2.7 gives 2, but -0.5 gives -1.
double Familiar_RandomFloor(double a, double b) {
    return std::floor(Direct_random_range(a, b));
}

} // namespace game
