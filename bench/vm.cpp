// The interpreter on two programs, written as a compiler of the script language would emit
// them: a loop summing 1 to 10,000,000 in locals, and a recursive script fib(27) reading its
// argument through the built-in variable argument0. bench/vm_compare.sh runs the same two
// programs in Lua 5.4 beside these and prints the ratios.
//
//   cmake --build --preset release -j3 --target bench_vm && build/release/bench/bench_vm
#include "core/Code_Entry.h"
#include "core/Core_Hooks.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Exec.h"
#include "gamefile/GameFile_Bytecode.h"
#include "gamefile/GameFile_BytecodeSamples.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// Programs are assembled from text once, kept in s_programs, and offered to the runner through
// CodeCount and Describe. RunEntry then executes one by its index and hands back the number it
// returns, which each benchmark checks. This small program is the entry for the recursive case: it
// pushes 27, converts it to a value, calls scr_fib with that one argument and returns the result.
const char* const kCallFib = R"(
        push.e 27
        conv.i.v
        call.i scr_fib 1
        ret.v
)";

struct Program {
    std::string name;
    std::vector<uint8_t> bytes;
};
// Describe hands out pointers into these elements. A deque does not move its elements when more
// are appended, so those pointers survive; in a vector a reallocation could break them.
std::deque<Program> s_programs;

int32_t CodeCount() {
    return static_cast<int32_t>(s_programs.size());
}
bool Describe(int32_t index, CodeRecordInfo* out) {
    if (index < 0 || index >= CodeCount()) return false;
    const Program& program = s_programs[static_cast<size_t>(index)];
    *out = CodeRecordInfo{};
    out->name = program.name.c_str();
    out->code = program.bytes.data();
    out->length = static_cast<int32_t>(program.bytes.size());
    out->localCount = 4;
    return true;
}

// The order matters: built-in variables are registered before argument0 is looked up, and the
// programs and hooks are in place before the scripts are prepared.
struct Setup {
    Setup() {
        BuiltinVars_InstallRegistrars();
        Variable_BuiltIn_Init();
        gamefile::BytecodeSymbols symbols;
        symbols.variables = {{"sum", 100000}, {"i", 100001}, {"argument0", Variable_BuiltIn_Find("argument0")}};
        symbols.functions = {{"scr_fib", 100000}};
        // Position decides the code index. RunEntry(0) runs the sum and RunEntry(2) the call to
        // fib, while the 1 in the script record matches the script's place here.
        const std::pair<const char*, std::string> programs[] = {
            {"vtl_sum", gamefile::SampleSumLoop(10000000)},
            {"vtl_Script_scr_fib", gamefile::SampleFibScript("scr_fib")},
            {"vtl_call_fib", kCallFib}};
        for (const auto& [name, text] : programs) s_programs.push_back({name, gamefile::Assemble(text, symbols).bytes});
        CoreHooks core = Core_Hooks();
        core.bytecode = {&CodeCount, &Describe, nullptr, 0, 0};
        Core_SetHooks(core);
        VM_ResetStringCache();
        Variable_SetGlobalObject(ZOObjectBase_Create(4, VALUE_UNSET, true));
        const ScriptRecord fib{"scr_fib", 1};
        Script_LoadRecords(&fib, 1);
        if (!Script_Prepare()) std::fprintf(stderr, "scripts could not be prepared\n");
        VM_Init();
    }
};

double RunEntry(int32_t index) {
    // Built on the first call and then reused; a second Setup would append the programs again.
    static Setup setup;
    CCode code(index, 0);
    RValue result = make_undefined();
    VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
    // The number is taken out before the result is freed.
    const double number = result.real;
    RValue_Free(result);
    return number;
}

void VM_SumTo10Million(benchmark::State& state) {
    for (auto _ : state) {
        const double sum = RunEntry(0);
        // The sum is 10,000,000 x 10,000,001 / 2 = 50,000,005,000,000, which a double holds
        // exactly, so comparing for equality is sound.
        if (sum != 50000005000000.0) state.SkipWithError("wrong sum");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(VM_SumTo10Million)->Unit(benchmark::kMillisecond)->Iterations(5);

void VM_Fib27(benchmark::State& state) {
    for (auto _ : state) {
        const double fib = RunEntry(2);
        if (fib != 196418.0) state.SkipWithError("wrong fib(27)");
        benchmark::DoNotOptimize(fib);
    }
}
BENCHMARK(VM_Fib27)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
