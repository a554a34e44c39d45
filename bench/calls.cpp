// Costs of calling a built-in from compiled code: through the call table (slot -> function
// id -> record), by table index, and through a fast entry (the routine itself, with the
// running-built-in record set), against a plain C++ call doing the same work; the
// interpreter's form of the call; and a call shorter than the built-in's registered count,
// which is handed undefined values up to that count. Also a with-block over 3000 instances of
// one object.
#include "core/Compiled_Code.h"
#include "core/Core_Hooks.h"

#include "core/Function_Table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kChain = 1024; // calls per benchmark iteration

BUILTIN_ROUTINE(F_Max) {
    double best = argc > 0 ? ZOGetReal(args, 0) : 0;
    for (int i = 1; i < argc; ++i) best = std::max(best, ZOGetReal(args, i));
    result = make_real(best);
}
BUILTIN_ROUTINE(F_Filler) {}
// The larger of its first two arguments; registered with 2 ("max2") and with 3 ("max2_of3").
BUILTIN_ROUTINE(F_MaxOfTwo) {
    result = make_real(std::max(ZOGetReal(args, 0), ZOGetReal(args, 1)));
}

enum class CallSlot : int32_t { max };

// A table the size of the runner's, with the called built-in near its end.
struct Setup {
    Setup() {
        char name[32];
        for (int i = 0; i < 2600; ++i) {
            std::snprintf(name, sizeof name, "filler_%d", i);
            Function_Add(name, &F_Filler, 0, 0);
        }
        Function_Add("max", &F_Max, FUNCTION_ANY_ARGS, 0);
        Function_Add("max2", &F_MaxOfTwo, 2, 0);
        Function_Add("max2_of3", &F_MaxOfTwo, 3, 0);
        const char* const names[] = {"max"};
        Compiled_ResolveCallTable(names, 1);
        fast = Compiled_FastEntry("max");
        Function_Find("max", &index);
        Function_Find("max2", &exact);
        Function_Find("max2_of3", &shortOfThree);
    }
    FastEntry fast{};
    int32_t index = -1;
    int32_t exact = -1;        // registered with the two arguments it is called with
    int32_t shortOfThree = -1; // registered with 3, called with 2
};
Setup& TheSetup() {
    static Setup setup;
    return setup;
}

__attribute__((noinline)) double PlainMax(double a, double b) {
    return std::max(a, b);
}

void Plain_Call(benchmark::State& state) {
    double a = 1, b = 2, total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            benchmark::DoNotOptimize(a);
            total += PlainMax(a, b);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Plain_Call);

void Builtin_CallTable(benchmark::State& state) {
    TheSetup();
    Local a(1.0), b(2.0), result;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            Call(nullptr, nullptr, result, CallSlot::max, a, b);
            benchmark::DoNotOptimize(result.rv());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Builtin_CallTable);

void Builtin_ByIndex(benchmark::State& state) {
    int32_t index = TheSetup().index;
    RValue a = make_real(1), b = make_real(2), result = make_undefined();
    RValue* args[] = {&a, &b};
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            VM_CallBuiltin(nullptr, nullptr, result, 2, index, args);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Builtin_ByIndex);

void Builtin_FastEntry(benchmark::State& state) {
    const FastEntry& fast = TheSetup().fast;
    Local a(1.0), b(2.0), result;
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            CallFast(fast, nullptr, nullptr, result, a, b);
            benchmark::DoNotOptimize(result.rv());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Builtin_FastEntry);

// Two arguments, by index (compiled code's form) or in the interpreter's form (arguments in
// place, result starting at 0, a stack-trace frame); `Short` calls the built-in registered with 3.
template <bool Bytecode, bool Short>
void Builtin_TwoArguments(benchmark::State& state) {
    int32_t index = Short ? TheSetup().shortOfThree : TheSetup().exact;
    RValue values[] = {make_real(1), make_real(2)};
    RValue* pointers[] = {&values[0], &values[1]};
    RValue result = make_undefined();
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            if constexpr (Bytecode)
                VM_CallBuiltinFromBytecode(nullptr, nullptr, result, 2, index, values);
            else
                VM_CallBuiltin(nullptr, nullptr, result, 2, index, pointers);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Builtin_TwoArguments<false, false>)->Name("Builtin_ByIndexExactCount");
BENCHMARK(Builtin_TwoArguments<false, true>)->Name("Builtin_ByIndexShortCall");
BENCHMARK(Builtin_TwoArguments<true, false>)->Name("Builtin_FromBytecodeExactCount");
BENCHMARK(Builtin_TwoArguments<true, true>)->Name("Builtin_FromBytecodeShortCall");

// ---- with-block ----------------------------------------------------------------------

struct Bullet {
    WithMembership membership{};
    double x = 0;
};

class Bullets final : public IWithDirectory {
public:
    explicit Bullets(size_t n) : items(n) {}
    std::vector<Bullet> items;
    CInstance* FindById(int32_t) override { return nullptr; }
    bool IsRunnable(const CInstance*) override { return true; }
    bool ObjectExists(int32_t objectIndex) override { return objectIndex == 0; }
    void ForEachActive(IWithVisitor& visitor) override { ForEachOfObject(0, visitor); }
    void ForEachOfObject(int32_t, IWithVisitor& visitor) override {
        for (Bullet& b : items) visitor.Visit(reinterpret_cast<CInstance*>(&b));
    }
    void ForEachPendingOfObject(int32_t, IWithVisitor&) override {}
    void ForEachDeactivatedOfObject(int32_t, IWithVisitor&) override {}
    WithMembership& Membership(CInstance* instance) override { return reinterpret_cast<Bullet*>(instance)->membership; }
};

void With_3000Instances(benchmark::State& state) {
    Bullets bullets(3000);
    CoreHooks core = Core_Hooks();
    core.vm.instanceDirectory = &bullets;
    Core_SetHooks(core);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    for (auto _ : state) {
        for (WithBlock with(self, other, 0); with.Running(); with.Next()) reinterpret_cast<Bullet*>(self)->x += 1;
    }
    core.vm.instanceDirectory = nullptr;
    Core_SetHooks(core);
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(With_3000Instances);
} // namespace
