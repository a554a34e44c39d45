// The boss phase chain: with stand-in attacks that end at once (the test ends each attack the
// way an attack does: the countdowns and the declaration go, the boss changes into the next
// phase), the boss visits all 25 links in fight order, each phase loading the boss bar of the
// attack that follows and declaring its spell card. Also the entry's flight, the arrival snap,
// motion carried into a phase, the no-damage hits and pausing.
#include "game/stage/Stage_TestSupport.h"

#include "Game_Code.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// The chain test puts this into bossLifeType before the boss exists. The first phase's row expects
// it back, which proves that this phase does not touch the life type.
constexpr double kNotSet = -7; // a bar value no phase writes

// What must hold right after a phase is entered, before another step runs. The bar values are
// those of the coming attack, not of the one just finished.
struct Phase {
    int32_t object;
    double health, lives, lifeType;
    int32_t declaration; // -1 for none
};

// Each phase's bar (a life type the phase leaves alone shows the value before) and card.
const Phase kPhases[] = {
    {kObject_obj_ninae_inbetw_pre, 100, 0, kNotSet, -1},
    // The first attack set its own bar colouring (0), which this phase leaves alone.
    {kObject_obj_ninae_inbetw_n1, 30, 5, 0, kObject_obj_stg0_card1},
    {kObject_obj_sorro_inbetw_sp1, 100, 4, 1, -1},
    {kObject_obj_ninae_inbetw_n2, 100, 3, 2, kObject_obj_stg0_card3},
    {kObject_obj_sorro_inbetw_sp2, 50, 3, 2, kObject_obj_stg0_card4},
    {kObject_obj_sorro_inbetw_sp3, 100, 2, 1, -1},
    {kObject_obj_ninae_inbetw_n3, 100, 1, 2, kObject_obj_stg0_card2},
    {kObject_obj_sorro_inbetw_sp4, 50, 1, 2, kObject_obj_stg0_card5},
    {kObject_obj_sorro_inbetw_sp5, 100, 0, 1, -1},
    {kObject_obj_ninae_inbetw_n4, 0.1, 0, 2, kObject_obj_stg0_card6},
    {kObject_obj_sorro_inbetw_last, 0.1, 0, 2, kObject_obj_stg0_card7},
};

// The 25 links are the entry, 11 phases, 11 attacks, the explosion and the bonus. The chain test
// compares its whole list of visits with this one, so a skipped, repeated or swapped link fails.
const int32_t kFightOrder[] = {
    kObject_obj_ninae_prefight,      kObject_obj_ninae_inbetw_pre, kObject_obj_test_sorro,
    kObject_obj_ninae_inbetw_n1,     kObject_obj_test_sorro2,      kObject_obj_sorro_inbetw_sp1,
    kObject_obj_test_sorro3,         kObject_obj_ninae_inbetw_n2,  kObject_obj_test_sorro_sp1,
    kObject_obj_sorro_inbetw_sp2,    kObject_obj_test_sorro_sp2,   kObject_obj_sorro_inbetw_sp3,
    kObject_obj_test_sorro7,         kObject_obj_ninae_inbetw_n3,  kObject_obj_test_sorro_sp3,
    kObject_obj_sorro_inbetw_sp4,    kObject_obj_test_sorro_sp4,   kObject_obj_sorro_inbetw_sp5,
    kObject_obj_test_sorro9,         kObject_obj_ninae_inbetw_n4,  kObject_obj_test_sorro_survival,
    kObject_obj_main_boss_explosion, kObject_obj_stage_bonus,      kObject_obj_sorro_inbetw_last,
    kObject_obj_test_sorro_last,
};

// Works on the range of object ids, so it relies on the attacks lying between the first and the
// last one. An unrelated object numbered inside that range would pass too.
bool IsAttack(int32_t object) {
    return object >= kObject_obj_test_sorro && object <= kObject_obj_test_sorro_last;
}

// Returns a pointer into the static table, or null for an object that is not a phase. The chain
// test uses the null to tell an attack from a phase.
const Phase* PhaseOf(int32_t object) {
    for (const Phase& phase : kPhases) {
        if (phase.object == object) return &phase;
    }
    return nullptr;
}

class StagePhaseChain : public StageSuite {
protected:
    // The attack's end as the attacks make it: countdowns removed, the declaration destroyed
    // (its Destroy awards the bonus), then the next phase.
    void EndAttack(CInstance* boss, int32_t next) {
        DestroyAll(Game(), kObject_obj_timer_boss);
        // This must come before the change. The next phase declares its own card while it is being
        // entered, and destroying cards afterwards would remove the new one too.
        DestroyAll(Game(), kObject_obj_spellcard);
        // The last argument has the change perform its events, so the phase has set its bar and
        // card by the time this returns.
        Command_InstanceChange(boss, next, true);
    }
};

// Runs the chain one step at a time and notes each new object the boss becomes. Phases end by
// themselves and their length is measured; attacks are ended by hand in the step they appear. The
// survival card is the one break, where the first boss dies and the bonus brings another.
TEST_F(StagePhaseChain, StandInAttacksThatEndAtOnceVisitAll25LinksInOrder) {
    SetGlobalNumber(kGlobal_bossLifeType, kNotSet);
    // The survival card and the last attack are absent because the loop handles both before the
    // lookup. Any other attack without an entry would make at() throw.
    const std::map<int32_t, int32_t> after = {
        {kObject_obj_test_sorro, kObject_obj_ninae_inbetw_n1},
        {kObject_obj_test_sorro2, kObject_obj_sorro_inbetw_sp1},
        {kObject_obj_test_sorro3, kObject_obj_ninae_inbetw_n2},
        {kObject_obj_test_sorro_sp1, kObject_obj_sorro_inbetw_sp2},
        {kObject_obj_test_sorro_sp2, kObject_obj_sorro_inbetw_sp3},
        {kObject_obj_test_sorro7, kObject_obj_ninae_inbetw_n3},
        {kObject_obj_test_sorro_sp3, kObject_obj_sorro_inbetw_sp4},
        {kObject_obj_test_sorro_sp4, kObject_obj_sorro_inbetw_sp5},
        {kObject_obj_test_sorro9, kObject_obj_ninae_inbetw_n4},
    };
    std::vector<int32_t> visited;
    std::vector<int> phaseSteps;
    // Only the id is kept. The boss is looked up again after every step, since a destroyed one
    // must not be reached through an old pointer.
    int32_t bossId = Game().Create(kObject_obj_ninae_prefight, 0, 0)->id;
    visited.push_back(kObject_obj_ninae_prefight);
    int enteredAt = 0;
    // Checks a phase just entered: its bar, its card (with the card's cut-in) and no other card.
    auto enterPhase = [&](CInstance* boss) {
        // A failed ASSERT in here leaves only the lambda; the loop that called it goes on.
        const Phase* phase = PhaseOf(boss->object_index);
        ASSERT_NE(phase, nullptr);
        // The later subtraction from this gives the phase's length in steps.
        enteredAt = Game().StepCount();
        EXPECT_EQ(Game().GlobalNumber(kGlobal_bossHealth), phase->health) << boss->object_index;
        EXPECT_EQ(Game().GlobalNumber(kGlobal_bossLives), phase->lives) << boss->object_index;
        EXPECT_EQ(Game().GlobalNumber(kGlobal_bossLifeType), phase->lifeType) << boss->object_index;
        // The cards count as spellcard objects, so this also catches a card left over from the
        // attack before.
        EXPECT_EQ(Count(kObject_obj_spellcard), phase->declaration < 0 ? 0 : 1) << boss->object_index;
        if (phase->declaration >= 0) {
            EXPECT_EQ(Count(phase->declaration), 1) << boss->object_index;
            EXPECT_EQ(Count(kObject_obj_cutin_pello), 1) << boss->object_index;
        }
    };
    // Eleven phases of about 180 steps need roughly 2000, so 4000 leaves room for the entry and
    // the bonus and still ends the test if the chain stalls.
    for (int step = 0; step < 4000 && visited.size() < 25; ++step) {
        Game().Run(1);
        CInstance* boss = CInstance::Find(bossId);
        if (boss == nullptr) {
            // Between the survival card and the last phase: the bonus brings a new boss.
            if (Count(kObject_obj_sorro_inbetw_last) == 1) {
                boss = Only(kObject_obj_sorro_inbetw_last);
                // From here on the loop follows the new boss; the old id no longer finds anything.
                bossId = boss->id;
                visited.push_back(boss->object_index);
                enterPhase(boss);
            }
            // Reached on each step while no boss exists, until the bonus has created the last
            // phase.
            continue;
        }
        // The last visit is what the boss currently is, so nothing has changed in this step.
        if (boss->object_index == visited.back()) continue;
        visited.push_back(boss->object_index);
        if (PhaseOf(boss->object_index) != nullptr) {
            enterPhase(boss);
            continue;
        }
        ASSERT_TRUE(IsAttack(boss->object_index)) << boss->object_index;
        // An attack has just begun, so this is the full length of the phase before it.
        phaseSteps.push_back(Game().StepCount() - enteredAt);
        if (boss->object_index == kObject_obj_test_sorro_survival) {
            // The survival card ends the first boss: its explosion brings the clear bonus.
            const float x = boss->x, y = boss->y;
            // The card goes while its boss still exists, the same order as in EndAttack.
            DestroyAll(Game(), kObject_obj_spellcard);
            Command_InstanceDestroy(boss);
            CInstance* explosion = Game().Create(kObject_obj_main_boss_explosion, x, y);
            visited.push_back(explosion->object_index);
            // The test creates the explosion and the bonus itself, so both are entered in the list
            // by hand. What follows the bonus comes from the game.
            visited.push_back(Game().Create(kObject_obj_stage_bonus, 320, 128)->object_index);
            Command_InstanceDestroy(explosion);
            continue;
        }
        // Nothing follows the last attack. Going on would look it up in the map, where it has no
        // entry. Its card stays and is counted after the loop.
        if (boss->object_index == kObject_obj_test_sorro_last) break;
        EndAttack(boss, after.at(boss->object_index));
        // EndAttack changed the boss without running a step, so the new phase is entered in the
        // list and checked in this same pass.
        visited.push_back(boss->object_index);
        enterPhase(boss);
    }
    EXPECT_EQ(visited, std::vector<int32_t>(std::begin(kFightOrder), std::end(kFightOrder)));
    EXPECT_EQ(phaseSteps.size(), 11u);
    // Starts at 1 because the first phase begins while the boss is still flying in; its length is
    // not held to 180.
    for (size_t i = 1; i < phaseSteps.size(); ++i) EXPECT_EQ(phaseSteps[i], 180) << "phase " << i;
    EXPECT_EQ(Count(kObject_obj_lastspell_music), 1) << "the last phase starts the last spell's music";
    EXPECT_EQ(Count(kObject_obj_stg0_card7), 1);
    EXPECT_TRUE(Game().Errors().empty()) << Game().Log();
}

// The dialogue must exist first, since it keeps the entry from changing into the next phase. The
// boss ignores the position it is created at and starts at (0, -96).
TEST_F(StagePhaseChain, TheEntryStopsNearHomeAndThePhaseAfterItSnapsOntoIt) {
    Game().Create(kObject_obj_stage0_dialogue, 232, 96);
    CInstance* boss = Game().Create(kObject_obj_ninae_prefight, 500, 500);
    EXPECT_EQ(boss->x, 0);
    EXPECT_EQ(boss->y, -96);
    EXPECT_FLOAT_EQ(boss->speed, 4);
    EXPECT_FLOAT_EQ(boss->image_speed, 0.1f);
    // The way to (320, 96) is about 373 pixels, or 94 steps at speed 4, so 120 steps cover it.
    Game().Run(120);
    EXPECT_EQ(boss->speed, 0);
    // One step moves 4 pixels, so the entry can stop short of home or past it by less than that on
    // each axis.
    EXPECT_LT(std::fabs(boss->x - 320), 4);
    EXPECT_LT(std::fabs(boss->y - 96), 4);
    EXPECT_FALSE(boss->x == 320 && boss->y == 96) << "the entry does not snap";
    EXPECT_EQ(boss->object_index, kObject_obj_ninae_prefight);
    DestroyAll(Game(), kObject_obj_stage0_dialogue);
    // The first step without the dialogue only changes the object. The snap onto home comes in the
    // step after it.
    Game().Run(1);
    EXPECT_EQ(boss->object_index, kObject_obj_ninae_inbetw_pre);
    Game().Run(1);
    EXPECT_EQ(boss->x, 320);
    EXPECT_EQ(boss->y, 96);
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_pello);
}

TEST_F(StagePhaseChain, ADialogueSkippedEarlyLeavesTheBossFlyingUntilItArrives) {
    CInstance* boss = Game().Create(kObject_obj_ninae_prefight, 0, 0);
    Game().Run(1);
    ASSERT_EQ(boss->object_index, kObject_obj_ninae_inbetw_pre);
    Game().Run(1);
    EXPECT_FLOAT_EQ(boss->speed, 4) << "the entry's motion goes on";
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_sorro_move);
    // With the two steps before, this is 102 steps of flight, more than the 94 or so the way
    // needs.
    Game().Run(100);
    EXPECT_EQ(boss->speed, 0);
    EXPECT_EQ(boss->x, 320);
    EXPECT_EQ(boss->y, 96);
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_pello);
}

// At speed 3 and friction 0.1 the boss stops after 30 steps, having moved about 45 pixels, so x
// ends near 145. The 41 steps run here are enough for that.
TEST_F(StagePhaseChain, MotionCarriedIntoAPhaseThatSetsNoneRunsOutUnderItsFriction) {
    CInstance* boss = Game().Create(kObject_obj_test_sorro2, 100, 300);
    boss->SetSpeed(3);
    boss->SetDirection(0);
    boss->friction = 0.1f;
    Command_InstanceChange(boss, kObject_obj_sorro_inbetw_sp1, true);
    Game().Run(1);
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_sorro_move);
    Game().Run(40);
    EXPECT_EQ(boss->speed, 0);
    EXPECT_EQ(boss->sprite_index, kSprite_spr_enemy_pello);
    EXPECT_NEAR(boss->y, 300, 1e-3) << "stopped where the friction stopped it, far from home";
    EXPECT_GT(boss->x, 140);
}

TEST_F(StagePhaseChain, APhaseThatFliesHomeRestsThereBeforeItsEnd) {
    for (int32_t phase : {kObject_obj_sorro_inbetw_sp2, kObject_obj_sorro_inbetw_sp4}) {
        CInstance* boss = Game().Create(kObject_obj_test_sorro, 640, 480);
        boss->friction = 0.5f;
        Command_InstanceChange(boss, phase, true);
        // The phase must clear the friction carried in from the attack, or its flight home would
        // be slowed.
        EXPECT_EQ(boss->friction, 0);
        Game().Run(125);
        EXPECT_EQ(boss->x, 320);
        EXPECT_EQ(boss->y, 96);
        EXPECT_EQ(boss->speed, 0);
        // 125 + 54 = 179 steps, the last one in which the phase is still there. The next step ends
        // it.
        Game().Run(54);
        EXPECT_EQ(boss->object_index, phase);
        Game().Run(1);
        EXPECT_NE(boss->object_index, phase);
        // Removes the objects of this round, so the second phase starts without them.
        Stage_Clear(Game());
    }
}

// The 50 paused steps do not move the timer: 100 + 79 = 179 counted steps leave the phase in place
// and the 180th ends it, after 230 steps in all.
TEST_F(StagePhaseChain, PausedStepsLengthenAPhase) {
    CInstance* boss = Game().Create(kObject_obj_sorro_inbetw_sp3, 320, 96);
    Game().Run(100);
    Stage_SetPaused(true);
    Game().Run(50);
    Stage_SetPaused(false);
    EXPECT_EQ(InstanceNumber(boss, kSelf_timer), 100);
    Game().Run(79);
    EXPECT_EQ(boss->object_index, kObject_obj_sorro_inbetw_sp3);
    Game().Run(1);
    EXPECT_EQ(boss->object_index, kObject_obj_test_sorro7);
}

TEST_F(StagePhaseChain, PlayerShotsOnlyPlinkEvenWhilePaused) {
    WorldDoubles_RecordSounds();
    // The phase created next overwrites this with 100. The final check thus shows both that the
    // phase wrote its bar and that three hits took nothing from it.
    SetGlobalNumber(kGlobal_bossHealth, 55);
    CInstance* boss = Game().Create(kObject_obj_ninae_inbetw_n2, 320, 96);
    CInstance* entry = Game().Create(kObject_obj_ninae_prefight, 0, 0);
    CInstance* shot = Game().Create(kObject_obj_velka_shot, boss->x, boss->y);
    // Creating the objects may have logged calls; the total of 3 below has to cover the hits
    // alone.
    Harness_CallLog().clear();
    // The collision events as the collision stage performs them, the shot as `other`.
    vtl_Object_obj_ninae_inbetw_n2_Collision_23(boss, shot);
    vtl_Object_obj_ninae_prefight_Collision_23(entry, shot);
    Stage_SetPaused(true);
    vtl_Object_obj_ninae_inbetw_n2_Collision_23(boss, shot);
    const std::string plink = "audio_play_sound(" + std::to_string(kSound_sfx_plink);
    // One for the phase, one for the entry and one for the phase again while paused.
    EXPECT_EQ(Stage_CallCount(plink), 3);
    EXPECT_EQ(Harness_CallLog().size(), 3u) << "nothing but the sound";
    EXPECT_EQ(Game().GlobalNumber(kGlobal_bossHealth), 100) << "the bar holds the next attack's values";
    EXPECT_EQ(InstanceNumber(boss, kSelf_enemy_health), 0);
}

} // namespace
