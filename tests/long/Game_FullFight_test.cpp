// The whole boss fight, headless and without a shot fired: every attack runs until its countdown
// times it out, the boss goes through all its phases, the survival card's explosion brings the
// stage-clear bonus and the last spell, and the last spell's explosion ends the run with the
// game-over menu. Once from the boss placed in its first attack, once from the program's start
// through the menus and the stage's dialogue. The world hash of the last step is a golden value:
// any change of the game's behaviour over the fight shows there.
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The links of the fight from the first attack on, in order; the countdowns time the attacks out
// after (C + 1) x 60 steps (C = 120, 65 for the survival card, 60 for the last spell) and every
// in-between phase lasts 180 steps.
struct Link {
    int32_t object;
    int steps; // until the next link appears; 0 where the game fixes no length
};

constexpr int kAttack = 121 * 60, kInBetween = 180;

// clang-format off
const Link kFight[] = {
    {kObject_obj_test_sorro, kAttack},          {kObject_obj_ninae_inbetw_n1, kInBetween},
    {kObject_obj_test_sorro2, kAttack},         {kObject_obj_sorro_inbetw_sp1, kInBetween},
    {kObject_obj_test_sorro3, kAttack},         {kObject_obj_ninae_inbetw_n2, kInBetween},
    {kObject_obj_test_sorro_sp1, kAttack},      {kObject_obj_sorro_inbetw_sp2, kInBetween},
    {kObject_obj_test_sorro_sp2, kAttack},      {kObject_obj_sorro_inbetw_sp3, kInBetween},
    {kObject_obj_test_sorro7, kAttack},         {kObject_obj_ninae_inbetw_n3, kInBetween},
    {kObject_obj_test_sorro_sp3, kAttack},      {kObject_obj_sorro_inbetw_sp4, kInBetween},
    {kObject_obj_test_sorro_sp4, kAttack},      {kObject_obj_sorro_inbetw_sp5, kInBetween},
    {kObject_obj_test_sorro9, kAttack},         {kObject_obj_ninae_inbetw_n4, kInBetween},
    {kObject_obj_test_sorro_survival, 66 * 60}, {kObject_obj_main_boss_explosion, 0},
    {kObject_obj_stage_bonus, 250},             {kObject_obj_sorro_inbetw_last, kInBetween},
    {kObject_obj_test_sorro_last, 61 * 60},     {kObject_obj_last_boss_explosion, 0},
    {kObject_obj_menu_gameOver, 0},
};
// clang-format on

// The boss's entry and the phase before its first attack, which a game from the title goes through.
const int32_t kEntry[] = {kObject_obj_ninae_prefight, kObject_obj_ninae_inbetw_pre};

bool Watched(int32_t object) {
    return std::find(std::begin(kEntry), std::end(kEntry), object) != std::end(kEntry) ||
           std::any_of(std::begin(kFight), std::end(kFight),
                       [object](const Link& link) { return link.object == object; });
}

struct Seen {
    int step;
    int32_t object;
};

// Steps the game until the game-over menu opens (or the step limit), noting the step at which
// each link of the fight first appears.
class FightLog {
public:
    explicit FightLog(GameHarness& game) : game_(game) {}

    void RunToTheEnd(int limit) {
        const auto started = std::chrono::steady_clock::now();
        Watch(); // what is there before the first step (a boss placed by the test)
        for (int step = 0; step < limit && game_.Running(); ++step) {
            game_.Run(1);
            // The harness keeps the text calls it observes; nothing here reads them.
            if (step % 600 == 0) Harness_CallLog().clear();
            if (Watch() == kObject_obj_menu_gameOver) break;
        }
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    // The step at which each watched object appeared, in order.
    const std::vector<Seen>& Links() const { return seen_; }
    double Seconds() const { return seconds_; }

private:
    int32_t Watch() {
        int32_t newest = -1;
        std::vector<int32_t> present;
        for (CInstance* instance : game_.AllInstances()) {
            const int32_t object = instance->object_index;
            if (!Watched(object) || std::find(present.begin(), present.end(), object) != present.end()) continue;
            present.push_back(object);
            if (std::find(present_.begin(), present_.end(), object) == present_.end()) {
                seen_.push_back({game_.StepCount(), object});
                newest = object;
            }
        }
        present_ = present;
        return newest;
    }

    GameHarness& game_;
    std::vector<int32_t> present_;
    std::vector<Seen> seen_;
    double seconds_ = 0;
};

// The fight's links as seen, from the first attack on, against the table: the objects in order
// and each link's length where the game's design fixes it.
void ExpectTheWholeFight(const std::vector<Seen>& links) {
    auto first = std::find_if(links.begin(), links.end(),
                              [](const Seen& seen) { return seen.object == kObject_obj_test_sorro; });
    ASSERT_NE(first, links.end()) << "the first attack never began";
    std::vector<int32_t> objects, expected;
    for (auto at = first; at != links.end(); ++at) objects.push_back(at->object);
    for (const Link& link : kFight) expected.push_back(link.object);
    ASSERT_EQ(objects, expected);
    for (size_t i = 0; i + 1 < expected.size(); ++i) {
        if (kFight[i].steps == 0) continue;
        EXPECT_EQ(first[i + 1].step - first[i].step, kFight[i].steps)
            << "link " << i << " (object " << kFight[i].object << ")";
    }
}

void ExpectTheRunEnded(GameHarness& game) {
    EXPECT_EQ(game.GlobalNumber(kGlobal_scriptEnd), 1);
    EXPECT_EQ(game.BuiltinGlobal("lives"), -1);
    EXPECT_EQ(game.Instances(kObject_obj_menu_gameOver).size(), 1u);
    EXPECT_EQ(game.Instances(kObject_enemy_parent).size(), 0u) << "no boss left";
    EXPECT_TRUE(game.Errors().empty()) << game.Errors().front();
}

constexpr int kStepLimit = 90000;

TEST(FullFight, TheBossPlacedInItsFirstAttackRunsEveryAttackToItsTimeOutAndEndsTheRun) {
    GameHarness game;
    ASSERT_TRUE(game.Start()) << game.Log();
    game.RequestRoom(kRoom_rm_game);
    game.Run(151);
    ASSERT_EQ(game.Room(), kRoom_rm_game);
    ASSERT_EQ(game.Instances(kObject_player_parent).size(), 1u) << "the loading screen made the player";
    // The stage script would open the dialogue, which brings a boss of its own.
    for (CInstance* control : game.Instances(kObject_obj_stage0_control)) Command_InstanceDestroy(control);
    ASSERT_NE(game.Create(kObject_obj_test_sorro, 320, 96), nullptr);

    FightLog fight(game);
    fight.RunToTheEnd(kStepLimit);
    ExpectTheWholeFight(fight.Links());
    ExpectTheRunEnded(game);
    std::printf("[ fight    ] %d steps in %.1f s\n", game.StepCount(), fight.Seconds());
    EXPECT_EQ(game.StepCount(), 75312);
    EXPECT_EQ(game.WorldHash(), 0x8e670938c3f8cf7bull) << "golden world at the last step";
}

// Keys by their Windows codes.
constexpr int kKeyZ = 90, kKeyUp = 38, kKeyCtrl = 17;

TEST(FullFight, AGameStartedFromTheTitleRunsTheWholeFightToTheGameOverMenu) {
    GameHarness game;
    ASSERT_TRUE(game.Start()) << game.Log();
    // The title (from step 107): "Game Start"; the difficulty page: one up from EASY to LUNATIC;
    // the player page: the first player. The game room begins near step 375, the stage's dialogue
    // near step 706: skip, held through it, brings the boss in. No key after that.
    game.Press(kKeyZ, 200, 203);
    game.Press(kKeyUp, 240, 243);
    game.Press(kKeyZ, 300, 303);
    game.Press(kKeyZ, 340, 343);
    game.Press(kKeyCtrl, 690, 760);

    FightLog fight(game);
    fight.RunToTheEnd(kStepLimit);
    ASSERT_EQ(game.Room(), kRoom_rm_game);
    EXPECT_EQ(game.GlobalNumber(kGlobal_difficulty), 3);
    EXPECT_EQ(game.GlobalNumber(kGlobal_gameMode), 1);
    const std::vector<Seen>& links = fight.Links();
    ASSERT_GE(links.size(), 2u);
    // The entry flies in and waits out its own phase before the first attack.
    EXPECT_EQ(links[0].object, kObject_obj_ninae_prefight);
    EXPECT_EQ(links[1].object, kObject_obj_ninae_inbetw_pre);
    EXPECT_EQ(links[2].step - links[1].step, kInBetween);
    ExpectTheWholeFight(links);
    ExpectTheRunEnded(game);
    std::printf("[ fight    ] %d steps in %.1f s\n", game.StepCount(), fight.Seconds());
    EXPECT_EQ(game.StepCount(), 76063);
    EXPECT_EQ(game.WorldHash(), 0xdb00d61e6f842f3eull) << "golden world at the last step";
}

} // namespace
