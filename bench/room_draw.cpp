// The room drawing pass over 3,000 instances with sprites (three objects at three depths, drawn
// by their default sprite drawing), a tiled background and view 0 following one of them, into
// the application surface and onto the back buffer: one frame (begin, DrawRoom, end without
// present) on the recording device and on the OpenGL device (SDL's offscreen driver).
#include "render/Room_Draw.h"
#include "gamefile/GameFile_Writer.h"
#include "gamefile/Game_Data.h"
#include "gamefile/Gamefile_Hooks.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/Window_Main.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "render/AppSurface_Main.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Event_Lists.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Timeline_Table.h"
#include "world/World_Hooks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// The instance grid in BulletRoom, the last instance id and the reported counter all follow from
// this number.
constexpr int32_t kInstances = 3000;
constexpr int32_t kWidth = 640, kHeight = 480;

// A 32 x 16 page: an 8 x 8 bullet in three colours and a 16 x 16 floor tile.
std::vector<uint32_t> Page() {
    std::vector<uint32_t> pixels(32 * 16, 0xFF303040u);
    const uint32_t colours[3] = {0xFFFF4040u, 0xFF40FF40u, 0xFF4040FFu};
    // Square c starts at column c * 8 of a 32-pixel row, so c = 1, y = 2, x = 3 writes pixel 64 +
    // 8 + 3 = 75.
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pixels[size_t(y * 32 + c * 8 + x)] = colours[c];
    return pixels;
}

std::vector<uint8_t> BulletRoom() {
    gamefile::Writer writer;
    // The last instance id, 100000 + 3000 + 10 = 103010, stays above the highest id given out
    // below, 100001 + 2999 = 103000.
    writer.Header({.version = 16,
                   .last_instance_id = 100000 + kInstances + 10,
                   .game_name = "bench_room_draw",
                   .width = kWidth,
                   .height = kHeight,
                   .room_order = {0}});
    writer.Options({});
    writer.TexturePages({{.png = gamefile::RawTexturePage(32, 16, Page())}});
    std::vector<gamefile::PageEntryDef> entries;
    // Sprites and the background refer to these entries by position: 0 to 2 are the bullet squares
    // and 3, pushed after the loop, is the floor, so the order must be kept.
    for (int16_t c = 0; c < 3; ++c)
        entries.push_back({.x = int16_t(c * 8),
                           .width = 8,
                           .height = 8,
                           .target_width = 8,
                           .target_height = 8,
                           .full_width = 8,
                           .full_height = 8});
    entries.push_back({.x = 16,
                       .width = 16,
                       .height = 16,
                       .target_width = 16,
                       .target_height = 16,
                       .full_width = 16,
                       .full_height = 16});
    writer.PageEntries(entries);
    std::vector<gamefile::SpriteDef> sprites;
    for (int c = 0; c < 3; ++c) {
        gamefile::SpriteDef sprite;
        sprite.name = "spr_bullet" + std::to_string(c);
        // The origin is the middle of the 8 x 8 image.
        sprite.origin_x = sprite.origin_y = 4;
        sprite.entries = {c};
        sprites.push_back(sprite);
    }
    writer.Sprites(sprites);
    writer.Backgrounds({{.name = "bg_floor", .entry = 3}});
    writer.Objects({{.name = "obj_far", .sprite = 0, .depth = 100},
                    {.name = "obj_mid", .sprite = 1, .depth = 0},
                    {.name = "obj_near", .sprite = 2, .depth = -100}});
    // The room is twice the view's size in both directions, which leaves the view room to scroll.
    gamefile::RoomDef room{.name = "rm_bullets", .width = 1280, .height = 960, .speed = 60};
    room.flags = 1; // views on
    room.backgrounds[0] = {.visible = 1, .index = 0};
    // The followed id is the one the loop below gives to instance 0, so the two must change
    // together.
    room.views[0] = {.visible = 1,
                     .width = kWidth,
                     .height = kHeight,
                     .port_width = kWidth,
                     .port_height = kHeight,
                     .border_x = 200,
                     .border_y = 200,
                     .follow = 100001};
    // The instances form 75 columns, 8 apart, and 40 rows, 11 apart. Instance 76 is in column 1 of
    // row 1, at (18, 21), with object 1 and id 100077; the last one is at (602, 439), so the whole
    // grid fits in a 640 x 480 area.
    for (int32_t i = 0; i < kInstances; ++i) {
        room.instances.push_back({.x = 10 + (i % 75) * 8, .y = 10 + (i / 75) * 11, .object = i % 3, .id = 100001 + i});
    }
    writer.Rooms({room});
    return writer.Build();
}

// Loads the room on the device already made and draws frames.
void DrawFrames(benchmark::State& state) {
    std::vector<uint8_t> image = BulletRoom();
    GameData data;
    // The current hooks are copied, changed in one member and set again, which keeps the others as
    // they were.
    GamefileHooks hooks = Gamefile_Hooks();
    hooks.createTexturePage = nullptr;
    Gamefile_SetHooks(hooks);
    // LoadGameData runs only if Code_Load succeeded; a failure of either ends the benchmark with
    // the text in data.error.
    if (!Code_Load(data, image.data(), image.size()) || !LoadGameData(data)) {
        state.SkipWithError(("the game did not load: " + data.error).c_str());
        return;
    }
    GR_ViewPort_Init();
    AppSurface_ResetForGame(kWidth, kHeight);
    Run_Reset();
    WorldHooks world = World_Hooks();
    world.step = {};
    World_SetHooks(world);
    // Loading and starting the game stay outside the timed loop, so only the frames are measured.
    Run_Start();
    for (auto _ : state) {
        GR_BeginFrame();
        DrawRoom();
        GR_EndFrame(false);
    }
    state.counters["instances"] = kInstances;
    // The benchmark library may call a benchmark function several times to choose its iteration
    // count, and both devices share one process, so each run has to take down what it loaded. The
    // device is still up here, as the callers shut it down only after this function returns.
    Run_EndGame();
    Run_Reset();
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
}

void BM_DrawRoomRecordingDevice(benchmark::State& state) {
    // A fresh display state keeps values of an earlier run from reaching this one.
    g_Display = SDisplayState{};
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0, true)) {
        state.SkipWithError("the recording device did not start");
        return;
    }
    DrawFrames(state);
    GR_Shutdown();
}
BENCHMARK(BM_DrawRoomRecordingDevice)->Unit(benchmark::kMicrosecond);

void BM_DrawRoomGLDevice(benchmark::State& state) {
    // The final 0 keeps a driver already set in the environment; the call must come before the
    // window is made, since SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_Display = SDisplayState{};
    // The window handle is read only after Window_Create has succeeded.
    if (!Window_Create(kWidth, kHeight, 0, false) || !GR_D3D_Init(g_Window.window, kWidth, kHeight, 0, false)) {
        state.SkipWithError("no OpenGL 3.3 context can be made here");
        return;
    }
    DrawFrames(state);
    // The device was made on the window, so it goes first.
    GR_Shutdown();
    Window_Destroy();
}
BENCHMARK(BM_DrawRoomGLDevice)->Unit(benchmark::kMicrosecond);

} // namespace
