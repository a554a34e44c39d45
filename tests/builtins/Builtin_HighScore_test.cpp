// High-score and splash built-ins: the table through the built-ins, the stored display and
// splash settings, draw_highscore's layout and the input clearing after shows.
#include "builtins/Builtin_Platform_Fixture.h"

#include "platform/HighScore_Table.h"
#include "platform/Platform_Hooks.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cstring>

namespace {

// One recorded drawText call. The defaulted == compares the floats exactly, which works because
// the positions in these tests are whole numbers.
struct HighScoreDrawn {
    float x;
    float y;
    std::string text;
    bool operator==(const HighScoreDrawn&) const = default;
};
// The hooks below are lambdas without captures, so what they record sits outside the fixture and
// has to be reset in SetUp for each test.
std::vector<HighScoreDrawn> s_highScoreDrawn;
int s_inputClears = 0;

class HighScoreBuiltins : public PlatformBuiltins {
protected:
    // The captions go back to their defaults before HighScore_Init, because Init fills the empty
    // places with the nobody caption that is set at that moment.
    void SetUp() override {
        PlatformBuiltins::SetUp();
        HighScore_Captions() = HighScoreCaptions{};
        HighScore_Init();
        s_highScoreDrawn.clear();
        s_inputClears = 0;
        PlatformHooks hooks{};
        hooks.clearInput = [] { ++s_inputClears; };
        hooks.drawText = [](float x, float y, const char* text) { s_highScoreDrawn.push_back({x, y, text}); };
        // Ten pixels for each character make right alignment easy to work out: "1234" is 40 wide,
        // so with a right edge of 200 it starts at x = 160.
        hooks.textWidth = [](const char* text) { return 10.0f * static_cast<float>(std::strlen(text)); };
        // The current hooks must be saved before they are replaced, since TearDown puts them back
        // for whatever runs next.
        previous_ = Platform_Hooks();
        Platform_SetHooks(hooks);
    }
    void TearDown() override {
        Platform_SetHooks(previous_);
        PlatformBuiltins::TearDown();
    }
    PlatformHooks previous_{};
};

// Equal scores keep the order in which they were added, so A stays above B. Places count from 1,
// and places 0 and 11 fall outside the table and give 0 or an empty name without a report.
TEST_F(HighScoreBuiltins, TheTableThroughTheBuiltins) {
    Call("highscore_add", {Str("A"), Num(100)});
    Call("highscore_add", {Str("B"), Num(100)});
    EXPECT_EQ(Text("highscore_name", {Num(1)}), "A");
    EXPECT_EQ(Text("highscore_name", {Num(2)}), "B");
    EXPECT_EQ(Number("highscore_value", {Num(2)}), 100);
    EXPECT_EQ(Text("highscore_name", {Num(11)}), "");
    EXPECT_EQ(Number("highscore_value", {Num(0)}), 0);

    // The built-in takes its score from the global state. 250 beats both entries of 100 and lands
    // in first place.
    Variable_GlobalState().score = 250;
    Call("highscore_add_current");
    EXPECT_EQ(Text("highscore_name", {Num(1)}), "DEFAULT");
    EXPECT_EQ(Number("highscore_value", {Num(1)}), 250);
    EXPECT_EQ(s_inputClears, 1);
    // The SetUp above does not reset the score, so the test puts it back itself.
    Variable_GlobalState().score = 0;

    Call("highscore_set_strings", {Str("Best"), Str("---"), Str("Esc")});
    Call("highscore_clear");
    EXPECT_EQ(Text("highscore_name", {Num(1)}), "---");
    EXPECT_EQ(Number("highscore_value", {Num(1)}), 0);
    // A middle argument that is no text removes the stored caption instead of keeping "---".
    Call("highscore_set_strings", {Str("Best"), Num(3), Str("Esc")});
    Call("highscore_clear");
    EXPECT_EQ(Text("highscore_name", {Num(1)}), "") << "a nobody caption that is no text";
    EXPECT_FALSE(HighScore_Captions().nobody.has_value());
    EXPECT_TRUE(NoReports());
}

// Each of the ten places draws its name and then its score, giving 20 calls. Place n therefore has
// its name at index 2n - 2 and its score at 2n - 1.
TEST_F(HighScoreBuiltins, DrawingPutsNamesLeftAndScoresRightStepRowsApart) {
    // SetUp has already filled the table with the default caption, so Init has to run again for
    // "-" to appear.
    HighScore_Captions().nobody = "-";
    HighScore_Init();
    Call("highscore_add", {Str("ace"), Num(1234)});
    Call("draw_highscore", {Num(0), Num(0), Num(200), Num(95)});
    ASSERT_EQ(s_highScoreDrawn.size(), 20u);
    EXPECT_EQ(s_highScoreDrawn[0], (HighScoreDrawn{0, 0, "ace"}));
    EXPECT_EQ(s_highScoreDrawn[1], (HighScoreDrawn{160, 0, "1234"}));
    EXPECT_EQ(s_highScoreDrawn[2], (HighScoreDrawn{0, 9, "-"})) << "95 / 10 = 9 pixels apart";
    EXPECT_EQ(s_highScoreDrawn[3], (HighScoreDrawn{190, 9, "0"}));
    // The tenth row lies nine steps down, 9 * 9 = 81, and the one-character "0" starts at 200 - 10
    // = 190.
    EXPECT_EQ(s_highScoreDrawn[19], (HighScoreDrawn{190, 81, "0"}));
    s_highScoreDrawn.clear();
    // The bottom lies above the top here, so the rows run upward. Rounding down instead would make
    // the step -2 and put the second row at 98.
    Call("draw_highscore", {Num(0), Num(100), Num(50), Num(81)});
    EXPECT_EQ(s_highScoreDrawn[2].y, 99) << "the step truncates toward zero: -19 / 10 = -1";
}

TEST_F(HighScoreBuiltins, DisplaySettingsAreStoredAndShowingClearsInput) {
    Call("highscore_set_font", {Num(1), Num(30), Num(0)});
    EXPECT_EQ(HighScore_Display().fontName, "Times New Roman") << "a name that is no text changes nothing";
    EXPECT_EQ(HighScore_Display().fontSize, 12);
    Call("highscore_set_font", {Str("Mono"), Num(30), Num(0)});
    EXPECT_EQ(HighScore_Display().fontName, "Mono");
    EXPECT_EQ(HighScore_Display().fontSize, 30);
    Call("highscore_set_colors", {Num(1), Num(2), Num(3)});
    Call("highscore_set_background", {Num(4)});
    Call("highscore_set_border", {Num(0)});
    EXPECT_EQ(HighScore_Display().backColour, 1u);
    EXPECT_EQ(HighScore_Display().newColour, 2u);
    EXPECT_EQ(HighScore_Display().otherColour, 3u);
    EXPECT_EQ(HighScore_Display().background, 4);
    EXPECT_FALSE(HighScore_Display().border);
    // This call overwrites the same stored settings as the setters: the background goes from 4 to
    // 5 and the font from Mono 30 to Serif 9.
    Call("highscore_show_ext", {Num(10), Num(5), Num(1), Num(6), Num(7), Str("Serif"), Num(9)});
    EXPECT_EQ(HighScore_Display().background, 5);
    EXPECT_EQ(HighScore_Display().fontName, "Serif");
    EXPECT_EQ(HighScore_Display().fontSize, 9);
    Call("highscore_show", {Num(10)});
    // One clear for each of the two shows; the setters add none.
    EXPECT_EQ(s_inputClears, 2);
    EXPECT_TRUE(NoReports());
}

TEST_F(HighScoreBuiltins, SplashSettingsAreStoredAndShowsSucceedWithoutShowing) {
    Call("splash_set_caption", {Str("Intro")});
    Call("splash_set_size", {Num(320), Num(200)});
    Call("splash_set_scale", {Num(1.5)});
    Call("splash_set_color", {Num(255)});
    Call("splash_set_top", {Num(0)});
    Call("splash_set_stop_mouse", {Num(0)});
    // The reference is taken once and read again after later calls, so the settings have to stay
    // one shared object.
    const SplashSettings& splash = Splash_Settings();
    EXPECT_EQ(splash.caption, "Intro");
    EXPECT_EQ(splash.width, 320);
    EXPECT_EQ(splash.height, 200);
    EXPECT_EQ(splash.scale, 1.5);
    EXPECT_EQ(splash.colour, 255u);
    EXPECT_FALSE(splash.top);
    EXPECT_FALSE(splash.stopMouse);
    EXPECT_TRUE(splash.stopKey);
    Call("show_image", {Str("intro.png"), Num(1), Num(100)});
    EXPECT_TRUE(splash.fullScreen);
    EXPECT_FALSE(splash.main);
    // The third argument replaces the stored colour, so 255 from splash_set_color becomes 7.
    Call("show_text", {Str("intro.txt"), Num(0), Num(7), Num(100)});
    EXPECT_FALSE(splash.fullScreen);
    EXPECT_TRUE(splash.main);
    EXPECT_EQ(splash.colour, 7u);
    Call("splash_show_video", {Str("intro.ogv"), Num(0)});
    // The image, the text and the video clear the input once each.
    EXPECT_EQ(s_inputClears, 3);
    EXPECT_TRUE(NoReports());
}

} // namespace
