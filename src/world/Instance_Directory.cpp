// The instance module's answers to the variable code (IInstanceDirectory) and to with-blocks
// (IWithDirectory), over the id hash, the room lists, the objects' instance lists and the
// pending lists. Ids come from game code: each is looked up in the id hash, never used as
// an address.
#include "core/Core_Hooks.h"
#include "world/Instance_Class.h"

#include "core/Variable_Access.h"
#include "core/vm/VM_With.h"
#include "world/Instance_Objects.h"

namespace {

// Objects handed to the variable code are only ever instances of these lists; the kind
// check keeps a foreign object from being taken for one.
CInstance* AsInstance(ZOObjectBase* object) {
    // static_cast checks nothing at run time, so the kind must be tested before it.
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE) return nullptr;
    return static_cast<CInstance*>(object);
}

// Visits a linked list until the visitor gives false. The next pointer is read before the visit,
// so the visitor may unlink the instance it is given, but the one after it must stay valid.
template <typename Visit>
void WalkList(const InstanceList* list, Visit&& visit) {
    if (list == nullptr) return;
    for (CInstance* instance = list->first; instance != nullptr;) {
        CInstance* following = instance->next;
        if (!visit(instance)) return;
        instance = following;
    }
}

// Visits an object's instances by position until the visitor gives false; an unknown object gives
// no visits. The count is asked for again at each step, so the index stays within the list when a
// visit makes it shorter or longer. A null entry is passed over and does not end the walk.
template <typename Visit>
void WalkObject(int32_t objectIndex, bool withDescendants, Visit&& visit) {
    IInstanceObjects* objects = Instance_Objects();
    if (objects == nullptr || objects->Lookup(objectIndex) == nullptr) return;
    for (int32_t i = 0; i < objects->InstanceCount(objectIndex, withDescendants); ++i) {
        CInstance* instance = objects->InstanceAt(objectIndex, withDescendants, i);
        if (instance != nullptr && !visit(instance)) return;
    }
}

// Gives false when the visitor stopped the walk, so that a caller can chain lists; an empty list
// gives true. With three items and a visitor that refuses the second, the third is not visited and
// the result is false.
template <typename Visit>
bool WalkPending(const PendingInstanceList& list, Visit&& visit) {
    for (int32_t i = 0; i < list.count; ++i) {
        if (!visit(list.items[i])) return false;
    }
    return true;
}

// Answers the variable code, which knows instances only as ZOObjectBase, so objects coming in pass
// through AsInstance first. The walks wrap the plain visitor function and its context in a lambda,
// and false from the visitor ends the walk.
class VariableDirectory final : public IInstanceDirectory {
public:
    ZOObjectBase* FindInstance(int32_t id) override { return CInstance::Find(id); }
    bool IsMarked(ZOObjectBase* object) override {
        CInstance* instance = AsInstance(object);
        // Null or an object of another kind counts as marked, so a caller that skips marked
        // instances skips it too.
        return instance == nullptr || instance->marked != 0;
    }
    bool IsDeactivated(ZOObjectBase* object) override {
        CInstance* instance = AsInstance(object);
        return instance == nullptr || instance->deactivated != 0;
    }
    int32_t ObjectIndexOf(ZOObjectBase* object) override {
        CInstance* instance = AsInstance(object);
        return instance != nullptr ? instance->object_index : -1;
    }
    void ForEachActive(InstanceVisitor visit, void* context) override {
        WalkList(Instance_RoomLists().active, [&](CInstance* instance) { return visit(instance, context); });
    }
    void ForEachOfObject(int32_t objectIndex, InstanceVisitor visit, void* context) override {
        WalkObject(objectIndex, true, [&](CInstance* instance) { return visit(instance, context); });
    }
    // Does not filter by object: the visitor gets pending instances of any object and has to
    // choose. The activations are walked only if the visitor did not stop during the object
    // changes, and an instance on both lists is visited twice.
    void ForEachFurther(InstanceVisitor visit, void* context) override {
        auto each = [&](CInstance* instance) { return visit(instance, context); };
        if (WalkPending(Instance_PendingObjectChanges(), each)) WalkPending(Instance_PendingActivations(), each);
    }
    bool IsObjectOrDescendant(int32_t objectIndex, int32_t ancestorIndex) override {
        return Instance_ObjectIsOrDescends(objectIndex, ancestorIndex);
    }
    const char* ObjectName(int32_t objectIndex) override {
        IInstanceObjects* objects = Instance_Objects();
        // Name is asked only for an object that exists; any other index gives null.
        if (objects == nullptr || objects->Lookup(objectIndex) == nullptr) return nullptr;
        return objects->Name(objectIndex);
    }
};

// Serves with-blocks with the same walks, but hands out CInstance directly and does the object
// filtering for pending and deactivated instances itself.
class WithDirectory final : public IWithDirectory {
public:
    CInstance* FindById(int32_t id) override { return CInstance::Find(id); }
    // The instance must not be null; it is read without a check.
    bool IsRunnable(const CInstance* instance) override { return !instance->marked && !instance->deactivated; }
    bool ObjectExists(int32_t objectIndex) override {
        IInstanceObjects* objects = Instance_Objects();
        return objects != nullptr && objects->Lookup(objectIndex) != nullptr;
    }
    void ForEachActive(IWithVisitor& visitor) override {
        WalkList(Instance_RoomLists().active, [&](CInstance* instance) { return visitor.Visit(instance); });
    }
    void ForEachOfObject(int32_t objectIndex, IWithVisitor& visitor) override {
        WalkObject(objectIndex, true, [&](CInstance* instance) { return visitor.Visit(instance); });
    }
    void ForEachPendingOfObject(int32_t objectIndex, IWithVisitor& visitor) override {
        WalkPending(Instance_PendingObjectChanges(), [&](CInstance* instance) {
            // An instance of another object gives true without a visit, so the walk goes on. For
            // objectIndex 5, one with object_index 7 is passed over, while one with 5 lets the
            // visitor decide. The match is exact, so descendants are not included.
            return instance->object_index != objectIndex || visitor.Visit(instance);
        });
    }
    void ForEachDeactivatedOfObject(int32_t objectIndex, IWithVisitor& visitor) override {
        // The same exact match, over the room's deactivated list.
        WalkList(Instance_RoomLists().deactivated,
                 [&](CInstance* instance) { return instance->object_index != objectIndex || visitor.Visit(instance); });
    }
    // A reference, so the caller's changes reach the instance's own record.
    WithMembership& Membership(CInstance* instance) override { return instance->with_membership; }
};

// Both directories hold no data and live as long as the program, so the hooks can keep plain
// pointers to them.
VariableDirectory g_variableDirectory;
WithDirectory g_withDirectory;

} // namespace

// Works on a copy of the current hooks and sets the whole set back, so hooks other than these two
// keep their values.
void Instance_InstallDirectories() {
    CoreHooks core = Core_Hooks();
    core.variables.instanceDirectory = &g_variableDirectory;
    core.vm.instanceDirectory = &g_withDirectory;
    Core_SetHooks(core);
}

// Clears the same two pointers, again through a copy that preserves the other hooks.
void Instance_UninstallDirectories() {
    CoreHooks core = Core_Hooks();
    core.variables.instanceDirectory = nullptr;
    core.vm.instanceDirectory = nullptr;
    Core_SetHooks(core);
}
