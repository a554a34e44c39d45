// The cost of the profiler's marker sites around a built-in call: the same call of a built-in
// through its record with no marker site, with the site while the profiler is off (a test of the
// byte Profiler_Active), and with the profiler on inside a frame (the marker opened and closed
// under the frame's tree). Also the interpreter's own call of a built-in from bytecode
// (VM_CallBuiltinFromBytecode, which has the site) off and on. Times per call; the ratio of "off"
// to "none" is what an unprofiled game pays for the sites.
#include "devtools/Profiler.h"
#include "core/Function_Table.h"
#include "core/Profiler_Marker.h"
#include "core/vm/VM_Call.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kChain = 1024; // calls per benchmark iteration

BUILTIN_ROUTINE(F_Add) {
    result.real = argc > 1 ? args[0].real + args[1].real : 0;
}

struct Setup {
    Setup() {
        Function_Add("bench_add", &F_Add, 2, 0);
        Function_Find("bench_add", &index);
        record = Function_Record(index);
    }
    int32_t index = -1;
    const RFunction* record = nullptr;
};
Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Both calls are followed by the same barrier, so that neither becomes a jump to the built-in (the
// interpreter's call has work after it in any case).
__attribute__((noinline)) void CallPlain(const RFunction* record, RValue& result, RValue* args) {
    record->function(result, nullptr, nullptr, 2, args);
    benchmark::ClobberMemory();
}

__attribute__((noinline)) void CallWithSite(const RFunction* record, int32_t index, RValue& result, RValue* args) {
    ProfilerMarkerScope marker(PROFILER_CATEGORY_BUILTIN, static_cast<uint32_t>(index));
    record->function(result, nullptr, nullptr, 2, args);
    benchmark::ClobberMemory();
}

// The profiler on, inside a frame, for the scope.
struct ProfilerOn {
    ProfilerOn() {
        CProfiler::Init(nullptr, 0, true);
        Profiler_SetEnabled(true);
        CProfiler::BeginFrame();
    }
    ~ProfilerOn() {
        CProfiler::EndFrame();
        Profiler_SetEnabled(false);
        CProfiler::Shutdown();
    }
};

void Marker_None(benchmark::State& state) {
    const Setup& setup = TheSetup();
    RValue args[2] = {make_real(1), make_real(2)};
    RValue result = make_real(0);
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) CallPlain(setup.record, result, args);
        benchmark::DoNotOptimize(result.real);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Marker_None);

void Marker_SiteOff(benchmark::State& state) {
    const Setup& setup = TheSetup();
    RValue args[2] = {make_real(1), make_real(2)};
    RValue result = make_real(0);
    Profiler_Active = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) CallWithSite(setup.record, setup.index, result, args);
        benchmark::DoNotOptimize(result.real);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Marker_SiteOff);

void Marker_SiteOn(benchmark::State& state) {
    const Setup& setup = TheSetup();
    RValue args[2] = {make_real(1), make_real(2)};
    RValue result = make_real(0);
    ProfilerOn on;
    if (Profiler_Active == 0) {
        state.SkipWithError("the profiler did not switch on");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) CallWithSite(setup.record, setup.index, result, args);
        benchmark::DoNotOptimize(result.real);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Marker_SiteOn);

void Interpreter_BuiltinCall(benchmark::State& state) {
    const Setup& setup = TheSetup();
    RValue args[2] = {make_real(1), make_real(2)};
    RValue result = make_real(0);
    const bool on = state.range(0) != 0;
    std::unique_ptr<ProfilerOn> profiler;
    if (on) profiler = std::make_unique<ProfilerOn>();
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) VM_CallBuiltinFromBytecode(nullptr, nullptr, result, 2, setup.index, args);
        benchmark::DoNotOptimize(result.real);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
    state.SetLabel(on ? "profiler on" : "profiler off");
}
BENCHMARK(Interpreter_BuiltinCall)->Arg(0)->Arg(1);

} // namespace
