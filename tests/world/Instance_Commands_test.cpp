// The instance and room commands: creation with its events, single destroy, object change,
// room goto through the room order, the contact, bounce, snap and wrap motions and the
// target iterator.
#include "Collision_TestWorld.h"

#include "core/Error_Runtime.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Commands.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <strings.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Gives each test a current room and a 16 x 16 sprite. Handlers in the object table leave their
// traces in table.runs, which the tests compare with entries built by Run.
class InstanceCommands : public CollisionWorld {
protected:
    // The base comes first because the object table and sprites belong to it. The error state, the
    // requested room and the room tables outlive a single test, so they are reset before the room
    // is made.
    void SetUp() override {
        CollisionWorld::SetUp();
        Error_ResetState();
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Room_InitTables();
        room = NewRoom();
        Room_SetCurrent(room);
        // With its origin in the corner the sprite covers x to x + 15, which the motion tests rely
        // on: a mover at 34 ends at 49, just before a wall at 50.
        block = AddSprite(16, 16, 0, 0);
    }
    // Undoes the setup in reverse, so the rooms are freed while the base's world still exists.
    void TearDown() override {
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Room_FreeAll();
        Error_ResetState();
        CollisionWorld::TearDown();
    }
    // An object with handlers for the given event types (sub-event 0).
    int32_t ObjectWith(std::vector<int32_t> types, int32_t sprite = -1, float depth = 0) {
        // The new object's index is returned and also used to reach its record, since the table
        // may move its records as it grows.
        int32_t o = table.Add(sprite, depth);
        for (int32_t t : types) table.objects[static_cast<size_t>(o)].handlers.push_back({t, 0});
        return o;
    }
    // Builds the text that table.runs holds for one handler run: object 1, event type 14 and
    // instance 100000 give "114:100000". Types must stay below 100 to keep the number unambiguous.
    static std::string Run(int32_t object, int32_t type, const CInstance* i) {
        return std::to_string(object * 100 + type) + ":" + std::to_string(i->id);
    }
    // Searches for a part only, so a test does not depend on the text the report puts around the
    // message.
    static bool LastErrorHas(const std::string& text) {
        return std::string(Error_LastText()).find(text) != std::string::npos;
    }
    CInstance* Solid(float x, float y) {
        CInstance* wall = room->CreateInstance(x, y, wallObject());
        return wall;
    }
    // The wall object is made on first use and then shared, with -1 meaning not made yet. Tests
    // that never ask for a wall get no additional object in their table.
    int32_t wallObject() {
        if (m_wall < 0) {
            m_wall = table.Add(block);
            table.objects[static_cast<size_t>(m_wall)].settings.solid = true;
        }
        return m_wall;
    }

    CRunningRoom* room = nullptr;
    int32_t block = -1;
    int32_t m_wall = -1;
};

// ---- creation and destruction ----------------------------------------------------------------

TEST_F(InstanceCommands, CreateRunsPreCreateThenCreateOnceAndFilesByDepth) {
    // The handlers are listed as 0 then 14, yet 14 is expected to run first, so the order must
    // come from the command and not from the list.
    int32_t deep = ObjectWith({0, 14}, -1, 10);
    int32_t front = ObjectWith({0, 14}, -1, -5);
    // Has no handler for 14, so a single run is expected for it.
    int32_t middle = ObjectWith({0}, -1, 0);
    CInstance* a = Command_InstanceCreate(deep, 1, 2);
    CInstance* b = Command_InstanceCreate(front, 3, 4);
    // The depth 3 given here replaces the object's own depth 0.
    CInstance* c = Command_InstanceCreateDepth(middle, 5, 6, 3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(table.runs, (std::vector<std::string>{Run(deep, 14, a), Run(deep, 0, a), Run(front, 14, b),
                                                    Run(front, 0, b), Run(middle, 0, c)}));
    for (CInstance* i : {a, b, c}) EXPECT_EQ(i->create_done, 1);
    EXPECT_EQ(c->depth, 3.0f);
    // The list runs from the lowest depth to the highest, -5, 3, 10, although the instances were
    // created in the order 10, -5, 3.
    EXPECT_EQ(Ids(room->active), (std::vector<int32_t>{b->id, c->id, a->id}));
    EXPECT_EQ(a->x, 1.0f);
    EXPECT_EQ(a->y, 2.0f);
}

TEST_F(InstanceCommands, CreateOfMissingObjectReportsAndGivesNull) {
    ObjectWith({0});
    // One number past the end of the one-object table and one below zero, so both bounds are
    // tried.
    for (int32_t missing : {7, -4}) {
        // Without the reset, the message of the previous number could be taken for the current
        // one.
        Error_ResetState();
        EXPECT_EQ(Command_InstanceCreate(missing, 0, 0), nullptr);
        EXPECT_TRUE(LastErrorHas("Creating instance for non-existing object: " + std::to_string(missing)))
            << Error_LastText();
        EXPECT_EQ(Command_InstanceCreateDepth(missing, 0, 0, 1), nullptr);
    }
    // A refused creation must leave neither an instance in the room nor an event run behind.
    EXPECT_EQ(room->active.count, 0);
    EXPECT_TRUE(table.runs.empty());
}

TEST_F(InstanceCommands, DestroyTwiceRunsDestroyOnce) {
    int32_t o = ObjectWith({1, 12});
    CInstance* i = Command_InstanceCreate(o, 0, 0);
    // A second instance of the same object shows that the command affects one instance and not its
    // whole object.
    CInstance* other = Command_InstanceCreate(o, 0, 0);
    int32_t before = Instance_DestroyCounter();
    Command_InstanceDestroy(i);
    // The repeated call must find the instance already destroyed and run nothing; the null after
    // it must be accepted as well. Together the three calls raise the counter by one.
    Command_InstanceDestroy(i);
    Command_InstanceDestroy(nullptr);
    EXPECT_EQ(table.runs, (std::vector<std::string>{Run(o, 1, i), Run(o, 12, i)}));
    // Destroying only marks the instance, which is why its fields can still be read here.
    EXPECT_EQ(i->marked, 1);
    EXPECT_EQ(other->marked, 0);
    EXPECT_EQ(Instance_DestroyCounter(), before + 1);
}

TEST_F(InstanceCommands, ChangeObjectWithAndWithoutEvents) {
    int32_t from = ObjectWith({0, 1, 12, 14});
    // Only this object has a sprite, so the sprite index checked in the loop proves that the new
    // object's settings were taken over.
    int32_t to = ObjectWith({0, 1, 12, 14}, block);
    struct Case {
        const char* name;
        bool perform;
        bool destroyed;
        int32_t target;
        std::vector<std::pair<int32_t, int32_t>> runs; // (object, event type)
        int32_t object_after;
    };
    // With events, the old object's 1 and 12 run before the new object's 14 and 0. An instance
    // already destroyed skips the first pair. Changing to its own object or to a missing one runs
    // nothing and leaves the instance as it was.
    const Case cases[] = {
        {"with events", true, false, to, {{from, 1}, {from, 12}, {to, 14}, {to, 0}}, to},
        {"without events", false, false, to, {}, to},
        {"destroyed, with events", true, true, to, {{to, 14}, {to, 0}}, to},
        {"own object, with events", true, false, from, {}, from},
        {"missing object", true, false, 99, {}, from},
    };
    for (const Case& c : cases) {
        Error_ResetState();
        CInstance* i = room->CreateInstance(0, 0, from);
        i->destroy_done = c.destroyed ? 1 : 0;
        // Cleared after the instance is made, so that only runs caused by the change are compared.
        table.runs.clear();
        Command_InstanceChange(i, c.target, c.perform);
        std::vector<std::string> expected;
        for (auto [object, type] : c.runs) expected.push_back(Run(object, type, i));
        EXPECT_EQ(table.runs, expected) << c.name;
        EXPECT_EQ(i->object_index, c.object_after) << c.name;
        if (c.object_after == to) {
            EXPECT_EQ(i->sprite_index, block) << c.name;
        }
    }
    // Works only while the missing object is the last case, because each pass of the loop resets
    // the error state.
    EXPECT_TRUE(LastErrorHas("Asking to change into non-existing object: 99")) << Error_LastText();
}

TEST_F(InstanceCommands, SetSpriteChecksTheSprite) {
    CInstance* i = room->CreateInstance(0, 0, table.Add(-1));
    Command_InstanceSetSprite(i, block);
    EXPECT_EQ(i->sprite_index, block);
    // An index far beyond the sprites made here is refused, and the instance keeps the sprite it
    // had.
    Command_InstanceSetSprite(i, block + 40);
    EXPECT_EQ(i->sprite_index, block);
    EXPECT_TRUE(LastErrorHas("Setting instance to non-existing sprite: " + std::to_string(block + 40)))
        << Error_LastText();
}

// ---- creation on a layer ------------------------------------------------------------------------

// A layer system with one layer, id 5, named "Foreground", at depth -100.
bool FindTestLayer(CRunningRoom*, int32_t id, RoomLayerRef* out) {
    // On a miss the output is left untouched, so a caller may read it only after true.
    if (id != 5) return false;
    *out = RoomLayerRef{nullptr, 5, -100.0f};
    return true;
}
bool FindTestLayerByName(CRunningRoom*, const char* name, RoomLayerRef* out) {
    // Letter case is ignored, so "FOREGROUND" finds the layer too. The name must not be null, as
    // strcasecmp reads it; the test that passes null uses an empty look-up instead.
    if (strcasecmp(name, "Foreground") != 0) return false;
    *out = RoomLayerRef{nullptr, 5, -100.0f};
    return true;
}

TEST_F(InstanceCommands, CreateOnALayerWithoutLayersGivesTheMessages) {
    int32_t o = ObjectWith({0, 14});
    // An empty look-up is how a game without layers appears to the commands, which must then treat
    // each layer as not found.
    ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::layers, RoomLayerLookup{});
    {
        // The look-up by id reports on the debug console, while the one by name goes through the
        // error report, so the two are checked in different places. The braces end the capture
        // before the calls by name.
        ConsoleCapture console;
        EXPECT_EQ(Command_InstanceCreateLayer(o, 1, 2, 5), nullptr);
        EXPECT_EQ(console.debug.text, "Specified layer does not exist\n");
    }
    EXPECT_EQ(Command_InstanceCreateLayerName(o, 1, 2, "Foreground"), nullptr);
    EXPECT_TRUE(LastErrorHas("instance_create_layer :: specified layer \"Foreground\" does not exist"))
        << Error_LastText();
    Error_ResetState();
    // A null name is accepted and shows up in the message as an empty text.
    EXPECT_EQ(Command_InstanceCreateLayerName(o, 1, 2, nullptr), nullptr);
    EXPECT_TRUE(LastErrorHas("instance_create_layer :: specified layer \"\" does not exist")) << Error_LastText();
    EXPECT_EQ(room->active.count, 0);
    EXPECT_TRUE(table.runs.empty());
}

TEST_F(InstanceCommands, CreateOnALayerTakesItsDepthAndRunsTheCreationEvents) {
    // The object's own depth of 7 must lose against the layer's -100.
    int32_t o = ObjectWith({0, 14}, -1, 7);
    ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::layers,
                      RoomLayerLookup{FindTestLayer, FindTestLayerByName});
    // Depth -50 lies between the layer's -100 and the object's 7. The new instances land before
    // this one only if they are filed by the layer's depth, and after it if filed by their
    // object's.
    CInstance* front = Command_InstanceCreateDepth(o, 0, 0, -50);
    table.runs.clear();
    CInstance* by_id = Command_InstanceCreateLayer(o, 1, 2, 5);
    CInstance* by_name = Command_InstanceCreateLayerName(o, 3, 4, "FOREGROUND");
    ASSERT_NE(by_id, nullptr);
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(table.runs,
              (std::vector<std::string>{Run(o, 14, by_id), Run(o, 0, by_id), Run(o, 14, by_name), Run(o, 0, by_name)}));
    for (CInstance* i : {by_id, by_name}) {
        EXPECT_EQ(i->depth, -100.0f);
        EXPECT_EQ(i->layer, 5);
        EXPECT_EQ(i->create_done, 1);
    }
    EXPECT_EQ(by_name->x, 3.0f);
    // by_id and by_name share the depth -100 and keep the order in which they were created.
    EXPECT_EQ(Ids(room->active), (std::vector<int32_t>{by_id->id, by_name->id, front->id}));

    // Missing layers and objects, with the look-up installed.
    {
        ConsoleCapture console;
        EXPECT_EQ(Command_InstanceCreateLayer(o, 0, 0, 6), nullptr);
        EXPECT_EQ(console.debug.text, "Specified layer does not exist\n");
    }
    EXPECT_EQ(Command_InstanceCreateLayerName(o, 0, 0, "Background"), nullptr);
    EXPECT_TRUE(LastErrorHas("specified layer \"Background\" does not exist")) << Error_LastText();
    Error_ResetState();
    // The layer exists here, so the report must name the object and not the layer.
    EXPECT_EQ(Command_InstanceCreateLayer(o + 30, 0, 0, 5), nullptr);
    EXPECT_TRUE(LastErrorHas("Creating instance for non-existing object: " + std::to_string(o + 30)));
    Error_ResetState();
    EXPECT_EQ(Command_InstanceCreateLayerName(-2, 0, 0, "Foreground"), nullptr);
    EXPECT_TRUE(LastErrorHas("Creating instance for non-existing object: -2"));
    // Only front, by_id and by_name remain; none of the refused calls added an instance.
    EXPECT_EQ(room->active.count, 3);
    // Puts the empty look-up back, so that the finders of this test do not outlast it.
    ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::layers, RoomLayerLookup{});
}

// ---- rooms -----------------------------------------------------------------------------------

TEST_F(InstanceCommands, RoomGotoThroughTheRoomOrder) {
    for (int32_t r = 0; r < 3; ++r) ASSERT_EQ(Room_Add(), r);
    // The order differs from the numbering on purpose: the next room after 2 is 0 and not 3, and
    // the one before 1 is also 0. Room 2 is first and room 1 last, which the two end cases use.
    Room_LoadOrder({2, 0, 1});
    enum Kind { Goto, Previous, Next, Restart };
    struct Case {
        const char* name;
        Kind kind;
        int32_t argument;
        int32_t code;
        const char* report; // null: no report
    };
    // An accepted request leaves the room's number as the code. A refused one leaves the code for
    // a fatal end together with a report.
    const Case cases[] = {
        {"goto", Goto, 1, 1, nullptr},
        {"goto missing", Goto, 5, RUN_CODE_END_FATAL, "Unexisting room number: 5"},
        {"goto negative", Goto, -3, RUN_CODE_END_FATAL, "Unexisting room number: -3"},
        {"next in the middle", Next, 2, 0, nullptr},
        {"next at the last", Next, 1, RUN_CODE_END_FATAL, "Moving to next room after the last room."},
        {"previous in the middle", Previous, 1, 0, nullptr},
        {"previous at the first", Previous, 2, RUN_CODE_END_FATAL, "Moving to previous room before the first room."},
        {"restart", Restart, 0, 0, nullptr},
        {"restart of a missing room", Restart, 9, RUN_CODE_END_FATAL, "Unexisting room number: 9"},
    };
    for (const Case& c : cases) {
        Error_ResetState();
        // Each case starts with no request pending, so the code read below comes from its own
        // command.
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        // Any value but 0 would do: an accepted request must set it back to 0.
        Variable_GlobalState().transition_kind = 3;
        // Kept as a copy, because a report may replace the text behind the pointer before the
        // comparison.
        const std::string text_before = Error_LastText();
        switch (c.kind) {
        case Goto:
            Command_RoomGoto(c.argument);
            break;
        case Previous:
            Command_RoomGotoPreviousFrom(c.argument);
            break;
        case Next:
            Command_RoomGotoNextFrom(c.argument);
            break;
        case Restart:
            Command_RoomRestartFrom(c.argument);
            break;
        }
        EXPECT_EQ(Event_NewRoom(), c.code) << c.name;
        if (c.report != nullptr) {
            EXPECT_NE(Error_LastText(), text_before) << c.name;
            EXPECT_TRUE(LastErrorHas(c.report)) << c.name << ": " << Error_LastText();
        } else {
            EXPECT_EQ(Error_LastText(), text_before) << c.name;
            EXPECT_EQ(Variable_GlobalState().transition_kind, 0) << c.name;
        }
    }
    // The refused cases are not checked for clearing the transition, so it is set back by hand for
    // later tests.
    Variable_GlobalState().transition_kind = 0;
}

// ---- motion ----------------------------------------------------------------------------------

TEST_F(InstanceCommands, MoveContactStopsBeforeTheFirstCollision) {
    int32_t mover = table.Add(block);
    int32_t ghost = table.Add(block); // not solid
    struct Case {
        const char* name;
        float start_x;
        float max_distance;
        bool all;
        int32_t obstacle; // object at x = 50, or -1
        float end_x;
    };
    // The obstacle -2 stands for the solid wall. The mover is 16 wide, so before a wall at 50 it
    // stops at 50 - 16 = 34. From 40 it covers 40 to 55 and overlaps already, so it stays. A
    // distance of 0 means a limit of 1000, and 10.6 is rounded to 11.
    const Case cases[] = {
        {"solid wall", 0, 0, false, -2, 34},
        {"limited distance", 0, 10, false, -2, 10},
        {"distance rounds", 0, 10.6f, false, -2, 11},
        {"already overlapping", 40, 0, false, -2, 40},
        {"non-solid ignored", 0, 0, false, ghost, 1000},
        {"non-solid counts with all", 0, 0, true, ghost, 34},
        {"nothing in the way", 0, 0, false, -1, 1000},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since the mover or wall of the case before would stand in the
        // way.
        room->RemoveAllInstances();
        if (c.obstacle == -2)
            Solid(50, 100);
        else if (c.obstacle >= 0)
            room->CreateInstance(50, 100, c.obstacle);
        CInstance* i = room->CreateInstance(c.start_x, 100, mover);
        // Direction 0 is to the right, so only x may change.
        Command_MoveContact(i, 0, c.max_distance, c.all);
        EXPECT_EQ(i->x, c.end_x) << c.name;
        EXPECT_EQ(i->y, 100.0f) << c.name;
    }
}

TEST_F(InstanceCommands, MoveContactUpwardsAndMoveOutside) {
    int32_t mover = table.Add(block);
    Solid(100, 0);
    CInstance* i = room->CreateInstance(100, 40, mover);
    Command_MoveContact(i, 90, 0, false); // up: y decreases
    EXPECT_FLOAT_EQ(i->x, 100.0f);
    // The wall covers y 0 to 15, so the mover stops at 16. A tolerance is used because the sine
    // and cosine of 90 degrees are not exact in floating point.
    EXPECT_NEAR(i->y, 16.0f, 0.01f);
    i->SetPosition(100, 10);
    // At y = 10 the two overlap, and 6 steps down to 16 clear the wall, so the result is true.
    EXPECT_TRUE(Command_MoveOutside(i, 270, 0, false)); // down until clear of the wall
    EXPECT_NEAR(i->y, 16.0f, 0.5f);
    i->SetPosition(100, 0);
    // From y = 0 it would take 16 steps to get clear, but only 3 are allowed. The instance still
    // moves those 3, and false tells that it is not free yet.
    EXPECT_FALSE(Command_MoveOutside(i, 270, 3, false));
    EXPECT_NEAR(i->y, 3.0f, 0.01f);
}

TEST_F(InstanceCommands, BounceReversesTheBlockedComponents) {
    int32_t mover = table.Add(block);
    struct Case {
        const char* name;
        float x, y, hspeed, vspeed;
        float wall_x, wall_y;
        float hspeed_after, vspeed_after;
    };
    // At 34 the mover covers 34 to 49, and a step of 2 reaches 51, into the wall at 50. In the
    // corner case, a step along x alone or y alone still passes the wall and only the two together
    // hit, so both components are reversed.
    const Case cases[] = {
        {"wall to the right", 34, 0, 2, 1, 50, 0, -2, 1},
        {"floor below", 0, 34, 1, 2, 0, 50, 1, -2},
        {"corner, both axes free alone", 34, 34, 2, 2, 50, 50, -2, -2},
        {"nothing hit", 0, 0, 2, 2, 300, 300, 2, 2},
    };
    for (const Case& c : cases) {
        room->RemoveAllInstances();
        Solid(c.wall_x, c.wall_y);
        CInstance* i = room->CreateInstance(c.x, c.y, mover);
        i->SetHSpeed(c.hspeed);
        i->SetVSpeed(c.vspeed);
        // The two flags choose the plain method instead of the precise one, and solid instances
        // only.
        Command_MoveBounce(i, false, false);
        EXPECT_EQ(i->hspeed, c.hspeed_after) << c.name;
        EXPECT_EQ(i->vspeed, c.vspeed_after) << c.name;
        // Turning signs must not change the length: components 2 and 1 give about 2.236 before and
        // after.
        EXPECT_FLOAT_EQ(i->speed, std::sqrt(c.hspeed * c.hspeed + c.vspeed * c.vspeed)) << c.name;
    }
}

TEST_F(InstanceCommands, PreciseBounceMirrorsTheFreeDirections) {
    int32_t mover = table.Add(block);
    // The wall reaches from y = -100 to 299, so the mover at y = 100 cannot slip past its ends,
    // and only the horizontal part of a step decides whether it is free.
    int32_t tall = AddSprite(16, 400, 0, 0);
    int32_t wall = table.Add(tall);
    table.objects[static_cast<size_t>(wall)].settings.solid = true;
    room->CreateInstance(50, -100, wall);
    // At 33 the mover's right edge is at 48. A straight step of 2 reaches the wall at 50, while a
    // step at 50 degrees moves only 2 * 0.643 = 1.29 to the right and stays clear.
    CInstance* i = room->CreateInstance(33, 100, mover);
    i->SetSpeed(2);
    i->SetDirection(0);
    Command_MoveBounce(i, true, false);
    // Free at +-50 degrees only: 50 + -50 + 180 - 0.
    EXPECT_FLOAT_EQ(i->direction, 180.0f);
    // The components must follow the new direction: a speed of 2 at 180 degrees is -2 along x.
    EXPECT_FLOAT_EQ(i->hspeed, -2.0f);

    // Away from the wall nothing changes.
    i->SetPosition(200, 100);
    i->SetDirection(30);
    Command_MoveBounce(i, true, false);
    EXPECT_FLOAT_EQ(i->direction, 30.0f);
}

TEST_F(InstanceCommands, SnapRoundsToTheGridTiesToEven) {
    int32_t o = table.Add(-1);
    struct Case {
        float x, y, h, v, x_after, y_after;
    };
    // The position is divided by the grid, rounded and multiplied back: 41 / 16 = 2.56 gives 3 and
    // so 48, while 15 / 10 = 1.5 and 25 / 10 = 2.5 both go to the even 2 and so 20. A grid of 0 or
    // below leaves that axis alone, as the -3 with grid -2 shows.
    const Case cases[] = {
        {24.5f, 0, 1, 0, 24, 0}, {25.5f, 0, 1, 0, 26, 0},    {13.3f, 7.7f, 0, 0, 13.3f, 7.7f},
        {37, 0, 16, 0, 32, 0},   {41, 0, 16, 0, 48, 0},      {0, 15, 0, 10, 0, 20},
        {0, 25, 0, 10, 0, 20},   {-24, -3, 16, -2, -32, -3},
    };
    for (const Case& c : cases) {
        CInstance* i = room->CreateInstance(c.x, c.y, o);
        Command_MoveSnap(i, c.h, c.v);
        EXPECT_EQ(i->x, c.x_after) << c.x << " by " << c.h;
        EXPECT_EQ(i->y, c.y_after) << c.y << " by " << c.v;
    }
}

TEST_F(InstanceCommands, WrapMovesToTheOtherSideInTheDirectionOfMotion) {
    int32_t o = table.Add(block);
    // Set here because the expected positions depend on the room's size.
    room->width = 640;
    room->height = 480;
    struct Case {
        const char* name;
        float x, y, hspeed, vspeed;
        bool horizontal, vertical;
        float x_after, y_after;
    };
    // The jump is the room's size plus the sprite's: 640 + 16 = 656 across and 480 + 16 = 496
    // down. So -5 becomes 651, 650 becomes -6 and -1 becomes 495. An instance outside but moving
    // back into the room stays, and x = 640 already counts as outside.
    const Case cases[] = {
        {"left edge", -5, 10, -1, 0, true, true, 651, 10},
        {"right edge", 650, 10, 1, 0, true, true, -6, 10},
        {"right edge exactly", 640, 10, 1, 0, true, true, -16, 10},
        {"left of room moving right", -5, 10, 1, 0, true, true, -5, 10},
        {"bottom edge", 10, 490, 0, 2, true, true, 10, -6},
        {"top edge", 10, -1, 0, -2, true, true, 10, 495},
        {"horizontal off", -5, 10, -1, 0, false, true, -5, 10},
        {"inside", 100, 100, 3, 3, true, true, 100, 100},
    };
    for (const Case& c : cases) {
        CInstance* i = room->CreateInstance(c.x, c.y, o);
        // The speed is needed even though the instance is not stepped, because its sign decides
        // which edge is tested.
        i->SetHSpeed(c.hspeed);
        i->SetVSpeed(c.vspeed);
        Command_MoveWrap(i, c.horizontal, c.vertical);
        EXPECT_EQ(i->x, c.x_after) << c.name;
        EXPECT_EQ(i->y, c.y_after) << c.name;
    }
}

TEST_F(InstanceCommands, MoveTowardsPointHeadsForIt) {
    CInstance* i = room->CreateInstance(10, 10, table.Add(-1));
    Command_MoveTowardsPoint(i, 10, 50, 4);
    // y grows downwards while angles run anticlockwise, so a point straight below lies at 270
    // degrees and gives a positive vertical speed.
    EXPECT_FLOAT_EQ(i->direction, 270.0f);
    EXPECT_FLOAT_EQ(i->speed, 4.0f);
    EXPECT_FLOAT_EQ(i->vspeed, 4.0f);
    EXPECT_FLOAT_EQ(i->hspeed, 0.0f);
}

// ---- the target iterator ---------------------------------------------------------------------

std::vector<int32_t> Walk(InstanceIterator& it, int32_t limit = 100) {
    std::vector<int32_t> ids;
    // The limit ends the loop even if the iterator never gives null, so a broken walk fails a
    // comparison instead of hanging.
    for (CInstance* i = it.Current(); i != nullptr && limit-- > 0; it.Next(), i = it.Current()) ids.push_back(i->id);
    return ids;
}

TEST_F(InstanceCommands, IteratorTargets) {
    int32_t parent = table.Add(-1);
    int32_t child = table.Add(-1);
    table.objects[static_cast<size_t>(child)].parent = parent;
    int32_t unrelated = table.Add(-1);
    int32_t empty = table.Add(-1);
    CInstance* a = room->CreateInstance(0, 0, parent);
    CInstance* b = room->CreateInstance(0, 0, unrelated);
    CInstance* c = room->CreateInstance(0, 0, child);
    InstanceIterator it;
    struct Case {
        const char* name;
        int32_t target;
        std::vector<int32_t> ids;
    };
    // Negative targets have fixed meanings, here -1, -2 and -3; another one, such as -7, gives an
    // empty walk. Values from the first instance id upwards are looked up as ids, smaller ones as
    // object indexes.
    const Case cases[] = {
        {"self", -1, {b->id}},
        {"other", -2, {c->id}},
        {"all", -3, Ids(room->active)},
        {"id", a->id, {a->id}},
        {"missing id", c->id + 50, {}},
        {"object", unrelated, {b->id}},
        {"object without instances", empty, {}},
        {"missing object", 77, {}},
        {"unknown negative target", -7, {}},
    };
    for (const Case& cs : cases) {
        // The same iterator is used for each case, so Init must clear what the previous walk left.
        // b is passed as self and c as other.
        it.Init(cs.target, b, c, false);
        EXPECT_EQ(Walk(it), cs.ids) << cs.name;
    }
    // The parent's walk includes its child (as the object table lists them).
    table.objects[static_cast<size_t>(parent)].instances.push_back(c);
    // Self and other may be null, since an object target does not use them.
    it.Init(parent, nullptr, nullptr, false);
    EXPECT_EQ(Walk(it), (std::vector<int32_t>{a->id, c->id}));
}

TEST_F(InstanceCommands, IteratorVisitsEachOnceWhileTheWalkChangesInstances) {
    int32_t o = ObjectWith({0});
    int32_t other_object = table.Add(-1);
    CInstance* first = room->CreateInstance(0, 0, o);
    CInstance* second = room->CreateInstance(0, 0, o);
    CInstance* third = room->CreateInstance(0, 0, o);
    // Starts under another object, so it can enter the walk only through the change made below.
    CInstance* changed = room->CreateInstance(0, 0, other_object);
    InstanceIterator it;
    it.Init(o, nullptr, nullptr, false);
    std::vector<int32_t> visited;
    CInstance* created = nullptr;
    // The bound of 20 stops a walk that keeps finding the same instances; Next is called only
    // after the body has made its changes.
    for (CInstance* i = it.Current(); i != nullptr && visited.size() < 20; it.Next(), i = it.Current()) {
        visited.push_back(i->id);
        // Done on the first visit, while second has not been reached yet, so the walk has to cope
        // with changes ahead of its position.
        if (i == first) {
            // During the walk: one instance is destroyed, one is created and one changes into
            // the object being walked.
            Command_InstanceDestroy(second);
            created = Command_InstanceCreate(o, 5, 5);
            // The change waits in the pending list, because the object lists are not refiled until
            // that list is applied.
            Command_InstanceChange(changed, o, false);
        }
    }
    ASSERT_NE(created, nullptr);
    // Destroyed instances stay listed until the room removes them; the new instance joins the
    // object's list; the changed one is met through the pending object changes, after them.
    EXPECT_EQ(visited, (std::vector<int32_t>{first->id, second->id, third->id, created->id, changed->id}));
    // The walk does not filter out destroyed instances; a caller that must skip them has to test
    // the mark itself.
    EXPECT_EQ(second->marked, 1);
}

TEST_F(InstanceCommands, IteratorReachesDeactivatedInstancesOnlyWhenAsked) {
    int32_t o = table.Add(-1);
    CInstance* a = room->CreateInstance(0, 0, o);
    CInstance* b = room->CreateInstance(0, 0, o);
    b->SetDeactivated(true);
    // Moves b from the room's active list to its deactivated one, following the flag set above.
    room->UpdateActivation();
    // With the pending entry gone and b taken out of the object's list on the next line, the
    // room's deactivated list is the only place left where the walk can find it.
    Instance_PendingActivations().Clear();
    table.objects[static_cast<size_t>(o)].instances = {a};
    InstanceIterator it;
    it.Init(o, nullptr, nullptr, false);
    EXPECT_EQ(Walk(it), (std::vector<int32_t>{a->id}));
    it.Init(o, nullptr, nullptr, true);
    // Deactivated instances come after those in the object's list.
    EXPECT_EQ(Walk(it), (std::vector<int32_t>{a->id, b->id}));
}

// ---- the target room of the layer functions ---------------------------------------------------

TEST_F(InstanceCommands, TargetRoomIsTheSetRoomWhileItRuns) {
    for (int32_t r = 0; r < 3; ++r) ASSERT_EQ(Room_Add(), r);
    Run_Reset();
    // The test needs the fixture's room to be the current one again after the reset, as it is the
    // expected fallback.
    Room_SetCurrent(room);
    Room_SetTargetRoom(-1);
    EXPECT_EQ(Room_GetTargetRoom(), room);
    // Room 1 exists in the table but has not been started, so the current room is used instead.
    Room_SetTargetRoom(1); // no running copy yet
    EXPECT_EQ(Room_GetTargetRoom(), room);
    // Rooms 1 and 2 get running copies; room 2 is current.
    Run_StartRoom(1, true);
    CRunningRoom* one = Run_RoomSlot(1);
    Run_StartRoom(2, false);
    CRunningRoom* two = Run_RoomSlot(2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(Room_Current(), two);
    struct Case {
        int32_t target;
        CRunningRoom* expected;
    };
    // Only 1 and 2 have running copies. Room 0 was never started, 3 and 1000000 lie beyond the
    // rooms, and negative numbers name none, so each of these falls back to the current room.
    const Case cases[] = {{-1, two}, {1, one}, {2, two}, {0, two}, {3, two}, {-7, two}, {1000000, two}};
    for (const Case& c : cases) {
        Room_SetTargetRoom(c.target);
        // The number is kept as set, even if it names no room; the fallback is worked out when the
        // room is asked for.
        EXPECT_EQ(Room_TargetRoom(), c.target);
        EXPECT_EQ(Room_GetTargetRoom(), c.expected) << c.target;
    }
    // Clears the target and the running rooms, then makes the fixture's room current again for the
    // teardown.
    Room_SetTargetRoom(-1);
    Run_Reset();
    Room_SetCurrent(room);
}

} // namespace
