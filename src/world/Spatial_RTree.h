// The spatial index: an R-tree of integer rectangles in two dimensions, keyed by an opaque
// handle (the collision code files instances in it).
//
// Guttman's R-tree with the quadratic split. A node holds up to MaxBranches branches; every
// node but the root holds at least MinBranches. Leaves are level 0 and carry the handles;
// internal nodes carry child nodes, each under the cover rectangle of the child's branches.
// Nodes come from fixed-size blocks and are recycled through a free list, so filing and
// removing entries allocates only when a block is used up.
//
// Insertion descends through the branch needing the least area enlargement; a full node is
// split by the quadratic seed pick and the greedy partition. Removal finds the entry through
// the branches that overlap the given rectangle; nodes that fall below MinBranches are taken
// out and their branches filed again at their own level.
#pragma once

#include "world/Spatial_Rect.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <typename Handle, int MaxBranches = 6, int MinBranches = 2>
class RTree {
    static_assert(MaxBranches >= 2 && MinBranches >= 1 && MinBranches <= MaxBranches / 2);

public:
    // Called for every entry a search reaches; returning false stops the search.
    using Callback = bool (*)(Handle handle, void* context);

    explicit RTree(int nodes_per_block = 1024) : m_nodesPerBlock(nodes_per_block > 0 ? nodes_per_block : 1) {
        m_root = AllocNode();
        m_root->level = 0;
    }
    ~RTree() = default;
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const Spatial_Rect& rect, Handle handle) {
        Branch branch;
        branch.rect = rect;
        branch.handle = handle;
        InsertAtLevel(branch, 0);
    }

    // Removes the entry of `handle`, looking through the subtrees whose rectangles overlap
    // `rect`; when it is not there and `retry` is set, looks again under the root's cover.
    bool Remove(const Spatial_Rect& rect, Handle handle, bool retry) {
        if (RemoveUnder(rect, handle)) return true;
        if (!retry || m_root->count == 0) return false;
        return RemoveUnder(NodeCover(m_root), handle);
    }

    // Calls `callback` for every entry whose rectangle overlaps `rect` (inclusive), until it
    // returns false; returns the number of entries reached (the one that stopped included).
    int Search(const Spatial_Rect& rect, Callback callback, void* context) const {
        int found = 0;
        SearchNode(
            m_root, [&rect](const Spatial_Rect& r) { return Spatial_RectOverlap(rect, r); }, callback, context, &found);
        return found;
    }

    // The same for the segment from (x1, y1) to (x2, y2) (Spatial_SegmentCrosses).
    int SearchLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Callback callback, void* context) const {
        int found = 0;
        SearchNode(
            m_root, [=](const Spatial_Rect& r) { return Spatial_SegmentCrosses(x1, y1, x2, y2, r); }, callback, context,
            &found);
        return found;
    }

    // Level of the root: 0 while the whole tree is one leaf.
    int RootLevel() const { return m_root->level; }
    int RootBranchCount() const { return m_root->count; }
    // Cover of every entry ({0, 0, 0, 0} for an empty tree).
    Spatial_Rect Cover() const { return m_root->count > 0 ? NodeCover(m_root) : Spatial_Rect{}; }
    // Nodes handed out by the pool and not yet returned to it.
    int NodesInUse() const { return m_nodesInUse; }
    int BlockCount() const { return static_cast<int>(m_blocks.size()); }
    int EntryCount() const { return CountEntries(m_root); }

    // Checks the tree's shape: child levels one below their parent, branch counts within
    // bounds (the root may hold fewer), every branch rectangle equal to its child's cover, and
    // the node count matching the pool. Meant for tests.
    bool Validate() const {
        int nodes = 0;
        if (!ValidateNode(m_root, true, &nodes)) return false;
        return nodes == m_nodesInUse;
    }

private:
    struct Node;
    struct Branch {
        Spatial_Rect rect;
        Node* child = nullptr; // internal nodes
        Handle handle{};       // leaves
    };
    struct Node {
        Node* next_free = nullptr; // link while the node sits on the free list
        int count = 0;
        int level = -1; // -1 while freshly handed out
        Branch branches[MaxBranches];
    };

    // The branches of a full node plus the new one, and the two groups being formed.
    struct Partition {
        static constexpr int kTotal = MaxBranches + 1;
        Branch branches[kTotal];
        float areas[kTotal];
        int group[kTotal];
        int count[2] = {0, 0};
        Spatial_Rect cover[2];
        float cover_area[2] = {0.0f, 0.0f};
        Spatial_Rect all_cover;
        float all_area = 0.0f;
    };

    Node* AllocNode() {
        Node* node;
        if (m_freeList != nullptr) {
            node = m_freeList;
            m_freeList = node->next_free;
        } else {
            if (m_blocks.empty() || m_blockCursor == m_nodesPerBlock) {
                m_blocks.push_back(std::make_unique<Node[]>(static_cast<size_t>(m_nodesPerBlock)));
                m_blockCursor = 0;
            }
            node = &m_blocks.back()[static_cast<size_t>(m_blockCursor++)];
        }
        node->next_free = nullptr;
        node->count = 0;
        node->level = -1;
        ++m_nodesInUse;
        return node;
    }

    void FreeNode(Node* node) {
        node->next_free = m_freeList;
        m_freeList = node;
        --m_nodesInUse;
    }

    static Spatial_Rect NodeCover(const Node* node) {
        assert(node->count > 0);
        Spatial_Rect cover = node->branches[0].rect;
        for (int i = 1; i < node->count; ++i) cover = Spatial_RectCombine(cover, node->branches[i].rect);
        return cover;
    }

    // Files `branch` in a node of `level` (0 for an entry), growing a new root on a root split.
    void InsertAtLevel(const Branch& branch, int level) {
        assert(level >= 0 && level <= m_root->level);
        Node* split = nullptr;
        if (InsertInto(branch, m_root, &split, level)) {
            Node* root = AllocNode();
            root->level = m_root->level + 1;
            Branch old_root;
            old_root.rect = NodeCover(m_root);
            old_root.child = m_root;
            Branch new_node;
            new_node.rect = NodeCover(split);
            new_node.child = split;
            AddBranch(old_root, root, nullptr);
            AddBranch(new_node, root, nullptr);
            m_root = root;
        }
    }

    // True when `node` was split; the second half is then in *split.
    bool InsertInto(const Branch& branch, Node* node, Node** split, int level) {
        if (node->level > level) {
            assert(node->count > 0);
            const int index = PickBranch(branch.rect, node);
            Node* child_split = nullptr;
            Branch& chosen = node->branches[index];
            if (!InsertInto(branch, chosen.child, &child_split, level)) {
                chosen.rect = Spatial_RectCombine(branch.rect, chosen.rect);
                return false;
            }
            chosen.rect = NodeCover(chosen.child);
            Branch added;
            added.rect = NodeCover(child_split);
            added.child = child_split;
            return AddBranch(added, node, split);
        }
        assert(node->level == level);
        return AddBranch(branch, node, split);
    }

    // The branch needing the least enlargement to take `rect`; on a tie the smaller one.
    static int PickBranch(const Spatial_Rect& rect, const Node* node) {
        int best = 0;
        float best_increase = 0.0f;
        float best_area = 0.0f;
        for (int i = 0; i < node->count; ++i) {
            const Spatial_Rect& current = node->branches[i].rect;
            const float area = Spatial_RectArea(current);
            const float increase = Spatial_RectArea(Spatial_RectCombine(rect, current)) - area;
            if (i == 0 || increase < best_increase || (increase == best_increase && area < best_area)) {
                best = i;
                best_increase = increase;
                best_area = area;
            }
        }
        return best;
    }

    // Adds the branch to the node, splitting a full node; true when it split.
    bool AddBranch(const Branch& branch, Node* node, Node** split) {
        if (node->count < MaxBranches) {
            node->branches[node->count++] = branch;
            return false;
        }
        assert(split != nullptr);
        SplitNode(node, branch, split);
        return true;
    }

    void SplitNode(Node* node, const Branch& branch, Node** split) {
        Partition p;
        for (int i = 0; i < MaxBranches; ++i) p.branches[i] = node->branches[i];
        p.branches[MaxBranches] = branch;
        p.all_cover = p.branches[0].rect;
        for (int i = 1; i < Partition::kTotal; ++i) p.all_cover = Spatial_RectCombine(p.all_cover, p.branches[i].rect);
        p.all_area = Spatial_RectArea(p.all_cover);
        for (int i = 0; i < Partition::kTotal; ++i) p.group[i] = -1;

        PickSeeds(&p);
        ChoosePartition(&p);

        const int level = node->level;
        node->count = 0;
        Node* other = AllocNode();
        other->level = level;
        for (int i = 0; i < Partition::kTotal; ++i) {
            assert(p.group[i] == 0 || p.group[i] == 1);
            Node* target = p.group[i] == 0 ? node : other;
            target->branches[target->count++] = p.branches[i];
        }
        *split = other;
    }

    static void Classify(Partition* p, int index, int group) {
        assert(p->group[index] == -1);
        p->group[index] = group;
        if (p->count[group] == 0)
            p->cover[group] = p->branches[index].rect;
        else
            p->cover[group] = Spatial_RectCombine(p->branches[index].rect, p->cover[group]);
        p->cover_area[group] = Spatial_RectArea(p->cover[group]);
        ++p->count[group];
    }

    // Seeds: the pair that would waste the most area together.
    static void PickSeeds(Partition* p) {
        for (int i = 0; i < Partition::kTotal; ++i) p->areas[i] = Spatial_RectArea(p->branches[i].rect);
        float worst = -p->all_area - 1.0f;
        int seed0 = 0, seed1 = 1;
        for (int i = 0; i < Partition::kTotal - 1; ++i) {
            for (int j = i + 1; j < Partition::kTotal; ++j) {
                const Spatial_Rect both = Spatial_RectCombine(p->branches[i].rect, p->branches[j].rect);
                const float waste = Spatial_RectArea(both) - p->areas[i] - p->areas[j];
                if (waste > worst) {
                    worst = waste;
                    seed0 = i;
                    seed1 = j;
                }
            }
        }
        Classify(p, seed0, 0);
        Classify(p, seed1, 1);
    }

    // Assigns the branch with the strongest preference first, until one group would leave
    // the other too few; the rest then go to the group that still needs them.
    static void ChoosePartition(Partition* p) {
        constexpr int kTotal = Partition::kTotal;
        constexpr int kFull = kTotal - MinBranches;
        while (p->count[0] + p->count[1] < kTotal && p->count[0] < kFull && p->count[1] < kFull) {
            float biggest = -1.0f;
            int chosen = -1;
            int better_group = 0;
            for (int i = 0; i < kTotal; ++i) {
                if (p->group[i] != -1) continue;
                const Spatial_Rect& rect = p->branches[i].rect;
                const float growth0 = Spatial_RectArea(Spatial_RectCombine(rect, p->cover[0])) - p->cover_area[0];
                const float growth1 = Spatial_RectArea(Spatial_RectCombine(rect, p->cover[1])) - p->cover_area[1];
                float difference = growth1 - growth0;
                int group = 0;
                if (difference < 0.0f) {
                    group = 1;
                    difference = -difference;
                }
                if (difference > biggest) {
                    biggest = difference;
                    chosen = i;
                    better_group = group;
                } else if (difference == biggest && p->count[group] < p->count[better_group]) {
                    chosen = i;
                    better_group = group;
                }
            }
            assert(chosen >= 0);
            Classify(p, chosen, better_group);
        }
        if (p->count[0] + p->count[1] < kTotal) {
            const int group = p->count[0] >= kFull ? 1 : 0;
            for (int i = 0; i < kTotal; ++i)
                if (p->group[i] == -1) Classify(p, i, group);
        }
    }

    static void DisconnectBranch(Node* node, int index) {
        assert(index >= 0 && index < node->count);
        node->branches[index] = node->branches[node->count - 1];
        --node->count;
    }

    bool RemoveUnder(const Spatial_Rect& rect, Handle handle) {
        std::vector<Node*> reinsert;
        if (!RemoveFrom(rect, handle, m_root, &reinsert)) return false;
        // Nodes taken out last (nearest the root) are filed again first.
        while (!reinsert.empty()) {
            Node* node = reinsert.back();
            reinsert.pop_back();
            for (int i = 0; i < node->count; ++i) InsertAtLevel(node->branches[i], node->level);
            FreeNode(node);
        }
        if (m_root->count == 1 && m_root->level > 0) {
            Node* child = m_root->branches[0].child;
            FreeNode(m_root);
            m_root = child;
        }
        return true;
    }

    bool RemoveFrom(const Spatial_Rect& rect, Handle handle, Node* node, std::vector<Node*>* reinsert) {
        if (node->level > 0) {
            for (int i = 0; i < node->count; ++i) {
                Branch& branch = node->branches[i];
                if (!Spatial_RectOverlap(rect, branch.rect)) continue;
                if (!RemoveFrom(rect, handle, branch.child, reinsert)) continue;
                if (branch.child->count >= MinBranches) {
                    branch.rect = NodeCover(branch.child);
                } else {
                    reinsert->push_back(branch.child);
                    DisconnectBranch(node, i);
                }
                return true;
            }
            return false;
        }
        for (int i = 0; i < node->count; ++i) {
            if (node->branches[i].handle == handle) {
                DisconnectBranch(node, i);
                return true;
            }
        }
        return false;
    }

    template <typename Test>
    static bool SearchNode(const Node* node, const Test& test, Callback callback, void* context, int* found) {
        if (node->level > 0) {
            for (int i = 0; i < node->count; ++i) {
                if (!test(node->branches[i].rect)) continue;
                if (!SearchNode(node->branches[i].child, test, callback, context, found)) return false;
            }
            return true;
        }
        for (int i = 0; i < node->count; ++i) {
            if (!test(node->branches[i].rect)) continue;
            ++*found;
            if (callback != nullptr && !callback(node->branches[i].handle, context)) return false;
        }
        return true;
    }

    static int CountEntries(const Node* node) {
        if (node->level == 0) return node->count;
        int total = 0;
        for (int i = 0; i < node->count; ++i) total += CountEntries(node->branches[i].child);
        return total;
    }

    bool ValidateNode(const Node* node, bool is_root, int* nodes) const {
        ++*nodes;
        if (node->level < 0 || node->count < 0 || node->count > MaxBranches) return false;
        if (!is_root && node->count < MinBranches) return false;
        if (is_root && node->level > 0 && node->count < 2) return false;
        if (node->level == 0) return true;
        for (int i = 0; i < node->count; ++i) {
            const Node* child = node->branches[i].child;
            if (child == nullptr || child->level != node->level - 1) return false;
            if (child->count == 0 || !(NodeCover(child) == node->branches[i].rect)) return false;
            if (!ValidateNode(child, false, nodes)) return false;
        }
        return true;
    }

    int m_nodesPerBlock;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    int m_blockCursor = 0;
    Node* m_freeList = nullptr;
    int m_nodesInUse = 0;
    Node* m_root = nullptr;
};
