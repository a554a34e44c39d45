// CHashMap: an open-addressing hash map with Robin Hood probing, for the runtime's name
// look-ups (text key -> slot or record index) and the object slot maps (slot index -> cell).
//
// Each entry keeps its key, its value and a 31-bit hash; a hash of 0 marks an empty entry, so
// key hashes are folded into 1..0x7FFFFFFF. An insertion walks from the key's home entry and
// takes the place of any resident that sits nearer its own home than the carried entry (the
// displaced resident is carried on), which keeps probe lengths even. Look-ups stop as soon as
// they pass an entry closer to home than the probe distance. Removal shifts the following
// displaced entries one place back, so no tombstones are needed.
//
// Keys are compared as keys (texts by content), not by hash alone. Text keys are not copied:
// the owner of the map keeps them alive for as long as they are in it.
//
// The map grows to twice its capacity when an insertion finds more entries than 0.8 of the
// capacity. Storage comes from the memory manager.
#pragma once

#include "core/Hash_Murmur.h"
#include "core/Memory_Manager.h"

#include <cassert>
#include <cstdint>
#include <cstring>

// Key behaviour: a 31-bit hash that is never 0, and key equality.
struct HashMapTextKey {
    static uint32_t Hash(const char* key) {
        uint32_t h = String_Hash(key != nullptr ? key : "") & 0x7FFFFFFFu;
        return h != 0 ? h : 1; // 0 would read as an empty entry
    }
    static bool Equal(const char* a, const char* b) {
        if (a == b) return true;
        if (a == nullptr || b == nullptr) return false;
        return std::strcmp(a, b) == 0;
    }
};

// Slot-index keys of the object slot maps: the key plus one, bit 31 cleared, so slot 0 hashes
// to 1. Only 0x7FFFFFFF folds to 0 and is moved to 1.
struct HashMapSlotKey {
    static uint32_t Hash(int32_t key) {
        uint32_t h = (static_cast<uint32_t>(key) + 1u) & 0x7FFFFFFFu;
        return h != 0 ? h : 1;
    }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

template <typename Key, typename Value, typename Traits>
class CHashMap {
public:
    struct Entry {
        Key key;
        Value value;
        uint32_t hash; // 0: empty
    };

    // The capacity is rounded up to a power of two (at least 2).
    explicit CHashMap(int32_t capacity = 128) { Init(capacity); }
    ~CHashMap() { MemoryManager::Free(m_entries); }
    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;

    // Inserts the key, or replaces the value of an equal key already present.
    void Insert(Key key, Value value) {
        if (m_count > m_growThreshold) Grow();
        uint32_t hash = Traits::Hash(key);
        uint32_t i = hash & m_mask;
        Entry carried{key, value, hash};
        uint32_t distance = 0;
        while (m_entries[i].hash != 0) {
            Entry& resident = m_entries[i];
            uint32_t residentDistance = DistanceFromHome(i, resident.hash);
            if (residentDistance < distance) {
                Entry displaced = resident;
                resident = carried;
                carried = displaced;
                distance = residentDistance;
            } else if (residentDistance == distance && resident.hash == carried.hash &&
                       Traits::Equal(resident.key, carried.key)) {
                resident.key = carried.key;
                resident.value = carried.value;
                return;
            }
            i = (i + 1) & m_mask;
            ++distance;
        }
        m_entries[i] = carried;
        ++m_count;
    }

    // Index of the key's entry, or -1.
    int32_t FindIndex(Key key) const {
        uint32_t hash = Traits::Hash(key);
        uint32_t i = hash & m_mask;
        for (uint32_t distance = 0;; ++distance) {
            const Entry& entry = m_entries[i];
            if (entry.hash == 0 || distance > DistanceFromHome(i, entry.hash)) return -1;
            if (entry.hash == hash && Traits::Equal(entry.key, key)) return static_cast<int32_t>(i);
            i = (i + 1) & m_mask;
        }
    }

    // The value of the key, or null.
    Value* Find(Key key) {
        int32_t i = FindIndex(key);
        return i >= 0 ? &m_entries[i].value : nullptr;
    }

    // Removes the key; false when it was not present.
    bool Remove(Key key) {
        int32_t found = FindIndex(key);
        if (found < 0) return false;
        RemoveAt(found);
        return true;
    }

    // Removes the entry at an index FindIndex gave; the displaced entries after it move back.
    void RemoveAt(int32_t index) {
        assert(index >= 0 && index < m_capacity && m_entries[index].hash != 0);
        uint32_t i = static_cast<uint32_t>(index);
        for (;;) {
            uint32_t next = (i + 1) & m_mask;
            const Entry& following = m_entries[next];
            if (following.hash == 0 || DistanceFromHome(next, following.hash) == 0) break;
            m_entries[i] = following;
            i = next;
        }
        m_entries[i] = Entry{};
        --m_count;
    }

    // Doubles the capacity and re-inserts every entry.
    void Grow() {
        Entry* old = m_entries;
        int32_t oldCapacity = m_capacity;
        Init(oldCapacity * 2);
        for (int32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash != 0) Insert(old[i].key, old[i].value);
        MemoryManager::Free(old);
    }

    // Removes every entry (the capacity stays).
    void Clear() {
        std::memset(static_cast<void*>(m_entries), 0, sizeof(Entry) * static_cast<size_t>(m_capacity));
        m_count = 0;
    }

    int32_t Capacity() const { return m_capacity; }
    int32_t Count() const { return m_count; }
    // Entry i of 0..Capacity()-1 (empty when its hash is 0), for walking the map.
    const Entry& EntryAt(int32_t i) const { return m_entries[i]; }
    Entry& EntryAt(int32_t i) { return m_entries[i]; }
    // The n-th occupied entry in entry order: its value, with its key stored to `key` (when not
    // null); null for n outside 0 to Count() - 1.
    Value* GetNth(int32_t n, Key* key) {
        if (n < 0 || n >= m_count) return nullptr;
        for (int32_t i = 0; i < m_capacity; ++i) {
            if (m_entries[i].hash == 0) continue;
            if (n-- == 0) {
                if (key != nullptr) *key = m_entries[i].key;
                return &m_entries[i].value;
            }
        }
        return nullptr;
    }
    // Calls visit(key, value) for every entry, in entry order.
    template <typename Visit>
    void ForEach(Visit&& visit) {
        for (int32_t i = 0; i < m_capacity; ++i)
            if (m_entries[i].hash != 0) visit(m_entries[i].key, m_entries[i].value);
    }

private:
    void Init(int32_t capacity) {
        int32_t size = 2;
        while (size < capacity && size < (1 << 30)) size *= 2;
        m_capacity = size;
        m_mask = static_cast<uint32_t>(size - 1);
        m_count = 0;
        m_growThreshold = static_cast<int32_t>(static_cast<double>(size) * 0.8);
        m_entries = static_cast<Entry*>(
            MemoryManager::Alloc(sizeof(Entry) * static_cast<size_t>(size), __FILE__, __LINE__, true));
        assert(m_entries != nullptr);
    }

    uint32_t DistanceFromHome(uint32_t index, uint32_t hash) const {
        return (static_cast<uint32_t>(m_capacity) + index - (hash & m_mask)) & m_mask;
    }

    int32_t m_capacity;
    int32_t m_count; // entries held
    uint32_t m_mask;
    int32_t m_growThreshold;
    Entry* m_entries;
};

// The name maps: text -> 32-bit value.
using CNameHashMap = CHashMap<const char*, int32_t, HashMapTextKey>;
