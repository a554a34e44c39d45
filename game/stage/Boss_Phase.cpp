/*
 * Carries the boss from one attack to the next, driven by a table with one row per in-between
 * object. The row found for an object index sets up the globals for the coming attack, and the
 * step code then counts the instance's `timer` to 180 and turns the same instance into the row's
 * next object. Create has to run before the first step, since it zeroes that timer and starts the
 * flight the arrival test ends.
 */
#include "stage/Boss_Phase.h"

#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_World.h"

#include <iterator>

namespace game {

namespace {

constexpr double kHomeX = 320;
constexpr double kHomeY = 96;
// The test is strict, so the window is at least 8 pixels wide along the flight line. A flight of 4
// pixels a step cannot jump over it; a higher `kHomeSpeed` needs this checked again.
constexpr double kArrivalTolerance = 4;
constexpr double kHomeSpeed = 4;
constexpr double kPhaseSteps = 180;
constexpr double kDeclarationX = 528;
constexpr double kDeclarationY = 80;
constexpr double kKeep = -1;

// In fight order.
constexpr BossPhase kPhases[] = {
    {kObject_obj_ninae_inbetw_pre, 100, 0, kKeep, false, false, -1, true, kObject_obj_test_sorro},
    {kObject_obj_ninae_inbetw_n1, 30, 5, kKeep, false, false, kObject_obj_stg0_card1, true, kObject_obj_test_sorro2},
    {kObject_obj_sorro_inbetw_sp1, 100, 4, 1, false, false, -1, true, kObject_obj_test_sorro3},
    {kObject_obj_ninae_inbetw_n2, 100, 3, 2, false, false, kObject_obj_stg0_card3, true, kObject_obj_test_sorro_sp1},
    {kObject_obj_sorro_inbetw_sp2, 50, 3, 2, true, false, kObject_obj_stg0_card4, true, kObject_obj_test_sorro_sp2},
    {kObject_obj_sorro_inbetw_sp3, 100, 2, 1, false, false, -1, true, kObject_obj_test_sorro7},
    {kObject_obj_ninae_inbetw_n3, 100, 1, 2, true, false, kObject_obj_stg0_card2, true, kObject_obj_test_sorro_sp3},
    {kObject_obj_sorro_inbetw_sp4, 50, 1, 2, true, false, kObject_obj_stg0_card5, true, kObject_obj_test_sorro_sp4},
    {kObject_obj_sorro_inbetw_sp5, 100, 0, 1, false, false, -1, true, kObject_obj_test_sorro9},
    {kObject_obj_ninae_inbetw_n4, 0.1, 0, 2, true, false, kObject_obj_stg0_card6, true,
     kObject_obj_test_sorro_survival},
    {kObject_obj_sorro_inbetw_last, 0.1, 0, 2, false, true, kObject_obj_stg0_card7, false, kObject_obj_test_sorro_last},
};

} // namespace

// The reference points into the static table, so it stays valid. An object without a row gets the
// last row.
const BossPhase& BossPhase_Of(int32_t object) {
    for (const BossPhase& phase : kPhases) {
        if (phase.object == object) return phase;
    }
    return kPhases[std::size(kPhases) - 1];
}

bool BossPhase_AtHome(CInstance* self) {
    return Below(Direct_abs(self->x - kHomeX), kArrivalTolerance) &&
           Below(Direct_abs(self->y - kHomeY), kArrivalTolerance);
}

void BossPhase_Create(CInstance* self, CInstance* other, const BossPhase& phase) {
    SetSelf(self, kSelf_enemy_health, 0);
    SetGlobal(kGlobal_bossHealth, phase.bossHealth);
    SetGlobal(kGlobal_bossLives, phase.bossLives);
    if (phase.bossLifeType >= 0) SetGlobal(kGlobal_bossLifeType, phase.bossLifeType);
    // A path still running would go on setting the position and fight the flight started below.
    Direct_path_end(self);
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_angle, 0);
    SetSelf(self, kSelf_dmgModifier, 0);
    // With friction left on, the boss would lose speed each step and could stop short of home.
    if (phase.flyHome || phase.frictionOnly) SetBuiltinVariable(self, "friction", Local(0.0));
    if (phase.flyHome) Direct_move_towards_point(self, kHomeX, kHomeY, kHomeSpeed);
    if (phase.declaration >= 0) {
        Builtin(self, other, CallSlot::instance_create, kDeclarationX, kDeclarationY, phase.declaration);
    }
    SetSelf(self, kSelf_pausable, 1);
    SetBuiltinVariable(self, "sprite_index", Local(static_cast<double>(kSprite_spr_enemy_pello)));
    if (phase.object == kObject_obj_sorro_inbetw_last) {
        Builtin(self, other, CallSlot::instance_create, 0, 0, kObject_obj_lastspell_music);
    }
}

void BossPhase_Step(CInstance* self, CInstance* other, const BossPhase& phase) {
    // Leaving before the count keeps paused steps out of the 180.
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    // The snap comes before the speed is read below, so the standing sprite already shows on the
    // step of arrival.
    if (phase.arrives && BossPhase_AtHome(self)) {
        SetBuiltinVariable(self, "speed", Local(0.0));
        SetBuiltinVariable(self, "x", Local(kHomeX));
        SetBuiltinVariable(self, "y", Local(kHomeY));
    }
    const bool moving = !Equals(BuiltinVariable(self, "speed"), 0);
    SetBuiltinVariable(self, "sprite_index",
                       Local(static_cast<double>(moving ? kSprite_spr_enemy_sorro_move : kSprite_spr_enemy_pello)));
    // The timer grows by exactly 1 from 0, so this equality is met once.
    if (Equals(Self(self, kSelf_timer), kPhaseSteps)) {
        for (WithBlock with(self, other, kObject_obj_timer_boss); with.Running(); with.Next()) {
            Builtin(self, other, CallSlot::instance_destroy);
        }
        // The 1 runs the events of the change, so the next object's Create sets up its attack.
        Builtin(self, other, CallSlot::instance_change, phase.next, 1);
    }
}

void BossPhase_Hit(CInstance* self, CInstance* other) {
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_plink);
}

// An object with its own Draw event loses the default drawing, so the sprite is drawn here.
void BossPhase_Draw(CInstance* self, CInstance* other) {
    Builtin(self, other, CallSlot::draw_self);
}

} // namespace game
