// The frame every boss attack shares: its Create table, the paused step, the end-of-attack blocks
// walked through the whole fight by countdown time-outs, and the damage from shots and bombs.
#include "game/boss/Boss_World.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class BossFrame : public BossSuite {};

// What one attack's Create event must leave behind. The first four numbers after the attack are
// the bar's start, the health at which the attack ends, and the factors for damage and for bombs;
// hudX is where the bar display stands.
struct CreateRow {
    int32_t attack;
    double health, endHP, dmg, bom, lives, lifeType, countdown, hudX;
    std::vector<InstanceSlot> zeroed;
    std::vector<InstanceSlot> kept; // pattern variables the row does not name: left as they were
};

// Pattern variables that the four non-spells set to 0. The phase is not among them, so their rows
// expect it to survive from the object before.
const std::vector<InstanceSlot> kNonSpell = {kSelf_angle2, kSelf_angle3, kSelf_bul1, kSelf_bul2,
                                             kSelf_bul3,   kSelf_idfam,  kSelf_color};
// Shared by the two 50-health spell cards, the survival card and the last card, which clear the
// phase but leave the bullet and familiar slots alone.
const std::vector<InstanceSlot> kLater = {kSelf_angle2, kSelf_angle3, kSelf_color, kSelf_phase};

const CreateRow kCreateRows[] = {
    {kObject_obj_test_sorro, 100, 30, 0.1, 1, 5, 0, 120, 106, kNonSpell, {kSelf_phase}},
    {kObject_obj_test_sorro3, 100, 0, 0.1, 1, 4, 1, 120, 106, kNonSpell, {kSelf_phase}},
    {kObject_obj_test_sorro7, 100, 0, 0.1, 1, 2, 1, 120, 106, kNonSpell, {kSelf_phase}},
    {kObject_obj_test_sorro9, 100, 0.1, 0.08, 1, 0, 1, 120, 106, kNonSpell, {kSelf_phase}},
    {kObject_obj_test_sorro2, 30, 0, 0.05, 0.75, 5, 0, 120, 16, {kSelf_color}, {kSelf_angle2, kSelf_phase, kSelf_bul1}},
    {kObject_obj_test_sorro_sp3, 100, 50, 0.075, 0.5, 1, 2, 120, 16, {kSelf_color, kSelf_phase}, {kSelf_angle2}},
    {kObject_obj_test_sorro_sp1, 100, 50, 0.075, 0.5, 3, 2, 120, 16, {kSelf_color, kSelf_phase}, {kSelf_angle3}},
    {kObject_obj_test_sorro_sp2, 50, 0, 0.075, 0.5, 3, 2, 120, 16, kLater, {kSelf_idfam}},
    {kObject_obj_test_sorro_sp4, 50, 0, 0.075, 0.5, 1, 2, 120, 16, kLater, {kSelf_idfam}},
    {kObject_obj_test_sorro_survival, 0.1, 0, 0, 0.5, 0, 2, 65, 16, kLater, {kSelf_bul2}},
    {kObject_obj_test_sorro_last, 0.1, 0, 0, 0.5, 0, 2, 60, 16, kLater, {kSelf_bul3}},
};

// Each row changes an in-between object into the attack, the way the fight does, rather than
// creating the attack directly. That is what makes left-over values visible: a fresh instance
// could not show which variables Create really writes.
TEST_F(BossFrame, CreateSetsTheBarTheFactorsThePatternVariablesTheCountdownAndOneBarDisplay) {
    const InstanceSlot patternSlots[] = {kSelf_timer, kSelf_angle, kSelf_angle2, kSelf_angle3, kSelf_bul1,
                                         kSelf_bul2,  kSelf_bul3,  kSelf_idfam,  kSelf_color,  kSelf_phase};
    for (const CreateRow& row : kCreateRows) {
        SCOPED_TRACE(row.attack);
        ClearField();
        // The boss comes from an in-between object with the last attack's values still set.
        CInstance* boss = Game().Create(kObject_obj_ninae_inbetw_n1, 300, 90);
        // 7 is a marker that no row expects from Create: a zeroed slot must read 0 afterwards, and
        // a kept slot must still read 7.
        for (InstanceSlot slot : patternSlots) SetVar(boss, slot, 7);
        SetVar(boss, kSelf_enemy_health, 3);
        Game().Create(kObject_obj_boss_drawhud, 106, 16); // the display of the attack before
        // The last argument asks for the events of the change, so the attack's Create runs on the
        // same instance.
        Command_InstanceChange(boss, row.attack, true);
        EXPECT_EQ(Game().GlobalNumber(kGlobal_bossHealth), row.health);
        EXPECT_EQ(Var(boss, kSelf_startHP), row.health);
        EXPECT_EQ(Var(boss, kSelf_endHP), row.endHP);
        EXPECT_EQ(Var(boss, kSelf_dmgModifier), row.dmg);
        EXPECT_EQ(Var(boss, kSelf_bomModifier), row.bom);
        EXPECT_EQ(Game().GlobalNumber(kGlobal_bossLives), row.lives);
        EXPECT_EQ(Game().GlobalNumber(kGlobal_bossLifeType), row.lifeType);
        EXPECT_EQ(Var(boss, kSelf_enemy_health), 0);
        EXPECT_EQ(Var(boss, kSelf_timer), 0);
        EXPECT_EQ(Var(boss, kSelf_angle), 0);
        for (InstanceSlot slot : row.zeroed) EXPECT_EQ(Var(boss, slot), 0) << "slot " << slot;
        for (InstanceSlot slot : row.kept) EXPECT_EQ(Var(boss, slot), 7) << "slot " << slot;
        EXPECT_EQ(Var(boss, kSelf_pausable), 1);
        EXPECT_FLOAT_EQ(boss->image_speed, 0.1f);
        // ClearField comes before each row, so a single timer here means that this Create made
        // exactly one.
        const std::vector<CInstance*> timers = Game().Instances(kObject_obj_timer_boss);
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(timers[0]->x, 486);
        EXPECT_EQ(timers[0]->y, 24);
        // The countdown object carries its remaining seconds in image_angle, so the first row
        // expects 120 there and the survival card 65.
        EXPECT_EQ(timers[0]->image_angle, row.countdown);
        const std::vector<CInstance*> displays = Game().Instances(kObject_obj_boss_drawhud);
        // The display made above belongs to the attack before. Finding one display at the new
        // place proves that the old one was removed or reused, not joined by a second.
        ASSERT_EQ(displays.size(), 1u) << "one bar display at a time";
        EXPECT_EQ(displays[0]->x, row.hudX);
        EXPECT_EQ(displays[0]->y, 16);
    }
}

TEST_F(BossFrame, APausedStepChangesNothingAndTheAttackEndsInTheFirstUnpausedStep) {
    PlacePlayer(320, 400);
    CInstance* boss = StartAttack(kObject_obj_test_sorro2);
    const int32_t id = boss->id;
    Game().Run(3);
    ASSERT_EQ(Var(boss, kSelf_timer), 3);
    const size_t bullets = Game().Instances(kObject_bullet_parent).size();
    // This attack ends at health 0, so -1 already meets its end condition. Only the pause set on
    // the next line holds the end back.
    SetGlobalNumber(kGlobal_bossHealth, -1);
    SetGlobalNumber(kGlobal_pause, 1);
    Harness_CallLog().clear();
    Game().Run(2);
    // Two frames ran, but the timer still reads 3: a paused step neither counts nor fires.
    EXPECT_EQ(Var(boss, kSelf_timer), 3);
    EXPECT_EQ(Game().Instances(kObject_bullet_parent).size(), bullets);
    EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_standard), 0u);
    EXPECT_EQ(boss->object_index, kObject_obj_test_sorro2) << "no end while paused";
    SetGlobalNumber(kGlobal_pause, 0);
    Game().Run(1);
    ASSERT_TRUE(Alive(Game(), id));
    // The instance is the same one under a new object, so the id taken before the pause still
    // finds it.
    EXPECT_EQ(boss->object_index, kObject_obj_sorro_inbetw_sp1);
    EXPECT_TRUE(Game().Instances(kObject_bullet_parent).empty()) << "the last step's spray is cancelled too";
    // The log was cleared before the paused frames and not since, so this single sound belongs to
    // the unpaused step. It shows that the attack still fired in the step in which it ended,
    // before its bullets were cancelled.
    EXPECT_EQ(SoundsPlayed(kSound_sfx_shot_standard), 1u);
}

// The fight's chain and what each end block calls, in order, as the call log shows it.
struct ChainRow {
    // One link of the fight. A row's next object is what the boss turns into when the attack ends,
    // and the flags tell where the order of calls differs between the end blocks.
    int32_t attack;
    int32_t card; // -1: none
    bool restoresSpeed;
    int points, powers;
    // True when the items are created before the bullets are cancelled. The non-spells do it the
    // other way round.
    bool itemsFirst;
    int32_t next;      // -1: the boss is destroyed
    int32_t explosion; // -1: none
};

// The order matters, since one boss instance is carried from row to row. The last two rows destroy
// the boss, so each of them ends an instance instead of passing it on.
const ChainRow kFight[] = {
    {kObject_obj_test_sorro, -1, false, 10, 10, false, kObject_obj_ninae_inbetw_n1, -1},
    {kObject_obj_test_sorro2, kObject_obj_stg0_card1, false, 25, 25, true, kObject_obj_sorro_inbetw_sp1, -1},
    {kObject_obj_test_sorro3, -1, false, 10, 10, false, kObject_obj_ninae_inbetw_n2, -1},
    {kObject_obj_test_sorro_sp1, kObject_obj_stg0_card3, true, 25, 25, true, kObject_obj_sorro_inbetw_sp2, -1},
    {kObject_obj_test_sorro_sp2, kObject_obj_stg0_card4, true, 25, 25, true, kObject_obj_sorro_inbetw_sp3, -1},
    {kObject_obj_test_sorro7, -1, false, 10, 10, false, kObject_obj_ninae_inbetw_n3, -1},
    {kObject_obj_test_sorro_sp3, kObject_obj_stg0_card2, false, 25, 25, true, kObject_obj_sorro_inbetw_sp4, -1},
    {kObject_obj_test_sorro_sp4, kObject_obj_stg0_card5, true, 25, 25, true, kObject_obj_sorro_inbetw_sp5, -1},
    {kObject_obj_test_sorro9, -1, false, 10, 10, false, kObject_obj_ninae_inbetw_n4, -1},
    {kObject_obj_test_sorro_survival, kObject_obj_stg0_card6, true, 50, 0, true, -1, kObject_obj_main_boss_explosion},
    {kObject_obj_test_sorro_last, kObject_obj_stg0_card7, true, 0, 0, true, -1, kObject_obj_last_boss_explosion},
};

// For each attack the test sets the countdown just short of its end, runs up to the step before
// the time-out, clears the log, and then compares the calls of the one ending step with a list
// built from the row.
TEST_F(BossFrame, TheFightWalksItsElevenAttacksThroughCountdownTimeOuts) {
    PlacePlayer(320, 400);
    ASSERT_EQ(Game().BuiltinGlobal("room"), kRoom_rm_game);
    CInstance* boss = Game().Create(kObject_obj_ninae_inbetw_pre, 320, 96);
    for (const ChainRow& row : kFight) {
        SCOPED_TRACE(row.attack);
        // The survival card destroys the boss, so the last card needs a new one, made from its own
        // in-between object.
        if (boss == nullptr) boss = Game().Create(kObject_obj_sorro_inbetw_last, 320, 96);
        const int32_t id = boss->id;
        // The in-between object declared the card when it took over; the test makes the change
        // into the attack at once instead of after the in-between object's flight.
        if (row.card >= 0 && Exactly(row.card).empty()) Game().Create(row.card, 0, 0);
        Command_InstanceChange(boss, row.attack, true);
        ASSERT_EQ(Game().Instances(kObject_obj_timer_boss).size(), 1u);
        // The countdown's last second, five steps from its end, instead of the attack's whole count.
        CInstance* countdown = Game().Instances(kObject_obj_timer_boss)[0];
        // With no seconds left and the timer at 55, four steps bring it to 59 and the attack must
        // still be running; the fifth step reaches 60 and ends it.
        countdown->SetImageAngle(0);
        SetVar(countdown, kSelf_timer, 55);
        Game().Run(4);
        ASSERT_EQ(boss->object_index, row.attack) << "still running a step before the time-out";
        // 30 differs from the normal 60, so a block that restores the speed can be told from one
        // that leaves it alone.
        SetBuiltinGlobal("room_speed", 30);
        // Cleared right before the ending step, so set-up calls do not count against the expected
        // order.
        EndLog().clear();
        Game().Run(1);
        EXPECT_EQ(Game().Instances(kObject_obj_timer_boss).size(), 0u);
        if (row.card >= 0) {
            EXPECT_TRUE(Exactly(row.card).empty());
        }
        EXPECT_EQ(Game().Instances(kObject_bullet_parent).size(), 0u);
        EXPECT_EQ(Game().Instances(kObject_familiar_parent).size(), 0u);
        EXPECT_EQ(RoomSpeed(), row.restoresSpeed ? 60 : 30);
        // The countdown removes itself when it runs out; the block's own with finds none left.
        std::vector<std::string> expected = {"destroy " + std::to_string(kObject_obj_timer_boss)};
        if (row.card >= 0) expected.push_back("destroy " + std::to_string(row.card));
        // Appends the item calls at the moment it is run, points before powers. It is called once
        // per row, on one side or the other of the cancel entries.
        const auto items = [&] {
            for (int i = 0; i < row.points; ++i) expected.push_back("create " + std::to_string(kObject_obj_item_point));
            for (int i = 0; i < row.powers; ++i) expected.push_back("create " + std::to_string(kObject_obj_item_power));
        };
        // How many bullets were on the field depends on the attack, so the number is read from the
        // cancel items they turned into rather than written in the table.
        const size_t cancelled = Game().Instances(kObject_obj_item_cancel).size();
        if (row.itemsFirst) items();
        for (size_t i = 0; i < cancelled; ++i) expected.push_back("change " + std::to_string(kObject_obj_item_cancel));
        if (!row.itemsFirst) items();
        if (row.next >= 0) {
            expected.push_back("change " + std::to_string(row.next));
        } else {
            // Without a next object the explosion is created first and the boss destroyed after
            // it, since the block runs on the boss itself.
            expected.push_back("create " + std::to_string(row.explosion));
            expected.push_back("destroy " + std::to_string(row.attack));
        }
        EXPECT_EQ(EndLog(), expected);
        EXPECT_EQ(Exactly(kObject_obj_item_point).size(), static_cast<size_t>(row.points));
        EXPECT_EQ(Exactly(kObject_obj_item_power).size(), static_cast<size_t>(row.powers));
        if (row.next >= 0) {
            EXPECT_EQ(boss->object_index, row.next);
        } else {
            EXPECT_FALSE(Alive(Game(), id)) << "the boss destroys itself";
            EXPECT_EQ(Exactly(row.explosion).size(), 1u);
            // The instance is gone, so the pointer must not reach the next row; null also tells
            // that row to make a new boss.
            boss = nullptr;
        }
        // Items left lying would add to the next row's exact counts.
        for (int32_t object : {kObject_obj_item_point, kObject_obj_item_power, kObject_obj_item_cancel}) {
            DestroyAll(Game(), object);
        }
    }
}

// Damage per run of a Collision event, by attack and by what touched the boss.
struct HitCase {
    int32_t attack;
    int32_t hitter;
    double health; // bossHealth before the hit
    double after;
    int32_t sound; // -1: none
};

TEST_F(BossFrame, ShotsAndBombsLowerTheBarByTheirFactorsWithTheHitSounds) {
    // The four Collision handlers of one attack. The shots share a single handler, while each of
    // the three bombs has its own.
    struct Events {
        int32_t attack;
        void (*shot)(CInstance*, CInstance*);
        void (*bombA)(CInstance*, CInstance*);
        void (*bombB)(CInstance*, CInstance*);
        void (*bombC)(CInstance*, CInstance*);
    };
    // Only the attacks that appear in the cases below need an entry; a case without one stops at
    // the ASSERT_NE.
    const Events events[] = {
        {kObject_obj_test_sorro, vtl_Object_obj_test_sorro_Collision_23, vtl_Object_obj_test_sorro_Collision_41,
         vtl_Object_obj_test_sorro_Collision_48, vtl_Object_obj_test_sorro_Collision_52},
        {kObject_obj_test_sorro9, vtl_Object_obj_test_sorro9_Collision_23, vtl_Object_obj_test_sorro9_Collision_41,
         vtl_Object_obj_test_sorro9_Collision_48, vtl_Object_obj_test_sorro9_Collision_52},
        {kObject_obj_test_sorro2, vtl_Object_obj_test_sorro2_Collision_23, vtl_Object_obj_test_sorro2_Collision_41,
         vtl_Object_obj_test_sorro2_Collision_48, vtl_Object_obj_test_sorro2_Collision_52},
        {kObject_obj_test_sorro_sp3, vtl_Object_obj_test_sorro_sp3_Collision_23,
         vtl_Object_obj_test_sorro_sp3_Collision_41, vtl_Object_obj_test_sorro_sp3_Collision_48,
         vtl_Object_obj_test_sorro_sp3_Collision_52},
        {kObject_obj_test_sorro_sp1, vtl_Object_obj_test_sorro_sp1_Collision_23,
         vtl_Object_obj_test_sorro_sp1_Collision_41, vtl_Object_obj_test_sorro_sp1_Collision_48,
         vtl_Object_obj_test_sorro_sp1_Collision_52},
        {kObject_obj_test_sorro_survival, vtl_Object_obj_test_sorro_survival_Collision_23,
         vtl_Object_obj_test_sorro_survival_Collision_41, vtl_Object_obj_test_sorro_survival_Collision_48,
         vtl_Object_obj_test_sorro_survival_Collision_52},
    };
    // The expected losses fit a base amount times the attack's factors. A plain shot takes 0.3
    // times the damage factor: 0.03 at 0.1, 0.024 at 0.08. A bomb is scaled by the bomb factor as
    // well: velkaA's takes 0.32 x 0.1 x 1 = 0.032 from the first attack and 0.32 x 0.05 x 0.75 =
    // 0.012 from the second. The survival card's damage factor is 0, so nothing is lost.
    const HitCase cases[] = {
        // The shots, in the first non-spell (factor 0.1; its low-health level is 7, below its end).
        {kObject_obj_test_sorro, kObject_obj_velka_shot, 50, 49.97, kSound_sfx_hit},
        {kObject_obj_test_sorro, kObject_obj_velka_shot_orb, 50, 49.98, -1},
        {kObject_obj_test_sorro, kObject_obj_velkaA_shot2, 50, 49.98, kSound_sfx_hit},
        {kObject_obj_test_sorro, kObject_obj_velka_shot_homing, 50, 49.94, kSound_sfx_hit},
        {kObject_obj_test_sorro, kObject_obj_velka_buster, 50, 49.9495, kSound_sfx_hit},
        {kObject_obj_test_sorro, kObject_obj_velka_shot_laser, 50, 49.95, kSound_sfx_hit},
        {kObject_obj_test_sorro, kObject_obj_velka_needle, 50, 49.968, kSound_sfx_hit},
        {kObject_obj_test_sorro, kObject_obj_velka_shot, 7, 6.97, kSound_sfx_hit_lowHP},
        // The bombs.
        {kObject_obj_test_sorro, kObject_obj_velkaA_bomb_2, 50, 49.968, -1},
        {kObject_obj_test_sorro, kObject_obj_velkaB_bomb, 50, 49.88, -1},
        {kObject_obj_test_sorro, kObject_obj_velkaC_bomb, 50, 49.82, -1},
        {kObject_obj_test_sorro2, kObject_obj_velkaA_bomb_2, 20, 19.988, -1},
        // Low-health levels: 9.99 for the fourth non-spell, 55 for card 3, none reached for card 2.
        {kObject_obj_test_sorro9, kObject_obj_velka_shot, 10.09, 10.066, kSound_sfx_hit},
        {kObject_obj_test_sorro9, kObject_obj_velka_shot, 9.99, 9.966, kSound_sfx_hit_lowHP},
        {kObject_obj_test_sorro_sp1, kObject_obj_velka_shot, 60, 59.9775, kSound_sfx_hit},
        {kObject_obj_test_sorro_sp1, kObject_obj_velka_shot, 55, 54.9775, kSound_sfx_hit_lowHP},
        {kObject_obj_test_sorro_sp3, kObject_obj_velka_shot, 51, 50.9775, kSound_sfx_hit},
        // No damage at all during the survival card, and the hit sound above its level of 0.01.
        {kObject_obj_test_sorro_survival, kObject_obj_velka_shot, 0.1, 0.1, kSound_sfx_hit},
        {kObject_obj_test_sorro_survival, kObject_obj_velkaC_bomb, 0.1, 0.1, -1},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.attack) + " hit by " + std::to_string(c.hitter) + " at " +
                     std::to_string(c.health));
        ClearField();
        CInstance* boss = StartAttack(c.attack);
        // Placed far from the boss, and no frame is run: the handler is called directly, so just
        // one hit is measured.
        CInstance* hitter = Game().Create(c.hitter, 40, 460);
        const Events* e = nullptr;
        for (const Events& candidate : events) {
            if (candidate.attack == c.attack) e = &candidate;
        }
        ASSERT_NE(e, nullptr);
        // The hitter's object picks the handler, and whatever is not one of the three bombs counts
        // as a shot.
        void (*event)(CInstance*, CInstance*) = c.hitter == kObject_obj_velkaA_bomb_2 ? e->bombA
                                                : c.hitter == kObject_obj_velkaB_bomb ? e->bombB
                                                : c.hitter == kObject_obj_velkaC_bomb ? e->bombC
                                                                                      : e->shot;
        // The paused hit comes first and must leave the bar and the log untouched. Health and log
        // are then set again, so the second pass measures one unpaused hit from the same start.
        for (bool paused : {true, false}) {
            SetGlobalNumber(kGlobal_bossHealth, c.health);
            SetGlobalNumber(kGlobal_pause, paused ? 1 : 0);
            Harness_CallLog().clear();
            event(boss, hitter);
            const double expected = paused ? c.health : c.after;
            // The losses are small fractions that binary numbers cannot hold exactly, hence a
            // narrow tolerance instead of equality.
            EXPECT_NEAR(Game().GlobalNumber(kGlobal_bossHealth), expected, 1e-9) << "paused " << paused;
            const size_t sounds = CallsStarting("audio_play_sound(").size();
            // Counting every sound, not only the expected one, catches a hit that plays both the
            // normal and the low-health sound.
            EXPECT_EQ(sounds, paused || c.sound < 0 ? 0u : 1u) << "paused " << paused;
            if (!paused && c.sound >= 0) {
                EXPECT_EQ(SoundsPlayed(c.sound), 1u);
            }
        }
        SetGlobalNumber(kGlobal_pause, 0);
    }
}

} // namespace
