// Skeletons posed and drawn on the recording device: a 30-bone skeleton (a root, three chains of
// nine bones and two IK targets) with two two-bone IK constraints, four weighted meshes of 16
// vertices and eight regions, animated by an animation that turns every chain bone on Bezier
// curves, moves the root and deforms a mesh. One iteration poses one skeleton at its next frame
// (animation state, constraints, bounds) and queues it in the vertex batch.
//
// Then the hostile texts of tests/skeleton/Skeleton_HostileTexts.h at their full counts (skeleton
// JSON and atlas texts of at most 1 MiB each, each built to make one name lookup of the readers,
// or one step of making or posing a skeleton, meet as many records as it can), timed through the
// readers and the runtime. The counters give the text sizes and the update order's length (0 for
// a skeleton refused).
//
//     build/release/bench/bench_skeleton
// prints the microseconds per skeleton and, as a counter, how many skeletons fit in a quarter of
// a 60 Hz frame (4.17 ms).
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/device/recording/Recording_Device.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Skeleton_Sprite.h"
#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Atlas.h"
#include "skeleton/Spine_Json.h"
#include "skeleton/Spine_Platform.h"
#include "skeleton/Spine_Skeleton.h"
#include "skeleton/Spine_SkeletonJson.h"

#include "skeleton/Skeleton_HostileTexts.h"

#include "Bench_Main.h"
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kSkeletonBench_Atlas[] =
    "page.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "m\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "r\n  rotate: true\n  xy: 32, 0\n  size: 16, 8\n  orig: 16, 8\n  offset: 0, 0\n  index: -1\n";

std::string SkeletonBench_Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A 4 x 4 grid mesh whose vertices are weighted half to `bone` and half to `next`.
std::string SkeletonBench_Mesh(int bone, int next) {
    std::string uvs, vertices, triangles;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            uvs += (uvs.empty() ? "" : ",") + SkeletonBench_Number(x / 3.0) + "," + SkeletonBench_Number(y / 3.0);
            const std::string px = SkeletonBench_Number(x * 10.0), py = SkeletonBench_Number(y * 5.0 - 7.5);
            vertices += (vertices.empty() ? "" : ",") + std::string("2,") + std::to_string(bone) + "," + px + "," + py +
                        ",0.5," + std::to_string(next) + "," + px + "," + py + ",0.5";
        }
    }
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int a = y * 4 + x, b = a + 1, c = a + 4, d = a + 5;
            triangles += (triangles.empty() ? "" : ",") + std::to_string(a) + "," + std::to_string(b) + "," +
                         std::to_string(c) + "," + std::to_string(b) + "," + std::to_string(d) + "," +
                         std::to_string(c);
        }
    }
    return R"({"type": "mesh", "path": "m", "uvs": [)" + uvs + R"(], "triangles": [)" + triangles +
           R"(], "vertices": [)" + vertices + R"(], "hull": 12})";
}

std::string SkeletonBench_Json() {
    std::string bones = R"({"name": "root"})";
    int index = 1;
    auto name = [](int chain, int i) { return "c" + std::to_string(chain) + "_" + std::to_string(i); };
    for (int chain = 0; chain < 3; ++chain) {
        for (int i = 0; i < 9; ++i, ++index) {
            const std::string parent = i == 0 ? "root" : name(chain, i - 1);
            bones += R"(, {"name": ")" + name(chain, i) + R"(", "parent": ")" + parent + R"(", "length": 10, "x": )" +
                     (i == 0 ? "0" : "10") + R"(, "rotation": )" + std::to_string(i == 0 ? chain * 120 : 8) + "}";
        }
    }
    bones +=
        R"(, {"name": "t0", "parent": "root", "x": 60, "y": 20}, {"name": "t1", "parent": "root", "x": -40, "y": 50})";
    std::string slots, skin, rotate;
    const int meshBones[4][2] = {{3, 4}, {12, 13}, {21, 22}, {24, 25}};
    for (int m = 0; m < 4; ++m) {
        const std::string slot = "mesh" + std::to_string(m);
        slots += (slots.empty() ? "" : ",") + std::string(R"({"name": ")") + slot +
                 R"(", "bone": "root", "attachment": "m"})";
        skin += (skin.empty() ? "" : ",") + std::string("\"") + slot + R"(": {"m": )" +
                SkeletonBench_Mesh(meshBones[m][0], meshBones[m][1]) + "}";
    }
    for (int r = 0; r < 8; ++r) {
        const std::string slot = "region" + std::to_string(r);
        slots += R"(, {"name": ")" + slot + R"(", "bone": ")" + name(r % 3, r) + R"(", "attachment": "r"})";
        skin += R"(, ")" + slot + R"(": {"r": {"width": 16, "height": 8, "rotation": 15}})";
    }
    for (int chain = 0; chain < 3; ++chain) {
        for (int i = 0; i < 9; ++i) {
            rotate +=
                (rotate.empty() ? "" : ",") + std::string("\"") + name(chain, i) +
                R"(": {"rotate": [{"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]}, {"time": 0.5, "angle": )" +
                std::to_string(10 + i) + R"(, "curve": [0.3, 0.1, 0.6, 0.9]}, {"time": 1, "angle": 0}]})";
        }
    }
    rotate += R"(, "root": {"translate": [{"time": 0}, {"time": 1, "x": 20, "y": 5}]})";
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "ik": [{"name": "a", "bones": ["c0_7", "c0_8"], "target": "t0"},)"
           R"( {"name": "b", "bones": ["c1_7", "c1_8"], "target": "t1", "bendPositive": false}],)"
           R"( "skins": {"default": {)" +
           skin + R"(}}, "animations": {"move": {"bones": {)" + rotate +
           R"(}, "deform": {"default": {"mesh0": {"m": [{"time": 0}, {"time": 0.5, "vertices": [2, 2, 2, 2, 2, 2]}, {"time": 1}]}}}}}})";
}

void SkeletonBench_CreateTexture(spine::AtlasPageEntry* page, const char*) {
    page->textureId = -1;
}
void SkeletonBench_FreeTexture(spine::AtlasPageEntry*) {}

void BM_SkeletonPoseAndDraw(benchmark::State& state) {
    spine::SpinePlatform_SetTextureHooks({SkeletonBench_CreateTexture, SkeletonBench_FreeTexture});
    g_Display = SDisplayState{};
    if (!GR_D3D_Init(nullptr, 640, 480, 0, true)) {
        state.SkipWithError("no recording device");
        return;
    }
    auto* device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
    auto asset = std::make_shared<SkeletonAsset>();
    asset->atlas = spine::Atlas_Create(kSkeletonBench_Atlas, sizeof kSkeletonBench_Atlas - 1, "", 0);
    asset->json = spine::SkeletonJson_Create(asset->atlas);
    const std::string json = SkeletonBench_Json();
    asset->data = spine::SkeletonJson_ReadSkeletonData(asset->json, json.data(), json.size());
    if (asset->data == nullptr || asset->data->bones.size() != 30) {
        state.SkipWithError(asset->json->error ? asset->json->error->c_str() : "the skeleton has not 30 bones");
        return;
    }
    CSkeletonInstance instance(asset);
    spine::Bone_SetYDown(true);
    int32_t frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        instance.Update(SkeletonPose{++frame, 320, 240, 1, 1, 0}, nullptr);
        CSkeletonSprite::DrawSkeleton(instance.skeleton, 0xFFFFFF, 1.0f);
        if ((frame & 255) == 0) {
            GR_Batch_Flush();
            device->ClearRecord();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    GR_Batch_Flush();
    device->ClearRecord();
    // Skeletons posed and drawn in 1/240 s of wall time.
    if (seconds > 0) state.counters["skeletons_per_quarter_frame"] = double(state.iterations()) / (seconds * 240.0);
    state.counters["bones"] = double(asset->data->bones.size());
    state.counters["ik"] = double(asset->data->ikConstraints.size());
}
BENCHMARK(BM_SkeletonPoseAndDraw)->Unit(benchmark::kMicrosecond);

// --- hostile texts ------------------------------------------------------------------------------

struct HostileDataDeleter {
    void operator()(spine::SkeletonData* data) const { spine::SkeletonData_Dispose(data); }
};
using HostileData = std::unique_ptr<spine::SkeletonData, HostileDataDeleter>;

void BM_Hostile(benchmark::State& state, const skeleton_hostile::Pattern* pattern, int32_t count) {
    spine::SpinePlatform_SetTextureHooks({SkeletonBench_CreateTexture, SkeletonBench_FreeTexture});
    const skeleton_hostile::Text text = pattern->make(count);
    state.counters["json_bytes"] = double(text.json.size());
    state.counters["atlas_bytes"] = double(text.atlas.size());
    if (text.json.size() > (size_t(1) << 20) || text.atlas.size() > (size_t(1) << 20)) {
        state.SkipWithError(
            ("a text passes 1 MiB: " + std::to_string(text.json.size()) + " + " + std::to_string(text.atlas.size()))
                .c_str());
        return;
    }
    spine::Atlas* atlas = spine::Atlas_Create(text.atlas.data(), text.atlas.size(), "", 0);
    spine::SkeletonJson* json = spine::SkeletonJson_Create(atlas);
    HostileData data;
    std::string error;
    auto read = [&] {
        data.reset(spine::SkeletonJson_ReadSkeletonData(json, text.json.data(), text.json.size()));
        if (data == nullptr) error = json->error ? *json->error : "no data";
    };
    if (pattern->stage == skeleton_hostile::STAGE_READ) {
        for (auto _ : state) read();
    } else {
        read();
        spine::Skeleton* skeleton = nullptr;
        if (pattern->stage == skeleton_hostile::STAGE_CREATE) {
            for (auto _ : state) {
                spine::Skeleton_Dispose(skeleton);
                skeleton = data != nullptr ? spine::Skeleton_Create(data.get()) : nullptr;
            }
            // What one pose of the skeleton made takes.
            if (skeleton != nullptr) {
                const auto start = std::chrono::steady_clock::now();
                spine::Skeleton_UpdateWorldTransform(skeleton);
                state.counters["pose_ms"] =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
        } else {
            // A skeleton refused is not posed.
            const auto start = std::chrono::steady_clock::now();
            skeleton = data != nullptr ? spine::Skeleton_Create(data.get()) : nullptr;
            state.counters["create_ms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const spine::Animation* animation =
                skeleton == nullptr || data->animations.empty() ? nullptr : data->animations[0];
            spine::EventList events;
            for (auto _ : state) {
                if (skeleton == nullptr) continue;
                if (animation != nullptr) spine::Animation_Apply(animation, skeleton, 0, 0, false, &events);
                spine::Skeleton_UpdateWorldTransform(skeleton);
            }
        }
        // A skeleton refused by Skeleton_Create counts as made of no items.
        state.counters["update_items"] = skeleton != nullptr ? double(skeleton->updateOrder.size()) : 0.0;
        spine::Skeleton_Dispose(skeleton);
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    data.reset();
    spine::SkeletonJson_Dispose(json);
    spine::Atlas_Dispose(atlas);
}

// skeleton_attachment_set of an attachment no skin holds, on a skeleton of 1 MiB of skins: the
// instance looks the slot and name up in every skin.
void BM_ScriptAttachmentSetAmongSkins(benchmark::State& state) {
    spine::SpinePlatform_SetTextureHooks({SkeletonBench_CreateTexture, SkeletonBench_FreeTexture});
    const std::string json = R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{)" +
                             skeleton_hostile::Repeat(R"("k#":{"s":{}})", 58000) + "}}";
    const std::string atlasText = skeleton_hostile::OneRegionAtlas();
    auto asset = std::make_shared<SkeletonAsset>();
    asset->atlas = spine::Atlas_Create(atlasText.data(), atlasText.size(), "", 0);
    asset->json = spine::SkeletonJson_Create(asset->atlas);
    asset->data = spine::SkeletonJson_ReadSkeletonData(asset->json, json.data(), json.size());
    if (asset->data == nullptr) {
        state.SkipWithError("the skeleton does not read");
        return;
    }
    CSkeletonInstance instance(asset);
    for (auto _ : state) instance.SetAttachment("s", "x", false);
    state.counters["json_bytes"] = double(json.size());
    state.counters["skins"] = double(asset->data->skins.size());
}
BENCHMARK(BM_ScriptAttachmentSetAmongSkins)->Unit(benchmark::kMicrosecond);

// --- the JSON tree of 1 MiB ----------------------------------------------------------------------

// A text of about 1 MiB: `open`, then copies of `item` joined by commas, then `close`.
std::string JsonBench_Fill(const std::string& open, const std::string& item, const std::string& close) {
    const size_t count = ((size_t(1) << 20) - open.size() - close.size()) / (item.size() + 1);
    std::string text = open;
    for (size_t i = 0; i < count; ++i) text += (i > 0 ? "," : "") + item;
    return text + close;
}

// `levels` arrays each inside the one before.
std::string JsonBench_Nest(int32_t levels) {
    return std::string(size_t(levels), '[') + std::string(size_t(levels), ']');
}

struct JsonShape {
    const char* name;
    std::string (*make)();
};

const JsonShape kJsonShapes[] = {
    {"numbers", [] { return JsonBench_Fill("[", "0", "]"); }},
    {"empty_arrays", [] { return JsonBench_Fill("[", "[]", "]"); }},
    {"members", [] { return JsonBench_Fill("{", R"("":0)", "}"); }},
    {"nested", [] { return JsonBench_Fill("[", JsonBench_Nest(255), "]"); }},
    {"escapes", [] { return "\"" + JsonBench_Fill("", "\\u00e9", "") + "\""; }},
};

// Parses the text into a tree and frees it; counts the tree's heap bytes (glibc's count of the
// bytes in use, before and after the parse) and its nodes.
void BM_JsonTree(benchmark::State& state, const JsonShape* shape) {
    const std::string text = shape->make();
    size_t heap = 0, nodes = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        spine::Json* root = spine::Json_Create(text.data(), text.size());
        heap = mallinfo2().uordblks - before;
        if (root == nullptr) {
            state.SkipWithError("the text does not parse");
            return;
        }
        nodes = 0;
        std::vector<const spine::Json*> stack{root};
        while (!stack.empty()) {
            const spine::Json* node = stack.back();
            stack.pop_back();
            ++nodes;
            for (const spine::Json* child = node->child; child != nullptr; child = child->next) stack.push_back(child);
        }
        spine::Json_Dispose(root);
    }
    state.counters["text_bytes"] = double(text.size());
    state.counters["tree_bytes"] = double(heap);
    state.counters["nodes"] = double(nodes);
}

void RegisterHostile(const skeleton_hostile::Pattern& pattern, int32_t count) {
    const std::string name = std::string("BM_Hostile/") + pattern.name + "/" + std::to_string(count);
    benchmark::RegisterBenchmark(name.c_str(), BM_Hostile, &pattern, count)->Unit(benchmark::kMillisecond);
}

} // namespace

const BenchProgram kSkeletonBench({.setUp = [] {
    // The largest counts of the shapes refused at 1 MiB whose poses are still made: each pose
    // takes about kSkeletonMaxPoseSteps steps.
    const std::pair<const char*, int32_t> kLargestMade[] = {
        {"ik_chain", 1023}, {"inherit_chain", 1447}, {"path_vertices", 236}};
    for (const skeleton_hostile::Pattern& pattern : skeleton_hostile::kPatterns) {
        for (const auto& [name, count] : kLargestMade)
            if (std::string(pattern.name) == name) RegisterHostile(pattern, count);
        RegisterHostile(pattern, pattern.fullCount);
    }
    for (const JsonShape& shape : kJsonShapes)
        benchmark::RegisterBenchmark((std::string("BM_JsonTree/") + shape.name).c_str(), BM_JsonTree, &shape)
            ->Unit(benchmark::kMillisecond);
    return true;
}});
