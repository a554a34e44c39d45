// Resident memory of the real game at the bullet cap, in its own window and OpenGL device under
// an X server (the one of DISPLAY, or one of its own): the game room with its HUD and controllers,
// the player, the third non-spell's boss with its laser familiars, and enemy bullets kept at the
// cap of 3,000 by the game's own shot scripts (balls, turning pellets, straight and loose lasers),
// while the game's explosion and laser-spark effects keep particles alive. Each iteration is one
// frame of that scene; the figures are read from the kernel once the frames have run:
// - VmRSS_MB: the resident memory at the cap;
// - VmHWM_MB: the peak resident memory of the whole run, start-up included;
// - RssAnon_MB, RssFile_MB: the resident memory of the heap and other private memory, and of
//   mapped files (the program's and the libraries' code and data, the graphics driver's among them);
// - heap_used_MB, heap_free_MB: the C library's heap in use and kept free for reuse;
// - bullets, lasers, familiars, particles: what was alive in the last frame.
// The C library is set up as the program sets it up (Main_SetUpHeap), so that freed memory stays or
// goes back to the system as it does in the program.
#include "app/Main_Startup.h"
#include "app/Runner_Process.h"
#include "game/Game_Harness.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "particles/Particle_System.h"
#include "world/Instance_Class.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kBulletCap = 3000;

std::unique_ptr<runner_process::XvfbServer> s_server;

// A display for the program's window: DISPLAY's, else an X server of this run.
bool EnsureDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return true;
    s_server = std::make_unique<runner_process::XvfbServer>();
    if (s_server->Display().empty()) return false;
    setenv("DISPLAY", s_server->Display().c_str(), 1);
    return true;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in megabytes; -1 when missing.
double StatusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    }
    return -1;
}

RValue Number(double value) {
    return make_real(value);
}

// A game script called by the boss, as its attack calls it; its result.
double CallScript(CInstance* self, RValue& (*script)(CInstance*, CInstance*, RValue&, int, RValue**),
                  std::vector<RValue> arguments) {
    std::vector<RValue*> pointers;
    for (RValue& value : arguments)
        pointers.push_back(&value);
    RValue result = make_real(0);
    script(self, self, result, static_cast<int>(pointers.size()), pointers.data());
    return as_real(result);
}

// What the game's cap counts (obj_bullet_control): enemy bullets and lasers and the familiars.
size_t Capped(GameHarness& game) {
    return game.Instances(kObject_bullet_parent).size() + game.Instances(kObject_familiar_parent).size();
}

// Tops the enemy bullets up to the game's cap: one in ten a laser (straight and loose in turn),
// the rest balls flying out and pellets that turn, fanned around the boss. The shot scripts refuse
// (-4) once the count the game took at the step's start is at the cap.
void FillToCap(GameHarness& game, CInstance* boss, int* made) {
    for (size_t missing = kBulletCap - std::min(kBulletCap, Capped(game)); missing > 0; --missing) {
        const double angle = (*made * 7) % 360;
        double id = 0;
        switch (*made % 10) {
        case 0:
            id = CallScript(boss, vtl_Script_CreateStraightLaserA1,
                            {Number(320), Number(96), Number(angle), Number(480), Number(12), Number(1),
                             Number(120), Number(kSprite_spr_bullet_laser), Number(*made % 8), Number(30),
                             Number(kObject_obj_bullet_laser)});
            break;
        case 5:
            id = CallScript(boss, vtl_Script_CreateLooseLaserA1,
                            {Number(320), Number(96), Number(2), Number(angle), Number(64), Number(8),
                             Number(kSprite_spr_bullet_laser), Number(0), Number(*made % 8),
                             Number(kObject_obj_bullet_looseLaser)});
            break;
        case 1:
        case 3:
        case 7:
        case 9:
            id = CallScript(boss, vtl_Script_CreateShotC1,
                            {Number(320), Number(200), Number(0.5), Number(angle), Number(0.5),
                             Number(angle + 90), Number(kSprite_spr_bullet_pellet), Number(0), Number(2),
                             Number(kObject_obj_bullet_basic)});
            break;
        default:
            id = CallScript(boss, vtl_Script_CreateShotA1,
                            {Number(320), Number(200), Number(0.5), Number(angle),
                             Number(kSprite_spr_bullet_ball), Number(0), Number(1),
                             Number(kObject_obj_bullet_basic)});
            break;
        }
        ++*made;
        if (id < 0) return;
    }
}

// The game's own effects: an explosion burst and laser sparks each frame, somewhere in the room.
void Effects(GameHarness& game, CInstance* boss, int frame) {
    const double x = 64 + (frame * 37) % 320, y = 64 + (frame * 53) % 320;
    CallScript(boss, vtl_Script_effect_create_explosion,
               {game.Global(kGlobal_p_system), Number(x), Number(y)});
    CallScript(boss, vtl_Script_effect_laser, {Number(y), Number(x), Number(0xFF8040), Number(30)});
}

void BM_ResidentAtBulletCap(benchmark::State& state) {
    // As the program does at its start: large blocks stay on the heap, freed memory is kept.
    Main_SetUpHeap();
    if (!EnsureDisplay()) {
        state.SkipWithError("no X server for the program's window");
        return;
    }
    HarnessOptions options;
    options.headless = false;
    auto game = std::make_unique<GameHarness>(options);
    if (!game->Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    game->RequestRoom(kRoom_rm_game);
    game->Run(151);
    if (game->Room() != kRoom_rm_game) {
        state.SkipWithError("the game did not reach its room");
        return;
    }
    CInstance* boss = game->Create(kObject_obj_test_sorro7, 320, 96);
    int made = 0, frame = 0;
    for (auto _ : state) {
        FillToCap(*game, boss, &made);
        Effects(*game, boss, frame++);
        Variable_Global_Set(kGlobal_playerDead, make_real(0));
        // The countdown never ends the attack while it runs.
        for (CInstance* timer : game->Instances(kObject_obj_timer_boss))
            timer->SetImageAngle(100);
        game->Run(1);
    }
    state.counters["VmRSS_MB"] = StatusMegabytes("VmRSS");
    state.counters["VmHWM_MB"] = StatusMegabytes("VmHWM");
    state.counters["RssAnon_MB"] = StatusMegabytes("RssAnon");
    state.counters["RssFile_MB"] = StatusMegabytes("RssFile");
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_used_MB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    state.counters["heap_free_MB"] = static_cast<double>(heap.fordblks) / (1024.0 * 1024.0);
    state.counters["bullets"] = static_cast<double>(game->Instances(kObject_bullet_parent).size());
    state.counters["lasers"] = static_cast<double>(game->Instances(kObject_obj_bullet_laser).size() +
                                                   game->Instances(kObject_obj_bullet_looseLaser).size());
    state.counters["familiars"] = static_cast<double>(game->Instances(kObject_familiar_parent).size());
    const int32_t system = static_cast<int32_t>(game->GlobalNumber(kGlobal_p_system));
    state.counters["particles"] = static_cast<double>(ParticleSystem_Count(system));
    if (!game->Errors().empty()) state.SkipWithError(game->Errors().front().c_str());
}
BENCHMARK(BM_ResidentAtBulletCap)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
