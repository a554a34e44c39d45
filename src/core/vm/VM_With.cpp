/*
 * Chooses the instances a with-block runs over and moves self through them. VM_WithBegin saves
 * self and other before choosing, so VM_WithEnd can restore them even when nothing was selected.
 * Targets naming one instance get a list with only the null entry; all and object targets are
 * gathered by Collection, whose buffer and pass number are shared between blocks.
 */
#include "core/vm/VM_With.h"

#include "core/Core_Hooks.h"
#include "core/Memory_Manager.h"

#include <vector>

namespace {

// The collection of one with-block. Appending an instance already in it leaves a hole at
// its old place; the holes are dropped when the list is made.
class Collection final : public IWithVisitor {
public:
    // Emptying the shared buffer means only one collection may be filling at a time. The new pass
    // number makes the memberships of earlier passes stale without visiting the instances.
    explicit Collection(IWithDirectory& directory) : directory_(directory) {
        items_.clear();
        ++pass_;
        if (pass_ == 0) pass_ = 1; // 0 marks an instance never appended
    }
    bool Visit(CInstance* instance) override {
        if (instance == nullptr) return false; // the walk ends at a node without an instance
        if (!directory_.IsRunnable(instance)) return true;
        WithMembership& membership = directory_.Membership(instance);
        // The position is trusted only if the pass matches and that place still holds this
        // instance. Appending A, B, A gives {null, B, A} with one hole, so A counts once, at its
        // later place.
        if (membership.pass == pass_ && membership.position < items_.size() &&
            items_[membership.position] == instance) {
            items_[membership.position] = nullptr;
            ++holes_;
        }
        membership.pass = pass_;
        membership.position = static_cast<uint32_t>(items_.size());
        items_.push_back(instance);
        return true;
    }
    // Makes the block {null, i1 .. i(n-1)}; self = i(n). Gives n.
    int32_t Finish(WithIterator& it, CInstance*& self, CInstance*& other) {
        size_t n = items_.size() - holes_;
        if (n == 0) return 0;
        auto* list = static_cast<CInstance**>(MemoryManager::Alloc(sizeof(CInstance*) * n, __FILE__, __LINE__, false));
        if (list == nullptr) return 0;
        list[0] = nullptr;
        size_t k = 1;
        CInstance* last = nullptr;
        for (CInstance* instance : items_) {
            if (instance == nullptr) continue;
            // Each instance is stored only when the next one turns up, so the last stays out of
            // the list and becomes self. For {null, B, A} n is 2, the list is {null, B} and self
            // is A.
            if (last != nullptr) list[k++] = last;
            last = instance;
        }
        it.list = list;
        it.cursor = list + n;
        other = self;
        self = last;
        // Emptied before the body runs, so a with-block inside the body can reuse the buffer; this
        // block now lives in its own list.
        items_.clear();
        return static_cast<int32_t>(n);
    }

private:
    IWithDirectory& directory_;
    size_t holes_ = 0;
    // Kept between blocks so a with-block does not allocate once the buffer has grown.
    static inline std::vector<CInstance*> items_;
    static inline uint32_t pass_ = 0;
};

// newSelf is passed by value, so for WITH_OTHER the old other survives while self and other are
// overwritten.
int32_t SingleInstance(WithIterator& it, CInstance*& self, CInstance*& other, CInstance* newSelf) {
    auto* list = static_cast<CInstance**>(MemoryManager::Alloc(sizeof(CInstance*), __FILE__, __LINE__, false));
    if (list == nullptr) return 0;
    list[0] = nullptr;
    it.list = list;
    it.cursor = list + 1;
    CInstance* oldSelf = self;
    self = newSelf;
    other = oldSelf;
    return 1;
}
} // namespace

int32_t VM_WithBegin(WithIterator& it, CInstance*& self, CInstance*& other, int32_t target) {
    IWithDirectory* const directory = Core_Hooks().vm.instanceDirectory;
    it = {self, other, nullptr, nullptr};
    if (target == WITH_SELF || target == -6) return SingleInstance(it, self, other, self);
    if (target == WITH_OTHER) return SingleInstance(it, self, other, other);
    if (target == WITH_ALL) {
        if (directory == nullptr) return 0;
        Collection collection(*directory);
        directory->ForEachActive(collection);
        return collection.Finish(it, self, other);
    }
    if (target == WITH_NOONE || target == -5 || target == -7) return -1;
    if (target < 0) return 0;
    // Splits the range: 42 is an object index, 100042 an instance id.
    if (target < WITH_INSTANCE_ID_BASE) return VM_WithCollectObject(it, self, other, target);
    if (directory == nullptr) return 0;
    CInstance* instance = directory->FindById(target);
    if (instance == nullptr || !directory->IsRunnable(instance)) return 0;
    return SingleInstance(it, self, other, instance);
}

int32_t VM_WithCollectObject(WithIterator& it, CInstance*& self, CInstance*& other, int32_t objectIndex) {
    IWithDirectory* const directory = Core_Hooks().vm.instanceDirectory;
    if (directory == nullptr || !directory->ObjectExists(objectIndex)) return 0;
    // The three walks share one collection, so an instance met again moves to its later place. As
    // the block steps backwards, the last walk's instances run first.
    Collection collection(*directory);
    directory->ForEachOfObject(objectIndex, collection);
    directory->ForEachPendingOfObject(objectIndex, collection);
    directory->ForEachDeactivatedOfObject(objectIndex, collection);
    return collection.Finish(it, self, other);
}

bool VM_WithNext(WithIterator& it, CInstance*& self) {
    // Stops when there is no list or entry 0 was already reached. A single-instance list fails one
    // step later, on its null entry, leaving self as it was.
    if (it.list == nullptr || it.cursor == it.list) return false;
    --it.cursor;
    CInstance* next = *it.cursor;
    if (next == nullptr) return false;
    self = next;
    return true;
}

void VM_WithEnd(WithIterator& it, CInstance*& self, CInstance*& other) {
    if (it.list != nullptr) MemoryManager::Free(it.list);
    // Cleared so that a second call frees nothing.
    it.list = nullptr;
    it.cursor = nullptr;
    self = it.savedSelf;
    other = it.savedOther;
}
