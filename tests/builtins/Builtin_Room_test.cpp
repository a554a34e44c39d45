// The room and game-control built-ins on a writer-built world with three rooms: the new-room
// codes they leave for the frame, the neighbours in the room order, the reports at either end,
// and a restart acted on by the frame.
#include "Builtin_WorldGame.h"

#include "core/Support_Random.h"
#include "core/Support_RuntimeRandom.h"
#include "support/Hooks_Edit.h"

namespace world_test {
namespace {

// Adds nothing to WorldGame; it gives these tests their own suite name.
class RoomBuiltins : public WorldGame {};

TEST_F(RoomBuiltins, NeighboursInTheRoomOrder) {
    // The rooms are 0 to 2. Both ends give -1, and so do numbers outside the order such as -5 and
    // 9.
    struct Case {
        const char* name;
        double room, expected;
    } cases[] = {{"room_next", 0, 1},      {"room_next", 2, -1},    {"room_next", -5, -1},
                 {"room_previous", 0, -1}, {"room_previous", 2, 1}, {"room_previous", 9, -1}};
    for (const Case& c : cases) EXPECT_EQ(Number(c.name, {N(c.room)}), c.expected) << c.name << " " << c.room;
}

// No frame runs in this test, so the current room stays 0 and each request just overwrites the
// stored code.
TEST_F(RoomBuiltins, RequestsSetTheNewRoomCodeAndTheLastOneWins) {
    Call("room_goto_next");
    EXPECT_EQ(Event_NewRoom(), 1);
    // Restart asks for the current room, 0, not for room 1 that was requested just before.
    Call("room_restart");
    EXPECT_EQ(Event_NewRoom(), 0);
    Call("room_goto", {N(0)});
    EXPECT_EQ(Event_NewRoom(), 0);
    Call("game_end");
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_GAME);
    Call("room_goto", {N(2)});
    EXPECT_EQ(Event_NewRoom(), 2);
    // A room change request also resets the transition kind, here from 5 to 0.
    Variable_GlobalState().transition_kind = 5;
    Call("room_goto", {N(1)});
    EXPECT_EQ(Variable_GlobalState().transition_kind, 0);
    Direct_game_end();
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_GAME);
    Call("game_restart");
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_RESTART_GAME);
}

TEST_F(RoomBuiltins, MovingPastEitherEndIsFatalAndEndsTheGame) {
    Call("room_goto_previous");
    EXPECT_TRUE(Reported("Moving to previous room before the first room."));
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_FATAL);
    // The error and the pending code are both cleared, so the fatal code checked below must come
    // from the second call.
    Error_ResetState();
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    Call("room_goto", {N(7)});
    EXPECT_TRUE(Reported("Unexisting room number: 7"));
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_FATAL);
}

TEST_F(RoomBuiltins, GotoNextAtTheLastRoomIsFatal) {
    Run_SetFramePacing(false);
    Call("room_goto", {N(kRoom2)});
    // The request takes effect here: the current room changes in the frame, not in room_goto.
    Run_Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), kRoom2);
    EXPECT_EQ(Room_Current()->width, 800);
    Call("room_goto_next");
    EXPECT_TRUE(Reported("Moving to next room after the last room."));
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_FATAL);
    // The fatal code by itself stops nothing; the next frame acts on it and ends the run.
    Run_Frame();
    EXPECT_EQ(Run_GetRunning(), 0);
}

TEST_F(RoomBuiltins, RestartStartsTheGameAgainFromTheFirstRoom) {
    Run_SetFramePacing(false);
    Variable_GlobalState().score = 40;
    // Leaving the first room removes instance 100001, so finding it again later shows that the
    // restart created it anew.
    Call("room_goto", {N(kRoom1)});
    Run_Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), kRoom1);
    EXPECT_EQ(CInstance::Find(100001), nullptr);
    // The two generators get different seeds, so the checks below can tell which one the restart
    // touched.
    Random_SetSeed(77);
    RuntimeRandom_Seed(1);
    Log().clear();
    Call("game_restart");
    Run_Frame();
    EXPECT_EQ(Run_CurrentRoomIndex(), kRoom0);
    EXPECT_EQ(Variable_GlobalState().score, 0);
    // The restart seeds the run-time library's generator with 2101988; the program's own
    // generator keeps the seed the random built-ins gave it.
    EXPECT_EQ(Random_GetSeed(), 77u);
    // Takes the first number after the restart, then seeds again with the known value; equal
    // numbers mean the restart used that seed.
    const int32_t first = RuntimeRandom_Next();
    RuntimeRandom_Seed(RUNTIME_RANDOM_GAME_SEED);
    EXPECT_EQ(first, RuntimeRandom_Next());
    CInstance* again = CInstance::Find(100001);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->create_done, 1);
    // Each instance finishes its PreCreate and Create before the next one starts.
    const std::vector<std::string> expected_start = {"PreCreate parent 100001", "Create parent 100001",
                                                     "PreCreate child 100002", "Create child 100002"};
    // Fatal, because the line below reads four entries. Later entries in the log are allowed.
    ASSERT_GE(Log().size(), expected_start.size());
    EXPECT_EQ(std::vector<std::string>(Log().begin(), Log().begin() + 4), expected_start);
}

TEST_F(RoomBuiltins, TransitionsAnswerMinusOne) {
    EXPECT_EQ(Number("transition_define", {N(3), S("name")}), -1);
    EXPECT_EQ(Number("transition_exists", {N(0)}), -1);
}

TEST_F(RoomBuiltins, RestartInVersionTwoTagsTheDebugger) {
    // Static so that the captureless hook lambda can reach it. It outlives the test, hence the
    // clear.
    static std::vector<std::string> tags;
    tags.clear();
    // The services are copied, one member is changed and the whole set is put back, which keeps
    // the other hooks as they were.
    RunServices services = World_Hooks().run;
    services.debuggerAddTag = [](int32_t kind, const char* text) { tags.push_back(std::to_string(kind) + ":" + text); };
    ReplaceWorldHooks(&WorldHooks::run, services);
    // Without version2 set, the same restart sends no tag.
    Direct_game_restart();
    EXPECT_TRUE(tags.empty());
    RunGameInfo info = Run_GameInfo();
    info.version2 = true;
    Run_SetGameInfo(info);
    Direct_game_restart();
    EXPECT_EQ(tags, (std::vector<std::string>{"2:Game restarted"}));
}

} // namespace
} // namespace world_test
