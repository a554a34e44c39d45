// Costs per instance of the two passes every frame makes over a bullet-heavy room of 3,000
// instances: the movement pass (friction and gravity, path step, move) and the Step stage,
// dispatched through the parent chain to a compiled handler that does a little arithmetic on
// built-in and instance variables.
#include "core/Code_Entry.h"
#include "core/Value_RValue.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times two per-frame passes over one synthetic population held in engine-wide globals. Room
// installs a BenchObjects as the engine's object table and a one-entry compiled code table, then
// fills the active list; its destructor takes it all down again, so each benchmark builds its own
// Room and the two never overlap. MotionPass walks the list itself, while StepDispatchPass leaves
// the walk to the engine, with BenchObjects answering which handler applies and running it.
constexpr int32_t kInstances = 3000;
// Must stay below the slot count of 16 that Room sets.
constexpr int32_t kHpSlot = 3;

// The Step handler: moves the bullet's frame on and ages it.
void StepHandler(CInstance* self, CInstance*) {
    self->image_index += self->image_speed * 0.5f;
    RValue* hp = self->GetSlotRef(kHpSlot);
    // 100 is the fixed point: 100 * 0.99 + 1 = 100, so the value Room starts with neither drifts
    // nor overflows however many iterations run.
    if (hp != nullptr && hp->kind == VALUE_REAL) hp->real = hp->real * 0.99 + 1.0;
    if (self->x > 10000.0f) self->SetPosition(0.0f, self->y);
}

// Room passes the length as a literal 1, so a further entry needs that count raised too.
const CompiledCodeEntry kCode[] = {{"vtl_Object_obj_bullet_Step_0", &StepHandler, nullptr}};

// Two objects: obj_bullet_base owns the Step handler, obj_bullet inherits it.
class BenchObjects final : public IInstanceObjects {
public:
    // Each tag holds its own index: Lookup hands out its address as an opaque handle and IndexOf
    // reads the number back.
    int32_t tags[2] = {0, 1};
    std::vector<CInstance*> members[2];

    CObject* Lookup(int32_t index) override {
        return index == 0 || index == 1 ? reinterpret_cast<CObject*>(&tags[index]) : nullptr;
    }
    int32_t IndexOf(const CObject* object) override { return *reinterpret_cast<const int32_t*>(object); }
    void Settings(const CObject*, InstanceObjectSettings& out) override {
        out = {-1, -1, 0.0f, false, true, false, false};
    }
    void AddInstance(CObject* object, CInstance* instance) override { members[IndexOf(object)].push_back(instance); }
    void RemoveInstance(CObject*, CInstance*) override {}
    int32_t ParentOf(int32_t index) override { return index == 1 ? 0 : -1; }
    const char* Name(int32_t index) override { return index == 0 ? "obj_bullet_base" : "obj_bullet"; }
    // For index 1 and event 3, 0 the first turn finds nothing, ParentOf gives 0 and the second
    // turn matches; the parent of 0 is -1, which ends the walk for other events.
    bool FindHandler(int32_t index, int32_t type, int32_t sub, EventHandlerRef& out) override {
        for (int32_t o = index; o >= 0; o = ParentOf(o)) {
            if (o == 0 && type == 3 && sub == 0) {
                out = {0, 0};
                return true;
            }
        }
        return false;
    }
    bool RunCode(int32_t codeIndex, CInstance* self, CInstance* other) override {
        const CompiledCodeEntry* entry = Code_CompiledEntry(codeIndex);
        if (entry == nullptr || entry->event == nullptr) return false;
        entry->event(self, other);
        return true;
    }
    int32_t InstanceCount(int32_t index, bool) override { return static_cast<int32_t>(members[index].size()); }
    // Unchecked: position must be below InstanceCount for the same index.
    CInstance* InstanceAt(int32_t index, bool, int32_t position) override {
        return members[index][static_cast<size_t>(position)];
    }
};

struct Room {
    BenchObjects objects;
    InstanceList active;
    InstanceList deactivated;

    Room() {
        // The slot count has to be set before instances exist, since the loop below dereferences
        // GetSlotRef without a null test.
        Instance_ResetGlobals();
        Instance_SetSlotCount(16);
        Instance_SetObjects(&objects);
        Instance_SetRoomLists(&active, &deactivated);
        Code_SetCompiledTable(kCode, 1);
        Code_SetExecution(true);
        for (int32_t k = 0; k < kInstances; ++k) {
            // A grid 640 wide with rows 8 apart, by integer division: k = 700 lands at x = 60, y =
            // 8.
            auto* i = new CInstance(static_cast<float>(k % 640), static_cast<float>(k / 640 * 8), INSTANCE_ID_FIRST + k,
                                    1, true);
            i->depth = static_cast<float>(k % 7);
            i->SetSpeed(2.0f + static_cast<float>(k % 5));
            // 37 shares no factor with 360, so 360 consecutive instances take every whole degree
            // once.
            i->SetDirection(static_cast<float>((k * 37) % 360));
            i->friction = 0.01f;
            i->gravity = 0.05f;
            *i->GetSlotRef(kHpSlot) = make_real(100.0);
            InstanceHash_Add(i->id, i);
            active.InsertByDepth(i);
        }
    }
    ~Room() {
        // Restarts from the head each time because the instance is deleted; its id is read for the
        // hash before that.
        while (active.first != nullptr) {
            CInstance* i = active.first;
            InstanceHash_Remove(i->id);
            active.RemoveAndDelete(i);
        }
        Instance_ResetGlobals();
        // The table is a member of this Room, so the global pointer must go before it does.
        Instance_SetObjects(nullptr);
        Code_SetCompiledTable(nullptr, 0);
        Instance_SetSlotCount(0);
    }
};

void MotionPass(benchmark::State& state) {
    Room room;
    for (auto _ : state) {
        for (CInstance* i = room.active.first; i != nullptr; i = i->next) {
            // Saved before anything moves; the speeds added below are those left by friction and
            // gravity.
            i->xprevious = i->x;
            i->yprevious = i->y;
            i->ApplyFrictionGravity();
            i->StepPath();
            i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
        }
        benchmark::DoNotOptimize(room.active.first->x);
    }
    // Rate inverted gives seconds per instance: 1000 iterations in 0.03 s is 0.03 / 3,000,000 =
    // 1e-8, shown as 10n.
    state.counters["ns_per_instance"] = benchmark::Counter(static_cast<double>(state.iterations()) * kInstances,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MotionPass)->Unit(benchmark::kMicrosecond);

void StepDispatchPass(benchmark::State& state) {
    Room room;
    for (auto _ : state) {
        Event_PerformStage(3, 0);
        benchmark::DoNotOptimize(room.active.first->image_index);
    }
    state.counters["ns_per_instance"] = benchmark::Counter(static_cast<double>(state.iterations()) * kInstances,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StepDispatchPass)->Unit(benchmark::kMicrosecond);

} // namespace
