// What the HUD, the boss HUD and the spell timer draw, read from the draw calls of a frame.
#include "game/Game_RoomFixture.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Sets the globals and instances that the displays read, runs one frame and compares the recorded
// draw calls with exact text. Sprite writes an expected call in the log's number format, with up
// to ten significant digits. Frame clears the log first, so what CallsStarting and Logged find
// afterwards belongs to that one step. The game lives on from test to test: SetUp removes bosses,
// boss bars and spell timers, and tests that change the lives, the player's height or the HUD put
// them back.
std::string Sprite(int sprite, double x, double y) {
    char text[96];
    std::snprintf(text, sizeof text, "draw_sprite(%d, 0, %.10g, %.10g)", sprite, x, y);
    return text;
}

class GameHud : public GameRoomSuite {
protected:
    void SetUp() override {
        for (int32_t object : {kObject_boss_parent, kObject_obj_boss_drawhud, kObject_obj_timer_boss}) {
            for (CInstance* instance : game_->Instances(object)) Command_InstanceDestroy(instance);
        }
        // No decay of the multiplier between setting it and its frame.
        SetGlobalNumber(kGlobal_multTimer, 300);
        game_->Run(1);
    }
    // One frame with the log cleared before it.
    static void Frame() {
        // Filled again for every frame, because a test calls this many times and a multiplier that
        // decayed in between would change the text.
        SetGlobalNumber(kGlobal_multTimer, 300);
        Harness_CallLog().clear();
        game_->Run(1);
    }
};

TEST_F(GameHud, LivesAndBombsFillTheirSlotsAndThePiecesTheNextOne) {
    struct Case {
        double lives, lifePiece, lifePieceNum, bombs, bombPiece;
        std::string lifePart, bombPart;
    };
    // The piece in progress is a slice drawn in the slot after the last full one, at y 136 + 16 x
    // count: 3 lives give 184, 12 give 328 and -1 gives 120, above the first slot. A life slice is
    // 16 x lifePiece / lifePieceNum wide (1 of 3 is 5.333), a bomb slice 2 pixels for each piece.
    const Case cases[] = {
        {3, 1, 3, 2, 2, "draw_sprite_part(53, 0, 0, 0, 5.333333333, 16, 560, 184)",
         "draw_sprite_part(48, 0, 0, 0, 4, 16, 580, 168)"},
        {12, 0, 3, 11, 1, "draw_sprite_part(53, 0, 0, 0, 0, 16, 560, 328)",
         "draw_sprite_part(48, 0, 0, 0, 2, 16, 580, 312)"},
        {-1, 2, 4, 0, 0, "draw_sprite_part(53, 0, 0, 0, 8, 16, 560, 120)",
         "draw_sprite_part(48, 0, 0, 0, 0, 16, 580, 136)"},
    };
    for (const Case& c : cases) {
        SetBuiltinGlobal("lives", c.lives);
        SetGlobalNumber(kGlobal_lifePiece, c.lifePiece);
        SetGlobalNumber(kGlobal_lifePieceNum, c.lifePieceNum);
        SetGlobalNumber(kGlobal_bombs, c.bombs);
        SetGlobalNumber(kGlobal_bombPiece, c.bombPiece);
        // The game-over controller would freeze the game at lives -1; it only reads state here.
        Frame();
        const std::string label = "lives " + std::to_string(c.lives);
        std::vector<std::string> empty, full;
        // Ten empty slots are drawn whatever the count is, while the full ones follow it without a
        // limit at ten: 12 lives give 12 sprites and -1 gives none.
        for (int i = 0; i < 10; ++i) empty.push_back(Sprite(kSprite_spr_hud_life_empty, 560, 136 + 16 * i));
        for (int i = 0; i < c.lives; ++i) full.push_back(Sprite(kSprite_spr_hud_life, 560, 136 + 16 * i));
        EXPECT_EQ(CallsStarting("draw_sprite(52,"), empty) << label;
        EXPECT_EQ(CallsStarting("draw_sprite(54,"), full) << label;
        EXPECT_EQ(CallsStarting("draw_sprite_part(53,"), std::vector<std::string>{c.lifePart}) << label;
        EXPECT_EQ(CallsStarting("draw_sprite(47,").size(), 10u) << label;
        EXPECT_EQ(CallsStarting("draw_sprite(46,").size(), static_cast<size_t>(c.bombs)) << label;
        EXPECT_EQ(CallsStarting("draw_sprite_part(48,"), std::vector<std::string>{c.bombPart}) << label;
        // The lives go back up before the menu is closed, so that the step after it does not start
        // from -1 again.
        SetBuiltinGlobal("lives", 10);
        CloseMenus(*game_);
        game_->Run(1);
    }
    // The game-over menu of lives -1 took the pause controller away and set `scriptEnd`: the suite's
    // room gets both back as a new room start would.
    SetGlobalNumber(kGlobal_scriptEnd, 0);
    // Created only if it is gone, so that the room does not end up with two. A later test pauses
    // this same game by key.
    if (game_->Instances(kObject_obj_pauseControl).empty()) game_->Create(kObject_obj_pauseControl, -32, 32);
}

TEST_F(GameHud, TheMultiplierIsItsWholePartAndTwoFlooredHundredths) {
    struct Case {
        double multiplier;
        const char* whole;
        const char* hundredths;
    };
    // The hundredths are cut off, not rounded. 1.15 is stored slightly below its written value, so
    // its fraction times 100 is just under 15 and shows 14; in the same way 3.07 shows 06. A
    // single digit keeps its leading zero.
    for (const Case& c :
         {Case{1, "x1.", "00"}, Case{1.25, "x1.", "25"}, Case{10, "x10.", "00"}, Case{1.15, "x1.", "14"},
          Case{1.005, "x1.", "00"}, Case{2.5, "x2.", "50"}, Case{3.07, "x3.", "06"}}) {
        SetGlobalNumber(kGlobal_multiplier, c.multiplier);
        Frame();
        // The outline's centre copy stands at the anchor itself.
        EXPECT_TRUE(Logged(std::string("draw_text(602, 360, \"") + c.whole + "\")")) << c.multiplier;
        EXPECT_TRUE(Logged(std::string("draw_text(602, 360, \"") + c.hundredths + "\")")) << c.multiplier;
    }
    // Right-aligned on the baseline in the large font, then left-aligned in the small one.
    const std::vector<std::string>& log = Harness_CallLog();
    auto large = std::find(log.begin(), log.end(), std::string("draw_set_font(1)"));
    ASSERT_NE(large, log.end());
    // The three settings have to follow each other directly, counted from the first use of font 1
    // in the frame of the last case.
    EXPECT_EQ(std::vector<std::string>(large, large + 3),
              (std::vector<std::string>{"draw_set_font(1)", "draw_set_halign(2)", "draw_set_valign(2)"}));
}

TEST_F(GameHud, TheTopLineGroupsScoreAndGrazeButNotTheValue) {
    struct Case {
        double score, graze, value;
        const char *scoreText, *grazeText, *valueText;
    };
    // The second case covers the short numbers: 100 and 0 get no comma, and a five-digit value
    // stays ungrouped in both.
    for (const Case& c : {Case{1234567, 1000, 10000, "Score: 1,234,567", "Graze: 1,000", "Value: 10000"},
                          Case{100, 0, 12340, "Score: 100", "Graze: 0", "Value: 12340"}}) {
        SetBuiltinGlobal("score", c.score);
        SetGlobalNumber(kGlobal_graze, c.graze);
        SetGlobalNumber(kGlobal_value, c.value);
        Frame();
        EXPECT_TRUE(Logged(std::string("draw_text(96, 0, \"") + c.scoreText + "\")")) << c.scoreText;
        EXPECT_TRUE(Logged(std::string("draw_text(300, 0, \"") + c.grazeText + "\")")) << c.grazeText;
        EXPECT_TRUE(Logged(std::string("draw_text(440, 0, \"") + c.valueText + "\")")) << c.valueText;
        EXPECT_EQ(CallsStarting("draw_text(616, 460, ").size(), 1u) << "the frame rate, without an outline";
    }
    EXPECT_EQ(Harness_CallLog().back(), "draw_set_halign(0)") << "the HUD draws last and leaves left alignment";
}

TEST_F(GameHud, AMarkerUnderEachBoss) {
    // The frame without a boss shows that the two markers further down come from the bosses
    // created in between.
    Frame();
    EXPECT_TRUE(CallsStarting("draw_sprite(59,").empty());
    // Two attacks that do not end at the bar the later one sets up (0.1 against an end of 0).
    game_->Create(kObject_obj_test_sorro_survival, 200, 100);
    game_->Create(kObject_obj_test_sorro_last, 412.5f, 50);
    Frame();
    // A marker takes its x from the boss, fraction included, while its y is 468 for bosses at
    // heights 100 and 50 alike.
    EXPECT_EQ(CallsStarting("draw_sprite(59,"),
              (std::vector<std::string>{Sprite(kSprite_spr_boss_marker, 200, 468),
                                        Sprite(kSprite_spr_boss_marker, 412.5, 468)}));
}

TEST_F(GameHud, TheBossBarIsFourPixelsAPointInItsColours) {
    game_->Create(kObject_obj_boss_drawhud, 106, 16);
    struct Case {
        double health, lifeType;
        int spell, normal;
        double leftmost; // x of the last column drawn
    };
    // The left end is fixed at x 137 and the length is 4 columns a point, rounded up: 100 gives
    // 400, 30 gives 120 (x 137 to 256) and 0.1 still gives 1. Type 1 uses the normal colour and
    // type 2 the spell colour. Type 0 takes the spell colour for the first 119 columns and the
    // normal one beyond them, so health 20 is all spell. Type 5 draws no columns.
    const Case cases[] = {
        {100, 1, 0, 400, 137}, {30, 0, 119, 1, 137},  {20, 0, 80, 0, 137}, {0.1, 1, 0, 1, 137},
        {0, 1, 0, 0, 0},       {100, 2, 400, 0, 137}, {50, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetGlobalNumber(kGlobal_bossHealth, c.health);
        SetGlobalNumber(kGlobal_bossLifeType, c.lifeType);
        SetGlobalNumber(kGlobal_bossLives, 0);
        Frame();
        const std::vector<std::string> spell = CallsStarting("draw_sprite(49,");
        const std::vector<std::string> normal = CallsStarting("draw_sprite(50,");
        const std::string label = std::to_string(c.health) + " type " + std::to_string(c.lifeType);
        EXPECT_EQ(spell.size(), static_cast<size_t>(c.spell)) << label;
        EXPECT_EQ(normal.size(), static_cast<size_t>(c.normal)) << label;
        // Without a column the search below would reach the end of the log and have nothing to
        // dereference.
        if (c.spell + c.normal == 0) continue;
        // Columns are drawn from the right end, so the last one drawn is the leftmost.
        const std::vector<std::string>& log = Harness_CallLog();
        const std::string last = *std::find_if(log.rbegin(), log.rend(), [](const std::string& call) {
            return call.rfind("draw_sprite(49,", 0) == 0 || call.rfind("draw_sprite(50,", 0) == 0;
        });
        // In "draw_sprite(50, 0, 137, 18)" the first ", 0, " holds the subimage. Five characters
        // further on the rest is "137, 18)", so x and y are compared together.
        EXPECT_EQ(last.substr(last.find(", 0, ") + 5), std::to_string(static_cast<int>(c.leftmost)) + ", 18)") << label;
    }
    // Health 30 with colouring 0: the right end column (x 256) in the normal colour, the rest spell.
    SetGlobalNumber(kGlobal_bossHealth, 30);
    SetGlobalNumber(kGlobal_bossLifeType, 0);
    Frame();
    EXPECT_EQ(CallsStarting("draw_sprite(50,"), std::vector<std::string>{Sprite(kSprite_spr_hud_bossHP, 256, 18)});
    EXPECT_EQ(CallsStarting("draw_sprite(49,").front(), Sprite(kSprite_spr_hud_bossHP_spell, 255, 18));
}

TEST_F(GameHud, BossLivesInRowsOfSixAndHalfAlphaNearTheTop) {
    game_->Create(kObject_obj_boss_drawhud, 16, 16);
    SetGlobalNumber(kGlobal_bossHealth, 0);
    SetGlobalNumber(kGlobal_bossLives, 7);
    CInstance* player = game_->Instances(kObject_player_parent).front();
    player->y = 300;
    Frame();
    std::vector<std::string> squares;
    // The squares are 5 pixels apart both ways: six fill x 96 to 121 at y 16, and the seventh
    // starts the next row at x 96, y 21.
    for (int i = 0; i < 6; ++i) squares.push_back(Sprite(kSprite_spr_hud_bosslife, 96 + 5 * i, 16));
    squares.push_back(Sprite(kSprite_spr_hud_bosslife, 96, 21));
    EXPECT_EQ(CallsStarting("draw_sprite(51,"), squares);
    struct Case {
        float y;
        const char* alpha;
    };
    // The limit is y 64, which is itself still opaque; 63.9 is already above it on the screen and
    // gives half alpha.
    for (const Case& c :
         {Case{63.9f, "draw_set_alpha(0.5)"}, Case{64, "draw_set_alpha(1)"}, Case{300, "draw_set_alpha(1)"}}) {
        player->y = c.y;
        Frame();
        const std::vector<std::string> alphas = CallsStarting("draw_set_alpha(");
        // Two calls are expected, the chosen alpha and the return to 1, so that later drawing does
        // not stay half transparent.
        ASSERT_EQ(alphas.size(), 2u) << c.y;
        EXPECT_EQ(alphas.front(), c.alpha) << c.y;
        EXPECT_EQ(alphas.back(), "draw_set_alpha(1)") << c.y;
    }
    // The player belongs to the shared game, and the spell timer's test counts on it standing far
    // below the timer.
    player->y = 416;
}

TEST_F(GameHud, TheSpellTimerShowsSecondsAndHundredths) {
    CInstance* timer = game_->Create(kObject_obj_timer_boss, 486, 24);
    // The timer holds its remaining seconds in the image angle, so this starts it at 120.
    timer->SetImageAngle(120);
    Frame();
    EXPECT_TRUE(Logged("draw_text(516, 24, \"120.\")"));
    // One step has been counted by now: 100 x (60 - 1) / 60 = 98.33, shown as 98.
    EXPECT_TRUE(Logged("draw_text(516, 28, \"98\")"));
    EXPECT_EQ(CallsStarting("draw_set_alpha(").front(), "draw_set_alpha(1)") << "the player is far below";
    struct Case {
        double timerBefore;
        const char* seconds;
        const char* hundredths;
    };
    // The frame adds one before it draws, so 53 is shown as 54: 100 x 6 / 60 = 10. The result is
    // rounded here, not cut off: 55 becomes 56, and 6.67 shows 07. When the count reaches 60 the
    // seconds drop to 119 and the hundredths show a full 100.
    for (const Case& c :
         {Case{53, "120.", "10"}, Case{54, "120.", "08"}, Case{55, "120.", "07"}, Case{56, "120.", "05"},
          Case{57, "120.", "03"}, Case{58, "120.", "02"}, Case{59, "119.", "100"}}) {
        timer->SetImageAngle(120);
        Variable_Instance_Set(timer, kSelf_timer, make_real(c.timerBefore));
        Frame();
        EXPECT_TRUE(Logged(std::string("draw_text(516, 24, \"") + c.seconds + "\")")) << c.timerBefore;
        EXPECT_TRUE(Logged(std::string("draw_text(516, 28, \"") + c.hundredths + "\")")) << c.timerBefore;
    }
    // Over the player the display is half transparent (the player keeps to its field: the
    // timer is brought over it).
    const CInstance* player = game_->Instances(kObject_player_parent).front();
    // The text stands 30 to the right of the timer, so this offset brings it onto the player's own
    // x.
    timer->SetPosition(player->x - 30, player->y - 20);
    Frame();
    EXPECT_EQ(CallsStarting("draw_set_alpha(").front(), "draw_set_alpha(0.5)");
    Command_InstanceDestroy(timer); // the suite's later tests start without a running timer
}

TEST_F(GameHud, TheTimeRunsOutAfterItsSecondsPlusOneAndPausingDelaysIt) {
    CInstance* timer = game_->Create(kObject_obj_timer_boss, 486, 24);
    const int32_t id = timer->id;
    timer->SetImageAngle(1);
    SetGlobalNumber(kGlobal_bossHealth, 40);
    // The id is compared with those of the living timers, because the pointer must not be used
    // once its instance has been destroyed.
    auto alive = [&] {
        const std::vector<CInstance*> timers = game_->Instances(kObject_obj_timer_boss);
        return std::any_of(timers.begin(), timers.end(), [&](CInstance* t) { return t->id == id; });
    };
    game_->Run(50);
    PauseWithKey(*game_);
    game_->Run(9);
    CloseMenus(*game_);
    // 50 counted, 10 paused (the resume step counts again): 70 more make 120.
    game_->Run(69);
    EXPECT_TRUE(alive());
    EXPECT_EQ(game_->GlobalNumber(kGlobal_bossHealth), 40);
    game_->Run(1);
    EXPECT_FALSE(alive()) << "(1 + 1) x 60 unpaused steps";
    // Running out takes the boss health to 0, which was still 40 one step earlier.
    EXPECT_EQ(game_->GlobalNumber(kGlobal_bossHealth), 0);
}

TEST_F(GameHud, AnAttacksTwoMinutesRunOutAtStep7260WithTheTicksOfTheLastTenSeconds) {
    for (CInstance* hud : game_->Instances(kObject_obj_hud)) Command_InstanceDestroy(hud);
    CInstance* timer = game_->Create(kObject_obj_timer_boss, 486, 24);
    const int32_t id = timer->id;
    timer->SetImageAngle(120);
    SetGlobalNumber(kGlobal_bossHealth, 80);
    std::vector<std::string> sounds;
    int step = 0;
    bool alive = true;
    // The bound of 7300 ends the loop even if the timer never goes. It lies a little beyond the
    // expected (120 + 1) x 60 = 7260.
    while (alive && step < 7300) {
        Harness_CallLog().clear();
        game_->Run(1);
        ++step;
        for (const std::string& call : CallsStarting("audio_play_sound(")) {
            for (const char* sound : {"(30,", "(31,", "(32,"}) {
                // "audio_play_sound" is 16 characters long, so the slice is the bracket and the
                // two digits after it: sound 31 in step 6660 is noted as "6660(31".
                if (call.find(sound) != std::string::npos) sounds.push_back(std::to_string(step) + call.substr(16, 3));
            }
        }
        const std::vector<CInstance*> timers = game_->Instances(kObject_obj_timer_boss);
        alive = std::any_of(timers.begin(), timers.end(), [&](CInstance* t) { return t->id == id; });
    }
    // The HUD removed at the start has to return for the tests that run later in the same game.
    game_->Create(kObject_obj_hud, 0, 0);
    EXPECT_EQ(step, 7260);
    EXPECT_EQ(game_->GlobalNumber(kGlobal_bossHealth), 0);
    // The ticks come every 60 steps from 6660, which is 600 before the end: seven times sound 31,
    // then four times 32. Sound 30 plays once, in the last step and after that step's tick, as the
    // list keeps the order of the calls.
    const std::vector<std::string> expected = {"6660(31", "6720(31", "6780(31", "6840(31", "6900(31", "6960(31",
                                               "7020(31", "7080(32", "7140(32", "7200(32", "7260(32", "7260(30"};
    EXPECT_EQ(sounds, expected);
}

} // namespace
