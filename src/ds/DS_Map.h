// CDS_Map: the map container behind the ds_map built-ins, and the carrier of structured
// results (asynchronous events, extension libraries).
//
// A fixed number of buckets (a power of two, 256 by default), each a doubly linked chain of
// entries in insertion order; an entry lives in bucket hash AND mask. Iteration goes through
// the buckets in ascending order and each chain from first to last; the walks, the text form,
// copying and clearing all use that order. There is no rehashing.
//
// Storage follows the size, never the order: a map with few occupied buckets keeps only those,
// in ascending order (a text of many small objects makes many small maps), and one with more
// keeps them all; a map whose chains grow long also finds its keys through an index by hash.
//
// A value (never a key) that carries the ds_map or ds_list mark names a nested container,
// which clearing or destroying the map destroys. Maps are filled from other threads as well,
// so DsMutex guards the map table and every map's contents.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "ds/DS_Core.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct CDS_MapEntry {
    RValue key;
    RValue value;

    void SetKey(const RValue& newKey) { RValue_Assign(key, newKey); }
    void SetValue(const RValue& newValue) { RValue_Assign(value, newValue); }
    void Release() {
        RValue_Free(key);
        RValue_Free(value);
    }
};

// The key hash: numbers by the bytes of their double, strings by their text, reference kinds
// by their address, and int32, int64, bool and other kinds like the number they stand for.
uint32_t DS_MapHash(const RValue& key);

class CDS_Map;

// A walk over a map's buckets in iteration order: Begin puts it on bucket 0's first node;
// NextBucket gives the first entry of the first non-empty bucket from the current one; Next the
// entry after the current one in its bucket, else the first entry of the next non-empty bucket.
// Both give null at the end, where the bucket is -1. The map must not change during the walk.
//
//     MapIterator walk;
//     for (CDS_MapEntry* entry = walk.Begin(map).NextBucket(); entry; entry = walk.Next()) ...
class MapIterator {
public:
    MapIterator& Begin(const CDS_Map& map);
    CDS_MapEntry* Next();
    CDS_MapEntry* NextBucket();
    int32_t Bucket() const { return bucket_; }

private:
    const CDS_Map* map_ = nullptr;
    int32_t bucket_ = -1;
    const void* node_ = nullptr; // the current node, null before the bucket's first
};

class CDS_Map {
public:
    static constexpr int32_t DEFAULT_BUCKETS = 256;
    // The most buckets a map may have (a script asking for more gets this many).
    static constexpr int32_t MAX_BUCKETS = 1 << 20;

    // `buckets` is rounded up to a power of two within 1 .. MAX_BUCKETS.
    explicit CDS_Map(int32_t buckets = DEFAULT_BUCKETS);
    // Clears the map (destroying marked nested containers) and frees its storage.
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    int Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    int32_t BucketCount() const { return mask_ + 1; }

    CDS_MapEntry* Find(const RValue& key) const;
    bool Exists(const RValue& key) const { return Find(key) != nullptr; }
    // Adds the pair when no equal key exists (true); otherwise changes nothing.
    bool Add(const RValue& key, const RValue& value);
    // Adds or overwrites; `old` (may be null) receives the previous value, or for a new key a
    // copy of the new value.
    void Set(const RValue& key, const RValue& value, RValue* old);
    // True when an equal key existed and its value was replaced; otherwise adds, false.
    bool Replace(const RValue& key, const RValue& value);
    // Removes the entry whose key equals `key`; false when none.
    bool Delete(const RValue& key);

    CDS_MapEntry* FindFirst() const;
    CDS_MapEntry* FindLast() const;
    CDS_MapEntry* FindNext(const RValue& key) const;
    CDS_MapEntry* FindPrevious(const RValue& key) const;

    // Destroys the containers the values name marked, then removes every entry.
    void Clear();
    // Becomes a copy of `source`; the destination's nested containers are not destroyed.
    // Copying a map onto itself changes nothing.
    void Copy(const CDS_Map* source);
    bool AddNamedValue(const char* name, double number, const char* text);
    void Mark(uint8_t* marks, int32_t length) const;

    // Calls `visit` for every entry in iteration order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        MapIterator walk;
        for (CDS_MapEntry* entry = walk.Begin(*this).NextBucket(); entry != nullptr; entry = walk.Next()) visit(*entry);
    }

    void WriteText(char** text) const;
    // Empties the map, then reads tag 401 or 402 or the colon form; false (map empty) for a
    // short or null text or another tag. `legacy` does not change how maps are read.
    bool ReadText(const char* text, bool legacy);

    bool IsClearing() const { return clearing_; }
    // Entries looked at by key look-ups since the map was made (tests check that long chains
    // are not walked).
    int64_t Probes() const { return probes_; }

private:
    friend class MapIterator;
    struct Node {
        Node* previous;
        Node* next;
        uint32_t hash;
        CDS_MapEntry entry;
    };
    struct Bucket {
        Node* first = nullptr;
        Node* last = nullptr;
    };
    struct OccupiedBucket {
        uint32_t index;
        Bucket bucket;
    };
    // Occupied buckets kept apart before the map takes every bucket.
    static constexpr size_t kOccupiedMost = 16;
    // Entries per bucket past which keys are also found through the index.
    static constexpr int32_t kIndexFrom = 8;

    Node* FindNode(const RValue& key, uint32_t hash) const;
    // The first bucket kept apart at `index` or after it.
    std::vector<OccupiedBucket>::iterator FirstOccupiedFrom(uint32_t index);
    // The bucket of that index; null for an empty one the map does not keep.
    Bucket* BucketAt(uint32_t index) const;
    // The bucket of that index, made when the map keeps occupied buckets apart.
    Bucket& TakeBucket(uint32_t index);
    // The first occupied bucket at `index` or after it (its index through `found`), or null.
    Bucket* OccupiedFrom(uint32_t index, uint32_t* found) const;
    // Calls `visit` for every bucket that may be occupied, ascending or descending.
    template <typename Visit>
    void ForEachBucket(bool descending, Visit&& visit) const;
    // Appends a new entry holding copies of key and value, without looking for an equal key.
    void Insert(const RValue& key, const RValue& value, uint32_t hash);
    void Unlink(Node* node);
    // Releases and frees every entry (marks are not followed).
    void RemoveAll();
    void ReadColonForm(const char* text);

    std::vector<OccupiedBucket> occupied_;           // ascending; while buckets_ is empty
    std::vector<Bucket> buckets_;                    // every bucket, once there were too many apart
    std::unordered_multimap<uint32_t, Node*> index_; // by hash, once chains grew long
    int32_t mask_ = 0;
    int32_t count_ = 0;
    bool clearing_ = false;
    mutable int64_t probes_ = 0;
};

DsTable<CDS_Map>& DS_MapTable();
// Reserves a map id under DsMutex (the caller stores the map).
int32_t DS_AllocMapIndex();

// Destroys the container a value names when it carries the ds_map or ds_list mark (the number
// truncated is the id); unmarked values, unknown ids and containers being cleared right now
// (a container that names itself, directly or through others) are left alone.
void DS_DestroyNamedContainer(const RValue& value);

// The ds_map built-ins (the secure-file ones aside): their implementation list.
BuiltinImplList DsMap_Builtins();

// ---- host operations by id ---------------------------------------------------------------

// count, then count entries of {const char* key, double number, const char* text or null}:
// a new map holding the pairs (a text gives a string value, null the number). Its id.
extern "C" int32_t CreateDsMap(int count, ...);
// Adds the string key with the number; false for a null key or a map that does not exist.
bool DS_MapTryAddReal(int32_t id, const char* key, double number);
// The map under the id, or null (read under DsMutex).
CDS_Map* DS_MapFromIndex(int32_t id);
// Through ds_map_destroy.
void DS_MapDestroy(int32_t id);

int32_t DS_MapCreate();
void DS_MapClear(int32_t id);
void DS_MapAddInt(int32_t id, const char* key, int32_t value);
void DS_MapAddReal(int32_t id, const char* key, double value);
void DS_MapAddInt64(int32_t id, const char* key, int64_t value);
void DS_MapAddString(int32_t id, const char* key, const char* value);
void DS_MapAddList(int32_t id, const char* key, int32_t listId);
// Add straight to the map under DsMutex; true when a new entry was made. An id that names no
// map gives false.
bool DS_MapAddRealLocked(int32_t id, const char* key, double value);
bool DS_MapAddStringLocked(int32_t id, const char* key, const char* value);

// Makes the map table the service of the asynchronous requests' result maps.
void DS_InstallAsyncMapService();
