/*
 * Runs the shared part of the boss's attacks from one table of rows, looked up by object index.
 * Create copies the row onto the boss instance and into the global bossHealth, then makes the
 * countdown and bar display. Hits only lower bossHealth. The end is decided in Step, after the
 * pattern has run, by comparing bossHealth with the endHP that Create stored. Create therefore has
 * to run before Step or Hit, which read endHP, dmgModifier and bomModifier back from the instance.
 */
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_World.h"

#include <iterator>

namespace game {

namespace {

// These lists must stay above kAttacks: its rows copy them during start-up, and objects in one
// source file are initialised in the order they are defined.
const std::vector<InstanceSlot> kNonSpellPattern = {kSelf_angle2, kSelf_angle3, kSelf_bul1, kSelf_bul2,
                                                    kSelf_bul3,   kSelf_idfam,  kSelf_color};
const std::vector<InstanceSlot> kColourAndPhase = {kSelf_color, kSelf_phase};
const std::vector<InstanceSlot> kAnglesColourAndPhase = {kSelf_angle2, kSelf_angle3, kSelf_color, kSelf_phase};

// With a bar that ends at 0 both rules give the same level; they part once the end level is
// higher.
constexpr LowHealthLevel kSpan = LowHealthLevel::TenthOfSpan;
constexpr LowHealthLevel kAboveEnd = LowHealthLevel::TenthAboveEnd;

// The fight's attacks in object-index order: the Create values and the end-of-attack blocks.
// clang-format off
const BossAttack kAttacks[] = {
    {kObject_obj_test_sorro, 100, 30, 0.1, 1, 5, 0, 120, 106, kNonSpellPattern, kSpan, -1, false, true, 10, 10, false,
     kObject_obj_ninae_inbetw_n1, -1},
    {kObject_obj_test_sorro3, 100, 0, 0.1, 1, 4, 1, 120, 106, kNonSpellPattern, kSpan, -1, false, true, 10, 10, false,
     kObject_obj_ninae_inbetw_n2, -1},
    {kObject_obj_test_sorro7, 100, 0, 0.1, 1, 2, 1, 120, 106, kNonSpellPattern, kSpan, -1, false, true, 10, 10, false,
     kObject_obj_ninae_inbetw_n3, -1},
    {kObject_obj_test_sorro9, 100, 0.1, 0.08, 1, 0, 1, 120, 106, kNonSpellPattern, kSpan, -1, false, true, 10, 10,
     false, kObject_obj_ninae_inbetw_n4, -1},
    {kObject_obj_test_sorro2, 30, 0, 0.05, 0.75, 5, 0, 120, 16, {kSelf_color}, kSpan, kObject_obj_stg0_card1, false,
     true, 25, 25, true, kObject_obj_sorro_inbetw_sp1, -1},
    {kObject_obj_test_sorro_sp3, 100, 50, 0.075, 0.5, 1, 2, 120, 16, kColourAndPhase, kSpan, kObject_obj_stg0_card2,
     false, true, 25, 25, true, kObject_obj_sorro_inbetw_sp4, -1},
    {kObject_obj_test_sorro_sp1, 100, 50, 0.075, 0.5, 3, 2, 120, 16, kColourAndPhase, kAboveEnd,
     kObject_obj_stg0_card3, true, true, 25, 25, true, kObject_obj_sorro_inbetw_sp2, -1},
    {kObject_obj_test_sorro_sp2, 50, 0, 0.075, 0.5, 3, 2, 120, 16, kAnglesColourAndPhase, kAboveEnd,
     kObject_obj_stg0_card4, true, true, 25, 25, true, kObject_obj_sorro_inbetw_sp3, -1},
    {kObject_obj_test_sorro_sp4, 50, 0, 0.075, 0.5, 1, 2, 120, 16, kAnglesColourAndPhase, kAboveEnd,
     kObject_obj_stg0_card5, true, true, 25, 25, true, kObject_obj_sorro_inbetw_sp5, -1},
    {kObject_obj_test_sorro_survival, 0.1, 0, 0, 0.5, 0, 2, 65, 16, kAnglesColourAndPhase, kAboveEnd,
     kObject_obj_stg0_card6, true, true, 50, 0, true, -1, kObject_obj_main_boss_explosion},
    {kObject_obj_test_sorro_last, 0.1, 0, 0, 0.5, 0, 2, 60, 16, kAnglesColourAndPhase, kAboveEnd,
     kObject_obj_stg0_card7, true, false, 0, 0, true, -1, kObject_obj_last_boss_explosion},
};
// clang-format on

// Damage per run of the Collision with shot_parent, by the shot's object, in the order tested.
struct ShotDamage {
    // The factor is multiplied by the attack's dmgModifier, so the same shot does less on an
    // attack with a smaller modifier.
    int32_t object;
    double factor;
};
constexpr ShotDamage kShotDamage[] = {
    {kObject_obj_velka_shot, 0.3},        {kObject_obj_velka_shot_orb, 0.2}, {kObject_obj_velkaA_shot2, 0.2},
    {kObject_obj_velka_shot_homing, 0.6}, {kObject_obj_velka_buster, 0.505}, {kObject_obj_velka_needle, 0.32},
    {kObject_obj_velka_shot_laser, 0.5},
};

// Shared by the distance test and the final placement in StopAtFiringPosition, so both refer to
// the same point.
constexpr double kFiringX = 320;
constexpr double kFiringY = 96;

// Inside the block self stands for the instance being visited, so the destroy call hits that
// instance and not the boss. The pointers are parameters, so the caller's own stay as they were.
void DestroyAll(CInstance* self, CInstance* other, int32_t object) {
    for (WithBlock with(self, other, object); with.Running(); with.Next()) {
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

// Exactly one of the two drop() calls is reached, on either side of the shot cancel. A row with
// dropsItems false still cancels the shots.
void CancelAndDrop(CInstance* self, CInstance* other, const BossAttack& attack) {
    const auto drop = [&] {
        if (attack.dropsItems) Script(vtl_Script_createPoints, self, other, attack.points, attack.powers, 0, 0, 64);
    };
    if (attack.itemsBeforeCancel) drop();
    Script(vtl_Script_DeleteShotAll, self, other, 0);
    if (!attack.itemsBeforeCancel) drop();
}

// Clears the field, drops the items and hands the boss over (or ends it with the defeat effect).
void EndAttack(CInstance* self, CInstance* other, const BossAttack& attack) {
    // The sweep goes by object and not by a stored id, so no id of the timer made in Create has to
    // be kept.
    DestroyAll(self, other, kObject_obj_timer_boss);
    // The test matters: in GameMaker -1 denotes the calling instance, so a row without a card must
    // not reach the sweep.
    if (attack.card >= 0) DestroyAll(self, other, attack.card);
    if (attack.restoresSpeed) SetBuiltinVariable(self, "room_speed", Local(60.0));
    CancelAndDrop(self, other, attack);
    if (attack.next >= 0) {
        // The argument 1 asks GameMaker to perform the Destroy and Create events along with the
        // change. The return keeps a boss that has been handed over away from the explosion and
        // destroy below.
        Builtin(self, other, CallSlot::instance_change, attack.next, 1);
        return;
    }
    // Reached by the rows whose next is -1, the survival card and the last spell. The effect is
    // placed from the boss's own position before the boss is destroyed.
    Builtin(self, other, CallSlot::instance_create, self->x, self->y, attack.explosion);
    Builtin(self, other, CallSlot::instance_destroy);
}

// Works from the startHP and endHP that Create stored. For obj_test_sorro_sp1 they are 100 and 50:
// a tenth of the span is 5, and TenthAboveEnd gives 50 + 5 = 55.
double LowHealthLevelOf(CInstance* self, const BossAttack& attack) {
    const double start = SelfNumber(self, kSelf_startHP);
    const double end = SelfNumber(self, kSelf_endHP);
    const double tenth = (start - end) * 0.1;
    return attack.lowHealth == LowHealthLevel::TenthOfSpan ? tenth : end + tenth;
}

void ShotHit(CInstance* self, CInstance* other, const BossAttack& attack) {
    // Without a partner the value is -1, which fits no row below: the hit sound plays but no
    // health is taken.
    const double shot = other != nullptr ? other->object_index : -1;
    // The orb shot is silent but still does its damage in the loop below.
    if (!Equals(shot, kObject_obj_velka_shot_orb)) {
        // The level is tested against the health before this shot is subtracted, so the shot that
        // crosses it still makes the normal sound.
        const bool low = AtMost(Global(kGlobal_bossHealth), LowHealthLevelOf(self, attack));
        PlaySound(self, other, low ? kSound_sfx_hit_lowHP : kSound_sfx_hit);
    }
    // The first matching row is the only one applied. A velka_shot on the first attack takes 0.3 *
    // 0.1 = 0.03; a shot that is not listed takes nothing.
    for (const ShotDamage& damage : kShotDamage) {
        if (!Equals(shot, damage.object)) continue;
        SetGlobal(kGlobal_bossHealth,
                  Value(Global(kGlobal_bossHealth)) - Local(damage.factor * SelfNumber(self, kSelf_dmgModifier)));
        return;
    }
}

double BombDamage(CInstance* self, int32_t bomb) {
    const double modifier = SelfNumber(self, kSelf_dmgModifier);
    if (bomb == kObject_obj_velkaC_bomb) return 1.8 * modifier;
    if (bomb == kObject_obj_velkaB_bomb) return 1.2 * modifier;
    return 0.32 * modifier * SelfNumber(self, kSelf_bomModifier);
}

} // namespace

// An index without a row gets the first row, so a new attack object needs its own entry to have
// its own values.
const BossAttack& BossAttack_Of(int32_t object) {
    for (const BossAttack& attack : kAttacks) {
        if (attack.object == object) return attack;
    }
    return kAttacks[0];
}

// Order matters in places: startHP is read back from bossHealth, so the global is set first, and
// timer is zeroed so that the first unpaused Step counts to 1.
void BossAttack_Create(CInstance* self, CInstance* other, int32_t object) {
    const BossAttack& attack = BossAttack_Of(object);
    SetSelf(self, kSelf_enemy_health, 0);
    SetGlobal(kGlobal_bossHealth, attack.health);
    SetSelf(self, kSelf_startHP, Global(kGlobal_bossHealth));
    SetSelf(self, kSelf_endHP, attack.endHP);
    SetSelf(self, kSelf_dmgModifier, attack.dmgModifier);
    SetSelf(self, kSelf_bomModifier, attack.bomModifier);
    SetGlobal(kGlobal_bossLives, attack.lives);
    SetGlobal(kGlobal_bossLifeType, attack.lifeType);
    Direct_path_end(self);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_angle, 0);
    for (InstanceSlot slot : attack.zeroed) SetSelf(self, slot, 0);
    const Local countdown = Builtin(self, other, CallSlot::instance_create, 486, 24, kObject_obj_timer_boss);
    for (WithBlock with(self, other, RValue_TruncateInt32(Number(countdown))); with.Running(); with.Next()) {
        // Within this block self is the new timer. The attack's seconds are handed over in its
        // image_angle, once instance_create has returned its id.
        self->SetImageAngle(static_cast<float>(attack.countdown));
    }
    // One bar display at a time: the display of the attack before gives way to this one's.
    DestroyAll(self, other, kObject_obj_boss_drawhud);
    // Made after the sweep above, which would otherwise destroy the new display too.
    Builtin(self, other, CallSlot::instance_create, attack.hudX, 16, kObject_obj_boss_drawhud);
    SetSelf(self, kSelf_pausable, 1);
    self->image_speed = 0.1f;
}

void BossAttack_Step(CInstance* self, CInstance* other, int32_t object, BossPattern pattern) {
    // A paused step leaves timer alone, so patterns keyed to it resume where they stopped.
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, Timer(self) + 1);
    pattern(self, other);
    // Reaching the level exactly counts as the end. The first attack runs from 100 to 30, which
    // takes 2334 velka_shot hits of 0.03. Shots fired by the pattern in this same step come before
    // the cancel in EndAttack.
    if (AtMost(Global(kGlobal_bossHealth), SelfNumber(self, kSelf_endHP)))
        EndAttack(self, other, BossAttack_Of(object));
}

// While paused a collision costs no health and makes no sound. Health is not clamped here, so it
// can lie below the end level until the next Step tests it.
void BossAttack_Hit(CInstance* self, CInstance* other, int32_t object, int32_t with) {
    if (GamePaused()) return;
    if (with == kObject_shot_parent) {
        ShotHit(self, other, BossAttack_Of(object));
        return;
    }
    SetGlobal(kGlobal_bossHealth, Value(Global(kGlobal_bossHealth)) - Local(BombDamage(self, with)));
}

void BossAttack_Draw(CInstance* self) {
    Direct_draw_self(self);
}

void BossAttack_DrawFaded(CInstance* self) {
    self->image_alpha = 0.5f;
    Direct_draw_self(self);
}

// ---- what the patterns share ---------------------------------------------------------------

void PlaySound(CInstance* self, CInstance* other, int32_t sound) {
    Script(vtl_Script_sfx_play, self, other, sound);
}

Local ShotA1(CInstance* self, CInstance* other, double x, double y, double speed, double direction, int32_t sprite,
             double layer, double colour, int32_t object) {
    return Script(vtl_Script_CreateShotA1, self, other, x, y, speed, direction, sprite, layer, colour, object);
}

double MakeInstance(double x, double y, int32_t object) {
    return Direct_instance_create(static_cast<float>(x), static_cast<float>(y), object);
}

// Has to run after idfam and the three bullet slots are filled, since it reads the ids from the
// boss.
void LinkFamiliar(CInstance* self, CInstance* other, double partner) {
    const double familiar = SelfNumber(self, kSelf_idfam);
    for (InstanceSlot bullet : {kSelf_bul1, kSelf_bul2, kSelf_bul3}) {
        const double id = SelfNumber(self, bullet);
        // The block moves the pointers it is given, so it gets copies; self stays the boss, whose
        // next bullet slot is read in the following round.
        CInstance* actor = self;
        CInstance* caller = other;
        for (WithBlock with(actor, caller, static_cast<int32_t>(id)); with.Running(); with.Next()) {
            actor->SetAlarm(0, static_cast<int32_t>(familiar));
        }
    }
    CInstance* actor = self;
    CInstance* caller = other;
    for (WithBlock with(actor, caller, static_cast<int32_t>(familiar)); with.Running(); with.Next()) {
        actor->SetAlarm(0, static_cast<int32_t>(partner));
    }
}

void StopAtFiringPosition(CInstance* self, CInstance* other) {
    // Both distances must be under 4: at (317, 99) the boss is stopped, at (315, 96) it moves on.
    if (!Below(std::fabs(self->x - kFiringX), 4) || !Below(std::fabs(self->y - kFiringY), 4)) return;
    (void)other;
    self->SetSpeed(0);
    Direct_path_end(self);
    // Removes the remaining few pixels once speed and path have been ended. Later steps find the
    // boss in range again and hold it there.
    self->SetPosition(static_cast<float>(kFiringX), static_cast<float>(kFiringY));
}

void SpriteBySpeed(CInstance* self) {
    const double sprite = Equals(self->speed, 0) ? kSprite_spr_enemy_pello : kSprite_spr_enemy_sorro_move;
    SetBuiltinVariable(self, "sprite_index", Local(sprite));
}

} // namespace game
