// A small object table for instance and dispatch tests: objects with parents, settings,
// handlers (code indices) and instance lists, and code entries that are C++ callables.
#pragma once

#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// An in-memory object table answers the queries of the instance and event code, and a fixture
// installs it together with two room lists. Objects are addressed by their position in a vector,
// and the CObject pointers handed out are TestObject pointers under a cast. Handlers store indices
// into a list of C++ callables, so an event lookup yields a code index that RunCode then executes.
// Growing the vector can move its objects, so a pointer from Lookup must not be kept across a
// later AddObject.
struct TestObject {
    int32_t index = 0;
    int32_t parent = -1;
    std::string name;
    InstanceObjectSettings settings{-1, -1, 0.0f, false, true, false, false};
    std::map<std::pair<int32_t, int32_t>, int32_t> handlers; // (type, sub) -> code index
    std::vector<CInstance*> instances;
};

class TestObjects final : public IInstanceObjects {
public:
    std::vector<TestObject> objects;
    std::vector<std::function<void(CInstance*, CInstance*)>> code;
    std::vector<std::string> log; // list membership changes: "add obj id" / "remove obj id"

    // The index is the table size before the push, so the first object is 0. A parent of -1 ends
    // the ancestor chain, because Get answers null for it.
    int32_t AddObject(const std::string& name, int32_t parent = -1) {
        TestObject object;
        object.index = static_cast<int32_t>(objects.size());
        object.parent = parent;
        object.name = name;
        objects.push_back(object);
        return object.index;
    }
    int32_t AddCode(std::function<void(CInstance*, CInstance*)> body) {
        code.push_back(std::move(body));
        return static_cast<int32_t>(code.size()) - 1;
    }
    // The object must already exist, since the index is not checked here. A second handler for the
    // same type and sub replaces the first in the map, while the earlier callable keeps its place
    // in `code` so that other indices stay valid.
    void AddHandler(int32_t objectIndex, int32_t type, int32_t sub, std::function<void(CInstance*, CInstance*)> body) {
        objects[static_cast<size_t>(objectIndex)].handlers[{type, sub}] = AddCode(std::move(body));
    }

    // Null for an index outside the table is what stops the parent walks below.
    TestObject* Get(int32_t index) {
        if (index < 0 || index >= static_cast<int32_t>(objects.size())) return nullptr;
        return &objects[static_cast<size_t>(index)];
    }

    CObject* Lookup(int32_t index) override { return reinterpret_cast<CObject*>(Get(index)); }
    int32_t IndexOf(const CObject* object) override {
        return object != nullptr ? reinterpret_cast<const TestObject*>(object)->index : -1;
    }
    void Settings(const CObject* object, InstanceObjectSettings& out) override {
        out = reinterpret_cast<const TestObject*>(object)->settings;
    }
    // Adding an instance twice changes nothing and logs nothing, so `log` holds only real
    // membership changes. RemoveInstance follows the same rule for an instance that is not listed.
    void AddInstance(CObject* object, CInstance* instance) override {
        auto* o = reinterpret_cast<TestObject*>(object);
        if (std::find(o->instances.begin(), o->instances.end(), instance) != o->instances.end()) return;
        o->instances.push_back(instance);
        log.push_back("add " + o->name + " " + std::to_string(instance->id));
    }
    void RemoveInstance(CObject* object, CInstance* instance) override {
        auto* o = reinterpret_cast<TestObject*>(object);
        auto it = std::find(o->instances.begin(), o->instances.end(), instance);
        if (it == o->instances.end()) return;
        o->instances.erase(it);
        log.push_back("remove " + o->name + " " + std::to_string(instance->id));
    }
    int32_t ParentOf(int32_t index) override {
        TestObject* o = Get(index);
        return o != nullptr ? o->parent : -1;
    }
    const char* Name(int32_t index) override {
        TestObject* o = Get(index);
        return o != nullptr ? o->name.c_str() : nullptr;
    }
    // Walks from the object up through its parents, and the nearest handler wins. `out` names the
    // object that owns the handler, not the one asked about: if object 1 inherits from object 0
    // and only 0 has the handler, the result is object 0 with its code index. Parent links must
    // not form a cycle, or the walk would not end.
    bool FindOwn(int32_t index, int32_t type, int32_t sub, EventHandlerRef& out) {
        for (TestObject* o = Get(index); o != nullptr; o = Get(o->parent)) {
            auto it = o->handlers.find({type, sub});
            if (it != o->handlers.end()) {
                out = {o->index, it->second};
                return true;
            }
        }
        return false;
    }
    // For type 4 the sub number is itself an object index, so its ancestors are tried too. If
    // object 3 has parent 2, a lookup of (4, 3) searches the whole chain of `index` for sub 3 and
    // only then for sub 2. Other types stop after the first search.
    bool FindHandler(int32_t index, int32_t type, int32_t sub, EventHandlerRef& out) override {
        if (FindOwn(index, type, sub, out)) return true;
        if (type != 4) return false;
        for (TestObject* a = Get(ParentOf(sub)); a != nullptr; a = Get(a->parent)) {
            if (FindOwn(index, type, a->index, out)) return true;
        }
        return false;
    }
    // An index outside `code` runs nothing and answers false, so a caller can tell a missing body
    // from one that ran.
    bool RunCode(int32_t codeIndex, CInstance* self, CInstance* other) override {
        if (codeIndex < 0 || codeIndex >= static_cast<int32_t>(code.size())) return false;
        code[static_cast<size_t>(codeIndex)](self, other);
        return true;
    }
    // Returns a copy, so callers can add or remove instances while going through it. With
    // descendants, the instances are grouped by object index and not by depth in the family tree.
    std::vector<CInstance*> Members(int32_t index, bool withDescendants) {
        std::vector<CInstance*> out;
        if (!withDescendants) {
            if (TestObject* o = Get(index)) out = o->instances;
            return out;
        }
        for (TestObject& o : objects) {
            if (Instance_ObjectIsOrDescends(o.index, index))
                out.insert(out.end(), o.instances.begin(), o.instances.end());
        }
        return out;
    }
    int32_t InstanceCount(int32_t index, bool withDescendants) override {
        return static_cast<int32_t>(Members(index, withDescendants).size());
    }
    // The member list is rebuilt on each call, so a position refers to the lists as they are now
    // and may name another instance after a removal.
    CInstance* InstanceAt(int32_t index, bool withDescendants, int32_t position) override {
        std::vector<CInstance*> members = Members(index, withDescendants);
        if (position < 0 || position >= static_cast<int32_t>(members.size())) return nullptr;
        return members[static_cast<size_t>(position)];
    }
};

// Installs a fresh object table and room lists; instances made through Spawn are filed in
// the id hash and the active list and deleted at the end.
class InstanceWorld : public ::testing::Test {
protected:
    TestObjects objects;
    InstanceList active;
    InstanceList deactivated;
    int32_t nextId = INSTANCE_ID_FIRST;

    void SetUp() override {
        Instance_ResetGlobals();
        // Eight slots allow indices 0 to 7. The count has to be in place before a test creates its
        // instances.
        Instance_SetSlotCount(8);
        Instance_SetVersion2Mode(false);
        // The table and the room lists are members of the fixture and are passed by address, so
        // TearDown has to detach the table before they go away.
        Instance_SetObjects(&objects);
        Instance_SetRoomLists(&active, &deactivated);
        Instance_SetActivationApplier(nullptr);
        Instance_InstallDirectories();
        Event_SetNewRoom(EVENT_NO_NEW_ROOM);
        Event_SetRoomPersistent(false);
        Event_SetErrorAbort(false);
        Event_SetCurrent({0, 0, 0});
    }
    void TearDown() override {
        for (InstanceList* list : {&active, &deactivated}) {
            // The head is fetched again on each pass because RemoveAndDelete frees it. The hash
            // entry goes first, while the instance can still be asked for its id.
            while (list->first != nullptr) {
                CInstance* instance = list->first;
                InstanceHash_Remove(instance->id);
                list->RemoveAndDelete(instance);
            }
        }
        Instance_DeleteAll();
        Instance_ResetGlobals();
        Instance_UninstallDirectories();
        // The table is detached only after the instances are deleted.
        Instance_SetObjects(nullptr);
        Instance_SetSlotCount(0);
    }

    // Ids count up from INSTANCE_ID_FIRST in spawn order. The room list owns the instance from
    // here on, and TearDown deletes it, so tests must not delete the returned pointer.
    CInstance* Spawn(int32_t objectIndex, float x = 0.0f, float y = 0.0f) {
        auto* instance = new CInstance(x, y, nextId++, objectIndex, true);
        InstanceHash_Add(instance->id, instance);
        active.InsertByDepth(instance);
        return instance;
    }
    // The order is that of the active list, which InsertByDepth arranges, so it need not match the
    // spawn order.
    std::vector<int32_t> ActiveIds() const {
        std::vector<int32_t> ids;
        for (CInstance* i = active.first; i != nullptr; i = i->next) ids.push_back(i->id);
        return ids;
    }
};
