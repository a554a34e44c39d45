// Event dispatch: the room-change filter, the depth limit, inherited handlers and the current
// event, destroy-once, collisions in list mode and timeline moments.
#include "world/Instance_TestObjects.h"

#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "support/Hooks_Edit.h"
#include "world/Timeline_Table.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs event dispatch on small worlds: the tests add object types whose handlers write to a log,
// spawn instances, start events directly or through HandleCollision and Timeline_PerformMoment,
// and compare the log with the expected order. Dispatch works from program-wide state such as the
// pending room, the current event and the error reporter, so a test must not leave its settings
// behind. The fixture undoes the reporter, pending room, timeline lookup and collision hooks; the
// persistence and abort flags and the script tables are reset by the test that sets them.
// Callbacks passed as plain function pointers cannot capture, hence the file-level logs.
std::vector<std::string> s_errors;
void CollectError(const char* message) {
    s_errors.emplace_back(message);
}

class EventDispatch : public InstanceWorld {
protected:
    ErrorReporter savedReporter = nullptr;
    void SetUp() override {
        InstanceWorld::SetUp();
        // The log outlives a test, so reports left from an earlier one would upset the exact
        // counts checked here.
        s_errors.clear();
        savedReporter = Error_SetReporter(&CollectError);
    }
    // Undoes the fixture's and the tests' global settings before the base class takes the world
    // down. A pending room left set would make later tests' events vanish in the filter.
    void TearDown() override {
        Error_SetReporter(savedReporter);
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Event_SetTimelineLookup(nullptr);
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions, {nullptr, nullptr, nullptr});
        InstanceWorld::TearDown();
    }
};

// Sends the same nine event types under six flag settings. A pending change lets only 12 through;
// a persistent instance or room adds 0, 1, 2, 7 and 14, while 3, 5 and 8 stay blocked. An error
// abort removes 12, so abort and pending together leave nothing.
TEST_F(EventDispatch, RoomChangeFilter) {
    int32_t obj = objects.AddObject("obj");
    const int32_t types[] = {0, 1, 2, 3, 5, 7, 8, 12, 14};
    std::vector<int32_t> ran;
    // The handlers outlive this loop, so each captures its type by value; a reference would dangle
    // once the pass ends.
    for (int32_t type : types)
        objects.AddHandler(obj, type, 0, [&ran, type](CInstance*, CInstance*) { ran.push_back(type); });
    CInstance* i = Spawn(obj);

    struct Case {
        const char* name;
        bool pending, instancePersistent, roomPersistent, errorAbort;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"no change pending: everything", false, false, false, false, {0, 1, 2, 3, 5, 7, 8, 12, 14}},
        {"pending, nothing persistent: only Clean Up", true, false, false, false, {12}},
        {"pending, persistent instance", true, true, false, false, {0, 1, 2, 7, 12, 14}},
        {"pending, persistent room", true, false, true, false, {0, 1, 2, 7, 12, 14}},
        {"error abort skips Clean Up", false, false, false, true, {0, 1, 2, 3, 5, 7, 8, 14}},
        {"error abort while pending", true, false, false, true, {}},
    };
    for (const Case& c : cases) {
        ran.clear();
        Event_SetNewRoom(c.pending ? 3 : EVENT_NO_NEW_ROOM);
        // Every flag is written in every pass, since the value from the case before would
        // otherwise carry over.
        i->persistent = c.instancePersistent ? 1 : 0;
        Event_SetRoomPersistent(c.roomPersistent);
        Event_SetErrorAbort(c.errorAbort);
        for (int32_t type : types) Event_Perform(i, i, type, 0);
        EXPECT_EQ(ran, c.expected) << c.name;
    }
    // TearDown does not reset these two flags, and the walk below also needs them off.
    Event_SetErrorAbort(false);
    Event_SetRoomPersistent(false);

    // The walk over all instances does nothing while a change is pending.
    ran.clear();
    Event_SetNewRoom(2);
    Event_PerformAll(0, 0);
    EXPECT_TRUE(ran.empty());
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);
    Event_PerformAll(0, 0);
    // One instance exists, so a single 0 shows that the walk reached it once.
    EXPECT_EQ(ran, std::vector<int32_t>{0});
}

// The handler performs its own event without a condition, so the depth limit alone ends the
// recursion. The refused call must give one report, not one per level as the calls unwind.
TEST_F(EventDispatch, RecursionStopsAtDepth33WithTheReport) {
    int32_t obj = objects.AddObject("obj_loop");
    int runs = 0;
    int32_t deepest = 0;
    objects.AddHandler(obj, 7, 10, [&](CInstance* self, CInstance* other) {
        ++runs;
        deepest = std::max(deepest, Event_DispatchDepth());
        Event_Perform(self, other, 7, 10);
    });
    CInstance* i = Spawn(obj);
    Event_Perform(i, i, 7, 10);
    EXPECT_EQ(runs, EVENT_DISPATCH_DEPTH_LIMIT);
    EXPECT_EQ(deepest, 32);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0],
              "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    // The count must return to 0 after the refusal, or later dispatches would start with part of
    // the limit used up.
    EXPECT_EQ(Event_DispatchDepth(), 0);
}

TEST_F(EventDispatch, InvalidEventArgumentsAreReported) {
    int32_t obj = objects.AddObject("obj");
    CInstance* i = Spawn(obj);
    struct Case {
        int32_t type, sub;
    };
    // Type 15 lies just past the accepted types, -1 just before them, and the last case has a good
    // type with a negative number. The log is cleared per case, so each must report exactly once.
    for (Case c : {Case{15, 0}, Case{-1, 0}, Case{3, -1}}) {
        s_errors.clear();
        PerformEvent(i, i, obj, c.type, c.sub);
        EXPECT_EQ(s_errors, std::vector<std::string>{"Invalid event argument"}) << c.type << "," << c.sub;
    }
    // No object record: no handler and no report.
    s_errors.clear();
    // Only object 0 was added, so 42 has no record; the next call has no self. Both are quiet
    // no-ops, unlike the bad arguments above.
    PerformEvent(i, i, 42, 3, 0);
    Event_Perform(nullptr, i, 3, 0);
    EXPECT_TRUE(s_errors.empty());
}

// Objects get indices in the order added: base 0, middle 1, leaf 2. The leaf has no handler, so
// the search climbs to middle and the event object reads 1, never the leaf's 2. The inherited call
// switches it to 0 for base, and it must be 1 again when middle goes on.
TEST_F(EventDispatch, InheritedHandlersRunWithTheAncestorAsEventObject) {
    int32_t base = objects.AddObject("obj_base");
    int32_t middle = objects.AddObject("obj_middle", base);
    int32_t leaf = objects.AddObject("obj_leaf", middle);
    std::vector<std::string> seen;
    auto record = [&](const char* who) {
        CurrentEvent e = Event_Current();
        seen.push_back(std::string(who) + " " + std::to_string(e.type) + "/" + std::to_string(e.number) + " object " +
                       std::to_string(e.object));
    };
    objects.AddHandler(base, 3, 1, [&](CInstance*, CInstance*) { record("base"); });
    objects.AddHandler(middle, 3, 1, [&](CInstance* self, CInstance* other) {
        record("middle");
        Event_PerformInherited(self, other);
        record("middle again");
    });
    CInstance* i = Spawn(leaf);
    // A recognisable outer event, so that the checks at the end can tell a restored current event
    // from a cleared one.
    Event_SetCurrent({8, 0, 77});
    Event_Perform(i, i, 3, 1);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"middle 3/1 object 1", "base 3/1 object 0", "middle again 3/1 object 1"}));
    CurrentEvent after = Event_Current();
    EXPECT_EQ(after.type, 8);
    EXPECT_EQ(after.object, 77);
    // The error context follows the current event's object, so it has to be restored along with
    // it.
    EXPECT_EQ(g_ErrorContext.objectIndex, 77);
}

// The handler destroys its own instance again while Destroy is still running. That inner call must
// neither start a second Destroy event nor count, so the log holds one "destroy", then one "clean
// up", and the counter stops at 1.
TEST_F(EventDispatch, DestroyedTwiceGetsOneDestroyEvent) {
    int32_t obj = objects.AddObject("obj");
    std::vector<std::string> ran;
    objects.AddHandler(obj, 1, 0, [&](CInstance* self, CInstance*) {
        ran.push_back("destroy");
        Event_DestroyInstance(self); // destroying itself from its own Destroy event
    });
    objects.AddHandler(obj, 12, 0, [&](CInstance*, CInstance*) { ran.push_back("clean up"); });
    CInstance* i = Spawn(obj);
    Instance_SetDestroyCounter(0);
    EXPECT_TRUE(Event_DestroyInstance(i));
    EXPECT_FALSE(Event_DestroyInstance(i));
    // Whatever Find gives for a destroyed id, the call has to return false.
    EXPECT_FALSE(Event_DestroyInstance(CInstance::Find(i->id)));
    EXPECT_EQ(ran, (std::vector<std::string>{"destroy", "clean up"}));
    // The instance is marked but its memory still stands, which is why it can be read after being
    // destroyed.
    EXPECT_EQ(i->marked, 1);
    EXPECT_EQ(Instance_DestroyCounter(), 1);
}

// Collision pairs of the list mode: (player, wall-parent) and (bullet, bullet).
struct PairTable {
    // Static because the hooks take plain function pointers with no object to carry the list; each
    // collision test fills it before installing them.
    static std::vector<std::pair<int32_t, int32_t>> pairs;
    static int32_t Count() { return static_cast<int32_t>(pairs.size()); }
    static bool At(int32_t index, int32_t* first, int32_t* second, bool* enabled) {
        if (index < 0 || index >= Count()) return false;
        *first = pairs[static_cast<size_t>(index)].first;
        *second = pairs[static_cast<size_t>(index)].second;
        *enabled = true;
        return true;
    }
    // Axis-aligned 10x10 boxes at the instances' positions.
    static bool Overlap(CInstance* a, CInstance* b) {
        // The comparison is strict: boxes exactly 10 apart touch without overlapping.
        return std::fabs(a->x - b->x) < 10.0f && std::fabs(a->y - b->y) < 10.0f;
    }
};
std::vector<std::pair<int32_t, int32_t>> PairTable::pairs;

// The pair names the wall (2), but the handler is registered against its parent (1), so it is
// found only by climbing the other object's parents. The log shows 2 because other is still the
// wall itself.
TEST_F(EventDispatch, CollisionHandlerAgainstTheOthersParentAndSolidPutBack) {
    int32_t player = objects.AddObject("obj_player");
    int32_t solidBase = objects.AddObject("obj_solid");
    int32_t wall = objects.AddObject("obj_wall", solidBase);
    objects.objects[static_cast<size_t>(wall)].settings.solid = true;
    std::vector<std::string> ran;
    objects.AddHandler(player, 4, solidBase, [&](CInstance* self, CInstance* other) {
        ran.push_back("player hits " + std::to_string(other->object_index) + " at " +
                      std::to_string(static_cast<int>(self->x)));
    });
    CInstance* p = Spawn(player, 0.0f, 0.0f);
    CInstance* w = Spawn(wall, 12.0f, 0.0f);
    // The place a solid collision puts the player back to. At 0 the wall is 12 away and clear; at
    // 5 it is 7 away and overlaps.
    p->xprevious = 0.0f;
    p->SetPosition(5.0f, 0.0f); // moved into the wall
    // Drives the step after the event: 0 + 5 = 5 overlaps the wall again, so the player ends at 0.
    p->SetHSpeed(5.0f);

    PairTable::pairs = {{player, wall}};
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions,
                      {&PairTable::Count, &PairTable::At, &PairTable::Overlap});
    HandleCollision();
    // Put back before the event, moved again after it, and put back again because the
    // re-stepped position still overlaps.
    EXPECT_EQ(ran, std::vector<std::string>{"player hits 2 at 0"});
    EXPECT_EQ(p->x, 0.0f);
    EXPECT_EQ(w->x, 12.0f);
    EXPECT_EQ(Event_CollisionPairsHandled(), 1);
}

// Two live bullets 3 apart meet twice, once from each side, and each meeting runs the handler for
// both: 0-1 and 1-0, then 1-0 and 0-1. That makes four events but two handled pairs.
TEST_F(EventDispatch, SameObjectPairsMeetOnceInEachOrder) {
    int32_t bullet = objects.AddObject("obj_bullet");
    std::vector<std::string> ran;
    objects.AddHandler(bullet, 4, bullet, [&](CInstance* self, CInstance* other) {
        ran.push_back(std::to_string(self->id - INSTANCE_ID_FIRST) + "-" +
                      std::to_string(other->id - INSTANCE_ID_FIRST));
    });
    Spawn(bullet, 0.0f, 0.0f);
    Spawn(bullet, 3.0f, 0.0f);
    CInstance* gone = Spawn(bullet, 6.0f, 0.0f);
    // At 6 it would overlap both others, so its absence from the log is due to the mark alone.
    gone->marked = 1;
    PairTable::pairs = {{bullet, bullet}};
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions,
                      {&PairTable::Count, &PairTable::At, &PairTable::Overlap});
    HandleCollision();
    EXPECT_EQ(ran, (std::vector<std::string>{"0-1", "1-0", "1-0", "0-1"}));
    EXPECT_EQ(Event_CollisionPairsHandled(), 2);
}

CTimeLine* s_timeline = nullptr;
// Knows index 4 only; any other index yields null, which stands for a missing timeline.
CTimeLine* LookupTimeline(int32_t index) {
    return index == 4 ? s_timeline : nullptr;
}

std::vector<std::string> s_scriptRuns;
RValue& MomentScript(CInstance*, CInstance*, RValue& result, int argc, RValue**) {
    CurrentEvent e = Event_Current();
    s_scriptRuns.push_back("script argc " + std::to_string(argc) + " event " + std::to_string(e.type) + "/" +
                           std::to_string(e.number) + " object " + std::to_string(e.object));
    return result;
}
const CompiledCodeEntry kMomentCode[] = {{"vtl_Script_scr_moment", nullptr, &MomentScript}};

// A moment runs as event type 100000 with the moment's time as number and the timeline's index as
// object: time 5 in timeline 4 gives 100000/5 object 4. Code and script moments share this form.
TEST_F(EventDispatch, TimelineMomentsRunEventsAndScripts) {
    int32_t obj = objects.AddObject("obj");
    std::vector<std::string> ran;
    int32_t code = objects.AddCode([&](CInstance*, CInstance*) {
        CurrentEvent e = Event_Current();
        ran.push_back("event " + std::to_string(e.type) + "/" + std::to_string(e.number) + " object " +
                      std::to_string(e.object));
    });
    CTimeLine timeline;
    timeline.moments.resize(2);
    timeline.moments[0].time = 5;
    timeline.moments[0].event.SetCode(code);
    timeline.moments[1].time = 9; // no code: performs nothing
    // Appended after the two resized moments, so it is reached as index 2; its time 12 becomes the
    // event number.
    timeline.AddScript(12, 0);
    s_timeline = &timeline;
    Event_SetTimelineLookup(&LookupTimeline);

    Code_SetCompiledTable(kMomentCode, 1);
    ScriptRecord scripts[] = {{"scr_moment", 0}};
    ASSERT_TRUE(Script_LoadRecords(scripts, 1));
    ASSERT_TRUE(Script_Prepare());
    s_scriptRuns.clear();

    CInstance* i = Spawn(obj);
    // Gives the final check a known event to find restored after the moments have run.
    Event_SetCurrent({3, 0, obj});
    Timeline_PerformMoment(i, i, 4, 0);
    Timeline_PerformMoment(i, i, 4, 1); // no entry
    Timeline_PerformMoment(i, i, 4, 2); // the script
    Timeline_PerformMoment(i, i, 4, 7); // no such moment
    Timeline_PerformMoment(i, i, 5, 0); // no such timeline
    Event_SetNewRoom(1);
    Timeline_PerformMoment(i, i, 4, 0); // a room change is pending
    Event_SetNewRoom(EVENT_NO_NEW_ROOM);

    EXPECT_EQ(ran, std::vector<std::string>{"event 100000/5 object 4"});
    EXPECT_EQ(s_scriptRuns, std::vector<std::string>{"script argc 0 event 100000/12 object 4"});
    EXPECT_EQ(Event_Current().type, 3);
    Script_Free();
    Code_SetCompiledTable(nullptr, 0);
    // The timeline is a local of this test, so the pointer must not outlive it.
    s_timeline = nullptr;
}

} // namespace
