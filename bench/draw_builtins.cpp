// draw_sprite_ext from compiled draw events, one iteration per frame on the recording device:
// 3,000 instances each draw their sprite scaled, turned and blended, either through the call
// table (argument values made and the built-in called by its resolved id, as compiled code does
// for built-ins without a fast entry), through the fast entry Direct_draw_sprite_ext or through
// Direct_draw_sprite_ext_real, which takes the call's numbers. The device's record is emptied
// between frames outside the measured time. Times are per frame.
#include "app/Main_Startup.h"
#include "builtins/Builtin_Direct_Draw.h"
#include "builtins/Builtin_Families.h"
#include "core/Function_Table.h"
#include "core/vm/VM_Call.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "gfx/device/recording/Recording_Device.h"
#include "resources/Sprite_Main.h"
#include "world/Instance_Class.h"

#include "Bench_Main.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kInstances = 3000;

struct Scene {
    gfx::RecordingDevice* device = nullptr;
    int32_t sprite = -1;
    int32_t drawSpriteExt = -1; // function id
    std::vector<TPageEntry> entries;
    std::vector<std::unique_ptr<CInstance>> instances;
};

Scene* StartScene() {
    static Scene* scene = [] {
        auto* s = new Scene;
        g_Display = SDisplayState{};
        if (!GR_D3D_Init(nullptr, 1280, 720, 0, true)) return s;
        s->device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        InitVTLFunctions(BuiltinContext{});
        Function_Find("draw_sprite_ext", &s->drawSpriteExt);
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
        const int32_t page =
            GR_Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
        s->entries.resize(4);
        for (int16_t i = 0; i < 4; ++i)
            s->entries[size_t(i)] = TPageEntry{int16_t(i * 16), 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)};
        s->sprite = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Data(s->sprite);
        sprite->width = sprite->height = 16;
        sprite->origin_x = sprite->origin_y = 8;
        sprite->frame_count = 4;
        for (TPageEntry& e : s->entries) sprite->page_entries.push_back(&e);
        sprite->bounding_radius = sprite->ComputeBoundingRadius();
        for (int i = 0; i < kInstances; ++i) {
            auto instance =
                std::make_unique<CInstance>(float((i * 37) % 1280), float((i * 91) % 720), 100001 + i, -1, false);
            instance->sprite_index = s->sprite;
            instance->image_index = float(i % 4);
            instance->image_angle = float(i % 360);
            s->instances.push_back(std::move(instance));
        }
        return s;
    }();
    return scene;
}

void BeginFrame() {
    GR_BeginFrame();
    g_GRTransform.viewBounds[0] = g_GRTransform.viewBounds[1] = 0;
    g_GRTransform.viewBounds[2] = 1280;
    g_GRTransform.viewBounds[3] = 720;
    g_GRTransform.viewChanged = false;
}

void EndFrame(benchmark::State& state, gfx::RecordingDevice* device) {
    GR_EndFrame(false);
    state.PauseTiming();
    device->ClearRecord();
    state.ResumeTiming();
}

// The draw event through the call table: nine argument values, then the call by id.
void DrawEventCallTable(CInstance* self, int32_t function, int32_t sprite) {
    RValue args[9] = {make_real(sprite), make_real(-1),   make_real(self->x),           make_real(self->y),
                      make_real(1.5),    make_real(0.75), make_real(self->image_angle), make_real(0x80FFFF),
                      make_real(0.8)};
    RValue* pointers[9];
    for (int i = 0; i < 9; ++i) pointers[i] = &args[i];
    RValue result = make_undefined();
    VM_CallBuiltin(self, nullptr, result, 9, function, pointers);
    RValue_Free(result);
}

// The same draw event through the fast entry.
void DrawEventFastEntry(CInstance* self, int32_t sprite) {
    Direct_draw_sprite_ext(self, sprite, -1, self->x, self->y, 1.5f, 0.75f, self->image_angle, 0x80FFFF, 0.8f);
}

// Frames of the draw event run by `draw` for every instance; `needsCallTable`: the event needs
// draw_sprite_ext's call-table id.
template <typename Draw>
void DrawEvents(benchmark::State& state, bool needsCallTable, Draw&& draw) {
    Scene* scene = StartScene();
    if (scene->device == nullptr || (needsCallTable && scene->drawSpriteExt < 0)) {
        state.SkipWithError("no recording device or no draw_sprite_ext");
        return;
    }
    for (auto _ : state) {
        BeginFrame();
        for (const auto& instance : scene->instances) draw(*scene, instance.get());
        EndFrame(state, scene->device);
    }
    state.counters["sprites/frame"] = kInstances;
}

void BM_DrawSpriteExtCallTable(benchmark::State& state) {
    DrawEvents(state, true, [](const Scene& scene, CInstance* self) {
        DrawEventCallTable(self, scene.drawSpriteExt, scene.sprite);
    });
}
BENCHMARK(BM_DrawSpriteExtCallTable)->Unit(benchmark::kMicrosecond);

void BM_DrawSpriteExtFastEntry(benchmark::State& state) {
    DrawEvents(state, false, [](const Scene& scene, CInstance* self) { DrawEventFastEntry(self, scene.sprite); });
}
BENCHMARK(BM_DrawSpriteExtFastEntry)->Unit(benchmark::kMicrosecond);

// The same draw event through the fast entry that takes the call's numbers and reads them as the
// built-in does (the game's bullets draw through it), after the check that the table still holds
// the runner's draw_sprite_ext.
void BM_DrawSpriteExtNumberEntry(benchmark::State& state) {
    DrawEvents(state, true, [](const Scene& scene, CInstance* self) {
        if (!Direct_draw_sprite_ext_Serves(scene.drawSpriteExt)) return;
        Direct_draw_sprite_ext_real(self, scene.sprite, -1, self->x, self->y, 1.5, 0.75, self->image_angle, 0x80FFFF,
                                    0.8);
    });
}
BENCHMARK(BM_DrawSpriteExtNumberEntry)->Unit(benchmark::kMicrosecond);

} // namespace

// The program runs with the heap settings start-up sets: without them glibc hands the large
// blocks the recording device keeps per draw back to the kernel every frame.
const BenchProgram kDrawBuiltinsBench({.setUp = [] {
    Main_SetUpHeap();
    return true;
}});
