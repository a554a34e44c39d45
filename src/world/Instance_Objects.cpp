// The instance module's view of the object table: settings, instance lists and handler
// look-up through the parent chain, over CObject. Installed unless a caller installs another
// table (tests do).
#include "world/Instance_Objects.h"

#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Object_Table.h"

namespace {

// The handler of (type, sub) in the chain of `object`, and the object that owns it. Chains
// are loop-free; the step limit only bounds a walk over a damaged table.
bool FindInChain(const CObject* object, int32_t type, int32_t sub, EventHandlerRef& out) {
    const int32_t limit = Object_Count() + 1;
    int32_t steps = 0;
    for (const CObject* o = object; o != nullptr && steps <= limit; o = Object_ParentOf(o), ++steps) {
        if (const CEvent* event = o->GetEvent(type, sub)) {
            out = {o->Index(), event->CodeIndex()};
            return true;
        }
    }
    return false;
}

class ObjectTableView final : public IInstanceObjects {
public:
    CObject* Lookup(int32_t index) override { return Object_Lookup(index); }
    int32_t IndexOf(const CObject* object) override { return object != nullptr ? object->Index() : -1; }
    void Settings(const CObject* object, InstanceObjectSettings& out) override {
        out = {object->sprite,      object->mask,      static_cast<float>(object->depth),
               object->Solid(),     object->Visible(), object->Persistent(),
               object->uses_physics};
    }
    void AddInstance(CObject* object, CInstance* instance) override { object->AddInstance(instance); }
    void RemoveInstance(CObject* object, CInstance* instance) override { object->RemoveInstance(instance); }
    int32_t ParentOf(int32_t index) override {
        const CObject* parent = Object_ParentOf(Object_Lookup(index));
        return parent != nullptr ? parent->Index() : -1;
    }
    const char* Name(int32_t index) override { return Object_Exists(index) ? Object_Name(index) : nullptr; }
    bool FindHandler(int32_t index, int32_t type, int32_t sub, EventHandlerRef& out) override {
        const CObject* object = Object_Lookup(index);
        if (object == nullptr) return false;
        if (type >= 0 && type < EVENT_TYPE_COUNT && sub >= 0) {
            // The object remembers the answer: every instance of every stage asks.
            int32_t owner = -1, code = -1;
            if (!object->ResolveHandler(type, sub, &owner, &code)) return false;
            out = {owner, code};
            return true;
        }
        if (FindInChain(object, type, sub, out)) return true;
        if (type != EVENT_COLLISION) return false;
        // A collision handler written against an ancestor of the other object, nearest first.
        const int32_t limit = Object_Count() + 1;
        int32_t steps = 0;
        for (const CObject* a = Object_ParentOf(Object_Lookup(sub)); a != nullptr && steps <= limit;
             a = Object_ParentOf(a), ++steps) {
            if (FindInChain(object, type, a->Index(), out)) return true;
        }
        return false;
    }
    bool RunCode(int32_t codeIndex, CInstance* self, CInstance* other) override {
        return World_Hooks().events.codeRunner != nullptr && World_Hooks().events.codeRunner(codeIndex, self, other);
    }
    int32_t InstanceCount(int32_t index, bool withDescendants) override {
        const CObject* object = Object_Lookup(index);
        if (object == nullptr) return 0;
        const ObjectInstanceList& list = withDescendants ? object->InstancesWithDescendants() : object->Instances();
        return static_cast<int32_t>(list.size());
    }
    CInstance* InstanceAt(int32_t index, bool withDescendants, int32_t position) override {
        const CObject* object = Object_Lookup(index);
        if (object == nullptr) return nullptr;
        const ObjectInstanceList& list = withDescendants ? object->InstancesWithDescendants() : object->Instances();
        if (position < 0 || static_cast<size_t>(position) >= list.size()) return nullptr;
        return list[static_cast<size_t>(position)];
    }
};

ObjectTableView g_objectTableView;

} // namespace

IInstanceObjects* Instance_ObjectTableView() {
    return &g_objectTableView;
}
