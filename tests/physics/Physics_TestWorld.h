// A writer-built world for the physics tests: a 16 x 16 sprite, physics objects (a ball, a box, a
// static floor, a sensor, a child of the box that inherits its collisions, an object without
// collisions), a plain object, and two rooms in the room order: a physics room (speed 60,
// gravity (0, 10), 0.1 metres per pixel) and a room without physics. The run starts through
// Run_Start with the physics hooks the program installs; Collision events are logged.
#pragma once

#include "support/Builtin_ListCaller.h"
#include "support/Object_TestSupport.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Value_TestSupport.h"
#include "core/Variable_Global.h"
#include "load/Game_Load.h"
#include "physics/PhysicsFixture_Class.h"
#include "physics/PhysicsJoint_Class.h"
#include "physics/PhysicsObject_Class.h"
#include "physics/PhysicsWorld_Class.h"
#include "physics/Physics_Builtins.h"
#include "physics/Physics_Failure.h"
#include "physics/Physics_Instance.h"
#include "physics/Physics_Variables.h"
#include "resources/Sprite_Main.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"
#include "world/World_Hash.h"
#include "world/World_Hooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace physics_test {

// The values are object indices in the game data, so they must keep the order of the list in
// FillWorld and of kObjectNames below. kObjectCount comes last and sizes the names.
enum Object : int32_t { kBall, kBox, kFloor, kSensor, kChild, kLoner, kPlain, kObjectCount };
// Likewise the rooms' indices, in the order FillWorld writes them.
enum Room : int32_t { kPhysicsRoom, kPlainRoom };
inline const char* const kObjectNames[kObjectCount] = {"ball", "box", "floor", "sensor", "child", "loner", "plain"};

// Collision handler codes: 100 + self object x 10 + other object.
inline int32_t CollisionCode(int32_t self, int32_t other) {
    // The ball (0) meeting the floor (2) gives 102, which RunEvent takes apart again. Each index
    // gets one decimal digit, so this holds for up to ten objects.
    return 100 + self * 10 + other;
}

// One log shared by all tests in the program; SetUp empties it.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
// An optional action run inside each logged collision. Tests usually capture their locals by
// reference, so it is cleared in both SetUp and TearDown and cannot outlive them.
inline std::function<void(CInstance*, CInstance*)>& OnCollision() {
    static std::function<void(CInstance*, CInstance*)> action;
    return action;
}

// Takes the place of the code runner. Codes below 100 count as run and do nothing. The names come
// from the code and not from the instances, so a child running the box's inherited handler against
// the floor, code 112, is logged as "collide box floor".
inline bool RunEvent(int32_t code, CInstance* self, CInstance* other) {
    if (code < 100) return true;
    const int32_t object = (code - 100) / 10, with = (code - 100) % 10;
    Log().push_back(std::string("collide ") + kObjectNames[object] + " " + kObjectNames[with]);
    // The log entry is made first, so the action already finds its own collision in the log.
    if (OnCollision()) OnCollision()(self, other);
    return true;
}

// Builds an object with one Collision event for each entry of collidesWith. The self index must be
// the object's place in FillWorld's list, because it goes into the handler codes.
inline gamefile::ObjectDef PhysicsObject(const char* name, std::vector<std::pair<float, float>> points, int32_t shape,
                                         float density, std::vector<int32_t> collidesWith, int32_t self) {
    gamefile::ObjectDef object{.name = name,
                               .sprite = 0,
                               .physics = true,
                               .shape = shape,
                               .density = density,
                               .restitution = 0.0f,
                               .linear_damping = 0.0f,
                               .angular_damping = 0.0f,
                               .friction = 0.5f,
                               .points = std::move(points),
                               .event_types = 15};
    for (int32_t other : collidesWith)
        object.events.push_back({.type = 4, .sub = other, .code_ids = {CollisionCode(self, other)}});
    return object;
}

// The corners of the full 16 x 16 sprite in pixels, 1.6 metres a side at the room's scale.
inline const std::vector<std::pair<float, float>> kSquare = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};

inline void FillWorld(gamefile::Writer& writer) {
    writer.PageEntries(
        {{.width = 16, .height = 16, .target_width = 16, .target_height = 16, .full_width = 16, .full_height = 16}});
    // The right and bottom edges are inclusive, so 15 covers all 16 pixels; the mask below marks
    // each pixel as solid.
    gamefile::SpriteDef block{.name = "spr_block", .width = 16, .height = 16, .bbox_right = 15, .bbox_bottom = 15};
    block.masks = {std::vector<uint8_t>(16 * 16, 1)};
    block.entries = {0};
    writer.Sprites({block});
    // The order must match the Object enum, as events, parents and Make all refer to objects by
    // index. The floor has no handlers of its own: the ball and the box list it, so their side
    // reports the contact.
    std::vector<gamefile::ObjectDef> objects = {
        PhysicsObject("obj_ball", {{8, 8}, {8, 0}}, 0, 1.0f, {kFloor, kBox}, kBall),
        PhysicsObject("obj_box", kSquare, 1, 1.0f, {kFloor, kBall, kBox}, kBox),
        PhysicsObject("obj_floor", kSquare, 1, 0.0f, {}, kFloor),
        PhysicsObject("obj_sensor", kSquare, 1, 0.0f, {kBall}, kSensor),
        PhysicsObject("obj_child", kSquare, 1, 1.0f, {}, kChild),
        PhysicsObject("obj_loner", kSquare, 1, 1.0f, {}, kLoner),
        {.name = "obj_plain", .sprite = 0, .event_types = 15},
    };
    objects[kSensor].sensor = true;
    // The child lists no collisions itself, so the handlers it runs are the box's.
    objects[kChild].parent = kBox;
    writer.Objects(objects);
    gamefile::RoomDef physics{.name = "room_physics", .width = 640, .height = 480, .speed = 60, .physics = 1};
    physics.gravity_x = 0;
    physics.gravity_y = 10;
    // Together with speed 60 this sets the numbers the tests work with: 10 pixels are one metre
    // and a step is a sixtieth of a second.
    physics.pixels_to_metres = 0.1f;
    gamefile::RoomDef plain{.name = "room_plain", .width = 640, .height = 480, .speed = 60};
    writer.Rooms({physics, plain});
    writer.Paths({{.name = "path_right", .kind = 0, .closed = 0, .points = {{0, 0, 100}, {100, 0, 100}}}});
}

// Must exceed every handler code. The largest that CollisionCode gives for one-digit indices is
// 100 + 9 * 10 + 9 = 199.
inline int32_t CodeEntryCount() {
    return 200;
}

// Builds the game in the constructor, then starts a run in SetUp with the physics hooks in place.
// The code runner, instance variable hooks and check hook are saved and put back, since they are
// shared by the whole test program; step and room physics hooks are simply emptied.
class PhysicsWorldTest : public ::testing::Test {
protected:
    // The room order begins with the physics room, so the run starts there and a world exists as
    // soon as SetUp is done. Loading is checked in SetUp, because a fatal assertion cannot be used
    // in a constructor.
    PhysicsWorldTest()
        : game(FillWorld, CodeEntryCount(),
               gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0, 1}}) {}

    void SetUp() override {
        ASSERT_TRUE(game.loaded) << game.Error();
        ASSERT_TRUE(Game_LoadPageResources(game.game->data)) << game.Error();
        Error_ResetState();
        Error_SetLastText("");
        Log().clear();
        OnCollision() = nullptr;
        // The old runner must be read before the replacement on the next line, or TearDown would
        // put RunEvent back.
        savedRunner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, RunEvent);
        globals = std::make_unique<ZOObjectBase>(2, VALUE_UNSET);
        // Only the raw pointer is registered and the test keeps ownership, so TearDown withdraws
        // it before it frees the object.
        Variable_SetGlobalObject(globals.get());
        Variable_GlobalState_Reset();
        Run_Reset();
        // The hooks have to be in place before Run_Start, which enters the first room and so
        // creates its world.
        Physics_InstallRoomHooks();
        StepHooks step{};
        step.physicsStep = Physics_StepRoom;
        ReplaceWorldHooks(&WorldHooks::step, step);
        savedVariables = World_Hooks().instanceVariables;
        // Works on a copy of the installed hooks, so all but the two physics accessors stay as
        // they were.
        InstanceVariableHooks variables = savedVariables;
        variables.physicsGet = Physics_GetVariable;
        variables.physicsSet = Physics_SetVariable;
        ReplaceWorldHooks(&WorldHooks::instanceVariables, variables);
        savedCheckHook = Physics_SetCheckHook(nullptr);
        Run_Start();
        ASSERT_NE(Room_Current(), nullptr);
        ASSERT_NE(World(), nullptr);
    }
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        // The run is reset and the instances are deleted while the room physics hooks are still
        // installed; those are emptied only afterwards.
        Run_Reset();
        Instance_DeleteAll();
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::physics, {});
        ReplaceWorldHooks(&WorldHooks::instanceVariables, savedVariables);
        Physics_SetCheckHook(savedCheckHook);
        Variable_SetGlobalObject(nullptr);
        globals.reset();
        Variable_GlobalState_Reset();
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, savedRunner);
        OnCollision() = nullptr;
        Sprite_Init();
    }

    // Asks for the current world at each call, so a test that changes rooms does not hold on to an
    // old one.
    static CPhysicsWorld* World() { return Physics_CurrentWorld(); }
    static CInstance* Make(int32_t object, float x, float y) { return Room_Current()->CreateInstance(x, y, object); }
    static CPhysicsObject* BodyOf(const CInstance* instance) { return Physics_ObjectOf(instance); }
    static void Steps(int count) {
        // A whole game step, with events and collisions, and not just an update of the physics
        // world.
        for (int i = 0; i < count; ++i) DoAStep();
    }

    // ---- built-ins ---------------------------------------------------------------------------------
    // Calls a built-in as the call table does (the result starts as the number 0); the result is
    // kept until the next call.
    RValue& Call(const char* name, std::vector<RValue> args = {}, CInstance* self = nullptr,
                 CInstance* other = nullptr) {
        // The previous result is released before it is overwritten. The returned reference points
        // at this one member, so a value needed after another Call must be copied first.
        RValue_Free(result);
        result = CallFromLists({PhysicsWorld_Builtins(), PhysicsJoint_Builtins(), PhysicsParticle_Builtins()}, name,
                               std::move(args), {.self = self, .other = other, .start = make_real(0)});
        return result;
    }
    double Number(const char* name, std::vector<RValue> args = {}, CInstance* self = nullptr,
                  CInstance* other = nullptr) {
        RValue& r = Call(name, std::move(args), self, other);
        // The odd number marks a result that is not a real, so a comparison with an expected value
        // fails visibly instead of reading the wrong field.
        return RValue_Kind(r) == VALUE_REAL ? r.real : -12345.0;
    }
    static RValue N(double number) { return make_real(number); }

    // The non-fatal reports on the error console so far.
    std::vector<std::string> Reports() const { return ConsoleErrorReports(game.console.error.text); }
    // Demands exactly one report, so a second report fails the check even when the first has the
    // right text.
    bool ReportedOnly(const std::string& text) const {
        const std::vector<std::string> reports = Reports();
        return reports.size() == 1 && reports[0].find(text) != std::string::npos;
    }
    // Empties the console text, the captured errors and the error state together, so that the next
    // ReportedOnly counts from nothing.
    void ClearReports() {
        game.console.error.text.clear();
        errors.Clear();
        Error_ResetState();
    }

    // A fixture definition of a box (half sizes in pixels) bound to the instance; its number.
    int32_t BindBox(CInstance* instance, float halfWidth, float halfHeight, float density) {
        const double id = Number("physics_fixture_create");
        Call("physics_fixture_set_box_shape", {N(id), N(halfWidth), N(halfHeight)});
        Call("physics_fixture_set_density", {N(id), N(density)});
        // The number is copied out before the delete below, whose Call replaces the shared result.
        // Deleting the definition afterwards leaves the bound fixture on the body.
        const int32_t number = static_cast<int32_t>(Number("physics_fixture_bind", {N(id), N(instance->id)}, instance));
        Call("physics_fixture_delete", {N(id)});
        return number;
    }

    // Declared first, so the game is destroyed after the members below it.
    object_test::TableGame game;
    std::unique_ptr<ZOObjectBase> globals;
    EventCodeRunner savedRunner = nullptr;
    InstanceVariableHooks savedVariables{};
    PhysicsCheckHook savedCheckHook = nullptr;
    RValue result = make_undefined();
    ErrorCapture errors;

public:
    // The last built-in's result is still held when the test ends; it is released here, after
    // TearDown.
    ~PhysicsWorldTest() override { RValue_Free(result); }
};

} // namespace physics_test
