// The debug overlay drawn at the end of a frame on the recording device: the timing bars of a
// frame with twelve timed sections and the frame-rate text with its outline ("-debug"); the same
// with the extended panel open over it; and the overlay switched off, for reference. One iteration
// is one frame's overlay (the bars begun with the scene, the overlay drawn and the batch flushed);
// the device's record is emptied between frames outside the measured time.
#include "devtools/Debug_Overlay.h"
#include "app/Main_Startup.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/device/recording/Recording_Device.h"
#include "world/Frame_Diagnostics.h"

#include "Bench_Main.h"
#include <benchmark/benchmark.h>

namespace {

gfx::RecordingDevice* OverlayBench_Graphics() {
    static gfx::RecordingDevice* device = [] {
        g_Display = SDisplayState{};
        if (!GR_D3D_Init(nullptr, 1280, 720, 0, true)) return static_cast<gfx::RecordingDevice*>(nullptr);
        DebugOverlay_ResetState();
        DebugOverlay_Reset();
        return dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
    }();
    return device;
}

const char* const kSections[] = {"Step",     "Begin Step", "Alarms",     "Keyboard", "Mouse",     "Collisions",
                                 "End Step", "Draw",       "Draw Begin", "Draw GUI", "Particles", "Audio"};

void Overlay_Draw(benchmark::State& state) {
    gfx::RecordingDevice* device = OverlayBench_Graphics();
    if (device == nullptr) {
        state.SkipWithError("no recording device");
        return;
    }
    const auto mode = static_cast<uint32_t>(state.range(0));
    Frame_SetDebugDisplay(mode);
    for (auto _ : state) {
        DebugBars_BeginFrame();
        uint32_t colour = 0xFF2040C0u;
        for (const char* name : kSections) {
            DebugBars_Begin(colour, name);
            DebugBars_End();
            colour += 0x00101010u;
        }
        DebugOverlay_Draw();
        GR_Batch_Flush();
        state.PauseTiming();
        device->ClearRecord();
        state.ResumeTiming();
    }
    Frame_SetDebugDisplay(0);
    state.SetLabel(mode == 0                              ? "off"
                   : (mode & DEBUG_OVERLAY_EXTENDED) != 0 ? "bars, text, extended panel"
                                                          : "bars and text");
}
BENCHMARK(Overlay_Draw)
    ->Arg(0)
    ->Arg(DEBUG_OVERLAY_BARS)
    ->Arg(DEBUG_OVERLAY_BARS | DEBUG_OVERLAY_PANEL | DEBUG_OVERLAY_EXTENDED)
    ->Unit(benchmark::kMicrosecond);

} // namespace

const BenchProgram kDebugOverlayBench({.setUp =
                                           [] {
                                               Main_SetUpHeap();
                                               return true;
                                           },
                                       .tearDown = [] { GR_Shutdown(); }});
