// The per-event object lists and the collision pairs derived from the handler lookup.
#include "support/Object_TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamefile::ObjectDef;
using gamefile::Writer;
using object_test::TableGame;

using Indices = std::vector<int32_t>;

// 0 obj_parent: Step 0, Alarm 3, Other 10, Trigger 0 (type 11), Draw, key press 200 (past 128)
// 1 obj_child (of 0): Create
// 2 obj_plain: Step 0, Step 17 (past 16), Keyboard 128, Pre-Create
// 3 absent
// 4 obj_grandchild (of 1): Draw
std::vector<ObjectDef> Objects() {
    return {
        {.name = "obj_parent",
         .events = {{3, 0, {1}}, {2, 3, {2}}, {7, 10, {3}}, {11, 0, {4}}, {8, 0, {5}}, {9, 200, {6}}}},
        {.name = "obj_child", .parent = 0, .events = {{0, 0, {7}}}},
        {.name = "obj_plain", .event_types = 15, .events = {{3, 0, {8}}, {3, 17, {9}}, {5, 128, {10}}, {14, 0, {11}}}},
        {.present = false},
        {.name = "obj_grandchild", .parent = 1, .events = {{8, 0, {12}}}},
    };
}

TEST(ObjectLists, EachEventListsEveryObjectThatHasOrInheritsAHandlerInIndexOrder) {
    TableGame game([](Writer& writer) { writer.Objects(Objects()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    ObjectLists_Build(false);
    struct Case {
        int type, sub;
        Indices objects;
    };
    const Case cases[] = {
        {3, 0, {0, 1, 2, 4}}, // inherited by the child and the grandchild
        {2, 3, {0, 1, 4}},    {7, 10, {0, 1, 4}}, {8, 0, {0, 1, 4}}, {0, 0, {1, 4}},
        {5, 128, {2}},        {14, 0, {2}},       {3, 17, {}}, // step subs stop at 16
        {11, 0, {}},                                           // triggers are never listed
        {9, 200, {}},                                          // key subs stop at 128
        {1, 0, {}},           {3, -1, {}},        {15, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "," + std::to_string(c.sub));
        EXPECT_EQ(ObjectLists_Get(c.type, c.sub), c.objects);
    }
}

TEST(ObjectLists, RebuildingFollowsAChangedHierarchy) {
    TableGame game([](Writer& writer) { writer.Objects(Objects()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    ObjectLists_Build(false);
    ASSERT_TRUE(Object_SetParent(1, -1));
    ObjectLists_Build(false);
    EXPECT_EQ(ObjectLists_Get(3, 0), (Indices{0, 2}));
    EXPECT_EQ(ObjectLists_Get(0, 0), (Indices{1, 4}));
}

TEST(ObjectLists, FreeingTwiceOrBeforeAnyBuildIsHarmlessAndABuildAfterItIsComplete) {
    ObjectLists_Free();
    TableGame game([](Writer& writer) { writer.Objects(Objects()); });
    ASSERT_TRUE(game.loaded) << game.Error();
    ObjectLists_Build(false);
    ObjectLists_Free();
    ObjectLists_Free();
    EXPECT_TRUE(ObjectLists_Get(3, 0).empty());
    ObjectLists_Build(false);
    EXPECT_EQ(ObjectLists_Get(3, 0), (Indices{0, 1, 2, 4}));
}

// 0 obj_player collides with 2 obj_bullet_parent; 1 obj_bullet descends from it; 3 obj_self
// collides with itself and 4 (no object); 5 obj_wall collides with the bullet and the player
// collides back with the wall.
std::vector<ObjectDef> Colliders(bool physics) {
    return {
        {.name = "obj_player", .physics = physics, .events = {{4, 2, {1}}, {4, 5, {2}}}},
        {.name = "obj_bullet", .parent = 2, .physics = physics},
        {.name = "obj_bullet_parent", .physics = physics},
        {.name = "obj_self", .physics = physics, .events = {{4, 3, {3}}, {4, 4, {4}}}},
        {.present = false},
        {.name = "obj_wall", .physics = physics, .events = {{4, 0, {5}}, {4, 1, {6}}}},
        {.name = "obj_quiet", .physics = physics},
    };
}

struct Pair {
    int32_t first, second;
    bool has_second;
    bool operator==(const Pair&) const = default;
};

std::vector<Pair> Pairs() {
    std::vector<Pair> pairs;
    for (const CollisionPair& pair : ObjectLists_CollisionPairs()) {
        EXPECT_EQ(pair.first, Object_Lookup(pair.first_index));
        EXPECT_TRUE(pair.enabled);
        pairs.push_back({pair.first_index, pair.second_index, pair.second != nullptr});
    }
    return pairs;
}

TEST(ObjectLists, CollisionPairsComeFromTheLookupAndAreHeldOnce) {
    TableGame game([](Writer& writer) { writer.Objects(Colliders(false)); });
    ASSERT_TRUE(game.loaded) << game.Error();
    ObjectLists_Build(false);
    const std::vector<Pair> expected = {
        {0, 1, true}, // the player's handler against the bullet's parent serves the bullet
        {0, 2, true},
        {0, 5, true},
        {3, 3, true},  // a pair with itself is held once
        {3, 4, false}, // an index without an object
        // {5, 0} is the pair {0, 5} again; {5, 1} is new.
        {5, 1, true},
    };
    EXPECT_EQ(Pairs(), expected);
    for (int32_t index = 0; index <= 6; ++index) {
        if (!Object_Exists(index)) continue;
        SCOPED_TRACE(index);
        const bool takes_part = index != 6;
        EXPECT_EQ((Object_Lookup(index)->flags & OBJECT_COLLISION_EVENTS) != 0, takes_part);
    }
    for (int sub = 0; sub < EVENT_SUB_COUNT; ++sub) EXPECT_TRUE(ObjectLists_Get(4, sub).empty());
}

TEST(ObjectLists, WithTheSpatialIndexOnlyTheFlagsAreSetUnlessEveryObjectUsesPhysics) {
    {
        TableGame game([](Writer& writer) { writer.Objects(Colliders(false)); });
        ASSERT_TRUE(game.loaded) << game.Error();
        ObjectLists_Build(true);
        EXPECT_TRUE(Pairs().empty());
        EXPECT_NE(Object_Lookup(1)->flags & OBJECT_COLLISION_EVENTS, 0u);
        EXPECT_EQ(Object_Lookup(6)->flags & OBJECT_COLLISION_EVENTS, 0u);
    }
    {
        TableGame game([](Writer& writer) { writer.Objects(Colliders(true)); });
        ASSERT_TRUE(game.loaded) << game.Error();
        ObjectLists_Build(true);
        EXPECT_EQ(Pairs().size(), 6u) << "a game of physics objects keeps its pairs";
    }
}

} // namespace
