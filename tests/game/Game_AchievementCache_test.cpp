// The program's start-up reads the achievement cache from the game's save area (the built-ins
// are registered before the game names that area), and never asks for a file elsewhere.
#include "game/Game_Harness.h"

#include "platform/Achievement_Cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameAchievementCache, TheStartUpReadsTheCacheOfTheSaveArea) {
    // One record: kind 1, "a", value 5.
    const char bytes[] = {1, 0, 0, 0, 'a', 0, 5, 0, 0, 0};
    const std::string record(bytes, sizeof bytes);
    HarnessOptions options;
    options.saveFiles = {{"playerachievementcache.dat", record}};
    GameHarness game(options);
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_EQ(AchievementCache_Entries().size(), 1u);
    EXPECT_EQ(AchievementCache_Entries().front().name, "a");
    EXPECT_EQ(AchievementCache_Entries().front().value, 5u);
    EXPECT_EQ(game.Log().find("achievementcache.dat'"), std::string::npos) << "no refused cache path";
    EXPECT_EQ(game.ReadSaveFile("playerachievementcache.dat"), record);
    AchievementCache_Reset();
}

} // namespace
