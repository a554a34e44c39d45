// Skeletons posed and drawn on the recording device: a 30-bone skeleton (a root, three chains of
// nine bones and two IK targets) with two two-bone IK constraints, four weighted meshes of 16
// vertices and eight regions, animated by an animation that turns every chain bone on Bezier
// curves, moves the root and deforms a mesh. One iteration poses one skeleton at its next frame
// (animation state, constraints, bounds) and queues it in the vertex batch.
//
// Then hostile texts: skeleton JSON and atlas texts of at most 1 MiB each, each built to make one
// name lookup of the readers (or of making and posing a skeleton) meet as many names as it can,
// timed through the readers and the runtime. The counters give the text sizes.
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
#include "skeleton/Spine_Host.h"
#include "skeleton/Spine_Skeleton.h"
#include "skeleton/Spine_SkeletonJson.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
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
                         std::to_string(c) + "," + std::to_string(b) + "," + std::to_string(d) + "," + std::to_string(c);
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
    bones += R"(, {"name": "t0", "parent": "root", "x": 60, "y": 20}, {"name": "t1", "parent": "root", "x": -40, "y": 50})";
    std::string slots, skin, rotate;
    const int meshBones[4][2] = {{3, 4}, {12, 13}, {21, 22}, {24, 25}};
    for (int m = 0; m < 4; ++m) {
        const std::string slot = "mesh" + std::to_string(m);
        slots += (slots.empty() ? "" : ",") + std::string(R"({"name": ")") + slot + R"(", "bone": "root", "attachment": "m"})";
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
            rotate += (rotate.empty() ? "" : ",") + std::string("\"") + name(chain, i) +
                      R"(": {"rotate": [{"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]}, {"time": 0.5, "angle": )" +
                      std::to_string(10 + i) + R"(, "curve": [0.3, 0.1, 0.6, 0.9]}, {"time": 1, "angle": 0}]})";
        }
    }
    rotate += R"(, "root": {"translate": [{"time": 0}, {"time": 1, "x": 20, "y": 5}]})";
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "ik": [{"name": "a", "bones": ["c0_7", "c0_8"], "target": "t0"},)"
           R"( {"name": "b", "bones": ["c1_7", "c1_8"], "target": "t1", "bendPositive": false}],)"
           R"( "skins": {"default": {)" + skin + R"(}}, "animations": {"move": {"bones": {)" + rotate +
           R"(}, "deform": {"default": {"mesh0": {"m": [{"time": 0}, {"time": 0.5, "vertices": [2, 2, 2, 2, 2, 2]}, {"time": 1}]}}}}}})";
}

void SkeletonBench_CreateTexture(spine::AtlasPageEntry* page, const char*) {
    page->textureId = -1;
}
void SkeletonBench_FreeTexture(spine::AtlasPageEntry*) {}

void BM_SkeletonPoseAndDraw(benchmark::State& state) {
    spine::SpineHost_SetTextureHooks({SkeletonBench_CreateTexture, SkeletonBench_FreeTexture});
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

// --- hostile texts -------------------------------------------------------------------------------

// `count` copies of `item` joined by commas; each "#" in the item becomes `first` + the copy's
// number, each "@" that number - 1.
std::string Hostile_Repeat(const std::string& item, int32_t count, int32_t first = 0) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        for (const char c : item) {
            if (c == '#') {
                text += std::to_string(first + i);
            } else if (c == '@') {
                text += std::to_string(first + i - 1);
            } else {
                text += c;
            }
        }
    }
    return text;
}

std::string Hostile_Name(const char* prefix, int32_t number) {
    return prefix + std::to_string(number);
}

struct HostileText {
    std::string json;
    std::string atlas;
};

// One page and the region "r".
const char kHostile_Atlas[] = "page.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                              "r\n:f\n:0,0\n:1,1\n:1,1\n:0,0\n:-1\n";

// Slots draw-ordered by one key that names every slot in turn.
HostileText Hostile_DrawOrder() {
    const int32_t n = 22500;
    return {R"({"bones":[{"name":"r"}],"slots":[)" + Hostile_Repeat(R"({"name":"s#","bone":"r"})", n) +
                R"(],"animations":{"a":{"drawOrder":[{"offsets":[)" + Hostile_Repeat(R"({"slot":"s#"})", n) +
                "]}]}}}",
            kHostile_Atlas};
}

// Event keys that all name the last event.
HostileText Hostile_EventKeys() {
    const int32_t n = 35000;
    const std::string last = Hostile_Name("e", n - 1);
    return {R"({"events":{)" + Hostile_Repeat(R"("e#":{})", n) + R"(},"animations":{"a":{"events":[)" +
                Hostile_Repeat(R"({"name":")" + last + R"("})", n) + "]}}}",
            kHostile_Atlas};
}

// Deform timelines that all name the first of a skin's attachments (the last a newest-first
// walk meets).
HostileText Hostile_DeformTimelines() {
    const int32_t n = 26000;
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{)" +
                Hostile_Repeat(R"("a#":{"type":"boundingbox"})", n) +
                R"(}}},"animations":{"a":{"deform":{"default":{"s":{)" + Hostile_Repeat(R"("a0":[])", n) + "}}}}}}",
            kHostile_Atlas};
}

// Region attachments that all name the last region of a large atlas.
HostileText Hostile_AtlasRegions() {
    const int32_t regions = 30000;
    std::string atlas = "page.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (int32_t i = 0; i < regions; ++i) atlas += "r" + std::to_string(i) + "\n:f\n:0,0\n:1,1\n:1,1\n:0,0\n:-1\n";
    const std::string last = Hostile_Name("r", regions - 1);
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{"default":{"s":{)" +
                Hostile_Repeat("\"" + last + "\":{}", 80000) + "}}}}",
            atlas};
}

// A chain of bones, each the child of the one before.
HostileText Hostile_BoneChain() {
    const int32_t n = 29400;
    return {R"({"bones":[{"name":"b0"},)" + Hostile_Repeat(R"({"name":"b#","parent":"b@"})", n - 1, 1) + "]}",
            kHostile_Atlas};
}

// IK constraints whose bone and target are the last bone.
HostileText Hostile_ConstraintBones() {
    const int32_t n = 14800;
    const std::string last = Hostile_Name("b", n - 1);
    return {R"({"bones":[{"name":"b0"},)" + Hostile_Repeat(R"({"name":"b#","parent":"b0"})", n - 1, 1) +
                R"(],"ik":[)" + Hostile_Repeat(R"({"bones":[")" + last + R"("],"target":")" + last + R"("})", n) +
                "]}",
            kHostile_Atlas};
}

// Bone timelines of an animation that all name the last bone.
HostileText Hostile_BoneTimelines() {
    const int32_t n = 23800;
    const std::string last = Hostile_Name("b", n - 1);
    return {R"({"bones":[{"name":"b0"},)" + Hostile_Repeat(R"({"name":"b#","parent":"b0"})", n - 1, 1) +
                R"(],"animations":{"a":{"bones":{)" + Hostile_Repeat("\"" + last + "\":{}", n) + "}}}}",
            kHostile_Atlas};
}

// Skin slots and slot timelines that all name the last slot.
HostileText Hostile_SlotNames() {
    const int32_t n = 19800;
    const std::string last = Hostile_Name("s", n - 1);
    return {R"({"bones":[{"name":"r"}],"slots":[)" + Hostile_Repeat(R"({"name":"s#","bone":"r"})", n) +
                R"(],"skins":{"default":{)" + Hostile_Repeat("\"" + last + "\":{}", n) +
                R"(}},"animations":{"a":{"slots":{)" + Hostile_Repeat("\"" + last + "\":{}", n) + "}}}}",
            kHostile_Atlas};
}

// Linked meshes whose parent is in the last of many skins.
HostileText Hostile_LinkedMeshSkins() {
    const int32_t skins = 13400;
    const std::string last = Hostile_Name("k", skins - 1);
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"skins":{)" +
                Hostile_Repeat(R"("k#":{})", skins - 1) + ",\"" + last +
                R"(":{"s":{"p":{"type":"mesh","path":"r","uvs":[],"vertices":[],"triangles":[]}}},"default":{"s":{)" +
                Hostile_Repeat(R"("m":{"type":"linkedmesh","parent":"p","skin":")" + last + R"(","path":"r"})", 13400) +
                "}}}}",
            kHostile_Atlas};
}

// Deform skins that all name the last of many skins.
HostileText Hostile_DeformSkins() {
    const int32_t n = 43700;
    const std::string last = Hostile_Name("k", n - 1);
    return {R"({"skins":{)" + Hostile_Repeat(R"("k#":{})", n) + R"(},"animations":{"a":{"deform":{)" +
                Hostile_Repeat("\"" + last + "\":{}", n) + "}}}}",
            kHostile_Atlas};
}

// IK timelines that all name the last IK constraint.
HostileText Hostile_IkTimelines() {
    const int32_t n = 24400;
    const std::string last = Hostile_Name("i", n - 1);
    return {R"({"bones":[{"name":"r"}],"ik":[)" + Hostile_Repeat(R"({"name":"i#","target":"r"})", n) +
                R"(],"animations":{"a":{"ik":{)" + Hostile_Repeat("\"" + last + "\":[]", n) + "}}}}",
            kHostile_Atlas};
}

// Slots whose setup attachment "x" only the first slot has in the default skin, whose other
// entries (all on the first slot) a lookup for another slot meets in turn.
HostileText Hostile_SetupAttachments() {
    const int32_t n = 13500;
    return {R"({"bones":[{"name":"r"}],"slots":[)" + Hostile_Repeat(R"({"name":"s#","bone":"r","attachment":"x"})", n) +
                R"(],"skins":{"default":{"s0":{"x":{"type":"boundingbox"},)" +
                Hostile_Repeat(R"("b#":{"type":"boundingbox"})", n) + "}}}}",
            kHostile_Atlas};
}

// Path constraints on one slot whose skin holds many path attachments.
HostileText Hostile_PathConstraints() {
    const int32_t n = 26200;
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"}],"path":[)" +
                Hostile_Repeat(R"({"target":"s"})", n) + R"(],"skins":{"default":{"s":{)" +
                Hostile_Repeat(R"("p#":{"type":"path"})", n) + "}}}}",
            kHostile_Atlas};
}

// IK constraints on the root whose target is the end of a chain: each constraint orders the
// chain again. `n` bones and `n` constraints.
HostileText Hostile_IkChain(int32_t n) {
    const std::string last = Hostile_Name("b", n - 1);
    return {R"({"bones":[{"name":"b0"},)" + Hostile_Repeat(R"({"name":"b#","parent":"b@"})", n - 1, 1) +
                R"(],"ik":[)" + Hostile_Repeat(R"({"bones":["b0"],"target":")" + last + R"("})", n) + "]}",
            kHostile_Atlas};
}

// A chain of bones that inherit rotation but not scale: each bone walks its ancestors.
HostileText Hostile_InheritChain() {
    const int32_t n = 18600;
    return {R"({"bones":[{"name":"b0"},)" +
                Hostile_Repeat(R"({"name":"b#","parent":"b@","inheritScale":false})", n - 1, 1) + "]}",
            kHostile_Atlas};
}

// Attachment timelines on a slot that the default skin's entries (all on another slot) do not
// serve: every frame looks the attachment up through all of them.
HostileText Hostile_AttachmentTimelines() {
    const int32_t n = 15000;
    return {R"({"bones":[{"name":"r"}],"slots":[{"name":"s0","bone":"r"},{"name":"s1","bone":"r"}],)"
            R"("skins":{"default":{"s0":{)" + Hostile_Repeat(R"("b#":{"type":"boundingbox"})", n) +
                R"(}}},"animations":{"a":{"slots":{)" + Hostile_Repeat(R"("s1":{"attachment":[{"name":"x"}]})", n) +
                "}}}}",
            kHostile_Atlas};
}

// What is timed: the read alone, making a skeleton from the read data, or posing it once.
enum HostileStage { HOSTILE_READ, HOSTILE_CREATE, HOSTILE_POSE };

struct HostileCase {
    const char* name;
    HostileText (*make)();
    HostileStage stage;
};

const HostileCase kHostileCases[] = {
    {"draw_order_slots", Hostile_DrawOrder, HOSTILE_READ},
    {"event_keys", Hostile_EventKeys, HOSTILE_READ},
    {"deform_attachments", Hostile_DeformTimelines, HOSTILE_READ},
    {"atlas_regions", Hostile_AtlasRegions, HOSTILE_READ},
    {"bone_parent_chain", Hostile_BoneChain, HOSTILE_READ},
    {"constraint_bones", Hostile_ConstraintBones, HOSTILE_READ},
    {"bone_timelines", Hostile_BoneTimelines, HOSTILE_READ},
    {"slot_names", Hostile_SlotNames, HOSTILE_READ},
    {"linked_mesh_skins", Hostile_LinkedMeshSkins, HOSTILE_READ},
    {"deform_skins", Hostile_DeformSkins, HOSTILE_READ},
    {"ik_timelines", Hostile_IkTimelines, HOSTILE_READ},
    {"setup_attachments", Hostile_SetupAttachments, HOSTILE_CREATE},
    {"path_constraints", Hostile_PathConstraints, HOSTILE_CREATE},
    {"ik_chain_1000", [] { return Hostile_IkChain(1000); }, HOSTILE_CREATE},
    {"ik_chain_2000", [] { return Hostile_IkChain(2000); }, HOSTILE_CREATE},
    {"inherit_chain", Hostile_InheritChain, HOSTILE_POSE},
    {"attachment_timelines", Hostile_AttachmentTimelines, HOSTILE_POSE},
};

struct HostileDataDeleter {
    void operator()(spine::SkeletonData* data) const { spine::SkeletonData_Dispose(data); }
};
using HostileData = std::unique_ptr<spine::SkeletonData, HostileDataDeleter>;

void BM_Hostile(benchmark::State& state, const HostileCase* hostile) {
    spine::SpineHost_SetTextureHooks({SkeletonBench_CreateTexture, SkeletonBench_FreeTexture});
    const HostileText text = hostile->make();
    state.counters["json_bytes"] = double(text.json.size());
    state.counters["atlas_bytes"] = double(text.atlas.size());
    if (text.json.size() > (size_t(1) << 20) || text.atlas.size() > (size_t(1) << 20)) {
        state.SkipWithError(("a text passes 1 MiB: " + std::to_string(text.json.size()) + " + " +
                             std::to_string(text.atlas.size()))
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
    if (hostile->stage == HOSTILE_READ) {
        for (auto _ : state) read();
    } else {
        read();
        spine::Skeleton* skeleton = nullptr;
        if (hostile->stage == HOSTILE_CREATE) {
            for (auto _ : state) {
                spine::Skeleton_Dispose(skeleton);
                skeleton = data != nullptr ? spine::Skeleton_Create(data.get()) : nullptr;
            }
        } else if (data != nullptr) {
            skeleton = spine::Skeleton_Create(data.get());
            const spine::Animation* animation = data->animations.empty() ? nullptr : data->animations[0];
            spine::EventList events;
            for (auto _ : state) {
                if (animation != nullptr) spine::Animation_Apply(animation, skeleton, 0, 0, false, &events);
                spine::Skeleton_UpdateWorldTransform(skeleton);
            }
        }
        if (skeleton != nullptr) state.counters["update_items"] = double(skeleton->updateOrder.size());
        spine::Skeleton_Dispose(skeleton);
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    data.reset();
    spine::SkeletonJson_Dispose(json);
    spine::Atlas_Dispose(atlas);
}

}  // namespace

int main(int argc, char** argv) {
    for (const HostileCase& hostile : kHostileCases)
        benchmark::RegisterBenchmark((std::string("BM_Hostile/") + hostile.name).c_str(), BM_Hostile, &hostile)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
