// The stage-clear bonus: its formula and award, the banner and its fades, the music's fade
// request, and the last phase it brings 250 steps later.
#include "game/stage/Stage_TestSupport.h"

#include "Game_Code.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

namespace {

class StageBonus : public StageSuite {
protected:
    void SetRun(double stage, double difficulty, double lives, double bombs, double graze) {
        SetGlobalNumber(kGlobal_stage, stage);
        SetGlobalNumber(kGlobal_difficulty, difficulty);
        SetBuiltinGlobal("lives", lives);
        SetGlobalNumber(kGlobal_bombs, bombs);
        SetGlobalNumber(kGlobal_graze, graze);
    }
    void TearDown() override {
        // The globals set by a test would otherwise carry over into the next one, so a fixed run
        // is put back after each.
        SetRun(0, 3, 2, 3, 0);
        StageSuite::TearDown();
    }
};

TEST_F(StageBonus, TheBonusIsAwardedOnceByTheFormula) {
    struct Case {
        double stage, difficulty, lives, bombs, graze;
        double bonus;
        const char* shown;
    };
    // At stage 0 nothing else counts: 5 lives, 3 bombs and 999 graze still give 0.
    const Case cases[] = {
        {1, 1, 2, 1, 250, 1650000, "\"1,650,000\""},
        {0, 3, 5, 3, 999, 0, "\"0\""}, // every game of this program plays stage 0
        {2, 0, 1, 0, 0, 600000, "\"600,000\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonus);
        SetRun(c.stage, c.difficulty, c.lives, c.bombs, c.graze);
        // The score runs on from case to case, so the award is measured as a difference. It is
        // checked before any step runs, because the creation itself gives it.
        const double before = Game().BuiltinGlobal("score");
        CInstance* bonus = Game().Create(kObject_obj_stage_bonus, 320, 128);
        EXPECT_EQ(InstanceNumber(bonus, kSelf_stageBonus), c.bonus);
        EXPECT_EQ(Game().BuiltinGlobal("score"), before + c.bonus);
        EXPECT_EQ(bonus->image_alpha, 0);
        Harness_CallLog().clear();
        Game().Run(40);
        EXPECT_EQ(Game().BuiltinGlobal("score"), before + c.bonus) << "awarded once";
        bool shown = false;
        // One matching call is enough: the text stands 30 pixels below the banner's y of 128 and
        // carries the number with its commas.
        for (const std::string& call : CallsStarting("draw_text_colour(320, 158, ")) {
            shown = shown || call.find(c.shown) != std::string::npos;
        }
        EXPECT_TRUE(shown) << "the bonus under the banner";
        Stage_Clear(Game());
    }
}

TEST_F(StageBonus, TheBannerFadesInHoldsFadesOutAndTheLastPhaseComesAtStep250) {
    CInstance* bonus = Game().Create(kObject_obj_stage_bonus, 320, 128);
    const int32_t id = bonus->id;
    Game().Run(29);
    // 29 steps of 1/30 give 29/30. Step 210 shows the same value, and the 29 steps after it bring
    // it down to 0 at step 239.
    EXPECT_NEAR(bonus->image_alpha, 0.9666666666666662, 1e-6);
    Game().Run(181); // step 210
    EXPECT_NEAR(bonus->image_alpha, 0.9666666666666662, 1e-6);
    Stage_SetPaused(true);
    Game().Run(5);
    Stage_SetPaused(false);
    // The five paused steps are not counted, so the step numbers below are those of unpaused steps
    // alone.
    EXPECT_EQ(InstanceNumber(bonus, kSelf_timer), 210);
    Game().Run(29); // step 239
    EXPECT_NEAR(bonus->image_alpha, 0, 1e-6);
    Game().Run(10);
    EXPECT_EQ(Count(kObject_obj_sorro_inbetw_last), 0);
    // This is step 250: at 249 there was no last phase yet, and the 20 steps that follow must not
    // make a second one.
    Game().Run(1);
    ASSERT_EQ(Count(kObject_obj_sorro_inbetw_last), 1);
    EXPECT_EQ(Only(kObject_obj_sorro_inbetw_last)->x, 320);
    EXPECT_EQ(Only(kObject_obj_sorro_inbetw_last)->y, 160);
    Game().Run(20);
    EXPECT_EQ(Count(kObject_obj_sorro_inbetw_last), 1);
    EXPECT_TRUE(Alive(Game(), id)) << "stays until the room ends";
}

TEST_F(StageBonus, TheBannerIsTheClearSpriteUpToStage4AndAt7) {
    WorldDoubles_Record({"draw_sprite_ext"});
    struct Case {
        double stage;
        int32_t sprite;
    };
    const Case cases[] = {{0, kSprite_spr_stage_clear}, {4, kSprite_spr_stage_clear}, {5, kSprite_spr_all_clear},
                          {6, kSprite_spr_all_clear},   {7, kSprite_spr_stage_clear}, {8, kSprite_spr_all_clear}};
    // One banner serves all the cases, since its sprite is chosen from the stage number at each
    // draw and not at creation.
    Game().Create(kObject_obj_stage_bonus, 320, 128);
    Game().Run(10);
    for (const Case& c : cases) {
        SetGlobalNumber(kGlobal_stage, c.stage);
        Harness_CallLog().clear();
        Game().Run(1);
        // The text stops before the alpha, which still changes from step to step while the banner
        // fades in.
        EXPECT_EQ(
            Stage_CallCount("draw_sprite_ext(" + std::to_string(c.sprite) + ", 0, 320, 128, 0.75, 0.75, 0, 16777215, "),
            1)
            << "stage " << c.stage;
    }
}

TEST_F(StageBonus, TheBonusAsksTheBossMusicToFade) {
    // The music has to exist first: its fade is set as the bonus is created, with no step run in
    // between.
    CInstance* music = Game().Create(kObject_obj_sorro_music, 0, 0);
    EXPECT_EQ(InstanceNumber(music, kSelf_fade), 0);
    Game().Create(kObject_obj_stage_bonus, 320, 128);
    EXPECT_EQ(InstanceNumber(music, kSelf_fade), 1);
}

} // namespace
