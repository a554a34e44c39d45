// Drawing through the vertex batch on the recording device, one iteration per frame (the frame's
// begin and end included): 1,000 texts of 20 characters in a FreeType font (DejaVu Sans at 12
// points, glyphs cached after the first frame), and 3,000 filled circles at the start-up circle
// precision. The recording device keeps every draw it receives; its record is emptied between
// frames outside the measured time. Times are per frame.
#include "app/Main_Startup.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Text.h"
#include "gfx/device/recording/Recording_Device.h"
#include "resources/Font_Main.h"

#include "Bench_Main.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

gfx::RecordingDevice* StartGraphics() {
    static gfx::RecordingDevice* device = [] {
        g_Display = SDisplayState{};
        if (!GR_D3D_Init(nullptr, 1280, 720, 0, true)) return static_cast<gfx::RecordingDevice*>(nullptr);
        GR_Draw_InitCirclePrecision();
        Font_Init();
        return dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
    }();
    return device;
}

void EndFrame(benchmark::State& state, gfx::RecordingDevice* device) {
    GR_EndFrame(false);
    state.PauseTiming();
    device->ClearRecord();
    state.ResumeTiming();
}

void BM_FreeTypeTexts(benchmark::State& state) {
    gfx::RecordingDevice* device = StartGraphics();
    if (!device || !std::filesystem::exists(kDejaVu)) {
        state.SkipWithError("no recording device or no DejaVu Sans");
        return;
    }
    static const int32_t font = Font_Add(kDejaVu, 12, false, false, 32, 128);
    Text_SetFont(font);
    // Twenty characters each, from a set of 60 distinct characters.
    std::vector<std::string> texts;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
    for (int i = 0; i < 1000; ++i) {
        std::string text;
        for (int c = 0; c < 20; ++c) text.push_back(alphabet[size_t((i * 7 + c * 13) % 60)]);
        texts.push_back(text);
    }
    for (auto _ : state) {
        GR_BeginFrame();
        for (int i = 0; i < 1000; ++i)
            Text_Draw(float((i * 37) % 1200), float((i * 53) % 700), texts[size_t(i)].c_str(), -1, -1);
        EndFrame(state, device);
    }
    state.counters["glyphs/frame"] = 20000;
    Text_SetFont(-1);
}
BENCHMARK(BM_FreeTypeTexts)->Unit(benchmark::kMicrosecond);

void BM_FilledCircles(benchmark::State& state) {
    gfx::RecordingDevice* device = StartGraphics();
    if (!device) {
        state.SkipWithError("no recording device");
        return;
    }
    GR_Draw_SetColour(0x40C0FF);
    for (auto _ : state) {
        GR_BeginFrame();
        for (int i = 0; i < 3000; ++i)
            GR_Draw_Circle(float((i * 37) % 1280), float((i * 91) % 720), 6.0f + float(i % 5), 0);
        EndFrame(state, device);
    }
    state.counters["triangles/frame"] = 3000.0 * GR_Draw_GetCirclePrecision();
}
BENCHMARK(BM_FilledCircles)->Unit(benchmark::kMicrosecond);

} // namespace

// The program runs with the heap settings start-up sets: without them glibc hands the large
// blocks the recording device keeps per draw back to the kernel every frame.
const BenchProgram kDrawBench({.setUp =
                                   [] {
                                       Main_SetUpHeap();
                                       return true;
                                   },
                               .tearDown =
                                   [] {
                                       Font_DeleteAll();
                                       Text_Shutdown();
                                       GR_Shutdown();
                                   }});
