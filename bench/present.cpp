// The end of a frame on the program's window and OpenGL device (an X server is needed: run it
// under xvfb-run; Mesa's software renderer here), timed part by part, so that a change in what the
// frame's end costs shows by itself and not only inside a whole game's frame:
// - draw: 3,000 rotated, scaled, tinted quads of a 256 x 256 atlas written into the batch (the
//   bullet scene's drawing) and the batch's flushes; flush: the last flush alone (the GL draw
//   call, whose vertex shading and binning Mesa's software renderer does on this thread);
// - copy: the application surface's target reset and its copy to the back buffer as the room
//   drawing pass makes it (Room_DrawAppSurface, raw: blending and the other states off), which
//   is where the drawing into the surface has to be finished before it can be read;
// - present: the frame's end (GR_EndFrame: the swap, with its wait for the rasteriser).
// Three ways of drawing the same frame:
// - BM_PresentAppSurface: the views into a 640 x 480 application surface, copied to the back
//   buffer (the program's default);
// - BM_PresentDirect: straight into the back buffer (the application surface disabled), the
//   hand-written loop's way, which shows what the application surface costs;
// - BM_PresentAppSurfaceFinish: as the first, with glFinish after the swap (what a present
//   that waits for the whole frame costs);
// - BM_PresentAppSurfaceBlit: as the first, with the copy made by the device's blit
//   (StretchRect) instead of a drawn quad: if it costs what the drawn copy costs, the time is
//   the second scene the rasteriser has to finish after the surface's, not the copy's drawing.
// Each reports the median milliseconds of draw, flush, copy and present, and of the whole frame.
//     xvfb-run -a -s "-screen 0 1024x768x24" build/rel/bench/bench_present
// On a shared machine compare the ways within one run: the rasteriser's threads share the cores.
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/Window_Main.h"
#include "render/AppSurface_Main.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kPresentBenchWidth = 640, kPresentBenchHeight = 480, kPresentBenchAtlas = 256;
constexpr int32_t kPresentBenchQuads = 3000;

bool g_PresentBenchReady = false;
int32_t g_PresentBenchAtlas = -1;
int32_t g_PresentBenchSurface = -1;

// The atlas: white discs with soft edges, drawn tinted (the scene's bullets).
std::vector<uint8_t> PresentBench_Atlas() {
    std::vector<uint8_t> pixels(size_t(kPresentBenchAtlas) * kPresentBenchAtlas * 4, 0);
    for (int32_t y = 0; y < kPresentBenchAtlas; ++y)
        for (int32_t x = 0; x < kPresentBenchAtlas; ++x) {
            const float dx = float(x % 32) + 0.5f - 16.0f, dy = float(y % 32) + 0.5f - 16.0f;
            const float coverage = std::clamp(15.5f - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            uint8_t* p = &pixels[(size_t(y) * kPresentBenchAtlas + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(255.0f * coverage + 0.5f);
        }
    return pixels;
}

bool PresentBench_Start() {
    if (g_PresentBenchReady) return true;
    if (!Window_Create(kPresentBenchWidth, kPresentBenchHeight, 0, false)) return false;
    if (!GR_D3D_Init(g_Window.window, kPresentBenchWidth, kPresentBenchHeight, 0, false)) return false;
    const std::vector<uint8_t> atlas = PresentBench_Atlas();
    g_PresentBenchAtlas =
        GR_Texture_CreateFromPixels(kPresentBenchAtlas, kPresentBenchAtlas, atlas.data(), atlas.size());
    g_PresentBenchSurface = GR_Surface_Create(kPresentBenchWidth, kPresentBenchHeight, -1);
    g_PresentBenchReady = g_PresentBenchAtlas >= 0 && g_PresentBenchSurface >= 0;
    return g_PresentBenchReady;
}

// The bullets of one frame: each a 32 x 32 cell of the atlas, turned, scaled and tinted, moving a
// little from frame to frame as the scene's do.
void PresentBench_Draw(int32_t frame) {
    static const uint32_t kTints[6] = {0x3333FF, 0x1A99FF, 0x33FFFF, 0x66FF33, 0xFF9933, 0xFF4DE6};
    for (int32_t i = 0; i < kPresentBenchQuads; ++i) {
        const float t = float(i) * 0.618034f + float(frame) * 0.01f;
        const float x = std::fmod(float(i) * 37.0f + float(frame) * 1.5f, float(kPresentBenchWidth));
        const float y = std::fmod(float(i) * 53.0f + float(frame) * 0.75f, float(kPresentBenchHeight));
        const float scale = 0.4f + 0.3f * std::fabs(std::sin(t));
        GR_Texture_DrawPart(g_PresentBenchAtlas, float(32 * (i % 8)), 0.0f, 32.0f, 32.0f, x - 16.0f * scale,
                            y - 16.0f * scale, scale, scale, t, kTints[i % 6], 0.6f + 0.4f * std::fabs(std::cos(t)));
    }
}

double PresentBench_Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

enum class PresentBenchWay { AppSurface, Direct, AppSurfaceFinish, AppSurfaceBlit };

// The surface's image over the whole back buffer by the device's blit.
bool PresentBench_Blit() {
    const SSurface* surface = GR_Surface_Find(g_PresentBenchSurface);
    const STexture* texture = surface != nullptr ? GR_Texture_Get(surface->texture) : nullptr;
    gfx::GfxDevice* device = g_Display.device;
    if (texture == nullptr || texture->texture == nullptr || device == nullptr) return false;
    gfx::DeviceSurface* level = texture->texture->GetSurfaceLevel(0);
    gfx::DeviceSurface* back = device->GetBackBuffer();
    const bool copied = level != nullptr && back != nullptr && device->StretchRect(level, back);
    if (level != nullptr) level->Release();
    if (back != nullptr) back->Release();
    return copied;
}

void PresentBench_Run(benchmark::State& state, PresentBenchWay way) {
    if (!PresentBench_Start()) {
        state.SkipWithError("no window or OpenGL 3.3 context here (run under xvfb-run)");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    const bool surface = way != PresentBenchWay::Direct;
    std::vector<double> draw, copy, present, whole, flush;
    int32_t frame = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        GR_BeginFrame();
        if (surface) GR_Surface_SetTarget(0, g_PresentBenchSurface);
        GR_Draw_Clear(0x1A0D0D);
        PresentBench_Draw(frame++);
        const auto tf = Clock::now();
        GR_Batch_Flush();
        flush.push_back(ms(tf, Clock::now()));
        const auto t1 = Clock::now();
        if (way == PresentBenchWay::AppSurfaceBlit) {
            GR_Surface_ResetTarget();
            if (!PresentBench_Blit()) {
                state.SkipWithError("the device could not blit the surface to the back buffer");
                return;
            }
        } else if (surface) {
            GR_Surface_ResetTarget();
            Room_DrawAppSurface(g_PresentBenchSurface, 0.0f, 0.0f, float(kPresentBenchWidth),
                                float(kPresentBenchHeight), false, true);
        }
        const auto t2 = Clock::now();
        GR_EndFrame(true);
        if (way == PresentBenchWay::AppSurfaceFinish) glFinish();
        const auto t3 = Clock::now();
        draw.push_back(ms(t0, t1));
        copy.push_back(ms(t1, t2));
        present.push_back(ms(t2, t3));
        whole.push_back(ms(t0, t3));
    }
    state.counters["draw_ms"] = PresentBench_Median(draw);
    state.counters["copy_ms"] = PresentBench_Median(copy);
    state.counters["present_ms"] = PresentBench_Median(present);
    state.counters["flush_ms"] = PresentBench_Median(flush);
    state.counters["frame_ms"] = PresentBench_Median(whole);
}

void BM_PresentAppSurface(benchmark::State& state) {
    PresentBench_Run(state, PresentBenchWay::AppSurface);
}
void BM_PresentDirect(benchmark::State& state) {
    PresentBench_Run(state, PresentBenchWay::Direct);
}
void BM_PresentAppSurfaceFinish(benchmark::State& state) {
    PresentBench_Run(state, PresentBenchWay::AppSurfaceFinish);
}
void BM_PresentAppSurfaceBlit(benchmark::State& state) {
    PresentBench_Run(state, PresentBenchWay::AppSurfaceBlit);
}

} // namespace

BENCHMARK(BM_PresentAppSurface)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_PresentDirect)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_PresentAppSurfaceFinish)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_PresentAppSurfaceBlit)->Unit(benchmark::kMillisecond)->Iterations(400);
