// 3000 instances with sprites (the bullet cap) in a 640 x 480 room, and one ellipse query (a
// grazing ring of 48 x 48 pixels) against each instance, as the player's collision code asks
// every frame. Reported per instance: boxes up to date (the common frame), every box dirty
// (all bullets moved), and precise masks.
#include "resources/Sprite_Main.h"
#include "world/Collision_Instance.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kInstances = 3000;

int32_t MakeSprite(bool precise) {
    int32_t index = Sprite_AddEmpty();
    CSprite* s = Sprite_Data(index);
    s->width = s->height = 16;
    s->origin_x = s->origin_y = 8;
    s->bbox = Sprite_Rect{2, 2, 13, 13};
    s->frame_count = 1;
    s->precise = precise;
    std::vector<uint8_t> mask(256, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            mask[static_cast<size_t>(y * 16 + x)] = ((x - 8) * (x - 8) + (y - 8) * (y - 8) <= 36);
    s->masks = {mask};
    s->masks_ready = true;
    return index;
}

struct Field {
    std::vector<CInstance*> instances;

    explicit Field(bool precise) {
        Sprite_Init();
        int32_t sprite = MakeSprite(precise);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> x(0, 640), y(0, 480), angle(0, 360);
        for (int i = 0; i < kInstances; ++i) {
            auto* instance = new CInstance(x(rng), y(rng), INSTANCE_ID_FIRST + i, -1, false);
            instance->sprite_index = sprite;
            instance->mask_index = -1;
            instance->image_angle = (i % 4 == 0) ? angle(rng) : 0.0f;
            instance->bbox_dirty = 1;
            instances.push_back(instance);
        }
    }
    ~Field() {
        for (CInstance* i : instances) delete i;
        Sprite_FreeAll();
    }
};

void Run(benchmark::State& state, bool precise, bool dirty) {
    Field field(precise);
    float cx = 320, cy = 400;
    int64_t hits = 0;
    for (auto _ : state) {
        for (CInstance* i : field.instances) {
            if (dirty) i->bbox_dirty = 1;
            hits += Collision_Ellipse(i, cx - 24, cy - 24, cx + 24, cy + 24, true);
        }
        cx = cx >= 600 ? 40 : cx + 1;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kInstances);
    // A rate inverted is seconds per item; counting items in billions makes it nanoseconds
    // (the library still prints the value with an "s" suffix).
    state.counters["ns_per_instance"] = benchmark::Counter(static_cast<double>(state.iterations() * kInstances) * 1e-9,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EllipseCleanBoxes(benchmark::State& state) {
    Run(state, false, false);
}
void BM_EllipseDirtyBoxes(benchmark::State& state) {
    Run(state, false, true);
}
void BM_EllipsePreciseMasks(benchmark::State& state) {
    Run(state, true, false);
}

} // namespace

BENCHMARK(BM_EllipseCleanBoxes);
BENCHMARK(BM_EllipseDirtyBoxes);
BENCHMARK(BM_EllipsePreciseMasks);
