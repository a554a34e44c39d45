// Small-block allocation through the memory manager against malloc/free, on one thread and
// on four threads. Two patterns: one block allocated and freed at once (the allocator's best
// case), and a batch of 1,024 blocks of mixed small sizes allocated, then freed.
// After the run the program prints manager/malloc time ratios (below 1: the manager is faster).
//
// The one-thread runs are made twice: first while the process has no other thread (both
// allocators then skip their locks, as glibc's malloc does), then again with an idle second
// thread alive, as in the real runner, where the manager takes its lock on every call.
#include "core/Memory_Manager.h"

#include "Bench_Main.h"
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr int kBatch = 1024;
// Mixed request sizes in the pooled range (1..256), fixed so both allocators see the same.
constexpr size_t kSizes[16] = {8, 24, 16, 40, 12, 64, 32, 100, 20, 48, 8, 200, 16, 32, 24, 256};

struct ManagerAllocator {
    static void* Alloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }
    static void Free(void* block) { MemoryManager::Free(block); }
};
struct MallocAllocator {
    static void* Alloc(size_t size) { return std::malloc(size); }
    static void Free(void* block) { std::free(block); }
};

template <typename Allocator>
void BM_AllocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* block = Allocator::Alloc(32);
        benchmark::DoNotOptimize(block);
        Allocator::Free(block);
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Allocator>
void BM_Batch(benchmark::State& state) {
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            blocks[i] = Allocator::Alloc(kSizes[i & 15]);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = 0; i < kBatch; ++i) Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

BENCHMARK(BM_AllocFree<ManagerAllocator>)->Name("AllocFree/manager")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_AllocFree<MallocAllocator>)->Name("AllocFree/malloc")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Batch<ManagerAllocator>)->Name("Batch/manager")->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Batch<MallocAllocator>)->Name("Batch/malloc")->Threads(1)->Threads(4)->UseRealTime();

// Keeps the time per item of every run, keyed "pattern|threads|allocator".
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const std::string name = run.benchmark_name(); // e.g. "Batch/manager/real_time/threads:4"
            const size_t slash = name.find('/');
            const size_t allocatorEnd = name.find('/', slash + 1);
            const std::string pattern = name.substr(0, slash);
            const std::string allocator = name.substr(slash + 1, allocatorEnd - slash - 1);
            const std::string key = phase_ + pattern + " threads:" + std::to_string(run.threads);
            // Real time per iteration of the whole group of threads.
            times_[key][allocator] = run.GetAdjustedRealTime();
        }
    }
    void SetPhase(const std::string& phase) { phase_ = phase; }
    void PrintRatios() const {
        std::printf("\nmanager / malloc (time per iteration; below 1.00 the manager is faster)\n");
        for (const auto& [key, byAllocator] : times_) {
            auto manager = byAllocator.find("manager");
            auto system = byAllocator.find("malloc");
            if (manager == byAllocator.end() || system == byAllocator.end()) continue;
            std::printf("  %-48s %.2f\n", key.c_str(), manager->second / system->second);
        }
    }

private:
    std::string phase_;
    std::map<std::string, std::map<std::string, double>> times_;
};

} // namespace

const BenchProgram kMemoryBench({.run = [] {
    RatioReporter reporter;
    reporter.SetPhase("1: single-threaded process, ");
    benchmark::RunSpecifiedBenchmarks(&reporter, "threads:1$");

    std::atomic<bool> stop{false};
    std::thread idle([&stop] {
        while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    reporter.SetPhase("2: with other threads, ");
    benchmark::RunSpecifiedBenchmarks(&reporter, ".");
    stop = true;
    idle.join();
    reporter.PrintRatios();
}});
