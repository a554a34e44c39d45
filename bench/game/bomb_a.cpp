// The frame of the game with the shot-type A bomb running: the real game room with the player,
// the HUD and the controllers, and the bomb's spawner, eight missiles and their explosions (each
// with its Step, End Step enemy test and drawing), stepped and drawn frame by frame. Reported
// per frame:
// - ABombCourse: every frame of whole bombs, one after another (a bomb lasts about 360 frames);
// - ABombPeak: only the frames with the most explosions alive at once (within 5% of the peak);
// - GameRoomAlone: the same room and player without a bomb, the base the others add to;
// - ThirteenTwentyExplosions: all 1,320 explosions of one bomb alive in the same frame, the bound
//   no bomb reaches (each lives 60 frames).
// By default the recording graphics device draws; with BARRAGE_BENCH_WINDOW=1 the program's own
// window and OpenGL device do (run it under xvfb-run for the figure under Xvfb).
#include "game/Game_Harness.h"

#include "Game_Code.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kCourse = 362; // the spawner's first step, 300 missile steps, 60 for the last explosions

std::unique_ptr<GameHarness> StartGame() {
    HarnessOptions options;
    const char* window = std::getenv("BARRAGE_BENCH_WINDOW");
    options.headless = !(window != nullptr && std::strcmp(window, "1") == 0);
    auto game = std::make_unique<GameHarness>(options);
    if (!game->Start()) return nullptr;
    game->RequestRoom(kRoom_rm_game);
    game->Run(151);
    if (game->Room() != kRoom_rm_game) return nullptr;
    return game;
}

size_t Explosions(GameHarness& game) {
    return game.Instances(kObject_obj_velkaA_bomb_2).size();
}

void KeepPlayerAlive() {
    Variable_Global_Set(kGlobal_playerDead, make_real(0));
}

void BM_GameRoomAlone(benchmark::State& state) {
    std::unique_ptr<GameHarness> game = StartGame();
    if (game == nullptr) {
        state.SkipWithError("the game did not start in its room");
        return;
    }
    for (auto _ : state) {
        game->Run(1);
        state.PauseTiming();
        KeepPlayerAlive();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GameRoomAlone)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_ABombCourse(benchmark::State& state) {
    std::unique_ptr<GameHarness> game = StartGame();
    if (game == nullptr) {
        state.SkipWithError("the game did not start in its room");
        return;
    }
    int frame = 0;
    size_t peak = 0;
    for (auto _ : state) {
        if (frame % kCourse == 0) {
            state.PauseTiming();
            game->Create(kObject_obj_velkaA_bomb_control, 320, 240);
            state.ResumeTiming();
        }
        game->Run(1);
        ++frame;
        state.PauseTiming();
        KeepPlayerAlive();
        peak = std::max(peak, Explosions(*game));
        state.ResumeTiming();
    }
    state.counters["peak_explosions"] = static_cast<double>(peak);
}
BENCHMARK(BM_ABombCourse)->Unit(benchmark::kMillisecond)->Iterations(3 * kCourse);

void BM_ABombPeak(benchmark::State& state) {
    std::unique_ptr<GameHarness> game = StartGame();
    if (game == nullptr) {
        state.SkipWithError("the game did not start in its room");
        return;
    }
    // One bomb untimed, to find how many explosions are alive at most.
    size_t peak = 0;
    game->Create(kObject_obj_velkaA_bomb_control, 320, 240);
    for (int frame = 0; frame < kCourse; ++frame) {
        game->Run(1);
        KeepPlayerAlive();
        peak = std::max(peak, Explosions(*game));
    }
    const size_t threshold = peak - peak / 20;
    int frame = 0;
    for (auto _ : state) {
        // Untimed frames up to the next one near the peak.
        state.PauseTiming();
        while (true) {
            if (frame % kCourse == 0) game->Create(kObject_obj_velkaA_bomb_control, 320, 240);
            if (Explosions(*game) >= threshold) break;
            game->Run(1);
            KeepPlayerAlive();
            ++frame;
        }
        state.ResumeTiming();
        game->Run(1);
        state.PauseTiming();
        KeepPlayerAlive();
        ++frame;
        state.ResumeTiming();
    }
    state.counters["peak_explosions"] = static_cast<double>(peak);
}
BENCHMARK(BM_ABombPeak)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ThirteenTwentyExplosions(benchmark::State& state) {
    std::unique_ptr<GameHarness> game = StartGame();
    if (game == nullptr) {
        state.SkipWithError("the game did not start in its room");
        return;
    }
    int made = 0;
    const auto refill = [&]() {
        // Each new explosion as a missile drops it: direction given, speed 1, across the field.
        while (Explosions(*game) < 1320) {
            const float x = static_cast<float>(110 + (made * 37) % 420);
            const float y = static_cast<float>(30 + (made * 53) % 420);
            CInstance* blast = game->Create(kObject_obj_velkaA_bomb_2, x, y);
            if (blast == nullptr) return;
            blast->SetDirection(static_cast<float>((made * 6) % 360));
            blast->SetSpeed(1);
            ++made;
        }
    };
    refill();
    for (auto _ : state) {
        game->Run(1);
        state.PauseTiming();
        KeepPlayerAlive();
        refill();
        state.ResumeTiming();
    }
    state.counters["explosions"] = static_cast<double>(Explosions(*game));
}
BENCHMARK(BM_ThirteenTwentyExplosions)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace
