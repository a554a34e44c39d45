// The order of one step: the stages of the runner and the hooks other subsystems install,
// with the debug overlay's bars around them; stopping on a room change; freezing while the
// window is inactive; the scrolling stage and the profiler markers.
#include "Step_TestGame.h"

#include "devtools/Profiler.h"
#include "ds/Async_Requests.h"
#include "gamefile/Game_Options.h"
#include "load/Game_Load.h"
#include "support/Hooks_Edit.h"
#include "world/Frame_Diagnostics.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace step_test;

// Runs whole steps with DoAStep and reads their order back from the shared log. The step hooks,
// the overlay bars and the collision pair table are replaced by functions that write their own
// names, and the instance's event handlers write to the same log, so one list of strings shows how
// all of them interleave. The fixture installs these after the base class has started the game,
// and individual tests swap or remove hooks to see which stages depend on them.
void Note(const char* what) {
    Log().push_back(what);
}

// The hook lambdas capture nothing, so what they share with the tests lives here. The first flag
// is the answer the physics hook gives; the other two keep the arguments of its latest call.
bool g_physicsSteps = false;
double g_physicsSpeed = 0;
bool g_physicsAnyPath = false;

StepHooks LoggingHooks() {
    // Value initialisation leaves hooks that are not assigned below null, among them
    // cameraViewRegion.
    StepHooks hooks{};
    hooks.garbagePass = [] { Note("garbagePass"); };
    hooks.reapplyGraphicsState = [] { Note("reapplyGraphicsState"); };
    hooks.loadQueuedGame = [] { Note("loadQueuedGame"); };
    hooks.input = [] { Note("input"); };
    hooks.network = [] { Note("network"); };
    hooks.steamTick = [] { Note("steamTick"); };
    hooks.keyboard = [] { Note("keyboard"); };
    hooks.joystick = [] { Note("joystick"); };
    hooks.mouse = [] { Note("mouse"); };
    hooks.physicsStep = [](CRunningRoom*, double speed, bool any_path) {
        Note("physicsStep");
        g_physicsSpeed = speed;
        g_physicsAnyPath = any_path;
        // The answer decides the rest of the step: true means a physics world moved the instances,
        // and the runner then leaves out its own movement and collision stages.
        return g_physicsSteps;
    };
    hooks.crossThreadCalls = [] { Note("crossThreadCalls"); };
    hooks.httpTick = [] { Note("httpTick"); };
    hooks.particles = [] { Note("particles"); };
    hooks.drawRoom = [] { Note("drawRoom"); };
    hooks.updateViews = [] { Note("updateViews"); };
    hooks.animateLayers = [] { Note("animateLayers"); };
    return hooks;
}

FrameDiagnostics LoggingBars() {
    FrameDiagnostics diagnostics{};
    diagnostics.barBegin = [](uint32_t colour, const char* name) {
        char text[64];
        // The colour is padded to eight hexadecimal digits, so 0xFF00FF00 named IO&Ruvo becomes
        // "bar IO&Ruvo FF00FF00". A name too long for the buffer would be cut off, not overrun it.
        std::snprintf(text, sizeof(text), "bar %s %08X", name, colour);
        Log().push_back(text);
    };
    diagnostics.barEnd = [] { Note("bar end"); };
    return diagnostics;
}

// The collision stage announces itself through the pair table it reads first.
const EventCollisionHooks kCollisionHooks = {
    [] {
        Note("collisions");
        return 0;
    },
    [](int32_t, int32_t*, int32_t*, bool*) { return false; },
    [](CInstance*, CInstance*) { return false; },
};

class StepOrder : public StepGame {
protected:
    void SetUp() override {
        StepGame::SetUp();
        g_physicsSteps = false;
        // These go in after the base SetUp, which empties the step hooks and then starts the game.
        // Installed earlier, they would be wiped.
        ReplaceWorldHooks(&WorldHooks::step, LoggingHooks());
        ReplaceWorldHooks(&WorldHooks::diagnostics, LoggingBars());
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions, kCollisionHooks);
    }
    void TearDown() override {
        // The base TearDown resets the step hooks and the code runner but not the bars or the
        // collision table, so those are taken out here.
        ReplaceWorldHooks(&WorldHooks::diagnostics, {});
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions, {nullptr, nullptr, nullptr});
        Async_ResetRequests();
        StepGame::TearDown();
    }
};

TEST_F(StepOrder, EveryStageAndHookRunsInItsPlaceInsideItsBar) {
    // A timeline moment, an alarm and a posted asynchronous event, so that each of those
    // stages shows in the log.
    static CTimeLine timeline;
    // The timeline is static because the lookup lambda below has no captures to reach a local
    // through. Assigning one default moment also drops whatever an earlier run left in it.
    timeline.moments.assign(1, {});
    timeline.moments[0].event.SetCode(kMoment0);
    Event_SetTimelineLookup([](int32_t index) { return index == 0 ? &timeline : nullptr; });
    self->timeline_index = 0;
    self->timeline_running = 1;
    self->timeline_speed = 1;
    // A count of 1 runs out during this step, so Alarm0 appears in the log at once.
    self->alarm[0] = 1;
    // The event waits in the queue until the asynchronous stage, after httpTick, and is performed
    // there with -1 as its map.
    Async_PostEvent(-1, 63);

    DoAStep();
    EXPECT_EQ(Log(), (std::vector<std::string>{"bar Garbage Collector FF808080",
                                               "garbagePass",
                                               "bar end",
                                               "reapplyGraphicsState",
                                               "loadQueuedGame",
                                               "bar IO&Ruvo FF00FF00",
                                               "input",
                                               "bar end",
                                               "bar Update FF0000FF",
                                               "BeginStep 100001",
                                               "network",
                                               "steamTick",
                                               "Moment0 100001",
                                               "Alarm0 100001",
                                               "keyboard",
                                               "joystick",
                                               "mouse",
                                               "Step 100001",
                                               "physicsStep",
                                               "crossThreadCalls",
                                               "httpTick",
                                               "Async63 100001 map -1",
                                               "collisions",
                                               "EndStep 100001",
                                               "particles",
                                               "bar end",
                                               "bar Draw FF00FFFF",
                                               "drawRoom",
                                               "bar end",
                                               "bar Scroll FF008080",
                                               "updateViews",
                                               "animateLayers",
                                               "bar end"}));
    // The step is counted once it has run to its end; the room change tests below see the count
    // stay at 0.
    EXPECT_EQ(Step_Count(), 1);
    // This is the speed of the test room, handed on to the physics hook.
    EXPECT_EQ(g_physicsSpeed, 60.0);
    EXPECT_FALSE(g_physicsAnyPath);
    // The async map is back at -1 after the event has been performed.
    EXPECT_EQ(Variable_InstanceState().async_load, -1);
}

TEST_F(StepOrder, APhysicsWorldThatSteppedReplacesMovementAndCollisions) {
    // With the hook answering true, x stays at 10 although hspeed is 5, and the pair table is
    // never asked.
    g_physicsSteps = true;
    self->hspeed = 5;
    self->path_index = 0; // noted in the animation pass and handed to the physics world
    DoAStep();
    EXPECT_FLOAT_EQ(self->x, 10.0f);
    EXPECT_TRUE(g_physicsAnyPath);
    for (const std::string& line : Log()) EXPECT_NE(line, "collisions");
}

TEST_F(StepOrder, WithoutAPhysicsWorldInstancesMoveThemselves) {
    self->hspeed = 5;
    DoAStep();
    // The same hspeed now moves the instance from 10 to 15, while xprevious keeps the position
    // from before the move.
    EXPECT_FLOAT_EQ(self->x, 15.0f);
    EXPECT_FLOAT_EQ(self->xprevious, 10.0f);
}

TEST_F(StepOrder, ARoomChangeStopsTheStepAndClosesTheUpdateBar) {
    // The room change is asked for from inside an event, the earliest one in the update stage.
    Actions()[kBeginStep] = [](CInstance*) { Event_SetNewRoom(0); };
    DoAStep();
    ASSERT_GE(Log().size(), 2u);
    // Nothing may come between the event and the closing bar: the network, alarm and later stages
    // are skipped, yet the bar that was opened still gets its end, so the overlay's begin and end
    // calls stay paired.
    EXPECT_EQ(Log()[Log().size() - 2], "BeginStep 100001");
    EXPECT_EQ(Log().back(), "bar end");
    EXPECT_EQ(Step_Count(), 0);
    // Withdraws the request, which is kept outside the fixture, so that it does not outlast this
    // test.
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
}

// The network processing and the Steam tick are one stage: a room change the network step asks
// for still lets the Steam tick run, then stops the step.
TEST_F(StepOrder, TheSteamTickRunsRightAfterTheNetworkStepInTheSameStage) {
    StepHooks hooks = LoggingHooks();
    hooks.network = [] {
        Note("network");
        Event_SetNewRoom(0);
    };
    ReplaceWorldHooks(&WorldHooks::step, hooks);
    DoAStep();
    ASSERT_GE(Log().size(), 3u);
    // Counting from the end of the log shows that the Steam tick follows the request and that only
    // the bar's end comes after it.
    EXPECT_EQ(Log()[Log().size() - 3], "network");
    EXPECT_EQ(Log()[Log().size() - 2], "steamTick");
    EXPECT_EQ(Log().back(), "bar end");
    EXPECT_EQ(Step_Count(), 0);
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
}

TEST_F(StepOrder, AFrozenGamePollsInputAndNothingElseWhileAnotherWindowIsActive) {
    GameOptions& options = Game_Data().options;
    // Only the freeze bit is changed per case; the other option bits keep their loaded values and
    // are restored at the end.
    const uint32_t saved = options.flags;
    self->hspeed = 3;
    struct Case {
        bool freeze, active, runs;
    };
    // A step is held back only when the option is set and the window is inactive. Either one
    // alone, as in the second and third cases, lets the game run.
    for (const Case c : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}}) {
        options.flags = c.freeze ? (saved | OPTION_FREEZE_WHILE_INACTIVE) : (saved & ~OPTION_FREEZE_WHILE_INACTIVE);
        Step_SetMainWindowActive(c.active);
        Log().clear();
        const int32_t steps = Step_Count();
        // With hspeed 3 a step that runs changes x, so comparing against the values taken before
        // DoAStep shows both that the step was counted and that the instance moved.
        const float x = self->x;
        DoAStep();
        const bool polled = std::find(Log().begin(), Log().end(), "input") != Log().end();
        EXPECT_TRUE(polled) << c.freeze << c.active;
        EXPECT_EQ(Step_Count() != steps, c.runs) << c.freeze << c.active;
        EXPECT_EQ(self->x != x, c.runs) << c.freeze << c.active;
        if (!c.runs) {
            // The held step still closes the bar it opened around the input poll.
            EXPECT_EQ(Log().back(), "bar end");
        }
    }
    options.flags = saved;
    Step_SetMainWindowActive(true);
}

TEST_F(StepOrder, WithoutADrawingHookTheDrawEventsRunAndBackgroundsScrollOncePerStep) {
    StepHooks hooks = LoggingHooks();
    // Without this hook the runner performs the Draw events itself, which is why "Draw 100001"
    // appears in the log; with it installed, the hook stands in for them.
    hooks.drawRoom = nullptr;
    ReplaceWorldHooks(&WorldHooks::step, hooks);
    Room_Current()->backgrounds[2].speed_x = 1.5f;
    Room_Current()->backgrounds[2].speed_y = -2.0f;
    DoAStep();
    DoAStep();
    // Two steps of 1.5 give 3 and two of -2 give -4. A second scroll per step, for instance one
    // from drawing, would double these values.
    EXPECT_FLOAT_EQ(Room_Current()->backgrounds[2].x, 3.0f);
    EXPECT_FLOAT_EQ(Room_Current()->backgrounds[2].y, -4.0f);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Draw 100001"), 2);
}

TEST_F(StepOrder, AStepWithNoHooksInstalledStillRunsTheRunnersStages) {
    // Only the step hooks and the bars are emptied. The collision hooks from SetUp remain, so
    // their line is still expected.
    ReplaceWorldHooks(&WorldHooks::step, {});
    ReplaceWorldHooks(&WorldHooks::diagnostics, {});
    self->alarm[0] = 1;
    DoAStep();
    // The collision stage belongs to the dispatcher and still runs.
    EXPECT_EQ(Log(), (std::vector<std::string>{"BeginStep 100001", "Alarm0 100001", "Step 100001", "collisions",
                                               "EndStep 100001", "Draw 100001"}));
    EXPECT_EQ(Step_Count(), 1);
}

// The names of the profiler's call tree under the root, depth first, each with its calls.
void StepOrder_TreeNames(int32_t node, std::vector<std::string>* out) {
    // Children form a linked list: firstChild leads to the first, nextSibling to the next, and a
    // negative index ends the list. A node is written before its own children, which gives the
    // depth-first order.
    for (int32_t child = g_Profiler.markers[static_cast<size_t>(node)].firstChild; child >= 0;
         child = g_Profiler.markers[static_cast<size_t>(child)].nextSibling) {
        const ProfilerMarkerRecord& record = g_Profiler.markers[static_cast<size_t>(child)];
        out->push_back(Profiler_MarkerName(record.key) + " x" + std::to_string(record.calls));
        StepOrder_TreeNames(child, out);
    }
}

TEST_F(StepOrder, ProfilerMarkersOpenAndCloseAroundTheirStagesOnlyWhileProfiling) {
    ReplaceWorldHooks(&WorldHooks::step, {});
    ReplaceWorldHooks(&WorldHooks::diagnostics, {});
    CProfiler::Init(nullptr, 0, false);
    DoAStep();
    // The single record is the root, node 0, from which the tree walks below start.
    EXPECT_EQ(g_Profiler.markers.size(), 1u) << "nothing is opened while the profiler is off";

    // The profiler is enabled before the frame begins, and the active flag is checked before any
    // stage runs, since markers would not be opened without it.
    Profiler_SetEnabled(true);
    CProfiler::BeginFrame();
    ASSERT_EQ(Profiler_Active, 1);
    // Two stages are called directly first, so the tree can be checked in a small form before a
    // full step adds to the same frame.
    HandleStep(0);
    HandleOther();
    std::vector<std::string> tree;
    StepOrder_TreeNames(0, &tree);
    EXPECT_EQ(tree, (std::vector<std::string>{"[HandleStep] x1", "[HandleOther] x1"}));
    DoAStep();
    CProfiler::EndFrame();
    tree.clear();
    StepOrder_TreeNames(0, &tree);
    // Every marker opened is closed, each stage under the root, in step order.
    EXPECT_TRUE(g_Profiler.stack.empty());
    std::vector<std::string> stages;
    for (const std::string& name : tree) {
        // A match at position 0 means the name starts with this text. Those markers are left out
        // so that the comparison covers the stages alone.
        if (name.rfind("[UpdateActiveLists]", 0) != 0) stages.push_back(name);
    }
    // Repeated calls under the same parent share one record and raise its count. HandleStep shows
    // 4: one direct call and three from the full step, which performs Begin Step, Step and End
    // Step. HandleOther shows 2, one from each.
    EXPECT_EQ(stages, (std::vector<std::string>{"[HandleStep] x4", "[HandleOther] x2", "[HandleAlarm] x1",
                                                "[HandleInstanceMovement] x1", "[HandleCollision] x1"}));
    CProfiler::Shutdown();
    // Index 26 is the last valid name; the index just past it and a negative one both give null
    // instead of reading outside the table.
    EXPECT_EQ(Step_ProfilerMarkerName(26), std::string("End_Frame"));
    EXPECT_EQ(Step_ProfilerMarkerName(27), nullptr);
    EXPECT_EQ(Step_ProfilerMarkerName(-1), nullptr);
}

} // namespace
