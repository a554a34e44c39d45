// Objects built from the object chunk: parents, handler lookup through the parent chain (and
// through the other object's ancestors for collisions), refused parent loops, names, run-time
// objects and instance lists.
#include "support/Object_TestSupport.h"

#include "core/Error_Runtime.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamefile::EventDef;
using gamefile::ObjectDef;
using gamefile::Writer;
using object_test::TableGame;

// Index: name, parent, handlers (type, sub, code id).
//   0 obj_base:    none          Create -> 1, Step 0 -> 2, Other 4 -> 3
//   1 obj_middle:  obj_base      Step 0 -> 4
//   2 obj_leaf:    obj_middle    (none of its own)
//   3 (absent)
//   4 obj_orphan:  -100          Draw -> 5
//   5 obj_far:     100000        (none)
//   6 obj_minus:   -1            (none)
//   7 obj_absent_parent: 3 (an index with no object)
std::vector<ObjectDef> Hierarchy() {
    // An object's index is its place in this list, and the parents and expected values in the
    // tests count on it. An entry with present = false still takes its index, so inserting or
    // removing one shifts every object after it.
    return {
        {.name = "obj_base", .events = {{0, 0, {1}}, {3, 0, {2}}, {7, 4, {3}}}},
        {.name = "obj_middle", .parent = 0, .events = {{3, 0, {4}}}},
        {.name = "obj_leaf", .parent = 1},
        {.present = false},
        {.name = "obj_orphan", .parent = -100, .events = {{8, 0, {5}}}},
        {.name = "obj_far", .parent = 100000},
        {.name = "obj_minus", .parent = -1},
        {.name = "obj_absent_parent", .parent = 3},
    };
}

TEST(ObjectEvents, InheritedHandlersAreFoundThroughTheParentChain) {
    TableGame game([](Writer& writer) { writer.Objects(Hierarchy()); });
    // This has to be a fatal check: the lines below use the looked-up objects, which a failed load
    // would not have provided.
    ASSERT_TRUE(game.loaded) << game.Error();
    struct Case {
        int32_t object;
        int type, sub;
        int32_t code; // -1: no handler
    };
    // Each row is object, type, sub, expected code. Row {2, 3, 0, 4}: obj_leaf has no handler of
    // its own, obj_middle has Step 0 with code 4, and the search ends there without reaching code
    // 2 in obj_base. Row {2, 7, 4, 3} passes obj_middle, which lacks the event, and ends at
    // obj_base.
    const Case cases[] = {
        {0, 0, 0, 1},  {0, 3, 0, 2},  {1, 3, 0, 4},  // own handlers win over the parent's
        {1, 0, 0, 1},  {2, 0, 0, 1},  {2, 3, 0, 4},  // inherited from the nearest ancestor
        {2, 7, 4, 3},  {2, 3, 1, -1}, {2, 8, 0, -1}, // two levels up; nothing anywhere
        {4, 8, 0, 5},  {4, 0, 0, -1}, {5, 0, 0, -1}, // no parent: nothing inherited
        {6, 0, 0, -1}, {7, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.object) + ": " + std::to_string(c.type) + "," + std::to_string(c.sub));
        const CObject* object = Object_Lookup(c.object);
        ASSERT_NE(object, nullptr);
        const CEvent* handler = object->FindEvent(c.type, c.sub);
        // A missing handler is mapped to -1, so found and not found go through the same comparison
        // with the table.
        EXPECT_EQ(handler != nullptr ? handler->CodeIndex() : -1, c.code);
        EXPECT_EQ(object->HasEvent(c.type, c.sub), c.code >= 0);
        // GetEvent sees only the object's own handlers.
        const CEvent* own = object->GetEvent(c.type, c.sub);
        // Null is a valid answer here, since an inherited handler is not the object's own. When
        // there is an own one, comparing pointers shows that FindEvent chose it before any
        // ancestor's.
        if (own != nullptr) {
            EXPECT_EQ(own, handler);
        }
    }
}

TEST(ObjectEvents, ParentIndicesOutsideTheTableGiveNoParent) {
    TableGame game([](Writer& writer) { writer.Objects(Hierarchy()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    // Four different ways to have no parent: -100, 100000 (past the table), -1, and 3, which lies
    // inside the table but holds no object.
    for (int32_t index : {4, 5, 6, 7}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Object_ParentOf(Object_Lookup(index)), nullptr);
        // The parent field is checked beside Object_ParentOf because both give the parent and have
        // to agree.
        EXPECT_EQ(Object_Lookup(index)->parent, nullptr);
    }
    // The same table also holds a valid chain, 2 to 1 to 0, so the null results above cannot come
    // from parents failing to resolve altogether.
    EXPECT_EQ(Object_Lookup(2)->parent, Object_Lookup(1));
    EXPECT_TRUE(Object_Lookup(2)->HasAncestor(0));
    EXPECT_TRUE(Object_Lookup(2)->HasAncestor(1));
    EXPECT_FALSE(Object_Lookup(2)->HasAncestor(2)) << "an object is not its own ancestor";
    EXPECT_FALSE(Object_Lookup(0)->HasAncestor(1));
}

TEST(ObjectEvents, RecordFieldsReachTheObject) {
    TableGame game([](Writer& writer) {
        writer.Objects({{.name = "obj_wall",
                         .sprite = 7,
                         .visible = false,
                         .solid = true,
                         .persistent = true,
                         .depth = -20,
                         .mask = 3,
                         .physics = true,
                         .friction = 0.5f}});
    });
    ASSERT_TRUE(game.loaded) << game.Error();
    const CObject* wall = Object_Lookup(0);
    ASSERT_NE(wall, nullptr);
    // Equality covers the whole flag word, so an extra bit fails as well as a missing one.
    // OBJECT_COLLISIONS is expected although the record above sets no field for it.
    EXPECT_EQ(wall->flags, OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_COLLISIONS);
    EXPECT_EQ(wall->sprite, 7);
    EXPECT_EQ(wall->depth, -20);
    EXPECT_EQ(wall->mask, 3);
    EXPECT_TRUE(wall->uses_physics);
    EXPECT_FLOAT_EQ(wall->friction, 0.5f);
    // The record names no parent, and that has to arrive as OBJECT_NO_PARENT rather than as index
    // 0, which is a real object.
    EXPECT_EQ(wall->parent_index, OBJECT_NO_PARENT);
}

TEST(ObjectEvents, ASecondRecordOfTheSameSubEventRefillsTheSameHandler) {
    // Both records are for type 3, sub 2. They are read in order, so code 9 replaces code 5 in one
    // slot.
    TableGame game([](Writer& writer) { writer.Objects({{.name = "obj", .events = {{3, 2, {5}}, {3, 2, {9}}}}}); });
    ASSERT_TRUE(game.loaded) << game.Error();
    const CObject* object = Object_Lookup(0);
    // The count is the number of slots, not of handlers: holding sub 2 takes slots 0, 1 and 2,
    // though only the last is filled.
    EXPECT_EQ(object->EventCount(3), 3) << "the step table grew to hold sub 2";
    ASSERT_NE(object->FindEvent(3, 2), nullptr);
    EXPECT_EQ(object->FindEvent(3, 2)->CodeIndex(), 9);
    EXPECT_EQ(object->FindEvent(3, 0), nullptr) << "slots below the sub stay empty";
}

TEST(ObjectEvents, WithoutCodeInTheGameHandlersCountAsAbsent) {
    // The last argument is the number of code entries in the game, here none, so code id 1 has
    // nothing to refer to. The load still succeeds, unlike with a bad id in a game that has code.
    TableGame game([](Writer& writer) { writer.Objects({{.name = "obj", .events = {{0, 0, {1}}}}}); }, 0);
    ASSERT_TRUE(game.loaded) << game.Error();
    // The slot was created from the record; it is the lookup that treats its handler as absent.
    // EventCount therefore cannot tell whether an event will run.
    EXPECT_EQ(Object_Lookup(0)->EventCount(0), 1);
    EXPECT_EQ(Object_Lookup(0)->FindEvent(0, 0), nullptr);
    EXPECT_FALSE(Object_Lookup(0)->HasEvent(0, 0));
}

TEST(ObjectEvents, AHandlerNamingAMissingCodeEntryFailsTheLoad) {
    // With 16 code entries the valid ids are 0 to 15, so 16 is the first one out of range.
    TableGame game([](Writer& writer) { writer.Objects({{.name = "obj_bad", .events = {{3, 0, {16}}}}}); }, 16);
    EXPECT_FALSE(game.loaded);
    EXPECT_EQ(game.Error(), "OBJT chunk: object 0 (obj_bad): event 3,0 names code entry 16, which does not exist");
}

TEST(ObjectEvents, ParentLoopsInTheFileAreRefused) {
    struct Case {
        const char* what;
        std::vector<ObjectDef> objects;
        const char* error;
    };
    // The error names the lowest-indexed object that is itself on the loop. In the last case the
    // chain runs 0, 1, 2, 1: object 0 only leads into the loop, so object 1 is reported.
    const Case cases[] = {
        {"itself",
         {{.name = "obj_self", .parent = 0}},
         "OBJT chunk: object 0 (obj_self): its parent chain loops back on itself"},
        {"two objects",
         {{.name = "obj_a", .parent = 1}, {.name = "obj_b", .parent = 0}},
         "OBJT chunk: object 0 (obj_a): its parent chain loops back on itself"},
        {"a loop above a sound child",
         {{.name = "obj_child", .parent = 1}, {.name = "obj_b", .parent = 2}, {.name = "obj_c", .parent = 1}},
         "OBJT chunk: object 1 (obj_b): its parent chain loops back on itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableGame game([&c](Writer& writer) { writer.Objects(c.objects); });
        EXPECT_FALSE(game.loaded);
        EXPECT_EQ(game.Error(), c.error);
    }
}

TEST(ObjectEvents, SetParentRefusesALoopAndKeepsTheOldParent) {
    TableGame game([](Writer& writer) { writer.Objects(Hierarchy()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    // Accepting this would close the ring 0, 2, 1, 0.
    EXPECT_FALSE(Object_SetParent(0, 2)) << "the leaf descends from the base";
    EXPECT_FALSE(Object_SetParent(1, 1));
    EXPECT_FALSE(Object_SetParent(3, 0)) << "no object at 3";
    // A refused call must leave the object as it was: 0 still has no parent and 1 still has parent
    // 0.
    EXPECT_EQ(Object_Lookup(0)->parent_index, OBJECT_NO_PARENT);
    EXPECT_EQ(Object_Lookup(1)->parent_index, 0);
    // The chain becomes 4, 2, 1, 0, which is where the Create handler with code 1 comes from.
    ASSERT_TRUE(Object_SetParent(4, 2));
    EXPECT_EQ(Object_Lookup(4)->FindEvent(0, 0)->CodeIndex(), 1) << "inherits through its new parent";
    // A parent of -1 is accepted and detaches the object. Object 4 still has 2 as its parent, but
    // the chain now ends there, so it loses what it inherited from 0 without being changed itself.
    ASSERT_TRUE(Object_SetParent(2, -1));
    EXPECT_EQ(Object_Lookup(4)->FindEvent(0, 0), nullptr);
}

TEST(ObjectEvents, LongChainsResolveAndAForcedLoopEndsEveryWalk) {
    std::vector<ObjectDef> chain;
    constexpr int kDepth = 300;
    for (int i = 0; i < kDepth; ++i) {
        // Each object's parent is the one before it, so the last, 299, reaches the root after 299
        // steps. Only the root gets a handler, which makes the lookup walk the full length.
        chain.push_back({.name = "obj_" + std::to_string(i), .parent = i == 0 ? -100 : i - 1});
    }
    chain[0].events = {{3, 0, {7}}};
    TableGame game([&chain](Writer& writer) { writer.Objects(chain); });
    ASSERT_TRUE(game.loaded) << game.Error();
    CObject* leaf = Object_Lookup(kDepth - 1);
    ASSERT_NE(leaf->FindEvent(3, 0), nullptr);
    EXPECT_EQ(leaf->FindEvent(3, 0)->CodeIndex(), 7);
    EXPECT_TRUE(leaf->HasAncestor(0));

    // A loop made behind the table's back: every walk still ends.
    Object_Lookup(0)->parent_index = kDepth - 1;
    // Writing parent_index directly skips the loop check of Object_SetParent and turns the chain
    // into a ring of 300. No object in it handles this event, so the search cannot end on a match
    // and has to stop by itself.
    EXPECT_EQ(leaf->FindEvent(7, 4), nullptr);
    EXPECT_FALSE(leaf->HasEvent(7, 4));
    // Index 305 is not in the ring, so this walk has no match to end on either.
    EXPECT_FALSE(leaf->HasAncestor(kDepth + 5));
    EXPECT_EQ(leaf->FindEvent(4, 0), nullptr);
    // The address of a local int serves as the instance's identity; no CInstance is constructed,
    // so the lists may use the pointer but not what it points to.
    int instance = 0;
    leaf->AddInstance(reinterpret_cast<CInstance*>(&instance));
    // In a ring the leaf is its own ancestor, so a repeated entry is tolerated, but not one for
    // every step of a long walk. A single RemoveInstance must then clear whatever was added.
    EXPECT_LE(Object_Lookup(0)->InstancesWithDescendants().size(), 2u);
    leaf->RemoveInstance(reinterpret_cast<CInstance*>(&instance));
    EXPECT_TRUE(Object_Lookup(0)->InstancesWithDescendants().empty());
    // Opens the ring again, so that the game is torn down with a chain that ends.
    Object_Lookup(0)->parent_index = -1;
}

// For collisions (type 4) the sub-event is the other object's index. The lookup can therefore
// climb two chains: that of the object asked and that of the other object.
TEST(ObjectEvents, CollisionHandlersAgainstAnAncestorServeItsDescendants) {
    // 0 obj_player collides with 1 obj_bullet_parent; 2 obj_bullet descends from it; 3 obj_ghost
    // descends from the player; 4 obj_wall has its own handler against the bullet itself.
    TableGame game([](Writer& writer) {
        writer.Objects({{.name = "obj_player", .events = {{4, 1, {6}}}},
                        {.name = "obj_bullet_parent"},
                        {.name = "obj_bullet", .parent = 1},
                        {.name = "obj_ghost", .parent = 0},
                        {.name = "obj_wall", .events = {{4, 2, {8}}, {4, 1, {9}}}}});
    });
    ASSERT_TRUE(game.loaded) << game.Error();
    struct Case {
        int32_t object, other, code;
    };
    // Case {3, 2, 6}: obj_ghost has no handlers, so its parent obj_player is used; that has none
    // against 2, but has one against 2's parent 1, giving code 6. Case {4, 2, 8}: the exact match
    // wins over code 9 for the ancestor. Case {2, 0, -1}: a handler held by the other object does
    // not count.
    for (Case c : {Case{0, 1, 6}, Case{0, 2, 6}, Case{3, 2, 6}, Case{4, 2, 8}, Case{4, 1, 9}, Case{2, 0, -1},
                   Case{0, 3, -1}, Case{0, 99, -1}}) {
        SCOPED_TRACE(std::to_string(c.object) + " with " + std::to_string(c.other));
        const CEvent* handler = Object_Lookup(c.object)->FindEvent(4, c.other);
        EXPECT_EQ(handler != nullptr ? handler->CodeIndex() : -1, c.code);
    }
    // FindEvent returns code 6 for this same pair, so HasEvent cannot stand in for it when the
    // event is a collision.
    EXPECT_FALSE(Object_Lookup(0)->HasEvent(4, 2)) << "no collision fallback in HasEvent";
}

TEST(ObjectEvents, InvalidEventArgumentsAreReported) {
    TableGame game([](Writer& writer) { writer.Objects({{.name = "obj", .events = {{0, 0, {1}}}}}); });
    ASSERT_TRUE(game.loaded) << game.Error();
    // Static, so that the lambda below can use it without a capture. It outlives the test body,
    // hence the clear before use.
    static std::vector<std::string> s_reports;
    s_reports.clear();
    ErrorReporter saved = Error_SetReporter([](const char* message) { s_reports.emplace_back(message); });
    const CObject* object = Object_Lookup(0);
    EXPECT_EQ(object->GetEvent(15, 0), nullptr);
    EXPECT_EQ(object->GetEvent(0, -1), nullptr);
    EXPECT_EQ(object->FindEvent(15, 0), nullptr);
    // A valid call among the invalid ones, which must add no report: the three bad calls account
    // for exactly three messages.
    EXPECT_NE(object->GetEvent(0, 0), nullptr);
    Error_SetReporter(saved);
    EXPECT_EQ(s_reports, std::vector<std::string>(3, "Invalid event argument"));
}

// One call seen by the test's runner. The defaulted comparison lets whole lists be compared, with
// the instances matched by address.
struct RunCall {
    int32_t code;
    CInstance* self;
    CInstance* other;
    bool operator==(const RunCall&) const = default;
};
// At namespace scope so that the runner, a lambda without captures, can append to it.
std::vector<RunCall> g_runs;

TEST(ObjectEvents, AHandlerRunsItsCodeEntryThroughTheInstalledRunner) {
    TableGame game([](Writer& writer) {
        writer.Objects({{.name = "obj", .events = {{3, 0, {4}}}}, {.name = "obj_kid", .parent = 0}});
    });
    ASSERT_TRUE(game.loaded) << game.Error();
    int storage[2];
    CInstance* self = reinterpret_cast<CInstance*>(&storage[0]);
    CInstance* other = reinterpret_cast<CInstance*>(&storage[1]);
    // Looked up on obj_kid, which only inherits the handler, so the run below also covers
    // inherited code.
    const CEvent* handler = Object_Lookup(1)->FindEvent(3, 0);
    ASSERT_NE(handler, nullptr);
    // This relies on no runner being left installed by earlier code, which is also why the saved
    // one is put back below.
    EXPECT_FALSE(handler->Execute(self, other)) << "no runner installed";
    g_runs.clear();
    EventCodeRunner saved = World_Hooks().events.codeRunner;
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner,
                      [](int32_t code, CInstance* s, CInstance* o) {
                          g_runs.push_back({code, s, o});
                          return true;
                      });
    EXPECT_TRUE(handler->Execute(self, other));
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, saved);
    // Exactly one entry: the handler passed its code id with self and other in that order, and ran
    // once.
    EXPECT_EQ(g_runs, (std::vector<RunCall>{{4, self, other}}));
}

TEST(ObjectEvents, NamesRunTimeObjectsAndDeletion) {
    TableGame game([](Writer& writer) { writer.Objects(Hierarchy()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    // The count is the size of the table, so the absent object at index 3 is included.
    EXPECT_EQ(Object_Count(), 8);
    EXPECT_STREQ(Object_Name(1), "obj_middle");
    EXPECT_STREQ(Object_Name(3), "<undefined>");
    EXPECT_STREQ(Object_Name(-1), "<undefined>");
    EXPECT_STREQ(Object_Name(500), "<undefined>");
    EXPECT_EQ(Object_Find("obj_leaf"), 2);
    // Names are matched with regard to case.
    EXPECT_EQ(Object_Find("OBJ_LEAF"), -1);
    EXPECT_EQ(Object_Find("obj_missing"), -1);
    EXPECT_FALSE(Object_Exists(3));

    // The new object goes at the end of the table, at index 8, and its default name carries that
    // index. The gap at 3 is not filled.
    const int32_t added = Object_Add();
    EXPECT_EQ(added, 8);
    EXPECT_STREQ(Object_Name(added), "__newobject8");
    EXPECT_EQ(Object_Lookup(added)->flags, OBJECT_DEFAULT_FLAGS);
    EXPECT_EQ(Object_Lookup(added)->FindEvent(0, 0), nullptr);

    // Object 2 inherited Create from 0 by way of 1. Deleting 1 does not join 2 to its grandparent;
    // 2 is left without a parent.
    EXPECT_TRUE(Object_Delete(1));
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_EQ(Object_Lookup(2)->FindEvent(0, 0), nullptr) << "the chain stops at the deleted parent";
    EXPECT_EQ(Object_Lookup(2)->parent, nullptr);
    EXPECT_EQ(Object_Add(), 9) << "indices are never reused";
}

TEST(ObjectEvents, InstanceListsFollowTheAncestors) {
    TableGame game([](Writer& writer) { writer.Objects(Hierarchy()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    int storage[3];
    CInstance* a = reinterpret_cast<CInstance*>(&storage[0]);
    CInstance* b = reinterpret_cast<CInstance*>(&storage[1]);
    CInstance* c = reinterpret_cast<CInstance*>(&storage[2]);
    Object_Lookup(2)->AddInstance(a);
    Object_Lookup(1)->AddInstance(b);
    Object_Lookup(4)->AddInstance(c);
    // Instances holds only the object's own, while InstancesWithDescendants adds those of every
    // object below it.
    EXPECT_EQ(Object_Lookup(2)->Instances(), (ObjectInstanceList{a}));
    EXPECT_EQ(Object_Lookup(1)->Instances(), (ObjectInstanceList{b}));
    // The order is that of adding, not own instances first: a was added to the child before b was
    // added here.
    EXPECT_EQ(Object_Lookup(1)->InstancesWithDescendants(), (ObjectInstanceList{a, b}));
    EXPECT_EQ(Object_Lookup(0)->InstancesWithDescendants(), (ObjectInstanceList{a, b}));
    EXPECT_TRUE(Object_Lookup(0)->Instances().empty());
    // Removal is asked of the object that holds the instance and also takes it out of the
    // ancestors' lists.
    Object_Lookup(2)->RemoveInstance(a);
    EXPECT_EQ(Object_Lookup(0)->InstancesWithDescendants(), (ObjectInstanceList{b}));
    EXPECT_TRUE(Object_Lookup(2)->InstancesWithDescendants().empty());
    Object_ClearInstanceLists();
    EXPECT_TRUE(Object_Lookup(1)->InstancesWithDescendants().empty());
    EXPECT_TRUE(Object_Lookup(4)->Instances().empty());
}

// The lists of an object's instances with its descendants' follow the parent chain as it changes:
// a new parent takes the instances of the object and its descendants from the old ancestors, and a
// deleted parent takes them from its own ancestors, so that no ancestor keeps an instance its chain
// no longer leads to.
TEST(ObjectEvents, AChangedOrBrokenParentChainTakesItsInstancesAlong) {
    TableGame game([](Writer& writer) { writer.Objects(Hierarchy()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    int storage[2];
    CInstance* leaf = reinterpret_cast<CInstance*>(&storage[0]);
    CInstance* middle = reinterpret_cast<CInstance*>(&storage[1]);
    Object_Lookup(2)->AddInstance(leaf);
    Object_Lookup(1)->AddInstance(middle);
    const auto withDescendants = [](int32_t index) { return Object_Lookup(index)->InstancesWithDescendants(); };

    ASSERT_TRUE(Object_SetParent(2, 4)); // obj_leaf under obj_orphan
    EXPECT_EQ(withDescendants(0), (ObjectInstanceList{middle}));
    EXPECT_EQ(withDescendants(1), (ObjectInstanceList{middle}));
    EXPECT_EQ(withDescendants(4), (ObjectInstanceList{leaf}));
    ASSERT_TRUE(Object_SetParent(2, 1)); // and back under obj_middle
    // The instance that moved away and back now comes last, although it was added first: rejoining
    // a chain appends to the ancestors' lists.
    EXPECT_EQ(withDescendants(0), (ObjectInstanceList{middle, leaf}));
    EXPECT_EQ(withDescendants(1), (ObjectInstanceList{middle, leaf}));
    EXPECT_TRUE(withDescendants(4).empty());

    ASSERT_TRUE(Object_Delete(1)); // the chain from obj_leaf now ends at it
    // Both instances leave obj_base: middle because its own object is gone, leaf because its chain
    // led through that object.
    EXPECT_TRUE(withDescendants(0).empty());
    EXPECT_EQ(withDescendants(2), (ObjectInstanceList{leaf}));
    // Removal must still work on an object whose parent has been deleted.
    Object_Lookup(2)->RemoveInstance(leaf);
    EXPECT_TRUE(withDescendants(2).empty());
}

TEST(ObjectEvents, PrepareLogsEveryObjectInIndexOrder) {
    TableGame game([](Writer& writer) { writer.Objects({{.name = "obj_a"}, {.present = false}, {.name = "obj_c"}}); });
    ASSERT_TRUE(game.loaded) << game.Error();
    // Drops whatever loading wrote, so the comparison below sees only the output of
    // Object_Prepare.
    game.console.startup.text.clear();
    EXPECT_TRUE(Object_Prepare());
    // The heading counts table entries, 3 with the absent one, while only existing objects get a
    // line, each under its own index.
    EXPECT_EQ(game.console.startup.text, "Preparing 3 objects:\n\tObjects 0: obj_a\n\tObjects 2: obj_c\n");
}

} // namespace
