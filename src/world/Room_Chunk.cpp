/*
 * Fills room resources from room records, copies one room onto another, and gives back the cameras
 * and layers a room holds. Loading and copying share an order: release what is held, overwrite the
 * fields by assignment, then make or clone cameras through the world hooks. The owns_cameras flag
 * decides whether a release destroys the cameras, so it must be set only when the ids were made
 * for this room. Each hook is tested before use, and its step is skipped when it is not installed.
 */
#include "world/Room_Chunk.h"

#include "core/Console_Output.h"
#include "resources/Background_Main.h"
#include "world/Instance_Class.h"
#include "world/World_Hooks.h"

#include <cmath>

namespace {

// Room record flag bits.
constexpr uint16_t kViewsEnabled = 0x1;
constexpr uint16_t kClearViewBackground = 0x2;
constexpr uint16_t kKeepDisplayBuffer = 0x4;

// Drops the fraction, so -2.7 becomes -2. Infinities and NaN give 0, and values beyond the int32_t
// range are clamped first because casting them would be undefined.
int32_t Truncate(float value) {
    if (!std::isfinite(value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

void RoomLayerPart::Release() {
    // The pointer is cleared before the call, so a second release finds nothing to free. This
    // happens whenever a room is destroyed: its destructor releases the part, and then the part's
    // own destructor runs.
    CLayerManager* held = manager;
    manager = nullptr;
    if (held != nullptr && release != nullptr) release(held);
}

CRoom::~CRoom() {
    ReleaseParts();
}

void CRoom::ReleaseParts() {
    if (owns_cameras && World_Hooks().rooms.parts.cameraDestroy != nullptr) {
        for (RoomView& view : views) {
            if (view.camera != -1) World_Hooks().rooms.parts.cameraDestroy(view.camera);
            view.camera = -1;
        }
    }
    owns_cameras = false;
    // The hook runs while the manager still exists; the release below then frees it.
    if (layer_part.manager != nullptr && World_Hooks().rooms.parts.clearLayers != nullptr)
        World_Hooks().rooms.parts.clearLayers(this);
    layer_part.Release();
}

void CRoom::LoadFromChunk(const RoomRecord& record, bool game_has_code) {
    // Must come before the reset, which would overwrite the camera ids and the ownership flag and
    // leave the cameras with no one to destroy them.
    ReleaseParts();
    *this = CRoom();
    caption = record.caption != nullptr ? record.caption : "";
    width = record.width;
    height = record.height;
    speed = record.speed;
    persistent = record.persistent;
    colour = record.colour;
    show_colour = record.show_colour;
    creation_code = game_has_code ? record.creation_code : -1;
    views_enabled = (record.flags & kViewsEnabled) != 0;
    clear_view_background = (record.flags & kClearViewBackground) != 0;
    // This bit has the opposite sense to the other two: set means the buffer is not cleared. Flags
    // 0x5 enable views and leave both clear settings false.
    clear_display_buffer = (record.flags & kKeepDisplayBuffer) == 0;
    version = record.version;
    // The record reader leaves the physics words at zero below header version 6.
    physics = record.physics;
    gravity_x = Truncate(record.gravity_x);
    gravity_y = Truncate(record.gravity_y);
    pixels_to_metres = record.pixels_to_metres;
    // A world needs a scale it can divide by: a room whose scale is 0, negative or not a number
    // runs without one.
    if (physics && !(std::isfinite(pixels_to_metres) && pixels_to_metres > 0.0f)) {
        g_DebugConsole->Output(
            "Room %s: the physics scale %g is not a positive number; the room has no physics world\n",
            record.name != nullptr ? record.name : "", static_cast<double>(pixels_to_metres));
        physics = false;
    }
    layers = record.version >= 2 ? record.layers : 0;

    // A room always has eight backgrounds and eight views; entries beyond eight are not held.
    for (size_t i = 0; i < record.backgrounds.size() && i < ROOM_BACKGROUND_COUNT; ++i) {
        const RoomBackgroundRecord& in = record.backgrounds[i];
        RoomBackground& out = backgrounds[i];
        out.visible = in.visible != 0;
        out.foreground = in.foreground != 0;
        out.index = in.index;
        out.x = static_cast<float>(in.x);
        out.y = static_cast<float>(in.y);
        out.tile_x = in.tile_x != 0;
        out.tile_y = in.tile_y != 0;
        out.speed_x = static_cast<float>(in.speed_x);
        out.speed_y = static_cast<float>(in.speed_y);
        int32_t background_width = 0, background_height = 0;
        // The room size was set above, so it can be divided by the background's: a 640 wide room
        // with a 320 wide background gets scale_x 2. An unknown or zero size leaves the scale at
        // 1.
        if (in.stretch != 0 && Background_Size(in.index, &background_width, &background_height)) {
            if (background_width > 0) out.scale_x = static_cast<float>(static_cast<double>(width) / background_width);
            if (background_height > 0) {
                out.scale_y = static_cast<float>(static_cast<double>(height) / background_height);
            }
        }
    }
    for (size_t i = 0; i < record.views.size() && i < ROOM_VIEW_COUNT; ++i) {
        const RoomViewRecord& in = record.views[i];
        RoomView& out = views[i];
        out.visible = in.visible != 0;
        out.x = static_cast<float>(in.x);
        out.y = static_cast<float>(in.y);
        out.width = static_cast<float>(in.width);
        out.height = static_cast<float>(in.height);
        out.port_x = in.port_x;
        out.port_y = in.port_y;
        out.port_width = in.port_width;
        out.port_height = in.port_height;
        out.angle = 0;
        out.border_x = in.border_x;
        out.border_y = in.border_y;
        out.speed_x = in.speed_x;
        out.speed_y = in.speed_y;
        out.follow = in.follow;
    }
    // Version-2 mode: each view is drawn through a camera of its own, made from its record.
    if (Instance_Version2Mode() && World_Hooks().rooms.parts.cameraFromView != nullptr) {
        // Runs after the view fields are filled, since the camera is built from them. Views
        // without a record get a camera too, made from the default values.
        for (RoomView& view : views) view.camera = World_Hooks().rooms.parts.cameraFromView(view);
        owns_cameras = true;
    }
    instances = record.instances;
    if (!game_has_code) {
        // Changes the room's own copy of the definitions; the record keeps its code indices.
        for (RoomInstanceRecord& definition : instances) {
            definition.creation_code = -1;
            definition.pre_create_code = -1;
        }
    }
    tiles = record.tiles;
    has_record = true;
}

void CRoom::CreateEmptyRecord() {
    instances.clear();
    tiles.clear();
    has_record = true;
}

void CRoom::CopyFrom(const CRoom& source) {
    // Copying a room onto itself would release its cameras and layers before they could be copied.
    if (&source == this) return;
    ReleaseParts();
    // Whether a room was made by duplication belongs to the destination, so the flag is saved
    // across the assignment.
    const bool owns = owns_record;
    *this = source;
    owns_record = owns;
    // The assignment brought over the source's camera ids and flag, but those cameras still belong
    // to the source. Keeping the flag would let both rooms destroy the same cameras.
    owns_cameras = false;
    // A copy's views have no surfaces of their own; in version-2 mode each has a copy of the
    // source view's camera.
    for (RoomView& view : views) view.surface = -1;
    if (Instance_Version2Mode() && World_Hooks().rooms.parts.cameraClone != nullptr) {
        for (RoomView& view : views)
            view.camera = view.camera != -1 ? World_Hooks().rooms.parts.cameraClone(view.camera) : -1;
        owns_cameras = true;
    }
    // Layers need their own step because assigning a RoomLayerPart copies nothing.
    if (World_Hooks().rooms.parts.copyLayers != nullptr) World_Hooks().rooms.parts.copyLayers(this, &source);
}
