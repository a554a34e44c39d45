// Spell-card declarations and their capture bonus, and the cut-in portrait each one starts.
#include "game/stage/Stage_TestSupport.h"

#include "Game_Code.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

namespace {

// At 1110 a step this lasts for 6217 steps, so no test here runs it down from the full value; the
// test of the zero limit sets a small bonus instead.
constexpr double kFullBonus = 6900000;

// The attack is the object whose existence sets the card running. A card that does not run down
// keeps its full bonus for as long as the attack lasts.
struct Card {
    int32_t object;
    int32_t attack;
    bool runsDown;
};
// Listed by card number, which is not the order of the fight: card 2 belongs to the third of the
// numbered sp attacks, after cards 3 and 4.
const Card kCards[] = {
    {kObject_obj_stg0_card1, kObject_obj_test_sorro2, true},
    {kObject_obj_stg0_card2, kObject_obj_test_sorro_sp3, true},
    {kObject_obj_stg0_card3, kObject_obj_test_sorro_sp1, true},
    {kObject_obj_stg0_card4, kObject_obj_test_sorro_sp2, true},
    {kObject_obj_stg0_card5, kObject_obj_test_sorro_sp4, true},
    {kObject_obj_stg0_card6, kObject_obj_test_sorro_survival, false},
    {kObject_obj_stg0_card7, kObject_obj_test_sorro_last, false},
};

class StageSpellCard : public StageSuite {
protected:
    double Score() { return Game().BuiltinGlobal("score"); }
    // The attack's end: it destroys the declaration (a with-block over the card's object).
    void EndCard(int32_t card) { DestroyAll(Game(), card); }
    // Destroying a card leaves one result text, which carries the amount in its image_angle. A 0
    // means the bonus failed; -1 means there is no text at all, so the two cannot be confused.
    double ResultShown() {
        const std::vector<CInstance*> texts = Game().Instances(kObject_obj_text_spell);
        EXPECT_EQ(texts.size(), 1u);
        if (texts.empty()) return -1;
        EXPECT_EQ(texts.front()->x, 320);
        EXPECT_EQ(texts.front()->y, 112);
        return texts.front()->image_angle;
    }
};

TEST_F(StageSpellCard, EachCardWatchesItsOwnAttackAndRunsDownWhileItExists) {
    for (const Card& card : kCards) {
        SCOPED_TRACE(card.object);
        CInstance* declaration = Game().Create(card.object, 528, 80);
        EXPECT_EQ(InstanceNumber(declaration, kSelf_bonusSc), kFullBonus);
        EXPECT_EQ(InstanceNumber(declaration, kSelf_fail), 0);
        // Without its attack the card waits at the full bonus, however many steps pass.
        Game().Run(30);
        EXPECT_EQ(InstanceNumber(declaration, kSelf_bonusSc), kFullBonus) << "declared, not yet running";
        // Another card's attack does not start this one.
        const int32_t otherAttack =
            card.attack == kObject_obj_test_sorro2 ? kObject_obj_test_sorro_last : kObject_obj_test_sorro2;
        Game().Create(otherAttack, 320, 96);
        Game().Run(5);
        EXPECT_EQ(InstanceNumber(declaration, kSelf_bonusSc), kFullBonus);
        DestroyAll(Game(), otherAttack);
        Game().Create(card.attack, 320, 96);
        Game().Run(60);
        // For a card that runs down, 60 steps cost 66600, which leaves 6833400.
        const double expected = card.runsDown ? kFullBonus - 60 * 1110 : kFullBonus;
        EXPECT_EQ(InstanceNumber(declaration, kSelf_bonusSc), expected);
        // Read just before the card ends, so the difference is the card's award alone.
        const double before = Score();
        EndCard(card.object);
        EXPECT_EQ(Score(), before + expected);
        EXPECT_EQ(ResultShown(), expected);
        // The result text and the attack must go before the next round, as ResultShown expects
        // exactly one text.
        Stage_Clear(Game());
    }
}

// Uses card 6, whose bonus does not run down, so a bonus of 0 can only come from the loss. One
// step with the bomb or the death present is enough to set the failure.
TEST_F(StageSpellCard, ABombOrADeathWhileTheAttackRunsLosesTheBonusForGood) {
    for (int32_t loser : {kObject_obj_shield_start, kObject_obj_velkaB_bomb, kObject_obj_death_control}) {
        SCOPED_TRACE(loser);
        CInstance* declaration = Game().Create(kObject_obj_stg0_card6, 528, 80);
        Game().Create(kObject_obj_test_sorro_survival, 320, 96);
        Game().Run(10);
        CInstance* spoiler = Game().Create(loser, 320, 400);
        Game().Run(1);
        EXPECT_EQ(InstanceNumber(declaration, kSelf_fail), 1);
        EXPECT_EQ(InstanceNumber(declaration, kSelf_bonusSc), 0);
        // The cause is removed, yet the bonus must not come back in the steps that follow.
        Command_InstanceDestroy(spoiler);
        Game().Run(10);
        EXPECT_EQ(InstanceNumber(declaration, kSelf_bonusSc), 0) << "lost for good";
        const double before = Score();
        EndCard(kObject_obj_stg0_card6);
        EXPECT_EQ(Score(), before);
        EXPECT_EQ(ResultShown(), 0) << "shows Bonus Failed...";
        Stage_Clear(Game());
    }
}

TEST_F(StageSpellCard, ABombBeforeTheAttackOrDuringAPauseCostsNothing) {
    CInstance* declaration = Game().Create(kObject_obj_stg0_card1, 528, 80);
    CInstance* bomb = Game().Create(kObject_obj_shield_bomb, 320, 400);
    Game().Run(5);
    // The bomb has to be gone before the attack exists; one present in a running step would lose
    // the bonus.
    Command_InstanceDestroy(bomb);
    Game().Create(kObject_obj_test_sorro2, 320, 96);
    Game().Run(2);
    EXPECT_EQ(InstanceNumber(declaration, kSelf_fail), 0);
    Stage_SetPaused(true);
    bomb = Game().Create(kObject_obj_shield_bomb, 320, 400);
    Game().Run(5);
    Command_InstanceDestroy(bomb);
    Stage_SetPaused(false);
    EXPECT_EQ(InstanceNumber(declaration, kSelf_fail), 0);
    // Only the two steps before the pause are charged: 6900000 - 2220 = 6897780.
    EXPECT_EQ(InstanceNumber(declaration, kSelf_bonusSc), kFullBonus - 2 * 1110) << "paused steps do not count";
}

// The first step leaves 1350 - 1110 = 240. The second would give -870 but is held at 0, and the
// third keeps it there. Ending the card then adds nothing to the score and shows the same 0 as a
// lost bonus.
TEST_F(StageSpellCard, TheRunDownStopsAtZeroAndACardWorthNothingShowsAFailure) {
    CInstance* declaration = Game().Create(kObject_obj_stg0_card2, 528, 80);
    Game().Create(kObject_obj_test_sorro_sp3, 320, 96);
    game::SetSelf(declaration, kSelf_bonusSc, 1350);
    const double steps[] = {240, 0, 0};
    for (double expected : steps) {
        Game().Run(1);
        EXPECT_EQ(InstanceNumber(declaration, kSelf_bonusSc), expected);
    }
    const double before = Score();
    EndCard(kObject_obj_stg0_card2);
    EXPECT_EQ(Score(), before);
    EXPECT_EQ(ResultShown(), 0);
}

TEST_F(StageSpellCard, ADeclarationStartsOneCutInAndTheCardSound) {
    // Recording must begin before the card is created, since its sound plays at creation and no
    // step is run here.
    WorldDoubles_RecordSounds();
    Game().Create(kObject_obj_stg0_card3, 528, 80);
    EXPECT_EQ(Count(kObject_obj_cutin_pello), 1);
    EXPECT_EQ(Stage_CallCount("audio_play_sound(" + std::to_string(kSound_sfx_spellcard) + ","), 1);
}

TEST_F(StageSpellCard, TheCardDrawsItsStripNameBonusAndHistory) {
    WorldDoubles_Record({"draw_sprite", "draw_self"});
    CInstance* declaration = Game().Create(kObject_obj_stg0_card5, 528, 80);
    // Drawing happens within a step, so one has to run before the calls can be looked for.
    Game().Run(1);
    EXPECT_TRUE(Logged("draw_sprite(" + std::to_string(kSprite_spell_nam5) + ", 0, 528, 80)"));
    EXPECT_TRUE(Logged("draw_text(358, 96, \"Bonus: 6900000\")"));
    EXPECT_TRUE(Logged("draw_text(443, 96, \"History: MASTER\")"));
    EXPECT_EQ(declaration->sprite_index, kSprite_spr_spellcard_text);
}

// The cut-in's path: positions at the end of counted steps.
TEST_F(StageSpellCard, TheCutInJoltsThenSweepsLeftAndGoesAfter120Steps) {
    // The cut-in ignores the position it is given and starts at (640, 0).
    CInstance* cutin = Game().Create(kObject_obj_cutin_pello, -150, 240);
    const int32_t id = cutin->id;
    EXPECT_EQ(cutin->x, 640);
    EXPECT_EQ(cutin->y, 0);
    struct Case {
        int step;
        double x, y;
    };
    // The long middle stretch is slow: from step 19 to 99 x falls by 240, or 3 a step. From 104 to
    // 119 it falls by 225, or 15 a step, which carries the portrait off to the left.
    const Case path[] = {{6, 400, 150},  {11, 475, 240}, {14, 400, 285},  {19, 361, 240},
                         {99, 121, 240}, {104, 70, 240}, {119, -155, 240}};
    int at = 0;
    for (const Case& c : path) {
        Game().Run(c.step - at);
        at = c.step;
        EXPECT_NEAR(cutin->x, c.x, 1e-3) << "step " << c.step;
        EXPECT_NEAR(cutin->y, c.y, 1e-3) << "step " << c.step;
        if (c.step == 14) {
            EXPECT_FLOAT_EQ(cutin->image_alpha, 4.5f);
        }
    }
    EXPECT_TRUE(Alive(Game(), id));
    Game().Run(1);
    EXPECT_FALSE(Alive(Game(), id));
}

TEST_F(StageSpellCard, APausedCutInResumesOnTheSamePath) {
    CInstance* cutin = Game().Create(kObject_obj_cutin_pello, -150, 240);
    Game().Run(17);
    // This goes through the game's own pause key and menu instead of setting the flag, so the
    // freezing and thawing of the cut-in is tested as well.
    PauseWithKey(Game());
    Game().Run(30);
    CloseMenus(Game());
    Game().Run(1); // the controller resumes and thaws in its Begin Step: a counted step
    ASSERT_EQ(Game().GlobalNumber(kGlobal_pause), 0);
    // 17 steps before the pause and the one that resumes; the 30 in between left the timer alone.
    EXPECT_EQ(InstanceNumber(cutin, kSelf_timer), 18);
    Game().Run(81);
    EXPECT_EQ(InstanceNumber(cutin, kSelf_timer), 99);
    // 18 + 81 = 99, and the position equals the one the unpaused path has at step 99.
    EXPECT_NEAR(cutin->x, 121, 1e-3);
    EXPECT_NEAR(cutin->y, 240, 1e-3);
}

} // namespace
