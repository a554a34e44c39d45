/*
 * Draws one frame of the running room, from the pre-draw events to the mouse cursor. DrawRoom
 * leads: pre-draw goes to the back buffer, the room goes through its views or as a whole to the
 * application surface when that is in use, then post-draw, the surface itself, the GUI events and
 * the cursor go to the back buffer. DrawTheRoom fills one view: clear, draw-begin, contents by
 * layers or by depth, draw-end. The steps talk through shared state, chiefly the view box and mode
 * flags in g_GRTransform and the port scale in g_Screen, so whoever changes these for a stage has
 * to put them back.
 */
#include "render/Room_Draw.h"

#include "core/Error_Runtime.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Transform.h"
#include "gfx/Window_Helpers.h"
#include "particles/Particle_Draw.h"
#include "render/AppSurface_Main.h"
#include "render/Camera_Class.h"
#include "render/Room_LayerDraw.h"
#include "render/View_Main.h"
#include "resources/Background_Class.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Drawn.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Layers.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kDrawEvent = 8;
constexpr int32_t kDraw = 0, kDrawGui = 64, kDrawBegin = 72, kDrawEnd = 73, kDrawGuiBegin = 74, kDrawGuiEnd = 75,
                  kPreDraw = 76, kPostDraw = 77;
// Room_LimitDepth caps instances, tiles and particles at 11000, so backgrounds at 12000 stay
// behind them. The last value is left set for the draw-end events, beyond the foregrounds.
constexpr float kBackgroundDepth = 12000.0f, kForegroundDepth = -12000.0f, kAfterForegroundDepth = -13000.0f;
constexpr uint32_t kClearTargetFlag = 1, kClearDepthFlag = 2, kClearStencilFlag = 4;

void SetViewBox(const int32_t box[4]) {
    std::memcpy(g_GRTransform.viewBox, box, sizeof g_GRTransform.viewBox);
    GR_MarkViewChanged();
}

// Asked when a walk reaches the instance, not beforehand, so one that an earlier event of the same
// walk marked, deactivated or hid is passed over. The stage is the one taken as the walk began.
bool Drawable(const CInstance* instance, uint64_t stage) {
    return !instance->marked && !instance->deactivated && instance->visible && Instance_InStage(instance, stage);
}

// Asks for the cache lines the depth walk reads of an instance (its flags, its creation stamp,
// its links and depth); a stale pointer is harmless, a prefetch never faults.
void PrefetchInstance(const CInstance* instance) {
    // The instance at the end of the walk has no previous one, and member addresses may not be
    // formed from null.
    if (instance == nullptr) return;
    __builtin_prefetch(&instance->marked);
    __builtin_prefetch(&instance->creation_stamp);
    __builtin_prefetch(&instance->previous);
    __builtin_prefetch(&instance->depth);
}

// Walks the room's instances from the greatest depth to the smallest; `before` runs just before
// the first event performed.
template <typename Before>
bool PerformOnRoom(CRunningRoom* room, int32_t type, int32_t sub, Before before) {
    // A room with layers reaches its instances through their layers.
    if (Layer_RoomHasLayers(room)) {
        // A lambda without captures converts to a plain function pointer, so `before` travels
        // beside it as an untyped context. It lives in this call's frame and is valid only until
        // the call returns.
        return Room_DrawLayerEvents(
            room, type, sub, [](void* context) { (*static_cast<Before*>(context))(); }, &before);
    }
    bool started = false;
    const uint64_t stage = Instance_BeginStage();
    // Most draw events have no handler in any object: then no instance needs a look.
    if (!Object_AnyHandler(type, sub)) return false;
    for (CInstance* instance = room->active.last; instance != nullptr;) {
        // Taken before the event runs, so the walk goes on from the neighbour as it was then;
        // DrawDepthMerge reads the link after drawing instead.
        CInstance* previous = instance->previous;
        if (Drawable(instance, stage) && instance->object != nullptr && instance->object->HasEvent(type, sub)) {
            // Runs at most once, and not at all when no drawable instance handles the event;
            // Room_DrawPreEvents builds its clear on this.
            if (!started) before();
            started = true;
            Event_Perform(instance, instance, type, sub);
        }
        instance = previous;
    }
    return started;
}

// Called twice a view, for backgrounds and then foregrounds, each time in array order. The box's
// corners become an origin and a size: {100, 50, 740, 530} gives 640 by 480 at (100, 50).
void DrawBackgrounds(const CRunningRoom* room, bool foregrounds, const int32_t box[4]) {
    for (const RoomBackground& background : room->backgrounds) {
        if (!background.visible || background.foreground != foregrounds) continue;
        CBackground* resource = Background_Data(background.index);
        if (resource == nullptr) continue;
        resource->DrawTiled(background.x, background.y, background.scale_x, background.scale_y, background.tile_x,
                            background.tile_y, static_cast<float>(box[0]), static_cast<float>(box[1]),
                            static_cast<float>(box[2] - box[0]), static_cast<float>(box[3] - box[1]), background.blend,
                            background.alpha);
    }
}

void DrawTile(const CRoomTile& tile, const int32_t box[4]) {
    GR_SetDepth(Room_LimitDepth(tile.depth));
    CBackground* resource = Background_Data(tile.background);
    if (resource == nullptr) return;
    // A negative scale puts the far corner before the origin: x 100, width 32 and xscale -2 give
    // x2 = 36, so the tile spans 36 to 100. Hence the sorting into minimum and maximum before the
    // overlap test.
    const float x2 = tile.x + static_cast<float>(tile.width) * tile.xscale;
    const float y2 = tile.y + static_cast<float>(tile.height) * tile.yscale;
    const float minX = std::fmin(tile.x, x2), maxX = std::fmax(tile.x, x2);
    const float minY = std::fmin(tile.y, y2), maxY = std::fmax(tile.y, y2);
    // Edges count as overlap, so a tile just touching the box is still drawn. Written as a negated
    // "overlaps", the test also skips a tile whose position is NaN.
    if (!(static_cast<float>(box[2]) >= minX && static_cast<float>(box[3]) >= minY &&
          maxX >= static_cast<float>(box[0]) && maxY >= static_cast<float>(box[1]))) {
        return;
    }
    resource->DrawPart(static_cast<float>(tile.left), static_cast<float>(tile.top), static_cast<float>(tile.width),
                       static_cast<float>(tile.height), tile.x, tile.y, tile.xscale, tile.yscale, tile.blend,
                       tile.alpha);
}

// The version-1 merge of three sequences, each from the greatest depth down: instances, tiles
// and particle-system depths. At equal depths an instance comes before a particle system and a
// particle system before a tile.
void DrawDepthMerge(CRunningRoom* room, const int32_t box[4]) {
    const uint64_t stage = Instance_BeginStage();
    CInstance* instance = room->active.last;
    // The merge needs the tiles sorted from the greatest depth down; DrawRoom calls SortTiles for
    // rooms without layers before it gets here.
    int32_t tile = 0;
    const int32_t tileCount = room->TileCount();
    float particles = ParticleSystem_MaxDepth();
    for (;;) {
        while (instance != nullptr && !Drawable(instance, stage)) instance = instance->previous;
        while (tile < tileCount && !room->Tile(tile).visible) ++tile;
        const bool instanceLeft = instance != nullptr, tileLeft = tile < tileCount;
        const bool particlesLeft = particles > PARTICLE_DEPTH_EXHAUSTED;
        if (!instanceLeft && !tileLeft && !particlesLeft) break;
        // With instances at 100 and 50, a tile at 100 and particles at 100, the first round fails
        // both tests and draws instance 100. Then particles 100 beat instance 50 and tie with the
        // tile, so they go next, followed by the tile and instance 50.
        if (particlesLeft && (!instanceLeft || particles > instance->depth) &&
            (!tileLeft || particles >= room->Tile(tile).depth)) {
            GR_SetDepth(Room_LimitDepth(particles));
            ParticleSystem_DrawAtDepth(particles);
            // The depth has to fall on each pass until it reaches the exhausted mark; the same
            // depth returned again would keep the loop drawing it forever.
            particles = ParticleSystem_NextDepthBelow(particles);
            continue;
        }
        if (tileLeft && (!instanceLeft || room->Tile(tile).depth > instance->depth)) {
            DrawTile(room->Tile(tile), box);
            ++tile;
            continue;
        }
        GR_SetDepth(Room_LimitDepth(instance->depth));
        // The walk stalls on each instance's first touch (the instances are separate blocks):
        // the next one's flags and links are fetched while this one draws. Only a hint; the
        // link itself is read again after the drawing.
        PrefetchInstance(instance->previous);
        Room_DrawInstance(instance);
        // The next instance is read after the drawing, which may have changed the list.
        instance = instance->previous;
    }
    GR_Batch_Flush();
}

// The window colour is kept opaque; its getter gives the script colour alone.
void ClearWithWindowColour() {
    GR_Draw_Clear(0xFF000000u | Window_GetColour());
}

void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    GR_SetViewport(x, y, w, h);
}

// The area drawn: through the default camera in version-2 mode, else the back end's view.
void SetArea(float x, float y, float w, float h) {
    // View_SetCameraArea answers false, with nothing done, when there is no default camera, so a
    // version-2 game without one still gets its projection from the back end.
    if (!(g_GRTransform.version2 && View_SetCameraArea(x, y, w, h, 0.0f))) GR_SetViewProjection(x, y, w, h, 0.0f);
}

// The window-colour clear happens once, before the first view, so views drawn side by side do not
// wipe each other. The current view index is set for hidden views too and stays on the last one
// until DrawRoom sets it to 0.
void DrawViews(CRunningRoom* room) {
    if (room->clear_view_background) ClearWithWindowColour();
    const bool version2 = g_GRTransform.version2;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        View_SetCurrent(i);
        const RoomView& view = room->views[i];
        if (!view.visible) continue;
        // Decided once and kept, so the target set here is matched by exactly one reset even if an
        // event frees the surface or changes the view meanwhile. DrawRoom reports an error when
        // the surface stack is not empty at the end.
        const bool ownSurface = view.surface != -1 && GR_Surface_Exists(view.surface);
        if (ownSurface) {
            // What is batched so far belongs to the old target and has to be submitted before the
            // switch.
            GR_Batch_Flush();
            GR_Surface_SetTarget(0, view.surface);
            SetViewport(0, 0, GR_Surface_GetWidth(view.surface), GR_Surface_GetHeight(view.surface));
        } else {
            // Ports are scaled and then cut toward zero: a port_x of 101 at scale 1.5 gives 151.5,
            // so 151. A view with its own surface fills that surface and ignores its port.
            const float sx = g_Screen.portScaleX, sy = g_Screen.portScaleY;
            SetViewport(static_cast<int32_t>(static_cast<float>(view.port_x) * sx),
                        static_cast<int32_t>(static_cast<float>(view.port_y) * sy),
                        static_cast<int32_t>(static_cast<float>(view.port_width) * sx),
                        static_cast<int32_t>(static_cast<float>(view.port_height) * sy));
        }
        CCamera* camera = nullptr;
        if (version2) {
            Camera_Manager().SetActive(view.camera);
            camera = Camera_Manager().GetActive();
            if (camera != nullptr) {
                // The begin script comes before Apply so that matrices it sets are the ones sent
                // to the device for this view.
                camera->RunBeginScript();
                camera->Apply();
            }
        } else {
            GR_SetViewProjection(view.x, view.y, view.width, view.height, view.angle);
        }
        int32_t box[4];
        // Copied because DrawTheRoom writes the box back into viewBox and events may change that
        // while the view is being drawn.
        std::memcpy(box, g_GRTransform.viewBox, sizeof box);
        DrawTheRoom(room, box);
        if (ownSurface) GR_Surface_ResetTarget();
        if (version2) {
            // Asked for again instead of reusing `camera`, since the events just run may have
            // destroyed that camera or made another one active. The surface target has already
            // been reset, so the end script runs on the restored target.
            if (CCamera* active = Camera_Manager().GetActive()) active->RunEndScript();
            Camera_Manager().SetActive(-1);
        }
    }
    GR_Batch_Flush();
}

void DrawCursor(int32_t width, int32_t height) {
    CSprite* sprite = Sprite_Data(Variable_GlobalState().cursor_sprite);
    if (sprite == nullptr) return;
    gfx::DeviceMatrix view = gfx::DeviceMatrix::Identity();
    // Moves the origin to the window's centre: in a 1280 by 720 window, a mouse at (640, 360)
    // lands on (0, 0) in view space.
    view.m[3][0] = -static_cast<float>(width) / 2.0f;
    view.m[3][1] = -static_cast<float>(height) / 2.0f;
    view.m[3][2] = 16000.0f;
    GR_Matrix_Set(kMatrixView, view);
    // The sprite is drawn as under an orthographic projection whatever the flag said, and the flag
    // is put back afterwards.
    const bool orthographic = g_GRTransform.projectionIsOrthographic;
    g_GRTransform.projectionIsOrthographic = true;
    sprite->Draw(Step_Count(), static_cast<float>(Window_MouseGetX()), static_cast<float>(Window_MouseGetY()), 1.0f,
                 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    g_GRTransform.projectionIsOrthographic = orthographic;
}

} // namespace

// Limits the far side only: 16000 becomes 11000, while -15000 passes unchanged.
float Room_LimitDepth(float depth) {
    return depth > 11000.0f ? 11000.0f : depth;
}

// An object's own draw event replaces the default sprite drawing; without one the instance's
// sprite is drawn, and without a sprite nothing is. The drawing instance is set around either path
// and cleared at the end.
void Room_DrawInstance(CInstance* instance) {
    Room_SetDrawingInstance(instance);
    if (instance->object != nullptr && instance->object->HasEvent(kDrawEvent, kDraw)) {
        Event_Perform(instance, instance, kDrawEvent, kDraw);
    } else if (CSprite* sprite = Sprite_Data(instance->sprite_index)) {
        // Exact comparisons are enough, as they pick out untouched default values; any other value
        // takes the full path. The two paths round the image index differently below zero: -0.5
        // gives -1 here and 0 there, while 2.7 gives 2 in both.
        if (instance->image_xscale == 1.0f && instance->image_yscale == 1.0f && instance->image_angle == 0.0f &&
            instance->image_blend == 0xFFFFFF && instance->image_alpha == 1.0f) {
            sprite->DrawSimple(static_cast<int32_t>(std::floor(instance->image_index)), instance->x, instance->y);
        } else {
            sprite->Draw(static_cast<int32_t>(std::trunc(instance->image_index)), instance->x, instance->y,
                         instance->image_xscale, instance->image_yscale, instance->image_angle, instance->image_blend,
                         instance->image_alpha);
        }
    }
    Room_SetDrawingInstance(nullptr);
}

void Room_DrawEvents(CRunningRoom* room, const int32_t box[4], int32_t type, int32_t sub) {
    Room_DrawPreEvents(room, box, type, sub, false);
}

// The clear is put off until an instance is about to handle the event. The result tells the caller
// whether it happened, so that DrawRoom can make up for it before post-draw.
bool Room_DrawPreEvents(CRunningRoom* room, const int32_t box[4], int32_t type, int32_t sub, bool clear) {
    SetViewBox(box);
    bool cleared = false;
    PerformOnRoom(room, type, sub, [&] {
        if (clear) {
            ClearWithWindowColour();
            cleared = true;
        }
    });
    return cleared;
}

void DrawTheRoom(CRunningRoom* room, const int32_t box[4]) {
    SetViewBox(box);
    uint32_t flags = 0;
    uint32_t colour = 0;
    if (g_GRTransform.mode3D || g_GRTransform.version2) flags |= kClearDepthFlag;
    if (room->show_colour) {
        flags |= kClearTargetFlag;
        colour = 0xFF000000u | (room->colour & 0xFFFFFFu);
    }
    // Once anything is cleared, depth and stencil go with it: a version-2 room that shows no
    // colour has flags 2 and clears with 6, and one with a colour clears with 7. With flags 0 the
    // target is left as it was.
    if (flags != 0) GR_Clear(colour, 1.0f, flags | kClearDepthFlag | kClearStencilFlag);
    Room_DrawEvents(room, box, kDrawEvent, kDrawBegin);
    if (Layer_RoomHasLayers(room)) {
        Room_DrawLayers(room, box);
    } else {
        GR_SetDepth(kBackgroundDepth);
        DrawBackgrounds(room, false, box);
        DrawDepthMerge(room, box);
        GR_SetDepth(kForegroundDepth);
        DrawBackgrounds(room, true, box);
        GR_SetDepth(kAfterForegroundDepth);
    }
    Room_DrawEvents(room, box, kDrawEvent, kDrawEnd);
}

void DrawRoom() {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    SGRTransformState& transform = g_GRTransform;
    PrepareApplicationSurface();
    const bool inUse = AppSurface_InUse();
    const int32_t bbw = g_Display.backBufferWidth, bbh = g_Display.backBufferHeight;
    const int32_t backBuffer[4] = {0, 0, bbw, bbh};

    const bool mode3DBefore = transform.mode3D;
    // Pre-draw runs flat in version-2 mode; the flag is put back before the room itself is drawn.
    if (transform.version2) transform.mode3D = false;
    SetViewport(0, 0, bbw, bbh);
    SetArea(0.0f, 0.0f, static_cast<float>(bbw), static_cast<float>(bbh));
    g_Screen.portScaleX = g_Screen.portScaleY = 1.0f;
    const bool clear = room->clear_display_buffer && inUse;
    const bool cleared = Room_DrawPreEvents(room, backBuffer, kDrawEvent, kPreDraw, clear);
    // True when a clear was wanted but no pre-draw handler triggered it. It is then done after the
    // room, which is harmless to the room's picture because `clear` requires the application
    // surface to be in use.
    const bool lateClear = clear && !cleared;
    if (transform.version2) transform.mode3D = mode3DBefore;

    if (inUse) GR_Surface_SetTarget(0, g_ApplicationSurface.id);
    Room_UpdateViews(room);
    if (!Layer_RoomHasLayers(room)) room->SortTiles();
    if (room->views_enabled) {
        DrawViews(room);
    } else {
        View_SetCurrent(0);
        GR_Batch_Flush();
        SetViewport(0, 0, g_ApplicationSurface.width, g_ApplicationSurface.height);
        // Without views the whole room is fitted to the viewport: a room 2560 wide on a surface
        // 1280 wide is drawn at half size.
        SetArea(0.0f, 0.0f, static_cast<float>(room->width), static_cast<float>(room->height));
        int32_t box[4];
        std::memcpy(box, transform.viewBox, sizeof box);
        DrawTheRoom(room, box);
    }
    if (inUse) GR_Surface_ResetTarget();

    // Post-draw, on the back buffer.
    const bool mode3DSaved = transform.mode3D;
    transform.mode3D = false;
    SetViewport(0, 0, bbw, bbh);
    GR_SetViewProjection(0.0f, 0.0f, static_cast<float>(bbw), static_cast<float>(bbh), 0.0f);
    // Kept after the views were updated, so these are the scales to bring back, while post-draw
    // works in plain back-buffer pixels at scale 1.
    const float savedScaleX = g_Screen.portScaleX, savedScaleY = g_Screen.portScaleY;
    g_Screen.portScaleX = g_Screen.portScaleY = 1.0f;
    if (lateClear) ClearWithWindowColour();
    Room_DrawEvents(room, backBuffer, kDrawEvent, kPostDraw);

    // A surface target still on the stack means a set without its reset. The application surface,
    // the GUI events and the cursor would land on the wrong target, so they are skipped, and the
    // state is restored below all the same.
    if (GR_Surface_StackDepth() != 0) {
        Error_Display(kUnbalancedSurfaceStack, false);
    } else {
        g_Screen.portScaleX = savedScaleX;
        g_Screen.portScaleY = savedScaleY;
        if (AppSurface_Settings().draw_enabled && inUse) {
            Room_DrawAppSurface(g_ApplicationSurface.id, 0.0f, 0.0f, static_cast<float>(bbw), static_cast<float>(bbh),
                                g_Display.keepAspect, true);
        }
        // Saved before 3D is switched off for the GUI and put back after 3D is switched on again,
        // so the next frame starts with the flag as the room left it.
        const bool perspective = transform.perspective;
        transform.mode3D = mode3DSaved;
        GR_3D_SetEnabled(false);
        GR_SetDepth(0.0f);
        GuiSettings& gui = Gui_Settings();
        gui.in_gui = true;
        GUI_BeginDraw();
        int32_t guiBox[4];
        // Taken after GUI_BeginDraw, so the three GUI events share the box in force at that point,
        // even if one of them changes the view.
        std::memcpy(guiBox, transform.viewBox, sizeof guiBox);
        Room_DrawEvents(room, guiBox, kDrawEvent, kDrawGuiBegin);
        Room_DrawEvents(room, guiBox, kDrawEvent, kDrawGui);
        Room_DrawEvents(room, guiBox, kDrawEvent, kDrawGuiEnd);
        gui.in_gui = false;
        DrawCursor(bbw, bbh);
        GR_3D_SetEnabled(mode3DSaved);
        GR_SetPerspectiveFlag(perspective);
    }
    // Repeated outside the branch because the error path has not restored the scales or the 3D
    // mode yet.
    g_Screen.portScaleX = savedScaleX;
    g_Screen.portScaleY = savedScaleY;
    transform.mode3D = mode3DSaved;
    View_SetCurrent(0);
}
