// The instance queries: shape, point and placed-instance queries in list and tree mode on one
// scene, the tree's own rules (query mode, target filter, no tree, the caller's entry), place
// checks, nearest and furthest, instance counts, and the position commands.
#include "Collision_TestWorld.h"

#include "core/Error_Runtime.h"
#include "support/Console_Capture.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Queries.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The collision test table with parents taken into account for the with-descendants lists,
// and event code that can act (not only log).
class QueriesFamilyTable : public TestObjectTable {
public:
    std::map<int32_t, std::function<void(CInstance*)>> actions; // by code (object * 100 + type)

    // Gathers the lists object by object in ascending index, so an instance's position depends on
    // its object's index first and on its place in that object's list second. The vector is built
    // anew on every call, so creating or changing instances between two calls can shift positions.
    std::vector<CInstance*> Members(int32_t index) {
        std::vector<CInstance*> out;
        for (size_t o = 0; o < objects.size(); ++o)
            if (Instance_ObjectIsOrDescends(static_cast<int32_t>(o), index))
                out.insert(out.end(), objects[o].instances.begin(), objects[o].instances.end());
        return out;
    }
    // Must count the same Members list that InstanceAt indexes, or a loop from 0 to the count
    // would miss instances or run into nulls. Without descendants the base table answers both.
    int32_t InstanceCount(int32_t index, bool with_descendants) override {
        if (!with_descendants) return TestObjectTable::InstanceCount(index, false);
        return static_cast<int32_t>(Members(index).size());
    }
    CInstance* InstanceAt(int32_t index, bool with_descendants, int32_t position) override {
        if (!with_descendants) return TestObjectTable::InstanceAt(index, false, position);
        std::vector<CInstance*> members = Members(index);
        return position >= 0 && position < static_cast<int32_t>(members.size()) ? members[static_cast<size_t>(position)]
                                                                                : nullptr;
    }
    // The base call comes first, so the run is logged before the action does anything, such as
    // creating an instance. Codes without an action are only logged.
    bool RunCode(int32_t code, CInstance* self, CInstance* other) override {
        TestObjectTable::RunCode(code, self, other);
        auto action = actions.find(code);
        if (action != actions.end()) action->second(self);
        return true;
    }
};

enum class Mode { Lists, Tree };
const char* Name(Mode mode) {
    return mode == Mode::Lists ? "lists" : "tree";
}

class InstanceQueries : public CollisionWorld {
protected:
    // The family table is put in place after the base set-up and before any object, room or
    // instance is made, so that everything the tests create is looked up in it. The room has to be
    // current before the commands run, since most of them take no room argument.
    void SetUp() override {
        CollisionWorld::SetUp();
        Instance_SetObjects(&family);
        s_table = &family;
        Error_ResetState();
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Room_InitTables();
        room = NewRoom();
        Room_SetCurrent(room);
        block = AddSprite(16, 16, 0, 0);
        half = AddSprite(16, 16, 0, 0, true); // precise: solid in its left half only
    }
    // Rooms are freed while the family table is still installed. The table is a member of this
    // fixture and dies with it, so the pointer handed to Instance_SetObjects is cleared at the
    // end.
    void TearDown() override {
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Room_FreeAll();
        Error_ResetState();
        CollisionWorld::TearDown();
        Instance_SetObjects(nullptr);
    }

    // Returns the new object's index, which serves as target, as parent for later objects and as
    // the base of event codes (index * 100 + type). A parent therefore has to be added before its
    // child.
    int32_t Object(int32_t sprite, int32_t parent = -1, bool solid = false) {
        int32_t o = family.Add(sprite);
        family.objects[static_cast<size_t>(o)].parent = parent;
        family.objects[static_cast<size_t>(o)].settings.solid = solid;
        return o;
    }
    CInstance* Make(int32_t object, float x, float y) { return room->CreateInstance(x, y, object); }
    // Makes the deactivation take effect at once: the flag is set, the room updates its lists, and
    // the pending entries are dropped so that none is left for a later update.
    void Deactivate(CInstance* i) {
        i->SetDeactivated(true);
        room->UpdateActivation();
        Instance_PendingActivations().Clear();
    }
    // Starts over with an empty room, ids from the first again, in the given mode.
    void Restart(Mode mode) {
        // The instances go before the index is reset, and the mode is set while the room is empty,
        // so the following Make calls run entirely under the new mode. Restarting the ids gives
        // both modes the same id for the same scene instance.
        room->RemoveAllInstances();
        room->RemoveAllDeactivated();
        Collision_ResetIndex();
        Collision_SetTreeMode(mode == Mode::Tree, true);
        Room_SetLastInstanceID(INSTANCE_ID_FIRST);
        Instance_SetDestroyCounter(0);
    }
    static int32_t IdOf(const CInstance* i) { return i != nullptr ? i->id : -1; }
    // Whether the tree holds `instance` under a box meeting `box`.
    static bool TreeHoldsAt(const CInstance* instance, const Sprite_Rect& box) {
        Collision_Index::Tree* tree = Collision_GetIndex().GetTree();
        // Without a tree the answer is false, so an EXPECT_FALSE on this helper proves something
        // only while a tree exists.
        if (tree == nullptr) return false;
        // The search takes a callback and a context pointer. The lambda captures nothing, so the
        // wanted instance and the result travel through this struct.
        struct Search {
            const CInstance* wanted;
            bool found;
        } search{instance, false};
        tree->Search(
            Spatial_Rect{box.left, box.top, box.right, box.bottom},
            [](CInstance* i, void* context) {
                auto* s = static_cast<Search*>(context);
                if (i == s->wanted) s->found = true;
                // Goes on after a match as well; the flag, once set, stays set.
                return true;
            },
            &search);
        return search.found;
    }

    QueriesFamilyTable family;
    CRunningRoom* room = nullptr;
    int32_t block = -1;
    int32_t half = -1;
};

// ---- one scene, both modes -------------------------------------------------------------------

// parent instance a at (0, 0), child instance b at (100, 0), other instance c at (200, 0), a
// deactivated other at (300, 0), a destroyed other at (400, 0), the caller at (500, 0); every
// box is 16 x 16 from its position.
struct Scene {
    int32_t parent, child, other, mover, empty;
    CInstance *a, *b, *c, *off, *gone, *self;
};

// Objects are added once per test in SetUp, but instances are made again by Build for each mode,
// so object indices stay fixed while the instance pointers in s are replaced.
class SceneQueries : public InstanceQueries {
protected:
    void SetUp() override {
        InstanceQueries::SetUp();
        s.parent = Object(block);
        s.child = Object(block, s.parent);
        s.other = Object(block);
        s.mover = Object(block);
        s.empty = Object(block);
    }
    // All six instances are made before one is deactivated and one destroyed, so ids follow the
    // order of creation in both modes. The pointers off and gone are kept so that Label can name
    // them if a query wrongly returns them.
    void Build(Mode mode) {
        Restart(mode);
        s.a = Make(s.parent, 0, 0);
        s.b = Make(s.child, 100, 0);
        s.c = Make(s.other, 200, 0);
        s.off = Make(s.other, 300, 0);
        s.gone = Make(s.other, 400, 0);
        s.self = Make(s.mover, 500, 0);
        Deactivate(s.off);
        Command_InstanceDestroy(s.gone);
    }
    // The scene instance's name, for readable failures.
    std::string Label(const CInstance* i) const {
        // Null becomes "none", so a case can state an expected miss as plain text like any other
        // result.
        if (i == nullptr) return "none";
        const std::pair<const CInstance*, const char*> names[] = {{s.a, "a"},     {s.b, "b"},       {s.c, "c"},
                                                                  {s.off, "off"}, {s.gone, "gone"}, {s.self, "self"}};
        for (auto [instance, name] : names)
            if (instance == i) return name;
        return "unknown " + std::to_string(i->id);
    }
    Scene s{};
};

TEST_F(SceneQueries, RectangleAndLineAnswerTheSameInBothModes) {
    enum Shape { Rect, Line };
    // The order must match the targets array in the loop below, which is indexed with these
    // values.
    enum Target { All, Parent, Child, Other, Mover, Empty, IdOfC, IdOfSelf, Missing };
    struct Case {
        const char* name;
        Shape shape;
        float x1, y1, x2, y2;
        Target target;
        bool notme;
        const char* expected;
    };
    // Boxes are 16 wide with an inclusive right edge of 15, yet the last column extends up to 16:
    // x 15.5 still hits a, x 16 does not. The line from (15, 30) to (17, -30) is at x 15.5 when y
    // is 15 and at x 16 when y is 0, so it crosses a only within that last column.
    const Case cases[] = {
        {"rectangle over a", Rect, -5, -5, 5, 5, All, false, "a"},
        {"corners in any order", Rect, 5, 5, -5, -5, All, false, "a"},
        {"parent target reaches the child", Rect, 100, 0, 101, 1, Parent, false, "b"},
        {"child target misses the parent", Rect, -5, -5, 5, 5, Child, false, "none"},
        {"object target", Rect, 190, 0, 210, 5, Other, false, "c"},
        {"id target", Rect, 190, 0, 210, 5, IdOfC, false, "c"},
        {"id target elsewhere", Rect, -5, -5, 5, 5, IdOfC, false, "none"},
        {"deactivated passed over", Rect, 295, 0, 305, 5, All, false, "none"},
        {"destroyed passed over", Rect, 395, 0, 405, 5, Other, false, "none"},
        {"the caller", Rect, 495, 0, 505, 5, All, false, "self"},
        {"the caller with notme", Rect, 495, 0, 505, 5, All, true, "none"},
        {"own id with notme", Rect, 495, 0, 505, 5, IdOfSelf, true, "none"},
        {"own object with notme", Rect, 495, 0, 505, 5, Mover, true, "none"},
        {"object without instances", Rect, -5, -5, 5, 5, Empty, false, "none"},
        {"missing object", Rect, -5, -5, 5, 5, Missing, false, "none"},
        {"fraction inside the last column", Rect, 15.5f, 0, 20, 5, All, false, "a"},
        {"just past the last column", Rect, 16, 0, 20, 5, All, false, "none"},
        {"line through a", Line, -10, 20, 20, -10, All, false, "a"},
        {"line right of a, rows overlapping", Line, 16.5f, -5, 17.5f, 30, All, false, "none"},
        {"line meeting a's rows in its last column", Line, 15, 30, 17, -30, All, false, "a"},
        {"line along the row of boxes", Line, -50, 8, 600, 8, Other, false, "c"},
        {"line with notme over the caller", Line, 490, 8, 520, 8, All, true, "none"},
    };
    for (Mode mode : {Mode::Lists, Mode::Tree}) {
        Build(mode);
        for (const Case& c : cases) {
            // Built after Build because the two instance ids exist only then. The -3 stands for
            // all instances, and 99 is an index no object has.
            const int32_t targets[] = {-3, s.parent, s.child, s.other, s.mover, s.empty, s.c->id, s.self->id, 99};
            int32_t target = targets[c.target];
            // The caller matters here only through notme; its own position plays no part in the
            // shape tests.
            CInstance* found = c.shape == Rect
                                   ? Command_CollisionRectangle(s.self, c.x1, c.y1, c.x2, c.y2, target, true, c.notme)
                                   : Command_CollisionLine(s.self, c.x1, c.y1, c.x2, c.y2, target, true, c.notme);
            EXPECT_EQ(Label(found), c.expected) << Name(mode) << ": " << c.name;
        }
    }
}

TEST_F(SceneQueries, InstancePlaceAnswersTheSameInBothModesAndPutsTheCallerBack) {
    struct Case {
        const char* name;
        float x, y;
        int32_t Scene::*target; // null: -3
        const char* expected;
    };
    // The caller's box moves with the tried position: at (105, 5) it covers 105..120 by 5..20 and
    // overlaps b's 100..115. At (15, 15) it shares only the pixel (15, 15) with a, which is
    // enough; at x 16 nothing is shared.
    const Case cases[] = {
        {"over the child, all", 105, 5, nullptr, "b"},
        {"over the child, parent target", 105, 5, &Scene::parent, "b"},
        {"over the child, child target", 105, 5, &Scene::child, "b"},
        {"over the child, other target", 105, 5, &Scene::other, "none"},
        {"where it stands: never itself", 500, 0, nullptr, "none"},
        {"own object where it stands", 500, 0, &Scene::mover, "none"},
        {"over the deactivated one", 300, 0, nullptr, "none"},
        {"over the destroyed one", 400, 0, &Scene::other, "none"},
        {"touching a's last column", 15, 15, nullptr, "a"},
        {"one past a", 16, 0, nullptr, "none"},
        {"empty object", 0, 0, &Scene::empty, "none"},
    };
    for (Mode mode : {Mode::Lists, Mode::Tree}) {
        Build(mode);
        for (const Case& c : cases) {
            int32_t target = c.target != nullptr ? s.*c.target : -3;
            CInstance* found = Command_InstancePlace(s.self, c.x, c.y, target);
            EXPECT_EQ(Label(found), c.expected) << Name(mode) << ": " << c.name;
            // Both commands must agree on every case. Their argument order differs: the target
            // comes before the coordinates here and after them in Command_InstancePlace.
            EXPECT_EQ(Command_PlaceMeeting(s.self, target, c.x, c.y), found != nullptr) << Name(mode) << ": " << c.name;
            // Checked after each case, not once at the end, because the next query starts from
            // wherever the caller was left.
            EXPECT_EQ(s.self->x, 500.0f) << c.name;
            EXPECT_EQ(s.self->y, 0.0f) << c.name;
        }
        // The caller is filed where it stands again.
        Collision_FlushMoved();
        // The expected box is inclusive: 16 pixels from 500 end at 515.
        EXPECT_EQ(Collision_Box(s.self), (Sprite_Rect{500, 0, 515, 15})) << Name(mode);
        if (mode == Mode::Tree) {
            EXPECT_TRUE(TreeHoldsAt(s.self, Sprite_Rect{500, 0, 515, 15}));
            // This area covers places tried above, near a and b; an entry left behind by a trial
            // move would show up here.
            EXPECT_FALSE(TreeHoldsAt(s.self, Sprite_Rect{0, 0, 120, 20}));
            EXPECT_TRUE(Collision_GetIndex().GetTree()->Validate());
        }
    }
}

TEST_F(SceneQueries, PlaceEmptyAndFreeAnswerTheSameInBothModes) {
    // The object is added once, but its instance is made inside the loop, because Build empties
    // the room for each mode.
    int32_t wall = Object(block, -1, true);
    struct Case {
        const char* name;
        float x, y;
        bool empty, free;
    };
    // Empty reacts to any instance and free only to solid ones, so over a, which is not solid, the
    // place is free but not empty. At (500, 0) only the caller itself is there, and neither
    // command counts it.
    const Case cases[] = {
        {"over a non-solid instance", 5, 5, false, true},
        {"over the solid wall", 605, 5, false, false},
        {"where it stands", 500, 0, true, true},
        {"over the deactivated one only", 300, 0, true, true},
        {"over the destroyed one only", 400, 0, true, true},
        {"nowhere near", 1000, 1000, true, true},
    };
    for (Mode mode : {Mode::Lists, Mode::Tree}) {
        Build(mode);
        Make(wall, 600, 0);
        for (const Case& c : cases) {
            EXPECT_EQ(Command_PlaceEmpty(s.self, c.x, c.y), c.empty) << Name(mode) << ": " << c.name;
            EXPECT_EQ(Command_PlaceFree(s.self, c.x, c.y), c.free) << Name(mode) << ": " << c.name;
            EXPECT_EQ(s.self->x, 500.0f) << c.name;
        }
        if (mode == Mode::Tree) {
            // The trial positions may have left the caller waiting to be filed again, so the
            // pending moves are applied before the tree is inspected.
            Collision_FlushMoved();
            EXPECT_TRUE(TreeHoldsAt(s.self, Sprite_Rect{500, 0, 515, 15}));
            EXPECT_TRUE(Collision_GetIndex().GetTree()->Validate());
        }
    }
}

TEST_F(SceneQueries, PointEllipseAndPositionWalkTheLists) {
    int32_t precise = Object(half);
    for (Mode mode : {Mode::Lists, Mode::Tree}) {
        Build(mode);
        CInstance* p = Make(precise, 700, 0); // solid in x 700..707 only
        struct Case {
            const char* name;
            float x, y;
            int32_t target;
            bool precise;
            bool notme;
            const CInstance* expected;
        };
        // With precise set, the mask decides: x 712 is column 12 of the sprite, in the empty half,
        // while 703 is column 3, in the solid half. With precise off the box alone counts, so 712
        // hits.
        const Case cases[] = {
            {"point in a", 3, 3, -3, true, false, s.a},
            {"point in the child by its parent", 110, 3, s.parent, true, false, s.b},
            {"point on the deactivated one", 301, 1, -3, true, false, nullptr},
            {"point in the caller with notme", 501, 1, -3, true, true, nullptr},
            {"point in the caller", 501, 1, -3, true, false, s.self},
            {"precise mask, empty half", 712, 3, -3, true, false, nullptr},
            {"precise mask, empty half, not precise", 712, 3, -3, false, false, p},
            {"precise mask, solid half", 703, 3, -3, true, false, p},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(Command_CollisionPoint(s.self, c.x, c.y, c.target, c.precise, c.notme), c.expected)
                << Name(mode) << ": " << c.name;
        }
        // instance_position and position_empty are precise and never skip the caller.
        EXPECT_EQ(Command_InstancePosition(712, 3, -3), nullptr) << Name(mode);
        // This command takes no caller, so an instance standing at the point is found even if it
        // is the one asking.
        EXPECT_EQ(Command_InstancePosition(501, 1, -3), s.self) << Name(mode);
        EXPECT_FALSE(Command_PositionOccupied(301, 1, -3)) << Name(mode);
        // c is found by its own id but not through an object it does not descend from.
        EXPECT_TRUE(Command_PositionOccupied(201, 1, s.c->id)) << Name(mode);
        EXPECT_FALSE(Command_PositionOccupied(201, 1, s.parent)) << Name(mode);

        // The ellipse inscribed in (16, 16)-(40, 40) does not reach a's corner (15, 15), though
        // the boxes overlap; the one in (10, 10)-(30, 30) does.
        EXPECT_EQ(Command_CollisionEllipse(s.self, 15, 15, 40, 40, -3, false, false), nullptr) << Name(mode);
        // Here the centre is (20, 20) and the radius 10; a's corner (15, 15) is about 7.1 away, so
        // it lies inside. In the miss above, (15, 15)-(40, 40) has its centre at 27.5 and a radius
        // of 12.5, while the corner is about 17.7 away.
        EXPECT_EQ(Command_CollisionEllipse(s.self, 10, 10, 30, 30, -3, false, false), s.a) << Name(mode);
        // Zero width: tested as a rectangle.
        EXPECT_EQ(Command_CollisionEllipse(s.self, 15, -10, 15, 40, -3, false, false), s.a) << Name(mode);
        EXPECT_EQ(Command_CollisionEllipse(s.self, 490, -10, 520, 20, s.self->id, false, true), nullptr) << Name(mode);
    }
}

// ---- the tree's own rules ----------------------------------------------------------------------

TEST_F(InstanceQueries, QueryModePerTarget) {
    int32_t filler = Object(block);
    int32_t few = Object(block);
    int32_t none = Object(block);
    Collision_SetTreeMode(true, true);
    // Sixty instances make the tree grow to the height asserted below. They sit at y 1000, well
    // away from the instance at (0, 0).
    for (int32_t n = 0; n < 60; ++n) Make(filler, static_cast<float>(n * 20), 1000);
    CInstance* lone = Make(few, 0, 0);
    // The case with fewer instances than the root level depends on this: one instance is below a
    // root level of 2 but would not be below 1.
    ASSERT_GE(Collision_GetIndex().GetTree()->RootLevel(), 2);
    struct Case {
        const char* name;
        bool tree_mode;
        int32_t target;
        Collision_QueryMode mode;
    };
    // Tree mode being off settles the choice before the target is looked at, so even the missing
    // object 77 yields lists. In tree mode the same target yields nothing to search.
    const Case cases[] = {
        {"tree mode off", false, -3, COLLISION_QUERY_LISTS},
        {"tree mode off, missing object", false, 77, COLLISION_QUERY_LISTS},
        {"all", true, -3, COLLISION_QUERY_TREE},
        {"an id", true, lone->id, COLLISION_QUERY_LISTS},
        {"an object with many instances", true, filler, COLLISION_QUERY_TREE},
        {"fewer instances than the root level", true, few, COLLISION_QUERY_LISTS},
        {"no instances", true, none, COLLISION_QUERY_LISTS},
        {"missing object", true, 77, COLLISION_QUERY_NOTHING},
        {"other negative target", true, -7, COLLISION_QUERY_NOTHING},
    };
    for (const Case& c : cases) {
        Collision_SetTreeMode(c.tree_mode, true);
        EXPECT_EQ(Collision_ChooseQueryMode(c.target), c.mode) << c.name;
    }
}

TEST_F(InstanceQueries, TreeModeSearchesOnlyFiledInstances) {
    // Instances of an object without collisions are never filed: the tree cannot find them,
    // the lists can. Which one a query uses shows in the answer.
    int32_t filler = Object(block);
    int32_t unfiled = Object(block);
    // Has to be cleared before the instance is made, because it decides whether that instance is
    // filed in the tree.
    family.objects[static_cast<size_t>(unfiled)].collisions = false;
    Collision_SetTreeMode(true, true);
    for (int32_t n = 0; n < 60; ++n) Make(filler, static_cast<float>(n * 20), 1000);
    CInstance* ghost = Make(unfiled, 0, 0);
    CInstance* mover = Make(filler, 500, 500);
    // Guarantees that one instance counts as fewer than the root level; otherwise the queries for
    // the unfiled object would go to the tree and miss it.
    ASSERT_GE(Collision_GetIndex().GetTree()->RootLevel(), 2);
    // One instance, fewer than the root level: the object's list is walked.
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 4, 4, unfiled, false, false), ghost);
    // The caller may be null here, as notme is false and there is no one to leave out.
    EXPECT_EQ(Command_CollisionLine(nullptr, -4, 2, 4, 2, unfiled, false, false), ghost);
    EXPECT_EQ(Command_InstancePlace(mover, 2, 2, unfiled), ghost);
    // -3 takes the tree.
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 4, 4, -3, false, false), nullptr);
    EXPECT_EQ(Command_InstancePlace(mover, 2, 2, -3), nullptr);
    // The walks of point queries see it whatever the mode.
    EXPECT_EQ(Command_CollisionPoint(nullptr, 2, 2, -3, false, false), ghost);
}

TEST_F(InstanceQueries, TreeQueryWithoutATreeFindsNothing) {
    int32_t o = Object(block);
    Collision_SetTreeMode(true, true);
    CInstance* a = Make(o, 0, 0);
    CInstance* mover = Make(o, 100, 100);
    // Shows that the tree does find a before it is dropped, so the later null comes from the
    // missing tree and not from the coordinates.
    ASSERT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 4, 4, -3, false, false), a);
    // Drops the tree but leaves tree mode on, so queries still choose the tree and get no answer
    // from it.
    Collision_GetIndex().Discard();
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 4, 4, -3, false, false), nullptr);
    EXPECT_EQ(Command_CollisionLine(nullptr, -4, 2, 4, 2, o, false, false), nullptr);
    EXPECT_EQ(Command_InstancePlace(mover, 2, 2, -3), nullptr);
    // A search that finds nothing reads as an empty place, although a's box covers the tried
    // position.
    EXPECT_TRUE(Command_PlaceEmpty(mover, 2, 2));
    // An id target walks the lists even in tree mode.
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 4, 4, a->id, false, false), a);
}

TEST_F(InstanceQueries, TreeTargetFilter) {
    int32_t parent = Object(block);
    int32_t child = Object(block, parent);
    int32_t other = Object(block);
    CInstance* kid = Make(child, 0, 0);
    struct Case {
        const char* name;
        int32_t target;
        bool matches;
        const char* note;
    };
    // Negative targets other than -3 never match, and they print the given text with a newline. An
    // object or id that simply does not fit is refused silently.
    const Case cases[] = {
        {"all", -3, true, ""},
        {"own object", child, true, ""},
        {"ancestor", parent, true, ""},
        {"unrelated object", other, false, ""},
        {"own id", kid->id, true, ""},
        {"another id", kid->id + 1, false, ""},
        {"self target", -1, false, "note\n"},
        {"other negative", -9, false, "note\n"},
    };
    for (const Case& c : cases) {
        // Created inside the loop so that each case starts with empty captured text and a note
        // from one case cannot satisfy the next.
        ConsoleCapture console;
        EXPECT_EQ(Collision_TreeTargetMatches(kid, c.target, "note"), c.matches) << c.name;
        EXPECT_EQ(console.debug.text, c.note) << c.name;
    }
}

TEST_F(InstanceQueries, TreeInstancePlaceLeavesTheCallersEntryWhereItWas) {
    int32_t o = Object(block);
    Collision_SetTreeMode(true, true);
    CInstance* target = Make(o, 200, 200);
    CInstance* mover = Make(o, 0, 0);
    mover->SetPosition(40, 0); // moved earlier: filed at 40 by the query's refresh
    // Two positions are in play: the real one at 40, which the refresh files before the search,
    // and the tried one at 205, which must never reach the tree. The two tree checks that follow
    // come before any flush, so they see exactly what the query left behind.
    EXPECT_EQ(Command_InstancePlace(mover, 205, 205, o), target);
    EXPECT_TRUE(TreeHoldsAt(mover, Sprite_Rect{40, 0, 55, 15}));
    EXPECT_FALSE(TreeHoldsAt(mover, Sprite_Rect{190, 190, 230, 230}));
    // Back where it was, and filed as moved.
    EXPECT_EQ(mover->x, 40.0f);
    // Putting the caller back counts as a move, so it stays queued with its box marked for
    // recomputing, and the next flush files it again.
    EXPECT_TRUE(mover->refresh_node.IsLinked());
    EXPECT_EQ(mover->bbox_dirty, 1);
    Collision_FlushMoved();
    EXPECT_TRUE(TreeHoldsAt(mover, Sprite_Rect{40, 0, 55, 15}));
    // Two instances, two entries: filing the mover again replaced its old entry and did not add a
    // second one.
    EXPECT_EQ(TreeEntryCount(), 2);
    EXPECT_TRUE(Collision_GetIndex().GetTree()->Validate());
}

// ---- nearest, furthest, counts -----------------------------------------------------------------

TEST_F(InstanceQueries, NearestAndFurthest) {
    // No sprites are used, so distances depend on positions alone.
    int32_t o = Object(-1);
    int32_t child = Object(-1, o);
    int32_t lonely = Object(-1);
    int32_t none = Object(-1);
    // Seen from (0, 0): a at 16916769 and b at 16916768 squared pixels; as 32-bit floats both
    // are 16916768.
    CInstance* a = Make(o, 4113, 0);
    // 1892 * 1892 + 3652 * 3652 is 16916768, and 4113 * 4113 is 16916769. Floats of this size are
    // 2 apart, so the odd number cannot be held and rounds to the even one.
    CInstance* b = Make(o, 1892, 3652);
    CInstance* near_child = Make(child, 10, 10);
    CInstance* far_child = Make(child, -5000, 0);
    // This one and the destroyed one at (0, 1) lie closer to the origin than any live instance, so
    // they would win the nearest query if they were not passed over.
    CInstance* off = Make(o, 1, 1);
    Deactivate(off);
    CInstance* gone = Make(o, 0, 1);
    Command_InstanceDestroy(gone);
    CInstance* l = Make(lonely, 7, 7);
    struct Case {
        const char* name;
        float x, y;
        int32_t target;
        const CInstance* nearest;
        const CInstance* furthest;
    };
    // Squared distances from the origin are 98 for l, 200 for near_child and 25000000 for
    // far_child. An instance id is not accepted as a target here, even that of a live instance.
    const Case cases[] = {
        {"object with descendants", 0, 0, o, near_child, far_child},
        {"all", 0, 0, -3, l, far_child},
        {"another point", 4000, 0, o, a, far_child},
        {"an id", 0, 0, a->id, nullptr, nullptr},
        {"no instances", 0, 0, none, nullptr, nullptr},
        {"missing object", 0, 0, 99, nullptr, nullptr},
        {"other negative", 0, 0, -5, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Command_InstanceNearest(c.x, c.y, c.target), c.nearest) << c.name;
        EXPECT_EQ(Command_InstanceFurthest(c.x, c.y, c.target), c.furthest) << c.name;
    }
    // Without the children and the lonely one: equal float distances keep the first for an
    // object target; all compares in double, where b is nearer.
    for (CInstance* i : {near_child, far_child, l}) Command_InstanceDestroy(i);
    EXPECT_EQ(Command_InstanceNearest(0, 0, o), a);
    EXPECT_EQ(Command_InstanceNearest(0, 0, -3), b);
    // The tie rule holds for furthest too: a was made first and b does not replace it. With -3, a
    // wins outright, being one squared pixel further in double.
    EXPECT_EQ(Command_InstanceFurthest(0, 0, o), a);
    EXPECT_EQ(Command_InstanceFurthest(0, 0, -3), a);
}

TEST_F(InstanceQueries, FurthestFindsAnInstanceAtTheQueryPoint) {
    int32_t o = Object(-1);
    CInstance* at = Make(o, 3, 3);
    // The distance is 0 here, so the search must accept 0 as a first result; a best value starting
    // at 0 and replaced only by something greater would find nothing.
    EXPECT_EQ(Command_InstanceFurthest(3, 3, o), at);
    EXPECT_EQ(Command_InstanceFurthest(3, 3, -3), at);
}

TEST_F(InstanceQueries, InstanceNumber) {
    int32_t parent = Object(-1);
    int32_t child = Object(-1, parent);
    int32_t other = Object(-1);
    int32_t none = Object(-1);
    CInstance* p = Make(parent, 0, 0);
    Make(child, 0, 0);
    Make(child, 0, 0);
    CInstance* changing = Make(other, 0, 0);
    CInstance* off = Make(other, 0, 0);
    CInstance* gone = Make(other, 0, 0);
    Deactivate(off);
    Command_InstanceDestroy(gone);
    // Changed into the child: listed with its old object until the pending change is applied.
    Command_InstanceChange(changing, child, false);
    ASSERT_EQ(Instance_PendingObjectChanges().count, 1);
    struct Case {
        const char* name;
        int32_t target;
        int32_t count;
    };
    // The four live ones are p, the two children and the changing instance. Until the change is
    // applied, that instance counts for both objects: the child gets 2 listed + 1 pending = 3, and
    // other still lists it. The parent's 3 are p and the two children, without the pending one.
    const Case cases[] = {
        {"all: the live instances of the active list", -3, 4},
        {"parent with descendants", parent, 3},
        {"child with its pending change", child, 3},
        {"other (still listing the changed one, not the destroyed one)", other, 1},
        {"no instances", none, 0},
        {"live id", p->id, 1},
        {"deactivated id", off->id, 0},
        {"destroyed id", gone->id, 0},
        {"unknown id", gone->id + 100, 0},
        {"missing object", 42, 0},
        {"other negative", -4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Command_InstanceNumber(c.target), c.count) << c.name;
    Instance_ApplyObjectChanges();
    // Still 3 and not 4: once applied, the instance is listed with the child and no longer added
    // as pending.
    EXPECT_EQ(Command_InstanceNumber(child), 3);
    EXPECT_EQ(Command_InstanceNumber(other), 0);
}

// ---- position commands -------------------------------------------------------------------------

TEST_F(InstanceQueries, PositionDestroyDestroysEachInstanceAtThePointOnce) {
    int32_t o = Object(half);
    // Handler type 1 gives event code o * 100 + 1, the key used for the action below and the text
    // expected in the log.
    family.objects[static_cast<size_t>(o)].handlers = {{1, 0}};
    CInstance* hit = Make(o, 0, 0);
    CInstance* done = Make(o, 2, 0);
    // Stands at the point like hit, but its destruction counts as already done, so it must be
    // neither marked nor sent the event again.
    done->destroy_done = 1;
    CInstance* empty_half = Make(o, -10, 0); // the point lies in its empty half
    CInstance* off = Make(o, 0, 0);
    Deactivate(off);
    CInstance* spawned = nullptr;
    // Each Destroy event makes a new instance at the point, which must not be destroyed.
    family.actions[o * 100 + 1] = [&](CInstance*) {
        // The guard limits this to one new instance, so the test would still end if the command
        // did reach the spawned one.
        if (spawned == nullptr) spawned = Command_InstanceCreate(o, 0, 0);
    };
    family.runs.clear();
    Command_PositionDestroy(3, 3);
    // Fatal on failure, because spawned is dereferenced in the loop at the end.
    ASSERT_NE(spawned, nullptr);
    // Exactly one entry, for hit: an event for another instance, or a second one for hit, would
    // lengthen the list and fail the comparison.
    EXPECT_EQ(family.runs, (std::vector<std::string>{std::to_string(o * 100 + 1) + ":" + std::to_string(hit->id)}));
    EXPECT_EQ(hit->marked, 1);
    for (CInstance* i : {done, empty_half, off, spawned}) EXPECT_EQ(i->marked, 0) << i->id;
}

TEST_F(InstanceQueries, PositionChangeChangesEachInstanceAtThePoint) {
    int32_t from = Object(block);
    int32_t to = Object(-1);
    // Handler type 0 gives code to * 100. The old object has no handlers, so the log can only show
    // events of the new one.
    family.objects[static_cast<size_t>(to)].handlers = {{0, 0}};
    CInstance* hit = Make(from, 0, 0);
    CInstance* miss = Make(from, 50, 0);
    CInstance* off = Make(from, 0, 0);
    Deactivate(off);
    // Object 99 does not exist: the command reports an error and must leave the instance as it
    // was.
    Command_PositionChange(3, 3, 99, true);
    EXPECT_NE(std::string(Error_LastText()).find("Asking to change into non-existing object: 99"), std::string::npos)
        << Error_LastText();
    EXPECT_EQ(hit->object_index, from);

    family.runs.clear();
    Command_PositionChange(3, 3, to, true);
    // The new index is visible straight after the command, without a call to
    // Instance_ApplyObjectChanges. The instance at x 50 and the deactivated one keep their object.
    EXPECT_EQ(hit->object_index, to);
    EXPECT_EQ(miss->object_index, from);
    EXPECT_EQ(off->object_index, from);
    EXPECT_EQ(family.runs, (std::vector<std::string>{std::to_string(to * 100) + ":" + std::to_string(hit->id)}));
}

} // namespace
