// Costs of script-object mode: a property read of a script object with JS_GetValue beside an
// instance-variable read by slot (the compiled-code path), a throw caught two script calls up,
// a member call on a primitive text of 100 KB, loops over every character of such a text as
// bytecode runs them (s.charCodeAt(i), s[i], s.charAt(i)), a script function called by bytecode
// in a loop, the hash of property names, and the text of doubles by F_JS_ToString beside
// snprintf "%.17g".
//
//   cmake --build --preset release -j3 --target bench_script_objects && build/release/bench/bench_script_objects
#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Lists.h"
#include "builtins/Builtin_Register.h"
#include "core/Code_Entry.h"
#include "core/Core_Hooks.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Support_Crc32.h"
#include "core/Value_Convert.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/Variable_Slots.h"
#include "core/vm/VM_Exec.h"
#include "core/vm/VM_Garbage.h"
#include "gamefile/GameFile_Bytecode.h"
#include "scriptobjects/JS_Call.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Setup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kReads = 1024;
constexpr int kThrows = 1000;
// The text the character loops walk (bytes; ASCII but for a few two-byte letters) and the calls
// of the call loop.
constexpr int kLongText = 100000;
constexpr int kCalls = 100000;

// ---- the interpreter and the library ---------------------------------------------------------

struct Program {
    std::string name;
    std::vector<uint8_t> bytes;
    int32_t start;
    int32_t argCount = 0;
};
std::deque<Program> s_programs;
std::vector<std::string> s_strings;
std::vector<const char*> s_stringPointers;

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
    out->localCount = 8;
    out->argCount = program.argCount;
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

// for (i = 0; i < s.length; i++) t += <one character of s at i>, s the global s: the sum of what
// the reads give. CHARACTER is the code that leaves the value of the character on the stack.
const char* const kCharacterLoop = R"(
        push.v global.s
        pop.v.v local.s
        push.e 0
        conv.i.v
        pop.v.v local.t
        push.e 0
        conv.i.v
        pop.v.v local.i
    loop:
        push.l.v i
        push.l.v s
        push.v stacktop.length
        set.v.v lt
        bf end
        push.l.v t
CHARACTER
        add.v.v
        pop.v.v local.t
        push.l.v i
        push.e 1
        add.i.v
        pop.v.v local.i
        b loop
    end:
        push.l.v t
        ret.v
)";
// s.charCodeAt(i) and s.charAt(i) as member calls (call.v with s as this), s[i] as a scope -10
// read. The one-character texts of the last two add their "length" (1).
const char* const kCharCodeAt = R"(
        push.l.v i
        push.l.v s
        dup.v 0
        push.v stacktop.charCodeAt
        call.v 1)";
const char* const kIndexRead = R"(
        push.l.v s
        push.l.v i
        push.v -10.x
        push.v stacktop.length)";
const char* const kCharAt = R"(
        push.l.v i
        push.l.v s
        dup.v 0
        push.v stacktop.charAt
        call.v 1
        push.v stacktop.length)";
// The members that read a part of the text, as member calls: s.substring(i, i + 1).length,
// s.slice(i, i + 1).length, s.indexOf("x", i) and s.lastIndexOf("x", i). The arguments are
// pushed last first; `then` reads what adds from the result.
std::string PartCall(const char* first, const char* second, const char* member, const char* then) {
    return std::string(second) + "\n" + first + "\npush.l.v s\ndup.v 0\npush.v stacktop." + member + "\ncall.v 2" +
           then;
}
const char* const kPositionI = "push.l.v i";
const char* const kPositionNext = "push.l.v i\npush.e 1\nadd.i.v";
const char* const kTheX = "push.s \"x\"\nconv.s.v";
const char* const kLength = "\npush.v stacktop.length";

// function adder(x, y) { return x + y; } and a loop of t = adder(t, i) for i below CALLS, each a
// call of the function value through call.v.
const char* const kAdder = R"(
        push.v -13.0
        push.v -13.1
        add.v.v
        ret.v
)";
const char* const kCallLoop = R"(
        push.i ADDER
        conv.i.v
        call.i @@script_ref@@ 1
        pop.v.v local.f
        push.e 0
        conv.i.v
        pop.v.v local.t
        push.e 0
        conv.i.v
        pop.v.v local.i
    loop:
        push.l.v i
        push.i CALLS
        set.i.v lt
        bf end
        push.l.v i
        push.l.v t
        push.l.v f
        push.l.v f
        call.v 2
        pop.v.v local.t
        push.l.v i
        push.e 1
        add.i.v
        pop.v.v local.i
        b loop
    end:
        push.l.v t
        ret.v
)";

std::string Replace(std::string text, const std::string& word, const std::string& by) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

// The game's variable names (instance and global names share one numbering, slot 0 unnamed).
constexpr const char* kVariables[] = {"i",          "e",      "Error", "s",         "t",     "f",       "length",
                                      "charCodeAt", "charAt", "x",     "substring", "slice", "indexOf", "lastIndexOf"};
constexpr int32_t kVariableCount = 1 + static_cast<int32_t>(std::size(kVariables));
int32_t IdOf(const std::string& name) {
    for (size_t i = 0; i < std::size(kVariables); ++i)
        if (name == kVariables[i]) return 100001 + static_cast<int32_t>(i);
    return -1;
}

// The loops' text: letters with a two-byte one every 1000 bytes (so the text is not all ASCII);
// its length in UTF-16 units.
const std::string& LongText() {
    static const std::string text = [] {
        std::string made;
        while (made.size() < kLongText) made += (made.size() % 1000 == 0) ? "\xC3\xA9" : "x";
        return made;
    }();
    return text;
}
// Its UTF-16 units (every character is one) and their sum.
double LongTextUnits() {
    double units = 0;
    for (const char c : LongText()) units += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return units;
}
// The sum over every position i of the first position at or after i holding "x" (-1 where none
// is), or with `last`, of the last one at or before i: what the indexOf and lastIndexOf loops add.
double LongTextSearchSum(bool last) {
    std::vector<bool> isX;
    for (const char c : LongText())
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) isX.push_back(c == 'x');
    const auto n = static_cast<int64_t>(isX.size());
    std::vector<int64_t> found(isX.size(), -1);
    int64_t seen = -1;
    for (int64_t k = last ? 0 : n - 1; last ? k < n : k >= 0; k += last ? 1 : -1) {
        if (isX[static_cast<size_t>(k)]) seen = k;
        found[static_cast<size_t>(k)] = seen;
    }
    double sum = 0;
    for (const int64_t k : found) sum += static_cast<double>(k);
    return sum;
}
double LongTextUnitSum() {
    double sum = 0;
    for (const char c : LongText()) sum += c == 'x' ? 'x' : (static_cast<unsigned char>(c) == 0xC3 ? 0xE9 : 0);
    return sum;
}

struct Setup {
    ZOObjectBase* global;
    Setup() {
        Variable_SetUseGameFileTables(true);
        Variable_Init(kVariableCount, kVariableCount);
        global = ZOObjectBase_Create(kVariableCount, VALUE_UNSET, true);
        Variable_SetGlobalObject(global);
        JS_SetScriptObjectMode(true);
        JS_InitStandardObjects();
        Builtin_RegisterTable(Family_ScriptInternals(), BuiltinContext{}, Builtin_RunnerBinder());
        gamefile::BytecodeSymbols symbols;
        for (const char* name : kVariables) {
            Variable_SetName(name, SCOPE_SELF, IdOf(name) - 100000);
            Variable_SetName(name, SCOPE_GLOBAL, IdOf(name) - 100000);
            symbols.variables[name] = IdOf(name);
        }
        for (int32_t i = 0; i < Function_Count(); ++i) symbols.functions[Function_Record(i)->name] = i;
        symbols.functions["thrower"] = 100000;
        symbols.functions["middle"] = 100001;
        symbols.functions["adder"] = 100002;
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
        for (const char* character : {kCharCodeAt, kIndexRead, kCharAt})
            s_programs.push_back({"vtl_characters",
                                  gamefile::Assemble(Replace(kCharacterLoop, "CHARACTER", character), symbols).bytes,
                                  0});
        s_programs.push_back({"adder", gamefile::Assemble(kAdder, symbols).bytes, 0, 2});
        s_programs.push_back(
            {"vtl_calls",
             gamefile::Assemble(Replace(Replace(kCallLoop, "ADDER", "100002"), "CALLS", std::to_string(kCalls)),
                                symbols)
                 .bytes,
             0});
        for (const std::string& reading :
             {PartCall(kPositionI, kPositionNext, "substring", kLength),
              PartCall(kPositionI, kPositionNext, "slice", kLength), PartCall(kTheX, kPositionI, "indexOf", ""),
              PartCall(kTheX, kPositionI, "lastIndexOf", "")})
            s_programs.push_back({"vtl_characters",
                                  gamefile::Assemble(Replace(kCharacterLoop, "CHARACTER", reading), symbols).bytes, 0});
        for (const std::string& text : s_strings) s_stringPointers.push_back(text.c_str());
        CoreHooks core = Core_Hooks();
        core.bytecode = {&CodeCount, &Describe, s_stringPointers.data(), static_cast<int32_t>(s_stringPointers.size()),
                         0};
        Core_SetHooks(core);
        VM_ResetStringCache();
        // The global "Error" is slot 3 of the global object: the constructor goes there; the
        // loops' text is global s (slot 4).
        RValue constructor = make_undefined();
        JS_GetValue(global, constructor, "Error");
        *global->GetSlotRef(3) = constructor;
        *global->GetSlotRef(4) = make_string(LongText().c_str());
        const ScriptRecord scripts[] = {{"thrower", 0}, {"middle", 1}, {"adder", 6}};
        Script_LoadRecords(scripts, 3);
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

// The whole loop over the 100 KB text as bytecode runs it: one program per way of reading a
// character (code entries 3 to 5); items are characters. The wrappers the loop leaves go to the
// collector between the timed rounds.
void CharacterLoop(benchmark::State& state, int32_t entry, double expected) {
    Library();
    for (auto _ : state) {
        CCode code(entry, 0);
        RValue result = make_undefined();
        VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
        if (RValue_Kind(result) != VALUE_REAL || result.real != expected) state.SkipWithError("wrong sum");
        RValue_Free(result);
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(LongTextUnits()));
}
void Script_CharCodeAtLoop(benchmark::State& state) {
    CharacterLoop(state, 3, LongTextUnitSum());
}
void Script_IndexLoop(benchmark::State& state) {
    CharacterLoop(state, 4, LongTextUnits());
}
void Script_CharAtLoop(benchmark::State& state) {
    CharacterLoop(state, 5, LongTextUnits());
}
BENCHMARK(Script_CharCodeAtLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_IndexLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_CharAtLoop)->Unit(benchmark::kMillisecond);
// The same loop with a member that reads a part of the text at i (code entries 8 to 11).
void Script_SubstringLoop(benchmark::State& state) {
    CharacterLoop(state, 8, LongTextUnits());
}
void Script_SliceLoop(benchmark::State& state) {
    CharacterLoop(state, 9, LongTextUnits());
}
void Script_IndexOfLoop(benchmark::State& state) {
    CharacterLoop(state, 10, LongTextSearchSum(false));
}
void Script_LastIndexOfLoop(benchmark::State& state) {
    CharacterLoop(state, 11, LongTextSearchSum(true));
}
BENCHMARK(Script_SubstringLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_SliceLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_IndexOfLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_LastIndexOfLoop)->Unit(benchmark::kMillisecond);

// ---- script calls from bytecode ----------------------------------------------------------------

// t = adder(t, i) for i below kCalls, each through call.v (code entry 7); items are calls.
void Script_BytecodeCallLoop(benchmark::State& state) {
    Library();
    for (auto _ : state) {
        CCode code(7, 0);
        RValue result = make_undefined();
        VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
        if (RValue_Kind(result) != VALUE_REAL || result.real != 0.5 * kCalls * (kCalls - 1.0))
            state.SkipWithError("wrong sum");
        RValue_Free(result);
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(Script_BytecodeCallLoop)->Unit(benchmark::kMillisecond);

// ---- name hashing ----------------------------------------------------------------------------------

// CRC32_String over names as property lookups hash them: short member names, internal names and
// a few longer ones; items are names.
void Script_NameHash(benchmark::State& state) {
    const char* const names[] = {"a",
                                 "length",
                                 "charCodeAt",
                                 "prototype",
                                 "toString",
                                 "valueOf",
                                 "constructor",
                                 "[[DefineOwnProperty]]",
                                 "[[PrimitiveValue_UTF16]]",
                                 "hasOwnProperty",
                                 "x",
                                 "callee",
                                 "obj_player_velkaA_shot_pattern",
                                 "__proto__",
                                 "12345",
                                 "getOwnPropertyDescriptor"};
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const char* name : names) {
            benchmark::DoNotOptimize(name);
            sum += CRC32_String(name);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(names)));
}
BENCHMARK(Script_NameHash);

// ---- text of doubles ---------------------------------------------------------------------------------

// Doubles of every magnitude, most of them needing 15 to 17 digits.
double DoubleAt(int i) {
    return (i % 2 == 0 ? 1 : -1) * (i * 0.1234567891234567 + 1e-3) * std::pow(10.0, (i % 40) - 20);
}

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
