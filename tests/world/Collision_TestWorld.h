// A small world for collision and room tests: an object table behind IInstanceObjects, sprites
// in the sprite table, and the process-wide instance, collision and room records reset around
// each test.
#pragma once

#include "resources/Sprite_Main.h"
#include "world/Collision_Instance.h"
#include "world/Instance_Objects.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

// Keeps objects by index and hands out their addresses as CObject pointers. These are opaque
// tokens: this class only compares them or maps them back to an index, and they must not be used
// as real CObject records.
class TestObjectTable : public IInstanceObjects {
public:
    struct Object {
        InstanceObjectSettings settings{-1, -1, 0.0f, false, true, false, false};
        int32_t parent = -1;
        // Read by the enabled test that the fixture installs, so a test can switch collisions off
        // for one object.
        bool collisions = true;
        std::vector<CInstance*> instances;
        // Object 2 with type 3 has code 203. The sub number is not part of the code, so two
        // handlers of one type on one object record the same code.
        std::vector<std::pair<int32_t, int32_t>> handlers; // (type, sub) with code = index * 100 + type
    };
    // A deque keeps the records' addresses (the opaque CObject pointers) stable.
    std::deque<Object> objects;
    std::vector<std::string> runs; // "code:instance id" for every code run

    // Returns the new object's index. Parent and handlers keep their defaults until the test sets
    // them through objects.
    int32_t Add(int32_t sprite, float depth = 0, int32_t mask = -1) {
        Object o;
        o.settings.sprite = sprite;
        o.settings.mask = mask;
        o.settings.depth = depth;
        objects.push_back(o);
        return static_cast<int32_t>(objects.size()) - 1;
    }
    CObject* Lookup(int32_t index) override {
        if (index < 0 || index >= static_cast<int32_t>(objects.size())) return nullptr;
        return reinterpret_cast<CObject*>(&objects[static_cast<size_t>(index)]);
    }
    int32_t IndexOf(const CObject* object) override {
        for (size_t i = 0; i < objects.size(); ++i)
            if (reinterpret_cast<const CObject*>(&objects[i]) == object) return static_cast<int32_t>(i);
        return -1;
    }
    // The pointer must come from Lookup on this table: for a foreign one IndexOf gives -1, which
    // becomes a huge index here.
    Object& Of(const CObject* object) { return objects[static_cast<size_t>(IndexOf(object))]; }
    void Settings(const CObject* object, InstanceObjectSettings& out) override { out = Of(object).settings; }
    void AddInstance(CObject* object, CInstance* instance) override { Of(object).instances.push_back(instance); }
    // Removes every occurrence and leaves the list as it was if the instance is not in it.
    void RemoveInstance(CObject* object, CInstance* instance) override {
        auto& list = Of(object).instances;
        list.erase(std::remove(list.begin(), list.end(), instance), list.end());
    }
    int32_t ParentOf(int32_t index) override {
        return index >= 0 && index < static_cast<int32_t>(objects.size()) ? objects[static_cast<size_t>(index)].parent
                                                                          : -1;
    }
    const char* Name(int32_t) override { return "object"; }
    // Walks from the object up through its parents, so the nearest handler wins, and reports the
    // object that owns it. If object 2 inherits type 3 from object 0, the result is owner 0 with
    // code 3. The parent chain must end in -1, since a cycle without a match would never finish.
    bool FindHandler(int32_t index, int32_t type, int32_t sub, EventHandlerRef& out) override {
        for (int32_t o = index; o >= 0; o = ParentOf(o))
            for (auto [t, s] : objects[static_cast<size_t>(o)].handlers)
                if (t == type && s == sub) {
                    out = EventHandlerRef{o, o * 100 + type};
                    return true;
                }
        return false;
    }
    // Only records the run, so self must not be null.
    bool RunCode(int32_t code, CInstance* self, CInstance*) override {
        runs.push_back(std::to_string(code) + ":" + std::to_string(self->id));
        return true;
    }
    // The flag is ignored: just the instances filed directly under the index count, even when the
    // object has children. The index must be valid, as must the position in InstanceAt.
    int32_t InstanceCount(int32_t index, bool) override {
        return static_cast<int32_t>(objects[static_cast<size_t>(index)].instances.size());
    }
    CInstance* InstanceAt(int32_t index, bool, int32_t position) override {
        return objects[static_cast<size_t>(index)].instances[static_cast<size_t>(position)];
    }
};

class CollisionWorld : public ::testing::Test {
protected:
    // The enabled test is a lambda without captures, so it reaches the running test's table
    // through this static.
    static TestObjectTable* s_table;

    void SetUp() override {
        Instance_ResetGlobals();
        Sprite_Init();
        Instance_SetObjects(&table);
        s_table = &table;
        Collision_SetEnabledTest(
            [](const CInstance* i) { return s_table->objects[static_cast<size_t>(i->object_index)].collisions; });
        Collision_ResetIndex();
        Collision_SetTreeMode(false, false);
        // Fixed starting values keep the ids in a test independent of the tests that ran before
        // it.
        Room_SetLastInstanceID(INSTANCE_ID_FIRST);
        Room_SetLastTileID(10000000);
    }
    void TearDown() override {
        // The current room must be let go before rooms.clear() destroys it, or the global record
        // would point at freed memory.
        if (Room_Current() != nullptr) Room_SetCurrent(nullptr);
        rooms.clear();
        Collision_ResetIndex();
        Collision_SetTreeMode(false, false);
        // The installed test and the object table both lead into this fixture, which is about to
        // be destroyed, so they are unhooked here.
        Collision_SetEnabledTest(nullptr);
        Instance_SetObjects(nullptr);
        Sprite_FreeAll();
        Instance_ResetGlobals();
    }

    // A sprite of size w x h with box (0, 0, w-1, h-1), origin (ox, oy); precise sprites are
    // solid in their left half only.
    int32_t AddSprite(int32_t w, int32_t h, int32_t ox, int32_t oy, bool precise = false, int32_t frames = 1) {
        int32_t index = Sprite_AddEmpty();
        CSprite* s = Sprite_Data(index);
        s->width = w;
        s->height = h;
        s->origin_x = ox;
        s->origin_y = oy;
        s->bbox = Sprite_Rect{0, 0, w - 1, h - 1};
        s->frame_count = frames;
        s->precise = precise;
        // The half is w / 2 rounded down: a precise sprite 5 wide is solid in columns 0 and 1.
        std::vector<uint8_t> mask(static_cast<size_t>(w * h), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) mask[static_cast<size_t>(y * w + x)] = (!precise || x < w / 2) ? 1 : 0;
        // Every frame gets its own copy of the same mask, so the frame shown does not change a
        // result.
        s->masks.assign(static_cast<size_t>(frames), mask);
        s->masks_ready = true;
        return index;
    }

    // The fixture owns the room, and the pointer stays good until TearDown even as more rooms are
    // added. The room is not made current.
    CRunningRoom* NewRoom() {
        rooms.push_back(std::make_unique<CRunningRoom>());
        return rooms.back().get();
    }

    // Every instance filed in the tree, by id.
    static std::set<int32_t> TreeIds() {
        // A set hides an instance filed twice. TreeEntryCount counts entries instead, so comparing
        // the two sizes reveals duplicates.
        std::set<int32_t> ids;
        Collision_Index::Tree* tree = Collision_GetIndex().GetTree();
        if (tree == nullptr) return ids;
        tree->Search(
            Spatial_Rect{-1000000, -1000000, 1000000, 1000000},
            [](CInstance* i, void* ctx) {
                static_cast<std::set<int32_t>*>(ctx)->insert(i->id);
                return true;
            },
            &ids);
        return ids;
    }
    static int32_t TreeEntryCount() {
        Collision_Index::Tree* tree = Collision_GetIndex().GetTree();
        return tree == nullptr ? 0
                               : tree->Search(
                                     Spatial_Rect{-1000000, -1000000, 1000000, 1000000},
                                     [](CInstance*, void*) { return true; }, nullptr);
    }
    // Keeps the list's own order, so tests can check ordering as well as content.
    static std::vector<int32_t> Ids(const InstanceList& list) {
        std::vector<int32_t> ids;
        for (CInstance* i = list.first; i != nullptr; i = i->next) ids.push_back(i->id);
        return ids;
    }

    TestObjectTable table;
    std::vector<std::unique_ptr<CRunningRoom>> rooms;
};

// Defined in a header, so inline lets several test files include it without a duplicate
// definition.
inline TestObjectTable* CollisionWorld::s_table = nullptr;
