// One call of a Math built-in through the call table (compiled code's slot -> function id ->
// record, with its argument copies and result set-up) against the same built-in through its
// fast entry, which takes and returns plain numbers. abs and point_direction, each with the
// registered built-in placed near the end of a table the runner's size.
#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_Math.h"
#include "core/Compiled_Code.h"

#include "core/Function_Table.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {
constexpr int kChain = 1024; // calls per benchmark iteration

BUILTIN_ROUTINE(F_Filler) {}

enum class CallSlot : int32_t { abs, point_direction };

TRoutine FindIn(BuiltinImplList list, const char* name) {
    for (size_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.rows[i].name, name) == 0) return list.rows[i].function;
    return nullptr;
}

struct Setup {
    Setup() {
        char name[32];
        for (int i = 0; i < 2500; ++i) {
            std::snprintf(name, sizeof name, "filler_%d", i);
            Function_Add(name, &F_Filler, 0, 0);
        }
        Function_Add("abs", FindIn(MathNumbers_Builtins(), "abs"), 1, 0);
        Function_Add("point_direction", FindIn(MathVectors_Builtins(), "point_direction"), 4, 0);
        const char* const names[] = {"abs", "point_direction"};
        Compiled_ResolveCallTable(names, 2);
    }
};
void EnsureSetup() {
    static Setup setup;
}

void Abs_CallTable(benchmark::State& state) {
    EnsureSetup();
    Local x(-3.5), result;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            Call(nullptr, nullptr, result, CallSlot::abs, x);
            benchmark::DoNotOptimize(result.rv());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Abs_CallTable);

void Abs_FastEntry(benchmark::State& state) {
    double x = -3.5, total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            benchmark::DoNotOptimize(x);
            total += Direct_abs(x);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Abs_FastEntry);

void PointDirection_CallTable(benchmark::State& state) {
    EnsureSetup();
    Local x1(1.0), y1(2.0), x2(30.0), y2(-40.0), result;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            Call(nullptr, nullptr, result, CallSlot::point_direction, x1, y1, x2, y2);
            benchmark::DoNotOptimize(result.rv());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(PointDirection_CallTable);

void PointDirection_FastEntry(benchmark::State& state) {
    float x1 = 1, y1 = 2, x2 = 30, y2 = -40, total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            benchmark::DoNotOptimize(x1);
            total += Direct_point_direction(x1, y1, x2, y2);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(PointDirection_FastEntry);
} // namespace
