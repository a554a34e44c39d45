// The world built-ins the game calls most, in a writer-built room: creating and destroying 3,000
// instances (through the registered built-in and through the fast entries), and collision_circle
// against 3,000 instances of one object, as a bullet's collision script asks (a miss walks every
// instance; a hit stops at the first). Reported per call.
#include "builtins/Builtin_World.h"
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "gamefile/GameFile_Writer.h"
#include "gamefile/Game_Data.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "load/Game_Resolve.h"
#include "resources/Sprite_Main.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Timeline_Table.h"
#include "world/World_Hooks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A complete game file is built in memory, loaded and started by BulletRoom, and torn down when
// that object goes out of scope. Each benchmark owns one such room, gives up if it did not load,
// and then calls a routine either found by name or linked directly. Creation and destruction
// change the room, so they restore it with the clock paused; the circle queries leave it as it is.
constexpr int32_t kInstances = 3000;
int64_t g_creates = 0;

void CreateHandler(CInstance* self, CInstance*) {
    ++g_creates;
    self->speed = 2.0f;
}

// The name ties this handler to the code record that BulletGame writes, which takes it from
// kCode[0]. It has to be the same text on both sides for the loaded game to reach CreateHandler.
const CompiledCodeEntry kCode[] = {{"vtl_Object_obj_bullet_Create_0", &CreateHandler, nullptr}};

std::vector<uint8_t> BulletGame(int32_t placed) {
    gamefile::Writer writer;
    // The last instance id is 103010, above every id placed below: bullets take 100001 to 103000
    // and the player 103005. Instances created later should not collide with them.
    writer.Header(
        {.version = 16, .last_instance_id = 100000 + kInstances + 10, .game_name = "bench_world", .room_order = {0}});
    writer.Code({{.name = kCode[0].name, .bytecode = {0, 0, 0, 0}}});
    writer.PageEntries(
        {{.width = 16, .height = 16, .target_width = 16, .target_height = 16, .full_width = 16, .full_height = 16}});
    gamefile::SpriteDef sprite{.name = "spr_bullet", .width = 16, .height = 16, .bbox_right = 15, .bbox_bottom = 15};
    sprite.precise = 0;
    sprite.masks = {std::vector<uint8_t>(256, 1)};
    sprite.entries = {0};
    writer.Sprites({sprite});
    // The order fixes the object indices: obj_bullet is 0 and obj_player is 1, and the benchmarks
    // pass a bare 0 to mean the bullet. Only the bullet has an event, bound to code entry 0.
    writer.Objects({{.name = "obj_bullet", .sprite = 0, .events = {{0, 0, {0}}}}, {.name = "obj_player", .sprite = 0}});
    gamefile::RoomDef room{.name = "rm_bullets", .speed = 60};
    for (int32_t i = 0; i < placed; ++i) {
        // Lays the bullets out in rows of 60, 10 pixels apart across and 9 down. Number 61 lands
        // at (10, 9) and the last, 2999, at (590, 441), so the 16-pixel boxes overlap their
        // neighbours.
        room.instances.push_back({.x = (i % 60) * 10, .y = (i / 60) * 9, .object = 0, .id = 100001 + i});
    }
    // The player stands at y = 700, well below the lowest bullet, whose box ends at 441 + 15 =
    // 456.
    room.instances.push_back({.x = 320, .y = 700, .object = 1, .id = 100000 + kInstances + 5});
    writer.Rooms({room});
    return writer.Build();
}

// A started game of the bullet room with `placed` bullets, torn down at the end.
class BulletRoom {
public:
    explicit BulletRoom(int32_t placed) : image_(BulletGame(placed)) {
        // The compiled table is set before loading so that the code records can be matched with
        // it.
        Code_SetCompiledTable(kCode, 1);
        // Stops at the first step that fails. The game is then not started and player() stays
        // null, so callers must test ok() first.
        ok_ = Code_Load(data_, image_.data(), image_.size()) && Code_LoadChunks(data_) && Game_LoadPageResources(data_);
        if (!ok_) return;
        WorldHooks hooks = World_Hooks();
        // Installed before Run_Start, so that events raised from the start of the game onwards
        // reach the game's code.
        hooks.events.codeRunner = GameCode_RunEvent;
        World_SetHooks(hooks);
        Run_Reset();
        Run_SetFramePacing(false);
        Run_Start();
        // Looked up only after the start, since the instance comes from the room that Run_Start
        // enters.
        player_ = CInstance::Find(100000 + kInstances + 5);
    }
    // Ends the running game before freeing the tables it works on, and frees the game data near
    // the end. The image buffer is a member, so it is still alive during all of this. The compiled
    // table is cleared last, leaving nothing behind for the next room.
    ~BulletRoom() {
        Run_EndGame();
        Run_Reset();
        GameCode_Free();
        ObjectLists_Free();
        Object_Free();
        Room_FreeAll();
        TimeLine_Free();
        Sprite_Init();
        GameData_Free(data_);
        Code_SetCompiledTable(nullptr, 0);
    }
    bool ok() const { return ok_; }
    CInstance* player() const { return player_; }

private:
    std::vector<uint8_t> image_;
    GameData data_;
    bool ok_ = false;
    CInstance* player_ = nullptr;
};

// Walks the list comparing names and gives null when none matches. Callers do this before their
// timed loop, so the search is not part of the figure.
TRoutine Builtin(BuiltinImplList list, const char* name) {
    for (size_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.rows[i].name, name) == 0) return list.rows[i].function;
    return nullptr;
}

// Takes the calls made in one iteration. The flags multiply them by the iterations, divide by the
// time and invert the rate, giving time per call: 3000 calls in 300 microseconds show as 100 ns.
void PerCall(benchmark::State& state, double calls) {
    state.counters["per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Removes what a destroy left marked (outside the timed part).
void RemoveDestroyed() {
    Room_Current()->RemoveMarkedInstances();
}

void BM_InstanceCreateBuiltin(benchmark::State& state) {
    BulletRoom room(0);
    if (!room.ok()) return state.SkipWithError("the game did not load");
    TRoutine create = Builtin(Instance_Builtins(), "instance_create");
    RValue result = make_undefined();
    for (auto _ : state) {
        for (int32_t i = 0; i < kInstances; ++i) {
            RValue args[3] = {make_real((i % 60) * 10), make_real((i / 60) * 9), make_real(0)};
            create(result, nullptr, nullptr, 3, args);
        }
        state.PauseTiming();
        // Empties the room between passes; otherwise each pass would add 3000 more instances and
        // the later ones would run in a fuller room. Nothing here may use room.player() after
        // this.
        Room_Current()->RemoveAllInstances();
        state.ResumeTiming();
    }
    PerCall(state, kInstances);
}
BENCHMARK(BM_InstanceCreateBuiltin)->Unit(benchmark::kMicrosecond);

void BM_InstanceCreateFastEntry(benchmark::State& state) {
    BulletRoom room(0);
    if (!room.ok()) return state.SkipWithError("the game did not load");
    for (auto _ : state) {
        for (int32_t i = 0; i < kInstances; ++i) {
            // Uses the same grid and object as the built-in version, so the difference is the cost
            // of going through RValue arguments.
            benchmark::DoNotOptimize(
                Direct_instance_create(static_cast<float>((i % 60) * 10), static_cast<float>((i / 60) * 9), 0));
        }
        state.PauseTiming();
        Room_Current()->RemoveAllInstances();
        state.ResumeTiming();
    }
    PerCall(state, kInstances);
}
BENCHMARK(BM_InstanceCreateFastEntry)->Unit(benchmark::kMicrosecond);

// Each bullet destroys itself (instance_destroy with no argument), as the game's bullets do.
void BM_InstanceDestroyBuiltin(benchmark::State& state) {
    BulletRoom room(0);
    if (!room.ok()) return state.SkipWithError("the game did not load");
    TRoutine destroy = Builtin(Instance_Builtins(), "instance_destroy");
    std::vector<CInstance*> bullets;
    RValue result = make_undefined();
    for (auto _ : state) {
        state.PauseTiming();
        // The pointers are good for one pass only, because RemoveDestroyed takes the instances out
        // at its end. They are collected afresh with the clock stopped.
        bullets.clear();
        for (int32_t i = 0; i < kInstances; ++i)
            bullets.push_back(CInstance::Find(Direct_instance_create(static_cast<float>(i % 640), 10.0f, 0)));
        state.ResumeTiming();
        // The bullet is passed as self with no arguments. Destroying only marks it, and the
        // removal waits until after the loop.
        for (CInstance* bullet : bullets) destroy(result, bullet, nullptr, 0, nullptr);
        state.PauseTiming();
        RemoveDestroyed();
        state.ResumeTiming();
    }
    PerCall(state, kInstances);
}
BENCHMARK(BM_InstanceDestroyBuiltin)->Unit(benchmark::kMicrosecond);

void BM_InstanceDestroyFastEntry(benchmark::State& state) {
    BulletRoom room(0);
    if (!room.ok()) return state.SkipWithError("the game did not load");
    std::vector<int32_t> ids;
    for (auto _ : state) {
        state.PauseTiming();
        ids.clear();
        for (int32_t i = 0; i < kInstances; ++i)
            ids.push_back(Direct_instance_create(static_cast<float>(i % 640), 10.0f, 0));
        state.ResumeTiming();
        // The game destroys by id: instance_destroy(id).
        for (int32_t id : ids) {
            // This entry takes an array of pointers to values, unlike the built-in, which takes
            // the values themselves. No self is needed, since the id names the target.
            RValue target = make_real(id);
            RValue* args[] = {&target};
            Direct_instance_destroy(nullptr, nullptr, 1, args);
        }
        state.PauseTiming();
        RemoveDestroyed();
        state.ResumeTiming();
    }
    PerCall(state, kInstances);
}
BENCHMARK(BM_InstanceDestroyFastEntry)->Unit(benchmark::kMicrosecond);

// collision_circle (x, y, r, obj_bullet, precise, notme) from the player's place: a miss walks
// all 3,000 bullets; a hit at the first bullet stops at once.
void CircleQuery(benchmark::State& state, float x, float y, bool precise) {
    BulletRoom room(kInstances);
    if (!room.ok()) return state.SkipWithError("the game did not load");
    TRoutine circle = Builtin(Collision_Builtins(), "collision_circle");
    RValue result = make_undefined();
    int64_t hits = 0;
    for (auto _ : state) {
        // The arguments are the centre, a radius of 6, object 0 for the bullets, the precise flag,
        // and 1 for notme, which leaves out the calling player.
        RValue args[6] = {make_real(x), make_real(y), make_real(6), make_real(0), make_real(precise), make_real(1)};
        circle(result, room.player(), nullptr, 6, args);
        // A found instance gives its id, which is not negative, so a negative result counts as a
        // miss. The counter should read 1 for the hit case and 0 for the misses, which shows that
        // the intended path was measured.
        hits += result.real >= 0 ? 1 : 0;
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_CollisionCircleMissThreeThousand(benchmark::State& state) {
    // The circle reaches up to y = 694 and the lowest bullet ends at 456, so no bullet can be
    // touched.
    CircleQuery(state, 320, 700, false);
}
BENCHMARK(BM_CollisionCircleMissThreeThousand);

void BM_CollisionCircleMissThreeThousandPrecise(benchmark::State& state) {
    // The place is the same as in the plain miss; only the precise flag changes, so the two
    // figures show what it costs when nothing is hit.
    CircleQuery(state, 320, 700, true);
}
BENCHMARK(BM_CollisionCircleMissThreeThousandPrecise);

void BM_CollisionCircleHitFirst(benchmark::State& state) {
    // The point (5, 5) lies inside bullet 0, which covers 0 to 15 both ways.
    CircleQuery(state, 5, 5, true);
}
BENCHMARK(BM_CollisionCircleHitFirst);

} // namespace
