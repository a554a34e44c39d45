// A small stand-in for the instance module: instances are object bases with variable slots,
// kept in creation order with their object index and id, answering both the variable code's
// and the with-blocks' directory questions. Installed for its lifetime.
#pragma once

#include "core/Object_Base.h"
#include "core/Variable_Access.h"
#include "core/vm/VM_With.h"
#include "support/Hooks_Edit.h"

#include <memory>
#include <string>
#include <vector>

namespace vm_test {

// Keeps one list of instances and answers two readers from it: the variable code asks through
// IInstanceDirectory, the with-blocks through IWithDirectory. The constructor puts the world into
// both hooks; the destructor sets them to null and then releases the objects. A CInstance pointer
// here is the object's own pointer cast, so both sides name the same instance. Create appends and
// no method removes, so list order is creation order and also visiting order. Use one world at a
// time, because the destructor writes null and not the previous directory.
class TestWorld final : public IInstanceDirectory, public IWithDirectory {
public:
    // object holds the reference the destructor releases; tests set the two flags through Of.
    struct Instance {
        ZOObjectBase* object;
        int32_t id;
        int32_t objectIndex;
        bool marked = false;
        bool deactivated = false;
        WithMembership membership{};
    };

    TestWorld() {
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.variables.instanceDirectory = this; });
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.instanceDirectory = this; });
    }
    ~TestWorld() override {
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.variables.instanceDirectory = nullptr; });
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.vm.instanceDirectory = nullptr; });
        for (Instance& instance : instances) ZOObjectBase_Release(instance.object);
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // A new instance of the object (ids from 100001 on), with 16 unset slots.
    CInstance* Create(int32_t objectIndex) {
        ZOObjectBase* object = ZOObjectBase_Create(16, VALUE_UNSET, true);
        object->m_objectKind = OBJECT_KIND_INSTANCE;
        // The id comes from the size before the push: the first is 100001, the third 100003.
        // Growing the vector may move its entries, so an Instance reference is not to be kept
        // across Create; CInstance pointers stay good.
        instances.push_back({object, 100001 + static_cast<int32_t>(instances.size()), objectIndex});
        return reinterpret_cast<CInstance*>(object);
    }
    Instance& Of(CInstance* instance) {
        for (Instance& entry : instances)
            if (reinterpret_cast<CInstance*>(entry.object) == instance) return entry;
        // An unknown instance falls back to the first entry, so the list must not be empty.
        return instances.front();
    }
    static ZOObjectBase* Object(CInstance* instance) { return reinterpret_cast<ZOObjectBase*>(instance); }
    // Slot value of an instance.
    static RValue& Slot(CInstance* instance, int32_t slot) { return *Object(instance)->GetSlotRef(slot); }

    std::vector<Instance> instances;
    std::vector<std::string> objectNames{"obj_a", "obj_b", "obj_c"};

    // ---- IInstanceDirectory -----------------------------------------------------------
    ZOObjectBase* FindInstance(int32_t id) override {
        // Marked and deactivated entries are found too; those states are answered by the calls
        // below.
        for (Instance& entry : instances)
            if (entry.id == id) return entry.object;
        return nullptr;
    }
    // An unknown object counts as marked, and the null test comes first so that the second Find is
    // not dereferenced in that case.
    bool IsMarked(ZOObjectBase* object) override { return Find(object) == nullptr || Find(object)->marked; }
    bool IsDeactivated(ZOObjectBase* object) override { return Find(object) == nullptr || Find(object)->deactivated; }
    int32_t ObjectIndexOf(ZOObjectBase* object) override {
        const Instance* entry = Find(object);
        return entry != nullptr ? entry->objectIndex : -1;
    }
    // The flags are not looked at here, so marked and deactivated instances are visited too; a
    // visitor returning false ends the walk.
    void ForEachActive(InstanceVisitor visit, void* context) override {
        for (Instance& entry : instances)
            if (!visit(entry.object, context)) return;
    }
    void ForEachOfObject(int32_t objectIndex, InstanceVisitor visit, void* context) override {
        for (Instance& entry : instances)
            if (entry.objectIndex == objectIndex && !visit(entry.object, context)) return;
    }
    void ForEachFurther(InstanceVisitor, void*) override {}
    // There is no inheritance in this world: an index descends from itself alone.
    bool IsObjectOrDescendant(int32_t objectIndex, int32_t ancestorIndex) override {
        return objectIndex == ancestorIndex;
    }
    // With the three names above, 0 to 2 give a name and -1 or 3 gives null, which is also how
    // ObjectExists decides.
    const char* ObjectName(int32_t objectIndex) override {
        return objectIndex >= 0 && objectIndex < static_cast<int32_t>(objectNames.size())
                   ? objectNames[static_cast<size_t>(objectIndex)].c_str()
                   : nullptr;
    }

    // ---- IWithDirectory ---------------------------------------------------------------
    CInstance* FindById(int32_t id) override { return reinterpret_cast<CInstance*>(FindInstance(id)); }
    bool IsRunnable(const CInstance* instance) override {
        const Instance* entry = Find(reinterpret_cast<const ZOObjectBase*>(instance));
        return entry != nullptr && !entry->marked && !entry->deactivated;
    }
    bool ObjectExists(int32_t objectIndex) override { return ObjectName(objectIndex) != nullptr; }
    void ForEachActive(IWithVisitor& visitor) override {
        for (Instance& entry : instances)
            if (!visitor.Visit(reinterpret_cast<CInstance*>(entry.object))) return;
    }
    void ForEachOfObject(int32_t objectIndex, IWithVisitor& visitor) override {
        for (Instance& entry : instances)
            if (entry.objectIndex == objectIndex && !visitor.Visit(reinterpret_cast<CInstance*>(entry.object))) return;
    }
    void ForEachPendingOfObject(int32_t, IWithVisitor&) override {}
    void ForEachDeactivatedOfObject(int32_t, IWithVisitor&) override {}
    WithMembership& Membership(CInstance* instance) override { return Of(instance).membership; }

private:
    Instance* Find(const ZOObjectBase* object) {
        for (Instance& entry : instances)
            if (entry.object == object) return &entry;
        return nullptr;
    }
};

} // namespace vm_test
