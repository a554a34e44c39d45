// Dispatch and instance filing over the real object table: settings and instance lists of
// CObject, inherited handlers with the ancestor as event object, and collision handlers
// written against the other object's parent.
#include "world/Event_Dispatch.h"

#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "support/Hooks_Edit.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> s_runs;

void DispatchObjectsTest_Record(const std::string& who, CInstance* self, CInstance* other) {
    CurrentEvent e = Event_Current();
    s_runs.push_back(who + " self " + std::to_string(self->id) + " other " + std::to_string(other->id) + " event " +
                     std::to_string(e.type) + "/" + std::to_string(e.number) + " object " + std::to_string(e.object) +
                     " depth " + std::to_string(Event_DispatchDepth()));
}

// Compiled event functions a finder hands out for codes 11 and 14.
void DispatchObjectsTest_Function11(CInstance* self, CInstance* other) {
    DispatchObjectsTest_Record("function 11", self, other);
}
void DispatchObjectsTest_Function14(CInstance* self, CInstance* other) {
    DispatchObjectsTest_Record("function 14", self, other);
    g_ErrorState.errorOccurred = true;
}
int s_dispatchObjectsFinds = 0;
CompiledEvent DispatchObjectsTest_Find(int32_t code) {
    ++s_dispatchObjectsFinds;
    if (code == 11) return &DispatchObjectsTest_Function11;
    if (code == 14) return &DispatchObjectsTest_Function14;
    return nullptr;
}
bool DispatchObjectsTest_OtherRunner(int32_t code, CInstance* self, CInstance* other) {
    DispatchObjectsTest_Record("other runner " + std::to_string(code), self, other);
    return true;
}

bool RecordRun(int32_t code, CInstance* self, CInstance* other) {
    CurrentEvent e = Event_Current();
    s_runs.push_back("code " + std::to_string(code) + " self " + std::to_string(self->id) + " other " +
                     std::to_string(other->id) + " event " + std::to_string(e.type) + "/" + std::to_string(e.number) +
                     " object " + std::to_string(e.object));
    return true;
}

class DispatchOverObjects : public ::testing::Test {
protected:
    EventCodeRunner savedRunner = nullptr;
    EventFunctionFinder savedFinder = nullptr;
    EventCodeRunner savedFinderRunner = nullptr;
    InstanceList active;
    InstanceList deactivated;
    int32_t base = -1, wall = -1, player = -1;

    void SetUp() override {
        Instance_ResetGlobals();
        Instance_SetObjects(nullptr); // the object table
        Instance_SetSlotCount(4);
        Instance_SetRoomLists(&active, &deactivated);
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Object_Init();
        base = Object_Add();
        wall = Object_Add();
        player = Object_Add();
        ASSERT_TRUE(Object_SetParent(wall, base));
        CObject* w = Object_Lookup(wall);
        w->depth = 20;
        w->flags = OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_COLLISIONS;
        w->mask = 3;
        Object_Lookup(base)->AddEvent(EVENT_STEP, 0)->SetCode(11);
        Object_Lookup(player)->AddEvent(EVENT_COLLISION, base)->SetCode(12);
        savedRunner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, &RecordRun);
        savedFinder = World_Hooks().events.functionFinder;
        savedFinderRunner = World_Hooks().events.functionRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionFinder, nullptr);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionRunner, nullptr);
        s_runs.clear();
    }
    void TearDown() override {
        while (active.first != nullptr) active.RemoveAndDelete(active.first);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, savedRunner);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionFinder, savedFinder);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionRunner, savedFinderRunner);
        Object_Free();
        Instance_ResetGlobals();
        Instance_SetSlotCount(0);
    }
    CInstance* Spawn(int32_t object, int32_t id) {
        auto* i = new CInstance(0.0f, 0.0f, id, object, true);
        active.InsertByDepth(i);
        return i;
    }
};

TEST_F(DispatchOverObjects, InstancesTakeSettingsAndJoinTheObjectsLists) {
    CInstance* w = Spawn(wall, 100000);
    EXPECT_EQ(w->object, Object_Lookup(wall));
    EXPECT_EQ(w->depth, 20.0f);
    EXPECT_EQ(w->solid, 1);
    EXPECT_EQ(w->visible, 1);
    EXPECT_EQ(w->persistent, 0);
    EXPECT_EQ(w->mask_index, 3);
    EXPECT_EQ(Object_Lookup(wall)->Instances(), ObjectInstanceList{w});
    EXPECT_EQ(Object_Lookup(base)->InstancesWithDescendants(), ObjectInstanceList{w});
    w->ChangeObject(player);
    Instance_ApplyPendingLists();
    EXPECT_TRUE(Object_Lookup(wall)->Instances().empty());
    EXPECT_EQ(Object_Lookup(player)->Instances(), ObjectInstanceList{w});
}

TEST_F(DispatchOverObjects, InheritedAndParentCollisionHandlers) {
    CInstance* w = Spawn(wall, 100000);
    CInstance* p = Spawn(player, 100001);
    Event_Perform(w, w, EVENT_STEP, 0);
    Event_Perform(p, p, EVENT_STEP, 0); // no handler anywhere in its chain
    Event_Perform(p, w, EVENT_COLLISION, wall);
    Event_Perform(w, p, EVENT_COLLISION, player); // the wall has none against the player
    EXPECT_EQ(s_runs, (std::vector<std::string>{"code 11 self 100000 other 100000 event 3/0 object 0",
                                                "code 12 self 100001 other 100000 event 4/1 object 2"}));
}

// Handlers are remembered per object: every change of the handlers or of the hierarchy after a
// dispatch must show in the next one.
TEST_F(DispatchOverObjects, LaterHandlerAndParentChangesShowInTheNextDispatch) {
    CInstance* w = Spawn(wall, 100000);
    CInstance* p = Spawn(player, 100001);
    auto stepOf = [&](CInstance* instance) {
        s_runs.clear();
        Event_Perform(instance, instance, EVENT_STEP, 0);
        return s_runs.empty() ? std::string("none") : s_runs.front();
    };
    EXPECT_EQ(stepOf(w), "code 11 self 100000 other 100000 event 3/0 object 0");
    Object_Lookup(wall)->AddEvent(EVENT_STEP, 0)->SetCode(13);
    EXPECT_EQ(stepOf(w), "code 13 self 100000 other 100000 event 3/0 object 1");
    Object_Lookup(wall)->GetEvent(EVENT_STEP, 0)->SetCode(14);
    EXPECT_EQ(stepOf(w), "code 14 self 100000 other 100000 event 3/0 object 1");
    Object_Lookup(wall)->ClearEvents();
    EXPECT_EQ(stepOf(w), "code 11 self 100000 other 100000 event 3/0 object 0");
    EXPECT_TRUE(Object_Lookup(wall)->HasEvent(EVENT_STEP, 0));
    ASSERT_TRUE(Object_SetParent(wall, -1));
    EXPECT_EQ(stepOf(w), "none");
    EXPECT_FALSE(Object_Lookup(wall)->HasEvent(EVENT_STEP, 0));
    EXPECT_EQ(stepOf(p), "none");
    ASSERT_TRUE(Object_SetParent(player, base));
    EXPECT_EQ(stepOf(p), "code 11 self 100001 other 100001 event 3/0 object 0");
    Object_Lookup(base)->GetEvent(EVENT_STEP, 0)->Clear();
    EXPECT_EQ(stepOf(p), "none");
    // The player's collision handler against the base no longer serves the wall, now parentless.
    s_runs.clear();
    Event_Perform(p, w, EVENT_COLLISION, wall);
    EXPECT_TRUE(s_runs.empty());
    ASSERT_TRUE(Object_SetParent(wall, base));
    Event_Perform(p, w, EVENT_COLLISION, wall);
    EXPECT_EQ(s_runs, (std::vector<std::string>{"code 12 self 100001 other 100000 event 4/1 object 2"}));
}

// A compiled function found for a handler's code runs in place of the runner it was found for,
// as the current event and within the depth count, and the runner serves whatever has none.
TEST_F(DispatchOverObjects, FoundEventFunctionsRunInPlaceOfTheirRunner) {
    CInstance* w = Spawn(wall, 100000);
    CInstance* p = Spawn(player, 100001);
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionFinder, &DispatchObjectsTest_Find);
    auto perform = [&](CInstance* self, CInstance* other, int32_t type, int32_t sub) {
        s_runs.clear();
        Event_Perform(self, other, type, sub);
        return s_runs;
    };
    using Runs = std::vector<std::string>;
    const std::string byFunction = "function 11 self 100000 other 100000 event 3/0 object 0 depth 1";
    const std::string byRunner = "code 11 self 100000 other 100000 event 3/0 object 0";

    // The finder belongs to another runner: the installed runner runs everything.
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionRunner, &DispatchObjectsTest_OtherRunner);
    EXPECT_EQ(perform(w, w, EVENT_STEP, 0), Runs{byRunner});
    // It belongs to the installed runner: the found function runs, found once for a run of
    // dispatches; code 12 has no function and goes to the runner.
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionRunner, &RecordRun);
    Object_EventsChanged();
    s_dispatchObjectsFinds = 0;
    EXPECT_EQ(perform(w, w, EVENT_STEP, 0), Runs{byFunction});
    EXPECT_EQ(perform(w, w, EVENT_STEP, 0), Runs{byFunction});
    EXPECT_EQ(s_dispatchObjectsFinds, 1);
    EXPECT_EQ(perform(p, w, EVENT_COLLISION, wall), Runs{"code 12 self 100001 other 100000 event 4/1 object 2"});
    EXPECT_EQ(Event_DispatchDepth(), 0);
    // A new handler code is found again; a function flagging an error leaves the flag to the caller.
    Object_Lookup(base)->GetEvent(EVENT_STEP, 0)->SetCode(14);
    g_ErrorState.errorOccurred = false;
    EXPECT_EQ(perform(w, w, EVENT_STEP, 0), Runs{"function 14 self 100000 other 100000 event 3/0 object 0 depth 1"});
    EXPECT_TRUE(g_ErrorState.errorOccurred);
    g_ErrorState.errorOccurred = false;
    // Execution off: the kept function does not run.
    Code_SetExecution(false);
    EXPECT_EQ(perform(w, w, EVENT_STEP, 0), Runs{});
    Code_SetExecution(true);
    // Another runner installed after the function was kept: that runner runs the code.
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, &DispatchObjectsTest_OtherRunner);
    EXPECT_EQ(perform(w, w, EVENT_STEP, 0),
              Runs{"other runner 14 self 100000 other 100000 event 3/0 object 0 depth 1"});
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, &RecordRun);
    // No finder: the runner again, once the answers are retired.
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionFinder, nullptr);
    Object_EventsChanged();
    EXPECT_EQ(perform(w, w, EVENT_STEP, 0), Runs{"code 14 self 100000 other 100000 event 3/0 object 0"});
}

// The walks' way in must do what Event_Perform does for the instance as self and other, in
// every state the dispatcher may be in, the first time and when the answer is kept.
TEST_F(DispatchOverObjects, PerformingOwnEventsAgreesWithEventPerform) {
    CInstance* w = Spawn(wall, 100000);
    CInstance* p = Spawn(player, 100001);
    Object_Lookup(base)->AddEvent(EVENT_TYPE_CLEAN_UP, 0)->SetCode(14);
    Object_Lookup(player)->AddEvent(EVENT_CREATE, 0)->SetCode(12);
    struct Case {
        const char* what;
        bool finder;      // functions are found for codes 11 and 14
        bool otherRunner; // the finder belongs to another runner
        bool roomChange;  // a room change is pending
        bool persistent;  // the instance is persistent
        bool errorAbort;
    };
    const Case cases[] = {
        {"found functions", true, false, false, false, false},
        {"no finder", false, false, false, false, false},
        {"finder of another runner", true, true, false, false, false},
        {"room change pending", true, false, true, false, false},
        {"room change pending, persistent instance", true, false, true, true, false},
        {"error abort", true, false, false, false, true},
    };
    const struct {
        int32_t type, sub;
    } events[] = {{EVENT_STEP, 0}, {EVENT_STEP, 1}, {EVENT_CREATE, 0}, {EVENT_TYPE_CLEAN_UP, 0}, {EVENT_OTHER, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionFinder,
                          c.finder ? &DispatchObjectsTest_Find : nullptr);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionRunner,
                          c.otherRunner ? &DispatchObjectsTest_OtherRunner : &RecordRun);
        Object_EventsChanged();
        Event_SetNewRoom(c.roomChange ? 2 : EVENT_NO_NEW_ROOM);
        Event_SetErrorAbort(c.errorAbort);
        for (CInstance* instance : {w, p}) {
            instance->persistent = c.persistent ? 1 : 0;
            for (const auto& e : events) {
                for (int pass = 0; pass < 2; ++pass) {
                    s_runs.clear();
                    Event_Perform(instance, instance, e.type, e.sub);
                    const std::vector<std::string> expected = s_runs;
                    s_runs.clear();
                    Event_PerformOwn(instance, e.type, e.sub);
                    EXPECT_EQ(s_runs, expected) << "instance " << instance->id << " event " << e.type << "/" << e.sub;
                }
            }
        }
    }
    // An instance whose object changed during the stage answers as its new object, not from the
    // answer kept for the old one: the player has no step handler, so nothing runs.
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionFinder, &DispatchObjectsTest_Find);
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::functionRunner, &RecordRun);
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    Event_SetErrorAbort(false);
    s_runs.clear();
    Event_PerformOwn(w, EVENT_STEP, 0);
    w->ChangeObject(player);
    Event_PerformOwn(w, EVENT_STEP, 0);
    EXPECT_EQ(s_runs, std::vector<std::string>{"function 11 self 100000 other 100000 event 3/0 object 0 depth 1"});
    Instance_ApplyPendingLists();
}

TEST_F(DispatchOverObjects, AnyHandlerFollowsTheHandlersOfEveryObject) {
    EXPECT_TRUE(Object_AnyHandler(EVENT_STEP, 0));
    EXPECT_FALSE(Object_AnyHandler(EVENT_STEP, 1));
    EXPECT_FALSE(Object_AnyHandler(EVENT_TYPE_COUNT, 0));
    CEvent* added = Object_Lookup(player)->AddEvent(EVENT_STEP, 1);
    EXPECT_FALSE(Object_AnyHandler(EVENT_STEP, 1)); // a handler without code is none
    added->SetCode(15);
    EXPECT_TRUE(Object_AnyHandler(EVENT_STEP, 1));
    ASSERT_TRUE(Object_Delete(player));
    EXPECT_FALSE(Object_AnyHandler(EVENT_STEP, 1));
    const int32_t late = Object_Add();
    Object_Lookup(late)->AddEvent(EVENT_STEP, 1)->SetCode(16);
    EXPECT_TRUE(Object_AnyHandler(EVENT_STEP, 1));
}

} // namespace
