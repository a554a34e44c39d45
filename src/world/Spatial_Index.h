// The collision index of a room in tree mode: one R-tree, made on first use, in which the
// collision code files each eligible instance under its normalised bounding box.
//
// The instance side (which instances may be filed, their boxes, the room's lists) belongs to
// the callers; this holder keeps the tree's lifetime rules: made with 1024-node blocks when
// first needed, moved entries removed under their old box with the retry and filed under the
// new one, and the tree thrown away and rebuilt from the survivors when a removal pass follows
// more than 250 destroys (cheaper than removing that many entries one by one).
#pragma once

#include "world/Spatial_RTree.h"

#include <memory>

template <typename Handle>
class Spatial_Index {
public:
    using Tree = RTree<Handle>;
    static constexpr int kNodesPerBlock = 1024;
    static constexpr int kRebuildAfterDestroys = 250;

    // The tree, or null while there is none.
    Tree* GetTree() const { return m_tree.get(); }

    Tree& EnsureTree() {
        if (!m_tree) m_tree = std::make_unique<Tree>(kNodesPerBlock);
        return *m_tree;
    }

    void Discard() { m_tree.reset(); }

    // Files an entry under its box (corners in any order).
    void Add(Handle handle, const Spatial_Rect& box) { EnsureTree().Insert(Normalised(box), handle); }

    // Moves an entry from its old box to its new one; an entry not found under the old box is
    // still removed through the root's cover, so it is never filed twice.
    void Update(Handle handle, const Spatial_Rect& old_box, const Spatial_Rect& new_box) {
        Tree& tree = EnsureTree();
        tree.Remove(Normalised(old_box), handle, true);
        tree.Insert(Normalised(new_box), handle);
    }

    // Takes an entry out, when there is a tree.
    bool Remove(Handle handle, const Spatial_Rect& box) {
        return m_tree ? m_tree->Remove(Normalised(box), handle, true) : false;
    }

    // At the start of a removal pass, with the number of destroys since the last one: true
    // when the tree was thrown away and must be rebuilt once the pass is over.
    bool BeginRemovalPass(int destroyed) {
        if (destroyed <= kRebuildAfterDestroys) return false;
        Discard();
        return true;
    }

    // A new tree holding the given entries: `entries` yields objects with `handle` and `box`.
    template <typename Entries>
    void Rebuild(const Entries& entries) {
        m_tree = std::make_unique<Tree>(kNodesPerBlock);
        for (const auto& entry : entries) m_tree->Insert(Normalised(entry.box), entry.handle);
    }

private:
    static Spatial_Rect Normalised(const Spatial_Rect& r) {
        return Spatial_RectNormalised(r.min_x, r.min_y, r.max_x, r.max_y);
    }

    std::unique_ptr<Tree> m_tree;
};
