// Instance boxes and tests through CInstance, and the collision tree kept in step with the
// room's instances as they move, deactivate and are destroyed.
#include "Collision_TestWorld.h"

namespace {

using CollisionInstance = CollisionWorld;

// Places instances in a room and compares their boxes and shape tests with values worked out by
// hand or taken from the body tests. The later tests switch tree mode on and check that the tree
// holds the right entries after creation, movement, deactivation, copying and removal. Moves reach
// the tree through a refresh list that a query empties first, while removal works from marked
// instances and a destroy counter.
TEST_F(CollisionInstance, BoxFollowsMaskOriginScaleAndAngle) {
    // With its origin at (8, 8), a 16-pixel sprite placed at 100 covers 92 to 107; both ends
    // belong to the box.
    int32_t square = AddSprite(16, 16, 8, 8);
    int32_t wide = AddSprite(32, 16, 0, 0);
    int32_t plain = table.Add(square);
    int32_t masked = table.Add(square, 0, wide); // drawn with the square, tested with the wide mask
    CRunningRoom* room = NewRoom();
    struct Case {
        const char* name;
        int32_t object;
        float xscale, angle;
        Sprite_Rect box;
    };
    // Mirroring about a central origin changes nothing. The wide mask has its origin in its
    // corner, so it covers 100 to 131 across; turned by 90 degrees, its 32 pixels run upwards
    // instead, from 99 to 68.
    const Case cases[] = {
        {"sprite", plain, 1, 0, {92, 92, 107, 107}},
        {"sprite mirrored", plain, -1, 0, {92, 92, 107, 107}},
        {"mask", masked, 1, 0, {100, 100, 131, 115}},
        {"mask turned", masked, 1, 90, {100, 68, 115, 99}},
    };
    for (const Case& c : cases) {
        CInstance* i = room->CreateInstance(100, 100, c.object);
        i->SetImageXScale(c.xscale);
        i->SetImageAngle(c.angle);
        EXPECT_EQ(Collision_Box(i), c.box) << c.name;
        // Asking for the box computes it and clears the flag that marks it as outdated.
        EXPECT_EQ(i->bbox_dirty, 0) << c.name;
    }
}

TEST_F(CollisionInstance, InstanceWithoutSpriteOrMask) {
    int32_t nothing = table.Add(-1);
    CRunningRoom* room = NewRoom();
    CInstance* i = room->CreateInstance(40.8f, 12.2f, nothing);
    // The position is truncated, not rounded (40.8 gives 40), and the box is a single pixel.
    EXPECT_EQ(Collision_Box(i), (Sprite_Rect{40, 12, 40, 12}));
    // The box alone does not make a hit: a point on that very pixel still misses, as there is no
    // shape to test.
    EXPECT_FALSE(Collision_Point(i, 40, 12, false));
    EXPECT_FALSE(Collision_Point(i, 40.5f, 12.5f, true));
}

TEST_F(CollisionInstance, InstancePairsWithPreciseMasks) {
    int32_t half = AddSprite(16, 16, 8, 8, true);
    int32_t object = table.Add(half);
    CRunningRoom* room = NewRoom();
    CInstance* a = room->CreateInstance(100, 100, object);
    CInstance* b = room->CreateInstance(112, 100, object); // solid halves 92..99 and 104..111
    // The boxes 92..107 and 104..119 share four columns, but the solid halves do not meet. Precise
    // testing therefore misses where box testing hits.
    EXPECT_FALSE(Collision_Instance(a, b, true));
    EXPECT_TRUE(Collision_Instance(a, b, false));
    b->SetPosition(105, 100); // solid 97..104
    // The solid parts now share columns 97 to 99.
    EXPECT_TRUE(Collision_Instance(a, b, true));
    EXPECT_TRUE(Collision_Instance(b, a, true));
    // An instance does not collide with itself, though its box overlaps fully.
    EXPECT_FALSE(Collision_Instance(a, a, false));
    // Once marked, an instance no longer collides, even where the boxes overlap.
    b->marked = 1;
    EXPECT_FALSE(Collision_Instance(a, b, false));
    // Every shape through the instance, precise.
    EXPECT_TRUE(Collision_Point(a, 95, 100, true));
    // Column 104 is inside the box but in the empty half of the mask.
    EXPECT_FALSE(Collision_Point(a, 104, 100, true));
    EXPECT_FALSE(Collision_Rectangle(a, 102, 90, 106, 110, true));
    EXPECT_TRUE(Collision_Ellipse(a, 60, 60, 110, 110, true));
    EXPECT_FALSE(Collision_Line(a, 102, 90, 106, 110, true));
    // The same line that missed with precise testing now hits, because the box is enough.
    EXPECT_TRUE(Collision_Line(a, 102, 90, 106, 110, false));
}

// The instance's shape tests look at its box before the rest of its body: every answer must be the
// body test's own, for shapes beside, across and on the edges of the box, with their corners in
// either order, moved instances (a box still to compute) included.
TEST_F(CollisionInstance, ShapeTestsThroughTheInstanceGiveTheBodyTestsAnswers) {
    const int32_t objects[] = {table.Add(AddSprite(16, 16, 8, 8)), table.Add(AddSprite(16, 16, 8, 8, true)),
                               table.Add(-1)};
    CRunningRoom* room = NewRoom();
    // Values sit beside, on and just around the box's limits, 92 and 107, with fractions to catch
    // rounding differences between the two paths.
    const float edges[] = {80.0f, 91.5f, 92.0f, 99.6f, 100.0f, 107.0f, 107.5f, 108.0f, 120.0f};
    int32_t hits = 0, misses = 0;
    for (int32_t object : objects) {
        CInstance* i = room->CreateInstance(100, 100, object);
        for (float a : edges) {
            for (float b : edges) {
                for (bool precise : {false, true}) {
                    i->SetPosition(100.25f, 100); // the box is made again at the next test
                    i->SetPosition(100, 100);
                    const Collision_Body body = Collision_BodyOf(i);
                    // The move away and back is repeated after the body is taken, so the
                    // instance's own test starts from an outdated box whatever Collision_BodyOf
                    // did to it.
                    i->SetPosition(100.25f, 100);
                    i->SetPosition(100, 100);
                    // Uneven shifts make the vertical range differ from the horizontal one, so
                    // shapes also miss in one direction only.
                    const float y1 = a - 6.0f, y2 = b + 3.0f;
                    const bool ellipse = Collision_BodyEllipse(body, a, y1, b, y2, precise);
                    EXPECT_EQ(Collision_Ellipse(i, a, y1, b, y2, precise), ellipse) << object << " " << a << " " << b;
                    i->SetPosition(100, 100);
                    // The corners are passed in the opposite order to the ellipse's, for both
                    // calls alike.
                    EXPECT_EQ(Collision_Rectangle(i, b, y2, a, y1, precise),
                              Collision_BodyRectangle(body, b, y2, a, y1, precise))
                        << object << " " << a << " " << b;
                    i->SetPosition(100, 100);
                    EXPECT_EQ(Collision_Line(i, a, y2, b, y1, precise), Collision_BodyLine(body, a, y2, b, y1, precise))
                        << object << " " << a << " " << b;
                    (ellipse ? hits : misses) += 1;
                }
            }
        }
    }
    // Three objects, 81 edge pairs and two modes give 486 ellipse answers; if nearly all were the
    // same, agreement would prove little.
    EXPECT_GT(hits, 20); // the table reaches both answers
    EXPECT_GT(misses, 20);
}

TEST_F(CollisionInstance, TreeModeTruncatesBoxesUnlessTheRoundingFlagIsSet) {
    int32_t dot = AddSprite(1, 1, 0, 0);
    int32_t object = table.Add(dot);
    CRunningRoom* room = NewRoom();
    struct Case {
        bool tree, rounding;
        int32_t left;
    };
    for (Case c : {Case{false, false, 101}, Case{true, false, 100}, Case{true, true, 101}}) {
        // Set before the instance is made, so its box is computed under this mode: 100.7 becomes
        // 101 when rounded and 100 when truncated.
        Collision_SetTreeMode(c.tree, c.rounding);
        CInstance* i = room->CreateInstance(100.7f, 0, object);
        EXPECT_EQ(Collision_Box(i).left, c.left) << c.tree << c.rounding;
    }
}

// --- the tree ---------------------------------------------------------------------------------

class CollisionTree : public CollisionWorld {
protected:
    // Tree mode is switched on before the room exists, so instances are filed from the first one
    // on.
    void SetUp() override {
        CollisionWorld::SetUp();
        Collision_SetTreeMode(true, false);
        object = table.Add(AddSprite(8, 8, 0, 0));
        room = NewRoom();
        Room_SetCurrent(room);
    }
    // Returning true keeps the search going, so all matches are gathered.
    static bool Collect(CInstance* i, void* ctx) {
        static_cast<std::set<int32_t>*>(ctx)->insert(i->id);
        return true;
    }
    // Results are a set of ids, which hides an instance filed twice; tests that care about
    // duplicates also check TreeEntryCount.
    std::set<int32_t> At(const Sprite_Rect& box) {
        std::set<int32_t> ids;
        Collision_QueryTree(box, Collect, &ids);
        return ids;
    }
    // Builds the expected ids from the room's own active list, leaving out marked and deactivated
    // instances, to compare with what the tree holds.
    std::set<int32_t> Live() {
        std::set<int32_t> ids;
        for (CInstance* i = room->active.first; i != nullptr; i = i->next)
            if (!i->marked && !i->deactivated) ids.insert(i->id);
        return ids;
    }
    int32_t object = 0;
    CRunningRoom* room = nullptr;
};

TEST_F(CollisionTree, CreatedInstancesAreFiledUnderTheirBoxes) {
    std::vector<CInstance*> made;
    for (int k = 0; k < 40; ++k) made.push_back(room->CreateInstance(static_cast<float>(k * 20), 50, object));
    EXPECT_EQ(TreeIds(), Live());
    EXPECT_EQ(TreeEntryCount(), 40);
    // Instance k covers 20k to 20k + 7 across and 50 to 57 down, so number 10 spans 200 to 207.
    EXPECT_EQ(At(Sprite_Rect{200, 50, 200, 50}), (std::set<int32_t>{made[10]->id}));
    EXPECT_EQ(At(Sprite_Rect{207, 57, 212, 60}), (std::set<int32_t>{made[10]->id})); // touching corner
    // The gap between numbers 10 and 11 runs from 208 to 219, so even a tall query there finds
    // nothing.
    EXPECT_TRUE(At(Sprite_Rect{208, 0, 211, 100}).empty());
    EXPECT_EQ(Collision_ListLength(Collision_TestList()), 40);
}

TEST_F(CollisionTree, ObjectsWithoutCollisionsAreNotFiled) {
    // Same sprite as the ordinary object, so the collisions flag is the only difference that can
    // keep it out.
    int32_t ghost = table.Add(table.objects[static_cast<size_t>(object)].settings.sprite);
    table.objects[static_cast<size_t>(ghost)].collisions = false;
    CInstance* a = room->CreateInstance(0, 0, object);
    room->CreateInstance(0, 0, ghost);
    EXPECT_EQ(TreeIds(), (std::set<int32_t>{a->id}));
}

TEST_F(CollisionTree, MovedInstancesAreRefreshedBeforeTheNextQuery) {
    CInstance* a = room->CreateInstance(0, 0, object);
    CInstance* b = room->CreateInstance(100, 0, object);
    CInstance* c = room->CreateInstance(200, 0, object);
    // Empties the refresh list, so that the count below covers just the moves made here.
    Collision_FlushMoved();
    a->SetPosition(500, 500);
    Collision_MarkMoved(a);
    b->SetPosition(510, 500);
    Collision_MarkMoved(b);
    Collision_MarkMoved(a); // filed again: moves to the front, listed once
    ASSERT_EQ(Collision_ListLength(Collision_RefreshList()), 2);
    // The list head holds no instance itself; the first entry is head->next, and the latest marked
    // instance comes first.
    EXPECT_EQ(Collision_RefreshList()->next->instance, a);
    EXPECT_EQ(Collision_RefreshList()->next->next->instance, b);
    // The query refreshes the listed instances before it searches. That is why both are found at
    // their new places and the list is empty afterwards.
    EXPECT_EQ(At(Sprite_Rect{495, 495, 520, 505}), (std::set<int32_t>{a->id, b->id}));
    EXPECT_EQ(Collision_ListLength(Collision_RefreshList()), 0);
    EXPECT_TRUE(At(Sprite_Rect{0, 0, 150, 10}).empty());
    EXPECT_EQ(At(Sprite_Rect{0, 0, 250, 10}), (std::set<int32_t>{c->id}));
    EXPECT_EQ(TreeEntryCount(), 3);
}

TEST_F(CollisionTree, ManyMovesKeepExactlyOneEntryPerInstance) {
    std::vector<CInstance*> made;
    for (int k = 0; k < 100; ++k)
        made.push_back(room->CreateInstance(static_cast<float>(k * 3), static_cast<float>(k * 7 % 50), object));
    for (int step = 0; step < 20; ++step) {
        for (size_t k = 0; k < made.size(); ++k) {
            CInstance* i = made[k];
            // Each step shifts an instance by -4 to 4 across and 3 down, so the closely packed
            // boxes keep crossing one another.
            i->SetPosition(i->x + static_cast<float>((k * 13 + step) % 9) - 4.0f, i->y + 3.0f);
            Collision_MarkMoved(i);
        }
        // Queries come at every third step only, so between them an instance is marked several
        // times before it is refreshed.
        if (step % 3 == 0) At(Sprite_Rect{0, 0, 0, 0}); // a query flushes
    }
    // The last query is in step 18, so the moves of step 19 are still waiting here.
    Collision_FlushMoved();
    // A stale entry left at an old place would push this above 100, which the searches by id below
    // would not show.
    EXPECT_EQ(TreeEntryCount(), 100);
    for (CInstance* i : made) EXPECT_EQ(At(Collision_Box(i)).count(i->id), 1u) << i->id;
}

TEST_F(CollisionTree, DeactivatedInstancesStayFiledButAreFilteredOut) {
    CInstance* a = room->CreateInstance(0, 0, object);
    CInstance* b = room->CreateInstance(0, 0, object);
    Room_DeactivateObject(room, b->id);
    // Deactivation is queued, and the pending lists must be applied before the query can be
    // expected to leave the instance out.
    Instance_ApplyPendingLists();
    EXPECT_EQ(TreeEntryCount(), 2);
    EXPECT_EQ(At(Sprite_Rect{0, 0, 4, 4}), (std::set<int32_t>{a->id}));
}

TEST_F(CollisionTree, DestroyedInstancesLeaveTheTree) {
    std::vector<CInstance*> made;
    for (int k = 0; k < 10; ++k) made.push_back(room->CreateInstance(static_cast<float>(k * 10), 0, object));
    // Kept to tell removal of single entries from a rebuild, which would replace the tree.
    Collision_Index::Tree* tree = Collision_GetIndex().GetTree();
    for (int k : {2, 5, 7}) {
        made[static_cast<size_t>(k)]->marked = 1;
        // The marks are set by hand, so the counter is raised to match; the removal pass uses it
        // to choose its method and sets it back to zero.
        Instance_SetDestroyCounter(Instance_DestroyCounter() + 1);
    }
    room->RemoveMarkedInstances();
    EXPECT_EQ(Collision_GetIndex().GetTree(), tree); // few destroys: entries removed one by one
    EXPECT_EQ(TreeIds(), Live());
    EXPECT_EQ(TreeEntryCount(), 7);
    EXPECT_EQ(Instance_DestroyCounter(), 0);
    EXPECT_EQ(Collision_ListLength(Collision_TestList()), 7);
}

TEST_F(CollisionTree, CopiedRoomFilesItsCopiesAndDeletedRoomsLeaveNoEntries) {
    for (int k = 0; k < 3; ++k) room->CreateInstance(static_cast<float>(k * 30), 0, object);
    CRunningRoom* copy = NewRoom();
    copy->CopyFrom(room, false);
    // Both rooms share one tree: three originals and three copies.
    EXPECT_EQ(TreeEntryCount(), 6);
    // Collects pointers instead of ids, so a copy is told apart from its original even if their
    // ids agree.
    std::set<CInstance*> filed;
    Collision_GetIndex().GetTree()->Search(
        Spatial_Rect{-1000, -1000, 1000, 1000},
        [](CInstance* i, void* ctx) {
            static_cast<std::set<CInstance*>*>(ctx)->insert(i);
            return true;
        },
        &filed);
    for (CInstance* i = copy->active.first; i != nullptr; i = i->next) EXPECT_EQ(filed.count(i), 1u);
    // Resetting one room takes out its own three entries and leaves the other room's in place.
    room->Reset();
    EXPECT_EQ(TreeEntryCount(), 3);
    copy->Reset();
    EXPECT_EQ(TreeEntryCount(), 0);
    EXPECT_EQ(Collision_ListLength(Collision_TestList()), 0);
}

TEST_F(CollisionTree, RemovalPassRebuildsAfterMoreThan250Destroys) {
    struct Case {
        int destroys;
        bool rebuilt;
    };
    for (Case c : {Case{250, false}, Case{251, true}}) {
        // Each case starts with an empty room and a new index, so nothing from the previous case
        // counts.
        room->RemoveAllInstances();
        Collision_ResetIndex();
        std::vector<CInstance*> made;
        // A grid of 30 by 10 with 9 pixels between corners; the 8-pixel boxes do not touch.
        for (int k = 0; k < 300; ++k)
            made.push_back(
                room->CreateInstance(static_cast<float>(k % 30) * 9, static_cast<float>(k / 30) * 9, object));
        // Marks from the front, so number 299 survives in both cases.
        for (int k = 0; k < c.destroys; ++k) made[static_cast<size_t>(k)]->marked = 1;
        Instance_SetDestroyCounter(c.destroys);
        // A survivor that moved without being refreshed is filed under its new box.
        made[299]->SetPosition(1000, 1000);
        room->RemoveMarkedInstances();
        EXPECT_EQ(TreeIds(), Live()) << c.destroys;
        // 50 entries remain on the single-removal path and 49 after the rebuild.
        EXPECT_EQ(TreeEntryCount(), 300 - c.destroys) << c.destroys;
        if (c.rebuilt) {
            EXPECT_EQ(made[299]->bbox_dirty, 0);
            EXPECT_EQ(At(Sprite_Rect{1000, 1000, 1001, 1001}), (std::set<int32_t>{made[299]->id}));
        }
    }
}

} // namespace
