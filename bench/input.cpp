// The step's input update: IO_Update merging ten window events into the tables and polling four
// connected controllers (SDL virtual joysticks standing in for pads), per frame.
#include "core/Console_Output.h"
#include "input/Gamepad_Main.h"
#include "input/Input_Main.h"
#include "input/Input_State.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

class SilentConsole final : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

// Ten window events: keys down and up, typed characters, mouse moves, a button and the wheel.
void TenEvents(int32_t frame) {
    IO_Win32_KeyDown('Z', 0, false);
    IO_Win32_KeyDown(16, 0, false);
    IO_Win32_KeyDown(160, 0, false);
    IO_Win32_Char('z');
    IO_Win32_MouseMove(100 + frame % 7, 200);
    IO_Win32_MouseDown(1, 100, 200);
    IO_Win32_MouseMove(101, 201);
    IO_Win32_MouseUp(1, 101, 201);
    bool handled = false;
    IO_Win32_WheelUp(0, 0, 0, &handled);
    IO_Win32_KeyUp('Z', 0);
}

void BM_IOUpdateTenEventsFourPads(benchmark::State& state) {
    SilentConsole silent;
    tagIConsole* savedDebug = g_DebugConsole;
    g_DebugConsole = &silent;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    std::vector<int> pads;
    for (int i = 0; i < 4; ++i) pads.push_back(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0));
    Gamepad_Start(false);
    IO_Init(IOSettings{});
    int32_t connected = 0;
    for (int32_t slot = 0; slot < 4; ++slot) connected += Gamepad_Get(slot)->Connected() ? 1 : 0;
    int32_t frame = 0;
    for (auto _ : state) {
        TenEvents(frame++);
        IO_Update();
        benchmark::DoNotOptimize(IO_Current().keys.down['Z']);
    }
    state.counters["pads"] = connected;
    IO_Shutdown();
    for (int index = static_cast<int>(pads.size()) - 1; index >= 0; --index) SDL_JoystickDetachVirtual(pads[index]);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_DebugConsole = savedDebug;
}
BENCHMARK(BM_IOUpdateTenEventsFourPads)->Unit(benchmark::kMicrosecond);

// The same without pads: the share of the tables alone.
void BM_IOUpdateTenEventsNoPads(benchmark::State& state) {
    SilentConsole silent;
    tagIConsole* savedDebug = g_DebugConsole;
    g_DebugConsole = &silent;
    IO_Init(IOSettings{});
    int32_t frame = 0;
    for (auto _ : state) {
        TenEvents(frame++);
        IO_Update();
        benchmark::DoNotOptimize(IO_Current().keys.down['Z']);
    }
    IO_Shutdown();
    g_DebugConsole = savedDebug;
}
BENCHMARK(BM_IOUpdateTenEventsNoPads)->Unit(benchmark::kMicrosecond);

} // namespace
