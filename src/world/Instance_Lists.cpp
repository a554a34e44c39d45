// The instance id hash, the room's depth-ordered list and the pending lists.
//
// The hash has 512 buckets (id & 511), each a doubly linked chain {first, last}; a new node
// goes to the bucket's tail, so among ids that share a bucket the oldest is found first.
#include "world/Instance_Class.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace {

// One entry of a bucket's chain. The hash owns the node but not the instance: Unchain deletes the
// node alone, and of the hash functions here Instance_DeleteAll is the one that also deletes
// instances.
struct HashNode {
    HashNode* previous;
    HashNode* next;
    int32_t id;
    CInstance* instance;
};

struct HashBucket {
    HashNode* first;
    HashNode* last;
};

HashBucket g_buckets[INSTANCE_HASH_BUCKETS];
int32_t g_hashCount = 0;

// The room's two lists are borrowed through Instance_SetRoomLists, not owned. Either may be null,
// so the code below tests a list before it touches it.
InstanceList* g_activeList = nullptr;
InstanceList* g_deactivatedList = nullptr;
ActivationApplier g_activationApplier = nullptr;

PendingInstanceList g_pendingActivations;
PendingInstanceList g_pendingObjectChanges;
PendingInstanceList g_pendingDepthChanges;

// The mask acts as a remainder because the bucket count is a power of two: ids 5, 517 and 1029 all
// land in bucket 5. A negative id gets a valid bucket too, -1 giving 511.
HashBucket& BucketOf(int32_t id) {
    return g_buckets[static_cast<uint32_t>(id) & (INSTANCE_HASH_BUCKETS - 1)];
}

// Closes the gap on both sides of the node; a missing neighbour means the bucket's own end pointer
// moves instead. The node is freed here, so a caller walking the chain must stop or start again
// from the bucket's first node.
void Unchain(HashBucket& bucket, HashNode* node) {
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        bucket.first = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        bucket.last = node->previous;
    delete node;
    --g_hashCount;
}

} // namespace

// ---- id hash -------------------------------------------------------------------------

void InstanceHash_Add(int32_t id, CInstance* instance) {
    HashBucket& bucket = BucketOf(id);
    auto* node = new HashNode{bucket.last, nullptr, id, instance};
    if (bucket.last != nullptr)
        bucket.last->next = node;
    else
        bucket.first = node;
    bucket.last = node;
    ++g_hashCount;
}

// Removes at most one node, the oldest that matches. A null instance matches on the id alone;
// otherwise the pair must match, so another instance filed under the same id keeps its entry. An
// id that is not filed changes nothing.
void InstanceHash_Remove(int32_t id, const CInstance* instance) {
    HashBucket& bucket = BucketOf(id);
    for (HashNode* node = bucket.first; node != nullptr; node = node->next) {
        if (node->id == id && (instance == nullptr || node->instance == instance)) {
            Unchain(bucket, node);
            return;
        }
    }
}

void InstanceHash_Clear() {
    for (HashBucket& bucket : g_buckets) {
        while (bucket.first != nullptr) Unchain(bucket, bucket.first);
    }
    g_hashCount = 0;
}

int32_t InstanceHash_Count() {
    return g_hashCount;
}

int32_t InstanceHash_BucketLength(int32_t bucket) {
    if (bucket < 0 || bucket >= INSTANCE_HASH_BUCKETS) return 0;
    int32_t length = 0;
    for (HashNode* node = g_buckets[bucket].first; node != nullptr; node = node->next) ++length;
    return length;
}

// Appends to `out` without clearing it. The order is by bucket, not by id: with ids 1 and 512
// filed, 512 comes first because it sits in bucket 0.
void InstanceHash_Collect(std::vector<CInstance*>* out) {
    for (const HashBucket& bucket : g_buckets)
        for (HashNode* node = bucket.first; node != nullptr; node = node->next) out->push_back(node->instance);
}

// Compares the full id, since a bucket mixes ids that differ by multiples of 512. The instance's
// flags are not tested, so a caller that wants live instances must check `marked` and
// `deactivated` itself.
CInstance* CInstance::Find(int32_t id) {
    if (id < 0) return nullptr;
    for (HashNode* node = BucketOf(id).first; node != nullptr; node = node->next) {
        if (node->id == id) return node->instance;
    }
    return nullptr;
}

// Empties the hash and deletes each instance found in it, so an instance must be filed under one
// node only. Instances that are in a room list but not in the hash are left alone.
void Instance_DeleteAll() {
    for (HashBucket& bucket : g_buckets) {
        while (bucket.first != nullptr) {
            // Read the instance before Unchain frees the node that holds it.
            CInstance* instance = bucket.first->instance;
            Unchain(bucket, bucket.first);
            // Unlink from the room lists before the delete, so that neither list keeps a pointer
            // to freed memory. Contains is needed because Remove does not check membership.
            for (InstanceList* list : {g_activeList, g_deactivatedList}) {
                if (list != nullptr && list->Contains(instance)) list->Remove(instance);
            }
            delete instance;
        }
    }
    g_hashCount = 0;
}

// ---- the room list -------------------------------------------------------------------

uint64_t InstanceList_NewVersion() {
    static uint64_t s_versions = 0;
    return ++s_versions;
}

// Files the instance behind those of equal depth. While `indexed` holds, depthTails maps each
// depth to the last instance of its run, which spares the walk. With depths 0, 0, 100, inserting
// 50 finds 100 as the first deeper key, steps back to the tail of the 0 run and links in after it.
void InstanceList::InsertByDepth(CInstance* instance) {
    version = InstanceList_NewVersion();
    const float depth = instance->depth;
    if (std::isnan(depth)) {
        // No order holds for it: from now on the list is walked.
        indexed = false;
        depthTails.clear();
    }
    CInstance* after = nullptr;
    if (indexed) {
        // The list is in ascending order: the last instance not deeper than `depth` ends the run
        // of the greatest depth at or below it.
        const auto deeper = depthTails.upper_bound(depth);
        if (deeper != depthTails.begin()) after = std::prev(deeper)->second;
    } else {
        // The walk compares sorted_depth, the depth an instance was filed under, because `depth`
        // may have changed since. A NaN compares false, so a NaN instance goes to the end of the
        // list.
        after = last;
        while (after != nullptr && after->sorted_depth > depth) after = after->previous;
    }
    if (after == nullptr) {
        instance->previous = nullptr;
        instance->next = first;
        if (first != nullptr)
            first->previous = instance;
        else
            last = instance;
        first = instance;
    } else {
        instance->previous = after;
        instance->next = after->next;
        if (after->next != nullptr)
            after->next->previous = instance;
        else
            last = instance;
        after->next = instance;
    }
    // Remember the filing depth: Remove needs this same key to find the run in depthTails, even
    // after `depth` has been given a new value.
    instance->sorted_depth = depth;
    if (indexed) depthTails[depth] = instance;
    ++count;
}

// Puts the instance last whatever its depth. The order can then no longer be relied on, so the
// index is dropped and InsertByDepth walks until the list has been empty once.
void InstanceList::Append(CInstance* instance) {
    version = InstanceList_NewVersion();
    indexed = false;
    depthTails.clear();
    instance->next = nullptr;
    instance->previous = last;
    if (last != nullptr)
        last->next = instance;
    else
        first = instance;
    last = instance;
    ++count;
}

// The instance must be in this list: the ends and the count are changed without a check. Its links
// are cleared afterwards, so a loop that removes while walking has to read `next` first.
void InstanceList::Remove(CInstance* instance) {
    version = InstanceList_NewVersion();
    if (indexed) {
        const auto tail = depthTails.find(instance->sorted_depth);
        // Only the tail of a run has an entry to repair. With A and B both filed at 5, removing B
        // makes A the tail, and removing A after that erases the key 5.
        if (tail != depthTails.end() && tail->second == instance) {
            CInstance* before = instance->previous;
            if (before != nullptr && before->sorted_depth == instance->sorted_depth)
                tail->second = before;
            else
                depthTails.erase(tail);
        }
    }
    if (instance->previous != nullptr)
        instance->previous->next = instance->next;
    else
        first = instance->next;
    if (instance->next != nullptr)
        instance->next->previous = instance->previous;
    else
        last = instance->previous;
    instance->next = nullptr;
    instance->previous = nullptr;
    --count;
    if (count == 0) {
        // An empty list is in order again.
        depthTails.clear();
        indexed = true;
    }
}

void InstanceList::RemoveAndDelete(CInstance* instance) {
    Remove(instance);
    delete instance;
}

bool InstanceList::Contains(const CInstance* instance) const {
    for (const CInstance* it = first; it != nullptr; it = it->next) {
        if (it == instance) return true;
    }
    return false;
}

void Instance_SetRoomLists(InstanceList* active, InstanceList* deactivated) {
    g_activeList = active;
    g_deactivatedList = deactivated;
}

InstanceRoomLists Instance_RoomLists() {
    return {g_activeList, g_deactivatedList};
}

// ---- pending lists -------------------------------------------------------------------

void PendingInstanceList::Append(CInstance* instance) {
    if (count == capacity) {
        int32_t grown = capacity == 0 ? 16 : capacity * 2;
        auto* larger = static_cast<CInstance**>(std::realloc(items, sizeof(CInstance*) * static_cast<size_t>(grown)));
        if (larger == nullptr) return;
        items = larger;
        capacity = grown;
    }
    items[count++] = instance;
}

bool PendingInstanceList::Contains(const CInstance* instance) const {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] == instance) return true;
    }
    return false;
}

// Closes up the array in place, dropping every occurrence and keeping the order of the rest.
// Positions shift, so an index held across this call may name another entry.
void PendingInstanceList::Remove(const CInstance* instance) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] != instance) items[kept++] = items[i];
    }
    count = kept;
}

// Keeps the buffer for the next round; Free gives it back. After Free the list can still be used,
// since a capacity of 0 makes the next Append allocate again.
void PendingInstanceList::Clear() {
    count = 0;
}

void PendingInstanceList::Free() {
    std::free(items);
    items = nullptr;
    capacity = 0;
    count = 0;
}

PendingInstanceList& Instance_PendingActivations() {
    return g_pendingActivations;
}
PendingInstanceList& Instance_PendingObjectChanges() {
    return g_pendingObjectChanges;
}
PendingInstanceList& Instance_PendingDepthChanges() {
    return g_pendingDepthChanges;
}

void Instance_SetActivationApplier(ActivationApplier applier) {
    g_activationApplier = applier;
}

void Instance_ApplyObjectChanges() {
    // Entries appended while applying (none are expected) wait for the next application.
    int32_t n = g_pendingObjectChanges.count;
    for (int32_t i = 0; i < n; ++i) g_pendingObjectChanges.items[i]->RefileAfterChange();
    g_pendingObjectChanges.Clear();
}

// The flag on the instance keeps it from being queued twice, without a search of the list.
// Instance_ApplyDepthChanges clears it.
void Instance_QueueDepthChange(CInstance* instance) {
    if (instance->depth_change_listed) return;
    instance->depth_change_listed = 1;
    g_pendingDepthChanges.Append(instance);
}

void Instance_ApplyDepthChanges() {
    PendingInstanceList& list = g_pendingDepthChanges;
    // Clear the flags of all entries first, including those that turn out not to be in the active
    // list, so that a later depth change can queue them again.
    for (int32_t i = 0; i < list.count; ++i) list.items[i]->depth_change_listed = 0;
    if (g_activeList != nullptr) {
        for (int32_t i = 0; i < list.count; ++i) {
            CInstance* instance = list.items[i];
            if (!instance->deactivated && g_activeList->Holds(instance))
                g_activeList->Remove(instance);
            else
                list.items[i] = nullptr; // not in the active list: nothing to re-sort
        }
        // Insert in queue order: two instances moved to the same depth end up behind those already
        // there, the one queued first in front.
        for (int32_t i = 0; i < list.count; ++i) {
            if (list.items[i] != nullptr) g_activeList->InsertByDepth(list.items[i]);
        }
    }
    list.Clear();
}

// Depth changes come last, so the re-sort sees the active list as the activations and object
// changes left it. The first loop reads the count at each turn, so activations appended by the
// applier are handled in the same call.
void Instance_ApplyPendingLists() {
    for (int32_t i = 0; i < g_pendingActivations.count; ++i) {
        if (g_activationApplier != nullptr) g_activationApplier(g_pendingActivations.items[i]);
    }
    g_pendingActivations.Clear();
    Instance_ApplyObjectChanges();
    Instance_ApplyDepthChanges();
}
