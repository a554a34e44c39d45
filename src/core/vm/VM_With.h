// With-blocks of compiled code: run a body once per instance of a target, with self set
// to the instance and other to the code's self, then put both back.
//
// The instances come from an instance directory that the instance subsystem installs;
// ids and object indices from game code are checked through it, never used as pointers.
// The list of a block is built once into one memory block {null, i1 .. i(n-1)}; self
// starts at i(n) and each VM_WithNext steps one entry back, so the body sees the
// instances in the reverse of their collection order.
#pragma once

#include <cstdint>

class CInstance;

// What a with-block needs to know of the instances. Each instance carries one membership
// record that only the object collection uses (to keep every instance once, at the place
// of its last appending).
struct WithMembership {
    uint32_t pass;     // collection pass that last appended the instance
    uint32_t position; // its position in that pass
};

class IWithVisitor {
public:
    // False stops the walk.
    virtual bool Visit(CInstance* instance) = 0;

protected:
    ~IWithVisitor() = default;
};

// The instance module implements this beside the variable code's IInstanceDirectory: the
// two ask different things of the same instance lists.
class IWithDirectory {
public:
    // The instance of an id, or null when there is none.
    virtual CInstance* FindById(int32_t id) = 0;
    // Neither marked for destruction nor deactivated.
    virtual bool IsRunnable(const CInstance* instance) = 0;
    virtual bool ObjectExists(int32_t objectIndex) = 0;
    // The current room's active instances, in list order.
    virtual void ForEachActive(IWithVisitor& visitor) = 0;
    // The object's instances including its descendants' instances, in list order.
    virtual void ForEachOfObject(int32_t objectIndex, IWithVisitor& visitor) = 0;
    // Instances whose object membership is pending, with exactly this object index.
    virtual void ForEachPendingOfObject(int32_t objectIndex, IWithVisitor& visitor) = 0;
    // Entries of the deactivated list with exactly this object index.
    virtual void ForEachDeactivatedOfObject(int32_t objectIndex, IWithVisitor& visitor) = 0;
    virtual WithMembership& Membership(CInstance* instance) = 0;

protected:
    ~IWithDirectory() = default;
};

// The directory is core's hook `vm.instanceDirectory` (null: every target that needs instances
// selects nothing).

// Targets.
constexpr int32_t WITH_SELF = -1;
constexpr int32_t WITH_OTHER = -2;
constexpr int32_t WITH_ALL = -3;
constexpr int32_t WITH_NOONE = -4;
constexpr int32_t WITH_INSTANCE_ID_BASE = 100000;

struct WithIterator {
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance** list;   // memory-manager block; entry 0 is null; null when nothing to iterate
    CInstance** cursor; // walks towards entry 0
};

// Count of instances; 0 or -1: do not run the body (self and other unchanged).
int32_t VM_WithBegin(WithIterator& it, CInstance*& self, CInstance*& other, int32_t target);
// True when self now holds the next instance.
bool VM_WithNext(WithIterator& it, CInstance*& self);
// Frees the list and restores self and other; call it in every case.
void VM_WithEnd(WithIterator& it, CInstance*& self, CInstance*& other);
// The object branch of VM_WithBegin.
int32_t VM_WithCollectObject(WithIterator& it, CInstance*& self, CInstance*& other, int32_t objectIndex);
