// The runner's random generator against the standard library's Mersenne Twister, in one run.
#include "core/Support_Random.h"

#include <benchmark/benchmark.h>

#include <random>

// Each benchmark sets the same fixed seed (12345, as the Mersenne Twister below uses), and
// DoNotOptimize keeps every drawn value from being dropped.
static void BM_RandomNext(benchmark::State& state) {
    Random_SetSeed(12345);
    for (auto _ : state) benchmark::DoNotOptimize(Random_Next());
}
BENCHMARK(BM_RandomNext);

static void BM_RandomInt(benchmark::State& state) {
    Random_SetSeed(12345);
    for (auto _ : state) benchmark::DoNotOptimize(Random_Int(1000));
}
BENCHMARK(BM_RandomInt);

static void BM_RandomReal(benchmark::State& state) {
    Random_SetSeed(12345);
    for (auto _ : state) benchmark::DoNotOptimize(Random_Real(1.0));
}
BENCHMARK(BM_RandomReal);

// The standard library's generator, timed in the same run as the runner's calls so the two can be
// compared: one 32-bit value per iteration.
static void BM_Mt19937(benchmark::State& state) {
    std::mt19937 generator(12345);
    for (auto _ : state) benchmark::DoNotOptimize(generator());
}
BENCHMARK(BM_Mt19937);
