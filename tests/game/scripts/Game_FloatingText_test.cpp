// The floating texts (objects 0-4) in a running game: their draw calls, colours and alphas over
// their lives, their ends, and the pause that holds them.
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes an expected number with the harness's own formatter, so that a fraction such as 200 -
// 2/30 can be compared as text with a logged call.
std::string Number(double value) {
    return Harness_ValueText(make_real(value));
}

// Matches the prefix at position 0 alone and keeps the order of the log. The result is a copy, so
// it outlives the next clear of the log.
std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> calls;
    for (const std::string& call : Harness_CallLog()) {
        if (call.rfind(prefix, 0) == 0) calls.push_back(call);
    }
    return calls;
}

// Each test starts a game of its own in SetUp, so timers, the pause and leftover texts do not
// carry over from one test to the next.
class FloatingText : public testing::Test {
protected:
    void SetUp() override {
        HarnessOptions options;
        options.builtins = Harness_InstanceDoubles();
        options.builtins.push_back({"draw_set_colour", Harness_RecordCall});
        // The texts live in the first room: the intro's fade to the title would clear it.
        options.builtins.push_back({"room_goto", Harness_RecordCall});
        game = std::make_unique<GameHarness>(options);
        ASSERT_TRUE(game->Start()) << game->Log();
    }
    void TearDown() override { EXPECT_TRUE(game->Errors().empty()) << game->Log(); }

    // The number a text shows travels in its image angle, a float, and is set after Create has
    // returned.
    CInstance* Make(ObjectIndex object, float x, float y, float number) {
        CInstance* text = game->Create(object, x, y);
        if (text != nullptr) text->SetImageAngle(number);
        return text;
    }
    // Compares the pointer and does not read through it, so it may be asked about a text that has
    // already been destroyed.
    bool Alive(CInstance* text) {
        const std::vector<CInstance*> all = game->AllInstances();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Runs one step and gives the text draws it made.
    std::vector<std::string> Step(const std::string& draw = "draw_text_colour(") {
        // Cleared before the step, not after it: the log still holds the whole step when this
        // returns, and a test can search it again with another prefix.
        Harness_CallLog().clear();
        game->Run(1);
        return CallsStartingWith(draw);
    }

    std::unique_ptr<GameHarness> game;
};

TEST_F(FloatingText, PointTextRisesInYellowForAFullValueAndBlinksOutAtItsEnd) {
    // value 10000 at multiplier 1: a point item's full value is 10000.
    CInstance* full = Make(kObject_obj_text_point, 100, 200, 10000);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->image_speed, 0);
    EXPECT_EQ(as_real(GameHarness::Variable(full, kSelf_pausable)), 1);
    // Colours hold red in the low byte, so 65535 = 255 + 255 * 256 is red and green together; it
    // is given once per corner.
    const std::string yellow = "65535, 65535, 65535, 65535";
    // The text has already risen by 2/30 of a pixel when it is first drawn, from 200 to about
    // 199.93.
    EXPECT_EQ(Step(), (std::vector<std::string>{"draw_text_colour(100, " + Number(200 + (1.0 / 30) * -2) +
                                                ", \"10000\", " + yellow + ", 1)"}));
    EXPECT_EQ(full->image_xscale, 0) << "the full-value flag";
    // One step has run above, so 88 more bring the timer to 89, and the first step of the loop
    // draws at 90.
    game->Run(88);
    EXPECT_EQ(as_real(GameHarness::Variable(full, kSelf_timer)), 89);
    const double alphas[4] = {0.5, 1.0 / 3, INFINITY, 1};
    for (int t = 90; t <= 93; ++t) {
        const std::vector<std::string> draws = Step();
        ASSERT_EQ(draws.size(), 1u) << "timer " << t;
        // The end of the call is compared, colours and alpha, because y has moved on by an amount
        // that would have to be summed over some ninety steps.
        const std::string tail = yellow + ", " + Number(alphas[t - 90]) + ")";
        EXPECT_EQ(draws[0].substr(draws[0].size() - tail.size()), tail) << "timer " << t;
    }
    EXPECT_FALSE(Alive(full)) << "gone after its draw at 93";
}

TEST_F(FloatingText, PointTextOfAnotherNumberIsWhiteAndPivTextIsGreen) {
    CInstance* reduced = Make(kObject_obj_text_point, 10, 10, 10);
    CInstance* piv = Make(kObject_obj_text_piv, 20, 10, 10);
    ASSERT_NE(reduced, nullptr);
    ASSERT_NE(piv, nullptr);
    const std::vector<std::string> draws = Step();
    ASSERT_EQ(draws.size(), 2u);
    const std::string y = Number(10 + (1.0 / 30) * -2);
    // Searched for, not indexed: the test does not fix which of the two objects draws first.
    EXPECT_NE(std::find(draws.begin(), draws.end(),
                        "draw_text_colour(10, " + y + ", \"10\", 16777215, 16777215, 16777215, 16777215, 1)"),
              draws.end());
    EXPECT_NE(
        std::find(draws.begin(), draws.end(), "draw_text_colour(20, " + y + ", \"10\", 65280, 65280, 65280, 65280, 1)"),
        draws.end());
    EXPECT_EQ(reduced->image_xscale, 1);
}

TEST_F(FloatingText, BonusTextIsYellowOnlyForTheTopBonusAndEndsAfter121Steps) {
    CInstance* top = Make(kObject_obj_text_bonus, 50, 60, 2);
    ASSERT_NE(top, nullptr);
    // The wider prefix also catches the font, alignment and colour calls, which have to come
    // before the texts because they set the state draw_text uses.
    std::vector<std::string> draws = Step("draw_");
    ASSERT_GE(draws.size(), 4u);
    EXPECT_EQ(draws[0], "draw_set_font(" + std::to_string(kFont_ft_point) + ")");
    EXPECT_EQ(draws[1], "draw_set_halign(1)");
    EXPECT_EQ(draws[2], "draw_set_colour(65535)");
    EXPECT_NE(std::find(draws.begin(), draws.end(), "draw_text(50, 60, \"MULTIPLIER UP!\")"), draws.end());
    EXPECT_NE(std::find(draws.begin(), draws.end(), "draw_text(50, 74, \"BONUS 2\")"), draws.end());
    // Removed before the next text is made, or its calls would come into the same log and draws[2]
    // could be the colour of the wrong text.
    Command_InstanceDestroy(top);

    // A whole bonus is written bare, \"2\", while a fraction gets two decimals, \"1.60\".
    CInstance* small = Make(kObject_obj_text_bonus, 50, 60, 1.6f);
    draws = Step("draw_");
    EXPECT_EQ(draws[2], "draw_set_colour(65280)");
    EXPECT_NE(std::find(draws.begin(), draws.end(), "draw_text(50, 74, \"BONUS 1.60\")"), draws.end());
    // One step has run already, so this makes 120 with the text still live; the next step is its
    // 121st and last.
    game->Run(119);
    EXPECT_TRUE(Alive(small));
    Step();
    EXPECT_FALSE(Alive(small)) << "destroyed in its draw at 121";
}

TEST_F(FloatingText, SpellTextFadesInAndSetsTheAlignmentBack) {
    CInstance* failed = Make(kObject_obj_text_spell, 320, 112, 0);
    ASSERT_NE(failed, nullptr);
    std::vector<std::string> draws = Step("draw_");
    ASSERT_FALSE(draws.empty());
    // The alignment is shared draw state, so the text has to set it back or whatever is drawn next
    // would be shifted.
    EXPECT_EQ(draws.back(), "draw_set_valign(0)");
    EXPECT_EQ(draws[draws.size() - 2], "draw_set_halign(0)");
    // Reads the step that Step has just logged. Nine calls are one outlined line: eight outline
    // copies and then the text itself, the last.
    const std::vector<std::string> texts = CallsStartingWith("draw_text_colour(");
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts.back(), "draw_text_colour(320, 112, \"Bonus Failed...\", 16777215, 16777215, 16777215, 16777215, " +
                                Number(1.0 / 30) + ")");
    Command_InstanceDestroy(failed);

    CInstance* won = Make(kObject_obj_text_spell, 320, 112, 123456);
    draws = Step("draw_text_colour(");
    // Two outlined lines of nine calls, so the texts proper are at 8 and 17.
    ASSERT_EQ(draws.size(), 18u);
    // The corners run clockwise from the top left, so the left edge is white and the right edge
    // 16776960, green and blue together.
    EXPECT_EQ(draws[8],
              "draw_text_colour(320, 112, \"Get Spell Card Bonus!!\", 16777215, 16776960, 16776960, 16777215, " +
                  Number(1.0 / 30) + ")");
    EXPECT_EQ(draws[17], "draw_text_colour(320, 132, \"+123456\", 16777215, 16777215, 16777215, 16777215, " +
                             Number(1.0 / 30) + ")");
    // 1 + 148 steps leave the text one short of 150, the step that draws it with alpha 0 and ends
    // it.
    game->Run(148);
    draws = Step("draw_text_colour(");
    ASSERT_EQ(draws.size(), 18u);
    EXPECT_NE(draws[8].find(", 0)"), std::string::npos) << "faded out at 150: " << draws[8];
    EXPECT_FALSE(Alive(won));
}

TEST_F(FloatingText, APausedTextKeepsItsCountAndStillDraws) {
    CInstance* piv = Make(kObject_obj_text_piv, 0, 0, 10);
    ASSERT_NE(piv, nullptr);
    game->Run(5);
    Variable_Global_Set(kGlobal_pause, make_real(1));
    EXPECT_EQ(Step().size(), 1u);
    // Far longer than the text's whole life of 93 steps, so being live afterwards shows that the
    // count stood still.
    game->Run(200);
    EXPECT_EQ(as_real(GameHarness::Variable(piv, kSelf_timer)), 5);
    EXPECT_TRUE(Alive(piv));
    Variable_Global_Set(kGlobal_pause, make_real(0));
    // The 5 steps from before the pause and these 88 make 93, the same end as a point text's.
    game->Run(88);
    EXPECT_FALSE(Alive(piv));
}

} // namespace
