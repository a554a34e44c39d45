// A writer-built game for the step's tests: one room (640 x 480, speed 60) holding instance 100001 of an
// object whose handlers log what ran ("<name> <id>", asynchronous events with their async_load),
// started through Run_Start with a fake clock. Tests then call DoAStep or a single stage.
#pragma once

#include "support/Object_TestSupport.h"
#include "support/Test_Clock.h"

#include <gtest/gtest.h>

#include "support/Hooks_Edit.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace step_test {

// Provides the common ground of the step tests: a small game whose events run no real code but
// write to a log. Each value here is the code id of one event and also its index in the name
// table. FillGame attaches the ids to the object's events, the dispatcher hands them to LogEvent,
// and LogEvent writes the name and then runs the action a test may have stored for that id. The
// fixture installs LogEvent before it starts the game and restores the former runner afterwards.
enum Code : int32_t {
    kBeginStep,
    kStep,
    kEndStep,
    kAlarm0,
    kDraw,
    kAnimationEnd,
    kOutsideView0,
    kBoundaryView0,
    kOutsideView1,
    kAsync62,
    kAsync63,
    kAsync68,
    kAsync72,
    kMoment0,
    kMoment1,
    kMoment2,
    kMoment3,
    kMoment4,
    kOutsideRoom,
    kIntersectBoundary,
    kCodeCount
};
// The names must stand in the same order as the enum values, since the code is used directly as
// the index. A missing string at the end would leave a null pointer that LogEvent could not turn
// into a string.
inline const char* const kCodeNames[kCodeCount] = {
    "BeginStep",     "Step",         "EndStep", "Alarm0",  "Draw",        "AnimationEnd",     "OutsideView0",
    "BoundaryView0", "OutsideView1", "Async62", "Async63", "Async68",     "Async72",          "Moment0",
    "Moment1",       "Moment2",      "Moment3", "Moment4", "OutsideRoom", "IntersectBoundary"};

// Being static inside an inline function, the log is one object for all the test sources that
// include this header, and it outlives each test, so SetUp clears it.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
inline std::map<int32_t, std::function<void(CInstance*)>>& Actions() {
    static std::map<int32_t, std::function<void(CInstance*)>> actions;
    return actions;
}

inline bool LogEvent(int32_t code, CInstance* self, CInstance*) {
    // Ids outside the table are reported as not handled, before they can be used as an index.
    if (code < 0 || code >= kCodeCount) return false;
    std::string line = std::string(kCodeNames[code]) + " " + std::to_string(self->id);
    // The range test relies on the four asynchronous codes being neighbours in the enum. The map
    // is read while the event runs, because it is reset afterwards.
    if (code >= kAsync62 && code <= kAsync72) line += " map " + std::to_string(Variable_InstanceState().async_load);
    Log().push_back(line);
    auto action = Actions().find(code);
    // The action runs after the line is logged, so anything it causes to be logged follows its own
    // event.
    if (action != Actions().end()) action->second(self);
    return true;
}

inline gamefile::EventDef Ev(int type, int sub, int32_t code) {
    return {.type = type, .sub = sub, .code_ids = {code}};
}

inline void FillGame(gamefile::Writer& writer) {
    gamefile::ObjectDef object{.name = "obj_step"};
    // The moment codes are not attached here; timelines carry them instead.
    object.events = {Ev(3, 1, kBeginStep),     Ev(3, 0, kStep),           Ev(3, 2, kEndStep),
                     Ev(2, 0, kAlarm0),        Ev(8, 0, kDraw),           Ev(7, 7, kAnimationEnd),
                     Ev(7, 40, kOutsideView0), Ev(7, 50, kBoundaryView0), Ev(7, 41, kOutsideView1),
                     Ev(7, 62, kAsync62),      Ev(7, 63, kAsync63),       Ev(7, 68, kAsync68),
                     Ev(7, 72, kAsync72),      Ev(7, 0, kOutsideRoom),    Ev(7, 1, kIntersectBoundary)};
    writer.Objects({object});
    gamefile::RoomDef room{.name = "room_step", .speed = 60};
    room.instances = {{.x = 10, .y = 10, .object = 0, .id = 100001}};
    writer.Rooms({room});
}

class StepGame : public ::testing::Test {
protected:
    StepGame()
        : game(FillGame, 24, gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0}}) {}

    void SetUp() override {
        ASSERT_TRUE(game.loaded) << game.Error();
        Log().clear();
        Actions().clear();
        // Kept so that TearDown can put the former runner back after the game is reset.
        saved_runner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, LogEvent);
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Start();
        self = CInstance::Find(100001);
        ASSERT_NE(self, nullptr);
        // Starting the game may already perform events; clearing again lets a test's log begin
        // with its own first step.
        Log().clear();
    }
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        // The lookup leads to tables owned by the tests, so it is removed and cannot be followed
        // after they finish.
        Event_SetTimelineLookup(nullptr);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, saved_runner);
        Actions().clear();
    }

    object_test::TableGame game;
    TestClock clock{1000000};
    EventCodeRunner saved_runner = nullptr;
    CInstance* self = nullptr;
};

} // namespace step_test
