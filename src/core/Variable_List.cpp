// The chained variable list and its program-wide node free list.
#include "core/Variable_List.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "core/Support_Crc32.h"
#include "core/Value_Convert.h"
#include "core/Value_Serialise.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"

#include <cassert>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {
// Stores variables in a hash of chained buckets, with nodes drawn from a free list shared by the
// lists of the whole program. A node is made by one of the CVariableList_New functions, linked by
// Add, found through Lookup, and given back through ReleaseNode on removal or clearing. Each
// linked node sits on two chains, its bucket and the addition order, and also in a hash index once
// the list has grown long. Add and Unlink must keep these in step. The free list and its counter
// are plain statics without a lock, so lists may not be changed from several threads at once.
CVariableListNode* s_freeNodes = nullptr;
int32_t s_freeNodeCount = 0;
// One setting for the whole program, read by CVariableList::GetValue whenever an id is not found.
bool s_missingIsError = false;

constexpr uint32_t kBucketMask = VARIABLE_LIST_BUCKETS - 1;

// Reuses the most recently released node before allocating. Every field is set here because a
// fresh block is uninitialised and a reused one still carries old links and a stale hash.
CVariableListNode* TakeNode() {
    CVariableListNode* node = s_freeNodes;
    if (node != nullptr) {
        s_freeNodes = node->listNext;
        --s_freeNodeCount;
    } else {
        node = static_cast<CVariableListNode*>(MEM_ALLOC(sizeof(CVariableListNode)));
        if (node == nullptr) return nullptr;
    }
    node->bucketNext = nullptr;
    node->listNext = nullptr;
    node->listPrev = nullptr;
    node->key = make_undefined();
    node->value = make_undefined();
    node->hash = 0;
    return node;
}

// Releases what the node holds and puts it on the free list.
void ReleaseNode(CVariableListNode* node) {
    // Key and value are freed before the node is pooled, since TakeNode overwrites both without
    // releasing them. The node must already be off its chains: its links are rewritten here, and
    // listNext becomes the free-list link.
    RValue_Free(node->key);
    RValue_Free(node->value);
    node->bucketNext = nullptr;
    node->listPrev = nullptr;
    node->listNext = s_freeNodes;
    s_freeNodes = node;
    ++s_freeNodeCount;
}
} // namespace

void VariableList_SetMissingIsError(bool on) {
    s_missingIsError = on;
}
bool VariableList_MissingIsError() {
    return s_missingIsError;
}
int32_t CVariableList_FreeNodeCount() {
    return s_freeNodeCount;
}

// Frees only the nodes that wait on the free list. Nodes still linked in a list stay valid and go
// back to the pool when that list is cleared, so the lists should be cleared first.
void CVariableList_FreePool() {
    while (s_freeNodes != nullptr) {
        CVariableListNode* next = s_freeNodes->listNext;
        MEM_FREE(s_freeNodes);
        s_freeNodes = next;
    }
    s_freeNodeCount = 0;
}

CVariableListNode* CVariableList_NewNode(int32_t id) {
    CVariableListNode* node = TakeNode();
    if (node == nullptr) return nullptr;
    node->key = make_int32(id);
    node->value = make_real(0.0);
    // FindNode looks up with the same masked id. For id 100070 the mask 63 leaves 38, so the node
    // goes into bucket 38.
    node->hash = static_cast<uint32_t>(id) & kBucketMask;
    return node;
}

CVariableListNode* CVariableList_NewNamedNode(const char* name) {
    CVariableListNode* node = TakeNode();
    if (node == nullptr) return nullptr;
    RValue_InitString(node->key, name);
    node->value = make_real(0.0);
    // The full CRC is kept, not only its bucket bits, because Find compares whole hashes before it
    // compares text.
    node->hash = CRC32_String(name);
    return node;
}

CVariableListNode* CVariableList_NewValueNode(const RValue& value) {
    CVariableListNode* node = TakeNode();
    if (node == nullptr) return nullptr;
    // Only the key is filled in; the value stays undefined, as TakeNode left it.
    RValue_Assign(node->key, value);
    node->hash = static_cast<uint32_t>(RValue_HashKey(value));
    return node;
}

CVariableListNode* CVariableList_CopyNode(const CVariableListNode* source) {
    CVariableListNode* node = TakeNode();
    if (node == nullptr) return nullptr;
    RValue_Assign(node->key, source->key);
    RValue_Assign(node->value, source->value);
    // The hash is copied, not computed again, so the copy lands in the bucket of the same number.
    node->hash = source->hash;
    return node;
}

// Nodes by hash with the order they were added in: a look-up takes the newest match, as the
// chains (newest first) give it.
struct CVariableList::Index {
    std::unordered_multimap<uint32_t, std::pair<CVariableListNode*, uint64_t>> nodes;
    // Grows with every indexed node and is not lowered by removals, so a larger number means a
    // later addition.
    uint64_t next = 0;
};

namespace {
// Variables per bucket past which a list is indexed.
constexpr int32_t kIndexFrom = 8 * VARIABLE_LIST_BUCKETS;
} // namespace

CVariableList::CVariableList() : m_buckets{}, m_head(nullptr), m_count(0) {}

CVariableList::~CVariableList() {
    Clear();
}

// The node must not be linked in any list, as all its links are overwritten. Keys are not checked
// for duplicates: a second node with the same key hides the older one until it is removed.
void CVariableList::Add(CVariableListNode* node) {
    CVariableListNode*& bucket = m_buckets[node->hash & kBucketMask];
    node->bucketNext = bucket;
    bucket = node;
    node->listPrev = nullptr;
    node->listNext = m_head;
    if (m_head != nullptr) m_head->listPrev = node;
    m_head = node;
    ++m_count;
    // An existing index takes just the new node. When the index is first built the new node is
    // already the head of the chain, so the loop from the oldest end covers it too.
    if (m_index != nullptr) {
        IndexNode(node);
    } else if (m_count > kIndexFrom) {
        // The addition-order chain runs newest first: index from its oldest end.
        m_index = std::make_unique<Index>();
        CVariableListNode* oldest = m_head;
        while (oldest->listNext != nullptr) oldest = oldest->listNext;
        for (CVariableListNode* each = oldest; each != nullptr; each = each->listPrev) IndexNode(each);
    }
}

void CVariableList::IndexNode(CVariableListNode* node) {
    m_index->nodes.emplace(node->hash, std::make_pair(node, m_index->next++));
}

template <typename Match>
CVariableListNode* CVariableList::Lookup(uint32_t hash, Match&& match) const {
    if (m_index == nullptr) {
        for (CVariableListNode* node = m_buckets[hash & kBucketMask]; node != nullptr; node = node->bucketNext) {
            ++m_probes;
            if (match(node)) return node;
        }
        return nullptr;
    }
    CVariableListNode* newest = nullptr;
    uint64_t newestOrder = 0;
    const auto [first, end] = m_index->nodes.equal_range(hash);
    for (auto at = first; at != end; ++at) {
        ++m_probes;
        // The order is compared first, so match, which may compare strings, is skipped for nodes
        // older than the best one so far.
        if ((newest == nullptr || at->second.second > newestOrder) && match(at->second.first)) {
            newest = at->second.first;
            newestOrder = at->second.second;
        }
    }
    return newest;
}

// Tests the key's kind as well as its number, because named and value-keyed nodes share the
// buckets.
CVariableListNode* CVariableList::FindNode(int32_t id) const {
    return Lookup(static_cast<uint32_t>(id) & kBucketMask,
                  [id](const CVariableListNode* node) { return node->key.kind == VALUE_INT32 && node->key.i32 == id; });
}

CVariableListNode* CVariableList::Find(const char* name) const {
    if (name == nullptr) return nullptr;
    const uint32_t hash = CRC32_String(name);
    return Lookup(hash, [hash, name](const CVariableListNode* node) {
        // Cheap tests first: most strangers in the bucket drop out on the hash. The kind test
        // keeps a non-string key with an equal hash from being read as text, and strcmp settles
        // two names with the same CRC.
        if (node->hash != hash || node->key.kind != VALUE_STRING) return false;
        const char* text = RValue_GetText(node->key);
        return text != nullptr && std::strcmp(text, name) == 0;
    });
}

CVariableListNode* CVariableList::FindByValue(const RValue& value) const {
    const uint32_t hash = static_cast<uint32_t>(RValue_HashKey(value));
    return Lookup(hash, [hash, &value](const CVariableListNode* node) {
        // The value comparison runs only for keys whose hash equals that of the value sought.
        return node->hash == hash && RValue_Compare(node->key, value, g_MathEpsilon) == 0;
    });
}

bool CVariableList::GetValue(int32_t id, int32_t index, RValue& out) {
    // Clears the error state of earlier accesses, so what is set after this call stems from this
    // read.
    ArrayIndexError_Clear();
    g_VariableInstanceNotFound = false;
    CVariableListNode* node = FindNode(id);
    if (node != nullptr) return RValue_ArrayGet(out, node->value, index);
    // out is about to be overwritten, so its old content is released first; it must therefore hold
    // a valid value on entry.
    RValue_Free(out);
    if (s_missingIsError) {
        out = make_real(VARIABLE_MISSING_VALUE);
        return false;
    }
    out = make_real(0.0);
    return true;
}

// Does not release the node's old value itself; RValue_ArraySet is given the existing cell, so an
// element write reaches the array already stored there.
bool CVariableList::SetValue(int32_t id, int32_t index, const RValue& value) {
    ArrayIndexError_Clear();
    CVariableListNode* node = FindNode(id);
    if (node == nullptr) {
        node = CVariableList_NewNode(id);
        if (node == nullptr) return false;
        Add(node);
    }
    RValue_ArraySet(node->value, value, index);
    return true;
}

bool CVariableList::Unlink(CVariableListNode* node) {
    // link points at the pointer that leads to the node, either the bucket head or a neighbour's
    // bucketNext, so the first node needs no special case. Reaching the end means the node is not
    // here, and the list is left unchanged.
    CVariableListNode** link = &m_buckets[node->hash & kBucketMask];
    while (*link != nullptr && *link != node) link = &(*link)->bucketNext;
    if (*link != node) return false;
    *link = node->bucketNext;
    // No newer neighbour means the node was the head, so the next older one takes its place.
    if (node->listPrev != nullptr)
        node->listPrev->listNext = node->listNext;
    else
        m_head = node->listNext;
    if (node->listNext != nullptr) node->listNext->listPrev = node->listPrev;
    node->bucketNext = nullptr;
    node->listNext = nullptr;
    node->listPrev = nullptr;
    --m_count;
    // Several nodes may share a hash, so the entry is picked by its pointer. Leaving it in would
    // let a later look-up return a node that is no longer in the list. The loop stops after the
    // erase because that iterator is no longer valid.
    if (m_index != nullptr) {
        const auto [first, end] = m_index->nodes.equal_range(node->hash);
        for (auto at = first; at != end; ++at)
            if (at->second.first == node) {
                m_index->nodes.erase(at);
                break;
            }
    }
    return true;
}

void CVariableList::Remove(CVariableListNode* node) {
    // Called outside the assert, which is compiled out under NDEBUG together with its expression.
    // A node that was not linked is not released.
    const bool linked = Unlink(node);
    assert(linked && "node is not in this list");
    if (linked) ReleaseNode(node);
}

// Empties the buckets and the index but leaves m_head and m_count as they were; Clear resets those
// directly afterwards.
void CVariableList::FreeAll() {
    m_index.reset();
    for (CVariableListNode*& bucket : m_buckets) {
        CVariableListNode* node = bucket;
        while (node != nullptr) {
            // Read before the release, which sets bucketNext to null.
            CVariableListNode* next = node->bucketNext;
            ReleaseNode(node);
            node = next;
        }
        bucket = nullptr;
    }
}

void CVariableList::Clear() {
    FreeAll();
    m_head = nullptr;
    m_count = 0;
}

void CVariableList::CopyFrom(const CVariableList& other) {
    // Clearing first would destroy the source when a list is copied onto itself.
    if (&other == this) return;
    Clear();
    for (CVariableListNode* bucket : other.m_buckets) {
        for (CVariableListNode* node = bucket; node != nullptr; node = node->bucketNext) {
            CVariableListNode* copy = CVariableList_CopyNode(node);
            if (copy != nullptr) Add(copy);
        }
    }
}

bool CVariableList::Serialise(IValueStream& stream) const {
    // Only id-keyed variables have a name in the variable tables; the count says how many follow.
    int32_t written = 0;
    // Uses the same kind test as the writing loop below, so the count matches the records that
    // follow. Keys that are strings or other values are left out.
    for (CVariableListNode* bucket : m_buckets)
        for (CVariableListNode* node = bucket; node != nullptr; node = node->bucketNext)
            if (node->key.kind == VALUE_INT32) ++written;
    if (!stream.WriteS32(written)) return false;
    for (CVariableListNode* bucket : m_buckets) {
        for (CVariableListNode* node = bucket; node != nullptr; node = node->bucketNext) {
            if (node->key.kind != VALUE_INT32) continue;
            const char* name = Variable_GetNameAny(nullptr, SCOPE_SELF, node->key.i32);
            if (!stream.WriteString(name) || !RValue_Serialise(node->value, stream)) return false;
        }
    }
    return true;
}

// Earlier contents are gone even when reading fails, and the variables read up to that point stay
// in the list.
bool CVariableList::DeSerialise(IValueStream& stream) {
    Clear();
    int32_t count = 0;
    if (!stream.ReadS32(count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        char* name = stream.ReadString();
        if (name == nullptr) return false;
        int32_t id = Variable_FindSavedName(name);
        if (id < 0) {
            g_DebugConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name);
            MEM_FREE(name);
            // The value of an unknown name still has to be read, into a throwaway, so that the
            // stream stands at the next name.
            RValue skipped = make_undefined();
            bool ok = RValue_DeSerialise(skipped, stream);
            RValue_Free(skipped);
            if (!ok) return false;
            continue;
        }
        // The id now stands for the name, so the buffer from ReadString is released here; the
        // branch above frees it after logging it.
        MEM_FREE(name);
        CVariableListNode* node = FindNode(id);
        if (node == nullptr) {
            node = TakeNode();
            if (node == nullptr) return false;
            node->key = make_int32(id);
            node->hash = static_cast<uint32_t>(id);
            Add(node);
        }
        if (!RValue_DeSerialise(node->value, stream)) return false;
    }
    return true;
}
