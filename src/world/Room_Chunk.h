// The room resource read from a room record of the room chunk ("ROOM").
//
// A room resource holds what the room editor placed: size, speed, caption, colours, eight
// backgrounds, eight views, the instance and tile definitions, the creation code's entry index
// and the physics-world settings. The running copy made at room start, its instance lists and
// tiles belong to the room runtime; this is the resource it copies from.
#pragma once

#include "gamefile/Chunk_Records.h"
#include "world/World_Hooks.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int ROOM_BACKGROUND_COUNT = 8;
constexpr int ROOM_VIEW_COUNT = 8;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0, y = 0;
    bool tile_x = true, tile_y = true;
    float speed_x = 0, speed_y = 0;
    float scale_x = 1, scale_y = 1;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
};

struct RoomView {
    bool visible = false;
    float x = 0, y = 0, width = 640, height = 480;
    int32_t port_x = 0, port_y = 0, port_width = 640, port_height = 480;
    float angle = 0;
    int32_t border_x = 32, border_y = 32, speed_x = -1, speed_y = -1;
    int32_t follow = -1;
    int32_t surface = -1;
    int32_t camera = -1;
};

class CRoom;
class CLayerManager;
class GameImage;

// The layers of a room belong to the layer system, which makes the manager on the room's first
// layer and stores with it the function that frees it. Copying or assigning a room copies no
// layers (the room copy asks the layer system for them) and keeps the destination's own.
struct RoomLayerPart {
    CLayerManager* manager = nullptr;
    void (*release)(CLayerManager* manager) = nullptr;

    RoomLayerPart() = default;
    RoomLayerPart(const RoomLayerPart&) {}
    RoomLayerPart& operator=(const RoomLayerPart&) { return *this; }
    ~RoomLayerPart() { Release(); }
    void Release();
};

class CRoom {
public:
    // A room with the reset values: 640 x 480, speed 30, no caption, eight default backgrounds
    // and views, no definitions.
    CRoom() = default;
    CRoom(const CRoom&) = default;
    CRoom& operator=(const CRoom&) = default;
    // Frees the room's layers and the cameras of its views.
    ~CRoom();

    // Fills the room from a checked room record. `game_has_code`: the creation code indices are
    // kept only when the game carries code. A stretched background is scaled to the room's size
    // on each axis where its background has a positive size.
    void LoadFromChunk(const RoomRecord& record, bool game_has_code);
    // A run-time room's record: no definitions (room_add).
    void CreateEmptyRecord();
    // Makes this room a copy of `source` (caption, sizes, colours, backgrounds, views, code,
    // physics settings and the definitions). Definitions are copied as values, so a copy never
    // shares storage with its source.
    void CopyFrom(const CRoom& source);
    // Gives back what the room holds of other subsystems: the cameras made for its views
    // (destroyed, the views keep no camera) and its layers.
    void ReleaseParts();

    std::string caption;
    int32_t width = 640, height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0;
    bool show_colour = true;
    int32_t creation_code = -1; // code entry index, -1 none
    // Creation code given as text by room_set_code: kept with the room resource (and its copies);
    // the runner runs compiled code only, so the text is stored, not run.
    std::string creation_code_text;
    bool views_enabled = false;
    bool clear_view_background = false;
    bool clear_display_buffer = true;
    int16_t version = 0;
    bool physics = false;
    int32_t gravity_x = 0, gravity_y = 0; // whole numbers, truncated from the file's floats
    float pixels_to_metres = 0.1f;
    uint32_t layers = 0; // offset of the layer list in the image (version 2+)
    RoomBackground backgrounds[ROOM_BACKGROUND_COUNT];
    RoomView views[ROOM_VIEW_COUNT];
    std::vector<RoomInstanceRecord> instances; // instance definitions, in file order
    std::vector<RoomTileRecord> tiles;         // tile definitions
    bool has_record = false;                   // read from the file or given a run-time record
    bool owns_record = false;                  // made by room_duplicate
    // Version-2 mode: the views' cameras were made for this room (from its view records, as
    // copies, or adopted from a saved game) and are destroyed with it.
    bool owns_cameras = false;
    RoomLayerPart layer_part;
};
