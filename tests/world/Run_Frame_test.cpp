// The game's run frame by frame: a writer-built game whose event handlers are test functions
// that log what ran, driven through Run_Start and Run_Frame with a fake clock.
#include "Collision_TreeIds.h"
#include "support/Hooks_Edit.h"
#include "support/Object_TestSupport.h"
#include "support/Test_Clock.h"

#include <gtest/gtest.h>

#include "app/Main_Startup.h"
#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Support_Random.h"
#include "core/Support_RuntimeRandom.h"
#include "core/Support_Timer.h"
#include "devtools/Profiler.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Frame_Diagnostics.h"
#include "world/Instance_Class.h"
#include "world/Instance_Queries.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The fixture's clock moves only when slept on or pumped (one microsecond per pump).
TestClock* g_clock = nullptr;
void PumpOneMicrosecond() {
    if (g_clock != nullptr) g_clock->now += 1;
}

// Code indices of the handlers, and their names in the log.
enum FrameCode : int32_t {
    kFrameCreate,
    kFrameBeginStep,
    kFrameAlarm0,
    kFrameAlarm1,
    kFrameStep,
    kFrameEndStep,
    kFrameDraw,
    kFrameGameStart,
    kFrameRoomStart,
    kFrameRoomEnd,
    kFrameGameEnd,
    kFrameKeeperCreate,
    kFrameKeeperStep,
    kFrameKeeperCleanUp,
    kFrameRoomCreation,
    kFrameCodeCount
};
const char* const kFrameCodeNames[kFrameCodeCount] = {
    "Create",    "BeginStep", "Alarm0",  "Alarm1",       "Step",       "EndStep",       "Draw",        "GameStart",
    "RoomStart", "RoomEnd",   "GameEnd", "KeeperCreate", "KeeperStep", "KeeperCleanUp", "RoomCreation"};

std::vector<std::string> g_log;
// Extra work of a handler, by code index (a test sets what it needs).
std::map<int32_t, std::function<void(CInstance*)>> g_actions;

bool FrameLogEvent(int32_t code, CInstance* self, CInstance*) {
    if (code < 0 || code >= kFrameCodeCount) return false;
    g_log.push_back(std::string(kFrameCodeNames[code]) + " " + std::to_string(self->id));
    auto action = g_actions.find(code);
    if (action != g_actions.end()) action->second(self);
    return true;
}

// Room creation code runs as compiled code of its code entry: every entry logs like a handler.
template <int32_t Index>
void FrameCompiledLog(CInstance* self, CInstance* other) {
    FrameLogEvent(Index, self, other);
}
template <int32_t... Index>
constexpr std::array<CompiledCodeEntry, sizeof...(Index)> FrameCompiledTable(std::integer_sequence<int32_t, Index...>) {
    return {{{kFrameCodeNames[Index], &FrameCompiledLog<Index>, nullptr}...}};
}
const std::array<CompiledCodeEntry, kFrameCodeCount> kCompiled =
    FrameCompiledTable(std::make_integer_sequence<int32_t, kFrameCodeCount>{});

// Compiled-code mode for the life of the fixture's game (set before the game loads, so the
// rooms' creation code binds to the table).
struct CompiledMode {
    CompiledMode() { Code_SetCompiledTable(kCompiled.data(), kFrameCodeCount); }
    ~CompiledMode() { Code_SetCompiledTable(nullptr, 0); }
};

gamefile::EventDef FrameEv(int type, int sub, int32_t code) {
    return {.type = type, .sub = sub, .code_ids = {code}};
}

// Room 0 (speed 60): a logging instance 100001 and a persistent keeper 100002; room 1
// (speed 30, persistent, with creation code): a logging instance 100003.
void FillFrameGame(gamefile::Writer& writer) {
    gamefile::ObjectDef logger{.name = "obj_log"};
    logger.events = {FrameEv(0, 0, kFrameCreate),  FrameEv(3, 1, kFrameBeginStep), FrameEv(2, 0, kFrameAlarm0),
                     FrameEv(2, 1, kFrameAlarm1),  FrameEv(3, 0, kFrameStep),      FrameEv(3, 2, kFrameEndStep),
                     FrameEv(8, 0, kFrameDraw),    FrameEv(7, 2, kFrameGameStart), FrameEv(7, 4, kFrameRoomStart),
                     FrameEv(7, 5, kFrameRoomEnd), FrameEv(7, 3, kFrameGameEnd)};
    gamefile::ObjectDef keeper{.name = "obj_keeper", .persistent = true};
    keeper.events = {FrameEv(0, 0, kFrameKeeperCreate), FrameEv(3, 0, kFrameKeeperStep),
                     FrameEv(12, 0, kFrameKeeperCleanUp)};
    writer.Objects({logger, keeper});
    gamefile::RoomDef first{.name = "room_first", .speed = 60};
    first.instances = {{.x = 10, .y = 10, .object = 0, .id = 100001}, {.x = 20, .y = 20, .object = 1, .id = 100002}};
    gamefile::RoomDef second{.name = "room_second", .speed = 30, .persistent = 1, .creation_code = kFrameRoomCreation};
    second.instances = {{.x = 30, .y = 30, .object = 0, .id = 100003}};
    writer.Rooms({first, second});
}

class RunFrame : public ::testing::Test {
protected:
    RunFrame()
        : game(FillFrameGame, 16,
               gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0, 1}}) {}

    void SetUp() override {
        ASSERT_TRUE(game.loaded) << game.Error();
        g_log.clear();
        g_actions.clear();
        g_clock = &fake_clock;
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.timing.messagePump = PumpOneMicrosecond; });
        Timing_SetSleepMargin(10);
        saved_runner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, FrameLogEvent);
        Run_Reset();
    }
    void TearDown() override {
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, saved_runner);
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.timing.messagePump = nullptr; });
        Timing_SetSleepMargin(10);
        g_clock = nullptr;
        g_actions.clear();
    }

    // One frame whose Step of instance `stepper` (of any instance: 0) asks for room `room`.
    static void StepIntoRoom(int32_t room, int32_t stepper = 0) {
        g_actions[kFrameStep] = [room, stepper](CInstance* self) {
            if (stepper == 0 || self->id == stepper) Event_SetNewRoom(room);
        };
        Run_Frame();
        g_actions.clear();
    }

    // The log from `from` on.
    std::vector<std::string> LogFrom(size_t from) const {
        return std::vector<std::string>(g_log.begin() + static_cast<std::ptrdiff_t>(from), g_log.end());
    }

    CompiledMode compiled;
    object_test::TableGame game;
    TestClock fake_clock{5000000};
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
    g_actions[kFrameBeginStep] = [](CInstance*) { Event_SetNewRoom(1); };
    const size_t before = g_log.size();
    Run_Frame();
    // No alarm, Step, End Step or Draw ran; the room ended and the next one started, the
    // keeper carried over without a second Create.
    EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"BeginStep 100001", "RoomEnd 100001", "Create 100003",
                                                         "RoomCreation 0", "RoomStart 100003"}));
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
    g_actions[kFrameBeginStep] = [](CInstance*) { Event_SetNewRoom(1); };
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
    g_actions[kFrameStep] = [](CInstance*) { Event_SetNewRoom(0); };
    Run_Frame();
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    creates = 0;
    for (const std::string& line : LogFrom(before)) creates += line == "KeeperCreate 100002";
    EXPECT_EQ(creates, 0);
    EXPECT_FLOAT_EQ(CInstance::Find(100002)->x, 123.0f);
}

// How often `instance` is in each place that files the instances of the current room.
struct RunFrame_Filing {
    int objectList, objectListWithDescendants, roomList;
    bool operator==(const RunFrame_Filing&) const = default;
};
RunFrame_Filing RunFrame_FilingOf(const CInstance* instance) {
    const CObject* object = Object_Lookup(instance->object_index);
    RunFrame_Filing filing{};
    auto times = [instance](const ObjectInstanceList& list) {
        return static_cast<int>(std::count(list.begin(), list.end(), instance));
    };
    if (object != nullptr) {
        filing.objectList = times(object->Instances());
        filing.objectListWithDescendants = times(object->InstancesWithDescendants());
    }
    for (const CInstance* i = Room_Current()->active.first; i != nullptr; i = i->next) filing.roomList += i == instance;
    return filing;
}

// The keeper is placed in the first room: back there, the room's own instance 100002 takes the
// carried state, and from then on it is filed like any instance of the room and gets every
// event of the step again.
TEST_F(RunFrame, APersistentInstanceBackInTheRoomThatPlacesItIsFiledOnceAndKeepsStepping) {
    Run_Start();
    CInstance::Find(100002)->x = 123.0f;
    CInstance::Find(100002)->SetDepth(-5.0f);
    g_actions[kFrameBeginStep] = [](CInstance*) { Event_SetNewRoom(1); };
    Run_Frame();
    g_actions.clear();
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    g_actions[kFrameStep] = [](CInstance*) { Event_SetNewRoom(0); };
    Run_Frame();
    g_actions.clear();
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);

    CInstance* keeper = CInstance::Find(100002);
    ASSERT_NE(keeper, nullptr);
    EXPECT_FLOAT_EQ(keeper->x, 123.0f);
    EXPECT_EQ(RunFrame_FilingOf(keeper), (RunFrame_Filing{1, 1, 1}));
    EXPECT_EQ(Command_InstanceNumber(keeper->object_index), 1);
    EXPECT_EQ(InstanceHash_Count(), Room_Current()->active.count);
    // The room list stays in depth order: the keeper's carried depth puts it first.
    EXPECT_EQ(Room_Current()->active.first, keeper);
    for (const CInstance* i = Room_Current()->active.first; i != nullptr && i->next != nullptr; i = i->next)
        EXPECT_LE(i->depth, i->next->depth) << i->id;

    const size_t before = g_log.size();
    Run_Frame();
    EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"BeginStep 100001", "Step 100001", "KeeperStep 100002",
                                                         "EndStep 100001", "Draw 100001"}));
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "KeeperCreate 100002"), 1);
}

// In tree mode the room's own instance that takes the carried state is found in the tree where
// the carried instance stands, no longer where the room placed it.
TEST_F(RunFrame, InTreeModeAPersistentInstanceBackInTheRoomThatPlacesItIsFiledWhereItStands) {
    CollisionTreeModeScope treeMode;
    Run_Start();
    CInstance::Find(100002)->SetPosition(123.0f, 20.0f);
    // The tree takes the move (its box made anew) before the keeper leaves the room.
    Collision_FlushMoved();
    g_actions[kFrameBeginStep] = [](CInstance*) { Event_SetNewRoom(1); };
    Run_Frame();
    g_actions.clear();
    g_actions[kFrameStep] = [](CInstance*) { Event_SetNewRoom(0); };
    Run_Frame();
    g_actions.clear();
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);
    EXPECT_EQ(CollisionTree_IdsIn({120, 17, 126, 23}), std::vector<int32_t>{100002});
    EXPECT_EQ(CollisionTree_IdsIn({17, 17, 23, 23}), std::vector<int32_t>{});
}

TEST_F(RunFrame, RestartReRunsGameStartAndReseedsTheRandomGenerator) {
    Run_Start();
    Random_SetSeed(7);
    RuntimeRandom_Seed(99);
    RuntimeRandom_Next();
    g_actions[kFrameStep] = [](CInstance*) { Event_SetNewRoom(RUN_CODE_RESTART_GAME); };
    const size_t before = g_log.size();
    Run_Frame();
    // The restart re-seeds the run-time library's generator only.
    EXPECT_EQ(Random_GetSeed(), 7u);
    const int32_t drawn = RuntimeRandom_Next();
    RuntimeRandom_Seed(RUNTIME_RANDOM_GAME_SEED);
    EXPECT_EQ(drawn, RuntimeRandom_Next());
    EXPECT_EQ(Run_GetRunning(), 1);
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    const std::vector<std::string> log = LogFrom(before);
    const std::vector<std::string> want = {"RoomEnd 100001",  "KeeperCleanUp 100002", "GameEnd 100001",
                                           "Create 100001",   "KeeperCreate 100002",  "GameStart 100001",
                                           "RoomStart 100001"};
    EXPECT_NE(std::search(log.begin(), log.end(), want.begin(), want.end()), log.end())
        << ::testing::PrintToString(log);
}

TEST_F(RunFrame, EndCodesStopTheRunAtOnce) {
    for (int32_t code : {RUN_CODE_END_GAME, RUN_CODE_END_FATAL}) {
        Run_Reset();
        Run_Start();
        g_actions[kFrameBeginStep] = [code](CInstance*) { Event_SetNewRoom(code); };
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
    g_actions[kFrameBeginStep] = [](CInstance*) { Event_SetNewRoom(1); };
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
    g_actions[kFrameBeginStep] = [&made_id](CInstance*) {
        if (made_id < 0) made_id = Room_Current()->CreateInstance(50, 50, 0)->id;
    };
    const size_t before = g_log.size();
    Run_Frame();
    ASSERT_GE(made_id, 0);
    const std::string made = std::to_string(made_id);
    EXPECT_EQ(LogFrom(before),
              (std::vector<std::string>{"BeginStep 100001", "Step 100001", "Step " + made, "KeeperStep 100002",
                                        "EndStep 100001", "EndStep " + made, "Draw 100001", "Draw " + made}));
}

TEST_F(RunFrame, WithoutARoomTheFrameDoesNotStepAndTheRunEnds) {
    // A game started with no room (here: never started) has nothing to step.
    Run_SetRunning(1);
    Run_Frame();
    EXPECT_EQ(Run_GetRunning(), 0);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RunFrame, ReturningToAPersistentRoomRestoresItsInstancesWithoutCreateOrCreationCode) {
    Run_Start();
    StepIntoRoom(1);
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    const std::vector<std::string> first_visit = g_log;
    EXPECT_EQ(std::count(first_visit.begin(), first_visit.end(), "Create 100003"), 1);
    EXPECT_EQ(std::count(first_visit.begin(), first_visit.end(), "RoomCreation 0"), 1);
    CInstance::Find(100003)->x = 77.0f;

    // Leaving keeps the room's copy, its instance out of the id hash.
    StepIntoRoom(0, 100003);
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);
    EXPECT_NE(Run_RoomSlot(1), nullptr);
    EXPECT_EQ(CInstance::Find(100003), nullptr);

    const size_t before = g_log.size();
    StepIntoRoom(1, 100001);
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    const std::vector<std::string> return_visit = LogFrom(before);
    EXPECT_EQ(std::count(return_visit.begin(), return_visit.end(), "Create 100003"), 0);
    EXPECT_EQ(std::count(return_visit.begin(), return_visit.end(), "RoomCreation 0"), 0);
    EXPECT_EQ(std::count(return_visit.begin(), return_visit.end(), "RoomStart 100003"), 1);
    CInstance* kept = CInstance::Find(100003);
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept->x, 77.0f);
    EXPECT_TRUE(Room_Current()->active.Contains(kept));
    // The carried keeper is in the room too, still without a second Create.
    ASSERT_NE(CInstance::Find(100002), nullptr);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "KeeperCreate 100002"), 1);
}

// Room 1's creation code runs with a temporary instance of obj_log, on no object's lists, and
// deletes obj_log: the temporary instance, the room's instance 100003 and a script instance (of
// object 0 too) are left without an object, none of them reaches the freed object when it goes
// (the sanitizers watch), and the frames run on.
TEST_F(RunFrame, RoomCreationCodeDeletingTheObjectOfItsTemporaryInstanceLeavesEveryInstanceOfItWithoutIt) {
    Run_Start();
    CInstance* script = Instance_NewScriptInstance();
    ASSERT_EQ(script->object, Object_Lookup(0));
    g_actions[kFrameRoomCreation] = [](CInstance* self) {
        EXPECT_EQ(self->object, Object_Lookup(0));
        EXPECT_TRUE(Object_Delete(0));
        EXPECT_EQ(self->object, nullptr);
    };
    StepIntoRoom(1);
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "RoomCreation 0"), 1);
    EXPECT_FALSE(Object_Exists(0));
    EXPECT_EQ(script->object, nullptr);
    delete script;
    CInstance* orphan = CInstance::Find(100003);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->object, nullptr);
    EXPECT_EQ(orphan->object_index, 0);
    const size_t before = g_log.size();
    Run_Frame();
    EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"KeeperStep 100002"}));
}

// A kept room's instances are on no object's lists while another room runs. Their object deleted
// there, they hold none, and entering the room again files them under none.
TEST_F(RunFrame, AnObjectDeletedWhileAKeptRoomHoldsItsInstancesLeavesThemWithoutIt) {
    Run_Start();
    StepIntoRoom(1);
    StepIntoRoom(0, 100003);
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);
    ASSERT_NE(Run_RoomSlot(1), nullptr);
    CInstance* kept = Run_RoomSlot(1)->active.first;
    while (kept != nullptr && kept->id != 100003) kept = kept->next;
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->object, Object_Lookup(0));

    EXPECT_TRUE(Object_Delete(0));
    EXPECT_EQ(kept->object, nullptr);
    EXPECT_EQ(CInstance::Find(100001)->object, nullptr);
    g_actions[kFrameKeeperStep] = [](CInstance*) { Event_SetNewRoom(1); };
    Run_Frame();
    g_actions.clear();
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    EXPECT_EQ(CInstance::Find(100003), kept);
    EXPECT_EQ(kept->object, nullptr);
    EXPECT_EQ(Object_Lookup(1)->Instances(), (ObjectInstanceList{CInstance::Find(100002)}));
}

TEST_F(RunFrame, EndingTheGameRunsRoomEndThenCleanUpOfPersistentInstancesThenGameEnd) {
    Run_Start();
    g_actions[kFrameStep] = [](CInstance*) { Event_SetNewRoom(RUN_CODE_END_GAME); };
    Run_Frame();
    g_actions.clear();
    EXPECT_EQ(Run_GetRunning(), 0);
    // The frame only stops the run; the program then ends the game.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "RoomEnd 100001"), 0);
    const size_t before = g_log.size();
    Run_EndGame();
    // Only the persistent keeper gets Clean Up, between the room's end and the game's end.
    EXPECT_EQ(LogFrom(before), (std::vector<std::string>{"RoomEnd 100001", "KeeperCleanUp 100002", "GameEnd 100001"}));
    EXPECT_EQ(Room_Current(), nullptr);
    EXPECT_EQ(Run_RoomTableSize(), 0);
    EXPECT_EQ(CInstance::Find(100001), nullptr);
}

// ---- the run's calls into the subsystems around it -------------------------------------

// Every service entry logs its name (and arguments) into the same log as the event handlers,
// so the order of calls and events shows in one list.
void Svc(const std::string& line) {
    g_log.push_back("svc " + line);
}
// The frame's markers reach the real profiler; the frame and step brackets are recorded.
void RunFrame_StartProfiling() {
    CProfiler::Init(nullptr, 0, false);
    Profiler_Active = 1;
    Profiler_LastFrameOverhead = 1000;
}
bool g_awaitDebugger = false;
bool g_extensionsInitialise = true;
bool g_extensionsFinalise = true;

RunServices RecordingServices() {
    RunServices s{};
    s.pumpMessages = [] { Svc("pumpMessages"); };
    // The program's pending game switch, as the program installs it.
    s.switchPending = Main_IsSwitchPending;
    s.debuggerAwaited = [] { return g_awaitDebugger; };
    s.debuggerTick = [] { Svc("debuggerTick"); };
    s.debuggerAddTag = [](int32_t kind, const char* text) {
        Svc("debuggerAddTag " + std::to_string(kind) + " " + text);
    };
    s.soundTick = [] { Svc("soundTick"); };
    s.soundStopAll = [] { Svc("soundStopAll"); };
    s.displayCheckResize = [] { Svc("displayCheckResize"); };
    s.displayReset = [] { Svc("displayReset"); };
    s.windowSizeToRoom = [] { Svc("windowSizeToRoom"); };
    s.setCursor = [](int32_t cursor) { Svc("setCursor " + std::to_string(cursor)); };
    s.textureApplyInterpolation = [] { Svc("textureApplyInterpolation"); };
    s.setDrawColour = [](uint32_t colour) { Svc("setDrawColour " + std::to_string(colour)); };
    s.textReset = [] { Svc("textReset"); };
    s.gpuReset = [] { Svc("gpuReset"); };
    s.inputClear = [] { Svc("inputClear"); };
    s.virtualButtonsDraw = [] { Svc("virtualButtonsDraw"); };
    s.virtualButtonsClearAll = [] { Svc("virtualButtonsClearAll"); };
    s.gamepadPostDiscovered = [] { Svc("gamepadPostDiscovered"); };
    s.extensionsInitialise = [] {
        Svc("extensionsInitialise");
        return g_extensionsInitialise;
    };
    s.extensionsFinalise = [] {
        Svc("extensionsFinalise");
        return g_extensionsFinalise;
    };
    s.effectParticlesClear = [] { Svc("effectParticlesClear"); };
    s.cameraCreateScriptInstance = [] { Svc("cameraCreateScriptInstance"); };
    s.cameraFreeScriptInstance = [] { Svc("cameraFreeScriptInstance"); };
    s.layersPrepare = [] { Svc("layersPrepare"); };
    s.layersResetElements = [] { Svc("layersResetElements"); };
    s.particlesAttachToLayers = [] { Svc("particlesAttachToLayers"); };
    s.particlesDetachFromLayers = [] { Svc("particlesDetachFromLayers"); };
    return s;
}

FrameDiagnostics RecordingDiagnostics() {
    FrameDiagnostics d{};
    d.profilerInit = [](const char* file, int32_t frames) {
        Svc(std::string("profilerInit ") + (file != nullptr ? file : "(none)") + " " + std::to_string(frames));
    };
    d.profilerBeginFrame = [] { Svc("profilerBeginFrame"); };
    d.profilerEndFrame = [] { Svc("profilerEndFrame"); };
    d.profilerBeginStep = [] { Svc("profilerBeginStep"); };
    d.profilerEndStep = [] { Svc("profilerEndStep"); };
    d.barBegin = [](uint32_t colour, const char* name) {
        char line[64];
        std::snprintf(line, sizeof line, "debugBarBegin %08X %s", colour, name);
        Svc(line);
    };
    d.barEnd = [] { Svc("debugBarEnd"); };
    return d;
}

// Installs the recording run services and diagnostics.
void InstallRecording() {
    ReplaceWorldHooks(&WorldHooks::run, RecordingServices());
    ReplaceWorldHooks(&WorldHooks::diagnostics, RecordingDiagnostics());
}

class RunServicesTest : public RunFrame {
protected:
    void SetUp() override {
        RunFrame::SetUp();
        g_awaitDebugger = false;
        g_extensionsInitialise = true;
        g_extensionsFinalise = true;
        InstallRecording();
        ReplaceWorldHooks(
            &WorldHooks::frame,
            {[] { g_log.push_back("frameBegin"); },
             [](bool present) { g_log.push_back(std::string("frameEnd present=") + (present ? "1" : "0")); }});
    }
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::frame, {nullptr, nullptr});
        ReplaceWorldHooks(&WorldHooks::diagnostics, {});
        ReplaceWorldHooks(&WorldHooks::step, {});
        Step_SetAutomaticDraw(true);
        Main_ProgramState().switchPending = false;
        CProfiler::Shutdown();
        Profiler_LastFrameOverhead = 0;
        RunFrame::TearDown();
    }
    // Starts the game with `info` and forgets what the start logged.
    void Start(const RunGameInfo& info = {}) {
        Run_SetGameInfo(info);
        Run_Start();
        from = g_log.size();
    }
    std::vector<std::string> Logged() const { return LogFrom(from); }
    size_t from = 0;
};

TEST_F(RunServicesTest, AFrameCallsItsServicesAroundTheStepInOrder) {
    RunFrame_StartProfiling();
    Start();
    Run_Frame();
    // The step's own bars and markers go to the same profiler and overlay; the step's tests
    // check those, so only the frame's calls are compared here.
    std::vector<std::string> frame;
    bool inStep = false;
    for (const std::string& line : Logged()) {
        if (line == "svc profilerEndStep") inStep = false;
        const bool diagnostic = line.rfind("svc debugBar", 0) == 0 || line.rfind("svc profiler", 0) == 0;
        if (!(inStep && diagnostic)) frame.push_back(line);
        if (line == "svc profilerBeginStep") inStep = true;
    }
    // The wait's marker and the step's stages reach the profiler's call tree, every one closed.
    std::vector<std::string> markers;
    for (size_t i = 1; i < g_Profiler.markers.size(); ++i) {
        markers.push_back(Profiler_MarkerName(g_Profiler.markers[i].key));
        EXPECT_GE(g_Profiler.markers[i].calls, 1u) << markers.back();
    }
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.front(), "[RoomSpeedSync]");
    EXPECT_NE(std::find(markers.begin(), markers.end(), "[HandleStep]"), markers.end());
    EXPECT_TRUE(g_Profiler.stack.empty());
    EXPECT_EQ(frame, (std::vector<std::string>{
                         "svc profilerBeginFrame", "svc debugBarBegin FF804040 TimingWait", "svc debugBarEnd",
                         "svc soundTick", "frameBegin", "svc profilerBeginStep", "BeginStep 100001", "Step 100001",
                         "KeeperStep 100002", "EndStep 100001", "Draw 100001", "svc profilerEndStep",
                         "svc virtualButtonsDraw", "frameEnd present=1", "svc profilerEndFrame", "svc debuggerTick"}));
}

TEST_F(RunServicesTest, ARoomSwitchEndsAndStartsTheRoomsPartsAroundTheRoomEvents) {
    Start({.version2 = true, .debug = 0});
    g_actions[kFrameStep] = [](CInstance*) { Event_SetNewRoom(1); };
    Run_Frame();
    const std::vector<std::string> log = Logged();
    // clang-format off
    const std::vector<std::string> want = {
        "frameEnd present=0", "svc debuggerAddTag 2 Room switch from room_first to room_second",
        "svc layersResetElements", "svc cameraFreeScriptInstance", "RoomEnd 100001", "svc particlesDetachFromLayers",
        "svc virtualButtonsClearAll", "svc effectParticlesClear", "svc cameraCreateScriptInstance",
        "svc layersPrepare", "svc particlesAttachToLayers", "svc windowSizeToRoom", "Create 100003",
        "RoomCreation 0", "RoomStart 100003", "svc profilerEndFrame", "svc debuggerTick"};
    // clang-format on
    EXPECT_NE(std::search(log.begin(), log.end(), want.begin(), want.end()), log.end())
        << ::testing::PrintToString(log);
    // Only the game's first room clears the input.
    EXPECT_EQ(std::count(log.begin(), log.end(), "svc inputClear"), 0);
}

TEST_F(RunServicesTest, VersionOneGamesAndDebugBuildsTagNoRoomSwitchAndMakeNoCamera) {
    for (const RunGameInfo& info : {RunGameInfo{.version2 = false}, RunGameInfo{.version2 = true, .debug = 1}}) {
        Run_Reset();
        InstallRecording();
        Start(info);
        g_actions[kFrameStep] = [](CInstance*) { Event_SetNewRoom(1); };
        Run_Frame();
        g_actions.clear();
        const std::vector<std::string> log = Logged();
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& l) { return l.find("debuggerAddTag") != std::string::npos; }),
                  0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "svc cameraCreateScriptInstance"), info.version2 ? 1 : 0);
        EXPECT_EQ(Run_CurrentRoomIndex(), 1);
    }
}

TEST_F(RunServicesTest, TheFramePresentsOnlyWithoutAPendingRoomChangeAndWithAutomaticDrawing) {
    struct Case {
        const char* what;
        int32_t code; // set in the Step event (-1: none)
        bool automaticDraw;
        const char* end;
    };
    const Case cases[] = {
        {"plain frame", EVENT_NO_NEW_ROOM, true, "frameEnd present=1"},
        {"room change", 1, true, "frameEnd present=0"},
        {"restart (a negative code)", RUN_CODE_RESTART_GAME, true, "frameEnd present=1"},
        {"automatic drawing off", EVENT_NO_NEW_ROOM, false, "frameEnd present=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run_Reset();
        InstallRecording();
        Start();
        Step_SetAutomaticDraw(c.automaticDraw);
        const int32_t code = c.code;
        g_actions[kFrameStep] = [code](CInstance*) {
            if (code != EVENT_NO_NEW_ROOM) Event_SetNewRoom(code);
        };
        Run_Frame();
        g_actions.clear();
        const std::vector<std::string> log = Logged();
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string(c.end)), 1) << ::testing::PrintToString(log);
        Step_SetAutomaticDraw(true);
    }
}

TEST_F(RunServicesTest, APendingGameSwitchEndsTheRunWithTheFatalCode) {
    Start();
    Main_RequestGameSwitch("other.win", "saves");
    Run_Frame();
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_FATAL);
    EXPECT_EQ(Run_GetRunning(), 0);
    // The run ends at once: no profiler frame end, no debugger tick after the step.
    const std::vector<std::string> log = Logged();
    EXPECT_EQ(log.back(), "frameEnd present=1");
}

TEST_F(RunServicesTest, AFatalRuntimeErrorInAStepEndsTheRunAtTheEndOfThatFrame) {
    // No dialog and no process exit: only the program's end-of-game hook.
    const ErrorRunHooks saved = Core_Hooks().errors.run;
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = {}; });
    Main_InstallRunErrorHooks();
    Error_ResetState();
    Start();
    g_actions[kFrameStep] = [](CInstance*) { Error_Runtime("%s", "the bullet pool ran dry"); };
    Run_Frame();
    EXPECT_EQ(Event_NewRoom(), RUN_CODE_END_FATAL);
    EXPECT_EQ(Run_GetRunning(), 0);
    const std::vector<std::string> log = Logged();
    // The step stopped after the stage of the error; the frame still ended, then the run.
    EXPECT_EQ(std::count(log.begin(), log.end(), "EndStep 100001"), 0) << ::testing::PrintToString(log);
    EXPECT_EQ(log.back(), "frameEnd present=1");
    EXPECT_NE(game.console.error.text.find("the bullet pool ran dry"), std::string::npos);
    // The report names the running event and its object.
    const std::string report = Error_LastText();
    EXPECT_NE(report.find("of  Step Event0\nfor object " + std::string(Object_Name(0)) + ":"), std::string::npos)
        << report;
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.names = {}; });
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = saved; });
    Error_ResetState();
}

TEST_F(RunServicesTest, ManualVSyncRunsFramesWithoutWaiting) {
    Run_SetManualVSync(true);
    Start();
    const int64_t before = Run_FrameStart();
    for (int frame = 0; frame < 3; ++frame) Run_Frame();
    EXPECT_TRUE(fake_clock.sleeps.empty());
    // Only the clock ticks of the message pump pass between frames, far less than a frame.
    EXPECT_LT(Run_FrameStart() - before, 100);
    EXPECT_EQ(Step_Count(), 3);
}

TEST_F(RunServicesTest, VersionTwoFramesFollowTheGameSpeedNotTheRoomSpeed) {
    struct Case {
        const char* what;
        RunGameInfo info;
        double rate;
        int64_t apart; // microseconds between frame starts
    };
    const Case cases[] = {
        {"game speed 50", {.version2 = true, .hasGameSpeed = true, .gameSpeed = 50.0}, 50.0, 20000},
        {"no game speed", {.version2 = true, .hasGameSpeed = false}, 60.0, 0},
        {"version 1: the room speed", {.version2 = false, .hasGameSpeed = true, .gameSpeed = 50.0}, 60.0, 16667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run_Reset();
        InstallRecording();
        Start(c.info);
        EXPECT_EQ(Run_HasGameSpeed(), c.info.version2 && c.info.hasGameSpeed);
        Run_Frame();
        const int64_t first = Run_FrameStart();
        Run_Frame();
        EXPECT_DOUBLE_EQ(Run_TargetRate(), c.rate);
        // Without a wait only the pump's microsecond ticks pass.
        if (c.apart == 0) {
            EXPECT_LT(Run_FrameStart() - first, 100);
        } else {
            EXPECT_EQ(Run_FrameStart() - first, c.apart);
        }
    }
}

TEST_F(RunServicesTest, TheWaitLeavesOutTheProfilersOwnTime) {
    RunFrame_StartProfiling();
    Start();
    const int64_t before = Run_FrameStart();
    Run_Frame();
    // 1,000 us of the profiler's own work count as not spent on the frame.
    EXPECT_EQ(Run_FrameStart() - before, 17667);
}

TEST_F(RunServicesTest, StartingTheGameSetsUpTheWindowBeforeTheFirstRoom) {
    Run_SetProfileDump("dump.txt", 120);
    Run_SetGameInfo({.version2 = true, .drawColour = 255, .showCursor = false});
    Run_Start();
    const std::vector<std::string> want = {"svc setDrawColour 255",
                                           "svc extensionsInitialise",
                                           "svc setCursor -1",
                                           "svc textureApplyInterpolation",
                                           "svc inputClear",
                                           "svc effectParticlesClear",
                                           "svc cameraCreateScriptInstance",
                                           "svc layersPrepare",
                                           "svc particlesAttachToLayers",
                                           "svc windowSizeToRoom",
                                           "Create 100001"};
    EXPECT_NE(std::search(g_log.begin(), g_log.end(), want.begin(), want.end()), g_log.end())
        << ::testing::PrintToString(g_log);
    // Entering the main loop pumps the messages, then the profiler starts with the dump asked for.
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[g_log.size() - 2], "svc pumpMessages");
    EXPECT_EQ(g_log.back(), "svc profilerInit dump.txt 120");
    EXPECT_NE(game.console.startup.text.find("Entering main loop.\n"), std::string::npos);
    EXPECT_NE(game.console.debug.text.find("Total memory used"), std::string::npos) << game.console.debug.text;
}

TEST_F(RunServicesTest, ADebugGameStartsNoProfilerAndShowsTheArrowCursor) {
    Run_SetGameInfo({.debug = 1, .showCursor = true});
    Run_Start();
    EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(),
                            [](const std::string& l) { return l.find("profilerInit") != std::string::npos; }),
              0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "svc setCursor -2"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "svc setDrawColour 0"), 0); // version 1
}

TEST_F(RunServicesTest, FailedExtensionsLeaveTheGameWithoutARoomAndTheFrameEndsTheRun) {
    g_extensionsInitialise = false;
    Start();
    EXPECT_EQ(Room_Current(), nullptr);
    EXPECT_EQ(Run_GetRunning(), 1);
    Run_Frame();
    EXPECT_EQ(Run_GetRunning(), 0);
    const std::vector<std::string> log = Logged();
    EXPECT_EQ(std::count(log.begin(), log.end(), "frameBegin"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "BeginStep 100001"), 0);
}

TEST_F(RunServicesTest, AnAwaitedDebuggerHoldsTheGameBeforeItsFirstRoom) {
    g_awaitDebugger = true;
    Start();
    EXPECT_TRUE(Run_DebuggerPaused());
    EXPECT_EQ(Room_Current(), nullptr);
    EXPECT_NE(game.console.error.text.find("...Waiting for debugger to connect...\n"), std::string::npos);
    Run_Frame();
    // The held game keeps running frames that only serve the debugger.
    EXPECT_EQ(Run_GetRunning(), 1);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"svc profilerBeginFrame", "svc debugBarBegin FF804040 TimingWait",
                                                  "svc debugBarEnd", "svc soundTick", "svc profilerEndFrame",
                                                  "svc debuggerTick"}));
}

TEST_F(RunServicesTest, TheDeviceIsResetWhenTheCountdownReachesOne) {
    Start();
    Run_SetDeviceResetCountdown(3);
    std::vector<int32_t> left;
    for (int frame = 0; frame < 4; ++frame) {
        Run_Frame();
        left.push_back(Run_DeviceResetCountdown());
    }
    EXPECT_EQ(left, (std::vector<int32_t>{2, 1, 0, 0}));
    const std::vector<std::string> log = Logged();
    EXPECT_EQ(std::count(log.begin(), log.end(), "svc displayCheckResize"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "svc displayReset"), 1);
}

TEST_F(RunServicesTest, FramesCountDownTheCountdownTheServicesNameInsteadOfTheirOwn) {
    Start();
    int32_t display = 0; // the countdown the window and display built-ins set
    RunServices services = World_Hooks().run;
    services.deviceResetCountdown = &display;
    ReplaceWorldHooks(&WorldHooks::run, services);
    display = 3;
    std::vector<int32_t> left;
    for (int frame = 0; frame < 4; ++frame) {
        Run_Frame();
        left.push_back(display);
        EXPECT_EQ(Run_DeviceResetCountdown(), display);
    }
    EXPECT_EQ(left, (std::vector<int32_t>{2, 1, 0, 0}));
    const std::vector<std::string> log = Logged();
    EXPECT_EQ(std::count(log.begin(), log.end(), "svc displayCheckResize"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "svc displayReset"), 1);
    // The reset comes just before its frame begins, with no scene open.
    const auto reset = std::find(log.begin(), log.end(), "svc displayReset");
    ASSERT_NE(reset, log.end());
    ASSERT_NE(reset + 1, log.end());
    EXPECT_EQ(*(reset + 1), "frameBegin");

    Run_SetDeviceResetCountdown(5);
    EXPECT_EQ(display, 5) << "the run sets the one countdown there is";
    services.deviceResetCountdown = nullptr;
    ReplaceWorldHooks(&WorldHooks::run, services);
    EXPECT_EQ(Run_DeviceResetCountdown(), 0) << "the run's own was never touched";
}

TEST_F(RunServicesTest, RestartPostsTheGamepadsBetweenEndingAndStartingTheGame) {
    StepHooks hooks{};
    hooks.garbagePass = [] { Svc("garbagePass"); };
    ReplaceWorldHooks(&WorldHooks::step, hooks);
    Start();
    g_actions[kFrameStep] = [](CInstance*) { Event_SetNewRoom(RUN_CODE_RESTART_GAME); };
    Run_Frame();
    const std::vector<std::string> log = Logged();
    const std::vector<std::string> want = {
        "svc extensionsFinalise", "svc setCursor 0", "svc soundStopAll",          "svc textReset",
        "svc gpuReset",           "svc garbagePass", "svc gamepadPostDiscovered", "svc extensionsInitialise"};
    EXPECT_NE(std::search(log.begin(), log.end(), want.begin(), want.end()), log.end())
        << ::testing::PrintToString(log);
}

TEST_F(RunServicesTest, EndingTheGameSkipsTheResetsWhenTheExtensionsFailToFinalise) {
    Start();
    g_extensionsFinalise = false;
    Run_EndGame();
    EXPECT_EQ(Logged().back(), "svc extensionsFinalise");
    EXPECT_EQ(Room_Current(), nullptr);
}

} // namespace
