// Costs of variable access: global and instance variables by slot (the compiled-code path),
// the same through the slot map of an object without a slot array, by id through the direct
// accessors, and name look-ups in the name map. Each figure is per variable access.
#include "core/Hash_Map.h"
#include "core/Object_Base.h"
#include "core/Value_Convert.h"
#include "core/Variable_Access.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Slots.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
// Every benchmark builds a fresh World whose variables hold plain numbers, then touches them
// kChain times per iteration. SlotAt gives the order of visits, and SumReads drives the reads, so
// the figures differ only by the access path. Writes are plain loops followed by a memory clobber.
// The name look-up stands apart and needs no World.
constexpr int kChain = 1024; // accesses per benchmark iteration
constexpr int32_t kSlots = 64;

// Owns three objects with the same 64 variables, where slot n holds the number n. The global
// object has to be registered before the fill, because Variable_Global_Set names no object. On
// destruction the registration is cleared first, so it never points at a released object.
struct World {
    ZOObjectBase* global;
    ZOObjectBase* instance;
    ZOObjectBase* mapped; // no slot array: the slot map serves
    World() {
        global = ZOObjectBase_Create(kSlots, VALUE_UNSET, true);
        instance = ZOObjectBase_Create(kSlots, VALUE_UNSET, true);
        mapped = ZOObjectBase_Create(kSlots, VALUE_UNSET, false);
        Variable_SetGlobalObject(global);
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            Variable_Global_Set(slot, make_real(slot));
            Variable_Instance_Set(instance, slot, make_real(slot));
            Variable_Instance_Set(mapped, slot, make_real(slot));
        }
    }
    ~World() {
        Variable_SetGlobalObject(nullptr);
        ZOObjectBase_Release(global);
        ZOObjectBase_Release(instance);
        ZOObjectBase_Release(mapped);
    }
};

// Slots visited in a fixed scattered order, as game code touches several variables.
int32_t SlotAt(int i) {
    // The mask works as a remainder only while kSlots is a power of two. As 7 is odd, all 64 slots
    // are visited before any repeats: 0, 7, 14 and so on to 63, then 70 & 63 = 6.
    return (i * 7) & (kSlots - 1);
}

// Sum of kChain reads on four independent chains, so that the additions do not set the pace.
template <typename Read>
double SumReads(Read&& read) {
    // Each round makes four reads, so kChain must stay a multiple of 4: 1024 gives 256 rounds.
    // Otherwise the last round would read more often than the item count reports.
    double a = 0, b = 0, c = 0, d = 0;
    for (int i = 0; i < kChain; i += 4) {
        a += read(i);
        b += read(i + 1);
        c += read(i + 2);
        d += read(i + 3);
    }
    return a + b + c + d;
}

void Global_ReadBySlot(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumReads([](int i) { return as_real(Variable_Global_Get(SlotAt(i))); }));
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Global_ReadBySlot);

void Global_WriteBySlot(benchmark::State& state) {
    World world;
    RValue value = make_real(1.5);
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            benchmark::DoNotOptimize(value);
            Variable_Global_Set(SlotAt(i), value);
        }
        // Makes the compiler treat the stored values as seen by someone, so the writes of one
        // iteration cannot be dropped because the next overwrites them.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Global_WriteBySlot);

void Instance_ReadBySlot(benchmark::State& state) {
    World world;
    ZOObjectBase* self = world.instance;
    for (auto _ : state) {
        // Hides where the pointer leads, so nothing loaded through it can be carried over from one
        // iteration to the next.
        benchmark::DoNotOptimize(self);
        benchmark::DoNotOptimize(SumReads([self](int i) { return as_real(Variable_Instance_Get(self, SlotAt(i))); }));
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Instance_ReadBySlot);

void Instance_WriteBySlot(benchmark::State& state) {
    World world;
    ZOObjectBase* self = world.instance;
    RValue value = make_real(1.5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(self);
        for (int i = 0; i < kChain; ++i) {
            benchmark::DoNotOptimize(value);
            Variable_Instance_Set(self, SlotAt(i), value);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Instance_WriteBySlot);

void Instance_ReadBySlotMap(benchmark::State& state) {
    World world;
    // The accessor and slot order are those of Instance_ReadBySlot; only the object differs, so
    // the gap between the two figures is the price of the slot map.
    ZOObjectBase* self = world.mapped;
    for (auto _ : state) {
        benchmark::DoNotOptimize(self);
        benchmark::DoNotOptimize(SumReads([self](int i) { return as_real(Variable_Instance_Get(self, SlotAt(i))); }));
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Instance_ReadBySlotMap);

void Instance_ReadById(benchmark::State& state) {
    World world;
    ZOObjectBase* self = world.instance;
    RValue out = make_undefined();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumReads([self, &out](int i) {
            // A slot becomes a variable id by adding VARIABLE_SLOT_BASE, and ARRAY_INDEX_NONE asks
            // for the variable itself, not an element. The result lands in out, whose real field
            // can be read without conversion because World stores only numbers.
            Variable_GetValue_Direct(self, VARIABLE_SLOT_BASE + SlotAt(i), ARRAY_INDEX_NONE, out);
            return out.real;
        }));
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Instance_ReadById);

void Instance_WriteById(benchmark::State& state) {
    World world;
    ZOObjectBase* self = world.instance;
    RValue value = make_real(2.5);
    for (auto _ : state) {
        for (int i = 0; i < kChain; ++i) {
            benchmark::DoNotOptimize(value);
            Variable_SetValue_Direct(self, VARIABLE_SLOT_BASE + SlotAt(i), ARRAY_INDEX_NONE, value);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Instance_WriteById);

void Global_ReadById(benchmark::State& state) {
    World world;
    RValue out = make_undefined();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumReads([&out](int i) {
            // Takes the same kind of id as the instance version but no object, so it depends on
            // the global object that World registered.
            Variable_Global_GetValue(VARIABLE_SLOT_BASE + SlotAt(i), ARRAY_INDEX_NONE, out);
            return out.real;
        }));
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(Global_ReadById);

void NameMap_Find(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back("variable_" + std::to_string(i));
    CNameHashMap map(128);
    // The names are all in the vector before the first insert, so it no longer reallocates and the
    // pointers passed here stay valid for as long as the map is used.
    for (int i = 0; i < 400; ++i) map.Insert(names[i].c_str(), i);
    for (auto _ : state) {
        int64_t total = 0;
        // 37 shares no factor with 400, so every name is looked up before one repeats; i = 11
        // gives 407 % 400 = 7. The result is dereferenced unchecked, which holds because each name
        // was inserted above.
        for (int i = 0; i < kChain; ++i) total += *map.Find(names[(i * 37) % 400].c_str());
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(NameMap_Find);

} // namespace
