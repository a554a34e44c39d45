// The update order of a skeleton: bones interleaved with the constraint solvers that move them,
// each bone after its parent, a bone below a constrained one again after the constraint.
//
// Built in time and space in proportion to the order itself: unmarking meets only marked bones
// (each bone keeps its marked children), and a path constraint's slot gathers the path bones of
// every skin once. What one pose of the order costs is counted as it is built (Spine_Skeleton.h
// tells how) and the order is given up past kSkeletonMaxPoseSteps: a few thousand constraints
// over a deep chain would otherwise ask for hundreds of millions of items, and a few bytes of text
// per constraint over a large path for seconds a pose.
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Constraint.h"
#include "skeleton/Spine_Skeleton.h"

#include <algorithm>
#include <unordered_map>

namespace spine {

namespace {

// The steps of computing a bone's world values: one, and one per ancestor whose rotation or
// scale it rebuilds (a bone that inherits one of the two but not both walks up its parents,
// through those that inherit that one too). In bone order: a parent comes before its children.
std::vector<uint64_t> WorldSteps(const Skeleton* skeleton) {
    const std::vector<Bone>& bones = skeleton->bones;
    // The ancestors such a walk meets from each bone on: itself, then on while each inherits.
    std::vector<uint64_t> rotationWalk(bones.size(), 1), scaleWalk(bones.size(), 1), steps(bones.size(), 1);
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneData* data = bones[i].data;
        const Bone* parent = bones[i].parent;
        if (parent == nullptr) continue;
        const size_t at = size_t(parent - bones.data());
        if (at >= i) {
            // Not in bone order: walked as the pose walks it.
            const bool rotation = data->inheritRotation != 0;
            if (rotation == (data->inheritScale != 0)) continue;
            for (const Bone* q = parent; q != nullptr; q = q->parent) {
                ++steps[i];
                if ((rotation ? q->data->inheritRotation : q->data->inheritScale) == 0) break;
            }
            continue;
        }
        if (data->inheritRotation != 0) rotationWalk[i] += rotationWalk[at];
        if (data->inheritScale != 0) scaleWalk[i] += scaleWalk[at];
        if (data->inheritRotation != 0 && data->inheritScale == 0) steps[i] += rotationWalk[at];
        if (data->inheritScale != 0 && data->inheritRotation == 0) steps[i] += scaleWalk[at];
    }
    return steps;
}

// The values a path attachment's world positions are computed from.
uint64_t PathSteps(const Attachment* attachment) {
    if (attachment == nullptr || attachment->kind != ATTACHMENT_PATH) return 0;
    const auto* path = static_cast<const PathAttachment*>(attachment);
    return path->vertices.size() + path->bones.size() + path->lengths.size();
}

int32_t AncestorCount(const Bone* bone) {
    int32_t level = 0;
    for (const Bone* b = bone != nullptr ? bone->parent : nullptr; b != nullptr; b = b->parent) ++level;
    return level;
}

// The number of ancestors of every bone of the skeleton, counted in one pass.
std::vector<int32_t> AncestorCounts(const Skeleton* skeleton) {
    const std::vector<Bone>& bones = skeleton->bones;
    std::vector<int32_t> counts(bones.size(), 0);
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone* parent = bones[i].parent;
        if (parent == nullptr) continue;
        const size_t at = size_t(parent - bones.data());
        counts[i] = at < i ? counts[at] + 1 : AncestorCount(&bones[i]);
    }
    return counts;
}

// Every bone the builder names is one of the skeleton's bones (their parents are too).
class UpdateOrderBuilder {
public:
    explicit UpdateOrderBuilder(Skeleton* skeleton)
        : skeleton_(skeleton), worldSteps_(WorldSteps(skeleton)), markedChildren_(skeleton->bones.size()),
          placeInParent_(skeleton->bones.size(), 0) {
        for (Bone& bone : skeleton->bones) bone.ordered = false;
    }

    bool Overflowed() const { return overflowed_; }

    // Marks the bone and every unordered ancestor, top first, appending each as an update item.
    // Walked without recursion: a chain may be as deep as the file makes it.
    void OrderBone(Bone* bone) {
        if (overflowed_ || bone == nullptr || bone->ordered) return;
        scratch_.clear();
        uint64_t steps = 0;
        for (Bone* b = bone; b != nullptr && !b->ordered; b = b->parent) {
            scratch_.push_back(b);
            steps += worldSteps_[IndexOf(b)];
        }
        if (!Spend(steps)) return;
        for (auto b = scratch_.rbegin(); b != scratch_.rend(); ++b) {
            Mark(*b);
            skeleton_->updateOrder.push_back(UpdateItem{UPDATE_BONE, *b});
        }
    }

    // An IK constraint computes the world values of its bones again (of one or two).
    void AppendIk(IkConstraint* ik) {
        uint64_t steps = 1;
        if (ik->bones.size() == 1 || ik->bones.size() == 2)
            for (const Bone* bone : ik->bones) steps += worldSteps_[IndexOf(bone)];
        Append(UPDATE_IK, ik, steps);
    }

    // A path constraint computes the path its slot shows, which is one of the path attachments
    // the skins hold for the slot or the slot's own, then moves each of its bones.
    void AppendPath(PathConstraint* path) {
        uint64_t steps = 1 + path->bones.size();
        if (path->target != nullptr) steps += SlotPaths(path->target).steps;
        Append(UPDATE_PATH, path, steps);
    }

    void AppendTransform(TransformConstraint* transform) {
        Append(UPDATE_TRANSFORM, transform, 1 + transform->bones.size());
    }

    void Mark(Bone* bone) {
        if (bone->ordered) return;
        bone->ordered = true;
        if (bone->parent == nullptr) return;
        std::vector<Bone*>& siblings = markedChildren_[IndexOf(bone->parent)];
        placeInParent_[IndexOf(bone)] = siblings.size();
        siblings.push_back(bone);
    }

    // Clears the mark of every child of the bone, and of the children of each child that was
    // marked, and so on down: only marked bones are met.
    void UnmarkChildren(const Bone* bone) {
        scratch_ = markedChildren_[IndexOf(bone)];
        while (!scratch_.empty()) {
            Bone* child = scratch_.back();
            scratch_.pop_back();
            if (!child->ordered) continue;
            Clear(child);
            const std::vector<Bone*>& marked = markedChildren_[IndexOf(child)];
            scratch_.insert(scratch_.end(), marked.begin(), marked.end());
        }
    }

    // Orders the bones of the path attachments a path constraint's target slot may show: the
    // slot's entries in the current skin, the default skin and every skin, newest first, then
    // the attachment the slot shows. Ordering a bone twice while nothing is unmarked does nothing,
    // so each slot's bones are gathered once, without repeats, in the order they are first met.
    void OrderPathTargetBones(const Slot* slot) {
        for (Bone* bone : SlotPaths(slot).bones) OrderBone(bone);
        PathBones(slot->attachment, slot->bone, [this](Bone* bone) { OrderBone(bone); });
    }

private:
    // What the path attachments a slot may show ask of the order: their bones in the order the
    // skins are walked, each once, and the steps of the largest.
    struct PathsOfSlot {
        std::vector<Bone*> bones;
        uint64_t steps = 0;
    };

    bool Spend(uint64_t steps) {
        if (overflowed_ || steps > kSkeletonMaxPoseSteps - steps_) {
            overflowed_ = true;
            return false;
        }
        steps_ += steps;
        return true;
    }

    void Append(int32_t kind, void* object, uint64_t steps) {
        if (Spend(steps)) skeleton_->updateOrder.push_back(UpdateItem{kind, object});
    }

    // Calls `visit` with every bone ordering the attachment's path bones orders: none unless it
    // is a path attachment; without weights the slot's bone; with weights every bone the weight
    // table (a bone count, then that many bone indices, repeated) names.
    template <typename Visit>
    void PathBones(const Attachment* attachment, Bone* slotBone, Visit visit) const {
        if (attachment == nullptr || attachment->kind != ATTACHMENT_PATH) return;
        const auto* path = static_cast<const PathAttachment*>(attachment);
        if (path->bones.empty()) {
            if (slotBone != nullptr) visit(slotBone);
            return;
        }
        const std::vector<int32_t>& weights = path->bones;
        for (size_t i = 0; i < weights.size();) {
            const int32_t n = weights[i++];
            for (int32_t k = 0; k < n && i < weights.size(); ++k, ++i) {
                const int32_t index = weights[i];
                if (index >= 0 && size_t(index) < skeleton_->bones.size()) visit(&skeleton_->bones[size_t(index)]);
            }
            if (n < 0) break;
        }
    }

    const PathsOfSlot& SlotPaths(const Slot* slot) {
        if (!skinsGrouped_) GroupSkinPaths();
        const auto cached = slotPaths_.find(slot);
        if (cached != slotPaths_.end()) return cached->second;
        PathsOfSlot& paths = slotPaths_[slot];
        paths.steps = PathSteps(slot->attachment);
        const auto attachments = skinPaths_.find(slot->data->index);
        if (attachments == skinPaths_.end()) return paths;
        std::vector<bool> met(skeleton_->bones.size(), false);
        for (const Attachment* attachment : attachments->second) {
            paths.steps = std::max(paths.steps, PathSteps(attachment));
            PathBones(attachment, slot->bone, [&](Bone* bone) {
                const size_t at = IndexOf(bone);
                if (met[at]) return;
                met[at] = true;
                paths.bones.push_back(bone);
            });
        }
        return paths;
    }

    // The path attachments of every slot in the order the skins are walked: the current skin,
    // the default skin when it is another, then every skin of the data.
    void GroupSkinPaths() {
        skinsGrouped_ = true;
        const SkeletonData* data = skeleton_->data;
        auto group = [this](const Skin* skin) {
            if (skin == nullptr) return;
            for (auto entry = skin->entries.rbegin(); entry != skin->entries.rend(); ++entry)
                if (entry->attachment != nullptr && entry->attachment->kind == ATTACHMENT_PATH)
                    skinPaths_[entry->slotIndex].push_back(entry->attachment);
        };
        group(skeleton_->skin);
        if (data->defaultSkin != nullptr && data->defaultSkin != skeleton_->skin) group(data->defaultSkin);
        for (const Skin* skin : data->skins) group(skin);
    }

    size_t IndexOf(const Bone* bone) const { return size_t(bone - skeleton_->bones.data()); }

    void Clear(Bone* bone) {
        bone->ordered = false;
        if (bone->parent == nullptr) return;
        std::vector<Bone*>& siblings = markedChildren_[IndexOf(bone->parent)];
        const size_t at = placeInParent_[IndexOf(bone)];
        siblings[at] = siblings.back();
        placeInParent_[IndexOf(siblings[at])] = at;
        siblings.pop_back();
    }

    Skeleton* skeleton_;
    const std::vector<uint64_t> worldSteps_;
    std::vector<std::vector<Bone*>> markedChildren_;
    std::vector<size_t> placeInParent_;
    std::vector<Bone*> scratch_;
    uint64_t steps_ = 0;
    bool overflowed_ = false;
    bool skinsGrouped_ = false;
    std::unordered_map<int32_t, std::vector<const Attachment*>> skinPaths_;
    std::unordered_map<const Slot*, PathsOfSlot> slotPaths_;
};

} // namespace

bool Skeleton_BuildUpdateOrder(Skeleton* skeleton) {
    std::vector<UpdateItem>& order = skeleton->updateOrder;
    order.clear();
    order.reserve(std::min<size_t>(kSkeletonMaxPoseSteps, skeleton->bones.size() + skeleton->ikConstraints.size() +
                                                              skeleton->pathConstraints.size() +
                                                              skeleton->transformConstraints.size()));
    UpdateOrderBuilder builder(skeleton);

    // IK constraints by the depth of their first bone; equal depths end in reverse data order
    // (a stable sort of the reversed list).
    std::vector<IkConstraint*>& ikOrder = skeleton->ikOrder;
    ikOrder.assign(skeleton->ikConstraints.rbegin(), skeleton->ikConstraints.rend());
    if (!ikOrder.empty()) {
        const std::vector<int32_t> levels = AncestorCounts(skeleton);
        for (IkConstraint* ik : ikOrder) {
            ik->level = 0;
            if (ik->bones.empty()) continue;
            const size_t at = size_t(ik->bones[0] - skeleton->bones.data());
            ik->level = at < levels.size() ? levels[at] : AncestorCount(ik->bones[0]);
        }
        std::stable_sort(ikOrder.begin(), ikOrder.end(),
                         [](const IkConstraint* a, const IkConstraint* b) { return a->level < b->level; });
    }
    for (IkConstraint* ik : ikOrder) {
        if (builder.Overflowed()) break;
        builder.OrderBone(ik->target);
        if (!ik->bones.empty()) builder.OrderBone(ik->bones[0]);
        builder.AppendIk(ik);
        if (ik->bones.empty()) continue;
        builder.UnmarkChildren(ik->bones[0]);
        builder.Mark(ik->bones.back());
    }

    for (PathConstraint* path : skeleton->pathConstraints) {
        if (builder.Overflowed()) break;
        if (path->target != nullptr) builder.OrderPathTargetBones(path->target);
        for (Bone* bone : path->bones) builder.OrderBone(bone);
        builder.AppendPath(path);
        for (Bone* bone : path->bones) builder.UnmarkChildren(bone);
        for (Bone* bone : path->bones) builder.Mark(bone);
    }

    for (TransformConstraint* transform : skeleton->transformConstraints) {
        if (builder.Overflowed()) break;
        builder.OrderBone(transform->target);
        for (Bone* bone : transform->bones) builder.OrderBone(bone);
        builder.AppendTransform(transform);
        for (Bone* bone : transform->bones) builder.UnmarkChildren(bone);
        for (Bone* bone : transform->bones) builder.Mark(bone);
    }

    for (Bone& bone : skeleton->bones) builder.OrderBone(&bone);
    if (!builder.Overflowed()) return true;
    order.clear();
    order.shrink_to_fit();
    return false;
}

} // namespace spine
