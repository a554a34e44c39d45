// One call of a Math built-in (abs) in the runner's real function table: through the compiled
// code's call table (slot -> function id -> record, arguments copied, result prepared) and
// through its fast entry Direct_abs (a plain function on a double). The Math implementations
// live in their own lists: while abs has no function yet the call-table run reports that it was
// skipped, and while Direct_abs is not linked in the fast-entry run does the same. For
// comparison, date_time_of (one number in, one number out, like abs) through the call table.
#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Register.h"
#include "core/Compiled_Code.h"
#include "core/Console_Output.h"

#include <benchmark/benchmark.h>

// The fast entry, when the program has it.
extern double Direct_abs(double value) __attribute__((weak));

namespace {

constexpr int kChain = 1024; // calls per benchmark iteration

enum class MathSlot : int32_t { abs, date_time_of };

struct Setup {
    Setup() {
        DummyConsole quiet;
        tagIConsole* savedStartup = g_StartupConsole;
        tagIConsole* savedDebug = g_DebugConsole;
        g_StartupConsole = g_DebugConsole = &quiet;
        Camera_InitFunctions();
        InitVTLFunctions(BuiltinContext{});
        g_StartupConsole = savedStartup;
        g_DebugConsole = savedDebug;
        const char* const names[] = {"abs", "date_time_of"};
        Compiled_ResolveCallTable(names, 2);
        int32_t id = -1;
        implemented = Function_Find("abs", &id) && Function_Record(id)->function != &Builtin_NotImplemented;
    }
    bool implemented = false;
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void MathAbs_CallTable(benchmark::State& state) {
    if (!TheSetup().implemented) {
        state.SkipWithError("abs has no function in this build");
        return;
    }
    Local value(-2.5), result;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            Call(nullptr, nullptr, result, MathSlot::abs, value);
            benchmark::DoNotOptimize(result.rv());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(MathAbs_CallTable);

void DateTimeOf_CallTable(benchmark::State& state) {
    TheSetup();
    Local value(42000.25), result;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            Call(nullptr, nullptr, result, MathSlot::date_time_of, value);
            benchmark::DoNotOptimize(result.rv());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(DateTimeOf_CallTable);

void MathAbs_FastEntry(benchmark::State& state) {
    if (Direct_abs == nullptr) {
        state.SkipWithError("Direct_abs is not linked into this build");
        return;
    }
    double value = -2.5;
    double total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            benchmark::DoNotOptimize(value);
            total += Direct_abs(value);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(MathAbs_FastEntry);

} // namespace
