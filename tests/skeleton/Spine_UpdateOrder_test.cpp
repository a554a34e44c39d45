// The update order against a step-by-step model of its rules (order-bone, unmark, the IK sort by
// depth with equal depths in reverse data order, the path bones of every skin's entries for a
// path constraint's slot), over generated skeletons and the hostile shapes of
// Skeleton_HostileTexts.h; and the bound on the steps of a pose, past which a skeleton is refused.
#include "Skeleton_HostileTexts.h"
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Constraint.h"
#include "skeleton/Spine_Skeleton.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using skeleton_test::BuiltData;
using skeleton_test::SkeletonOf;
using skeleton_test::SkeletonTextRead;

// The rules applied one step at a time, as plainly as they read: recursion for ordering and
// unmarking, an insertion sort for the IK constraints, and a walk of every skin's entries for
// every path constraint. Marks are kept apart from the bones'.
class StepByStepOrder {
public:
    explicit StepByStepOrder(const spine::Skeleton* skeleton)
        : skeleton_(skeleton), marked_(skeleton->bones.size(), false) {
        std::vector<const spine::IkConstraint*> ik(skeleton->ikConstraints.begin(), skeleton->ikConstraints.end());
        for (size_t i = 1; i < ik.size(); ++i) {
            const spine::IkConstraint* moving = ik[i];
            size_t j = i;
            while (j > 0 && Level(ik[j - 1]) >= Level(moving)) {
                ik[j] = ik[j - 1];
                --j;
            }
            ik[j] = moving;
        }
        ikOrder = ik;
        for (const spine::IkConstraint* constraint : ik) {
            OrderBone(constraint->target);
            if (!constraint->bones.empty()) OrderBone(constraint->bones[0]);
            items.push_back({spine::UPDATE_IK, constraint});
            if (constraint->bones.empty()) continue;
            Unmark(constraint->bones[0]->children);
            Mark(constraint->bones.back(), true);
        }
        const spine::SkeletonData* data = skeleton->data;
        for (const spine::PathConstraint* path : skeleton->pathConstraints) {
            if (const spine::Slot* slot = path->target) {
                const int32_t slotIndex = slot->data->index;
                OrderSkin(skeleton->skin, slotIndex, slot->bone);
                if (data->defaultSkin != nullptr && data->defaultSkin != skeleton->skin)
                    OrderSkin(data->defaultSkin, slotIndex, slot->bone);
                for (const spine::Skin* skin : data->skins) OrderSkin(skin, slotIndex, slot->bone);
                OrderPath(slot->attachment, slot->bone);
            }
            Constrain(path->bones, spine::UPDATE_PATH, path);
        }
        for (const spine::TransformConstraint* transform : skeleton->transformConstraints) {
            OrderBone(transform->target);
            Constrain(transform->bones, spine::UPDATE_TRANSFORM, transform);
        }
        for (const spine::Bone& bone : skeleton->bones) OrderBone(&bone);
    }

    struct Item {
        int32_t kind;
        const void* object;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    std::vector<const spine::IkConstraint*> ikOrder;

private:
    static int32_t Level(const spine::IkConstraint* constraint) {
        int32_t level = 0;
        if (constraint->bones.empty()) return 0;
        for (const spine::Bone* b = constraint->bones[0]->parent; b != nullptr; b = b->parent) ++level;
        return level;
    }
    size_t IndexOf(const spine::Bone* bone) const { return size_t(bone - skeleton_->bones.data()); }
    bool Marked(const spine::Bone* bone) const { return marked_[IndexOf(bone)]; }
    void Mark(const spine::Bone* bone, bool on) { marked_[IndexOf(bone)] = on; }

    void OrderBone(const spine::Bone* bone) {
        if (bone == nullptr || Marked(bone)) return;
        OrderBone(bone->parent);
        Mark(bone, true);
        items.push_back({spine::UPDATE_BONE, bone});
    }
    void Unmark(const std::vector<spine::Bone*>& bones) {
        for (const spine::Bone* bone : bones) {
            if (Marked(bone)) Unmark(bone->children);
            Mark(bone, false);
        }
    }
    void Constrain(const std::vector<spine::Bone*>& bones, int32_t kind, const void* constraint) {
        for (const spine::Bone* bone : bones) OrderBone(bone);
        items.push_back({kind, constraint});
        for (const spine::Bone* bone : bones) Unmark(bone->children);
        for (const spine::Bone* bone : bones) Mark(bone, true);
    }
    void OrderSkin(const spine::Skin* skin, int32_t slotIndex, const spine::Bone* slotBone) {
        if (skin == nullptr) return;
        for (auto entry = skin->entries.rbegin(); entry != skin->entries.rend(); ++entry)
            if (entry->slotIndex == slotIndex) OrderPath(entry->attachment, slotBone);
    }
    void OrderPath(const spine::Attachment* attachment, const spine::Bone* slotBone) {
        if (attachment == nullptr || attachment->kind != spine::ATTACHMENT_PATH) return;
        const std::vector<int32_t>& weights = static_cast<const spine::PathAttachment*>(attachment)->bones;
        if (weights.empty()) {
            OrderBone(slotBone);
            return;
        }
        for (size_t i = 0; i < weights.size();) {
            const int32_t n = weights[i++];
            for (int32_t k = 0; k < n && i < weights.size(); ++k, ++i)
                if (weights[i] >= 0 && size_t(weights[i]) < skeleton_->bones.size())
                    OrderBone(&skeleton_->bones[size_t(weights[i])]);
            if (n < 0) break;
        }
    }

    const spine::Skeleton* skeleton_;
    std::vector<bool> marked_;
};

void ExpectTheStepByStepOrder(const spine::Skeleton* skeleton, const std::string& what) {
    const StepByStepOrder expected(skeleton);
    std::vector<StepByStepOrder::Item> made;
    for (const spine::UpdateItem& item : skeleton->updateOrder) made.push_back({item.kind, item.object});
    EXPECT_EQ(made, expected.items) << what;
    EXPECT_EQ(std::vector<const spine::IkConstraint*>(skeleton->ikOrder.begin(), skeleton->ikOrder.end()),
              expected.ikOrder)
        << what;
}

// A small generator of its own, so that every run makes the same skeletons.
class Draws {
public:
    explicit Draws(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    int32_t Below(int32_t bound) {
        state_ = state_ * 1664525u + 1013904223u;
        return int32_t((state_ >> 8) % uint32_t(bound));
    }

private:
    uint32_t state_;
};

// Bones under random parents; IK, transform and path constraints over random bones; skins whose
// entries include path attachments, with and without weights (some naming bones the skeleton
// lacks, some with a negative count), on random slots; setup attachments that are paths.
void BuildGeneratedSkeleton(BuiltData& built, uint32_t seed) {
    Draws draw(seed);
    spine::SkeletonData* data = built.data;
    const int32_t boneCount = 1 + draw.Below(14);
    for (int32_t i = 0; i < boneCount; ++i) {
        const std::string parent = "b" + std::to_string(draw.Below(i > 0 ? i : 1));
        built.Bone(("b" + std::to_string(i)).c_str(), i > 0 ? parent.c_str() : nullptr);
    }
    auto bone = [&] { return data->bones[size_t(draw.Below(boneCount))]; };
    const int32_t slotCount = 1 + draw.Below(3);
    for (int32_t i = 0; i < slotCount; ++i) built.Slot(("s" + std::to_string(i)).c_str(), bone()->name.c_str());
    for (int32_t i = draw.Below(5); i > 0; --i) {
        spine::IkConstraintData* ik = spine::IkConstraintData_Create(("ik" + std::to_string(i)).c_str());
        for (int32_t k = draw.Below(3); k > 0; --k) ik->bones.push_back(bone());
        if (draw.Below(4) > 0) ik->target = bone();
        data->ikConstraints.push_back(ik);
    }
    for (int32_t i = draw.Below(4); i > 0; --i) {
        spine::TransformConstraintData* transform = spine::TransformConstraintData_Create("t");
        for (int32_t k = draw.Below(4); k > 0; --k) transform->bones.push_back(bone());
        if (draw.Below(4) > 0) transform->target = bone();
        data->transformConstraints.push_back(transform);
    }
    for (int32_t i = draw.Below(4); i > 0; --i) {
        spine::PathConstraintData* path = spine::PathConstraintData_Create("p");
        for (int32_t k = draw.Below(4); k > 0; --k) path->bones.push_back(bone());
        if (draw.Below(5) > 0) path->target = data->slots[size_t(draw.Below(slotCount))];
        data->pathConstraints.push_back(path);
    }
    for (const char* skinName : {"default", "red", "blue"}) {
        if (skinName != std::string("default") && draw.Below(2) == 0) continue;
        spine::Skin* skin = spine::Skin_Create(skinName);
        data->skins.push_back(skin);
        if (skinName == std::string("default")) data->defaultSkin = skin;
        for (int32_t i = draw.Below(6); i > 0; --i) {
            const std::string name = "a" + std::to_string(draw.Below(3));
            const int32_t slot = draw.Below(slotCount + 1) - (draw.Below(6) == 0 ? 1 : 0);
            if (draw.Below(5) == 0) {
                spine::Skin_AddAttachment(skin, slot, name.c_str(), spine::BoundingBoxAttachment_Create(name.c_str()));
                continue;
            }
            spine::PathAttachment* path = spine::PathAttachment_Create(name.c_str());
            for (int32_t group = draw.Below(3); group > 0; --group) {
                const int32_t count = draw.Below(8) == 0 ? -1 : draw.Below(3);
                path->bones.push_back(count);
                for (int32_t k = 0; k < count; ++k) path->bones.push_back(draw.Below(boneCount + 1));
            }
            spine::Skin_AddAttachment(skin, slot, name.c_str(), path);
        }
    }
    for (spine::SlotData* slot : data->slots)
        if (draw.Below(2) == 0) spine::SlotData_SetAttachmentName(slot, ("a" + std::to_string(draw.Below(3))).c_str());
}

TEST(SpineUpdateOrder, GeneratedSkeletonsFollowTheRulesStepByStep) {
    for (uint32_t seed = 0; seed < 400; ++seed) {
        BuiltData built;
        BuildGeneratedSkeleton(built, seed);
        SkeletonOf skeleton(built.data);
        ASSERT_NE(skeleton.skeleton, nullptr) << "seed " << seed;
        ExpectTheStepByStepOrder(skeleton.skeleton, "seed " + std::to_string(seed));
    }
}

TEST(SpineUpdateOrder, HostileShapesFollowTheRulesStepByStep) {
    for (const skeleton_hostile::Pattern& pattern : skeleton_hostile::kPatterns) {
        const skeleton_hostile::Text text = pattern.make(120);
        SkeletonTextRead read(text.json, text.atlas);
        ASSERT_NE(read.data, nullptr) << pattern.name << ": " << read.Error();
        SkeletonOf skeleton(read.data);
        ASSERT_NE(skeleton.skeleton, nullptr) << pattern.name;
        ExpectTheStepByStepOrder(skeleton.skeleton, pattern.name);
    }
}

// Shapes whose pose takes a known number of steps, one count just within the bound of 1,048,576
// steps and the next just past it.
struct BoundCase {
    const char* what;
    skeleton_hostile::Text (*make)(int32_t n);
    int32_t count;
    bool made;
};

void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.what << " " << c.count;
}

class SpinePoseBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(SpinePoseBound, ASkeletonWhosePosePassesTheBoundIsRefused) {
    const BoundCase& c = GetParam();
    SkeletonTextRead read(c.make(c.count).json);
    ASSERT_NE(read.data, nullptr) << read.Error();
    read.console.debug.text.clear();
    SkeletonOf skeleton(read.data);
    if (c.made) {
        EXPECT_NE(skeleton.skeleton, nullptr);
        EXPECT_EQ(read.console.debug.text, "");
    } else {
        EXPECT_EQ(skeleton.skeleton, nullptr);
        EXPECT_EQ(read.console.debug.text, "Spine Error:Skeleton too large to pose\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SpinePoseBound,
                         ::testing::Values(
                             // n IK constraints over a chain of n bones: n * n bone items and n IK items of two steps,
                             // n * n + 2 n steps: 1,048,575 for 1,023 bones, 1,050,624 for 1,024.
                             BoundCase{"IK chain", skeleton_hostile::IkChain, 1023, true},
                             BoundCase{"IK chain", skeleton_hostile::IkChain, 1024, false},
                             // A chain of n bones that do not inherit scale: bone i walks its i ancestors, n (n + 1) /
                             // 2 steps: 1,047,628 for 1,447 bones, 1,049,076 for 1,448.
                             BoundCase{"chain without scale", skeleton_hostile::InheritChain, 1447, true},
                             BoundCase{"chain without scale", skeleton_hostile::InheritChain, 1448, false},
                             // n path constraints of one bone over a path of 16 n values and 8 n / 3 lengths, and the
                             // bone: 1 + n (2 + 16 n + 8 n / 3) steps: 1,040,053 for 236, 1,048,963 for 237.
                             BoundCase{"paths", skeleton_hostile::PathVertices, 236, true},
                             BoundCase{"paths", skeleton_hostile::PathVertices, 237, false}));

} // namespace
