// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_skeleton_json && mkdir -p
// build/fuzz/corpus_skeleton_json && build/fuzz/fuzz/fuzz_skeleton_json -max_total_time=600
// build/fuzz/corpus_skeleton_json fuzz/corpus/skeleton_json
//
// Feeds arbitrary bytes to the skeleton JSON reader as the text of a skeleton, read against a
// fixed atlas (every region of the test fixture, pages on textures that only count); what the
// read reserved must stay within the reader's bound whether it succeeds or not. Every finder of
// a skeleton that reads answers, for every name it holds, what a walk in order would. A skeleton
// that reads is made posable and put through everything that walks its arrays: every skin is set,
// every animation is applied at several times (looped and not, mixed) through an animation state
// with its events, the world transform is computed with the constraints, every region's and
// mesh's world vertices are computed and their triangles followed, and the bounds are updated
// and hit-tested.
#include "Fuzz_Quiet.h"

#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Skeleton_Sprite.h"
#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_AnimationState.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Bounds.h"
#include "skeleton/Spine_Platform.h"
#include "skeleton/Spine_Skeleton.h"
#include "skeleton/Spine_SkeletonData.h"
#include "skeleton/Spine_SkeletonJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kSkeletonJsonFuzz_Atlas[] =
    "hero.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: true\n  xy: 0, 0\n  size: 40, 20\n  orig: 40, 20\n  offset: 0, 0\n  index: -1\n"
    "head\n  rotate: false\n  xy: 24, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "arm\n  rotate: false\n  xy: 0, 40\n  size: 20, 8\n  orig: 22, 10\n  offset: 1, 1\n  index: -1\n"
    "cape\n  rotate: false\n  xy: 24, 16\n  size: 30, 10\n  orig: 30, 10\n  offset: 0, 0\n  index: -1\n\n"
    "hero2.png\nsize: 32,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "head-red\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n"
    "cape-red\n  rotate: false\n  xy: 0, 16\n  size: 16, 8\n  orig: 16, 8\n  offset: 0, 0\n  index: -1\n";

int32_t g_nextTexture = 1;
void SkeletonJsonFuzz_CreateTexture(spine::AtlasPageEntry* page, const char*) {
    page->textureId = g_nextTexture++;
}
void SkeletonJsonFuzz_FreeTexture(spine::AtlasPageEntry*) {}

// Everything a drawing of the skeleton reads: world vertices and the triangles into them.
void SkeletonJsonFuzz_Walk(const spine::Skeleton* skeleton) {
    std::vector<float> world;
    for (const spine::Slot* slot : skeleton->drawOrder) {
        const spine::Attachment* attachment = slot->attachment;
        if (attachment == nullptr) continue;
        if (attachment->kind == spine::ATTACHMENT_REGION) {
            float corners[8];
            spine::RegionAttachment_ComputeWorldVertices(static_cast<const spine::RegionAttachment*>(attachment),
                                                         slot->bone, corners);
            continue;
        }
        const auto* vertices = static_cast<const spine::VertexAttachment*>(attachment);
        world.assign(size_t(vertices->worldLength > 0 ? vertices->worldLength : 0) + 2, 0.0f);
        spine::VertexAttachment_ComputeAllWorldVertices(vertices, slot, world.data());
        if (attachment->kind == spine::ATTACHMENT_MESH) {
            const auto* mesh = static_cast<const spine::MeshAttachment*>(attachment);
            float sum = 0;
            for (uint16_t index : mesh->triangles) {
                const size_t at = size_t(index) * 2;
                if (at + 1 < size_t(mesh->worldLength) && at + 1 < mesh->uvs.size()) sum += world[at] + mesh->uvs[at];
            }
            (void)sum;
        }
    }
}

// The first record named `name` in array order.
template <typename T>
const T* SkeletonJsonFuzz_ScanFor(const std::vector<T*>& records, const std::string& name) {
    for (const T* record : records)
        if (record->name == name.c_str()) return record;
    return nullptr;
}

// Every finder answers what a walk in order would, for every name the data holds (and one more).
void SkeletonJsonFuzz_CheckFinders(const spine::SkeletonData* data) {
    auto check = [](bool same) {
        if (!same) std::abort();
    };
    for (const spine::BoneData* bone : data->bones) {
        check(spine::SkeletonData_FindBone(data, bone->name.c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->bones, bone->name));
        check(spine::SkeletonData_FindBone(data, (bone->name + "~").c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->bones, bone->name + "~"));
    }
    for (const spine::SlotData* slot : data->slots)
        check(spine::SkeletonData_FindSlot(data, slot->name.c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->slots, slot->name));
    for (const spine::EventData* event : data->events)
        check(spine::SkeletonData_FindEvent(data, event->name.c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->events, event->name));
    for (const spine::Animation* animation : data->animations)
        check(spine::SkeletonData_FindAnimation(data, animation->name.c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->animations, animation->name));
    for (const spine::IkConstraintData* ik : data->ikConstraints)
        check(spine::SkeletonData_FindIkConstraint(data, ik->name.c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->ikConstraints, ik->name));
    for (const spine::TransformConstraintData* transform : data->transformConstraints)
        check(spine::SkeletonData_FindTransformConstraint(data, transform->name.c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->transformConstraints, transform->name));
    for (const spine::PathConstraintData* path : data->pathConstraints)
        check(spine::SkeletonData_FindPathConstraint(data, path->name.c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->pathConstraints, path->name));
    for (const spine::Skin* skin : data->skins) {
        check(spine::SkeletonData_FindSkin(data, skin->name.c_str()) ==
              SkeletonJsonFuzz_ScanFor(data->skins, skin->name));
        for (const spine::SkinEntry& entry : skin->entries) {
            // The newest entry of the slot and name, and the skins that have one, in data order.
            const spine::Attachment* newest = nullptr;
            for (auto other = skin->entries.rbegin(); newest == nullptr && other != skin->entries.rend(); ++other)
                if (other->slotIndex == entry.slotIndex && other->name == entry.name) newest = other->attachment;
            check(spine::Skin_GetAttachment(skin, entry.slotIndex, entry.name.c_str()) == newest);
            std::vector<int32_t> having;
            for (size_t at = 0; at < data->skins.size(); ++at)
                for (const spine::SkinEntry& other : data->skins[at]->entries)
                    if (other.slotIndex == entry.slotIndex && other.name == entry.name) {
                        having.push_back(int32_t(at));
                        break;
                    }
            check(spine::SkeletonData_SkinsWithEntry(data, entry.slotIndex, entry.name.c_str()) == having);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        spine::SpinePlatform_SetTextureHooks({SkeletonJsonFuzz_CreateTexture, SkeletonJsonFuzz_FreeTexture});
        return true;
    }();
    (void)ready;
    // Readers report to the debug console; a run keeps it quiet.
    Fuzz_QuietConsoles();
    auto asset = std::make_shared<SkeletonAsset>();
    asset->atlas = spine::Atlas_Create(kSkeletonJsonFuzz_Atlas, sizeof kSkeletonJsonFuzz_Atlas - 1, "", 0);
    asset->json = spine::SkeletonJson_Create(asset->atlas);
    // An exact-size copy, so that any read past the input is a read past the allocation.
    std::vector<char> text(data, data + size);
    asset->data = spine::SkeletonJson_ReadSkeletonData(asset->json, text.data(), text.size());
    // Whatever the text, a read stays within what one read may reserve.
    if (asset->json->reserved > spine::kSkeletonJsonMaxReserve) std::abort();
    if (asset->data == nullptr) return 0;
    SkeletonJsonFuzz_CheckFinders(asset->data);

    spine::Bone_SetYDown((size & 1) != 0);
    CSkeletonInstance instance(asset);
    if (instance.skeleton == nullptr) return 0;
    const spine::SkeletonData* skeletonData = asset->data;
    for (const spine::Skin* skin : skeletonData->skins) {
        instance.SetSkin(skin->name.c_str());
        SkeletonJsonFuzz_Walk(instance.skeleton);
    }
    instance.SetSkin(nullptr);
    int32_t track = 0;
    for (const spine::Animation* animation : skeletonData->animations) {
        instance.SetAnimation(animation->name.c_str(), track % 3);
        if (track > 0 && !skeletonData->animations.empty())
            instance.SetMix(skeletonData->animations[0]->name.c_str(), animation->name.c_str(), 0.2f);
        for (int32_t frame : {0, 1, 7, 29, 3, -5, 100000}) {
            instance.Update(SkeletonPose{frame, 10, 20, frame % 2 ? -1.0f : 1.5f, 1, float(frame)}, nullptr);
            SkeletonJsonFuzz_Walk(instance.skeleton);
        }
        spine::EventList events;
        for (float time : {-1.0f, 0.0f, 0.5f, 1e9f}) {
            spine::Animation_Apply(animation, instance.skeleton, time - 0.25f, time, track % 2 == 0, &events);
            spine::Animation_Mix(animation, instance.skeleton, time, time * 0.5f, true, &events, 0.5f);
        }
        spine::Skeleton_UpdateWorldTransform(instance.skeleton);
        ++track;
    }
    spine::SkeletonBounds_Update(instance.bounds, instance.skeleton, true);
    (void)spine::SkeletonBounds_ContainsPoint(instance.bounds, 12, 22);
    (void)spine::SkeletonBounds_IntersectsSegment(instance.bounds, -100, -100, 100, 100);
    Sprite_Rect box;
    (void)instance.GetBBox(&box, SkeletonPose{2, 5, 5, 1, 1, 0});
    (void)instance.CollideEllipse(SkeletonPose{2, 5, 5, 1, 1, 0}, Sprite_Rect{-20, -20, 20, 20});
    std::unique_ptr<CSkeletonInstance> copy(CSkeletonInstance::Clone(&instance));
    spine::Bone_SetYDown(false);
    return 0;
}
