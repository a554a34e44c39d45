// A writer-built version-2 game for the layer tests, loaded through both passes with the
// program's own layer hooks installed (Main_InstallLayerHooks), and its first room started:
// - a 64 x 32 texture page: four 16 x 16 colour blocks (red, green, blue, yellow) on its top row
//   and a grey checker below; sprites spr_red (2 frames: red, green), spr_blue and bg_tiles, a
//   tile set of the top row (16 x 16 tiles, 4 columns, 4 tiles, 2 frames per tile, 0.1 s a frame)
//   bg_narrow, a tile set of 3 x 3 tiles, and bg_trimmed, bg_tiles on a trimmed page entry;
// - objects obj_a (depth 0) and obj_b (depth 0, parent obj_a) with a Draw event and a Create event
//   whose code runs the test's action for that code entry;
// - room 0 (rm_layers, 320 x 240, one view of 160 x 120 following nothing) with the layers of
//   RoomLayers(), instances 100001..100003 listed on layer "Instances" and 100004 at depth 50
//   on no layer; room 1 (rm_other) with one layer "Other".
#pragma once

#include "Room_TestGame.h"

#include "app/Main_Layers.h"
#include "app/Main_World.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "gfx/GR_Transform.h"
#include "particles/Particle_Layers.h"
#include "particles/Particles_Hooks.h"
#include "render/Camera_Class.h"
#include "render/Room_LayerDraw.h"
#include "render/Tilemap_DrawBuiltins.h"
#include "support/Builtin_ListCaller.h"
#include "support/Hooks_Edit.h"
#include "world/Game_Save.h"
#include "world/Instance_Class.h"
#include "world/Layer_Builtins.h"
#include "world/Room_Chunk.h"
#include "world/Room_Class.h"
#include "world/Room_Layers.h"
#include "world/Room_Main.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace layer_test {

enum Code : int32_t { kCreateA, kDrawA, kCreateB, kDrawB, kCodeCount };
inline const char* const kCodeNames[kCodeCount] = {"vtl_Object_obj_a_Create_0", "vtl_Object_obj_a_Draw_0",
                                                   "vtl_Object_obj_b_Create_0", "vtl_Object_obj_b_Draw_0"};
constexpr int32_t kObjectA = 0, kObjectB = 1;
constexpr int32_t kSpriteRed = 0, kSpriteBlue = 1;
constexpr int32_t kTileset = 0, kNarrowTileset = 1, kTrimmedTileset = 2;
constexpr int32_t kRoomWidth = 320, kRoomHeight = 240;

using room_test::Actions;
using room_test::Log;

inline bool RunCode(int32_t code, CInstance* self, CInstance*) {
    if (code < 0 || code >= kCodeCount) return false;
    return room_test::LogAndAct(code, self,
                                std::string(kCodeNames[code]) + " " + std::to_string(self != nullptr ? self->id : -1));
}

// The layers of room 0, in record order.
inline std::vector<gamefile::LayerDef> RoomLayers() {
    using namespace gamefile;
    LayerDef background{.name = "Background", .id = 1, .type = kLayerBackground, .depth = 1000};
    background.background = {
        .sprite = kSpriteBlue, .htiled = true, .vtiled = true, .colour = 0x80FFFFFF, .image_speed = 1, .speed_type = 1};
    LayerDef tiles{.name = "Tiles", .id = 2, .type = kLayerTilemap, .depth = 500, .x = 20};
    tiles.tileset = kTileset;
    tiles.width = 10;
    tiles.height = 8;
    tiles.cells.resize(80);
    for (size_t i = 0; i < tiles.cells.size(); ++i) tiles.cells[i] = static_cast<uint32_t>(1 + i % 3);
    LayerDef assets{.name = "Assets", .id = 3, .type = kLayerAssets, .depth = 200};
    assets.tiles = {{.x = 10, .y = 10, .sprite = kSpriteRed, .left = 0, .top = 0, .width = 8, .height = 8},
                    {.x = 30, .y = 10, .sprite = kSpriteRed, .left = 8, .top = 0, .width = 8, .height = 8}};
    assets.sprites = {{.name = "spr_one", .sprite = kSpriteRed, .x = 50, .y = 60, .image_speed = 2},
                      {.name = "spr_two", .sprite = kSpriteBlue, .x = 70, .y = 80, .colour = 0x7F00FF00}};
    LayerDef instances{.name = "Instances", .id = 4, .type = kLayerInstances, .depth = 100};
    instances.instances = {100001, 100002, 100003};
    LayerDef same_depth{.name = "Same100", .id = 5, .type = kLayerInstances, .depth = 100};
    LayerDef unknown{.name = "High", .id = 1000, .type = 99, .depth = -50};
    LayerDef unnamed{.id = 6, .type = kLayerBackground, .depth = 1200};
    return {background, tiles, assets, instances, same_depth, unknown, unnamed};
}

struct GameOptions {
    std::vector<gamefile::LayerDef> layers = RoomLayers();
    std::vector<gamefile::RoomViewDef> views{};
    bool views_enabled = false;
    std::vector<gamefile::RoomInstanceDef> instances = {{.x = 10, .y = 10, .object = kObjectA, .id = 100001},
                                                        {.x = 20, .y = 20, .object = kObjectA, .id = 100002},
                                                        {.x = 30, .y = 30, .object = kObjectB, .id = 100003},
                                                        {.x = 40, .y = 40, .object = kObjectB, .id = 100004}};
    int32_t object_b_depth = 50;
    int16_t room_version = 2;
    uint32_t option_flags = gamefile::OptionsDef{}.flags;
};

inline std::vector<uint8_t> BuildGame(const GameOptions& options) {
    gamefile::Writer writer;
    room_test::WriteGameStart(writer,
                              {.version = 16,
                               .last_instance_id = 100010,
                               .major = 2,
                               .width = kRoomWidth,
                               .height = kRoomHeight,
                               .room_order = {0, 1}},
                              kCodeNames, true, {.flags = options.option_flags});
    using room_test::PageEntry;
    // Entry 4 holds the top row trimmed: its image begins 2 pixels into the untrimmed one.
    gamefile::PageEntryDef trimmed = PageEntry(0, 0, 64, 16);
    trimmed.target_x = 2;
    writer.PageEntries({PageEntry(0, 0, 16, 16), PageEntry(16, 0, 16, 16), PageEntry(32, 0, 16, 16),
                        PageEntry(0, 0, 64, 16), trimmed});
    writer.Sprites({room_test::BlockSprite("spr_red", {0, 1}, 0), room_test::BlockSprite("spr_blue", {2}, 0)});
    gamefile::BackgroundDef tileset{.name = "bg_tiles", .entry = 3, .tileset = true};
    tileset.tile_width = 16;
    tileset.tile_height = 16;
    tileset.columns = 4;
    tileset.frames_per_tile = 2;
    tileset.tile_count = 4;
    tileset.frame_length = 100000;
    // Tile t shows cell t at frame 0 and cell t + 1 at frame 1, except tile 3, which shows
    // nothing at frame 1; tile 0 is empty.
    tileset.frames = {0, 0, 1, 2, 2, 3, 3, 0};
    // A tile set of 3 x 3 tiles, where f32 pixel-to-cell products can reach the map's width.
    gamefile::BackgroundDef narrow{.name = "bg_narrow", .entry = 3, .tileset = true};
    narrow.tile_width = 3;
    narrow.tile_height = 3;
    narrow.columns = 4;
    narrow.frames_per_tile = 1;
    narrow.tile_count = 4;
    narrow.frames = {0, 1, 2, 3};
    // The top row again, on a trimmed page entry (drawn cell by cell through its parts).
    gamefile::BackgroundDef trimmed_set = tileset;
    trimmed_set.name = "bg_trimmed";
    trimmed_set.entry = 4;
    writer.Backgrounds({tileset, narrow, trimmed_set});
    gamefile::ObjectDef a{.name = "obj_a", .sprite = kSpriteRed, .depth = 0};
    a.events = {{.type = 0, .sub = 0, .code_ids = {kCreateA}}, {.type = 8, .sub = 0, .code_ids = {kDrawA}}};
    gamefile::ObjectDef b{.name = "obj_b", .sprite = kSpriteBlue, .depth = options.object_b_depth, .parent = kObjectA};
    b.events = {{.type = 0, .sub = 0, .code_ids = {kCreateB}}, {.type = 8, .sub = 0, .code_ids = {kDrawB}}};
    writer.Objects({a, b});
    gamefile::RoomDef room{.name = "rm_layers", .width = kRoomWidth, .height = kRoomHeight, .speed = 60};
    room.version = options.room_version;
    room.flags = options.views_enabled ? 1 : 0;
    for (size_t i = 0; i < options.views.size() && i < room.views.size(); ++i) room.views[i] = options.views[i];
    room.instances = options.instances;
    room.layers = options.layers;
    gamefile::RoomDef other{.name = "rm_other", .width = 100, .height = 100, .speed = 60};
    other.version = 2;
    other.layers = {{.name = "Other", .id = 20, .type = gamefile::kLayerInstances, .depth = 10}};
    writer.Rooms({room, other});
    return writer.Build();
}

// --- places in a built image ------------------------------------------------------------------------

inline uint32_t ImageWord(const std::vector<uint8_t>& image, size_t at) {
    uint32_t value = 0;
    if (at + 4 <= image.size()) std::memcpy(&value, image.data() + at, 4);
    return value;
}
inline void SetImageWord(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    if (at + 4 <= image.size()) std::memcpy(image.data() + at, &value, 4);
}
// The record of room `room`: the ROOM chunk's list of record offsets, found by walking the chunks.
inline uint32_t RoomRecordOffset(const std::vector<uint8_t>& image, int32_t room) {
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + ImageWord(image, at + 4)) {
        if (std::memcmp(image.data() + at, "ROOM", 4) == 0) return ImageWord(image, at + 8 + 4 + 4 * size_t(room));
    }
    return 0;
}
// The layer list of a version-2 room record (word 22) and the record of one of its layers.
inline uint32_t LayerListOffset(const std::vector<uint8_t>& image, int32_t room) {
    return ImageWord(image, RoomRecordOffset(image, room) + 88);
}
inline uint32_t LayerRecordOffset(const std::vector<uint8_t>& image, int32_t room, int32_t layer) {
    return ImageWord(image, LayerListOffset(image, room) + 4 + 4 * size_t(layer));
}

// Every hook and program-wide value the layer tests change, restored when the scope ends.
class LayerHooksScope {
public:
    LayerHooksScope()
        : parts_(World_Hooks().rooms.parts), instance_hooks_(World_Hooks().rooms.instanceLayers),
          variables_(World_Hooks().instanceVariables), save_(World_Hooks().save), globals_(Layer_Globals()) {}
    ~LayerHooksScope() {
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::parts, parts_);
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::instanceLayers, instance_hooks_);
        ReplaceWorldHooks(&WorldHooks::instanceVariables, variables_);
        ReplaceWorldHooks(&WorldHooks::save, save_);
        Layer_Globals() = globals_;
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::layers, {});
        ParticlesHooks particles = Particles_Hooks();
        particles.layers = {};
        Particles_SetHooks(particles);
        ReplaceWorldHooks(&WorldHooks::instances, &WorldHooks::Instances::activationChanged, nullptr);
        Instance_SetVersion2Mode(false);
        Console_SetVersion2Mode(false);
        Room_SetTargetRoom(-1);
    }

private:
    RoomPartHooks parts_;
    RoomInstanceLayerHooks instance_hooks_;
    InstanceVariableHooks variables_;
    GameSaveHooks save_;
    LayerGlobals globals_;
};

// Loads the game with the program's layer hooks and starts its first room. The hooks scope is
// the first base, so that it restores the hooks last.
class LayerGame : private LayerHooksScope, public room_test::RunningGame {
public:
    explicit LayerGame(const GameOptions& options = {}) : RunningGame(BuildGame(options)) {}
    explicit LayerGame(std::vector<uint8_t> bytes) : RunningGame(std::move(bytes)) {}
    bool Start() {
        Main_InstallLayerHooks();
        const auto loaded = [](GameData& read) { Main_SetVersion2Mode(read.header.Version2Mode()); };
        // Run_Reset emptied the run's services: the layer ones go back, with the program's other
        // sections of a saved game (cameras, virtual buttons).
        const auto reset = [] {
            Main_InstallLayerHooks();
            Main_InstallGameSaveHooks();
            Run_SetGameInfo({.version2 = true});
            g_GRTransform.version2 = true;
        };
        return RunningGame::Start(RunCode, loaded, reset) && Room_Current() != nullptr;
    }
    ~LayerGame() {
        Stop(Layer_FreeScriptInstance);
        GameLoad_Reset();
        Camera_Manager().Free();
        Camera_SetDefaultId(-1);
        g_GRTransform.version2 = false;
        Error_ResetState();
    }
};

// --- reading a room's layers ----------------------------------------------------------------------

// The layer ids of a room in list order.
inline std::vector<int32_t> LayerIds(const CRoom* room) {
    std::vector<int32_t> ids;
    if (const CLayerManager* m = Layer_Manager(room))
        for (const CLayer* layer = m->first; layer != nullptr; layer = layer->next) ids.push_back(layer->id);
    return ids;
}

// What a layer's elements are, in list order: "i<instance id>" for instances, "t<x>" for tiles,
// "s<name>" for sprites, "b" backgrounds, "m" tilemaps, "p<system>" particle systems.
inline std::vector<std::string> Elements(const CLayer* layer) {
    std::vector<std::string> out;
    if (layer == nullptr) return out;
    for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        switch (e->kind) {
        case LAYER_ELEMENT_INSTANCE:
            out.push_back("i" + std::to_string(static_cast<const CLayerInstanceElement*>(e)->instance_id));
            break;
        case LAYER_ELEMENT_TILE:
            out.push_back("t" + std::to_string(static_cast<int>(static_cast<const CLayerTileElement*>(e)->x)));
            break;
        case LAYER_ELEMENT_SPRITE:
            out.push_back(std::string("s") + (e->name != nullptr ? e->name : ""));
            break;
        case LAYER_ELEMENT_BACKGROUND:
            out.push_back("b");
            break;
        case LAYER_ELEMENT_TILEMAP:
            out.push_back("m");
            break;
        case LAYER_ELEMENT_PARTICLE_SYSTEM:
            out.push_back("p" + std::to_string(static_cast<const CLayerParticleElement*>(e)->system));
            break;
        default:
            out.push_back("?");
            break;
        }
    }
    return out;
}

// --- calling the layer family's built-ins -------------------------------------------------------

inline RValue Call(const char* name, std::vector<RValue> args = {}) {
    return CallFromLists({Layer_Builtins(), LayerElement_Builtins(), Tilemap_Builtins(), TilemapDraw_Builtins()}, name,
                         std::move(args));
}

// The number a call gives (a bool counts as its number).
inline double Number(const char* name, std::vector<RValue> args = {}) {
    RValue result = Call(name, std::move(args));
    EXPECT_TRUE(result.kind == VALUE_REAL || result.kind == VALUE_BOOL) << name;
    const double value = result.kind == VALUE_REAL || result.kind == VALUE_BOOL ? result.real : -999999;
    RValue_Free(result);
    return value;
}

// The numbers of the array a call gives (empty for anything else).
inline std::vector<double> Numbers(const char* name, std::vector<RValue> args = {}) {
    RValue result = Call(name, std::move(args));
    std::vector<double> out;
    if (is_array(result)) {
        for (int32_t i = 0; i < RValue_ArrayRowLength(result, 0); ++i) {
            RValue* element = RefArray_ElementPtr(result, i);
            out.push_back(element != nullptr ? element->real : -999999);
        }
    }
    RValue_Free(result);
    return out;
}

inline RValue N(double value) {
    return make_real(value);
}
inline RValue S(const char* text) {
    return make_string(text);
}

// The layer game started with its first room running: the fixtures of the layer tests derive
// from it and add what they read.
class RunningGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<LayerGame>();
        ASSERT_TRUE(game->Start()) << game->data.error;
        room = Room_Current();
    }
    void TearDown() override { game.reset(); }
    // The debug console's text and the last runtime error's message.
    std::string Debug() const { return game->console.debug.text; }
    static std::string LastError() { return Error_LastText(); }

    std::unique_ptr<LayerGame> game;
    CRunningRoom* room = nullptr;
};

} // namespace layer_test
