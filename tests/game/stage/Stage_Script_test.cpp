// The stage script and its title card: when the card and the dialogue come, how pauses hold
// them, the card's fades and flares, and its drawing.
#include "game/stage/Stage_TestSupport.h"

#include "Game_Code.h"
#include "world/Instance_Class.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace {

class StageScript : public StageSuite {};

// The timer starts at -1, so the first step brings it to 0, where the card comes. The dialogue
// comes at 180, which is therefore step 181: 1 + 179 + 1.
TEST_F(StageScript, TheCardComesOnTheFirstStepAndTheDialogueOnThe181st) {
    CInstance* control = Game().Create(kObject_obj_stage0_control, 0, 0);
    EXPECT_EQ(InstanceNumber(control, kSelf_timer), -1);
    Game().Run(1);
    ASSERT_EQ(Count(kObject_obj_stage0_intro), 1);
    CInstance* card = Only(kObject_obj_stage0_intro);
    EXPECT_EQ(card->x, 320);
    EXPECT_EQ(card->y, 192);
    Game().Run(179);
    EXPECT_EQ(Count(kObject_obj_stage0_dialogue), 0);
    Game().Run(1);
    ASSERT_EQ(Count(kObject_obj_stage0_dialogue), 1);
    EXPECT_EQ(Only(kObject_obj_stage0_dialogue)->x, 232);
    EXPECT_EQ(Only(kObject_obj_stage0_dialogue)->y, 96);
    EXPECT_EQ(InstanceNumber(control, kSelf_timer), 180);
    EXPECT_EQ(Count(kObject_obj_stage0_intro), 1) << "the card overlaps the dialogue's start";
    EXPECT_EQ(Game().GlobalNumber(kGlobal_scriptEnd), 0);
    EXPECT_TRUE(Game().Errors().empty()) << Game().Log();
}

// Fifty steps leave the timer at 49, and 300 paused steps leave it there. The dialogue still needs
// 181 unpaused steps in all: 50 + 130 are one short.
TEST_F(StageScript, PausedStepsHoldTheScriptAndTheCard) {
    CInstance* control = Game().Create(kObject_obj_stage0_control, 0, 0);
    Game().Run(50);
    CInstance* card = Only(kObject_obj_stage0_intro);
    const double alpha = InstanceNumber(card, kSelf_alpha);
    Stage_SetPaused(true);
    Harness_CallLog().clear();
    Game().Run(300);
    EXPECT_EQ(InstanceNumber(control, kSelf_timer), 49);
    EXPECT_EQ(InstanceNumber(card, kSelf_timer), 49);
    EXPECT_EQ(InstanceNumber(card, kSelf_alpha), alpha);
    EXPECT_EQ(Count(kObject_obj_stage0_dialogue), 0);
    // Drawing goes on during the pause, at least once a step, while the card's timer and alpha
    // stand still.
    EXPECT_GE(Stage_CallCount("draw_text_colour(320, 192, \"STAGE 0\""), 300) << "drawn while paused";
    Stage_SetPaused(false);
    Game().Run(130);
    EXPECT_EQ(Count(kObject_obj_stage0_dialogue), 0);
    Game().Run(1);
    EXPECT_EQ(Count(kObject_obj_stage0_dialogue), 1);
}

// Any stage but the number 0 ends the script in the first step, though the card is still created.
// The stage is read again on later steps, so changing it on the same control takes effect.
TEST_F(StageScript, AnotherStageShowsTheCardAndEndsTheScriptInOneStep) {
    SetGlobalNumber(kGlobal_stage, 3);
    Game().Create(kObject_obj_stage0_control, 0, 0);
    Game().Run(1);
    EXPECT_EQ(Count(kObject_obj_stage0_intro), 1);
    EXPECT_EQ(Game().GlobalNumber(kGlobal_scriptEnd), 1);
    // A text in `stage` is not the number 0 either.
    game::SetGlobal(kGlobal_stage, "0");
    // Put back to 0 so that the 1 expected below has to be written by the next step.
    SetGlobalNumber(kGlobal_scriptEnd, 0);
    Game().Run(1);
    EXPECT_EQ(Game().GlobalNumber(kGlobal_scriptEnd), 1);
    SetGlobalNumber(kGlobal_stage, 0);
    SetGlobalNumber(kGlobal_scriptEnd, 0);
    Game().Run(1);
    EXPECT_EQ(Game().GlobalNumber(kGlobal_scriptEnd), 0);
}

// Two alphas follow each other. The first rises by 1/30 a step from step 15, so it is (step - 14)
// / 30 and full at 44; the second does the same from 45 to 74. Both fall together from 300 as (329
// - step) / 30, which gives 29/30 at 300 and 0 at 329.
TEST_F(StageScript, TheCardFadesInHoldsAndFadesOut) {
    CInstance* card = Game().Create(kObject_obj_stage0_intro, 320, 192);
    struct Case {
        int step;
        double alpha;
        double alphax;
    };
    const Case cases[] = {{14, 0, 0},  {15, 1.0 / 30, 0},           {44, 1, 0}, {45, 1, 1.0 / 30}, {74, 1, 1},
                          {299, 1, 1}, {300, 29.0 / 30, 29.0 / 30}, {329, 0, 0}};
    int at = 0;
    for (const Case& c : cases) {
        // The steps in the table are totals, so only the difference from the case before is run.
        Game().Run(c.step - at);
        at = c.step;
        EXPECT_NEAR(InstanceNumber(card, kSelf_alpha), c.alpha, 1e-9) << "step " << c.step;
        EXPECT_NEAR(InstanceNumber(card, kSelf_alphax), c.alphax, 1e-9) << "step " << c.step;
    }
    // At step 329 the card is invisible but not yet destroyed.
    EXPECT_EQ(Count(kObject_obj_stage0_intro), 1);
}

// Flares come at steps 80, 90 and so on to 330, which is (330 - 80) / 10 + 1 = 26. After step 329
// there are 25, and the last one shares its step with the card's destruction.
TEST_F(StageScript, FlaresSparkleEveryTenStepsFrom80UntilTheCardGoesAt330) {
    // Set before the card exists, so that every flare is in the log.
    WorldDoubles_Record({"effect_create_above"});
    CInstance* card = Game().Create(kObject_obj_stage0_intro, 320, 192);
    const int32_t id = card->id;
    Game().Run(79);
    EXPECT_EQ(Stage_CallCount("effect_create_above("), 0);
    Game().Run(1);
    EXPECT_EQ(Stage_CallCount("effect_create_above("), 1);
    Game().Run(249);
    EXPECT_EQ(Stage_CallCount("effect_create_above("), 25);
    EXPECT_TRUE(Alive(Game(), id));
    Game().Run(1);
    EXPECT_FALSE(Alive(Game(), id)) << "destroyed at its step 330";
    const std::vector<std::string> flares = CallsStarting("effect_create_above(");
    ASSERT_EQ(flares.size(), 26u) << "the last flare comes in the step the card goes";
    for (const std::string& flare : flares) {
        double kind = 0, x = 0, y = 0, size = -1, colour = 0;
        ASSERT_EQ(
            std::sscanf(flare.c_str(), "effect_create_above(%lf, %lf, %lf, %lf, %lf)", &kind, &x, &y, &size, &colour),
            5)
            << flare;
        EXPECT_EQ(kind, 8);
        // The flares scatter around the card's own position (320, 192), up to 50 pixels to each
        // side and 30 up or down.
        EXPECT_TRUE(x >= 270 && x <= 370) << flare;
        EXPECT_TRUE(y >= 162 && y <= 222) << flare;
        EXPECT_EQ(size, 0);
        EXPECT_EQ(colour, 16777215);
    }
}

TEST_F(StageScript, TheCardDrawsBothLinesCentredAndLeavesTheAlignmentLeft) {
    CInstance* card = Game().Create(kObject_obj_stage0_intro, 320, 192);
    // After 60 steps the second line is partly faded in, at 16/30. Its alpha in the drawn text can
    // then be told from both 0 and 1.
    Game().Run(60);
    const double alphax = InstanceNumber(card, kSelf_alphax);
    Harness_CallLog().clear();
    Game().Run(1);
    std::vector<std::string> own;
    // The card's drawing starts by selecting the pause font, so each such call restarts the list.
    // What remains begins at the last one, with that call as element 0; drawing by others after it
    // may add entries, hence "at least 6".
    for (const std::string& call : Harness_CallLog()) {
        if (call == "draw_set_font(" + std::to_string(kFont_ft_pause) + ")") own.clear();
        // The calls the card's layout is made of (the colours are its texts' own).
        for (const char* kind : {"draw_set_font(", "draw_set_halign(", "draw_text_colour("}) {
            // rfind with position 0 matches only at the start of the call, so it works as a prefix
            // test.
            if (call.rfind(kind, 0) == 0) own.push_back(call);
        }
    }
    ASSERT_GE(own.size(), 6u);
    EXPECT_EQ(own[1], "draw_set_halign(1)");
    EXPECT_EQ(own[2], "draw_text_colour(320, 192, \"STAGE 0\", 255, 255, 255, 255, 1)");
    EXPECT_EQ(own[3], "draw_set_font(" + std::to_string(kFont_ft_text) + ")");
    // The alpha was read before the step that drew this, and that step raised it by 1/30 first:
    // 17/30 is drawn.
    EXPECT_EQ(own[4], "draw_text_colour(320, 212, \"mirror\", 16777215, 16777215, 16777215, 16777215, " +
                          Harness_ValueText(make_real(alphax + 1.0 / 30)) + ")");
    // The alignment is global drawing state. Left at centred, it would shift whatever text is
    // drawn next.
    EXPECT_EQ(own[5], "draw_set_halign(0)");
}

} // namespace
