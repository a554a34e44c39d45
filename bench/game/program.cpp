// The real `barrage` program as a player starts it, in a window under an X server (the one of
// DISPLAY, or one of its own), driven by an input script:
// - StartUpToFirstFrame: from the process start to the end of rm_intro's first frame, once it
//   has been shown: the program writes the frame's hash line then (RUNNER_FRAME_HASHES, here a
//   pipe this benchmark watches). The script quits in that frame; to_exit_ms is the time to the
//   process's exit, the shutdown included. Each start is a first start: the save area is new,
//   and the game writes its settings file (which the program puts on the disk before going on).
// - StartUpReturning: the same with the save area of an earlier (untimed) start kept, as a player
//   starts the game again: the settings are there and only read.
// Both report the median start too (median_ms), as one slow disk write moves the mean.
// - PlayedRun: the intro, the menus into the game room and 1,200 frames of play with shots held,
//   focus, moves and a bomb; the frames run unpaced. Reported: the run's time per frame and the
//   program's peak resident memory.
// Every run's peak resident memory is the counter peak_rss_MB. BARRAGE_PROGRAM names another
// build of the program to run instead (to set two builds side by side).
#include "app/Runner_Process.h"
#include "support/Scratch_Folder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    bool ok = false;
    double seconds = 0;           // to the process's exit
    double firstFrameSeconds = 0; // to the first frame's hash line, when watched
    double peakResidentMB = 0;
};

std::unique_ptr<runner_process::XvfbServer> s_server;

std::string Display() {
    if (!runner_process::EnsureDisplay(&s_server)) return "";
    return std::getenv("DISPLAY");
}

// The program to run: BARRAGE_PROGRAM's, else the one built beside this benchmark.
std::string Program() {
    const char* program = std::getenv("BARRAGE_PROGRAM");
    return program != nullptr && *program != '\0' ? program : BARRAGE_EXECUTABLE;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the frame lines the program writes into `lines` (a pipe opened without blocking) until
// the program closes it or exits, noting when the first whole line came. Returns whether the
// program was reaped here (its status and usage then filled in).
bool WatchFrameLines(int lines, pid_t child, std::chrono::steady_clock::time_point start, Outcome& outcome, int* status,
                     struct rusage* usage) {
    bool first = false;
    for (;;) {
        struct pollfd watch = {lines, POLLIN, 0};
        if (poll(&watch, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t got = read(lines, buffer, sizeof buffer);
            if (got > 0) {
                if (!first && std::memchr(buffer, '\n', size_t(got)) != nullptr) {
                    first = true;
                    outcome.firstFrameSeconds = SecondsSince(start);
                }
                continue;
            }
            if (got == 0 && (watch.revents & POLLHUP) != 0) return false; // the program closed it
        }
        // Nothing to read: the program may have ended without opening the pipe.
        if (wait4(child, status, WNOHANG, usage) == child) return true;
    }
}

// Runs the program in a fresh folder with `script`; its output is dropped. With `watchFirstFrame`
// the frame hash lines go through a pipe and the first one's time is kept.
Outcome RunScript(const std::string& script, bool watchFirstFrame = false, const std::string& dataHome = "") {
    Outcome outcome;
    const std::string program = Program();
    char pattern[] = "/tmp/barrage_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return outcome;
    const std::string folder = pattern;
    std::ofstream(folder + "/script.txt") << script;
    std::vector<std::string> environment = {"DISPLAY=" + Display(), "SDL_AUDIODRIVER=dummy",
                                            "XDG_DATA_HOME=" + (dataHome.empty() ? folder + "/data" : dataHome),
                                            "RUNNER_INPUT_SCRIPT=" + folder + "/script.txt"};
    int lines = -1;
    if (watchFirstFrame) {
        const std::string pipe = folder + "/frames";
        // Opened for reading before the program starts, so that its opening for writing does not wait.
        if (mkfifo(pipe.c_str(), 0600) == 0) lines = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (lines < 0) return outcome;
        environment.push_back("RUNNER_FRAME_HASHES=" + pipe);
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    bool waited = false;
    if (lines >= 0) {
        if (child > 0) waited = WatchFrameLines(lines, child, start, outcome, &status, &usage);
        close(lines);
    }
    if (!waited) waited = child > 0 && wait4(child, &status, 0, &usage) == child;
    outcome.seconds = SecondsSince(start);
    outcome.ok =
        waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!watchFirstFrame || outcome.firstFrameSeconds > 0);
    outcome.peakResidentMB = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) outcome.ok = false;
    return outcome;
}

void Report(benchmark::State& state, const std::string& script, double frames) {
    double peak = 0;
    for (auto _ : state) {
        const Outcome outcome = RunScript(script);
        if (!outcome.ok) {
            state.SkipWithError("the program did not run to its scripted end");
            return;
        }
        state.SetIterationTime(outcome.seconds / frames);
        if (outcome.peakResidentMB > peak) peak = outcome.peakResidentMB;
    }
    state.counters["peak_rss_MB"] = peak;
}

constexpr const char kQuitInTheFirstFrame[] = "0 quit\n";

// Times starts to the first frame into `state`; `dataHome` is the save area's parent folder to
// keep between starts (empty: a new one each time).
void ReportStartUps(benchmark::State& state, const std::string& dataHome) {
    double peak = 0;
    double toExit = 0;
    std::vector<double> starts;
    for (auto _ : state) {
        const Outcome outcome = RunScript(kQuitInTheFirstFrame, true, dataHome);
        if (!outcome.ok) {
            state.SkipWithError("the program did not show its first frame and exit");
            return;
        }
        state.SetIterationTime(outcome.firstFrameSeconds);
        starts.push_back(outcome.firstFrameSeconds * 1000.0);
        toExit += outcome.seconds;
        if (outcome.peakResidentMB > peak) peak = outcome.peakResidentMB;
    }
    std::sort(starts.begin(), starts.end());
    state.counters["median_ms"] = starts.empty() ? 0.0 : starts[starts.size() / 2];
    state.counters["peak_rss_MB"] = peak;
    state.counters["to_exit_ms"] = benchmark::Counter(toExit * 1000.0, benchmark::Counter::kAvgIterations);
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
    ReportStartUps(state, "");
}

void BM_StartUpReturning(benchmark::State& state) {
    const ScratchFolder home("barrage_bench_home_");
    // The first start makes the save area and the settings; it is not timed.
    if (RunScript(kQuitInTheFirstFrame, true, home.Path()).ok)
        ReportStartUps(state, home.Path());
    else
        state.SkipWithError("the first start did not show its first frame and exit");
}

void BM_PlayedRun(benchmark::State& state) {
    // The road as the end-to-end test drives it, then 1,200 frames of play from frame 440.
    const std::string script = "200 tap Z\n240 tap Up\n300 tap Z\n340 tap Z\n"
                               "440 down Z\n500 hold 600 Left Shift\n520 hold 60 Left\n600 hold 90 Right\n"
                               "700 hold 40 Up\n760 hold 40 Down\n840 tap X\n1640 quit\n";
    Report(state, script, 1641);
}

BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartUpReturning)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlayedRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
