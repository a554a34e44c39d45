// A replay of the main player: 1,000 steps of scripted live keys (shot type C; 300 for A and B,
// which share all of its code) are recorded row by row into the replay, then a fresh game plays
// the rows back through repCurrent. The player's position and the world's hash must match at
// every step (C's rectangle is one for the keyboard and the replay). The replay owner is stood in for by the
// test: it sets the frame number and clears the row before each recorded step, and fills repCurrent before
// each played one. The hash is taken with the replay's own globals (mode, replay, replayTimer, repCurrent)
// set aside, since those differ between recording and playing by design.
#include "game/player/Player_TestSupport.h"

#include "Game_Code.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

constexpr int kLongest = 1000;
constexpr int kPlayerReplayKeys[7] = {37, 39, 38, 40, 90, 88, 16}; // left, right, up, down, shot, bomb, focus

struct Step {
    uint8_t flags;
    float x, y;
    uint64_t hash;
};

// Keys held on each step: a fixed pseudo-random walk that changes every few steps, with long
// runs into the field's edges, bursts of fire, focus and a few bombs.
std::vector<std::set<int>> Schedule() {
    std::vector<std::set<int>> held(kLongest);
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    std::set<int> now;
    for (int step = 0; step < kLongest; ++step) {
        if (step % 9 == 0) {
            now.clear();
            const uint32_t roll = next();
            if (roll % 3 != 0) now.insert(kPlayerReplayKeys[roll % 4]);
            if (roll % 5 == 1) now.insert(kPlayerReplayKeys[(roll / 4) % 4]);
            if (next() % 3 != 0) now.insert(90);
            if (next() % 4 == 0) now.insert(16);
            if (next() % 29 == 0) now.insert(88);
        }
        if (step >= 200 && step < 260) now = {37, 90}; // into the left edge, firing
        if (step >= 260 && step < 263) now = {88};     // a bomb once the start shield is gone
        held[step] = now;
    }
    return held;
}

uint64_t ComparableHash(const GameHarness& game) {
    const GlobalSlot own[4] = {kGlobal_mode, kGlobal_replay, kGlobal_replayTimer, kGlobal_repCurrent};
    std::vector<Local> kept;
    for (GlobalSlot slot : own) {
        kept.push_back(Local::Copy(Variable_Global_Get(slot)));
        Player_SetGlobal(slot, 0);
    }
    const uint64_t hash = game.WorldHash();
    for (int i = 0; i < 4; ++i) Variable_Global_Set(own[i], kept[i].rv());
    return hash;
}

// The shots' own events (a later part of the game) remove them once they leave the room; the
// test does it for them, the same way in both runs, so the world stays small.
void RemoveShotsAbove(GameHarness& game) {
    for (CInstance* shot : game.Instances(kObject_shot_parent)) {
        if (shot->y < -64) Command_InstanceDestroy(shot);
    }
}

CInstance* StartWithPlayer(GameHarness& game, int32_t object) {
    if (!game.Start()) return nullptr;
    game.Run(1);
    Player_KeepFirstRoom(game);
    return game.Create(object, 320, 416);
}

std::vector<Step> Record(int32_t object, int count, float& leftmost) {
    GameHarness game(Player_Options());
    CInstance* player = StartWithPlayer(game, object);
    EXPECT_NE(player, nullptr) << game.Log();
    if (player == nullptr) return {};
    const std::vector<std::set<int>> held = Schedule();
    std::set<int> down;
    std::vector<Step> steps;
    leftmost = player->x;
    for (int step = 0; step < count; ++step) {
        for (int key : kPlayerReplayKeys) {
            const bool wanted = held[step].count(key) > 0;
            if (wanted && down.insert(key).second) game.KeyDown(key);
            if (!wanted && down.erase(key) > 0) game.KeyUp(key);
        }
        Player_SetGlobal(kGlobal_replayTimer, step);
        for (int k = 0; k < 8; ++k) Player_SetGlobalAt(kGlobal_replay, ArrayIndex(step, k), 0);
        game.Run(1);
        RemoveShotsAbove(game);
        uint8_t flags = 0;
        for (int k = 0; k < 8; ++k) {
            if (game.GlobalElement(kGlobal_replay, ArrayIndex(step, k)) == 1) flags |= 1u << k;
        }
        steps.push_back({flags, player->x, player->y, ComparableHash(game)});
        leftmost = std::min(leftmost, player->x);
    }
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
    return steps;
}

void PlayBack(int32_t object, const std::vector<Step>& recorded) {
    GameHarness game(Player_Options());
    CInstance* player = StartWithPlayer(game, object);
    ASSERT_NE(player, nullptr) << game.Log();
    Local read("read");
    Variable_Global_Set(kGlobal_mode, read.rv());
    for (int step = 0; step < static_cast<int>(recorded.size()); ++step) {
        Player_SetGlobal(kGlobal_replayTimer, step);
        for (int k = 0; k < 8; ++k) Player_SetGlobalAt(kGlobal_repCurrent, k, (recorded[step].flags >> k) & 1);
        game.Run(1);
        RemoveShotsAbove(game);
        ASSERT_EQ(player->x, recorded[step].x) << "step " << step;
        ASSERT_EQ(player->y, recorded[step].y) << "step " << step;
        ASSERT_EQ(ComparableHash(game), recorded[step].hash) << "step " << step;
    }
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
}

struct ReplayCase {
    int32_t object;
    int steps;
};

class PlayerReplay : public testing::TestWithParam<ReplayCase> {};

TEST_P(PlayerReplay, RecordedStepsPlayBackToTheSameWorld) {
    const int32_t object = GetParam().object;
    float leftmost = 0;
    const std::vector<Step> recorded = Record(object, GetParam().steps, leftmost);
    ASSERT_EQ(recorded.size(), static_cast<size_t>(GetParam().steps));
    // The recording is worth playing: every control acted, and the player met its left bound.
    uint8_t seen = 0;
    for (const Step& step : recorded) seen |= step.flags;
    EXPECT_EQ(seen, 0x7f) << "left, right, up, down, shot, bomb and focus all recorded";
    EXPECT_EQ(leftmost, object == kObject_obj_player_velkaC ? 100 : 31);
    PlayBack(object, recorded);
}

INSTANTIATE_TEST_SUITE_P(ShotTypes, PlayerReplay,
                         testing::Values(ReplayCase{kObject_obj_player_velkaC, kLongest},
                                         ReplayCase{kObject_obj_player_velkaA, 300},
                                         ReplayCase{kObject_obj_player_velkaB, 300}));

} // namespace
