// A writer-built world for the Game family's and the action library's built-ins: sprites with
// full and precise masks, objects with logging event handlers (a child of a parent, a solid wall,
// a precise one), three rooms in the room order, started through Run_Start. Built-ins are found
// by name in their implementation lists and called with the test's self and other.
#pragma once

#include "support/Builtin_ListCaller.h"
#include "support/Object_TestSupport.h"

#include "builtins/Builtin_World.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Support_Timer.h"
#include "core/Value_TestSupport.h"
#include "core/Variable_Global.h"
#include "load/Game_Load.h"
#include "resources/Sprite_Main.h"
#include "support/Hooks_Edit.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace world_test {

// Objects of the world, by index.
enum Object : int32_t { kParent, kChild, kWall, kPrecise, kBare, kOther, kObjectCount };
// Sprites: a 16 x 16 block and a 16 x 16 precise one solid in its left half.
enum Sprite : int32_t { kBlock, kHalf };
// Rooms in the room order 0, 1, 2.
enum Room : int32_t { kRoom0, kRoom1, kRoom2 };

// Event codes: object * 10 + kind.
enum EventKind : int32_t { kCreate, kPreCreate, kDestroy, kCleanUp, kStep, kUser0, kNoLives, kNoHealth, kKinds = 10 };
// Indexed by EventKind, so the order has to follow the enum. There are eight names, for kinds 0 to
// 7, while kKinds is 10; RunEvent turns away kinds 8 and 9 before it indexes this array.
inline const char* const kKindNames[] = {"Create", "PreCreate", "Destroy", "CleanUp",
                                         "Step",   "User0",     "NoLives", "NoHealth"};
// Indexed by Object; a new object needs its name at the same position, or the log lines name the
// wrong one.
inline const char* const kObjectNames[kObjectCount] = {"parent", "child", "wall", "precise", "bare", "other"};

// A static inside an inline function is one vector for the whole program, so the event runner and
// the tests see the same log whichever source file includes this header.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
// Extra work of a handler, by code.
inline std::map<int32_t, std::function<void(CInstance* self, CInstance* other)>>& Actions() {
    // Keyed by the values Code() gives. SetUp and TearDown both empty the map, so a handler's
    // extra work lasts for one test.
    static std::map<int32_t, std::function<void(CInstance*, CInstance*)>> actions;
    return actions;
}
// Packs object and kind into one number that RunEvent splits again by division and remainder: the
// child's Step is 1 * 10 + 4 = 14, and 14 / 10 = 1, 14 % 10 = 4. This works as long as every kind
// stays below kKinds.
inline int32_t Code(int32_t object, EventKind kind) {
    return object * kKinds + kind;
}

// Stands in for the game's event code. It writes one line such as "Create child 100002" and then
// runs the action registered for the code, so events set off by that action are logged after the
// event that caused them. The result is false for a code that belongs to no object or kind of this
// world. `self` is read without a check and must not be null.
inline bool RunEvent(int32_t code, CInstance* self, CInstance* other) {
    const int32_t object = code / kKinds, kind = code % kKinds;
    if (object < 0 || object >= kObjectCount || kind > kNoHealth) return false;
    Log().push_back(std::string(kKindNames[kind]) + " " + kObjectNames[object] + " " + std::to_string(self->id));
    auto action = Actions().find(code);
    if (action != Actions().end()) action->second(self, other);
    return true;
}

// The mask is one byte per pixel, row by row, so pixel (x, y) sits at y * 16 + x. A precise sprite
// sets x 0 to 7 only, which is 128 of the 256 bytes, while its bounding box still spans 0 to 15. A
// point at x = 12 is therefore inside the box but off the mask.
inline gamefile::SpriteDef SquareSprite(const char* name, bool precise) {
    gamefile::SpriteDef sprite{.name = name, .width = 16, .height = 16, .bbox_right = 15, .bbox_bottom = 15};
    sprite.precise = precise ? 1 : 0;
    std::vector<uint8_t> mask(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) mask[static_cast<size_t>(y * 16 + x)] = (!precise || x < 8) ? 1 : 0;
    sprite.masks = {mask};
    sprite.entries = {0}; // one frame
    return sprite;
}

inline void FillWorld(gamefile::Writer& writer) {
    // Both sprites list entry 0, so this single page entry serves them both.
    writer.PageEntries(
        {{.width = 16, .height = 16, .target_width = 16, .target_height = 16, .full_width = 16, .full_height = 16}});
    // The position in this list is the sprite's index and must agree with the Sprite enum.
    writer.Sprites({SquareSprite("spr_block", false), SquareSprite("spr_half", true)});
    // Gives an object its own handler for each of the eight logged kinds, so the child answers
    // with its own code and not its parent's. The code carries the object's index, which is how
    // the log tells the two apart.
    auto events = [](int32_t object) {
        return std::vector<gamefile::EventDef>{{.type = 0, .sub = 0, .code_ids = {Code(object, kCreate)}},
                                               {.type = 14, .sub = 0, .code_ids = {Code(object, kPreCreate)}},
                                               {.type = 1, .sub = 0, .code_ids = {Code(object, kDestroy)}},
                                               {.type = 12, .sub = 0, .code_ids = {Code(object, kCleanUp)}},
                                               {.type = 3, .sub = 0, .code_ids = {Code(object, kStep)}},
                                               {.type = 7, .sub = 6, .code_ids = {Code(object, kNoLives)}},
                                               {.type = 7, .sub = 9, .code_ids = {Code(object, kNoHealth)}},
                                               {.type = 7, .sub = 10, .code_ids = {Code(object, kUser0)}}};
    };
    // The position is the object's index and must follow the Object enum, since the codes, the
    // parent link and the room's instances all use those values. The bare object is the one given
    // no sprite.
    writer.Objects({
        {.name = "obj_parent", .sprite = kBlock, .event_types = 15, .events = events(kParent)},
        {.name = "obj_child", .sprite = kBlock, .parent = kParent, .event_types = 15, .events = events(kChild)},
        {.name = "obj_wall", .sprite = kBlock, .solid = true, .event_types = 15, .events = events(kWall)},
        {.name = "obj_precise", .sprite = kHalf, .event_types = 15, .events = events(kPrecise)},
        {.name = "obj_bare", .event_types = 15, .events = events(kBare)},
        {.name = "obj_other", .sprite = kBlock, .event_types = 15, .events = events(kOther)},
    });
    gamefile::RoomDef first{.name = "room_first", .caption = "First", .width = 640, .height = 480, .speed = 60};
    // Only the first room holds instances. Their ids stay below the header's last_instance_id of
    // 100010, and SetUp looks up 100001 to use as `self`.
    first.instances = {{.x = 100, .y = 100, .object = kParent, .id = 100001},
                       {.x = 200, .y = 100, .object = kChild, .id = 100002}};
    gamefile::RoomDef middle{.name = "room_middle", .width = 320, .height = 240, .speed = 30};
    gamefile::RoomDef last{.name = "room_last", .width = 800, .height = 600, .speed = 30};
    writer.Rooms({first, middle, last});
}

// Instance variable slots of every instance, and global variables.
constexpr int32_t kSlots = 3;
constexpr int32_t kGlobals = 2;

// 6 * 10 = 60 entries, enough for the highest code in use, Code(kOther, kNoHealth) = 57. The casts
// keep two different enum types out of one multiplication.
inline int32_t CodeEntryCount() {
    return static_cast<int32_t>(kObjectCount) * static_cast<int32_t>(kKinds);
}

class WorldGame : public ::testing::Test {
protected:
    WorldGame()
        : game(FillWorld, CodeEntryCount(),
               gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0, 1, 2}}) {}

    // The order matters: the code runner, the slot count and the global object are in place before
    // Run_Start, because starting the run creates the first room's instances and fires their
    // events.
    void SetUp() override {
        ASSERT_TRUE(game.loaded) << game.Error();
        ASSERT_TRUE(Game_LoadPageResources(game.game->data)) << game.Error();
        Error_ResetState();
        Error_SetLastText("");
        Log().clear();
        Actions().clear();
        // Kept so that TearDown can put back the runner that was set before this test.
        saved_runner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, RunEvent);
        Instance_SetSlotCount(kSlots);
        globals = std::make_unique<ZOObjectBase>(kGlobals, VALUE_UNSET);
        Variable_SetGlobalObject(globals.get());
        Variable_GlobalState_Reset();
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Start();
        self = CInstance::Find(100001);
        ASSERT_NE(self, nullptr);
        // Drops the events of the start, so a test's log begins with what the test itself causes.
        Log().clear();
    }
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        Instance_DeleteAll();
        // The runtime is given only a raw pointer to the global object, so that pointer is cleared
        // before the object is destroyed.
        Variable_SetGlobalObject(nullptr);
        globals.reset();
        Instance_SetSlotCount(0);
        Variable_GlobalState_Reset();
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, saved_runner);
        Actions().clear();
        Event_SetActionRelative(false);
        Sprite_Init();
    }

    // Calls a built-in of the lists as the call table does: shallow argument copies, the result
    // undefined first, the record running. The result is kept until the next call.
    RValue& Call(const char* name, std::vector<RValue> args = {}, CInstance* as = nullptr, CInstance* other = nullptr) {
        // The returned reference is to the member `result`, so the next Call overwrites it; read
        // or copy a value before calling again. A null `as` means the fixture's `self`, while a
        // null `other` is passed on as null.
        RValue_Free(result);
        result = CallFromLists(lists, name, std::move(args), {.self = as != nullptr ? as : self, .other = other});
        return result;
    }
    double Number(const char* name, std::vector<RValue> args = {}, CInstance* as = nullptr,
                  CInstance* other = nullptr) {
        RValue& r = Call(name, std::move(args), as, other);
        EXPECT_EQ(r.kind & KIND_MASK, static_cast<uint32_t>(VALUE_REAL)) << name;
        return r.real;
    }
    // A new instance through instance_create (its Create events logged, then the log cleared).
    CInstance* Create(int32_t object, float x, float y) {
        // The built-in gives the new id as a number, which is turned back into the instance. The
        // pointer is null if no instance has that id.
        CInstance* made = CInstance::Find(static_cast<int32_t>(Number("instance_create", {N(x), N(y), N(object)})));
        Log().clear();
        return made;
    }
    static RValue N(double number) { return make_real(number); }
    static RValue S(const char* text) { return make_string(text); }
    // The last non-fatal or fatal report's text contains `text`.
    static bool Reported(const char* text) { return std::string(Error_LastText()).find(text) != std::string::npos; }

    object_test::TableGame game;
    // Calls find only names in these lists, which are the Game family's five. A test of the action
    // library has to add its lists here first.
    std::vector<BuiltinImplList> lists{Motion_Builtins(), MotionPlanning_Builtins(), Collision_Builtins(),
                                       Instance_Builtins(), Room_Builtins()};
    std::unique_ptr<ZOObjectBase> globals;
    EventCodeRunner saved_runner = nullptr;
    CInstance* self = nullptr;
    RValue result = make_undefined();
    ErrorCapture errors;

public:
    // Frees the result of the last Call, which no later Call is left to free.
    ~WorldGame() override { RValue_Free(result); }
};

} // namespace world_test
