// CVariableList: the variables an object keeps by id, by name or by value instead of in a slot
// array (script objects, and objects whose slots are not allocated).
//
// A chained hash of 64 buckets. Each node is also linked, newest first, on the list's
// addition-order chain (doubly linked, so a removal unlinks it in constant time). Nodes come
// from one program-wide free list that every list returns its released nodes to, so adding
// and removing variables costs no allocation in the steady state.
//
// Bucket of a node: its hash & 63. Id keys hash to the id, names to their CRC-32, other values
// to RValue_HashKey. A list of many more variables than buckets (a script object read from a
// large text) also finds its keys through an index by hash, so that a look-up does not walk a
// long chain; it answers as the chains do, the newest match first.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>
#include <memory>

class IValueStream;

struct CVariableListNode {
    CVariableListNode* bucketNext;
    CVariableListNode* listNext; // older neighbour in addition order; free-list link when free
    CVariableListNode* listPrev; // newer neighbour in addition order
    RValue key;                  // int32 id, string name or any value
    RValue value;
    uint32_t hash;
};

constexpr int32_t VARIABLE_LIST_BUCKETS = 64;

class CVariableList {
public:
    CVariableList();
    virtual ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    // Links the node at the front of its bucket and at the head of the addition order.
    void Add(CVariableListNode* node);
    // The node whose key is the int32 id, or null.
    CVariableListNode* FindNode(int32_t id) const;
    bool Contains(int32_t id) const { return FindNode(id) != nullptr; }
    // The node whose key is a string equal to the name, or null.
    CVariableListNode* Find(const char* name) const;
    // The node whose key compares equal to the value (current epsilon), or null.
    CVariableListNode* FindByValue(const RValue& value) const;

    // Reads variable id (element `index`, or the whole value for ARRAY_INDEX_NONE). A missing
    // variable reads as 0 (true), or, when missing variables are errors, as 12345678.9 (false).
    bool GetValue(int32_t id, int32_t index, RValue& out);
    // Writes variable id, adding it when missing. False only when no node can be made.
    bool SetValue(int32_t id, int32_t index, const RValue& value);

    // Unlinks the node from its bucket and from the addition order, releases its key and value
    // and returns it to the free list. The node must belong to this list.
    void Remove(CVariableListNode* node);
    // Unlinks the node as Remove does but keeps it whole: the caller adds it again (as the newest
    // node) or gives it back. False when the node is not in this list.
    bool Unlink(CVariableListNode* node);
    // Releases every node; the list is empty afterwards.
    void Clear();
    // Makes this list a copy of the other.
    void CopyFrom(const CVariableList& other);

    // Writes the id-keyed variables: their count, then per variable its name (as the variable
    // name tables give it) and its value.
    bool Serialise(IValueStream& stream) const;
    // Replaces the contents with variables read by Serialise; names that no table knows are
    // logged and skipped. False on truncated or malformed input.
    bool DeSerialise(IValueStream& stream);

    // Variables held (a removal lowers it).
    int32_t Count() const { return m_count; }
    // Newest node; follow listNext for older ones.
    CVariableListNode* Head() const { return m_head; }
    CVariableListNode* Bucket(int32_t i) const { return m_buckets[i & (VARIABLE_LIST_BUCKETS - 1)]; }

    // Nodes a look-up has looked at since the list was made (tests check that long chains are
    // not walked).
    int64_t Probes() const { return m_probes; }

private:
    struct Index;
    void FreeAll();
    // The newest node of the key's hash that `match` accepts, or null.
    template <typename Match>
    CVariableListNode* Lookup(uint32_t hash, Match&& match) const;
    void IndexNode(CVariableListNode* node);

    CVariableListNode* m_buckets[VARIABLE_LIST_BUCKETS];
    CVariableListNode* m_head;
    int32_t m_count;
    std::unique_ptr<Index> m_index; // made once the list is long
    mutable int64_t m_probes = 0;
};

// New nodes (from the free list first); null when none can be allocated. The caller adds them.
CVariableListNode* CVariableList_NewNode(int32_t id);               // key int32 id, value 0
CVariableListNode* CVariableList_NewNamedNode(const char* name);    // key the name, value 0
CVariableListNode* CVariableList_NewValueNode(const RValue& value); // key a copy, value undefined
CVariableListNode* CVariableList_CopyNode(const CVariableListNode* node);

// Nodes waiting on the program-wide free list (for tests and the memory report).
int32_t CVariableList_FreeNodeCount();
// Frees the nodes of the free list (at the end of the run).
void CVariableList_FreePool();

// The game option "missing variables are errors" (set by the options loader).
void VariableList_SetMissingIsError(bool on);
bool VariableList_MissingIsError();
// The number a missing variable reads as when missing variables are errors.
constexpr double VARIABLE_MISSING_VALUE = 12345678.9;
