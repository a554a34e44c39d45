// Steam: the tick on the fake client library (tests/support/steam_fake) delivering 100 pending
// call results (score uploads, each handled and posted as an event), and a steam_* built-in
// called while Steam is off.
//
// build/release/bench/bench_steam
#include "builtins/Builtin_Lists.h"
#include "core/Console_Output.h"
#include "ds/Async_Requests.h"
#include "ds/DS_Map.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Hooks.h"
#include "steam/Steam_UserStats.h"
#include "support/steam_fake/Steam_FakeControl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string& SteamBench_Folder() {
    static std::string folder;
    return folder;
}

std::string SteamBench_ExecutablePath() {
    return SteamBench_Folder() + "/bench";
}

DummyConsole s_quiet;

// Steam up on the fake, with a found leaderboard "bench"; null when the library cannot be placed.
SteamFakeState* SteamBench_Start() {
    g_DebugConsole = &s_quiet;
    char pattern[] = "/tmp/bench_steam_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return nullptr;
    SteamBench_Folder() = pattern;
    const std::string placed = SteamBench_Folder() + "/" + STEAM_LIBRARY_NAME;
    if (symlink(RUNNER_STEAM_FAKE, placed.c_str()) != 0) return nullptr;
    void* library = dlopen(placed.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    auto state = reinterpret_cast<SteamFake_State_t>(dlsym(library, "SteamFake_State"));
    auto reset = reinterpret_cast<SteamFake_Reset_t>(dlsym(library, "SteamFake_Reset"));
    if (state == nullptr || reset == nullptr) return nullptr;
    reset();
    SteamFakeState* fake = state();
    fake->leaderboards.push_back({77, "bench", {}});
    DS_InstallAsyncMapService();
    SteamHooks hooks = Steam_Hooks();
    hooks.executablePath = SteamBench_ExecutablePath;
    Steam_SetHooks(hooks);
    Steam_Init(static_cast<int32_t>(fake->appId));
    if (!Steam_IsInitialised()) return nullptr;
    // The stats arrive, then the leaderboard is found.
    SteamStats_UploadScore("bench", 1, -1, false);
    for (int i = 0; i < 3; ++i) Steam_Tick();
    Async_ProcessRequests(nullptr);
    return fake;
}

void SteamBench_Stop() {
    Steam_ResetForTests();
    Async_ResetRequests();
    std::filesystem::remove_all(SteamBench_Folder());
}

void BM_SteamTick_100PendingCallResults(benchmark::State& state) {
    SteamFakeState* fake = SteamBench_Start();
    if (fake == nullptr) {
        state.SkipWithError("the fake Steam library could not be started");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) SteamStats_UploadScore("bench", i, -1, false);
        fake->calls.clear();
        const auto start = std::chrono::steady_clock::now();
        Steam_Tick();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The 100 upload events are raised (with no instance to perform them) and freed.
        Async_ProcessRequests(nullptr);
    }
    SteamBench_Stop();
}
BENCHMARK(BM_SteamTick_100PendingCallResults)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SteamBuiltin_Off(benchmark::State& state) {
    const TRoutine function = Builtin_RunnerBinder().Find("steam_get_stat_int");
    RValue args[1] = {make_real(0)};
    RValue result = make_real(0);
    for (auto _ : state) {
        function(result, nullptr, nullptr, 1, args);
        benchmark::DoNotOptimize(result);
    }
    if (result.real != -1) state.SkipWithError("Steam is on");
}
BENCHMARK(BM_SteamBuiltin_Off)->Unit(benchmark::kNanosecond);

} // namespace
