// Whole frames of a bullet-heavy room: 3,000 instances of one object with Step, End Step and
// Draw events (small compiled handlers), run through Run_Frame with its frame begin and end on
// the recording graphics device and no frame pacing. Reports the time of one frame.
#include "core/Code_Entry.h"
#include "gamefile/GameFile_Writer.h"
#include "gamefile/Game_Data.h"
#include "gfx/GR_Frame.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "load/Game_Resolve.h"
#include "world/Event_Dispatch.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Timeline_Table.h"
#include "world/World_Hooks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kInstances = 3000;
// Only StepHandler adds to this. It is zeroed once the run has started, so dividing it by the
// iterations gives steps per frame: 3000 when every instance steps once a frame.
int64_t g_handlerCalls = 0;

void StepHandler(CInstance* self, CInstance*) {
    ++g_handlerCalls;
    self->image_index += self->image_speed * 0.5f;
}
void EndStepHandler(CInstance* self, CInstance*) {
    if (self->x > 10000.0f) self->x = 0.0f;
}
void DrawHandler(CInstance* self, CInstance*) {
    // Without this the read of y has no visible effect, and the compiler could reduce the handler
    // to nothing.
    benchmark::DoNotOptimize(self->y);
}

// The order matters: BulletGame takes its code names from these rows by position, and its events
// refer to them by index. A new row also needs the count given to Code_SetCompiledTable raised.
const CompiledCodeEntry kCode[] = {
    {"vtl_Object_obj_bullet_Step_0", &StepHandler, nullptr},
    {"vtl_Object_obj_bullet_Step_2", &EndStepHandler, nullptr},
    {"vtl_Object_obj_bullet_Draw_0", &DrawHandler, nullptr},
};

std::vector<uint8_t> BulletGame() {
    gamefile::Writer writer;
    // The last id must stay above the ids given out below: with 3000 instances it is 103010, and
    // the highest placed id is 103000.
    writer.Header(
        {.version = 16, .last_instance_id = 100000 + kInstances + 10, .game_name = "bench_frame", .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = kCode[0].name, .bytecode = {0, 0, 0, 0}},
                 {.name = kCode[1].name, .bytecode = {0, 0, 0, 0}},
                 {.name = kCode[2].name, .bytecode = {0, 0, 0, 0}}});
    // Each event ends with the index of its code entry, so {3, 2, {1}} runs kCode[1], the End Step
    // handler.
    writer.Objects({{.name = "obj_bullet", .events = {{3, 0, {0}}, {3, 2, {1}}, {8, 0, {2}}}}});
    gamefile::RoomDef room{.name = "rm_bullets", .speed = 60};
    for (int32_t i = 0; i < kInstances; ++i) {
        // A grid of 60 columns: instance 61 lands at x 10, y 9, and the last one, 2999, at x 590,
        // y 441.
        room.instances.push_back({.x = (i % 60) * 10, .y = (i / 60) * 9, .object = 0, .id = 100001 + i});
    }
    writer.Rooms({room});
    return writer.Build();
}

// The benchmark library may call this several times while it settles on an iteration count, so
// each full pass builds the global state anew and takes it down at the end.
void BM_FrameOfThreeThousandInstances(benchmark::State& state) {
    Code_SetCompiledTable(kCode, 3);
    std::vector<uint8_t> image = BulletGame();
    GameData data;
    if (!Code_Load(data, image.data(), image.size()) || !Code_LoadChunks(data)) {
        state.SkipWithError(("the game did not load: " + data.error).c_str());
        return;
    }
    if (!GR_D3D_Init(nullptr, 640, 480, 0, true)) {
        state.SkipWithError("the recording device did not start");
        return;
    }
    Run_Reset();
    // The current hooks are copied and altered, so those not named here keep their values.
    WorldHooks hooks = World_Hooks();
    hooks.events.codeRunner = GameCode_RunEvent;
    hooks.frame = {[] { GR_BeginFrame(); }, [](bool present) { GR_EndFrame(present); }};
    World_SetHooks(hooks);
    Run_SetFramePacing(false);
    Run_Start();
    g_handlerCalls = 0;
    for (auto _ : state) Run_Frame();
    // Every instance stepped every frame.
    state.counters["steps_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(g_handlerCalls) / static_cast<double>(state.iterations()) : 0.0;
    Run_EndGame();
    Run_Reset();
    // The frame hooks are emptied before the device shuts down, so that no later frame calls into
    // a closed device.
    hooks = World_Hooks();
    hooks.frame = {};
    World_SetHooks(hooks);
    GR_Shutdown();
    GameCode_Free();
    ObjectLists_Free();
    Object_Free();
    Room_FreeAll();
    TimeLine_Free();
    GameData_Free(data);
    Code_SetCompiledTable(nullptr, 0);
}
BENCHMARK(BM_FrameOfThreeThousandInstances)->Unit(benchmark::kMicrosecond);

} // namespace
