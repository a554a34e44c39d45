// Costs of calling an export of an external library: External_Call on a function of four numbers
// (argument conversion and the typed call through libffi), the same through the external_call4
// built-in, and the export called directly through its address as a floor.
#include "builtins/Builtin_Platform.h"
#include "platform/External_Library.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <dlfcn.h>

namespace {

int32_t DefineAdd4() {
    static const int32_t index = [] {
        const bool numbers[4] = {false, false, false, false};
        return DLL_Define(RUNNER_EXTERNAL_TEST_LIBRARY, "Add4", 0, 4, numbers, false);
    }();
    return index;
}

// The result is read through its address after every call, so no call can be left out.
void BM_ExternalCall_Add4(benchmark::State& state) {
    const int32_t index = DefineAdd4();
    RValue args[4] = {make_real(1), make_real(2), make_real(3), make_real(4)};
    RValue result = make_real(0);
    for (auto _ : state) {
        External_Call(index, 4, args, result);
        benchmark::DoNotOptimize(&result);
    }
    if (result.real != 10) state.SkipWithError("Add4 did not give 10");
}
BENCHMARK(BM_ExternalCall_Add4);

void BM_ExternalCall4Builtin_Add4(benchmark::State& state) {
    const int32_t index = DefineAdd4();
    const BuiltinImplList list = External_Builtins();
    TRoutine call4 = nullptr;
    for (size_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.rows[i].name, "external_call4") == 0) call4 = list.rows[i].function;
    RValue args[5] = {make_real(index), make_real(1), make_real(2), make_real(3), make_real(4)};
    RValue result = make_real(0);
    for (auto _ : state) {
        call4(result, nullptr, nullptr, 5, args);
        benchmark::DoNotOptimize(&result);
    }
    if (result.real != 10) state.SkipWithError("external_call4 did not give 10");
}
BENCHMARK(BM_ExternalCall4Builtin_Add4);

void BM_DirectCall_Add4(benchmark::State& state) {
    void* library = dlopen(RUNNER_EXTERNAL_TEST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    auto add4 = reinterpret_cast<double (*)(double, double, double, double)>(dlsym(library, "Add4"));
    double a = 1, b = 2, c = 3, d = 4, sum = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        sum = add4(a, b, c, d);
        benchmark::DoNotOptimize(&sum);
    }
    if (sum != 10) state.SkipWithError("Add4 did not give 10");
    dlclose(library);
}
BENCHMARK(BM_DirectCall_Add4);

} // namespace
