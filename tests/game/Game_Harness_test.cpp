// The harness itself: scripted keys reach the input layer at their steps, runs are repeatable,
// and the world hash sees what it promises to see.
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "core/Function_Table.h"
#include "core/Support_Random.h"
#include "core/Variable_Slots.h"
#include "input/Input_State.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each run lives in a local GameHarness, so it is over before the next test or the next call of
// HashesOfARun starts another. Start() is checked first, and input state, hashes and the function
// table are read only from a game that came up.
TEST(GameHarness, ScriptedKeysAreHeldForTheirSteps) {
    GameHarness game;
    ASSERT_TRUE(game.Start()) << game.Log();
    game.Press(90, 2, 5); // Z
    std::vector<bool> held, pressed;
    // Sampled after each Run(1), so entry n of both lists describes step n: the key is down in
    // entries 2, 3 and 4, up again in entry 5, and newly pressed in entry 2 alone.
    for (int step = 0; step < 7; ++step) {
        game.Run(1);
        held.push_back(IO_KeyDown(90));
        pressed.push_back(IO_KeyPressed(90));
    }
    EXPECT_EQ(held, (std::vector<bool>{false, false, true, true, true, false, false}));
    EXPECT_EQ(pressed, (std::vector<bool>{false, false, true, false, false, false, false}));
    EXPECT_EQ(game.StepCount(), 7);
}

// The ASSERT macros need a function that returns void, so a failed start shows as an empty list.
// The caller's size check catches it; without that check two failed runs would compare equal.
std::vector<uint64_t> HashesOfARun() {
    GameHarness game;
    std::vector<uint64_t> hashes;
    if (!game.Start()) return hashes;
    game.Press(37, 3, 9);
    for (int step = 0; step < 20; ++step) {
        game.Run(1);
        hashes.push_back(game.WorldHash());
    }
    return hashes;
}

TEST(GameHarness, TwoRunsOfTheSameScriptHashAlike) {
    const std::vector<uint64_t> first = HashesOfARun();
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(HashesOfARun(), first);
}

TEST(GameHarness, TheWorldHashSeesGlobalsInstancesAndTheGenerator) {
    GameHarness game;
    ASSERT_TRUE(game.Start()) << game.Log();
    game.Run(1);
    // No frame runs between this hash and the last one, so each difference comes from the one
    // change made just before it.
    const uint64_t start = game.WorldHash();
    EXPECT_EQ(game.WorldHash(), start) << "reading changes nothing";

    RValue element = make_real(1);
    RValue_ArraySet(Variable_Global_Ref(kGlobal_header), element, 60);
    const uint64_t withHeader = game.WorldHash();
    EXPECT_NE(withHeader, start) << "an array element of a global";

    CInstance* controller = game.AllInstances().front();
    controller->SetPosition(controller->x + 1, controller->y);
    const uint64_t moved = game.WorldHash();
    EXPECT_NE(moved, withHeader) << "an instance's position";
    controller->SetAlarm(3, 10);
    const uint64_t alarmed = game.WorldHash();
    EXPECT_NE(alarmed, moved) << "an alarm";

    Random_Next();
    EXPECT_NE(game.WorldHash(), alarmed) << "a draw of the generator";
}

} // namespace

namespace {

TEST(GameHarness, ReplacedBuiltinsTakeThePlaceOfImplementedOnes) {
    HarnessOptions options;
    options.replaced = Harness_Recording({"string_length"});
    GameHarness game(options);
    ASSERT_TRUE(game.Start()) << game.Log();
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("string_length", &id));
    TRoutine routine = nullptr;
    ASSERT_TRUE(Function_GetInfo(id, nullptr, &routine, nullptr, nullptr));
    EXPECT_EQ(routine, Harness_RecordCall);
    ASSERT_TRUE(Function_Find("string_copy", &id));
    ASSERT_TRUE(Function_GetInfo(id, nullptr, &routine, nullptr, nullptr));
    EXPECT_NE(routine, Harness_RecordCall) << "only the names asked for";
}

} // namespace
