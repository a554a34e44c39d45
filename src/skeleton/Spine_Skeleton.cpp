/*
 * Builds a posable skeleton from shared setup data and turns its local bone values into world
 * matrices. Creation links bones, then slots, then constraints, and last the update order, since
 * each stage points into the ones before it. A pose walks that order, so a bone's matrix is
 * computed from a parent that is already up to date. Slots take their attachments by name from the
 * current skin, then the default one, and changing the skin swaps what the slots show. The
 * skeleton owns its bones, slots and constraints, while the data, skins and attachments are only
 * borrowed.
 */
#include "skeleton/Spine_Skeleton.h"

#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Constraint.h"
#include "skeleton/Spine_Math.h"
#include "skeleton/Spine_Platform.h"

#include <cmath>

namespace spine {

namespace {

// Shared by every skeleton and read each time a bone is computed, so a change shows only after the
// next pose.
bool g_yDown = false;

// Turns a finder's -1, or an index past the end, into null.
Slot* SlotAt(Skeleton* skeleton, int32_t index) {
    return index >= 0 && size_t(index) < skeleton->slots.size() ? &skeleton->slots[size_t(index)] : nullptr;
}

} // namespace

void Bone_SetYDown(bool yDown) {
    g_yDown = yDown;
}

bool Bone_IsYDown() {
    return g_yDown;
}

// Takes the local values as arguments so that a bone can be posed with values other than its own,
// whose fields stay as they are. The parent's world values must be current.
void Bone_ComputeWorld(Bone* bone, float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                       float shearY) {
    // Kept for descendants that inherit only rotation or only scale: they walk up the chain and
    // read this angle.
    bone->appliedAngle = rotation;
    const float rotationX = (rotation + shearX) * kDegreesToRadians;
    const float rotationY = (rotation + 90.0f + shearY) * kDegreesToRadians;
    // The columns are the bone's x and y axes, the second 90 degrees ahead of the first. Rotation
    // 90, scaleX 2, scaleY 1 and no shear give la 0, lc 2, lb -1, ld 0.
    float la = std::cos(rotationX) * scaleX, lb = std::cos(rotationY) * scaleY;
    float lc = std::sin(rotationX) * scaleX, ld = std::sin(rotationY) * scaleY;
    const Skeleton* skeleton = bone->skeleton;
    // The two settings cancel out: a flipped skeleton in y-down mode is computed without a y flip.
    const bool flipY = skeleton->flipY != g_yDown;
    Bone* parent = bone->parent;

    // A root has no parent matrix to carry the flips, so they go into its own position and matrix.
    // The skeleton's x and y are not added, so world values are relative to the skeleton's
    // position.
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
        // The signs follow the scales alone, not the flips, and a scale of 0 counts as negative.
        bone->worldSignX = scaleX > 0.0f ? 1.0f : -1.0f;
        bone->worldSignY = scaleY > 0.0f ? 1.0f : -1.0f;
        return;
    }

    // The position goes through the parent's full matrix whatever the inherit flags say. With
    // parent a 2, b 0, c 0, d 2 and world position (10, 5), local (3, 1) lands at (16, 7).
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
        // Starts as the identity and gathers what the ancestors contribute, nearest first.
        float pa = 1, pb = 0, pc = 0, pd = 1;
        for (const Bone* q = parent; q != nullptr; q = q->parent) {
            const float radians = q->appliedAngle * kDegreesToRadians;
            const float cs = std::cos(radians), sn = std::sin(radians);
            if (inheritRotation) {
                // Multiplies by the ancestor's rotation, so the angles add up: 30 on the parent
                // and 20 on its parent give 50. New values go to temporaries because both columns
                // need the old ones.
                const float a = pa * cs + pb * sn, b = pb * cs - pa * sn;
                const float c = pc * cs + pd * sn, d = pd * cs - pc * sn;
                pa = a;
                pb = b;
                pc = c;
                pd = d;
                // This ancestor's own angle is already in, but it takes none from above, so the
                // walk ends here. The scale branch stops by the same rule.
                if (!q->data->inheritRotation) break;
            } else {
                // Scales along the ancestor's axes without keeping its turn: rotate, scale, rotate
                // back. At 90 degrees with scale (2, 1), the identity becomes pa 1, pb 0, pc 0, pd
                // 2, a stretch along y. The scale comes from the ancestor's local fields, not from
                // values passed to Bone_ComputeWorld.
                const float psx = q->scaleX, psy = q->scaleY;
                const float za = cs * psx, zb = sn * psy, zc = sn * psx, zd = cs * psy;
                float a = pa * za + pb * zc, b = pb * zd - pa * zb;
                float c = pc * za + pd * zc, d = pd * zd - pc * zb;
                // Rotates back by the angle for a positive or zero x scale; a negative one turns
                // the same way a second time.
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
        // With nothing inherited, the parent affects only the position and the signs.
        bone->a = la;
        bone->b = lb;
        bone->c = lc;
        bone->d = ld;
    }
    // Flipping x negates the row that produces world x; flipping y does the same to the other row
    // below.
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

// The direction of the bone's x axis in the world, from the first matrix column, within -180 to
// 180 degrees. Flips are included because they are in the matrix.
float Bone_GetWorldAngleX(const Bone* bone) {
    return std::atan2(bone->c, bone->a) * kRadiansToDegrees;
}

// Reads the second column, so an unrotated, unflipped bone with positive scale gives 90, not 0.
float Bone_GetWorldAngleY(const Bone* bone) {
    return std::atan2(bone->d, bone->b) * kRadiansToDegrees;
}

void Bone_LocalToWorld(const Bone* bone, float x, float y, float* worldX, float* worldY) {
    *worldX = bone->a * x + bone->b * y + bone->worldX;
    *worldY = bone->c * x + bone->d * y + bone->worldY;
}

// Needs a slot with a bone, through which it reaches the skeleton's clock.
void Slot_SetAttachment(Slot* slot, Attachment* attachment) {
    // Setting the same attachment again must keep its start time and deform.
    if (slot->attachment == attachment) return;
    slot->attachment = attachment;
    slot->attachmentTime = slot->bone->skeleton->time;
    // The old deform vertices belong to the previous attachment; the vector keeps its storage for
    // reuse.
    slot->deformCount = 0;
}

void Slot_ResetToSetup(Slot* slot) {
    const SlotData* data = slot->data;
    slot->r = data->r;
    slot->g = data->g;
    slot->b = data->b;
    slot->a = data->a;
    if (data->attachmentName) {
        Attachment* attachment =
            Skeleton_GetAttachment(slot->bone->skeleton, data->index, data->attachmentName->c_str());
        // Clearing first gets past the early return in Slot_SetAttachment, so a setup attachment
        // that is already showing still restarts its time and drops its deform.
        slot->attachment = nullptr;
        Slot_SetAttachment(slot, attachment);
    } else {
        Slot_SetAttachment(slot, nullptr);
    }
}

// The data must outlive the skeleton, which keeps pointers to it and to its records.
Skeleton* Skeleton_Create(const SkeletonData* data) {
    auto* skeleton = new Skeleton;
    skeleton->data = data;
    const size_t boneCount = data->bones.size();
    // Sized once before any address is taken, because parents, children, slots and the root all
    // point into this array.
    skeleton->bones.resize(boneCount);
    for (size_t i = 0; i < boneCount; ++i) {
        const BoneData* boneData = data->bones[i];
        Bone& bone = skeleton->bones[i];
        bone.data = boneData;
        bone.skeleton = skeleton;
        // Parents precede their children in the data.
        const BoneData* parentData = boneData->parent;
        // A parent that does not come earlier in the array is ignored and the bone becomes a root,
        // so parent links cannot form a loop.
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
        // A slot without bone data falls back to bone 0.
        const int32_t boneIndex = slotData->boneData != nullptr ? slotData->boneData->index : 0;
        slot.bone = boneIndex >= 0 && size_t(boneIndex) < boneCount ? &skeleton->bones[size_t(boneIndex)] : nullptr;
    }
    // A slot needs a bone; a skeleton whose slots have none is refused.
    for (Slot& slot : skeleton->slots) {
        if (slot.bone == nullptr) {
            // No constraints exist yet, so a plain delete is enough here; later failures go
            // through Skeleton_Dispose.
            delete skeleton;
            return nullptr;
        }
    }
    // Waits until every slot has its bone, which the reset dereferences. No skin is set yet, so
    // attachments come from the default skin.
    for (Slot& slot : skeleton->slots) Slot_ResetToSetup(&slot);
    skeleton->drawOrder.resize(slotCount);
    for (size_t i = 0; i < slotCount; ++i) skeleton->drawOrder[i] = &skeleton->slots[i];

    for (const IkConstraintData* ik : data->ikConstraints)
        skeleton->ikConstraints.push_back(IkConstraint_Create(ik, skeleton));
    // Holds the same pointers as ikConstraints, which alone is used to dispose of them.
    skeleton->ikOrder = skeleton->ikConstraints;
    for (const TransformConstraintData* transform : data->transformConstraints)
        skeleton->transformConstraints.push_back(TransformConstraint_Create(transform, skeleton));
    for (const PathConstraintData* path : data->pathConstraints)
        skeleton->pathConstraints.push_back(PathConstraint_Create(path, skeleton));

    if (!Skeleton_BuildUpdateOrder(skeleton)) {
        Spine_ReportError("Skeleton too large to pose");
        Skeleton_Dispose(skeleton);
        return nullptr;
    }
    return skeleton;
}

// Constraints are held by plain pointers and must go before the skeleton; bones and slots go with
// its vectors.
void Skeleton_Dispose(Skeleton* skeleton) {
    if (skeleton == nullptr) return;
    for (IkConstraint* ik : skeleton->ikConstraints) IkConstraint_Dispose(ik);
    for (TransformConstraint* transform : skeleton->transformConstraints) TransformConstraint_Dispose(transform);
    for (PathConstraint* path : skeleton->pathConstraints) PathConstraint_Dispose(path);
    delete skeleton;
}

// Runs the items strictly in order, because constraints change bones that later items read. The
// kind must match the object's real type, as it decides the cast.
void Skeleton_UpdateWorldTransform(Skeleton* skeleton) {
    for (const UpdateItem& item : skeleton->updateOrder) {
        switch (item.kind) {
        case UPDATE_BONE:
            Bone_UpdateWorldTransform(static_cast<Bone*>(item.object));
            break;
        case UPDATE_IK:
            IkConstraint_Apply(static_cast<IkConstraint*>(item.object));
            break;
        case UPDATE_PATH:
            PathConstraint_Apply(static_cast<PathConstraint*>(item.object));
            break;
        case UPDATE_TRANSFORM:
            TransformConstraint_Apply(static_cast<TransformConstraint*>(item.object));
            break;
        default:
            break;
        }
    }
}

// Restores the draw order to data order as well as the slots; bones keep their pose.
void Skeleton_ResetSlots(Skeleton* skeleton) {
    skeleton->drawOrder.resize(skeleton->slots.size());
    for (size_t i = 0; i < skeleton->slots.size(); ++i) skeleton->drawOrder[i] = &skeleton->slots[i];
    for (Slot& slot : skeleton->slots) Slot_ResetToSetup(&slot);
}

// Skeleton bones stand in the same order as the data's, so one index serves both.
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
        // An entry that holds a null attachment counts as missing and falls through to the default
        // skin.
        if (Attachment* attachment = Skin_GetAttachment(skeleton->skin, slotIndex, name)) return attachment;
    }
    if (skeleton->data->defaultSkin != nullptr) return Skin_GetAttachment(skeleton->data->defaultSkin, slotIndex, name);
    return nullptr;
}

// Changes only slots that show the old skin's own attachment; one with no counterpart of the same
// slot and name in the new skin keeps what it shows.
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
            // With no previous skin to compare against, each slot takes its setup attachment where
            // the new skin has one.
            for (Slot& slot : skeleton->slots) {
                const SlotData* data = slot.data;
                if (!data->attachmentName) continue;
                if (Attachment* attachment = Skin_GetAttachment(skin, data->index, data->attachmentName->c_str()))
                    Slot_SetAttachment(&slot, attachment);
            }
        }
    }
    // Assigned last, since the replacement above needs the old skin. A null skin leaves the slots
    // showing what they had.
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

} // namespace spine
