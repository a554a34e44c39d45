// The tree holder: made on first use, moves with stale boxes, and the rebuild after many
// destroys holding exactly the survivors.
#include "world/Spatial_Index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

struct Item {
    int handle;
    Spatial_Rect box;
};

std::set<int> All(const Spatial_Index<int>& index) {
    std::set<int> out;
    if (index.GetTree() == nullptr) return out;
    index.GetTree()->Search(
        Spatial_Rect{-100000, -100000, 100000, 100000},
        [](int handle, void* context) {
            EXPECT_TRUE(static_cast<std::set<int>*>(context)->insert(handle).second) << "filed twice: " << handle;
            return true;
        },
        &out);
    return out;
}

TEST(SpatialIndex, TreeIsMadeOnFirstUse) {
    Spatial_Index<int> index;
    EXPECT_EQ(index.GetTree(), nullptr);
    EXPECT_FALSE(index.Remove(1, Spatial_Rect{0, 0, 1, 1}));
    EXPECT_EQ(index.GetTree(), nullptr);
    index.Update(1, Spatial_Rect{0, 0, 1, 1}, Spatial_Rect{5, 5, 9, 9});
    ASSERT_NE(index.GetTree(), nullptr);
    EXPECT_EQ(All(index), (std::set<int>{1}));
}

TEST(SpatialIndex, BoxesAreNormalised) {
    Spatial_Index<int> index;
    index.Add(1, Spatial_Rect{10, 20, 0, 5});
    std::vector<int> hits;
    index.GetTree()->Search(
        Spatial_Rect{5, 10, 5, 10},
        [](int h, void* c) {
            static_cast<std::vector<int>*>(c)->push_back(h);
            return true;
        },
        &hits);
    EXPECT_EQ(hits, (std::vector<int>{1}));
    EXPECT_TRUE(index.Remove(1, Spatial_Rect{0, 5, 10, 20}));
}

// Moves whose old box is not the filed one (a box changed without the index hearing of it)
// still leave one entry per handle.
TEST(SpatialIndex, MovesWithStaleBoxesNeverDuplicate) {
    Spatial_Index<int> index;
    for (int i = 0; i < 100; ++i) index.Add(i, Spatial_Rect{i * 5, 0, i * 5 + 4, 4});
    for (int i = 0; i < 100; ++i)
        index.Update(i, Spatial_Rect{9000, 9000, 9001, 9001}, Spatial_Rect{0, i * 5, 4, i * 5 + 4});
    std::set<int> expected;
    for (int i = 0; i < 100; ++i) expected.insert(i);
    EXPECT_EQ(All(index), expected);
    EXPECT_TRUE(index.GetTree()->Validate());
    EXPECT_EQ(index.GetTree()->EntryCount(), 100);
}

TEST(SpatialIndex, RebuildAfterManyDestroysHoldsTheSurvivors) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> coordinate(0, 1000);
    Spatial_Index<int> index;
    std::vector<Item> items;
    for (int i = 0; i < 600; ++i) {
        const int x = coordinate(rng), y = coordinate(rng);
        items.push_back(Item{i, Spatial_Rect{x, y, x + 8, y + 8}});
        index.Add(i, items.back().box);
    }

    // 250 destroys: the pass removes them one by one.
    EXPECT_FALSE(index.BeginRemovalPass(250));
    ASSERT_NE(index.GetTree(), nullptr);
    for (int i = 0; i < 250; ++i) ASSERT_TRUE(index.Remove(i, items[static_cast<size_t>(i)].box));
    items.erase(items.begin(), items.begin() + 250);

    // 251 destroys: the tree goes, and the survivors are filed again afterwards.
    std::shuffle(items.begin(), items.end(), rng);
    EXPECT_TRUE(index.BeginRemovalPass(251));
    EXPECT_EQ(index.GetTree(), nullptr);
    EXPECT_FALSE(index.Remove(items[0].handle, items[0].box)); // no tree: nothing to take out
    items.erase(items.begin(), items.begin() + 251);
    index.Rebuild(items);

    std::set<int> survivors;
    for (const Item& item : items) survivors.insert(item.handle);
    EXPECT_EQ(All(index), survivors);
    EXPECT_EQ(index.GetTree()->EntryCount(), static_cast<int>(items.size()));
    EXPECT_TRUE(index.GetTree()->Validate());
}

} // namespace
