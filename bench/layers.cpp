// Room layers: a 512 x 512 tilemap drawn through a 640 x 480 view (one frame: begin, the tilemap,
// end without present; the vertices the direct path reserved and wrote per frame) on the
// recording device and on the OpenGL device (SDL's offscreen driver); 10,000 instances of a
// running version-2 room changing depth every step through their depth variable (the step's
// depth changes applied); and the pools after warm-up, while instances and elements come and go
// (the pool allocations per iteration, expected 0).
#include "app/Main_Layers.h"
#include "core/Variable_Access.h"
#include "core/Variable_BuiltIn.h"
#include "gamefile/GameFile_Writer.h"
#include "gamefile/Game_Data.h"
#include "gamefile/Gamefile_Hooks.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Window_Main.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "render/AppSurface_Main.h"
#include "render/Camera_Class.h"
#include "render/Room_LayerDraw.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Event_Lists.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Object_Table.h"
#include "world/Room_Class.h"
#include "world/Room_Layers.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Timeline_Table.h"
#include "world/Variable_Instance_BuiltIn.h"
#include "world/World_Hooks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kMapCells = 512;
constexpr int32_t kInstances = 10000;

// A 64 x 16 page of four 16 x 16 tiles.
std::vector<uint32_t> Page() {
    std::vector<uint32_t> pixels(64 * 16);
    const uint32_t colours[4] = {0xFF303040u, 0xFFFF4040u, 0xFF40FF40u, 0xFF4040FFu};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) pixels[size_t(y * 64 + x)] = colours[x / 16];
    return pixels;
}

// A version-2 room with a 512 x 512 tilemap over tiles 1 to 3 (every eighth cell empty) and an
// object for the instances.
std::vector<uint8_t> LayerRoom() {
    gamefile::Writer writer;
    writer.Header({.version = 16,
                   .last_instance_id = 100010,
                   .game_name = "bench_layers",
                   .major = 2,
                   .width = kWidth,
                   .height = kHeight,
                   .room_order = {0}});
    writer.Options({});
    writer.TexturePages({{.png = gamefile::RawTexturePage(64, 16, Page())}});
    writer.PageEntries(
        {{.width = 64, .height = 16, .target_width = 64, .target_height = 16, .full_width = 64, .full_height = 16}});
    gamefile::BackgroundDef tiles{.name = "bg_tiles", .entry = 0, .tileset = true};
    tiles.tile_width = tiles.tile_height = 16;
    tiles.columns = 4;
    tiles.frames_per_tile = 1;
    tiles.tile_count = 4;
    tiles.frames = {0, 1, 2, 3};
    writer.Backgrounds({tiles});
    writer.Objects({{.name = "obj_mover"}});
    gamefile::RoomDef room{.name = "rm_layers", .width = kMapCells * 16, .height = kMapCells * 16, .speed = 60};
    room.version = 2;
    gamefile::LayerDef map{.name = "Map", .id = 1, .type = gamefile::kLayerTilemap, .depth = 100};
    map.tileset = 0;
    map.width = map.height = kMapCells;
    map.cells.resize(size_t(kMapCells) * kMapCells);
    for (size_t i = 0; i < map.cells.size(); ++i) map.cells[i] = i % 8 == 7 ? 0 : uint32_t(1 + i % 3);
    room.layers = {map};
    writer.Rooms({room});
    return writer.Build();
}

// The room loaded with the program's layer hooks and started; freed with the object.
class LayerRoomGame {
public:
    // Started, or the benchmark skipped with the reason.
    bool StartOrSkip(benchmark::State& state) {
        std::string error;
        if (Start(&error)) return true;
        state.SkipWithError(("the game did not load: " + error).c_str());
        return false;
    }

public:
    bool Start(std::string* error) {
        image = LayerRoom();
        Main_InstallLayerHooks();
        GamefileHooks gamefile = Gamefile_Hooks();
        gamefile.createTexturePage = nullptr;
        Gamefile_SetHooks(gamefile);
        if (!Code_Load(data, image.data(), image.size())) return *error = data.error, false;
        Main_SetVersion2Mode(true);
        if (!LoadGameData(data)) return *error = data.error, false;
        Run_Reset();
        WorldHooks world = World_Hooks();
        world.step = {};
        World_SetHooks(world);
        Main_InstallLayerHooks();
        Run_SetGameInfo({.version2 = true});
        g_GRTransform.version2 = true;
        Run_Start();
        return Room_Current() != nullptr;
    }
    ~LayerRoomGame() {
        Run_Reset();
        Layer_FreeScriptInstance();
        ObjectLists_Free();
        Object_Free();
        Room_FreeAll();
        TimeLine_Free();
        Sprite_Shutdown();
        Background_Shutdown();
        GR_PageEntry_ClearTable();
        GR_Surface_FreeAll();
        GR_Texture_FreeAll();
        GameData_Free(data);
        Camera_Manager().Free();
    }
    std::vector<uint8_t> image;
    GameData data;
};

void DrawTilemapFrames(benchmark::State& state) {
    LayerRoomGame game;
    if (!game.StartOrSkip(state)) return;
    GR_ViewPort_Init();
    const CLayer* layer = Layer_FindById(Room_Current(), 1);
    const auto* map = static_cast<const CLayerTilemapElement*>(layer->first);
    // A view in the middle of the map, not aligned to the tiles.
    const int32_t box[4] = {2008, 3000, 2008 + kWidth, 3000 + kHeight};
    Layer_TilemapDrawStats() = {};
    int64_t frames = 0;
    for (auto _ : state) {
        GR_BeginFrame();
        Layer_DrawTilemap(map, 0, 0, 0, TILE_DEFAULT_MASK, box);
        GR_EndFrame(false);
        ++frames;
    }
    state.counters["reserved_per_frame"] = double(Layer_TilemapDrawStats().reserved) / double(frames);
    state.counters["written_per_frame"] = double(Layer_TilemapDrawStats().written) / double(frames);
}

void BM_TilemapThroughViewRecordingDevice(benchmark::State& state) {
    g_Display = SDisplayState{};
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0, true)) {
        state.SkipWithError("the recording device did not start");
        return;
    }
    DrawTilemapFrames(state);
    GR_Shutdown();
}
BENCHMARK(BM_TilemapThroughViewRecordingDevice)->Unit(benchmark::kMicrosecond);

void BM_TilemapThroughViewGLDevice(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_Display = SDisplayState{};
    if (!Window_Create(kWidth, kHeight, 0, false) || !GR_D3D_Init(g_Window.window, kWidth, kHeight, 0, false)) {
        state.SkipWithError("no OpenGL 3.3 context can be made here");
        return;
    }
    DrawTilemapFrames(state);
    GR_Shutdown();
    Window_Destroy();
}
BENCHMARK(BM_TilemapThroughViewGLDevice)->Unit(benchmark::kMicrosecond);

// 10,000 instances spread over 50 depths; each step every instance takes the next depth (50
// dynamic layers in all, the instances moving between them), then the step applies the depth
// changes to the room's list.
void BM_InstancesChangingDepthEachStep(benchmark::State& state) {
    LayerRoomGame game;
    if (!game.StartOrSkip(state)) return;
    CRunningRoom* room = Room_Current();
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < kInstances; ++i)
        instances.push_back(room->CreateInstanceDepth(float(i % 7), float(i / 7), float(i % 50), 0));
    // The built-in variables, as the start-up makes them.
    Instance_InstallDirectories();
    BuiltinVars_InstallRegistrars();
    Variable_BuiltIn_Init();
    const int32_t depth = Variable_BuiltIn_Find("depth");
    if (depth < 0) {
        state.SkipWithError("no depth variable");
        return;
    }
    int32_t step = 0;
    for (auto _ : state) {
        ++step;
        for (size_t i = 0; i < instances.size(); ++i)
            Variable_SetValue_Direct(instances[i], depth, 0, make_real(double((int32_t(i) + step) % 50)));
        Instance_ApplyPendingLists();
    }
    int32_t placed = 0;
    for (const CInstance* instance : instances) {
        const CLayer* layer = Layer_FindById(room, instance->layer);
        if (layer != nullptr && float(layer->depth) == instance->depth) ++placed;
    }
    state.counters["instances"] = kInstances;
    state.counters["on_the_layer_of_their_depth"] = placed;
    state.counters["layers"] = Layer_Manager(room)->count;
}
BENCHMARK(BM_InstancesChangingDepthEachStep)->Unit(benchmark::kMicrosecond);

// Instances made and destroyed, and sprite and tile elements made and destroyed, every
// iteration: once the pools have grown for the first iterations they allocate nothing more.
void BM_PoolsAfterWarmUp(benchmark::State& state) {
    LayerRoomGame game;
    if (!game.StartOrSkip(state)) return;
    CRunningRoom* room = Room_Current();
    CLayer* layer = Layer_CreateNamed(room, 10, "churn");
    const auto churn = [&] {
        std::vector<CInstance*> made;
        for (int32_t i = 0; i < 1000; ++i) made.push_back(room->CreateInstanceDepth(0, 0, float(i % 20), 0));
        std::vector<int32_t> elements;
        for (int32_t i = 0; i < 1000; ++i) {
            elements.push_back(Layer_AddElement(room, layer, ElementPool_New(LAYER_ELEMENT_SPRITE), true));
            elements.push_back(Layer_AddElement(room, layer, ElementPool_New(LAYER_ELEMENT_TILE), true));
        }
        for (CInstance* instance : made) room->RemoveInstance(instance);
        for (int32_t element : elements) Layer_RemoveElementById(room, element, true, false);
    };
    for (int i = 0; i < 3; ++i) churn();
    const int64_t warm = Layer_PoolAllocations();
    for (auto _ : state) churn();
    state.counters["pool_allocations_after_warm_up"] = double(Layer_PoolAllocations() - warm);
}
BENCHMARK(BM_PoolsAfterWarmUp)->Unit(benchmark::kMicrosecond);

} // namespace
