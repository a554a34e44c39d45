// The physics test game's file, written with the game-file writer: a floor of static boxes with a
// tank on the right, four boxes stacked on the floor, a pendulum (a bob on a revolute joint made
// at the start) that swings through a sensor into the stack, a pool of water poured into the
// tank, and a control object whose code is Physics_GameCode.h. Major version 2 (game speed 60)
// or 1 (room speed 60).
#pragma once

#include "app/Physics_GameCode.h"
#include "gamefile/GameFile_Writer.h"

#include <cstdint>
#include <vector>

namespace physics_game {

// Assembles a complete game file in memory and returns its bytes. BuildGameFile feeds one writer
// section by section, taking the texture from PagePixels and the physics bodies from Physical. The
// sections refer to each other by position: events hold positions in kCompiledTable, instances and
// collision events hold Object values, and sprites hold page entry positions. Reordering one list
// therefore means changing whatever points into it.
inline constexpr int32_t kRoomWidth = 320, kRoomHeight = 240;

// Pixel (x, y) is at y * 32 + x. The bordered block takes columns 0 to 15 and the dot columns 16
// to 19 of the top four rows; both must match the rectangles given to PageEntries.
inline std::vector<uint32_t> PagePixels() {
    std::vector<uint32_t> pixels(32 * 16, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
            pixels[static_cast<size_t>(y * 32 + x)] = edge ? 0xFFF0F0F0u : 0xFF8080A0u;
        }
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 16; x < 20; ++x) pixels[static_cast<size_t>(y * 32 + x)] = 0xFFFFFFFFu;
    return pixels;
}

inline gamefile::ObjectDef Physical(const char* name, int32_t shape, float density,
                                    std::vector<gamefile::EventDef> events = {}) {
    gamefile::ObjectDef object{.name = name,
                               .sprite = kBlockSprite,
                               .physics = true,
                               .shape = shape,
                               .density = density,
                               .restitution = 0.1f,
                               .linear_damping = 0.0f,
                               .angular_damping = 0.0f,
                               .friction = 0.5f,
                               .event_types = 15,
                               .events = std::move(events)};
    // Both outlines fit the 16 pixel block sprite. The circle's centre at (8, 8) is what
    // ControlCreate relies on when it places the joint.
    object.points = shape == 0 ? std::vector<std::pair<float, float>>{{8, 8}, {8, 0}}
                               : std::vector<std::pair<float, float>>{{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    return object;
}

inline std::vector<uint8_t> BuildGameFile(int32_t major) {
    gamefile::Writer writer;
    writer.Header({.version = 16,
                   .last_instance_id = 100200,
                   .game_name = "physics_game",
                   .major = major,
                   .width = kRoomWidth,
                   .height = kRoomHeight,
                   .room_order = {0},
                   .game_speed = 60.0f});
    writer.Options({});
    std::vector<gamefile::CodeDef> code;
    // Names and order come from the compiled table, so the code_ids below are positions in it; the
    // four zero bytes are only a filler body.
    for (const CompiledCodeEntry& entry : kCompiledTable)
        code.push_back({.name = entry.name, .bytecode = {0, 0, 0, 0}});
    writer.Code(code);
    writer.TexturePages({{.png = gamefile::RawTexturePage(32, 16, PagePixels())}});
    writer.PageEntries({{.x = 0,
                         .y = 0,
                         .width = 16,
                         .height = 16,
                         .target_width = 16,
                         .target_height = 16,
                         .full_width = 16,
                         .full_height = 16,
                         .page = 0},
                        {.x = 16,
                         .y = 0,
                         .width = 4,
                         .height = 4,
                         .target_width = 4,
                         .target_height = 4,
                         .full_width = 4,
                         .full_height = 4,
                         .page = 0}});
    gamefile::SpriteDef block{.name = "spr_block", .width = 16, .height = 16, .bbox_right = 15, .bbox_bottom = 15};
    block.entries = {0};
    gamefile::SpriteDef dot{
        .name = "spr_dot", .width = 4, .height = 4, .bbox_right = 3, .bbox_bottom = 3, .origin_x = 2, .origin_y = 2};
    dot.entries = {1};
    // The order must match the Sprite enum, as ControlDraw passes kDotSprite by number.
    writer.Sprites({block, dot});
    gamefile::ObjectDef control{.name = "obj_control", .depth = -100, .event_types = 15};
    control.events = {{.type = 0, .sub = 0, .code_ids = {0}},
                      {.type = 3, .sub = 0, .code_ids = {1}},
                      {.type = 8, .sub = 0, .code_ids = {2}}};
    // Zero density keeps the body static. For a collision event (type 4), sub is the other
    // object's index.
    gamefile::ObjectDef sensor = Physical("obj_sensor", 1, 0.0f, {{.type = 4, .sub = kBob, .code_ids = {6}}});
    sensor.sensor = true;
    // The order must match the Object enum, whose values serve as object indices in events,
    // instances and the joint.
    writer.Objects({control, Physical("obj_floor", 1, 0.0f),
                    Physical("obj_box", 1, 1.0f,
                             {{.type = 4, .sub = kFloor, .code_ids = {3}}, {.type = 4, .sub = kBox, .code_ids = {4}}}),
                    Physical("obj_anchor", 0, 0.0f),
                    Physical("obj_bob", 0, 1.0f, {{.type = 4, .sub = kBox, .code_ids = {5}}}), sensor});
    gamefile::RoomDef room{.name = "room_physics",
                           .width = kRoomWidth,
                           .height = kRoomHeight,
                           .speed = 60,
                           .colour = 0x302010,
                           .show_colour = 1,
                           .physics = 1};
    room.gravity_x = 0;
    room.gravity_y = 10;
    // At 0.1 a 16 pixel box measures 1.6 metres.
    room.pixels_to_metres = 0.1f;
    int32_t id = 100001;
    auto place = [&](int32_t object, int32_t x, int32_t y) {
        room.instances.push_back({.x = x, .y = y, .object = object, .id = id++});
    };
    for (int32_t x = 0; x < kRoomWidth; x += 16) place(kFloor, x, 224);
    // The walls leave x 240 to 304 free between them; ControlCreate centres the water on 272, the
    // middle of that gap.
    for (int32_t y = 144; y < 224; y += 16) {
        place(kFloor, 224, y);
        place(kFloor, 304, y);
    }
    for (int32_t y = 208; y >= 160; y -= 16) place(kBox, 120, y);
    // The anchor's centre is (128 + 8, 88 + 8) = (136, 96), the joint position in ControlCreate;
    // move both together.
    place(kAnchor, 128, 88);
    // The bob starts level with the anchor, 72 pixels to its left, so gravity swings it down
    // towards the stack.
    place(kBob, 56, 88);
    // The sensor's centre (85, 147) is 51 pixels left of and below the anchor's, about 72 away,
    // which puts it on the bob's arc.
    place(kSensor, 77, 139);
    // Listed after the anchor and the bob, which its Create code joins by object index.
    place(kControl, 0, 0);
    writer.Rooms({room});
    return writer.Build();
}

} // namespace physics_game
