// Costs of the value model against plain C++ doing the same work, in one run:
// number + number and assignment against double, string concatenation and copies
// against std::string, array element reads and writes against std::vector. Ends with
// the ratio of each value-model figure to its plain counterpart.
#include "core/Value_Convert.h"
#include "core/Value_Operators.h"
#include "core/Value_RValue.h"

#include "Bench_Main.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {
// Functions come in pairs, one named Plain_ and one named Value_, that do the same work over the
// same inputs, so only the kind of value differs. Setup stays outside the timed loop, and
// DoNotOptimize keeps the compiler from folding the work away. The reporter at the end gathers
// each run's time by name and divides the pairs once everything has run.
constexpr int kChain = 1024; // operations per benchmark iteration

// ---- number + number ----------------------------------------------------------

void Plain_DoubleAdd(benchmark::State& state) {
    double step = 0.5;
    for (auto _ : state) {
        double total = 0;
        // Hides the value of step from the compiler, which could otherwise work out the sum
        // beforehand.
        benchmark::DoNotOptimize(step);
        for (int i = 0; i < kChain; ++i) {
            total = total + step;
            // Forces every partial sum to exist, so the loop cannot be merged into fewer
            // additions.
            benchmark::DoNotOptimize(total);
        }
    }
    // Turns the time of a whole iteration into a rate per operation; the factor must match the
    // inner loop's count.
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Plain_DoubleAdd);

void Value_NumberAdd(benchmark::State& state) {
    RValue step = make_real(0.5);
    for (auto _ : state) {
        RValue total = make_real(0);
        benchmark::DoNotOptimize(step);
        for (int i = 0; i < kChain; ++i) {
            // The total is both the destination and the left operand, so this relies on
            // RValue_AddValue reading its operands before it overwrites the result.
            RValue_AddValue(total, total, step);
            benchmark::DoNotOptimize(total);
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Value_NumberAdd);

void Plain_DoubleAssign(benchmark::State& state) {
    double source = 2.5, target = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            // Makes the source look changed in each round; without it the assignment could be
            // moved out of the loop and done once.
            benchmark::DoNotOptimize(source);
            target = source;
            benchmark::DoNotOptimize(target);
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Plain_DoubleAssign);

void Value_NumberAssign(benchmark::State& state) {
    RValue source = make_real(2.5), target = make_real(0);
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            benchmark::DoNotOptimize(source);
            RValue_Assign(target, source);
            benchmark::DoNotOptimize(target);
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Value_NumberAssign);

// ---- strings --------------------------------------------------------------------

void Plain_StdStringConcat(benchmark::State& state) {
    // The joined text has 13 + 5 = 18 characters, more than the 15 that libstdc++ keeps inside the
    // string object, so there each concatenation also pays for an allocation and its release.
    std::string a = "player_score_", b = "12345";
    for (auto _ : state) {
        std::string joined = a + b;
        benchmark::DoNotOptimize(joined.data());
    }
}
BENCHMARK(Plain_StdStringConcat);

void Value_StringConcat(benchmark::State& state) {
    // The joined value lives across iterations, so each addition writes over the string left by
    // the one before. Only the last result remains to be freed after the loop, along with the two
    // operands.
    RValue a = make_string("player_score_"), b = make_string("12345"), joined = make_undefined();
    for (auto _ : state) {
        RValue_AddValue(joined, a, b);
        benchmark::DoNotOptimize(joined);
    }
    RValue_Free(a);
    RValue_Free(b);
    RValue_Free(joined);
}
BENCHMARK(Value_StringConcat);

void Plain_StdStringCopyFree(benchmark::State& state) {
    // At 42 characters the text is too long for the inline buffer, so every copy has to allocate.
    std::string source = "a text longer than the small-string buffer";
    for (auto _ : state) {
        std::string copy = source;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(Plain_StdStringCopyFree);

void Value_StringCopyFree(benchmark::State& state) {
    RValue source = make_string("a text longer than the small-string buffer");
    for (auto _ : state) {
        // Each copy is paired with its own RValue_Free inside the loop, so the figure covers both,
        // as the destructor of the std::string copy does in the plain version. The source keeps
        // its own hold until the end.
        RValue copy = RValue_Copy(source);
        benchmark::DoNotOptimize(copy);
        RValue_Free(copy);
    }
    RValue_Free(source);
}
BENCHMARK(Value_StringCopyFree);

void Plain_DoubleCopyFree(benchmark::State& state) {
    double source = 4.5;
    for (auto _ : state) {
        double copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(Plain_DoubleCopyFree);

void Value_NumberCopyFree(benchmark::State& state) {
    RValue source = make_real(4.5);
    for (auto _ : state) {
        RValue copy = RValue_Copy(source);
        benchmark::DoNotOptimize(copy);
        RValue_Free(copy);
    }
}
BENCHMARK(Value_NumberCopyFree);

// ---- arrays ---------------------------------------------------------------------

constexpr int kArrayLength = 256;

void Plain_VectorRead(benchmark::State& state) {
    std::vector<double> values(kArrayLength, 1.0);
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < kArrayLength; ++i) {
            // Passing the whole vector makes the compiler assume that its pointer and elements may
            // have changed, so each read goes back to memory.
            benchmark::DoNotOptimize(values);
            total += values[static_cast<size_t>(i)];
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(Plain_VectorRead);

void Value_ArrayRead(benchmark::State& state) {
    RValue array = make_undefined();
    // The value starts undefined and becomes an array through these writes. It is filled before
    // the timed loop, so only reads are measured.
    for (int i = 0; i < kArrayLength; ++i) RValue_ArraySet(array, make_real(1.0), i);
    RValue element = make_real(0);
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < kArrayLength; ++i) {
            benchmark::DoNotOptimize(array);
            // One element value is reused as the output of every read; as_real then takes the
            // number out of it.
            RValue_ArrayGet(element, array, i);
            total += as_real(element);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kArrayLength);
    RValue_Free(array);
}
BENCHMARK(Value_ArrayRead);

void Plain_VectorWrite(benchmark::State& state) {
    std::vector<double> values(kArrayLength, 0.0);
    for (auto _ : state) {
        for (int i = 0; i < kArrayLength; ++i) {
            values[static_cast<size_t>(i)] = i;
            benchmark::DoNotOptimize(values.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(Plain_VectorWrite);

void Value_ArrayWrite(benchmark::State& state) {
    RValue array = make_undefined();
    // Writing the last index first brings the array to its full 256 elements, so the timed writes
    // replace elements and do not grow it. The vector is likewise given its size beforehand.
    RValue_ArraySet(array, make_real(0), kArrayLength - 1);
    for (auto _ : state) {
        for (int i = 0; i < kArrayLength; ++i) {
            RValue_ArraySet(array, make_real(i), i);
            benchmark::DoNotOptimize(array);
        }
    }
    state.SetItemsProcessed(state.iterations() * kArrayLength);
    RValue_Free(array);
}
BENCHMARK(Value_ArrayWrite);

// Collects each run's time so that the ratios can be printed at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Keeps only real measurements, not aggregates such as a mean or median. Under repetitions a
    // later run of the same name replaces the earlier one. The call to the base class is what
    // still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        // These strings must equal the registered function names. After a rename the look-up finds
        // nothing and the pair drops out of the list without a message.
        const std::pair<const char*, const char*> pairs[] = {
            {"Value_NumberAdd", "Plain_DoubleAdd"},           {"Value_NumberAssign", "Plain_DoubleAssign"},
            {"Value_StringConcat", "Plain_StdStringConcat"},  {"Value_StringCopyFree", "Plain_StdStringCopyFree"},
            {"Value_NumberCopyFree", "Plain_DoubleCopyFree"}, {"Value_ArrayRead", "Plain_VectorRead"},
            {"Value_ArrayWrite", "Plain_VectorWrite"},
        };
        std::printf("\nvalue model / plain C++ (time ratio):\n");
        for (const auto& [value, plain] : pairs) {
            auto v = times_.find(value);
            auto p = times_.find(plain);
            // A pair is left out when a filter kept either side from running, and a plain time of
            // zero is skipped to avoid dividing by it.
            if (v == times_.end() || p == times_.end() || p->second <= 0) continue;
            // Both times are in the same unit, so it cancels: 3.0 ns against 1.5 ns prints as
            // 2.00x.
            std::printf("  %-22s / %-24s %6.2fx\n", value, plain, v->second / p->second);
        }
    }

private:
    std::map<std::string, double> times_;
};
} // namespace

// The reporter is passed to the run and then asked for the ratios, which must come second because
// its times are filled in while the benchmarks run.
const BenchProgram kValuesBench({.run = [] {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
}});
