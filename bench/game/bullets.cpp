// The step of the game's enemy bullets: 3,000 bullets of the real game (CreateShotA1 and C1,
// moving and turning, with a player, graze box and border in the room) run frame by frame;
// each frame is Begin Step, Step with the four collision tests per bullet, End Step and the
// rest of the runner's frame. Reported per frame.
#include "game/Game_Harness.h"
#include "game/bullets/Bullet_World.h"

#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_ThreeThousandBullets(benchmark::State& state) {
    BulletWorld world;
    if (!world.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    world.PlacePlayer(320, 400);
    world.Place(kObject_obj_border_bullet, -192, -64);
    int made = 0;
    const auto refill = [&]() {
        while (world.Game().Instances(kObject_bullet_parent).size() < 3000) {
            const double angle = (made * 7) % 360;
            const bool turning = made % 2 == 1;
            if (turning) {
                world.Call(vtl_Script_CreateShotC1, {Local(320.0), Local(200.0), Local(0.5), Local(angle), Local(0.5),
                                                     Local(angle + 90), Local(double(kSprite_spr_bullet_pellet)),
                                                     Local(0.0), Local(2.0), Local(double(kObject_obj_bullet_basic))});
            } else {
                world.Call(vtl_Script_CreateShotA1, {Local(320.0), Local(200.0), Local(0.5), Local(angle),
                                                     Local(double(kSprite_spr_bullet_ball)), Local(0.0), Local(1.0),
                                                     Local(double(kObject_obj_bullet_basic))});
            }
            ++made;
        }
    };
    refill();
    world.Game().Run(2);
    for (auto _ : state) {
        world.Game().Run(1);
        state.PauseTiming();
        Variable_Global_Set(kGlobal_playerDead, make_real(0));
        refill();
        state.ResumeTiming();
    }
    state.counters["bullets"] = static_cast<double>(world.Game().Instances(kObject_bullet_parent).size());
}
BENCHMARK(BM_ThreeThousandBullets)->Unit(benchmark::kMicrosecond);

} // namespace
