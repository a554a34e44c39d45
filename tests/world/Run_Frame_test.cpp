// The game's run frame by frame: a writer-built game whose event handlers are test functions
// that log what ran, driven through Run_Start and Run_Frame with a fake clock.
#include "Object_TestSupport.h"

#include <gtest/gtest.h>

#include "core/Support_Random.h"
#include "core/Support_Timer.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Main_Startup.h"
#include "world/Object_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A clock that moves only when slept on or pumped (one microsecond per pump).
class FakeClock final : public ITimingSource {
public:
    int64_t now = 5000000;
    std::vector<int64_t> sleeps;
    int64_t NowMicroseconds() override { return now; }
    void SleepMicroseconds(int64_t microseconds) override {
        sleeps.push_back(microseconds);
        now += microseconds;
    }
};
FakeClock* g_clock = nullptr;
void PumpOneMicrosecond() {
    if (g_clock != nullptr) g_clock->now += 1;
}

// Code indices of the handlers, and their names in the log.
enum Code : int32_t {
    kCreate, kBeginStep, kAlarm0, kAlarm1, kStep, kEndStep, kDraw, kGameStart, kRoomStart, kRoomEnd,
    kGameEnd, kKeeperCreate, kKeeperStep, kCodeCount
};
const char* const kCodeNames[kCodeCount] = {"Create", "BeginStep", "Alarm0", "Alarm1", "Step", "EndStep", "Draw",
                                            "GameStart", "RoomStart", "RoomEnd", "GameEnd", "KeeperCreate",
                                            "KeeperStep"};

std::vector<std::string> g_log;
// Extra work of a handler, by code index (a test sets what it needs).
std::map<int32_t, std::function<void(CInstance*)>> g_actions;

bool LogEvent(int32_t code, CInstance* self, CInstance*) {
    if (code < 0 || code >= kCodeCount) return false;
    g_log.push_back(std::string(kCodeNames[code]) + " " + std::to_string(self->id));
    auto action = g_actions.find(code);
    if (action != g_actions.end()) action->second(self);
    return true;
}

gamefile::EventDef Ev(int type, int sub, int32_t code) {
    return {.type = type, .sub = sub, .code_ids = {code}};
}

// Room 0 (speed 60): a logging instance 100001 and a persistent keeper 100002; room 1
// (speed 30): a logging instance 100003.
void FillGame(gamefile::Writer& writer) {
    gamefile::ObjectDef logger{.name = "obj_log"};
    logger.events = {Ev(0, 0, kCreate),    Ev(3, 1, kBeginStep), Ev(2, 0, kAlarm0),    Ev(2, 1, kAlarm1),
                     Ev(3, 0, kStep),      Ev(3, 2, kEndStep),   Ev(8, 0, kDraw),      Ev(7, 2, kGameStart),
                     Ev(7, 4, kRoomStart), Ev(7, 5, kRoomEnd),   Ev(7, 3, kGameEnd)};
    gamefile::ObjectDef keeper{.name = "obj_keeper", .persistent = true};
    keeper.events = {Ev(0, 0, kKeeperCreate), Ev(3, 0, kKeeperStep)};
    writer.Objects({logger, keeper});
    gamefile::RoomDef first{.name = "room_first", .speed = 60};
    first.instances = {{.x = 10, .y = 10, .object = 0, .id = 100001}, {.x = 20, .y = 20, .object = 1, .id = 100002}};
    gamefile::RoomDef second{.name = "room_second", .speed = 30};
    second.instances = {{.x = 30, .y = 30, .object = 0, .id = 100003}};
    writer.Rooms({first, second});
}

class RunFrame : public ::testing::Test {
protected:
    RunFrame()
        : game(FillGame, 16,
               gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0, 1}}) {}

    void SetUp() override {
        ASSERT_TRUE(game.loaded) << game.Error();
        g_log.clear();
        g_actions.clear();
        g_clock = &fake_clock;
        Timing_SetSource(&fake_clock);
        Timing_Init();
        Timing_SetMessagePump(PumpOneMicrosecond);
        Timing_SetSleepMargin(10);
        saved_runner = g_EventCodeRunner;
        g_EventCodeRunner = LogEvent;
        Run_Reset();
    }
    void TearDown() override {
        Run_Reset();
        g_EventCodeRunner = saved_runner;
        Timing_SetMessagePump(nullptr);
        Timing_SetSleepMargin(10);
        Timing_SetSource(nullptr);
        Timing_Init();
        g_clock = nullptr;
        g_actions.clear();
    }

    // The log from `from` on.
    std::vector<std::string> LogFrom(size_t from) const {
        return std::vector<std::string>(g_log.begin() + static_cast<std::ptrdiff_t>(from), g_log.end());
    }

    object_test::TableGame game;
    FakeClock fake_clock;
    EventCodeRunner saved_runner = nullptr;
};

TEST_F(RunFrame, StartRunsCreationThenGameStartThenRoomStartAndAFrameRunsTheStagesInOrder) {
    Run_Start();
    EXPECT_EQ(Run_GetRunning(), 1);
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Create 100001", "KeeperCreate 100002", "GameStart 100001",
                                               "RoomStart 100001"}));
    const size_t before = g_log.size();
    Run_Frame();
    EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"BeginStep 100001", "Step 100001", "KeeperStep 100002",
                                                         "EndStep 100001", "Draw 100001"}));
    EXPECT_EQ(Step_Count(), 1);
}

TEST_F(RunFrame, ARoomChangeInBeginStepStopsTheStepAndSwitchesAfterIt) {
    Run_Start();
    CInstance::Find(100001)->alarm[0] = 1;
    g_actions[kBeginStep] = [](CInstance*) { Event_SetNewRoom(1); };
    const size_t before = g_log.size();
    Run_Frame();
    // No alarm, Step, End Step or Draw ran; the room ended and the next one started, the
    // keeper carried over without a second Create.
    EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"BeginStep 100001", "RoomEnd 100001", "Create 100003",
                                                         "RoomStart 100003"}));
    EXPECT_EQ(Run_CurrentRoomIndex(), 1);
    EXPECT_EQ(Event_NewRoom(), EVENT_NO_NEW_ROOM);
    EXPECT_EQ(Step_Count(), 0);
    EXPECT_EQ(CInstance::Find(100001), nullptr);
    ASSERT_NE(CInstance::Find(100002), nullptr);
    EXPECT_EQ(Run_CarriedCount(), 0);
}

TEST_F(RunFrame, AlarmOneFiresOnTheNextStepAndAlarmZeroNever) {
    Run_Start();
    CInstance* self = CInstance::Find(100001);
    ASSERT_NE(self, nullptr);
    self->alarm[0] = 0;
    self->alarm[1] = 1;
    Run_Frame();
    Run_Frame();
    int alarm0 = 0, alarm1 = 0;
    for (const std::string& line : g_log) {
        alarm0 += line == "Alarm0 100001";
        alarm1 += line == "Alarm1 100001";
    }
    EXPECT_EQ(alarm0, 0);
    EXPECT_EQ(alarm1, 1);
    EXPECT_EQ(self->alarm[0], -1);
    EXPECT_EQ(self->alarm[1], -1);
    // The alarm ran between Begin Step and Step of the first frame.
    const std::vector<std::string> want = {"BeginStep 100001", "Alarm1 100001", "Step 100001"};
    EXPECT_NE(std::search(g_log.begin(), g_log.end(), want.begin(), want.end()), g_log.end());
}

TEST_F(RunFrame, APersistentInstanceKeepsItsStateAcrossRoomsWithoutASecondCreate) {
    Run_Start();
    CInstance::Find(100002)->x = 123.0f;
    g_actions[kBeginStep] = [](CInstance*) { Event_SetNewRoom(1); };
    Run_Frame();
    g_actions.clear();
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    CInstance* keeper = CInstance::Find(100002);
    ASSERT_NE(keeper, nullptr);
    EXPECT_FLOAT_EQ(keeper->x, 123.0f);
    EXPECT_TRUE(Room_Current()->active.Contains(keeper));
    int creates = 0;
    for (const std::string& line : g_log) creates += line == "KeeperCreate 100002";
    EXPECT_EQ(creates, 1);
    // Back to the first room: a new copy, whose own instance is made again; the keeper is
    // still the one carried, and still gets no Create.
    const size_t before = g_log.size();
    g_actions[kStep] = [](CInstance*) { Event_SetNewRoom(0); };
    Run_Frame();
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    creates = 0;
    for (const std::string& line : LogFrom(before)) creates += line == "KeeperCreate 100002";
    EXPECT_EQ(creates, 0);
    EXPECT_FLOAT_EQ(CInstance::Find(100002)->x, 123.0f);
}

TEST_F(RunFrame, RestartReRunsGameStartAndReseedsTheRandomGenerator) {
    Run_Start();
    Random_SetSeed(7);
    g_actions[kStep] = [](CInstance*) { Event_SetNewRoom(RUN_CODE_RESTART_GAME); };
    const size_t before = g_log.size();
    Run_Frame();
    EXPECT_EQ(Random_GetSeed(), MAIN_GAME_RANDOM_SEED);
    EXPECT_EQ(Run_GetRunning(), 1);
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    const std::vector<std::string> log = LogFrom(before);
    const std::vector<std::string> want = {"RoomEnd 100001", "GameEnd 100001", "Create 100001",
                                           "KeeperCreate 100002", "GameStart 100001", "RoomStart 100001"};
    EXPECT_NE(std::search(log.begin(), log.end(), want.begin(), want.end()), log.end()) << ::testing::PrintToString(log);
}

TEST_F(RunFrame, EndCodesStopTheRunAtOnce) {
    for (int32_t code : {RUN_CODE_END_GAME, RUN_CODE_END_FATAL}) {
        Run_Reset();
        Run_Start();
        g_actions[kBeginStep] = [code](CInstance*) { Event_SetNewRoom(code); };
        Run_Frame();
        EXPECT_EQ(Run_GetRunning(), 0) << code;
        // The room stays until the program ends the game.
        EXPECT_EQ(Run_CurrentRoomIndex(), 0) << code;
        g_actions.clear();
        Run_EndGame();
        EXPECT_EQ(Room_Current(), nullptr) << code;
    }
}

TEST_F(RunFrame, FramesAtSixtyStartSixteenThousandSixHundredSixtySevenMicrosecondsApart) {
    Run_Start();
    std::vector<int64_t> starts;
    for (int frame = 0; frame < 4; ++frame) {
        Run_Frame();
        starts.push_back(Run_FrameStart());
    }
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 16667) << i;
    // Each wait slept its whole milliseconds less the 10 ms sleep margin, then spun.
    ASSERT_FALSE(fake_clock.sleeps.empty());
    for (int64_t slept : fake_clock.sleeps) EXPECT_EQ(slept, 6000);
    // Room 1 runs at 30 frames per second.
    Timing_SetSleepMargin(20);
    fake_clock.sleeps.clear();
    g_actions[kBeginStep] = [](CInstance*) { Event_SetNewRoom(1); };
    Run_Frame();
    g_actions.clear();
    const int64_t before = Run_FrameStart();
    Run_Frame();
    EXPECT_EQ(Run_FrameStart() - before, 33333);
    EXPECT_EQ(fake_clock.sleeps.back(), 13000);
}

TEST_F(RunFrame, AnInstanceMadeDuringBeginStepWaitsForTheNextStage) {
    Run_Start();
    int32_t made_id = -1;
    g_actions[kBeginStep] = [&made_id](CInstance*) {
        if (made_id < 0) made_id = Room_Current()->CreateInstance(50, 50, 0)->id;
    };
    const size_t before = g_log.size();
    Run_Frame();
    ASSERT_GE(made_id, 0);
    const std::string made = std::to_string(made_id);
    EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"BeginStep 100001", "Step 100001", "Step " + made,
                                                         "KeeperStep 100002", "EndStep 100001", "EndStep " + made,
                                                         "Draw 100001", "Draw " + made}));
}

TEST_F(RunFrame, WithoutARoomTheFrameDoesNotStepAndTheRunEnds) {
    // A game started with no room (here: never started) has nothing to step.
    Run_SetRunning(1);
    Run_Frame();
    EXPECT_EQ(Run_GetRunning(), 0);
    EXPECT_TRUE(g_log.empty());
}

} // namespace
