// The game's worst frame: the real game room at the bullet cap, drawn by the program's own window
// and OpenGL device (BM_BulletCapFrame: an X server is needed, DISPLAY or an Xvfb of the
// benchmark's own), and the same frames on the recording device (BM_RecordedCapFrame: no display,
// no driver work, so its main_cpu_ms is what the game and the runner spend of their own).
//
// The scene is made through the game's own code, as the attacks make it, with the caller standing
// in for the attack (the room's bullet-cap counter instance, whose variables nothing else reads):
// - 30 straight lasers: a familiar's fan of 24 (obj_sorro_laser, 15 degrees apart) and the third
//   spell card's two triads (obj_bullet_sorro_sp3_laser, which throw sparks every step), made by
//   CreateStraightLaserA1 and kept active for the whole run;
// - 30 familiars riding trios of linked turning bullets (obj_fam_sorro_non with obj_bullet_sorro_1,
//   2 and 3), as the second non-spell makes them (CreateShotA1 and LinkFamiliar);
// - enemy bullets up to 3,000 instances of bullet_parent (lasers included): balls, turning
//   pellets, additive "sorro" bullets, big pellets and stars, made by CreateShotA1 and
//   CreateShotC1 in volleys of 30 of one kind (as an attack fires them), each bullet at its own
//   spot across the field, flying at 1 to 2.5 pixels a step;
// - the particles that go with them: the spawn clouds, the graze sparks and the lasers' sparks;
// - the player of the room (shot type A, with its graze box) standing at (320, 400), no input.
// Between frames, untimed, the player's death flag is cleared and what left the field is made
// again (the cap's count, taken at the start of each step, includes the lasers and familiars: it
// is lifted for the refill, which stands in for the volleys the attacks fire in their steps).
//
// A frame is the harness's whole step (input, events, collisions, particles, drawing, present).
// Reported: the mean (the benchmark's time), the median and 95th percentile frame in ms, the median
// processor time of the main thread a frame in ms (main_cpu_ms: the frame less its waits), the mean
// split of it into user and kernel time (main_user_ms, main_sys_ms), the mean voluntary and
// involuntary context switches of the main thread a frame (main_waits: it blocked, mostly on the
// rasteriser; main_preempted: another thread took its core), the mean
// draw calls a frame and the mean count of each kind of thing alive in the timed frames; and, read
// from the kernel once the frames have run, the resident memory at the cap (VmRSS_MB), the peak of
// the whole run, start-up included (VmHWM_MB), its anonymous and file-backed parts (RssAnon_MB:
// the heap and other private memory; RssFile_MB: the program's and the libraries' mapped files,
// the graphics driver's among them) and the C library's heap in use and kept free for reuse. The
// process sets up the C library's heap as the program does at its start (Main_SetUpHeap), so that
// freed memory stays or goes back to the system as it does in the program.
#include "Frame_Times.h"
#include "game/Game_Harness.h"

#include "Game_Code.h"
#include "app/Main_Startup.h"
#include "app/Runner_Process.h"
#include "boss/Boss_Attack.h"
#include "gfx/GR_Batch.h"
#include "particles/Particle_System.h"
#include "world/Instance_Commands.h"

#include "Bench_Main.h"
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace game;

constexpr size_t kCap = 3000;     // instances of bullet_parent (bullets and lasers)
constexpr size_t kFamiliars = 30; // riders, each with a trio of linked bullets
constexpr int kWarmUp = 130;      // past the lasers' 60-step warning, the riders' 120-step ride
constexpr int kFrames = 600;
constexpr uint64_t kVolley = 30; // bullets of one kind made one after another

// A small generator of the bench's own for where the refill puts bullets, so that the game's
// random generator is drawn only by the game.
class Spots {
public:
    double Next() { // [0, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_ >> 8) / 16777216.0;
    }

private:
    uint32_t state_ = 0x12345678u;
};

// A line of /proc/self/status ("VmRSS", "VmHWM", ...) in megabytes; -1 when missing.
double StatusMegabytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    }
    return -1;
}

struct Census {
    size_t bullets = 0; // bullet_parent: bullets and lasers
    size_t lasers = 0;
    size_t familiars = 0;
    size_t particles = 0;
    size_t instances = 0;
};

// The calling thread's processor time so far, split into user and kernel time, and its context
// switches: the kernel's share is mostly waking the rasteriser's threads and waiting for them, and
// an involuntary switch is the main thread put off a core by another thread (the rasteriser's
// among them, when there are as many of its threads as cores).
struct ThreadUsage {
    double runningSeconds = 0; // exact
    double userSeconds = 0;    // the kernel's split of it, by sampling
    double systemSeconds = 0;
    long waits = 0;
    long preemptions = 0;
};

// The kernel brings a running thread's total up to date only at a clock tick, a switch or a read
// of the thread's processor clock. Without that read first, getrusage would give the total of the
// last tick or switch: a frame that never waits would read as whole ticks, and work done between
// two readings (the untimed refill) would be charged to the next frame.
ThreadUsage ThreadUsageNow() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9, seconds(usage.ru_utime),
            seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw};
}

class CapScene {
public:
    // On the program's window and OpenGL device, or (onWindow false) on the recording device,
    // which draws nothing: the frame is then the main thread's own work without the driver's.
    bool Build(bool onWindow, std::string* problem) {
        HarnessOptions options;
        options.headless = !onWindow;
        options.followCalls = false; // the text draws and surface_resize as the program runs them
        game_ = std::make_unique<GameHarness>(options);
        if (!game_->Start()) {
            *problem = "the game did not start: " + game_->Log();
            return false;
        }
        game_->RequestRoom(kRoom_rm_game);
        game_->Run(151);
        if (game_->Room() != kRoom_rm_game) {
            *problem = "the game did not reach its room: " + game_->Log();
            return false;
        }
        // No title card, dialogue or boss: the scene is all there is.
        for (CInstance* script : game_->Instances(kObject_obj_stage0_control)) Command_InstanceDestroy(script);
        const std::vector<CInstance*> counters = game_->Instances(kObject_obj_bullet_control);
        const std::vector<CInstance*> players = game_->Instances(kObject_player_parent);
        if (counters.empty() || players.empty()) {
            *problem = "the game room has no bullet counter or no player";
            return false;
        }
        caller_ = counters.front();
        players.front()->SetPosition(320, 400);
        MakeLasers();
        Refill();
        for (int i = 0; i < kWarmUp; ++i) Frame();
        return true;
    }

    // One frame, timed (and its main-thread processor time noted); then the untimed refill.
    double Frame() {
        GR_Batch_ResetStatistics();
        const ThreadUsage usageBefore = ThreadUsageNow();
        const auto before = std::chrono::steady_clock::now();
        game_->Run(1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        const ThreadUsage usageAfter = ThreadUsageNow();
        usage_ = {usageAfter.runningSeconds - usageBefore.runningSeconds,
                  usageAfter.userSeconds - usageBefore.userSeconds,
                  usageAfter.systemSeconds - usageBefore.systemSeconds, usageAfter.waits - usageBefore.waits,
                  usageAfter.preemptions - usageBefore.preemptions};
        drawCalls_ = GR_Batch_Statistics().drawCalls;
        // Built-ins the game calls that the runner lacks would be logged by the harness; kept for
        // the whole run the log would grow the heap frame after frame, which the program never does.
        Harness_CallLog().clear();
        SetGlobal(kGlobal_playerDead, 0);
        Refill();
        return seconds;
    }

    Census Count() const {
        Census census;
        census.bullets = game_->Instances(kObject_bullet_parent).size();
        census.lasers = game_->Instances(kObject_obj_sorro_laser).size() +
                        game_->Instances(kObject_obj_bullet_sorro_sp3_laser).size();
        census.familiars = game_->Instances(kObject_familiar_parent).size();
        census.instances = game_->AllInstances().size();
        for (int32_t system = 0; system < ParticleSystem_TableLength(); ++system)
            if (ParticleSystem_Exists(system)) census.particles += static_cast<size_t>(ParticleSystem_Count(system));
        return census;
    }

    const GameHarness& Game() const { return *game_; }
    int32_t DrawCalls() const { return drawCalls_; }
    // The main thread's processor time in the last frame (waits for the rasteriser excluded).
    double CpuSeconds() const { return usage_.runningSeconds; }
    // The same frame's user and kernel time and context switches.
    const ThreadUsage& Usage() const { return usage_; }

private:
    // The lasers warn for 60 steps, then stay active for the whole run.
    void MakeLasers() {
        constexpr double kActive = 1e6;
        for (int n = 0; n < 24; ++n) {
            Script(vtl_Script_CreateStraightLaserA1, caller_, caller_, 96, 64, 180 + 15 * n, 1000, 3, 1, kActive,
                   kSprite_spr_bullet_laser, 8, 60, kObject_obj_sorro_laser);
        }
        for (int n = 0; n < 6; ++n) {
            Script(vtl_Script_CreateStraightLaserA1, caller_, caller_, 320, 96, 30 + 120 * (n % 3) + 10 * (n / 3), 1000,
                   5, 2, kActive, kSprite_spr_bullet_laser, 7, 60, kObject_obj_bullet_sorro_sp3_laser);
        }
    }

    // A rider and its trio at a spot of the upper field, as the second non-spell makes them.
    void MakeRider() {
        const double x = 64 + 512 * spots_.Next(), y = 32 + 160 * spots_.Next();
        const double angle = 360 * spots_.Next();
        SetSelf(caller_, kSelf_idfam, MakeInstance(x, y, kObject_obj_fam_sorro_non));
        const InstanceSlot results[] = {kSelf_bul1, kSelf_bul2, kSelf_bul3};
        const int32_t objects[] = {kObject_obj_bullet_sorro_1, kObject_obj_bullet_sorro_2, kObject_obj_bullet_sorro_3};
        for (int k = 0; k < 3; ++k) {
            SetSelf(caller_, results[k],
                    ShotA1(caller_, caller_, x, y, 1.1, angle + 120 * k, kSprite_spr_bullet_ball, 10, 8, objects[k]));
        }
        LinkFamiliar(caller_, caller_, SelfNumber(caller_, kSelf_bul1));
    }

    // One bullet of the mix, at a spot anywhere in the field, in any direction.
    void MakeBullet() {
        const double x = 32 + 576 * spots_.Next(), y = 32 + 416 * spots_.Next();
        const double direction = 360 * spots_.Next(), speed = 1 + 1.5 * spots_.Next();
        const double colour = std::floor(9 * spots_.Next());
        switch ((made_++ / kVolley) % 5) {
        case 0:
            ShotA1(caller_, caller_, x, y, speed, direction, kSprite_spr_bullet_ball, 5, colour,
                   kObject_obj_bullet_basic);
            break;
        case 1:
            Script(vtl_Script_CreateShotC1, caller_, caller_, x, y, speed, direction, 0.5, direction + 90,
                   kSprite_spr_bullet_pellet, 5, colour, kObject_obj_bullet_basic);
            break;
        case 2:
            ShotA1(caller_, caller_, x, y, speed, direction, kSprite_spr_bullet_sorro, 5, colour,
                   kObject_obj_bullet_basic);
            break;
        case 3:
            ShotA1(caller_, caller_, x, y, speed, direction, kSprite_spr_bullet_bigpel, 5, colour,
                   kObject_obj_bullet_basic);
            break;
        default:
            ShotA1(caller_, caller_, x, y, speed, direction, kSprite_spr_bullet_star, 5, colour,
                   kObject_obj_bullet_basic);
            break;
        }
    }

    void Refill() {
        SetGlobal(kGlobal_instcount, 0);
        for (size_t n = game_->Instances(kObject_obj_fam_sorro_non).size(); n < kFamiliars; ++n) MakeRider();
        for (size_t n = game_->Instances(kObject_bullet_parent).size(); n < kCap; ++n) MakeBullet();
    }

    std::unique_ptr<GameHarness> game_;
    CInstance* caller_ = nullptr;
    Spots spots_;
    uint64_t made_ = 0;
    int32_t drawCalls_ = 0;
    ThreadUsage usage_;
};

void RunCapFrames(benchmark::State& state, bool onWindow) {
    CapScene scene;
    std::string problem;
    if (!scene.Build(onWindow, &problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::vector<double> frames;
    std::vector<double> cpu;
    double user = 0, system = 0, waits = 0, preemptions = 0;
    Census sum;
    double drawCalls = 0;
    for (auto _ : state) {
        const double seconds = scene.Frame();
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000);
        cpu.push_back(scene.CpuSeconds() * 1000);
        user += scene.Usage().userSeconds * 1000;
        system += scene.Usage().systemSeconds * 1000;
        waits += static_cast<double>(scene.Usage().waits);
        preemptions += static_cast<double>(scene.Usage().preemptions);
        drawCalls += scene.DrawCalls();
        const Census census = scene.Count();
        sum.bullets += census.bullets;
        sum.lasers += census.lasers;
        sum.familiars += census.familiars;
        sum.particles += census.particles;
        sum.instances += census.instances;
    }
    if (!scene.Game().Errors().empty()) {
        state.SkipWithError(("runtime error: " + scene.Game().Errors().front()).c_str());
        return;
    }
    const double n = static_cast<double>(frames.size());
    state.counters["median_ms"] = frame_times::Median(frames);
    state.counters["p95_ms"] = frame_times::Percentile(frames, 0.95);
    state.counters["main_cpu_ms"] = frame_times::Median(cpu);
    // The kernel charges user and system time by sampling, so only their means say anything.
    state.counters["main_user_ms"] = user / n;
    state.counters["main_sys_ms"] = system / n;
    state.counters["main_waits"] = waits / n;
    state.counters["main_preempted"] = preemptions / n;
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["bullet_parent"] = static_cast<double>(sum.bullets) / n;
    state.counters["lasers"] = static_cast<double>(sum.lasers) / n;
    state.counters["familiars"] = static_cast<double>(sum.familiars) / n;
    state.counters["particles"] = static_cast<double>(sum.particles) / n;
    state.counters["instances"] = static_cast<double>(sum.instances) / n;
    // Resident memory at the cap, once the frames have run.
    state.counters["VmRSS_MB"] = StatusMegabytes("VmRSS");
    state.counters["VmHWM_MB"] = StatusMegabytes("VmHWM");
    state.counters["RssAnon_MB"] = StatusMegabytes("RssAnon");
    state.counters["RssFile_MB"] = StatusMegabytes("RssFile");
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_used_MB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    state.counters["heap_free_MB"] = static_cast<double>(heap.fordblks) / (1024.0 * 1024.0);
}

void BM_BulletCapFrame(benchmark::State& state) {
    RunCapFrames(state, true);
}
BENCHMARK(BM_BulletCapFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFrames);

// The same frames on the recording device (no display needed): what the main thread spends of
// its own, the game's code and the runner's, with the graphics driver's share taken out. The
// recording device still copies each draw's vertices, so this is an upper bound of that share.
void BM_RecordedCapFrame(benchmark::State& state) {
    RunCapFrames(state, false);
}
BENCHMARK(BM_RecordedCapFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFrames);

} // namespace

// The X server the program's window needs, when none was running: it goes once the run is over.
std::unique_ptr<runner_process::XvfbServer> g_capDisplay;

const BenchProgram kCapBench({.setUp =
                                  [] {
                                      Main_SetUpHeap();
                                      return runner_process::EnsureDisplay(&g_capDisplay);
                                  },
                              .tearDown = [] { g_capDisplay.reset(); }});
