// A started game held in the title room (which stays while no key is pressed), for the
// familiar, explosion and background tests: the bullet tests' stand-ins, recording doubles for the
// sound and particle calls the effects make (the call log shows them), and a trace of the bullets
// made step by step. The collision stage pairs the familiars with the player's shots and the
// HUD frame (the runner leaves its pair table to the program).
#pragma once

#include "game/Game_Harness.h"
#include "game/Game_RoomFixture.h"

#include "Game_Assets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class StageWorld {
public:
    StageWorld() = default;
    ~StageWorld();
    StageWorld(const StageWorld&) = delete;
    StageWorld& operator=(const StageWorld&) = delete;

    bool Start();
    GameHarness& Game() { return *game_; }
    // Destroys what the tests made, runs one step so that it is gone, resets pause, instcount,
    // bossHealth and room_speed, empties the call log and seeds the random generator.
    void Clear();
    CInstance* Place(int32_t object, float x, float y);
    // The player, out of harm's way for the familiar tests (`invincible` held high).
    CInstance* PlacePlayer(float x, float y);

    // The call log's entries that start with the prefix, and the log emptied.
    std::vector<std::string> TakeCalls(const std::string& prefix);

private:
    GameHarness* game_ = nullptr;
};

// A suite whose tests share one started world: each test starts cleared and ends without runtime
// errors.
class StageWorldSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
    static GameHarness& Game() { return world_->Game(); }

    static StageWorld* world_;
    static bool started_;
};

// One bullet as first seen after the step that made it.
struct TracedBullet {
    int step;
    int32_t object;
    int32_t sprite;
    int32_t colour;
    double x, y, direction;
};

// Runs `steps` steps and gives every bullet (bullet_parent and its children) that appeared,
// with the step it appeared in (1 for the first step run).
std::vector<TracedBullet> TraceBullets(GameHarness& game, int steps);
// The steps in which bullets appeared, each with how many: "120x24 130x24 ...".
std::string VolleySteps(const std::vector<TracedBullet>& bullets);
// A 64-bit FNV-1a hash of the whole trace (positions and directions to 1/1000).
uint64_t TraceHash(const std::vector<TracedBullet>& bullets);
void SetNumber(CInstance* instance, InstanceSlot slot, double value);
