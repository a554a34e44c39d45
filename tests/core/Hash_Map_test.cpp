// The Robin Hood hash map: growth, collisions, removal with backward shift, and agreement
// with a reference map under random insertions and removals.
#include "core/Hash_Map.h"

#include "core/Object_Base.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Keys whose hash the test chooses: the key's high half is its hash (never 0, as the map
// requires), the low half tells keys with one hash apart.
struct ChosenHashKey {
    static uint32_t Hash(int64_t key) { return static_cast<uint32_t>(key >> 32); }
    static bool Equal(int64_t a, int64_t b) { return a == b; }
};
using ChosenMap = CHashMap<int64_t, int32_t, ChosenHashKey>;
int64_t Key(uint32_t hash, uint32_t tag) {
    return (int64_t(hash) << 32) | tag;
}

} // namespace

TEST(HashMapGrowth, DoublesOnTheInsertionThatFindsMoreThanFourFifths) {
    CNameHashMap map(128);
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) names.push_back("name" + std::to_string(i));
    for (int i = 0; i < 103; ++i) map.Insert(names[i].c_str(), i);
    EXPECT_EQ(map.Capacity(), 128);
    EXPECT_EQ(map.Count(), 103);
    map.Insert(names[103].c_str(), 103); // finds 103 > 102
    EXPECT_EQ(map.Capacity(), 256);
    for (int i = 104; i < 200; ++i) map.Insert(names[i].c_str(), i);
    for (int i = 0; i < 200; ++i) {
        const int32_t* value = map.Find(names[i].c_str());
        ASSERT_NE(value, nullptr) << names[i];
        EXPECT_EQ(*value, i);
    }
    EXPECT_EQ(map.Count(), 200);
}

TEST(HashMapGrowth, CapacityIsAPowerOfTwo) {
    CNameHashMap map(100);
    EXPECT_EQ(map.Capacity(), 128);
    SlotMap slots(8);
    EXPECT_EQ(slots.Capacity(), 8);
}

TEST(HashMapKeys, TextKeysAreComparedByContentNotPointer) {
    CNameHashMap map(16);
    std::string first = "speed", second = "speed";
    map.Insert(first.c_str(), 1);
    map.Insert(second.c_str(), 2); // same text through another pointer: replaces
    EXPECT_EQ(map.Count(), 1);
    ASSERT_NE(map.Find("speed"), nullptr);
    EXPECT_EQ(*map.Find("speed"), 2);
    EXPECT_EQ(map.Find("speeds"), nullptr);
    EXPECT_EQ(map.Find("spee"), nullptr);
}

TEST(HashMapKeys, EqualHashesWithDifferentKeysStayApart) {
    ChosenMap map(16);
    // Twelve keys, all with hash 5: one run of entries from entry 5 on, wrapping past the end.
    for (uint32_t tag = 0; tag < 12; ++tag) map.Insert(Key(5, tag), int32_t(tag) * 10);
    for (uint32_t tag = 0; tag < 12; ++tag) {
        const int32_t* value = map.Find(Key(5, tag));
        ASSERT_NE(value, nullptr) << tag;
        EXPECT_EQ(*value, int32_t(tag) * 10);
    }
    EXPECT_EQ(map.Find(Key(5, 12)), nullptr);
    EXPECT_EQ(map.Find(Key(6, 0)), nullptr);
    // Replacing one of them keeps the others.
    map.Insert(Key(5, 7), -1);
    EXPECT_EQ(*map.Find(Key(5, 7)), -1);
    EXPECT_EQ(*map.Find(Key(5, 8)), 80);
    EXPECT_EQ(map.Count(), 12);
}

TEST(HashMapKeys, SlotKeysZeroAndTheLargestShareAHashButNotAnEntry) {
    SlotMap map(8);
    RValue a = make_real(1), b = make_real(2);
    map.Insert(0, &a);
    map.Insert(0x7FFFFFFF, &b); // (key + 1) & 0x7FFFFFFF is 0, folded to 1 like slot 0
    ASSERT_NE(map.Find(0), nullptr);
    ASSERT_NE(map.Find(0x7FFFFFFF), nullptr);
    EXPECT_EQ(*map.Find(0), &a);
    EXPECT_EQ(*map.Find(0x7FFFFFFF), &b);
    EXPECT_EQ(map.Find(1), nullptr);
}

TEST(HashMapRemoval, FollowingEntriesShiftBackAndNoGapIsLeft) {
    ChosenMap map(16);
    // Home entries: A, B, C at 3 (B and C displaced to 4 and 5); D at 4 (displaced to 6);
    // E at 9 stays put.
    map.Insert(Key(3, 0), 0);
    map.Insert(Key(3, 1), 1);
    map.Insert(Key(3, 2), 2);
    map.Insert(Key(4, 0), 3);
    map.Insert(Key(9, 0), 4);
    auto at = [&](int i) { return map.EntryAt(i).hash == 0 ? int64_t(-1) : map.EntryAt(i).key; };
    EXPECT_EQ(at(3), Key(3, 0));
    EXPECT_EQ(at(4), Key(3, 1));
    EXPECT_EQ(at(5), Key(3, 2));
    EXPECT_EQ(at(6), Key(4, 0));

    EXPECT_TRUE(map.Remove(Key(3, 1)));
    EXPECT_EQ(at(3), Key(3, 0));
    EXPECT_EQ(at(4), Key(3, 2)); // shifted back one
    EXPECT_EQ(at(5), Key(4, 0));
    EXPECT_EQ(at(6), -1);        // the run ends one earlier
    EXPECT_EQ(at(9), Key(9, 0)); // at home: not moved
    EXPECT_EQ(map.Count(), 4);

    EXPECT_TRUE(map.Remove(Key(3, 0)));
    EXPECT_EQ(at(3), Key(3, 2));
    EXPECT_EQ(at(4), Key(4, 0)); // back at its home entry
    EXPECT_EQ(at(5), -1);
    EXPECT_FALSE(map.Remove(Key(3, 0)));
    EXPECT_EQ(*map.Find(Key(4, 0)), 3);
    EXPECT_EQ(*map.Find(Key(3, 2)), 2);
}

TEST(HashMapRemoval, RunsWrapAroundTheEnd) {
    ChosenMap map(8);
    map.Insert(Key(7, 0), 0); // entry 7
    map.Insert(Key(7, 1), 1); // entry 0
    map.Insert(Key(7, 2), 2); // entry 1
    map.Insert(Key(8, 0), 3); // home 8 & 7 = 0, displaced to 2
    EXPECT_TRUE(map.Remove(Key(7, 0)));
    EXPECT_EQ(map.EntryAt(7).key, Key(7, 1));
    EXPECT_EQ(map.EntryAt(0).key, Key(7, 2));
    EXPECT_EQ(map.EntryAt(1).key, Key(8, 0));
    EXPECT_EQ(map.EntryAt(2).hash, 0u);
    for (uint32_t tag = 1; tag < 3; ++tag) EXPECT_EQ(*map.Find(Key(7, tag)), int32_t(tag));
    EXPECT_EQ(*map.Find(Key(8, 0)), 3);
}

// Random insertions, replacements and removals on a small key space (so every path is taken
// many times), checked against std::unordered_map after every step.
TEST(HashMapRandom, AgreesWithAReferenceMap) {
    struct Case {
        uint32_t hashRange; // hashes drawn from 1..hashRange: small ranges force long runs
        int keySpace;
    };
    for (Case c : {Case{3, 64}, Case{40, 200}, Case{0x7FFFFFFF, 3000}}) {
        ChosenMap map(8);
        std::unordered_map<int64_t, int32_t> reference;
        std::mt19937 random(1234);
        std::vector<int64_t> keys;
        for (int i = 0; i < c.keySpace; ++i) keys.push_back(Key(1 + uint32_t(random() % c.hashRange), uint32_t(i)));
        for (int step = 0; step < 20000; ++step) {
            int64_t key = keys[random() % keys.size()];
            if (random() % 3 == 0) {
                EXPECT_EQ(map.Remove(key), reference.erase(key) == 1);
            } else {
                int32_t value = int32_t(random());
                map.Insert(key, value);
                reference[key] = value;
            }
            if (step % 97 == 0 || step == 19999) {
                ASSERT_EQ(map.Count(), int32_t(reference.size()));
                for (int64_t k : keys) {
                    const int32_t* found = map.Find(k);
                    auto expected = reference.find(k);
                    ASSERT_EQ(found != nullptr, expected != reference.end()) << "step " << step;
                    if (found != nullptr) {
                        ASSERT_EQ(*found, expected->second);
                    }
                }
            }
        }
        // Churn with a bounded number of live keys keeps the table bounded.
        EXPECT_LE(map.Capacity(), 8 * 1024) << c.keySpace;
    }
}

TEST(HashMapRandom, TextKeysAgreeWithAReferenceMap) {
    CNameHashMap map(128);
    std::unordered_map<std::string, int32_t> reference;
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i) names.push_back("v" + std::to_string(i * 7919));
    std::mt19937 random(99);
    for (int step = 0; step < 30000; ++step) {
        const std::string& name = names[random() % names.size()];
        if (random() % 4 == 0) {
            EXPECT_EQ(map.Remove(name.c_str()), reference.erase(name) == 1);
        } else {
            map.Insert(name.c_str(), step);
            reference[name] = step;
        }
    }
    EXPECT_EQ(map.Count(), int32_t(reference.size()));
    for (const std::string& name : names) {
        const int32_t* found = map.Find(name.c_str());
        auto expected = reference.find(name);
        ASSERT_EQ(found != nullptr, expected != reference.end()) << name;
        if (found != nullptr) {
            EXPECT_EQ(*found, expected->second);
        }
    }
}

// GetNth walks the occupied entries in table order, the same order as ForEach.
TEST(HashMapNth, TheNthOccupiedEntryInTableOrderAndNullOutsideTheCount) {
    CNameHashMap map(8);
    const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
    for (int32_t i = 0; i < 5; ++i) map.Insert(names[i], i * 10);
    std::vector<std::pair<std::string, int32_t>> inOrder;
    map.ForEach([&inOrder](const char* key, int32_t value) { inOrder.emplace_back(key, value); });
    ASSERT_EQ(inOrder.size(), 5u);
    for (int32_t n = 0; n < 5; ++n) {
        const char* key = nullptr;
        int32_t* value = map.GetNth(n, &key);
        ASSERT_NE(value, nullptr) << n;
        EXPECT_EQ(std::string(key), inOrder[static_cast<size_t>(n)].first);
        EXPECT_EQ(*value, inOrder[static_cast<size_t>(n)].second);
    }
    const char* untouched = "kept";
    EXPECT_EQ(map.GetNth(5, &untouched), nullptr);
    EXPECT_EQ(map.GetNth(-1, &untouched), nullptr);
    EXPECT_STREQ(untouched, "kept");
    EXPECT_NE(map.GetNth(0, nullptr), nullptr);
    map.Remove(inOrder[0].first.c_str());
    EXPECT_EQ(map.GetNth(4, nullptr), nullptr);
}
