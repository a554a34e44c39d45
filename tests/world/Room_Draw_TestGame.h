// A writer-built room for the drawing pass's tests, drawn on whatever device the graphics layer
// was started with:
// - a 64 x 32 texture page: red, green, blue and yellow 16 x 16 blocks on its top row and a grey
//   checker below; sprites spr_red, spr_green, spr_blue (origin at their centre) cut from the
//   blocks, background bg_checker (the checker) and bg_tiles (the top row);
// - objects obj_red (depth 10), obj_green (0), obj_blue (-10) with their sprites and no events,
//   and obj_gui (no sprite) whose Draw, Draw GUI, Draw GUI End and Pre-draw events run test code;
// - room_draw, 320 x 240, cleared to dark blue, the checker tiled as background 0, a yellow tile
//   at depth 5 and a red tile at depth 0 (the depth of obj_green), view 0 showing 160 x 120 of the
//   room in a 320 x 240 port and following obj_green with a border of 40.
#pragma once

#include "load/Game_Load.h"
#include "gamefile/GameFile_Writer.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"
#include "support/Console_Capture.h"
#include "support/Object_TestSupport.h"
#include "world/Event_Dispatch.h"
#include "world/Event_Lists.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Timeline_Table.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace room_draw_test {

enum Code : int32_t { kGuiDraw, kDraw, kPreDraw, kGuiEnd, kCodeCount };
// The code entries' names, as a program with the game's compiled functions names them.
inline const char* const kCodeNames[kCodeCount] = {"vtl_Object_obj_gui_Draw_64", "vtl_Object_obj_gui_Draw_0",
                                                   "vtl_Object_obj_gui_Draw_76", "vtl_Object_obj_gui_Draw_75"};

constexpr int32_t kRoomWidth = 320, kRoomHeight = 240;
constexpr uint32_t kRoomColour = 0x402000; // dark blue (script colour order)

inline std::map<int32_t, std::function<void(CInstance*)>>& Actions() {
    static std::map<int32_t, std::function<void(CInstance*)>> actions;
    return actions;
}
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

inline bool RunCode(int32_t code, CInstance* self, CInstance*) {
    if (code < 0 || code >= kCodeCount) return false;
    static const char* const names[kCodeCount] = {"DrawGUI", "Draw", "PreDraw", "DrawGUIEnd"};
    Log().push_back(names[code]);
    auto action = Actions().find(code);
    if (action != Actions().end()) action->second(self);
    return true;
}

inline std::vector<uint32_t> PagePixels() {
    constexpr uint32_t blocks[4] = {0xFFE02020u, 0xFF20C020u, 0xFF2040E0u, 0xFFE0E020u};
    std::vector<uint32_t> pixels(64 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint32_t colour = blocks[x / 16];
            if (y >= 16) colour = ((x / 8 + y / 8) % 2) != 0 ? 0xFF909090u : 0xFF606060u;
            pixels[size_t(y * 64 + x)] = colour;
        }
    }
    return pixels;
}

inline gamefile::SpriteDef BlockSprite(const char* name, int entry) {
    gamefile::SpriteDef sprite;
    sprite.name = name;
    sprite.width = 16;
    sprite.height = 16;
    sprite.bbox_right = 15;
    sprite.bbox_bottom = 15;
    sprite.origin_x = 8;
    sprite.origin_y = 8;
    sprite.entries = {entry};
    return sprite;
}

inline std::vector<uint8_t> BuildGame() {
    gamefile::Writer writer;
    writer.Header({.version = 16,
                   .last_instance_id = 100010,
                   .width = kRoomWidth,
                   .height = kRoomHeight,
                   .room_order = {0}});
    writer.Options({});
    std::vector<gamefile::CodeDef> code = object_test::CodeEntries(kCodeCount);
    for (int i = 0; i < kCodeCount; ++i) code[size_t(i)].name = kCodeNames[i];
    writer.Code(code);
    writer.TexturePages({{.png = gamefile::RawTexturePage(64, 32, PagePixels())}});
    auto entry = [](int16_t x, int16_t y, int16_t w, int16_t h) {
        return gamefile::PageEntryDef{.x = x, .y = y, .width = w, .height = h, .target_width = w, .target_height = h,
                                      .full_width = w, .full_height = h, .page = 0};
    };
    writer.PageEntries({entry(0, 0, 16, 16), entry(16, 0, 16, 16), entry(32, 0, 16, 16), entry(0, 0, 64, 16),
                        entry(0, 16, 16, 16)});
    writer.Sprites({BlockSprite("spr_red", 0), BlockSprite("spr_green", 1), BlockSprite("spr_blue", 2)});
    writer.Backgrounds({{.name = "bg_checker", .entry = 4}, {.name = "bg_tiles", .entry = 3}});
    gamefile::ObjectDef gui{.name = "obj_gui"};
    gui.events = {{.type = 8, .sub = 64, .code_ids = {kGuiDraw}},
                  {.type = 8, .sub = 0, .code_ids = {kDraw}},
                  {.type = 8, .sub = 76, .code_ids = {kPreDraw}},
                  {.type = 8, .sub = 75, .code_ids = {kGuiEnd}}};
    writer.Objects({{.name = "obj_red", .sprite = 0, .depth = 10},
                    {.name = "obj_green", .sprite = 1, .depth = 0},
                    {.name = "obj_blue", .sprite = 2, .depth = -10},
                    gui});
    gamefile::RoomDef room{.name = "room_draw", .width = kRoomWidth, .height = kRoomHeight, .speed = 60,
                           .colour = kRoomColour, .show_colour = 1};
    room.flags = 1; // views enabled
    room.backgrounds[0] = {.visible = 1, .index = 0};
    room.views[0] = {.visible = 1, .x = 0, .y = 0, .width = 160, .height = 120, .port_x = 0, .port_y = 0,
                     .port_width = 320, .port_height = 240, .border_x = 40, .border_y = 40, .follow = 1};
    room.instances = {{.x = 190, .y = 140, .object = 0, .id = 100001},
                      {.x = 200, .y = 150, .object = 1, .id = 100002},
                      {.x = 210, .y = 160, .object = 2, .id = 100003},
                      {.x = 0, .y = 0, .object = 3, .id = 100004}};
    room.tiles = {{.x = 180, .y = 150, .background = 1, .left = 48, .top = 0, .width = 16, .height = 16, .depth = 5,
                   .id = 10000001},
                  {.x = 196, .y = 136, .background = 1, .left = 0, .top = 0, .width = 16, .height = 16, .depth = 0,
                   .id = 10000002}};
    writer.Rooms({room});
    return writer.Build();
}

// Loads the game (textures on the current device) and starts its first room with the drawing
// pass as the frame's drawing stage.
class DrawGame {
public:
    bool Start() {
        image = BuildGame();
        g_CreateTexturePage = nullptr;
        if (!Code_Load(data, image.data(), image.size()) || !LoadGameData(data)) return false;
        saved_runner = g_EventCodeRunner;
        g_EventCodeRunner = RunCode;
        Log().clear();
        Run_Reset();
        Step_SetHooks({});
        Run_Start();
        return true;
    }
    ~DrawGame() {
        Step_SetHooks({});
        Run_Reset();
        g_EventCodeRunner = saved_runner;
        Actions().clear();
        Log().clear();
        ObjectLists_Free();
        Object_Free();
        Room_FreeAll();
        TimeLine_Free();
        GR_Batch_Flush();
        Sprite_Shutdown();
        Background_Shutdown();
        GR_PageEntry_ClearTable();
        GR_Surface_FreeAll();
        GR_Texture_FreeAll();
        g_CreateTexturePage = nullptr;
        GameData_Free(data);
    }

    ConsoleCapture console;
    std::vector<uint8_t> image;
    GameData data;
    EventCodeRunner saved_runner = nullptr;
};

} // namespace room_draw_test
