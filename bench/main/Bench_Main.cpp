/*
 * Runs an optional setUp, lets the library parse the arguments, then runs either the program's own
 * run step or the selected benchmarks, shuts the library down and calls tearDown.
 */
#include "Bench_Main.h"

#include <benchmark/benchmark.h>

namespace {

// A function-local static, so a BenchProgram built during static initialisation finds it already
// constructed.
BenchProgramSteps& Steps() {
    static BenchProgramSteps steps;
    return steps;
}

} // namespace

BenchProgram::BenchProgram(const BenchProgramSteps& steps) {
    Steps() = steps;
}

int main(int argc, char** argv) {
    const BenchProgramSteps& steps = Steps();
    if (steps.setUp != nullptr && !steps.setUp()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (steps.run != nullptr)
        steps.run();
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (steps.tearDown != nullptr) steps.tearDown();
    return 0;
}
