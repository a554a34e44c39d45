#include "skeleton/Spine_Skeleton.h"

#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Constraint.h"
#include "skeleton/Spine_Math.h"

#include "skeleton/Spine_Host.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace spine {

namespace {


bool g_yDown = false;

// The update order in making: a bone may be appended again each time a constraint unmarks it, so
// a few thousand constraints over a deep chain could ask for hundreds of millions of items. Past
// kSkeletonMaxUpdateItems the order is given up.
//
// Every bone it names is one of the skeleton's bones (their parents are too). It keeps, for each
// bone, its children that are marked, so that unmarking touches only marked bones however many
// children a bone has.
class UpdateOrderBuilder {
public:
    explicit UpdateOrderBuilder(Skeleton* skeleton)
        : skeleton_(skeleton), markedChildren_(skeleton->bones.size()), placeInParent_(skeleton->bones.size(), 0) {
        for (Bone& bone : skeleton->bones) bone.ordered = false;
    }

    bool Overflowed() const { return overflowed_; }

    // Marks the bone and every unordered ancestor, top first, appending each as an update item.
    // Walked without recursion: a chain may be as deep as the file makes it.
    void OrderBone(Bone* bone) {
        if (overflowed_ || bone == nullptr || bone->ordered) return;
        scratch_.clear();
        for (Bone* b = bone; b != nullptr && !b->ordered; b = b->parent) scratch_.push_back(b);
        std::vector<UpdateItem>& order = skeleton_->updateOrder;
        if (scratch_.size() > kSkeletonMaxUpdateItems - order.size()) {
            overflowed_ = true;
            return;
        }
        for (auto b = scratch_.rbegin(); b != scratch_.rend(); ++b) {
            Mark(*b);
            order.push_back(UpdateItem{UPDATE_BONE, *b});
        }
    }

    void Append(int32_t kind, void* object) {
        if (overflowed_ || skeleton_->updateOrder.size() >= kSkeletonMaxUpdateItems) {
            overflowed_ = true;
            return;
        }
        skeleton_->updateOrder.push_back(UpdateItem{kind, object});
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
        for (Bone* bone : SlotPathBones(slot)) OrderBone(bone);
        PathBones(slot->attachment, slot->bone, [this](Bone* bone) { OrderBone(bone); });
    }

private:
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

    const std::vector<Bone*>& SlotPathBones(const Slot* slot) {
        if (!skinsGrouped_) GroupSkinPaths();
        const auto cached = slotPathBones_.find(slot);
        if (cached != slotPathBones_.end()) return cached->second;
        std::vector<Bone*>& bones = slotPathBones_[slot];
        const auto paths = skinPaths_.find(slot->data->index);
        if (paths == skinPaths_.end()) return bones;
        std::vector<bool> met(skeleton_->bones.size(), false);
        for (const Attachment* attachment : paths->second) {
            PathBones(attachment, slot->bone, [&](Bone* bone) {
                const size_t at = size_t(bone - skeleton_->bones.data());
                if (met[at]) return;
                met[at] = true;
                bones.push_back(bone);
            });
        }
        return bones;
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
    std::vector<std::vector<Bone*>> markedChildren_;
    std::vector<size_t> placeInParent_;
    std::vector<Bone*> scratch_;
    bool overflowed_ = false;
    bool skinsGrouped_ = false;
    std::unordered_map<int32_t, std::vector<const Attachment*>> skinPaths_;
    std::unordered_map<const Slot*, std::vector<Bone*>> slotPathBones_;
};

int32_t AncestorCount(const Bone* bone) {
    int32_t level = 0;
    for (const Bone* b = bone != nullptr ? bone->parent : nullptr; b != nullptr; b = b->parent) ++level;
    return level;
}

// The number of ancestors of every bone of the skeleton, counted in one pass: a parent comes
// before its children.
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

Slot* SlotAt(Skeleton* skeleton, int32_t index) {
    return index >= 0 && size_t(index) < skeleton->slots.size() ? &skeleton->slots[size_t(index)] : nullptr;
}

}  // namespace

void Bone_SetYDown(bool yDown) {
    g_yDown = yDown;
}

bool Bone_IsYDown() {
    return g_yDown;
}

void Bone_ComputeWorld(Bone* bone, float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                       float shearY) {
    bone->appliedAngle = rotation;
    const float rotationX = (rotation + shearX) * kDegreesToRadians;
    const float rotationY = (rotation + 90.0f + shearY) * kDegreesToRadians;
    float la = std::cos(rotationX) * scaleX, lb = std::cos(rotationY) * scaleY;
    float lc = std::sin(rotationX) * scaleX, ld = std::sin(rotationY) * scaleY;
    const Skeleton* skeleton = bone->skeleton;
    const bool flipY = skeleton->flipY != g_yDown;
    Bone* parent = bone->parent;

    if (parent == nullptr) {
        if (skeleton->flipX) {
            x = -x;
            la = -la;
            lb = -lb;
        }
        if (flipY) {
            y = -y;
            lc = -lc;
            ld = -ld;
        }
        bone->a = la;
        bone->b = lb;
        bone->c = lc;
        bone->d = ld;
        bone->worldX = x;
        bone->worldY = y;
        bone->worldSignX = scaleX > 0.0f ? 1.0f : -1.0f;
        bone->worldSignY = scaleY > 0.0f ? 1.0f : -1.0f;
        return;
    }

    bone->worldX = parent->a * x + parent->b * y + parent->worldX;
    bone->worldY = parent->c * x + parent->d * y + parent->worldY;
    bone->worldSignX = parent->worldSignX * (scaleX > 0.0f ? 1.0f : -1.0f);
    bone->worldSignY = parent->worldSignY * (scaleY > 0.0f ? 1.0f : -1.0f);

    const bool inheritRotation = bone->data->inheritRotation != 0;
    const bool inheritScale = bone->data->inheritScale != 0;
    if (inheritRotation && inheritScale) {
        // The parent's matrix carries the flips already: flipping again would mirror the bone.
        bone->a = parent->a * la + parent->b * lc;
        bone->b = parent->a * lb + parent->b * ld;
        bone->c = parent->c * la + parent->d * lc;
        bone->d = parent->c * lb + parent->d * ld;
        return;
    }
    // The other forms rebuild the parent's rotation and scale without its flips: flip the result.
    if (inheritRotation || inheritScale) {
        float pa = 1, pb = 0, pc = 0, pd = 1;
        for (const Bone* q = parent; q != nullptr; q = q->parent) {
            const float radians = q->appliedAngle * kDegreesToRadians;
            const float cs = std::cos(radians), sn = std::sin(radians);
            if (inheritRotation) {
                const float a = pa * cs + pb * sn, b = pb * cs - pa * sn;
                const float c = pc * cs + pd * sn, d = pd * cs - pc * sn;
                pa = a;
                pb = b;
                pc = c;
                pd = d;
                if (!q->data->inheritRotation) break;
            } else {
                const float psx = q->scaleX, psy = q->scaleY;
                const float za = cs * psx, zb = sn * psy, zc = sn * psx, zd = cs * psy;
                float a = pa * za + pb * zc, b = pb * zd - pa * zb;
                float c = pc * za + pd * zc, d = pd * zd - pc * zb;
                const float sn2 = psx >= 0.0f ? -sn : sn;
                pa = a * cs + b * sn2;
                pb = b * cs - a * sn2;
                pc = c * cs + d * sn2;
                pd = d * cs - c * sn2;
                if (!q->data->inheritScale) break;
            }
        }
        bone->a = pa * la + pb * lc;
        bone->b = pa * lb + pb * ld;
        bone->c = pc * la + pd * lc;
        bone->d = pc * lb + pd * ld;
    } else {
        bone->a = la;
        bone->b = lb;
        bone->c = lc;
        bone->d = ld;
    }
    if (skeleton->flipX) {
        bone->a = -bone->a;
        bone->b = -bone->b;
    }
    if (flipY) {
        bone->c = -bone->c;
        bone->d = -bone->d;
    }
}

void Bone_UpdateWorldTransform(Bone* bone) {
    Bone_ComputeWorld(bone, bone->x, bone->y, bone->rotation, bone->scaleX, bone->scaleY, bone->shearX, bone->shearY);
}

float Bone_GetWorldAngleX(const Bone* bone) {
    return std::atan2(bone->c, bone->a) * kRadiansToDegrees;
}

float Bone_GetWorldAngleY(const Bone* bone) {
    return std::atan2(bone->d, bone->b) * kRadiansToDegrees;
}

void Bone_LocalToWorld(const Bone* bone, float x, float y, float* worldX, float* worldY) {
    *worldX = bone->a * x + bone->b * y + bone->worldX;
    *worldY = bone->c * x + bone->d * y + bone->worldY;
}

void Slot_SetAttachment(Slot* slot, Attachment* attachment) {
    if (slot->attachment == attachment) return;
    slot->attachment = attachment;
    slot->attachmentTime = slot->bone->skeleton->time;
    slot->deformCount = 0;
}

void Slot_ResetToSetup(Slot* slot) {
    const SlotData* data = slot->data;
    slot->r = data->r;
    slot->g = data->g;
    slot->b = data->b;
    slot->a = data->a;
    if (data->attachmentName) {
        Attachment* attachment = Skeleton_GetAttachment(slot->bone->skeleton, data->index, data->attachmentName->c_str());
        slot->attachment = nullptr;
        Slot_SetAttachment(slot, attachment);
    } else {
        Slot_SetAttachment(slot, nullptr);
    }
}

Skeleton* Skeleton_Create(const SkeletonData* data) {
    auto* skeleton = new Skeleton;
    skeleton->data = data;
    const size_t boneCount = data->bones.size();
    skeleton->bones.resize(boneCount);
    for (size_t i = 0; i < boneCount; ++i) {
        const BoneData* boneData = data->bones[i];
        Bone& bone = skeleton->bones[i];
        bone.data = boneData;
        bone.skeleton = skeleton;
        // Parents precede their children in the data.
        const BoneData* parentData = boneData->parent;
        if (parentData != nullptr && parentData->index >= 0 && size_t(parentData->index) < i)
            bone.parent = &skeleton->bones[size_t(parentData->index)];
        bone.x = boneData->x;
        bone.y = boneData->y;
        bone.rotation = boneData->rotation;
        bone.scaleX = boneData->scaleX;
        bone.scaleY = boneData->scaleY;
        bone.shearX = boneData->shearX;
        bone.shearY = boneData->shearY;
    }
    for (Bone& bone : skeleton->bones)
        if (bone.parent != nullptr) bone.parent->children.push_back(&bone);
    skeleton->root = boneCount > 0 ? &skeleton->bones[0] : nullptr;

    const size_t slotCount = data->slots.size();
    skeleton->slots.resize(slotCount);
    for (size_t i = 0; i < slotCount; ++i) {
        const SlotData* slotData = data->slots[i];
        Slot& slot = skeleton->slots[i];
        slot.data = slotData;
        const int32_t boneIndex = slotData->boneData != nullptr ? slotData->boneData->index : 0;
        slot.bone = boneIndex >= 0 && size_t(boneIndex) < boneCount ? &skeleton->bones[size_t(boneIndex)] : nullptr;
    }
    // A slot needs a bone; a skeleton whose slots have none is refused.
    for (Slot& slot : skeleton->slots) {
        if (slot.bone == nullptr) {
            delete skeleton;
            return nullptr;
        }
    }
    for (Slot& slot : skeleton->slots) Slot_ResetToSetup(&slot);
    skeleton->drawOrder.resize(slotCount);
    for (size_t i = 0; i < slotCount; ++i) skeleton->drawOrder[i] = &skeleton->slots[i];

    for (const IkConstraintData* ik : data->ikConstraints)
        skeleton->ikConstraints.push_back(IkConstraint_Create(ik, skeleton));
    skeleton->ikOrder = skeleton->ikConstraints;
    for (const TransformConstraintData* transform : data->transformConstraints)
        skeleton->transformConstraints.push_back(TransformConstraint_Create(transform, skeleton));
    for (const PathConstraintData* path : data->pathConstraints)
        skeleton->pathConstraints.push_back(PathConstraint_Create(path, skeleton));

    if (!Skeleton_BuildUpdateOrder(skeleton)) {
        Spine_ReportError("Skeleton update order too long");
        Skeleton_Dispose(skeleton);
        return nullptr;
    }
    return skeleton;
}

void Skeleton_Dispose(Skeleton* skeleton) {
    if (skeleton == nullptr) return;
    for (IkConstraint* ik : skeleton->ikConstraints) IkConstraint_Dispose(ik);
    for (TransformConstraint* transform : skeleton->transformConstraints) TransformConstraint_Dispose(transform);
    for (PathConstraint* path : skeleton->pathConstraints) PathConstraint_Dispose(path);
    delete skeleton;
}

bool Skeleton_BuildUpdateOrder(Skeleton* skeleton) {
    std::vector<UpdateItem>& order = skeleton->updateOrder;
    order.clear();
    order.reserve(std::min(kSkeletonMaxUpdateItems, skeleton->bones.size() + skeleton->ikConstraints.size() +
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
        builder.Append(UPDATE_IK, ik);
        if (ik->bones.empty()) continue;
        builder.UnmarkChildren(ik->bones[0]);
        builder.Mark(ik->bones.back());
    }

    for (PathConstraint* path : skeleton->pathConstraints) {
        if (builder.Overflowed()) break;
        if (path->target != nullptr) builder.OrderPathTargetBones(path->target);
        for (Bone* bone : path->bones) builder.OrderBone(bone);
        builder.Append(UPDATE_PATH, path);
        for (Bone* bone : path->bones) builder.UnmarkChildren(bone);
        for (Bone* bone : path->bones) builder.Mark(bone);
    }

    for (TransformConstraint* transform : skeleton->transformConstraints) {
        if (builder.Overflowed()) break;
        builder.OrderBone(transform->target);
        for (Bone* bone : transform->bones) builder.OrderBone(bone);
        builder.Append(UPDATE_TRANSFORM, transform);
        for (Bone* bone : transform->bones) builder.UnmarkChildren(bone);
        for (Bone* bone : transform->bones) builder.Mark(bone);
    }

    for (Bone& bone : skeleton->bones) builder.OrderBone(&bone);
    if (!builder.Overflowed()) return true;
    order.clear();
    order.shrink_to_fit();
    return false;
}

void Skeleton_UpdateWorldTransform(Skeleton* skeleton) {
    for (const UpdateItem& item : skeleton->updateOrder) {
        switch (item.kind) {
            case UPDATE_BONE: Bone_UpdateWorldTransform(static_cast<Bone*>(item.object)); break;
            case UPDATE_IK: IkConstraint_Apply(static_cast<IkConstraint*>(item.object)); break;
            case UPDATE_PATH: PathConstraint_Apply(static_cast<PathConstraint*>(item.object)); break;
            case UPDATE_TRANSFORM: TransformConstraint_Apply(static_cast<TransformConstraint*>(item.object)); break;
            default: break;
        }
    }
}

void Skeleton_ResetSlots(Skeleton* skeleton) {
    skeleton->drawOrder.resize(skeleton->slots.size());
    for (size_t i = 0; i < skeleton->slots.size(); ++i) skeleton->drawOrder[i] = &skeleton->slots[i];
    for (Slot& slot : skeleton->slots) Slot_ResetToSetup(&slot);
}

Bone* Skeleton_FindBone(Skeleton* skeleton, const char* name) {
    const int32_t index = SkeletonData_FindBoneIndex(skeleton->data, name);
    return index >= 0 && size_t(index) < skeleton->bones.size() ? &skeleton->bones[size_t(index)] : nullptr;
}

Slot* Skeleton_FindSlot(Skeleton* skeleton, const char* name) {
    return SlotAt(skeleton, SkeletonData_FindSlotIndex(skeleton->data, name));
}

int32_t Skeleton_FindSlotIndex(const Skeleton* skeleton, const char* name) {
    return SkeletonData_FindSlotIndex(skeleton->data, name);
}

Attachment* Skeleton_GetAttachment(const Skeleton* skeleton, int32_t slotIndex, const char* name) {
    if (slotIndex == -1) return nullptr;
    if (skeleton->skin != nullptr) {
        if (Attachment* attachment = Skin_GetAttachment(skeleton->skin, slotIndex, name)) return attachment;
    }
    if (skeleton->data->defaultSkin != nullptr) return Skin_GetAttachment(skeleton->data->defaultSkin, slotIndex, name);
    return nullptr;
}

void Skin_ReplaceAttachments(const Skin* newSkin, Skeleton* skeleton, const Skin* oldSkin) {
    for (auto entry = oldSkin->entries.rbegin(); entry != oldSkin->entries.rend(); ++entry) {
        Slot* slot = SlotAt(skeleton, entry->slotIndex);
        if (slot == nullptr || slot->attachment != entry->attachment) continue;
        if (Attachment* attachment = Skin_GetAttachment(newSkin, entry->slotIndex, entry->name.c_str()))
            Slot_SetAttachment(slot, attachment);
    }
}

void Skeleton_SetSkin(Skeleton* skeleton, const Skin* skin) {
    if (skin != nullptr) {
        if (skeleton->skin != nullptr) {
            Skin_ReplaceAttachments(skin, skeleton, skeleton->skin);
        } else {
            for (Slot& slot : skeleton->slots) {
                const SlotData* data = slot.data;
                if (!data->attachmentName) continue;
                if (Attachment* attachment = Skin_GetAttachment(skin, data->index, data->attachmentName->c_str()))
                    Slot_SetAttachment(&slot, attachment);
            }
        }
    }
    skeleton->skin = skin;
}

int32_t Skeleton_SetSkinByName(Skeleton* skeleton, const char* name) {
    if (name == nullptr) {
        skeleton->skin = nullptr;
        return 1;
    }
    const Skin* skin = SkeletonData_FindSkin(skeleton->data, name);
    if (skin == nullptr) return 0;
    Skeleton_SetSkin(skeleton, skin);
    return 1;
}

}  // namespace spine
