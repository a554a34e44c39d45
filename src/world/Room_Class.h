// Running rooms: the copy of a room resource (`CRoom`, Room_Chunk.h) that is made when the
// room starts, with its instances and legacy tiles.
//
// A running room takes the resource's settings, backgrounds, views and definitions, makes the
// placed instances and tiles from the definitions, and keeps the active and deactivated
// instance lists. Instances are linked through their own room-list links (`InstanceList`); the
// room creates them, files them in the id hash, the object lists and the collision index, and
// deletes them when they are removed. Main thread only.
#pragma once

#include "gamefile/Chunk_Records.h"
#include "world/Instance_Class.h"
#include "world/Room_Chunk.h"
#include "world/World_Hooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCode;
class CPhysicsWorld;
class CRunningRoom;

// A legacy tile of a running room.
struct CRoomTile {
    float x = 0, y = 0;
    int32_t background = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    float depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFF; // low 24 bits
    float alpha = 1;
    bool visible = true;
};

// The code entry of a game code index, made on first use and shared by every room and
// instance that names the index; null for -1 or when the game carries no code.
CCode* Room_CodeEntry(int32_t code_index);

// Run-time definitions of a room resource (room_instance_add, room_tile_add, room_tile_clear):
// the new definition takes the next instance (tile) id, which is returned.
int32_t Room_AddInstanceDefinition(CRoom& room, float x, float y, int32_t object_index);
int32_t Room_AddTileDefinition(CRoom& room, int32_t background, int32_t left, int32_t top, int32_t width,
                               int32_t height, float x, float y, float depth, float xscale, float yscale,
                               uint32_t colour);
void Room_ClearTileDefinitions(CRoom& room);

// A new instance holding the state of `source` (same id), on its object's lists when
// `add_to_lists` is set; in no room list and not in the id hash.
CInstance* Room_CopyInstance(const CInstance* source, bool add_to_lists);

// The per-step animation of one layer element, as the layer code hands it over: kind 1
// (background) and 4 (sprite) advance `frame` by `speed` (per step for speed type 1, else per
// second at the game speed) and wrap it once into 0 .. frame_count; kind 5 (tilemap) moves its
// animation position by the background's frames per second over the game speed, modulo the
// tile-animation frame count; other kinds stay as they are.
struct Room_LayerElementStep {
    int32_t kind = 0;
    float* frame = nullptr; // frame (kinds 1 and 4) or animation position (kind 5)
    float speed = 0;
    int32_t speed_type = 0;
    int32_t frame_count = 0;   // sprite frames (1 for a skeleton, 0 when missing); tilemap frames
    int64_t frame_time_us = 0; // tilemap: the background's frame time; 0 when it does not exist
};
// Animates every element of one layer. An instance element never ends the pass: the elements
// after it, deactivated instance or not, are animated too.
void Room_AnimateLayerElements(Room_LayerElementStep* elements, int32_t count, double game_speed);

class CRunningRoom : public CRoom {
public:
    CRunningRoom();
    ~CRunningRoom();
    CRunningRoom(const CRunningRoom&) = delete;
    CRunningRoom& operator=(const CRunningRoom&) = delete;

    // Back to the defaults (640 x 480, speed 30, colour 0xC0C0C0 shown, no caption, no
    // creation code); takes the instances off the layers, deletes every instance of both
    // lists, the creation list, the tiles, the layers and the views' cameras, and forgets the
    // definitions.
    void Reset();
    // Releases everything before the room is deleted: Clean Up for the live, active instances
    // that are not persistent (when `perform_clean_up`), then Reset.
    void Clear(bool perform_clean_up);

    // Makes this room a copy of a room resource; with `create_instances` the placed instances
    // and tiles of its definitions are made (room start).
    void CopyFrom(const CRoom* source, bool create_instances);
    // The same from a running room, whose instances are copied too (and, without
    // `create_instances`, its tiles).
    void CopyFrom(const CRunningRoom* source, bool create_instances);

    // --- instances ----------------------------------------------------------------------------
    // A new instance, on the layer `layer_id` when it names one of the room, else on the layer
    // of its depth.
    CInstance* CreateInstance(float x, float y, int32_t object_index);
    CInstance* CreateInstanceDepth(float x, float y, float depth, int32_t object_index, int32_t layer_id = -1);
    void RemoveInstance(CInstance* instance);
    void RemoveAllInstances();
    void RemoveAllDeactivated();
    // Removes every marked active instance; after more than 250 destroys the collision tree
    // is thrown away first and rebuilt from the survivors.
    void RemoveMarkedInstances();
    // Moves instances whose deactivated flag changed between the two lists.
    void UpdateActivation();
    void PerformCleanUpPersistent();
    void ScrollBackgrounds();

    // --- tiles ---------------------------------------------------------------------------------
    int32_t AddTile(const CRoomTile& tile);
    void DeleteTile(int32_t index);
    int32_t FindTile(int32_t tile_id);
    int32_t FindTileAt(float depth, float px, float py) const;
    void SortTiles();
    void HideTileLayer(float depth);
    void ShowTileLayer(float depth);
    void ShiftTileLayer(float depth, float dx, float dy);
    void SetTileLayerDepth(float depth, float new_depth);
    void DeleteTileLayer(float depth);
    void DeleteTileLayerAt(float depth, float px, float py);
    int32_t TileCount() const { return static_cast<int32_t>(m_tiles.size()); }
    int32_t TileCapacity() const { return m_tileCapacity; }
    const CRoomTile& Tile(int32_t index) const { return m_tiles[static_cast<size_t>(index)]; }
    CRoomTile* TileAt(int32_t index);

    // --- fields (the settings and definitions are the resource's) -----------------------------
    CCode* creation_code_entry = nullptr;
    // The room's physics world (`rooms.physics` of World_Hooks.h), null without one; given back on Reset.
    CPhysicsWorld* physics_world = nullptr;
    InstanceList active;
    InstanceList deactivated;
    // Ids of the instances made from the definitions at room start, in creation order, until
    // the room start has run their creation events.
    std::vector<int32_t> creation_list;

private:
    // Puts a new instance into the active list by depth, the id hash and the collision index.
    void FileNewInstance(CInstance* instance);
    void FreeTilesWhenEmpty();
    void CreateFromDefinitions();
    // CopyFrom of a resource (`running` null) or of a running room (`running` is the source).
    void CopyFromSource(const CRoom* source, const CRunningRoom* running, bool create_instances);
    void CopyInstances(const CRunningRoom& source);

    int32_t m_lastFoundTile = -1;
    int32_t m_tileCapacity = 0;
    std::vector<CRoomTile> m_tiles;
};
