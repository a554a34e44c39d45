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

#include "world/Room_TestGame.h"

#include <cstdint>
#include <vector>

namespace room_draw_test {

enum Code : int32_t { kGuiDraw, kDraw, kPreDraw, kGuiEnd, kCodeCount };
// The code entries' names, as a program with the game's compiled functions names them.
inline const char* const kCodeNames[kCodeCount] = {"vtl_Object_obj_gui_Draw_64", "vtl_Object_obj_gui_Draw_0",
                                                   "vtl_Object_obj_gui_Draw_76", "vtl_Object_obj_gui_Draw_75"};

constexpr int32_t kRoomWidth = 320, kRoomHeight = 240;
constexpr uint32_t kRoomColour = 0x402000; // dark blue (script colour order)

using room_test::Actions;
using room_test::Log;

inline bool RunCode(int32_t code, CInstance* self, CInstance*) {
    if (code < 0 || code >= kCodeCount) return false;
    static const char* const names[kCodeCount] = {"DrawGUI", "Draw", "PreDraw", "DrawGUIEnd"};
    return room_test::LogAndAct(code, self, names[code]);
}

inline std::vector<uint8_t> BuildGame() {
    gamefile::Writer writer;
    room_test::WriteGameStart(
        writer,
        {.version = 16, .last_instance_id = 100010, .width = kRoomWidth, .height = kRoomHeight, .room_order = {0}},
        kCodeNames, false);
    using room_test::PageEntry;
    writer.PageEntries({PageEntry(0, 0, 16, 16), PageEntry(16, 0, 16, 16), PageEntry(32, 0, 16, 16),
                        PageEntry(0, 0, 64, 16), PageEntry(0, 16, 16, 16)});
    writer.Sprites({room_test::BlockSprite("spr_red", {0}, 8), room_test::BlockSprite("spr_green", {1}, 8),
                    room_test::BlockSprite("spr_blue", {2}, 8)});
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
    gamefile::RoomDef room{.name = "room_draw",
                           .width = kRoomWidth,
                           .height = kRoomHeight,
                           .speed = 60,
                           .colour = kRoomColour,
                           .show_colour = 1};
    room.flags = 1; // views enabled
    room.backgrounds[0] = {.visible = 1, .index = 0};
    room.views[0] = {.visible = 1,
                     .x = 0,
                     .y = 0,
                     .width = 160,
                     .height = 120,
                     .port_x = 0,
                     .port_y = 0,
                     .port_width = 320,
                     .port_height = 240,
                     .border_x = 40,
                     .border_y = 40,
                     .follow = 1};
    room.instances = {{.x = 190, .y = 140, .object = 0, .id = 100001},
                      {.x = 200, .y = 150, .object = 1, .id = 100002},
                      {.x = 210, .y = 160, .object = 2, .id = 100003},
                      {.x = 0, .y = 0, .object = 3, .id = 100004}};
    room.tiles = {{.x = 180,
                   .y = 150,
                   .background = 1,
                   .left = 48,
                   .top = 0,
                   .width = 16,
                   .height = 16,
                   .depth = 5,
                   .id = 10000001},
                  {.x = 196,
                   .y = 136,
                   .background = 1,
                   .left = 0,
                   .top = 0,
                   .width = 16,
                   .height = 16,
                   .depth = 0,
                   .id = 10000002}};
    writer.Rooms({room});
    return writer.Build();
}

// Loads the game (textures on the current device) and starts its first room with the drawing
// pass as the frame's drawing stage.
class DrawGame : public room_test::RunningGame {
public:
    DrawGame() : RunningGame(BuildGame()) {}
    ~DrawGame() { Stop(); }
    bool Start() { return RunningGame::Start(RunCode); }
};

} // namespace room_draw_test
