// The map container: key hashing and equality, iteration order and the walks, nesting, the
// text form (binary and colon) and the host operations by id.
#include "ds/DS_Map.h"

#include "core/Memory_Manager.h"
#include "ds/DS_List.h"

#include "DS_Builtins_Fixture.h"
#include "support/Allocation_Count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using MapTest = DsBuiltinsTest;

// Frees a test's key at the end of its scope, also when an ASSERT leaves the test early. Copying
// is deleted because two owners would free the same string twice. A map keeps its own hold on a
// key, so the ScopedKey may go before the entry does.
struct ScopedKey {
    explicit ScopedKey(RValue v) : value(v) {}
    ~ScopedKey() { RValue_Free(value); }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    RValue value;
};

// WriteText allocates the text and leaves it to the caller, so it is copied into a std::string and
// given back to the memory manager here. A null text comes out as an empty string.
std::string WriteText(const CDS_Map& map) {
    char* text = nullptr;
    map.WriteText(&text);
    std::string kept = text != nullptr ? text : "";
    MEM_FREE(text);
    return kept;
}

// Builds the value that names a container: its id as a real, with the mark added to the kind bits.
// Nothing here checks that the container exists.
RValue DSMapMarked(int32_t id, uint32_t mark) {
    RValue value = make_real(id);
    value.kind |= mark;
    return value;
}

// Puts a map in the table under a fresh id, for tests in which a value must name the map or the
// table must destroy it. Other tests use a local CDS_Map, which has no id.
int32_t DSMapNewMap() {
    const int32_t id = DS_AllocMapIndex();
    DS_MapTable().Set(id, new CDS_Map());
    return id;
}

// Keys in iteration order.
std::vector<double> NumberKeys(const CDS_Map& map) {
    // Reads the real field of each key, so the result means something only for maps whose keys are
    // all reals.
    std::vector<double> keys;
    map.ForEach([&keys](const CDS_MapEntry& entry) { keys.push_back(entry.key.real); });
    return keys;
}

// A look-up needs the same hash first and an equal comparison second. 0.1 + 0.2 is
// 0.30000000000000004, which compares equal to 0.3 within the precision but has other bytes and so
// another hash; a search for 0.3 therefore misses it.
TEST_F(MapTest, KeysAreEqualByHashAndComparison) {
    CDS_Map map;
    EXPECT_TRUE(map.Add(make_real(5), make_real(1)));
    EXPECT_FALSE(map.Add(make_int32(5), make_real(2))); // hashes like 5, compares equal
    EXPECT_TRUE(map.Add(make_bool(true), make_real(6)));
    EXPECT_EQ(map.Find(make_real(1))->value.real, 6); // a bool key hashes like its number
    EXPECT_TRUE(map.Add(make_real(0.1 + 0.2), make_real(3)));
    EXPECT_EQ(map.Find(make_real(0.3)), nullptr); // equal within precision, other hash
    EXPECT_TRUE(map.Add(make_real(0.0), make_real(4)));
    EXPECT_TRUE(map.Add(make_real(-0.0), make_real(5))); // another 8 bytes: another key
    // The value is still 1 because the later add under the int32 key 5 was refused.
    EXPECT_EQ(map.Find(make_real(5))->value.real, 1);
    EXPECT_EQ(map.Find(make_int64(5))->value.real, 1);
    ScopedKey text(make_string("5"));
    EXPECT_EQ(map.Find(text.value), nullptr);
}

// The two results read in opposite ways: Add returns true when the key was new, Replace returns
// true when the key was already there.
TEST_F(MapTest, AddSetReplace) {
    CDS_Map map;
    ScopedKey key(make_string("k"));
    EXPECT_TRUE(map.Add(key.value, make_real(1)));
    EXPECT_FALSE(map.Add(key.value, make_real(2)));
    EXPECT_EQ(map.Find(key.value)->value.real, 1);

    ScopedKey other(make_string("other"));
    EXPECT_FALSE(map.Replace(other.value, make_real(7))); // missing: added
    EXPECT_EQ(map.Find(other.value)->value.real, 7);
    EXPECT_TRUE(map.Replace(other.value, make_real(8)));
    EXPECT_EQ(map.Find(other.value)->value.real, 8);

    RValue old = make_undefined();
    map.Set(key.value, make_real(3), &old);
    EXPECT_EQ(old.real, 1);
    ScopedKey fresh(make_string("fresh"));
    map.Set(fresh.value, make_real(9), &old);
    EXPECT_EQ(old.real, 9); // a new key hands back the new value
    EXPECT_EQ(map.Size(), 3);

    // The int32 key 5 and the real key 5 are equal, so the second Set finds the first entry. The
    // old value may be declined with null.
    map.Set(make_int32(5), make_real(1), nullptr);
    map.Set(make_real(5), make_real(2), nullptr);
    EXPECT_EQ(map.Find(make_real(5))->key.kind, static_cast<uint32_t>(VALUE_REAL)); // key replaced too
}

TEST_F(MapTest, IterationFollowsBucketsThenInsertionOrder) {
    // With 4 buckets: find keys landing in bucket 3, 3 and 1.
    CDS_Map map(4);
    // The hash decides where a key lands, so suitable keys are searched for instead of written
    // down. Masking with 3 picks one of the 4 buckets, the same way the map does.
    std::vector<double> bucket3, bucket1;
    for (int n = 0; n < 200 && (bucket3.size() < 2 || bucket1.empty()); ++n) {
        const uint32_t slot = DS_MapHash(make_real(n)) & 3u;
        if (slot == 3 && bucket3.size() < 2) bucket3.push_back(n);
        if (slot == 1 && bucket1.empty()) bucket1.push_back(n);
    }
    ASSERT_EQ(bucket3.size(), 2u);
    ASSERT_EQ(bucket1.size(), 1u);
    // Both keys of bucket 3 go in before the one of bucket 1, so plain insertion order would give
    // 3, 3, 1 and the expected order differs from it.
    map.Add(make_real(bucket3[0]), make_real(0));
    map.Add(make_real(bucket3[1]), make_real(0));
    map.Add(make_real(bucket1[0]), make_real(0));
    const std::vector<double> expected = {bucket1[0], bucket3[0], bucket3[1]};
    EXPECT_EQ(NumberKeys(map), expected);
    EXPECT_EQ(map.FindFirst()->key.real, expected[0]);
    EXPECT_EQ(map.FindLast()->key.real, expected[2]);
    EXPECT_EQ(map.FindNext(make_real(expected[0]))->key.real, expected[1]);
    EXPECT_EQ(map.FindNext(make_real(expected[1]))->key.real, expected[2]);
    EXPECT_EQ(map.FindNext(make_real(expected[2])), nullptr);
    EXPECT_EQ(map.FindNext(make_real(1000.5)), nullptr);
    EXPECT_EQ(map.FindPrevious(make_real(expected[0])), nullptr);
    EXPECT_EQ(map.FindPrevious(make_real(expected[2]))->key.real, expected[1]);
    CDS_Map empty;
    EXPECT_EQ(empty.FindFirst(), nullptr);
    EXPECT_EQ(empty.FindLast(), nullptr);
}

// An entry's bucket is its hash masked with the count less one, which reaches every bucket only
// for a power of two: a mask of 99 could never give bucket 4. Counts below 1 become 1, and the
// largest request is held at MAX_BUCKETS.
TEST_F(MapTest, BucketCountsAreRoundedToPowersOfTwo) {
    struct Case {
        int32_t asked;
        int32_t made;
    };
    const Case cases[] = {{64, 64}, {100, 128}, {1, 1}, {0, 1}, {-5, 1}, {INT32_MAX, CDS_Map::MAX_BUCKETS}};
    for (const Case& c : cases) EXPECT_EQ(CDS_Map(c.asked).BucketCount(), c.made) << c.asked;
}

TEST_F(MapTest, DeleteRemovesOnlyTheEqualKeyWhenHashesCollide) {
    // Two different strings with the same hash (found by a search over "key<n>").
    const std::string first = "key5408826";
    const std::string second = "key10004200";
    CDS_Map map;
    ScopedKey a(make_string(first.c_str()));
    ScopedKey b(make_string(second.c_str()));
    // The test proves nothing unless the two strings collide, so a changed hash function stops it
    // here and calls for a new pair. Equal hashes share a bucket whatever the bucket count, so
    // Delete has to compare the keys as well.
    ASSERT_EQ(DS_MapHash(a.value), DS_MapHash(b.value));
    map.Add(a.value, make_real(1));
    map.Add(b.value, make_real(2));
    EXPECT_EQ(map.Size(), 2);
    EXPECT_TRUE(map.Delete(b.value));
    ASSERT_EQ(map.Size(), 1);
    EXPECT_EQ(map.Find(a.value)->value.real, 1);
    EXPECT_FALSE(map.Delete(b.value));
}

// Only a marked value makes the map responsible for a container. The same mark on a key is
// ignored, so keyList outlives the Clear.
TEST_F(MapTest, ClearDestroysWhatValuesNameNotKeys) {
    const int32_t list = DS_ListCreate();
    const int32_t keyList = DS_ListCreate();
    const int32_t map = DSMapNewMap();
    CDS_Map* outer = DS_MapTable().Get(map);
    ScopedKey key(make_string("nested"));
    outer->Add(key.value, DSMapMarked(list, KIND_MARK_DS_LIST));
    outer->Add(DSMapMarked(keyList, KIND_MARK_DS_LIST), make_real(0));
    outer->Clear();
    EXPECT_TRUE(outer->Empty());
    EXPECT_EQ(DS_ListTable().Get(list), nullptr);
    EXPECT_NE(DS_ListTable().Get(keyList), nullptr);
}

// Copy drops the destination's entries without destroying the containers they name, unlike Clear
// and ReadText. Whoever still holds the list's id can go on using it.
TEST_F(MapTest, CopyLeavesTheDestinationsNestedContainersAlive) {
    const int32_t list = DS_ListCreate();
    CDS_Map destination;
    ScopedKey key(make_string("l"));
    destination.Add(key.value, DSMapMarked(list, KIND_MARK_DS_LIST));
    CDS_Map source;
    source.Add(make_real(1), make_real(2));
    destination.Copy(&source);
    EXPECT_EQ(destination.Size(), 1);
    EXPECT_NE(DS_ListTable().Get(list), nullptr);
    // Copying a map onto itself must not empty it before reading from it.
    destination.Copy(&destination);
    EXPECT_EQ(destination.Size(), 1);
}

// Clear would normally destroy the map a value names, but here that is the map being cleared, so
// it must stay in the table. Destroy meets the same entry and must still end with the map gone.
TEST_F(MapTest, MapNamingItselfIsDestroyedOnce) {
    const int32_t map = DSMapNewMap();
    ScopedKey key(make_string("self"));
    DS_MapTable().Get(map)->Add(key.value, DSMapMarked(map, KIND_MARK_DS_MAP));
    DS_MapTable().Get(map)->Clear();
    EXPECT_NE(DS_MapTable().Get(map), nullptr);
    // The Clear above removed the entry, so the self reference is put back before Destroy is
    // tried.
    DS_MapTable().Get(map)->Add(key.value, DSMapMarked(map, KIND_MARK_DS_MAP));
    DS_MapTable().Destroy(map);
    EXPECT_EQ(DS_MapTable().Get(map), nullptr);
}

TEST_F(MapTest, TextRoundTripKeepsIterationOrder) {
    CDS_Map map;
    ScopedKey name(make_string("name"));
    ScopedKey value(make_string("value"));
    map.Add(name.value, value.value);
    map.Add(make_real(3), make_int32(4));
    const std::string text = WriteText(map);
    // The text starts with the tag and then the entry count, each as eight hex digits with the low
    // byte first: 92010000 is 402 and 02000000 is 2.
    EXPECT_EQ(text.substr(0, 16), "9201000002000000");
    CDS_Map back;
    ASSERT_TRUE(back.ReadText(text.c_str(), false));
    // Equal text after reading and writing again shows that the order survived as well as the
    // entries.
    EXPECT_EQ(WriteText(back), text);
    EXPECT_STREQ(RValue_GetText(back.Find(name.value)->value), "value");
    EXPECT_EQ(back.Find(make_real(3))->value.kind, static_cast<uint32_t>(VALUE_INT32));
}

// Every case starts from a map with one entry, so a size of 0 shows that the old entry went even
// when the text was refused. A true result does not promise that all announced entries came:
// FFFFFF7F announces 2147483647, yet reading stops where the text ends and still returns true.
TEST_F(MapTest, ReadTextCases) {
    struct Case {
        const char* text;
        bool taken;
        int size;
    };
    const Case cases[] = {
        {nullptr, false, 0},
        {"9", false, 0},
        {"2E01000000000000", false, 0},                                          // a list tag: the map is still emptied
        {"910100000100000001000000010000006100000000000000000000F03F", true, 1}, // tag 401
        {"92010000FFFFFF7F", true, 0},                                           // huge count with nothing behind it
        {"92010000FFFFFF7F0000000000000000", true, 1},
        // The first of two equal keys wins.
        {"92010000020000000000000000000000000000000000000000000000000000000000000000000000F03F", true, 1},
        {"1:6162:3FF0000000000000", true, 1},
        {"3:6162:6364,3:6162:6565", true, 2},       // equal keys in the colon form: both kept
        {"0:3FF:4", true, 1},                       // short number fields fill the high bytes
        {"1:616:1234567890ABCDEF1234,2:", true, 2}, // odd and over-long fields stay in bounds
    };
    for (const Case& c : cases) {
        CDS_Map map;
        map.Add(make_real(100), make_real(100));
        EXPECT_EQ(map.ReadText(c.text, false), c.taken) << (c.text ? c.text : "null");
        EXPECT_EQ(map.Size(), c.size) << (c.text ? c.text : "null");
    }
}

// The leading digit tells which fields are text: 0 neither, 1 the key, 2 the value. Text is hex
// character codes, so 6162 is "ab"; a number is the hex of its double with the high byte first.
TEST_F(MapTest, ColonFormValues) {
    CDS_Map map;
    ASSERT_TRUE(map.ReadText("1:6162:3FF0000000000000", false));
    ScopedKey ab(make_string("ab"));
    ASSERT_NE(map.Find(ab.value), nullptr);
    EXPECT_EQ(map.Find(ab.value)->value.real, 1.0);
    // Short fields are filled up with zeros on the right: 3FF becomes 3FF0000000000000, which is
    // 1.0, and 4 becomes 4000000000000000, which is 2.0.
    ASSERT_TRUE(map.ReadText("0:3FF:4,2:4000000000000000:6869", false));
    EXPECT_EQ(map.Find(make_real(1.0))->value.real, 2.0); // 0x4000... = 2.0
    ScopedKey hi(make_string("hi"));
    EXPECT_STREQ(RValue_GetText(map.Find(make_real(2.0))->value), "hi");
}

TEST_F(MapTest, ReadTextDestroysNestedContainersFirst) {
    const int32_t list = DS_ListCreate();
    CDS_Map map;
    ScopedKey key(make_string("l"));
    map.Add(key.value, DSMapMarked(list, KIND_MARK_DS_LIST));
    // The text is refused, yet the list is gone: the old contents are destroyed before the text is
    // judged.
    EXPECT_FALSE(map.ReadText("00", false));
    EXPECT_EQ(DS_ListTable().Get(list), nullptr);
}

// Each entry is a key, a real and a text. A null text means the real is stored, otherwise the text
// is. The second "a" is a duplicate and loses to the first, so three given entries leave two.
TEST_F(MapTest, CreateDsMapAndLookupsById) {
    const int32_t empty = CreateDsMap(0);
    ASSERT_NE(DS_MapFromIndex(empty), nullptr);
    EXPECT_TRUE(DS_MapFromIndex(empty)->Empty());
    const int32_t id =
        CreateDsMap(3, "a", 1.0, static_cast<const char*>(nullptr), "a", 2.0, "second", "b", 0.0, "text");
    CDS_Map* map = DS_MapFromIndex(id);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 2);
    ScopedKey a(make_string("a"));
    ScopedKey b(make_string("b"));
    EXPECT_EQ(map->Find(a.value)->value.real, 1.0);
    EXPECT_STREQ(RValue_GetText(map->Find(b.value)->value), "text");

    EXPECT_TRUE(DS_MapTryAddReal(id, "c", 3.0));
    EXPECT_TRUE(DS_MapTryAddReal(id, "c", 4.0)); // true whether or not the key was new
    EXPECT_EQ(map->Size(), 3);
    EXPECT_FALSE(DS_MapTryAddReal(id, nullptr, 1.0));
    EXPECT_FALSE(DS_MapTryAddReal(-1, "c", 1.0));
    // Ids run from 0, so the capacity is the first one past the table.
    EXPECT_FALSE(DS_MapTryAddReal(DS_MapTable().Capacity(), "c", 1.0));
    EXPECT_EQ(DS_MapFromIndex(-1), nullptr);
    DS_MapDestroy(empty);
    EXPECT_FALSE(DS_MapTryAddReal(empty, "c", 1.0));
    EXPECT_EQ(DS_MapFromIndex(empty), nullptr);
}

// Unlike DS_MapTryAddReal, these return true only when an entry was added: a present key gives
// false and keeps its 1.5.
TEST_F(MapTest, LockedAdds) {
    const int32_t id = DS_MapCreate();
    EXPECT_TRUE(DS_MapAddRealLocked(id, "n", 1.5));
    EXPECT_FALSE(DS_MapAddRealLocked(id, "n", 2.5));
    EXPECT_TRUE(DS_MapAddStringLocked(id, "s", "text"));
    EXPECT_FALSE(DS_MapAddStringLocked(id + 1, "s", "text")); // no such map
    EXPECT_FALSE(DS_MapAddRealLocked(id, nullptr, 1));
    ScopedKey n(make_string("n"));
    EXPECT_EQ(DS_MapFromIndex(id)->Find(n.value)->value.real, 1.5);
    EXPECT_EQ(DS_MapFromIndex(id)->Size(), 2);
}

} // namespace

namespace {

// MapIterator walks the buckets as the map's own walks do: Begin puts it on bucket 0, NextBucket
// finds the first entry from there, Next the following one; at the end both give null and leave
// it at bucket -1.
TEST_F(MapTest, TheIteratorWalksTheBucketsInIterationOrderAndEndsAtBucketMinusOne) {
    CDS_Map map(4);
    // Nine keys in 4 buckets force at least one bucket to hold several, so Next has to follow a
    // chain as well as cross from bucket to bucket.
    for (int n = 0; n < 9; ++n) map.Add(make_real(n), make_real(n * 2));
    std::vector<double> walked;
    MapIterator walk;
    for (CDS_MapEntry* entry = walk.Begin(map).NextBucket(); entry != nullptr; entry = walk.Next())
        walked.push_back(entry->key.real);
    EXPECT_EQ(walked, NumberKeys(map));
    EXPECT_EQ(walked.size(), 9u);
    EXPECT_EQ(walk.Bucket(), -1);
    EXPECT_EQ(walk.Next(), nullptr);
    EXPECT_EQ(walk.NextBucket(), nullptr);

    CDS_Map empty(8);
    // Begin makes an iterator that has reached its end usable again, on another map if wanted.
    EXPECT_EQ(walk.Begin(empty).NextBucket(), nullptr);
    EXPECT_EQ(walk.Bucket(), -1);
    // An iterator that was never given a map also answers null.
    MapIterator unused;
    EXPECT_EQ(unused.Next(), nullptr);
}

} // namespace

namespace {

// Iteration order is bucket (hash AND mask) ascending, then insertion order within a bucket,
// whatever the map keeps: few occupied buckets apart, every bucket, or an index by hash.
TEST_F(MapTest, IterationOrderIsTheSameWhateverStorageTheMapKeeps) {
    struct Case {
        int buckets;
        int keys;
    };
    // The load runs from one key in 256 buckets to 3000 keys in 16, where a chain averages more
    // than 187 entries.
    for (const Case& c : {Case{256, 1}, Case{256, 12}, Case{256, 16}, Case{256, 17}, Case{256, 300}, Case{4, 3},
                          Case{4, 40}, Case{16, 3000}}) {
        SCOPED_TRACE(testing::Message() << c.buckets << " buckets, " << c.keys << " keys");
        CDS_Map map(c.buckets);
        std::vector<double> inserted;
        for (int n = 0; n < c.keys; ++n) {
            // Multiples of 7.25 less 3 are distinct and exact as doubles, so each Add must succeed
            // and each key can be found again.
            const double key = n * 7.25 - 3;
            ASSERT_TRUE(map.Add(make_real(key), make_real(n)));
            inserted.push_back(key);
        }
        // Every third key goes and comes back at the end of its chain.
        for (size_t n = 0; n < inserted.size(); n += 3) {
            ASSERT_TRUE(map.Delete(make_real(inserted[n])));
            ASSERT_EQ(map.Find(make_real(inserted[n])), nullptr);
        }
        for (size_t n = 0; n < inserted.size(); n += 3) ASSERT_TRUE(map.Add(make_real(inserted[n]), make_real(-1)));
        // The expected order is built without the map's walks: first the keys that stayed, then
        // the ones added again, so with 12 keys 1, 2, 4, 5, 7, 8, 10, 11 and then 0, 3, 6, 9.
        std::vector<double> expected;
        for (size_t n = 0; n < inserted.size(); ++n)
            if (n % 3 != 0) expected.push_back(inserted[n]);
        for (size_t n = 0; n < inserted.size(); n += 3) expected.push_back(inserted[n]);
        const uint32_t mask = static_cast<uint32_t>(map.BucketCount() - 1);
        // The sort has to be stable, because keys of the same bucket must keep their order of
        // insertion.
        std::stable_sort(expected.begin(), expected.end(), [mask](double a, double b) {
            return (DS_MapHash(make_real(a)) & mask) < (DS_MapHash(make_real(b)) & mask);
        });
        EXPECT_EQ(NumberKeys(map), expected);
        EXPECT_EQ(map.Size(), c.keys);
        // The walks by key give the same order both ways.
        std::vector<double> forward, backward;
        for (const CDS_MapEntry* entry = map.FindFirst(); entry != nullptr; entry = map.FindNext(entry->key))
            forward.push_back(entry->key.real);
        for (const CDS_MapEntry* entry = map.FindLast(); entry != nullptr; entry = map.FindPrevious(entry->key))
            backward.insert(backward.begin(), entry->key.real);
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        for (const double key : inserted) ASSERT_NE(map.Find(make_real(key)), nullptr) << key;
        // After Clear the map must work as new, with nothing left over from the storage it had
        // grown into.
        map.Clear();
        EXPECT_EQ(map.FindFirst(), nullptr);
        EXPECT_TRUE(map.Add(make_real(1), make_real(1)));
        EXPECT_EQ(NumberKeys(map), std::vector<double>{1});
    }
}

// A map holds storage for what it holds: a text of many small objects makes many small maps,
// and each must not cost a table of every bucket.
TEST_F(MapTest, SmallMapsKeepOnlyTheirOccupiedBuckets) {
    if (!ScopedAllocationCount::Available()) GTEST_SKIP() << "allocations are counted in sanitizer builds";
    constexpr int kMaps = 500;
    std::vector<std::unique_ptr<CDS_Map>> maps;
    // Room is reserved before the counting starts, so the vector's own growth is not charged to
    // the maps.
    maps.reserve(kMaps);
    size_t total = 0;
    {
        const ScopedAllocationCount count;
        for (int n = 0; n < kMaps; ++n) {
            maps.push_back(std::make_unique<CDS_Map>());
            maps.back()->Add(make_real(n), make_real(n));
            maps.back()->Add(make_real(n + 0.5), make_real(n));
        }
        total = count.Total();
    }
    // The figure includes the CDS_Map object itself. A table of 256 pointers of 8 bytes would take
    // 2048 bytes alone, four times the limit.
    EXPECT_LT(total / kMaps, size_t{512}) << "bytes per map of two numbers";
}

// Key look-ups in a map of many more keys than buckets do not walk the long chains.
TEST_F(MapTest, LookUpsInAMapOfManyKeysDoNotWalkItsChains) {
    constexpr int kKeys = 20000;
    CDS_Map map;
    // Probes() is a running count, so the cost is taken as a difference.
    const int64_t before = map.Probes();
    for (int n = 0; n < kKeys; ++n) {
        const std::string key = "key" + std::to_string(n);
        ScopedKey k(make_string(key.c_str()));
        ASSERT_TRUE(map.Add(k.value, make_real(n)));
    }
    for (int n = 0; n < kKeys; n += 7) {
        const std::string key = "key" + std::to_string(n);
        ScopedKey k(make_string(key.c_str()));
        const CDS_MapEntry* entry = map.Find(k.value);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->value.real, n);
        ASSERT_TRUE(map.Delete(k.value));
        EXPECT_EQ(map.Find(k.value), nullptr);
    }
    // There are 20000 adds, then a find, a delete and a find for each of 2858 keys, 28574
    // operations in all. The limit of 80000 allows fewer than three probes for each, whereas 20000
    // keys spread over 256 buckets would make chains of about 78.
    EXPECT_LT(map.Probes() - before, int64_t{4} * kKeys);
}

} // namespace
