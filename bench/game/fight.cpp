// The whole boss fight on the recording graphics device (the headless harness, no input): the game
// started and taken to its room, the stage script removed (so that no dialogue brings a second
// boss), the boss made as its first attack, then every frame run and timed until the game-over
// menu opens. With no input the player never shoots: every attack runs out its countdown, and the
// fight ends with the last spell's explosion.
//
// Every frame's time is taken twice: on the clock (what a player waits) and as the CPU time of the
// thread that runs the game (on a busy machine the clock also counts the time the thread waited
// for a processor; the recording device draws on that thread, so its CPU time is the frame's own
// work). Reports the number of frames, the total time, the median, 95th and 99th percentile and
// the longest frame of each, with its step, the boss's object at that step and the bullets alive,
// then the same figures for every object the boss took (in the order it took them). The process
// sets up the C library's heap as the program does at its start.
//
//     bench_game_fight [--csv frames.csv] [--limit 90000] [--seed 12345]
//
// --csv writes one line per frame: step, its start on the monotonic clock in seconds (the clock
// perf record -k CLOCK_MONOTONIC stamps samples with, to pick a frame's samples), milliseconds on
// the clock and of CPU time, boss object, bullets alive; --limit is the most frames run before
// giving up; --seed is the seed randomize gives (the harness's by default).
#include "Frame_Times.h"
#include "game/Game_Harness.h"

#include "Game_Assets.h"
#include "app/Main_Startup.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Object_Table.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Frame {
    int step;
    double start; // seconds on the monotonic clock
    double ms;
    double cpuMs;
    int32_t boss; // the boss's object, -1 when there is no boss
    int32_t bullets;
};

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

const char* Name(int32_t object) {
    if (object < 0) return "(no boss)";
    const char* name = Object_Name(object);
    return name != nullptr ? name : "?";
}

// The figures of frames [from, to) by the time `of` gives.
template <typename Of>
void PrintFigures(const char* label, const std::vector<Frame>& frames, size_t from, size_t to, Of of) {
    std::vector<double> ms;
    double total = 0, bullets = 0;
    size_t longest = from;
    for (size_t i = from; i < to; ++i) {
        ms.push_back(of(frames[i]));
        total += of(frames[i]);
        bullets += frames[i].bullets;
        if (of(frames[i]) > of(frames[longest])) longest = i;
    }
    const double count = static_cast<double>(to - from);
    std::printf("  %-24s %6zu frames  total %8.1f ms  median %6.3f  p95 %6.3f  p99 %6.3f  max %7.3f ms at step %d "
                "(%d bullets)  mean bullets %.0f\n",
                label, to - from, total, frame_times::Median(ms), frame_times::Percentile(ms, 0.95),
                frame_times::Percentile(ms, 0.99), of(frames[longest]), frames[longest].step, frames[longest].bullets,
                bullets / count);
}

template <typename Of>
void Report(const char* title, const std::vector<Frame>& frames, Of of) {
    std::printf("%s\n", title);
    PrintFigures("whole fight", frames, 0, frames.size(), of);
    size_t longest = 0;
    int over = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (of(frames[i]) > of(frames[longest])) longest = i;
        over += of(frames[i]) > 16.7 ? 1 : 0;
    }
    std::printf("  longest frame: %.3f ms at step %d, boss object %s, %d bullets; frames over 16.7 ms: %d\n",
                of(frames[longest]), frames[longest].step, Name(frames[longest].boss), frames[longest].bullets, over);
    std::printf("  by the boss's object, in order:\n");
    for (size_t from = 0; from < frames.size();) {
        size_t to = from;
        while (to < frames.size() && frames[to].boss == frames[from].boss) ++to;
        PrintFigures(Name(frames[from].boss), frames, from, to, of);
        from = to;
    }
}

} // namespace

int main(int argc, char** argv) {
    Main_SetUpHeap();
    const char* csv = nullptr;
    int limit = 90000;
    HarnessOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--csv") == 0)
            csv = argv[i + 1];
        else if (std::strcmp(argv[i], "--limit") == 0)
            limit = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            options.randomizeSeed = static_cast<uint32_t>(std::atoll(argv[i + 1]));
    }

    GameHarness game(options);
    if (!game.Start()) {
        std::fprintf(stderr, "the game did not start:\n%s", game.Log().c_str());
        return 1;
    }
    game.RequestRoom(kRoom_rm_game);
    game.Run(151);
    if (game.Room() != kRoom_rm_game) {
        std::fprintf(stderr, "the game did not reach its room:\n%s", game.Log().c_str());
        return 1;
    }
    for (CInstance* script : game.Instances(kObject_obj_stage0_control)) Command_InstanceDestroy(script);
    game.Create(kObject_obj_test_sorro, 320, 96);
    const int first = game.StepCount();

    std::vector<Frame> frames;
    frames.reserve(80000);
    bool over = false;
    const auto start = std::chrono::steady_clock::now();
    while (!over && game.Running() && static_cast<int>(frames.size()) < limit) {
        const double cpuBefore = ThreadCpuMs();
        const auto before = std::chrono::steady_clock::now();
        game.Run(1);
        const auto after = std::chrono::steady_clock::now();
        const double cpuAfter = ThreadCpuMs();
        const std::vector<CInstance*> boss = game.Instances(kObject_enemy_parent);
        frames.push_back({game.StepCount() - 1, std::chrono::duration<double>(before.time_since_epoch()).count(),
                          std::chrono::duration<double, std::milli>(after - before).count(), cpuAfter - cpuBefore,
                          boss.empty() ? -1 : boss.front()->object_index,
                          static_cast<int32_t>(game.Instances(kObject_bullet_parent).size())});
        over = !game.Instances(kObject_obj_menu_gameOver).empty();
        // The harness keeps every observed text call; the fight draws texts every frame.
        if (frames.size() % 300 == 0) Harness_CallLog().clear();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!over) {
        std::fprintf(stderr, "no game-over menu after %zu frames\n", frames.size());
        return 1;
    }
    if (!game.Errors().empty()) {
        std::fprintf(stderr, "runtime errors:\n%s", game.Log().c_str());
        return 1;
    }
    std::printf("fight: boss made at step %d, game-over menu at step %d: %zu frames, wall time %.1f s "
                "(with the untimed counting between frames)\n",
                first, frames.back().step, frames.size(), wall);
    Report("on the clock:", frames, [](const Frame& frame) { return frame.ms; });
    Report("CPU time of the game's thread:", frames, [](const Frame& frame) { return frame.cpuMs; });

    if (csv != nullptr) {
        FILE* out = std::fopen(csv, "w");
        if (out == nullptr) return 1;
        std::fprintf(out, "step,start,ms,cpu_ms,boss,bullets\n");
        for (const Frame& frame : frames)
            std::fprintf(out, "%d,%.6f,%.4f,%.4f,%s,%d\n", frame.step, frame.start, frame.ms, frame.cpuMs,
                         Name(frame.boss), frame.bullets);
        std::fclose(out);
    }
    return 0;
}
