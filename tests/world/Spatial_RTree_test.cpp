// The R-tree against a brute-force list of boxes, plus the shape rules of its splits and
// removals.
#include "world/Spatial_RTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

using Tree = RTree<int>;

struct Entry {
    Spatial_Rect rect;
    int handle;
};

bool Collect(int handle, void* context) {
    static_cast<std::vector<int>*>(context)->push_back(handle);
    return true;
}

std::multiset<int> Query(const Tree& tree, const Spatial_Rect& rect) {
    std::vector<int> hits;
    const int count = tree.Search(rect, Collect, &hits);
    EXPECT_EQ(count, static_cast<int>(hits.size()));
    return {hits.begin(), hits.end()};
}

std::multiset<int> QueryLine(const Tree& tree, int x1, int y1, int x2, int y2) {
    std::vector<int> hits;
    const int count = tree.SearchLine(x1, y1, x2, y2, Collect, &hits);
    EXPECT_EQ(count, static_cast<int>(hits.size()));
    return {hits.begin(), hits.end()};
}

std::multiset<int> BruteQuery(const std::vector<Entry>& entries, const Spatial_Rect& rect) {
    std::multiset<int> out;
    for (const Entry& e : entries)
        if (Spatial_RectOverlap(e.rect, rect)) out.insert(e.handle);
    return out;
}

// Every entry the segment test accepts; the tree must reach exactly these through its covers.
std::multiset<int> BruteLine(const std::vector<Entry>& entries, int x1, int y1, int x2, int y2) {
    std::multiset<int> out;
    for (const Entry& e : entries)
        if (Spatial_SegmentCrosses(x1, y1, x2, y2, e.rect)) out.insert(e.handle);
    return out;
}

Spatial_Rect Box(int x, int y, int w, int h) {
    return Spatial_Rect{x, y, x + w, y + h};
}

TEST(SpatialRTree, SeventhEntrySplitsTheRoot) {
    Tree tree;
    for (int i = 0; i < 6; ++i) tree.Insert(Box(i * 10, 0, 5, 5), i);
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(tree.RootBranchCount(), 6);
    tree.Insert(Box(60, 0, 5, 5), 6);
    EXPECT_EQ(tree.RootLevel(), 1);
    EXPECT_EQ(tree.RootBranchCount(), 2);
    EXPECT_EQ(tree.NodesInUse(), 3);
    EXPECT_TRUE(tree.Validate());
    EXPECT_EQ(tree.EntryCount(), 7);
}

// Three boxes far left, four far right: the seeds are the pair wasting the most area (one of
// each side), and every other box joins the group it enlarges least.
TEST(SpatialRTree, QuadraticSplitSeparatesClusters) {
    Tree tree;
    const int xs[7] = {0, 1000, 3, 1004, 6, 1008, 1012};
    for (int i = 0; i < 7; ++i) tree.Insert(Box(xs[i], 0, 2, 2), i);
    ASSERT_EQ(tree.RootLevel(), 1);

    std::vector<int> left, right;
    tree.Search(Box(-10, -10, 30, 30), Collect, &left);
    tree.Search(Box(990, -10, 40, 40), Collect, &right);
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    EXPECT_EQ(left, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(right, (std::vector<int>{1, 3, 5, 6}));
    EXPECT_EQ(tree.Cover(), (Spatial_Rect{0, 0, 1014, 2}));
    EXPECT_TRUE(tree.Validate());
}

// With seven identical boxes nothing prefers either group: the split still leaves both
// groups with the minimum fill.
TEST(SpatialRTree, IdenticalBoxesSplitWithinBounds) {
    Tree tree;
    for (int i = 0; i < 40; ++i) tree.Insert(Box(5, 5, 0, 0), i);
    EXPECT_TRUE(tree.Validate());
    EXPECT_EQ(Query(tree, Box(5, 5, 0, 0)).size(), 40u);
    EXPECT_TRUE(Query(tree, Box(6, 6, 3, 3)).empty());
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(tree.Remove(Box(5, 5, 0, 0), i, false)) << i;
    EXPECT_EQ(tree.EntryCount(), 0);
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(tree.NodesInUse(), 1);
}

TEST(SpatialRTree, EdgeContactCounts) {
    Tree tree;
    tree.Insert(Spatial_Rect{10, 10, 20, 20}, 1);
    const Spatial_Rect touching[] = {
        {20, 20, 30, 30}, {0, 0, 10, 10}, {21, 10, 30, 20}, {0, 21, 40, 30}, {15, 15, 15, 15},
    };
    const bool expected[] = {true, true, false, false, true};
    for (size_t i = 0; i < std::size(touching); ++i)
        EXPECT_EQ(Query(tree, touching[i]).count(1), expected[i] ? 1u : 0u) << i;
}

TEST(SpatialRTree, RemoveWithStaleRectangleNeedsRetry) {
    Tree tree;
    for (int i = 0; i < 20; ++i) tree.Insert(Box(i * 10, i * 3, 4, 4), i);
    const Spatial_Rect stale = Box(5000, 5000, 4, 4);
    EXPECT_FALSE(tree.Remove(stale, 7, false));
    EXPECT_EQ(tree.EntryCount(), 20);
    EXPECT_TRUE(tree.Remove(stale, 7, true));
    EXPECT_EQ(tree.EntryCount(), 19);
    EXPECT_FALSE(tree.Remove(stale, 7, true));
    EXPECT_FALSE(tree.Remove(Box(70, 21, 4, 4), 7, true));
    EXPECT_TRUE(tree.Validate());
    EXPECT_EQ(Query(tree, Box(-100, -100, 1000, 1000)).count(7), 0u);
}

TEST(SpatialRTree, RemoveOnEmptyTreeFails) {
    Tree tree;
    EXPECT_FALSE(tree.Remove(Box(0, 0, 1, 1), 3, true));
    EXPECT_EQ(tree.Cover(), Spatial_Rect{});
}

// Seven entries make two leaves; emptying one leaf down to a single branch takes the leaf out,
// files its last entry again and gives the nodes back, until the root is a leaf again.
TEST(SpatialRTree, UnderfullLeafIsDissolved) {
    Tree tree;
    const int xs[7] = {0, 1000, 3, 1004, 6, 1008, 1012};
    for (int i = 0; i < 7; ++i) tree.Insert(Box(xs[i], 0, 2, 2), i);
    ASSERT_EQ(tree.NodesInUse(), 3);
    EXPECT_TRUE(tree.Remove(Box(0, 0, 2, 2), 0, false));
    EXPECT_EQ(tree.NodesInUse(), 3); // the left leaf still holds two
    EXPECT_TRUE(tree.Remove(Box(3, 0, 2, 2), 2, false));
    // The left leaf fell to one branch: its entry joined the right leaf, and the root with a
    // single branch gave way to that leaf.
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(tree.NodesInUse(), 1);
    EXPECT_EQ(tree.EntryCount(), 5);
    EXPECT_EQ(Query(tree, Box(6, 0, 2, 2)), (std::multiset<int>{4}));
    EXPECT_TRUE(tree.Validate());
}

TEST(SpatialRTree, SearchStopsWhenCallbackSaysSo) {
    Tree tree;
    for (int i = 0; i < 50; ++i) tree.Insert(Box(i, i, 2, 2), i);
    struct Stop {
        int calls = 0;
        int limit = 0;
    } stop{0, 5};
    const int reached = tree.Search(
        Box(0, 0, 100, 100),
        [](int, void* context) {
            auto* s = static_cast<Stop*>(context);
            return ++s->calls < s->limit;
        },
        &stop);
    EXPECT_EQ(stop.calls, 5);
    EXPECT_EQ(reached, 5);
    EXPECT_EQ(tree.Search(Box(0, 0, 100, 100), nullptr, nullptr), 50);
}

TEST(SpatialRTree, FreedNodesAreReused) {
    Tree tree(4);
    for (int i = 0; i < 200; ++i) tree.Insert(Box(i * 7 % 300, i * 13 % 300, 3, 3), i);
    const int blocks = tree.BlockCount();
    EXPECT_GE(blocks, 10);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(tree.Remove(Box(i * 7 % 300, i * 13 % 300, 3, 3), i, false));
        EXPECT_EQ(tree.NodesInUse(), 1);
        for (int i = 0; i < 200; ++i) tree.Insert(Box(i * 7 % 300, i * 13 % 300, 3, 3), i);
        EXPECT_TRUE(tree.Validate());
    }
    EXPECT_EQ(tree.BlockCount(), blocks);
}

TEST(SpatialRTree, ExtremeBoxes) {
    Tree tree;
    tree.Insert(Spatial_Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 1);
    tree.Insert(Spatial_Rect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, 2);
    tree.Insert(Spatial_Rect{INT_MIN, 0, INT_MIN, 0}, 3);
    for (int i = 0; i < 10; ++i) tree.Insert(Box(i * 100, -i * 100, 0, 50), 10 + i);
    EXPECT_TRUE(tree.Validate());
    EXPECT_EQ(Query(tree, Spatial_Rect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}), (std::multiset<int>{1, 2}));
    EXPECT_EQ(Query(tree, Spatial_Rect{INT_MIN, -5, INT_MIN + 1, 5}), (std::multiset<int>{1, 3}));
    EXPECT_TRUE(tree.Remove(Spatial_Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 1, false));
    EXPECT_EQ(Query(tree, Spatial_Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}).size(), 12u);
}

struct SegmentCase {
    int x1, y1, x2, y2;
    Spatial_Rect rect;
    bool crosses;
};

TEST(SpatialRTree, SegmentCrossingTable) {
    const Spatial_Rect r{10, 10, 19, 19}; // cells 10..19 in both axes
    const SegmentCase cases[] = {
        {0, 15, 30, 15, r, true},    // straight through
        {30, 15, 0, 15, r, true},    // the same, drawn right to left
        {0, 9, 30, 9, r, false},     // the row above
        {0, 20, 30, 20, r, false},   // the row below (max y + 1)
        {0, 19, 30, 19, r, true},    // the last row
        {15, 0, 15, 30, r, true},    // vertical through
        {20, 0, 20, 30, r, false},   // vertical one column right
        {9, 0, 9, 30, r, false},     // vertical one column left
        {15, 15, 15, 15, r, true},   // a point inside
        {5, 5, 5, 5, r, false},      // a point outside
        {0, 0, 30, 30, r, true},     // diagonal through
        {0, 20, 20, 0, r, true},     // the other diagonal crosses the middle
        {0, 8, 8, 0, r, false},      // short diagonal before the corner
        {0, 25, 25, 0, r, true},     // diagonal over the lower right part
        {0, 40, 40, 0, r, false},    // diagonal passing beyond the lower right corner
        {0, 10, 10, 0, r, false},    // passing the top left corner outside
        {12, 12, 14, 14, r, true},   // wholly inside
        {-100, 15, 10, 15, r, true}, // ending on the first column
        {-100, 15, 9, 15, r, false}, // ending just before it
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SegmentCase& c = cases[i];
        EXPECT_EQ(Spatial_SegmentCrosses(c.x1, c.y1, c.x2, c.y2, c.rect), c.crosses) << "case " << i;
    }
}

TEST(SpatialRTree, NormalisedRectangle) {
    EXPECT_EQ(Spatial_RectNormalised(9, -2, 3, 7), (Spatial_Rect{3, -2, 9, 7}));
    EXPECT_EQ(Spatial_RectArea(Spatial_Rect{3, -2, 9, 7}), 54.0f);
    EXPECT_EQ(Spatial_RectArea(Spatial_Rect{4, 4, 4, 9}), 0.0f);
}

// Several thousand seeded random operations, each query checked against the brute-force
// list, ending with every entry removed.
TEST(SpatialRTree, RandomOperationsMatchBruteForce) {
    std::mt19937 rng(20261212u);
    auto uniform = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    auto random_box = [&]() {
        const int kind = uniform(0, 9);
        const int x = uniform(-500, 500), y = uniform(-500, 500);
        if (kind == 0) return Spatial_Rect{x, y, x, y};                  // a point
        if (kind == 1) return Spatial_Rect{x, y, x + uniform(0, 80), y}; // a flat box
        if (kind == 2) return Spatial_Rect{x, y, x, y + uniform(0, 80)}; // a thin box
        return Spatial_Rect{x, y, x + uniform(0, 60), y + uniform(0, 60)};
    };

    for (int nodes_per_block : {1024, 3}) {
        Tree tree(nodes_per_block);
        std::vector<Entry> entries;
        int next_handle = 0;
        for (int step = 0; step < 6000; ++step) {
            const int op = uniform(0, 9);
            if (op <= 3 || entries.empty()) {
                const Entry e{random_box(), next_handle++};
                tree.Insert(e.rect, e.handle);
                entries.push_back(e);
            } else if (op <= 5) {
                const size_t index = static_cast<size_t>(uniform(0, static_cast<int>(entries.size()) - 1));
                const Entry e = entries[index];
                if (uniform(0, 3) == 0) {
                    // A moved entry removed under its new box: found through the retry.
                    Spatial_Rect moved = e.rect;
                    moved.min_x += 3000;
                    moved.max_x += 3000;
                    ASSERT_TRUE(tree.Remove(moved, e.handle, true));
                } else {
                    ASSERT_TRUE(tree.Remove(e.rect, e.handle, false));
                }
                entries.erase(entries.begin() + static_cast<long>(index));
                ASSERT_FALSE(tree.Remove(e.rect, e.handle, true));
            } else if (op <= 7) {
                const Spatial_Rect q = random_box();
                ASSERT_EQ(Query(tree, q), BruteQuery(entries, q)) << "step " << step;
            } else {
                const int x1 = uniform(-600, 600), y1 = uniform(-600, 600);
                const int x2 = uniform(-600, 600), y2 = uniform(-600, 600);
                ASSERT_EQ(QueryLine(tree, x1, y1, x2, y2), BruteLine(entries, x1, y1, x2, y2)) << "step " << step;
            }
            if (step % 97 == 0) {
                ASSERT_TRUE(tree.Validate()) << "step " << step;
                ASSERT_EQ(tree.EntryCount(), static_cast<int>(entries.size()));
            }
        }
        ASSERT_GT(entries.size(), 500u);
        EXPECT_GE(tree.RootLevel(), 3);

        std::shuffle(entries.begin(), entries.end(), rng);
        while (!entries.empty()) {
            const Entry e = entries.back();
            entries.pop_back();
            ASSERT_TRUE(tree.Remove(e.rect, e.handle, false));
            if (entries.size() % 50 == 0) {
                ASSERT_TRUE(tree.Validate());
                const Spatial_Rect q = random_box();
                ASSERT_EQ(Query(tree, q), BruteQuery(entries, q));
            }
        }
        EXPECT_EQ(tree.EntryCount(), 0);
        EXPECT_EQ(tree.RootLevel(), 0);
        EXPECT_EQ(tree.NodesInUse(), 1);
        EXPECT_TRUE(Query(tree, Spatial_Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}).empty());
    }
}

} // namespace
