/*
 * Stores key and value pairs in hashed chains and turns whole maps into text and back. A key is
 * hashed by DS_MapHash, the hash masked to a bucket, and the entry kept in a heap node that stays
 * put while the storage around it changes form. Look-ups go through FindNode, additions through
 * Insert and single removals through Unlink, which together keep chains, count and hash index in
 * step. Clear follows container marks and can come back to a map already being cleared, which the
 * clearing flag stops. The host functions at the end reach maps by id through the shared table.
 */
#include "ds/DS_Map.h"

#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Support_Crc32.h"
#include "core/Value_Convert.h"
#include "ds/DS_List.h"
#include "ds/Stream_Byte.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// ReadText accepts both tags and reads their entries the same way; WriteText writes only 402.
constexpr int32_t kTagMapPrevious = 401;
constexpr int32_t kTagMapCurrent = 402;

uint32_t HashOfDouble(double number) {
    return CRC32_Buffer(&number, sizeof number);
}

int32_t RoundBuckets(int32_t buckets) {
    // Doubles until the request is covered or the limit reached: 300 gives 512, 256 stays 256, and
    // zero or a negative number gives 1.
    int32_t rounded = 1;
    while (rounded < buckets && rounded < CDS_Map::MAX_BUCKETS) rounded <<= 1;
    return rounded;
}

} // namespace

uint32_t DS_MapHash(const RValue& key) {
    // The marks are masked off, so a key hashes the same with or without them.
    switch (key.kind & KIND_MASK) {
    case VALUE_REAL:
        return HashOfDouble(key.real);
    case VALUE_STRING: {
        const char* text = RValue_GetText(key);
        return CRC32_String(text != nullptr ? text : "");
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
        return CRC32_Buffer(&key.i64, sizeof key.i64);
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return 0;
    // Other kinds hash as the double they convert to, so an int64 5 and a real 5.0 get the same
    // hash and can meet in one chain. The conversion works on a copy, which is freed again, and
    // the caller's key stays untouched.
    default: {
        RValue copy = RValue_Copy(key);
        const double number = RValue_AsReal(copy);
        RValue_Free(copy);
        return HashOfDouble(number);
    }
    }
}

DsTable<CDS_Map>& DS_MapTable() {
    return DS_ProcessTable<CDS_Map>();
}

int32_t DS_AllocMapIndex() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    return DS_MapTable().AllocIndex();
}

void DS_DestroyNamedContainer(const RValue& value) {
    // The id is read from `real`, so only a value whose low sixteen kind bits are zero goes
    // further; the marks lie above those bits.
    if ((value.kind & 0xFFFFu) != 0) return;
    const bool map = (value.kind & KIND_MARK_DS_MAP) != 0;
    // The map mark wins when a value carries both, so one value never destroys two containers.
    const bool list = !map && (value.kind & KIND_MARK_DS_LIST) != 0;
    if (!map && !list) return;
    const int32_t id = RValue_TruncateInt32(value.real);
    // Clear already holds this mutex when it calls here, and destroying a nested map enters Clear
    // again, so the mutex has to be recursive.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    if (map) {
        const CDS_Map* nested = DS_MapTable().Get(id);
        // A map that holds its own id, directly or through another container, is met again while
        // it is being cleared; skipping it ends the cycle and avoids deleting a map in use.
        if (nested != nullptr && !nested->IsClearing()) DS_MapTable().Destroy(id);
    } else {
        const CDS_List* nested = DS_ListTable().Get(id);
        if (nested != nullptr && !nested->IsClearing()) DS_ListTable().Destroy(id);
    }
}

// ---- the container ------------------------------------------------------------------------

CDS_Map::CDS_Map(int32_t buckets) {
    // The bucket count is a power of two, so count - 1 has all low bits set and `hash & mask_`
    // picks a bucket: 256 buckets give mask 255, and hash 300 goes to bucket 44.
    mask_ = RoundBuckets(buckets) - 1;
}

CDS_Map::~CDS_Map() {
    Clear();
}

std::vector<CDS_Map::OccupiedBucket>::iterator CDS_Map::FirstOccupiedFrom(uint32_t index) {
    // Binary search, which relies on occupied_ being sorted by index. With buckets 3, 7 and 20
    // kept, asking for 4 gives 7 and asking for 21 gives the end.
    return std::lower_bound(occupied_.begin(), occupied_.end(), index,
                            [](const OccupiedBucket& bucket, uint32_t wanted) { return bucket.index < wanted; });
}

// A non-empty buckets_ means the full array is in use; otherwise only occupied_ counts. The
// pointer leads into one of these vectors, so it holds only until a bucket is added or erased.
CDS_Map::Bucket* CDS_Map::BucketAt(uint32_t index) const {
    auto* self = const_cast<CDS_Map*>(this);
    if (!buckets_.empty()) return &self->buckets_[index];
    const auto at = self->FirstOccupiedFrom(index);
    return at != self->occupied_.end() && at->index == index ? &at->bucket : nullptr;
}

CDS_Map::Bucket& CDS_Map::TakeBucket(uint32_t index) {
    // Sixteen buckets are kept apart at most; the first entry for a seventeenth moves the map to
    // the full array. An entry for a bucket already kept does not trigger the move.
    if (buckets_.empty() && occupied_.size() >= kOccupiedMost && BucketAt(index) == nullptr) {
        // Too many buckets to keep apart: take them all, chains as they are.
        buckets_.resize(static_cast<size_t>(mask_) + 1);
        // Only the chain ends are copied. The nodes stay where they are, so entry pointers and the
        // hash index remain valid.
        for (const OccupiedBucket& bucket : occupied_) buckets_[bucket.index] = bucket.bucket;
        std::vector<OccupiedBucket>().swap(occupied_);
    }
    if (!buckets_.empty()) return buckets_[index];
    auto at = FirstOccupiedFrom(index);
    // Inserting at the lower bound keeps occupied_ sorted, which the binary search and the
    // iteration order both need.
    if (at == occupied_.end() || at->index != index) at = occupied_.insert(at, OccupiedBucket{index, {}});
    return at->bucket;
}

CDS_Map::Bucket* CDS_Map::OccupiedFrom(uint32_t index, uint32_t* found) const {
    auto* self = const_cast<CDS_Map*>(this);
    if (!buckets_.empty()) {
        for (uint32_t at = index; at <= static_cast<uint32_t>(mask_); ++at)
            if (self->buckets_[at].first != nullptr) {
                *found = at;
                return &self->buckets_[at];
            }
        return nullptr;
    }
    // No check for an empty chain is needed here, because Unlink erases a kept bucket as soon as
    // its last entry goes.
    const auto at = self->FirstOccupiedFrom(index);
    if (at == self->occupied_.end()) return nullptr;
    *found = at->index;
    return &at->bucket;
}

template <typename Visit>
void CDS_Map::ForEachBucket(bool descending, Visit&& visit) const {
    // The count is taken once, so `visit` must not add or erase buckets. In the full array empty
    // buckets are visited too, and there is no early stop; visitors have to cope with both.
    const size_t count = buckets_.empty() ? occupied_.size() : buckets_.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t at = descending ? count - 1 - step : step;
        visit(buckets_.empty() ? occupied_[at].bucket : buckets_[at]);
    }
}

CDS_Map::Node* CDS_Map::FindNode(const RValue& key, uint32_t hash) const {
    // A non-empty index covers every entry, since Insert and Unlink maintain it, so a miss here is
    // final. If removals empty it, the map is empty too and look-ups return to the chains.
    if (!index_.empty()) {
        const auto [first, end] = index_.equal_range(hash);
        for (auto at = first; at != end; ++at) {
            ++probes_;
            if (RValue_Compare(at->second->entry.key, key, DS_Precision()) == 0) return at->second;
        }
        return nullptr;
    }
    const Bucket* bucket = BucketAt(hash & static_cast<uint32_t>(mask_));
    for (Node* node = bucket != nullptr ? bucket->first : nullptr; node != nullptr; node = node->next) {
        ++probes_;
        // Different hashes can share a bucket, so the stored hash is checked first and the full
        // comparison runs only on a match.
        if (node->hash == hash && RValue_Compare(node->entry.key, key, DS_Precision()) == 0) return node;
    }
    return nullptr;
}

CDS_MapEntry* CDS_Map::Find(const RValue& key) const {
    Node* node = FindNode(key, DS_MapHash(key));
    // The entry lives in its heap node, so the pointer stays good until that entry is removed. Its
    // key must not be changed to one with another hash, as the node would then sit in the wrong
    // chain.
    return node != nullptr ? &node->entry : nullptr;
}

void CDS_Map::Insert(const RValue& key, const RValue& value, uint32_t hash) {
    // Key and value start as undefined so that the assignments below work on initialised values.
    Node* node = new Node{nullptr, nullptr, hash, {make_undefined(), make_undefined()}};
    node->entry.SetKey(key);
    node->entry.SetValue(value);
    Bucket& bucket = TakeBucket(hash & static_cast<uint32_t>(mask_));
    // New entries go to the end of the chain, which keeps insertion order within a bucket.
    node->previous = bucket.last;
    if (bucket.last != nullptr)
        bucket.last->next = node;
    else
        bucket.first = node;
    bucket.last = node;
    ++count_;
    if (!index_.empty()) {
        index_.emplace(hash, node);
    } else if (count_ > kIndexFrom * (mask_ + 1)) {
        // Built once the average chain passes eight entries: with 256 buckets, at entry 2049. The
        // new node is already linked, so this pass picks it up as well.
        ForEachBucket(false, [this](const Bucket& each) {
            for (Node* chained = each.first; chained != nullptr; chained = chained->next)
                index_.emplace(chained->hash, chained);
        });
    }
}

// Takes the node out of its chain and the index but does not free it; Delete does that afterwards.
void CDS_Map::Unlink(Node* node) {
    const uint32_t at = node->hash & static_cast<uint32_t>(mask_);
    Bucket& bucket = *BucketAt(at);
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        bucket.first = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        bucket.last = node->previous;
    --count_;
    if (bucket.first == nullptr && buckets_.empty()) {
        // Must come after the last use of `bucket`, which refers into this vector.
        occupied_.erase(FirstOccupiedFrom(at));
    }
    if (!index_.empty()) {
        const auto [first, end] = index_.equal_range(node->hash);
        for (auto entry = first; entry != end; ++entry)
            if (entry->second == node) {
                // Several nodes can share a hash, so the node itself is matched. The erased
                // iterator is invalid, hence the break.
                index_.erase(entry);
                break;
            }
    }
}

bool CDS_Map::Add(const RValue& key, const RValue& value) {
    const uint32_t hash = DS_MapHash(key);
    if (FindNode(key, hash) != nullptr) return false;
    Insert(key, value, hash);
    return true;
}

void CDS_Map::Set(const RValue& key, const RValue& value, RValue* old) {
    const uint32_t hash = DS_MapHash(key);
    Node* node = FindNode(key, hash);
    if (node == nullptr) {
        // A new key has no previous value, so `old` gets the new one.
        if (old != nullptr) RValue_Assign(*old, value);
        Insert(key, value, hash);
        return;
    }
    // The old value has to be copied out before SetValue overwrites it.
    if (old != nullptr) RValue_Assign(*old, node->entry.value);
    // The key is rewritten as well, in contrast to Replace. FindNode matched on the same hash, so
    // the node stays in the right chain.
    node->entry.SetKey(key);
    node->entry.SetValue(value);
}

bool CDS_Map::Replace(const RValue& key, const RValue& value) {
    const uint32_t hash = DS_MapHash(key);
    Node* node = FindNode(key, hash);
    if (node == nullptr) {
        Insert(key, value, hash);
        return false;
    }
    node->entry.SetValue(value);
    return true;
}

// Only the entry whose key equals the given one goes: two keys that merely share a hash are
// different keys.
bool CDS_Map::Delete(const RValue& key) {
    Node* node = FindNode(key, DS_MapHash(key));
    if (node == nullptr) return false;
    Unlink(node);
    // The mark on the value is not followed: a nested container outlives the deletion of the entry
    // that names it.
    node->entry.Release();
    delete node;
    return true;
}

MapIterator& MapIterator::Begin(const CDS_Map& map) {
    map_ = &map;
    bucket_ = 0;
    // No node is current yet, so NextBucket has to be called first; calling Next right after Begin
    // would move on to bucket 1 and skip bucket 0.
    node_ = nullptr;
    return *this;
}

CDS_MapEntry* MapIterator::NextBucket() {
    if (map_ == nullptr || bucket_ < 0) return nullptr;
    uint32_t found = 0;
    // Searches from the current bucket inclusive, so a repeated call gives the same entry. With
    // buckets 3 and 7 occupied the first call finds 3; Next then steps to 4 at the end of that
    // chain and finds 7.
    const CDS_Map::Bucket* bucket = map_->OccupiedFrom(static_cast<uint32_t>(bucket_), &found);
    if (bucket == nullptr || bucket->first == nullptr) {
        bucket_ = -1;
        node_ = nullptr;
        return nullptr;
    }
    bucket_ = static_cast<int32_t>(found);
    node_ = bucket->first;
    return &bucket->first->entry;
}

CDS_MapEntry* MapIterator::Next() {
    if (map_ == nullptr || bucket_ < 0) return nullptr;
    const auto* node = static_cast<const CDS_Map::Node*>(node_);
    // Reads the link of the entry handed out last, so that entry must still exist when the walk
    // goes on.
    if (node != nullptr && node->next != nullptr) {
        node_ = node->next;
        return &node->next->entry;
    }
    if (bucket_ >= map_->mask_) {
        bucket_ = -1;
        node_ = nullptr;
        return nullptr;
    }
    ++bucket_;
    return NextBucket();
}

CDS_MapEntry* CDS_Map::FindFirst() const {
    CDS_MapEntry* first = nullptr;
    // The visit cannot stop early, so the test for null keeps the first hit.
    ForEachBucket(false, [&first](const Bucket& bucket) {
        if (first == nullptr && bucket.first != nullptr) first = &bucket.first->entry;
    });
    return first;
}

CDS_MapEntry* CDS_Map::FindLast() const {
    CDS_MapEntry* last = nullptr;
    ForEachBucket(true, [&last](const Bucket& bucket) {
        if (last == nullptr && bucket.last != nullptr) last = &bucket.last->entry;
    });
    return last;
}

namespace {
// The walks compare stored keys with their marks cleared, in iteration order.
bool WalkKeyEquals(const RValue& given, const RValue& stored) {
    RValue unmarked;
    // A plain bit copy that is not freed here; the stored key keeps its contents, and only the
    // copy loses its marks.
    RValue_CopyBits(unmarked, stored);
    unmarked.kind &= KIND_MASK;
    return RValue_Compare(given, unmarked, DS_Precision()) == 0;
}
} // namespace

CDS_MapEntry* CDS_Map::FindNext(const RValue& key) const {
    bool found = false;
    CDS_MapEntry* next = nullptr;
    // Walks from the start without using the hash, so the cost grows with the map. For keys A, B,
    // C in iteration order, B gives C, while C or an absent key gives null.
    ForEachBucket(false, [&](const Bucket& bucket) {
        for (Node* node = bucket.first; node != nullptr && next == nullptr; node = node->next) {
            if (found)
                next = &node->entry;
            else
                found = WalkKeyEquals(key, node->entry.key);
        }
    });
    return next;
}

CDS_MapEntry* CDS_Map::FindPrevious(const RValue& key) const {
    CDS_MapEntry* previous = nullptr;
    bool found = false;
    ForEachBucket(false, [&](const Bucket& bucket) {
        for (Node* node = bucket.first; node != nullptr && !found; node = node->next) {
            if (WalkKeyEquals(key, node->entry.key))
                found = true;
            else
                previous = &node->entry;
        }
    });
    // Without a match `previous` has ended up on the last entry, so an absent key must give null
    // explicitly. The first key gives null as well.
    return found ? previous : nullptr;
}

void CDS_Map::RemoveAll() {
    ForEachBucket(true, [](const Bucket& bucket) {
        Node* node = bucket.first;
        while (node != nullptr) {
            // The link is read before the node is deleted.
            Node* next = node->next;
            node->entry.Release();
            delete node;
            node = next;
        }
    });
    // An emptied map gives its storage back and starts small again.
    std::vector<OccupiedBucket>().swap(occupied_);
    // Swapping with an empty vector frees the memory, where clear() would keep the capacity. The
    // map is back to keeping occupied buckets apart; mask_ is unchanged.
    std::vector<Bucket>().swap(buckets_);
    std::unordered_multimap<uint32_t, Node*>().swap(index_);
    count_ = 0;
}

void CDS_Map::Clear() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    if (clearing_) return;
    clearing_ = true;
    // Nested containers go first, while the values naming them still exist. The flag set above
    // keeps a nested reference to this map from deleting it during the walk.
    ForEach([](CDS_MapEntry& entry) { DS_DestroyNamedContainer(entry.value); });
    RemoveAll();
    clearing_ = false;
}

void CDS_Map::Copy(const CDS_Map* source) {
    if (source == this || source == nullptr) return;
    RemoveAll();
    // Entries are placed by this map's own mask, so a source with another bucket count can give a
    // different iteration order: hash 300 is bucket 300 of 512 but bucket 44 of 256.
    source->ForEach([this](const CDS_MapEntry& entry) { Insert(entry.key, entry.value, DS_MapHash(entry.key)); });
}

bool CDS_Map::AddNamedValue(const char* name, double number, const char* text) {
    RValue key = make_string(name);
    RValue value = text != nullptr ? make_string(text) : make_real(number);
    // An existing key keeps its old value and gives false. Insert stores copies, so both
    // temporaries are freed either way.
    const bool added = Add(key, value);
    RValue_Free(key);
    RValue_Free(value);
    return added;
}

void CDS_Map::Mark(uint8_t* marks, int32_t length) const {
    ForEach([marks, length](const CDS_MapEntry& entry) {
        RValue_MarkReachable(entry.key, marks, length);
        RValue_MarkReachable(entry.value, marks, length);
    });
}

// ---- text form ----------------------------------------------------------------------------

void CDS_Map::WriteText(char** text) const {
    CStream stream(0);
    stream.WriteInt32(kTagMapCurrent);
    // The count precedes the pairs because ReadText takes it from there to know how many to read.
    stream.WriteInt32(count_);
    ForEach([&stream](const CDS_MapEntry& entry) {
        DS_WriteValue(&stream, entry.key);
        DS_WriteValue(&stream, entry.value);
    });
    *text = stream.ToHex();
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0; // other characters count as 0
}

// One field of the colon form: the characters up to the next ':' or ',' or the end.
struct ColonField {
    const char* start;
    size_t length;
};

ColonField TakeField(const char*& cursor) {
    // The cursor is left on the separator or the terminator, and the caller steps over it. Two
    // separators in a row give a field of length 0.
    const char* start = cursor;
    while (*cursor != '\0' && *cursor != ':' && *cursor != ',') ++cursor;
    return {start, static_cast<size_t>(cursor - start)};
}

// A string field: byte pairs, high nibble first (a last odd digit is dropped).
RValue StringField(const ColonField& field) {
    // "4142" becomes "AB" and "414" becomes "A". Since make_string gets a C string, a 00 pair ends
    // the text early.
    std::string bytes(field.length / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(HexDigit(field.start[2 * i]) * 16 + HexDigit(field.start[2 * i + 1]));
    return make_string(bytes.c_str());
}

// A number field: the double's bytes most significant first; a short field fills the high
// bytes, digits past the 16th are ignored.
RValue NumberField(const ColonField& field) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 16; ++i) {
        const uint64_t digit = i < field.length ? static_cast<uint64_t>(HexDigit(field.start[i])) : 0;
        // Always shifts sixteen times, so missing digits become low zero bits: "3FF" gives the
        // bits 3FF0000000000000, which is 1.0.
        bits = (bits << 4) | digit;
    }
    double number;
    std::memcpy(&number, &bits, sizeof number);
    return make_real(number);
}

} // namespace

void CDS_Map::ReadColonForm(const char* text) {
    const char* cursor = text;
    while (*cursor != '\0') {
        // Bit 0 marks a string key and bit 1 a string value. "3:41:42,2:3FF:43" gives "A" with
        // "B", then 1.0 with "C".
        const int flags = *cursor - '0';
        ++cursor;                      // the type character
        if (*cursor != '\0') ++cursor; // the ':' after it
        const ColonField keyField = TakeField(cursor);
        // Steps over a separator only when there is one, so a text cut short never moves the
        // cursor past its terminator.
        if (*cursor != '\0') ++cursor;
        const ColonField valueField = TakeField(cursor);
        RValue key = (flags & 1) != 0 ? StringField(keyField) : NumberField(keyField);
        RValue value = (flags & 2) != 0 ? StringField(valueField) : NumberField(valueField);
        // Inserted without a look-up, so a key given twice makes two entries; the tagged form uses
        // Add and keeps the first.
        Insert(key, value, DS_MapHash(key));
        RValue_Free(key);
        RValue_Free(value);
        if (*cursor == '\0') break;
        ++cursor;
    }
}

bool CDS_Map::ReadText(const char* text, bool /*legacy*/) {
    // Runs before any check, so every failure below leaves the map empty.
    Clear();
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') return false;
    // The hex form has a digit in second place, so a colon there identifies the other form.
    if (text[1] == ':') {
        ReadColonForm(text);
        return true;
    }
    CStream stream(0);
    stream.FromHex(text);
    const int32_t tag = stream.ReadInt32();
    if (tag != kTagMapPrevious && tag != kTagMapCurrent) return false;
    // Each entry takes at least two 4-byte kind words: a count the text cannot hold is cut.
    int32_t count = stream.ReadInt32();
    const int32_t room = (stream.GetSize() - stream.GetPosition()) / 8;
    // With 20 bytes left there is room for 2 entries, and a count of 1000 becomes 2. The inner max
    // keeps the upper bound from falling below 0, which std::clamp requires.
    count = std::clamp(count, 0, std::max(room, 0));
    RValue key = make_undefined();
    RValue value = make_undefined();
    for (int32_t i = 0; i < count; ++i) {
        DS_ReadValue(key, &stream, DsValueEncoding::Current);
        DS_ReadValue(value, &stream, DsValueEncoding::Current);
        Add(key, value);
    }
    RValue_Free(key);
    RValue_Free(value);
    return true;
}

// ---- host operations ----------------------------------------------------------------------

extern "C" int32_t CreateDsMap(int count, ...) {
    auto* map = new CDS_Map();
    va_list entries;
    va_start(entries, count);
    for (int i = 0; i < count; ++i) {
        // All three arguments are read even for a null key, or the following entries would be read
        // out of step. The number must be passed as a double; an int there would be misread.
        const char* key = va_arg(entries, const char*);
        const double number = va_arg(entries, double);
        const char* text = va_arg(entries, const char*);
        if (key != nullptr) map->AddNamedValue(key, number, text);
    }
    va_end(entries);
    // The map is filled before it enters the table, when no other thread can reach it, so only the
    // Add needs the lock.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    return DS_MapTable().Add(map);
}

CDS_Map* DS_MapFromIndex(int32_t id) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    return DS_MapTable().Get(id);
}

bool DS_MapTryAddReal(int32_t id, const char* key, double number) {
    if (key == nullptr) return false;
    CDS_Map* map = DS_MapFromIndex(id);
    if (map == nullptr) return false;
    // The outcome is dropped: a key that already exists keeps its value and the function still
    // returns true.
    map->AddNamedValue(key, number, nullptr);
    return true;
}

namespace {
bool AddLocked(int32_t id, const char* key, double number, const char* text) {
    // Look-up and addition share one lock, so no other holder of DsMutex can destroy the map in
    // between.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    CDS_Map* map = DS_MapTable().Get(id);
    if (map == nullptr || key == nullptr) return false;
    return map->AddNamedValue(key, number, text);
}
} // namespace

bool DS_MapAddRealLocked(int32_t id, const char* key, double value) {
    return AddLocked(id, key, value, nullptr);
}

bool DS_MapAddStringLocked(int32_t id, const char* key, const char* value) {
    // AddNamedValue takes a null text to mean the number, so a null value passed on as it is would
    // store 0.0.
    return AddLocked(id, key, 0.0, value != nullptr ? value : "");
}
