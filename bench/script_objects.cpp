// Costs of script-object mode: a property read of a script object with JS_GetValue beside an
// instance-variable read by slot (the compiled-code path), a throw caught two script calls up,
// a member call on a primitive text of 100 KB, and the text of doubles by F_JS_ToString beside
// snprintf "%.17g".
//
//   cmake --build --preset release -j3 --target bench_script_objects && build/release/bench/bench_script_objects
#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Lists.h"
#include "builtins/Builtin_Register.h"
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Value_Convert.h"
#include "core/Variable_Global.h"
#include "core/Variable_Slots.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_Garbage.h"
#include "gamefile/GameFile_Bytecode.h"
#include "script/JS_Call.h"
#include "script/JS_Convert.h"
#include "script/JS_Library.h"
#include "script/JS_Object.h"
#include "script/JS_Property.h"
#include "script/JS_Setup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kReads = 1024;
constexpr int kThrows = 1000;

// ---- the interpreter and the library ---------------------------------------------------------

struct Program {
    std::string name;
    std::vector<uint8_t> bytes;
    int32_t start;
};
std::deque<Program> s_programs;
std::vector<std::string> s_strings;
std::vector<const char*> s_stringPointers;

int32_t CodeCount() { return static_cast<int32_t>(s_programs.size()); }
bool Describe(int32_t index, CodeRecordInfo* out) {
    if (index < 0 || index >= CodeCount()) return false;
    const Program& program = s_programs[static_cast<size_t>(index)];
    *out = CodeRecordInfo{};
    out->name = program.name.c_str();
    out->code = program.bytes.data();
    out->length = static_cast<int32_t>(program.bytes.size());
    out->localCount = 4;
    out->startOffset = program.start;
    return true;
}

// thrower() throws new Error("boom"); middle() calls it; the loop calls middle() kThrows times,
// each inside a try whose catch takes the exception.
const char* const kThrower = R"(
        exit.i
        push.s "boom"
        conv.s.v
        push.v global.Error
        call.i @@new@@ 2
        call.i @@throw@@ 1
        popz.v
        exit.i
)";
const char* const kMiddle = R"(
        exit.i
        call.i thrower 0
        popz.v
        exit.i
)";
const char* const kLoop = R"(
        push.e 0
        conv.i.v
        pop.v.v local.i
    loop:
        push.l.v i
        push.i THROWS
        set.i.v lt
        bf end
        push.i -1
        conv.i.v
        push.i CATCH
        conv.i.v
        call.i @@try_hook@@ 2
        popz.v
        call.i middle 0
        popz.v
        call.i @@try_unhook@@ 0
        popz.v
        b next
    caught:
        pop.v.v local.e
        call.i @@try_unhook@@ 0
        popz.v
        call.i @@finish_catch@@ 0
        popz.v
    next:
        push.l.v i
        push.e 1
        add.i.v
        pop.v.v local.i
        b loop
    end:
        push.l.v i
        ret.v
)";

std::string Replace(std::string text, const std::string& word, const std::string& by) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

struct Setup {
    ZOObjectBase* global;
    Setup() {
        global = ZOObjectBase_Create(4, VALUE_UNSET, true);
        Variable_SetGlobalObject(global);
        JS_SetScriptObjectMode(true);
        JS_InitStandardObjects();
        Builtin_RegisterTable(Family_ScriptInternals(), BuiltinContext{}, Builtin_RunnerBinder());
        gamefile::BytecodeSymbols symbols;
        symbols.variables = {{"i", 100001}, {"e", 100002}, {"Error", 100003}};
        for (int32_t i = 0; i < Function_Count(); ++i) symbols.functions[Function_Record(i)->name] = i;
        symbols.functions["thrower"] = 100000;
        symbols.functions["middle"] = 100001;
        symbols.stringIndex = [](const std::string& text) {
            s_strings.push_back(text);
            return static_cast<int32_t>(s_strings.size() - 1);
        };
        s_programs.push_back({"thrower", gamefile::Assemble(kThrower, symbols).bytes, 4});
        s_programs.push_back({"middle", gamefile::Assemble(kMiddle, symbols).bytes, 4});
        std::string loop = Replace(kLoop, "THROWS", std::to_string(kThrows));
        const gamefile::Bytecode draft = gamefile::Assemble(Replace(loop, "CATCH", "0"), symbols);
        loop = Replace(loop, "CATCH", std::to_string(draft.labels.at("caught")));
        s_programs.push_back({"vtl_throws", gamefile::Assemble(loop, symbols).bytes, 0});
        for (const std::string& text : s_strings) s_stringPointers.push_back(text.c_str());
        Code_SetBytecodeHooks({&CodeCount, &Describe, s_stringPointers.data(),
                               static_cast<int32_t>(s_stringPointers.size()), 0});
        // The global "Error" is slot 3 of the global object: the constructor goes there.
        RValue constructor = make_undefined();
        JS_GetValue(global, constructor, "Error");
        *global->GetSlotRef(3) = constructor;
        const ScriptRecord scripts[] = {{"thrower", 0}, {"middle", 1}};
        Script_LoadRecords(scripts, 2);
        if (!Script_Prepare()) std::fprintf(stderr, "scripts could not be prepared\n");
        VM_Init();
    }
};

Setup& Library() {
    static Setup setup;
    return setup;
}

void Script_ThrowCaughtTwoCallsUp(benchmark::State& state) {
    Library();
    for (auto _ : state) {
        CCode code(2, 0);
        RValue result = make_undefined();
        VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
        if (result.real != kThrows) state.SkipWithError("the loop did not run through");
        RValue_Free(result);
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kThrows);
}
BENCHMARK(Script_ThrowCaughtTwoCallsUp)->Unit(benchmark::kMillisecond);

// ---- property reads ------------------------------------------------------------------------------

// Names of properties of a script object (named-property nodes) and the slots of an instance
// read in the same scattered order.
constexpr const char* kNames[8] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};

void Script_GetValue(benchmark::State& state) {
    Library();
    ZOObjectBase* object = JS_NewPlainObject();
    for (int i = 0; i < 8; ++i) JS_SetProperty(object, kNames[i], make_real(i), JS_ATTR_ALL);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kReads; ++i) {
            RValue value = make_undefined();
            JS_GetValue(object, value, kNames[(i * 3) & 7]);
            sum += value.real;
            RValue_Free(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(Script_GetValue);

void Script_InstanceVariableRead(benchmark::State& state) {
    ZOObjectBase* instance = ZOObjectBase_Create(8, VALUE_UNSET, true);
    for (int32_t slot = 0; slot < 8; ++slot) Variable_Instance_Set(instance, slot, make_real(slot));
    for (auto _ : state) {
        benchmark::DoNotOptimize(instance);
        double sum = 0;
        for (int i = 0; i < kReads; ++i) sum += as_real(Variable_Instance_Get(instance, (i * 3) & 7));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
    ZOObjectBase_Release(instance);
}
BENCHMARK(Script_InstanceVariableRead);

// ---- member calls on a long text ------------------------------------------------------------------

// s.charCodeAt(i) on a primitive text of 100 KB, as a member call runs it: the text wrapped in a
// String object (ToObject), the member read from it and called with the wrapper as this. The
// wrappers are left to the collector, which runs between the timed rounds.
void Script_CharCodeAtOfALongText(benchmark::State& state) {
    Library();
    constexpr int kCalls = 64;
    const std::string long_text(100000, 'x');
    RValue text = make_string(long_text.c_str());
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kCalls; ++i) {
            RValue wrapper = make_undefined();
            F_JS_ToObject(wrapper, text);
            RValue member = make_undefined();
            JS_GetValue(JS_ObjectOf(wrapper), member, "charCodeAt");
            RValue position = make_real(i * 1500);
            RValue code = make_undefined();
            JS_Call(JS_ObjectOf(wrapper), code, JS_ObjectOf(member), 1, &position);
            sum += code.real;
            RValue_Free(code);
            RValue_Free(member);
            RValue_Free(wrapper);
        }
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    RValue_Free(text);
}
BENCHMARK(Script_CharCodeAtOfALongText)->Unit(benchmark::kMicrosecond);

// ---- text of doubles ---------------------------------------------------------------------------------

// Doubles of every magnitude, most of them needing 15 to 17 digits.
double DoubleAt(int i) { return (i % 2 == 0 ? 1 : -1) * (i * 0.1234567891234567 + 1e-3) * std::pow(10.0, (i % 40) - 20); }

void Script_ToStringOfDoubles(benchmark::State& state) {
    std::vector<RValue> values;
    for (int i = 0; i < kReads; ++i) values.push_back(make_real(DoubleAt(i)));
    for (auto _ : state) {
        for (const RValue& value : values) {
            RValue text = make_undefined();
            F_JS_ToString(text, value);
            benchmark::DoNotOptimize(text.str);
            RValue_Free(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(Script_ToStringOfDoubles);

void Script_SnprintfOfDoubles(benchmark::State& state) {
    std::vector<double> values;
    for (int i = 0; i < kReads; ++i) values.push_back(DoubleAt(i));
    for (auto _ : state) {
        for (double value : values) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.17g", value);
            // The same string value F_JS_ToString ends in.
            RValue text = make_string(buffer);
            benchmark::DoNotOptimize(text.str);
            RValue_Free(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(Script_SnprintfOfDoubles);

} // namespace

BENCHMARK_MAIN();
