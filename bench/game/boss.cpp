// The boss's attacks stepped in the real game (the game room, a player standing below the boss,
// the familiars as plain instances): each attack is run up to a step where its pattern keeps many
// bullets alive, then frames are timed one by one as the pattern goes on. The attack with the
// most bullets alive gives the fight's worst step. Reported per frame, with the bullets alive.
#include "game/Game_Harness.h"

#include "Game_Code.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Warmed {
    int32_t attack;
    double phase; // the survival card's knife phase is entered directly
    int steps;    // unpaused steps before timing starts
};

// Card 1 sprays five bullets a step; card 3 bursts its bubbles at 260; card 5 fires its side rings
// every 60 steps; the survival card lays 180 knives every 60 steps.
const Warmed kAttacks[] = {
    {kObject_obj_test_sorro2, 0, 300},         {kObject_obj_test_sorro_sp1, 0, 255},
    {kObject_obj_test_sorro_sp2, 0, 300},      {kObject_obj_test_sorro_sp4, 0, 300},
    {kObject_obj_test_sorro_survival, 1, 400},
};

std::unique_ptr<GameHarness> StartInGameRoom() {
    auto game = std::make_unique<GameHarness>();
    if (!game->Start()) return nullptr;
    game->RequestRoom(kRoom_rm_game);
    game->Run(151);
    return game;
}

void BM_BossStep(benchmark::State& state) {
    const Warmed& warmed = kAttacks[state.range(0)];
    std::unique_ptr<GameHarness> game = StartInGameRoom();
    if (game == nullptr) {
        state.SkipWithError("the game did not start");
        return;
    }
    game->Create(kObject_player_parent, 320, 400);
    CInstance* boss = game->Create(warmed.attack, 320, 96);
    Variable_Instance_Set(boss, kSelf_phase, make_real(warmed.phase));
    game->Run(warmed.steps);
    size_t bullets = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        game->Run(1);
        state.PauseTiming();
        // The countdown never ends the attack while it is measured.
        for (CInstance* timer : game->Instances(kObject_obj_timer_boss)) timer->SetImageAngle(100);
        bullets += game->Instances(kObject_bullet_parent).size();
        ++frames;
        state.ResumeTiming();
    }
    state.counters["bullets"] = frames > 0 ? static_cast<double>(bullets) / static_cast<double>(frames) : 0;
    state.SetLabel(std::to_string(warmed.attack));
}
BENCHMARK(BM_BossStep)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace
