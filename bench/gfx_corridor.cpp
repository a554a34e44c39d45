// One frame of the stage's 3D background on the recording device: into an off-screen surface,
// clear, 3D mode on, a perspective projection, two walls of 40 texture repeats and a floor, 3D
// mode off, and the surface drawn to the screen; the d3d built-ins are called with their
// arguments as values, as game code calls them. The camera glides along the corridor as the
// stage's does. Time per frame in microseconds, and of the 3D part alone.
#include "builtins/Builtin_D3D.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/device/recording/Recording_Device.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

TRoutine Builtin(const char* name) {
    BuiltinImplList list = D3D_Builtins();
    for (size_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.rows[i].name, name) == 0) return list.rows[i].function;
    return nullptr;
}

struct Corridor {
    TRoutine start = Builtin("d3d_start"), end = Builtin("d3d_end");
    TRoutine projection = Builtin("d3d_set_projection_ext");
    TRoutine wall = Builtin("d3d_draw_wall"), floor = Builtin("d3d_draw_floor");
    int32_t surface = -1;
    int32_t texture = -1;
    float y = 0;

    void Call(TRoutine routine, std::initializer_list<double> numbers) {
        RValue args[16];
        int argc = 0;
        for (double n : numbers) args[argc++] = make_real(n);
        RValue result = make_undefined();
        routine(result, nullptr, nullptr, argc, args);
    }

    // The 3D part of the stage's Draw event: camera at (0, y, 512) heading along +y, tilted 35
    // degrees down.
    void Scene() {
        Call(start, {});
        const double radians = 35 * 3.141592653589793 / 180;
        const double look = 180 * std::cos(radians);
        Call(projection,
             {0, y, 512, 0, y + look, 512 - 180 * std::sin(radians), 0, 0, 1, 60, double(kWidth) / kHeight, 1, 32000});
        Call(wall, {-512, 0, 512, -512, 20480, 0, double(texture), 40, 1});
        Call(wall, {512, 0, 512, 512, 20480, 0, double(texture), 40, 1});
        Call(floor, {-1024, 0, -25, 1024, 20480, -25, double(texture), 1, 20});
        Call(end, {});
    }

    // The whole Draw event in a frame of its own.
    void Frame() {
        GR_BeginFrame();
        GR_Surface_SetTarget(0, surface);
        GR_Draw_ClearAlpha(0, 1);
        GR_Draw_SetColour(0xFFFFFF);
        Scene();
        GR_Surface_ResetTarget();
        GR_Surface_Draw(surface, 0, 0);
        GR_EndFrame(true);
        y = y + 2 > 2048 ? y + 2 - 2048 : y + 2;
    }
};

// Graphics on the recording device with the corridor's texture and surface, for one benchmark.
class CorridorBench {
public:
    explicit CorridorBench(benchmark::State& state) {
        g_Display = SDisplayState{};
        if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0, true)) {
            state.SkipWithError("no recording device");
            return;
        }
        device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        std::vector<uint8_t> pixels(64 * 64 * 4, 0x80);
        corridor.texture = GR_Texture_CreateFromPixels(64, 64, pixels.data(), pixels.size());
        corridor.surface = GR_Surface_Create(kWidth, kHeight, -1);
    }
    ~CorridorBench() {
        if (!g_Display.device) return;
        GR_Surface_FreeAll();
        GR_Texture_FreeAll();
        GR_Shutdown();
    }
    bool Ready() const { return g_Display.device != nullptr; }
    // The recording device keeps every call; forget them now and then.
    void Forget(int64_t frames) {
        if (frames % 256 == 0 && device) device->ClearRecord();
    }

    Corridor corridor;
    gfx::RecordingDevice* device = nullptr;
};

// A whole frame: the surface cleared (the recording device clears its 640 x 480 pixels in
// memory), the scene, the surface drawn to the screen, the frame presented.
void BM_CorridorFrame(benchmark::State& state) {
    CorridorBench bench(state);
    if (!bench.Ready()) return;
    int64_t frames = 0;
    for (auto _ : state) {
        bench.corridor.Frame();
        bench.Forget(++frames);
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_CorridorFrame)->Unit(benchmark::kMicrosecond);

// The 3D part alone: mode switches, projection, two walls and a floor, and the batch flushed.
void BM_CorridorScene(benchmark::State& state) {
    CorridorBench bench(state);
    if (!bench.Ready()) return;
    GR_BeginFrame();
    int64_t frames = 0;
    for (auto _ : state) {
        bench.corridor.Scene();
        GR_Batch_Flush();
        bench.Forget(++frames);
    }
    GR_EndFrame(false);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_CorridorScene)->Unit(benchmark::kMicrosecond);

} // namespace
