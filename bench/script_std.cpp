// Costs of the standard objects of script-object mode: building them at a load (with every
// built-in family registered, as a game has them: the built-ins object holds a function object per
// built-in), sorting 10^5 numbers with the default comparison beside a comparison written in
// script (with the time of one comparison: for the script, one call), and JSON.stringify / JSON.parse of an object of
// 10^4 members beside json_encode / json_decode of a ds_map of the same members.
//
//   cmake --build build/rel -j3 --target bench_script_std && build/rel/bench/bench_script_std
#include "builtins/Builtin_Families.h"
#include "core/Code_Entry.h"
#include "core/Core_Hooks.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Global.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_Garbage.h"
#include "ds/DS_Json.h"
#include "ds/DS_Map.h"
#include "gamefile/GameFile_Bytecode.h"
#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Exceptions.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Setup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSorted = 100000;
constexpr int kMembers = 10000;

// The comparison function (a, b) => a - b, in bytecode: its arguments through the arguments
// object (scope -13).
const char* const kCompare = R"(
        push.v -13.0
        push.v -13.1
        sub.v.v
        ret.v
)";

std::vector<uint8_t> s_compare;

int32_t CodeCount() {
    return 1;
}
bool Describe(int32_t index, CodeRecordInfo* out) {
    if (index != 0) return false;
    *out = CodeRecordInfo{};
    out->name = "gml_Script_compare";
    out->code = s_compare.data();
    out->length = static_cast<int32_t>(s_compare.size());
    out->localCount = 4;
    out->argCount = 2;
    return true;
}

struct Setup {
    ZOObjectBase* global;
    ZOObjectBase* compare = nullptr;
    Setup() {
        global = ZOObjectBase_Create(4, VALUE_UNSET, true);
        Variable_SetGlobalObject(global);
        JS_SetScriptObjectMode(true);
        if (!InitVTLFunctions(BuiltinContext{})) std::fprintf(stderr, "the built-in families were not registered\n");
        JS_InitStandardObjects();
        gamefile::BytecodeSymbols symbols;
        s_compare = gamefile::Assemble(kCompare, symbols).bytes;
        CoreHooks core = Core_Hooks();
        core.bytecode = {&CodeCount, &Describe, nullptr, 0, 0};
        Core_SetHooks(core);
        VM_ResetStringCache();
        const ScriptRecord script{"compare", 0};
        Script_LoadRecords(&script, 1);
        if (!Script_Prepare()) std::fprintf(stderr, "the script could not be prepared\n");
        VM_Init();
        // The script's function object, as @@script_ref@@ makes it for a script.
        int32_t id = -1;
        RValue function = make_undefined();
        if (Function_Find("@@script_ref@@", &id)) {
            RValue scriptId = make_real(FUNCTION_ID_SCRIPT_BASE);
            Function_Record(id)->function(function, nullptr, nullptr, 1, &scriptId);
        }
        compare = JS_ObjectOf(function);
        JS_SetObjectProperty(global, "compare", compare, JS_ATTR_NONE);
    }
    // The JSON object of the standard objects built last (a set-up built again replaces it).
    ZOObjectBase* Json() const {
        RValue json = make_undefined();
        JS_GetValue(global, json, "JSON");
        return JS_ObjectOf(json);
    }
};

Setup& Library() {
    static Setup setup;
    return setup;
}

// A member of an object called with one argument.
RValue CallMember(ZOObjectBase* object, const char* member, int argc, RValue* args) {
    RValue function = make_undefined();
    JS_GetValue(object, function, member);
    RValue result = make_undefined();
    JS_Call(object, result, JS_ObjectOf(function), argc, args);
    RValue_Free(function);
    return result;
}

void ScriptStd_InitStandardObjects(benchmark::State& state) {
    Library();
    // The objects one set-up makes: counted over one load before the timed ones.
    VM_CollectGarbage(nullptr);
    const int32_t before = ObjectRegistry_Count();
    JS_InitStandardObjects();
    const int32_t made = ObjectRegistry_Count() - before;
    for (auto _ : state) {
        JS_InitStandardObjects();
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(made);
    state.counters["builtins"] = static_cast<double>(Function_Count());
}
BENCHMARK(ScriptStd_InitStandardObjects)->Unit(benchmark::kMicrosecond);

// An Array of kSorted numbers in a fixed random order.
RValue RandomArray() {
    RValue array = make_undefined();
    JS_Array_Create(array, nullptr, nullptr, kSorted, nullptr);
    ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(array));
    std::mt19937 generator(2101988);
    std::uniform_real_distribution<double> numbers(0, 1e6);
    for (int i = 0; i < kSorted; ++i)
        JS_Array_SetElement(store, static_cast<uint32_t>(i), make_real(numbers(generator)));
    return array;
}

// The comparisons the sort makes of RandomArray's numbers: the same quicksort run natively.
int64_t SortComparisons() {
    RValue array = RandomArray();
    const ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(array));
    std::vector<RValue> values(store->m_slots, store->m_slots + kSorted);
    int64_t count = 0;
    JS_Array_Sort(values.data(), 0, kSorted - 1, &count, [](void* context, const RValue& a, const RValue& b) {
        ++*static_cast<int64_t*>(context);
        return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
    });
    RValue_Free(array);
    return count;
}

void ScriptStd_Sort(benchmark::State& state, bool scripted) {
    Setup& library = Library();
    const int64_t comparisons = SortComparisons();
    for (auto _ : state) {
        state.PauseTiming();
        RValue array = RandomArray();
        RValue comparison = JS_ObjectValue(library.compare);
        state.ResumeTiming();
        RValue sorted = CallMember(JS_ObjectOf(array), "sort", scripted ? 1 : 0, scripted ? &comparison : nullptr);
        state.PauseTiming();
        const ZOObjectBase* store = JS_Array_Store(JS_ObjectOf(array));
        const bool ordered = scripted ? store->m_slots[0].real <= store->m_slots[kSorted - 1].real : true;
        const bool failed = !ordered || JS_ObjectOf(sorted) != JS_ObjectOf(array);
        if (failed) {
            const char* thrown = RValue_GetText(JS_CurrentException);
            std::fprintf(stderr, "sort: %s\n", thrown != nullptr ? thrown : "(no exception text)");
        }
        RValue_Free(sorted);
        RValue_Free(array);
        JS_ResetExceptions();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
        // No timing call may follow an error.
        if (failed) {
            state.SkipWithError("the array was not sorted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSorted);
    // The time of one comparison (the whole sort's time over its comparisons).
    state.counters["comparisons"] = static_cast<double>(comparisons);
    state.counters["per_comparison"] = benchmark::Counter(static_cast<double>(comparisons) * state.iterations(),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void ScriptStd_SortDefault(benchmark::State& state) {
    ScriptStd_Sort(state, false);
}
void ScriptStd_SortScriptComparison(benchmark::State& state) {
    ScriptStd_Sort(state, true);
}
BENCHMARK(ScriptStd_SortDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptStd_SortScriptComparison)->Unit(benchmark::kMillisecond);

std::string MemberName(int i) {
    return "member" + std::to_string(i);
}

// A plain object and a ds_map of kMembers numbers.
ZOObjectBase* MembersObject() {
    ZOObjectBase* object = JS_NewPlainObject();
    for (int i = 0; i < kMembers; ++i) JS_SetProperty(object, MemberName(i).c_str(), make_real(i * 0.5), JS_ATTR_ALL);
    return object;
}

void ScriptStd_JsonStringifyParse(benchmark::State& state) {
    Setup& library = Library();
    ZOObjectBase* object = MembersObject();
    JS_SetObjectProperty(library.global, "members", object, JS_ATTR_NONE);
    ZOObjectBase* json = library.Json();
    size_t bytes = 0;
    for (auto _ : state) {
        RValue value = JS_ObjectValue(object);
        RValue text = CallMember(json, "stringify", 1, &value);
        RValue parsed = CallMember(json, "parse", 1, &text);
        bytes = RValue_GetText(text) != nullptr ? std::char_traits<char>::length(RValue_GetText(text)) : 0;
        if (JS_ObjectOf(parsed) == nullptr) state.SkipWithError("the text did not parse");
        RValue_Free(parsed);
        RValue_Free(text);
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ScriptStd_JsonStringifyParse)->Unit(benchmark::kMillisecond);

void ScriptStd_JsonEncodeDecodeMap(benchmark::State& state) {
    Library();
    const int32_t map = DS_MapCreate();
    for (int i = 0; i < kMembers; ++i) DS_MapAddReal(map, MemberName(i).c_str(), i * 0.5);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        JSON_MapToText(map, &text);
        const int32_t decoded = JSON_DecodeToNewMap(text.c_str());
        bytes = text.size();
        if (decoded < 0) state.SkipWithError("the text did not decode");
        DS_MapDestroy(decoded);
    }
    DS_MapDestroy(map);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ScriptStd_JsonEncodeDecodeMap)->Unit(benchmark::kMillisecond);

} // namespace
