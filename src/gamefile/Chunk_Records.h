// Checked readers of the object, room and timeline chunks ("OBJT", "ROOM", "TMLN").
//
// They turn the records of the file into plain records, checking every offset and count on the
// way, so that the object, room and timeline tables are built from data that is known to lie
// inside the image. Room instance and tile definitions stay in the image (rooms use them in
// place); the reader keeps their offsets along with their values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChunkInput;

struct EventRecord {
    int32_t type = 0;
    int32_t sub = 0;
    uint32_t record = 0; // offset of the event record
    uint32_t action_count = 0;
    int32_t code_id = -1; // code id of the first action; -1 without actions
};

struct ObjectRecord {
    bool present = false;
    uint32_t record = 0;
    const char* name = nullptr;
    int32_t sprite = -1;
    bool sprite_marker = false; // bit 31 of the sprite word, taken out of the index
    bool visible = false, solid = false, persistent = false;
    int32_t depth = 0;
    int32_t parent = -1; // as in the file; outside 0..99999 means none
    int32_t mask = -1;
    bool physics = false, sensor = false;
    int32_t shape = 0, group = 0;
    float density = 0, restitution = 0, linear_damping = 0, angular_damping = 0;
    float friction = 0.2f;
    bool awake = true, kinematic = false;
    std::vector<float> points; // x, y pairs
    std::vector<EventRecord> events;
};

struct RoomBackgroundRecord {
    int32_t visible, foreground, index, x, y, tile_x, tile_y, speed_x, speed_y, stretch;
};
struct RoomViewRecord {
    int32_t visible, x, y, width, height, port_x, port_y, port_width, port_height, border_x, border_y, speed_x, speed_y,
        follow;
};
struct RoomInstanceRecord {
    uint32_t offset; // of the 40-byte definition in the image
    int32_t x, y, object, id, creation_code;
    float scale_x, scale_y;
    uint32_t colour;
    float angle;
    int32_t pre_create_code;
};
struct RoomTileRecord {
    uint32_t offset; // of the 48-byte definition in the image
    int32_t x, y, background, left, top, width, height, depth, id;
    float scale_x, scale_y;
    uint32_t colour;
};

struct RoomRecord {
    bool present = false;
    uint32_t record = 0;
    const char* name = nullptr;
    const char* caption = nullptr;
    int32_t width = 0, height = 0, speed = 0;
    bool persistent = false;
    uint32_t colour = 0;
    bool show_colour = false;
    int32_t creation_code = -1;
    uint16_t flags = 0;
    int16_t version = 0;
    bool physics = false; // read only from header version 6
    float gravity_x = 0, gravity_y = 0, pixels_to_metres = 0;
    uint32_t layers = 0; // offset of the layer list (room version 2 and above), 0 none
    std::vector<RoomBackgroundRecord> backgrounds;
    std::vector<RoomViewRecord> views;
    std::vector<RoomInstanceRecord> instances;
    std::vector<RoomTileRecord> tiles;
};

struct TimelineMomentRecord {
    int32_t time = 0;
    EventRecord event;
};
struct TimelineRecord {
    bool present = false;
    const char* name = nullptr;
    std::vector<TimelineMomentRecord> moments;
};

// Each reads the records of its chunk in the layout of the header's bytecode version; false, with
// what is wrong (naming the record) in `error`, for a record that does not fit the image.
bool Object_ReadChunk(const ChunkInput& input, std::vector<ObjectRecord>* objects, std::string* error);
bool Room_ReadChunk(const ChunkInput& input, std::vector<RoomRecord>* rooms, std::string* error);
bool TimeLine_ReadChunk(const ChunkInput& input, std::vector<TimelineRecord>* timelines, std::string* error);
