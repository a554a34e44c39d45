// The surface table, the surface target stack and the surface drawing wrappers.
#include "gfx/GR_Surface.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Gfx_Hooks.h"

#include <algorithm>
#include <cstring>
#include <map>

// Keeps a table of surface records, each pairing an id with a render-target texture, and redirects
// drawing into them. Creating fills a record, and drawing looks its texture up again on each call,
// so a surface without an image is refused. Setting a surface on slot 0 saves the viewport, view
// and slot ids in a frame and pushes the render-target stack; resetting pops both, so the two
// depths have to move together. Functions that change targets, free single surfaces or read pixels
// flush the batch first. The application surface's size is mirrored in a global that creation and
// resizing keep up to date.
SApplicationSurface g_ApplicationSurface;

namespace {

constexpr char kNoSurface[] = "Trying to use non-existing surface.";
constexpr char kStackFull[] =
    "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";
constexpr float kDegreesToRadians = float(0.01745329238474369);

// Ordered by id, so that walks over every surface go the same way on every run.
std::map<int32_t, SSurface> g_Surfaces;
// Moves on with each new surface and is not set back, even by GR_Surface_FreeAll, so a stale id
// held by a script does not come to name a later surface.
int32_t g_NextId = 0;
int32_t g_TargetIds[kTargetSlots] = {-1, -1, -1, -1};

// What a push on slot 0 saves. The ids of every slot are copied, so popping the frame also brings
// back what the higher slots held when it was pushed.
struct SurfaceFrame {
    gfx::Viewport viewport;
    float viewX, viewY, viewWidth, viewHeight, viewAngle;
    bool perspective;
    int32_t targetIds[kTargetSlots];
};
SurfaceFrame g_Stack[kSurfaceStackFrames];
// The number of frames in use, and also the index of the next free one: at depth 2, frames 0 and 1
// are live and the next push writes frame 2.
int32_t g_StackDepth = 0;

// The view over a rectangle: through the active camera in version-2 mode, else the projection.
void ApplyView(float x, float y, float width, float height, float angle) {
    // The camera hook may be absent or may return false when it finds no camera; both cases fall
    // through to the plain projection, so a view is set either way.
    if (g_GRTransform.version2 && Gfx_Hooks().surface.setCameraArea &&
        Gfx_Hooks().surface.setCameraArea(x, y, width, height, angle))
        return;
    GR_SetViewProjection(x, y, width, height, angle);
}

// The surface's texture id when it can be drawn; otherwise the refusal is reported and -1 given.
int32_t DrawableTexture(int32_t id) {
    SSurface* surface = GR_Surface_Find(id);
    // A freed or lost surface keeps its record with texture -1, for which GR_Texture_Get gives
    // null, so it is refused in the same way as an unknown id.
    if (!surface || !GR_Texture_Get(surface->texture)) {
        Error_ReportRuntime(kNoSurface, false);
        return -1;
    }
    return surface->texture;
}

// Shared by both public creators. A negative id adds a record, any other id must already have one.
// The id is returned even if no device texture could be made: the slot then holds null and
// GR_Surface_Exists answers false.
int32_t Create(int32_t width, int32_t height, int32_t id, bool depth, int32_t type) {
    SSurface* surface = nullptr;
    if (id < 0) {
        while (g_Surfaces.count(g_NextId)) ++g_NextId;
        id = g_NextId++;
        surface = &g_Surfaces[id];
        surface->id = id;
    } else {
        surface = GR_Surface_Find(id);
        // An id that was never handed out, or whose record was erased, is not brought into being
        // here; only the counter makes new ids.
        if (!surface) return -1;
        // Made again: an image it still holds goes first.
        if (surface->texture >= 0) GR_Surface_FreeTexture(id);
    }
    surface->texture = GR_Texture_CreateTarget(width, height, true, depth, type);
    surface->width = width;
    surface->height = height;
    // Keeps the mirrored size in step, since the width and height getters answer for the
    // application surface from the mirror and not from its record.
    if (id == g_ApplicationSurface.id) {
        g_ApplicationSurface.width = width;
        g_ApplicationSurface.height = height;
    }
    return id;
}

} // namespace

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id) {
    return Create(width, height, id, false, 0);
}

int32_t GR_Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t type) {
    return Create(width, height, id, true, type);
}

// The pointer leads into a map node, so it stays good while other surfaces are added or erased,
// and ends when this record is erased.
SSurface* GR_Surface_Find(int32_t id) {
    auto found = g_Surfaces.find(id);
    return found == g_Surfaces.end() ? nullptr : &found->second;
}

std::vector<int32_t> GR_Surface_Ids() {
    std::vector<int32_t> ids;
    ids.reserve(g_Surfaces.size());
    for (const auto& entry : g_Surfaces) ids.push_back(entry.first);
    return ids;
}

bool GR_Surface_Exists(int32_t id) {
    SSurface* surface = GR_Surface_Find(id);
    return surface && GR_Texture_Get(surface->texture) != nullptr;
}

int32_t GR_Surface_GetWidth(int32_t id) {
    // Answered without looking in the table, so the application surface has a size here even while
    // it has no record.
    if (id == g_ApplicationSurface.id) return g_ApplicationSurface.width;
    SSurface* surface = GR_Surface_Find(id);
    return surface ? surface->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id) {
    if (id == g_ApplicationSurface.id) return g_ApplicationSurface.height;
    SSurface* surface = GR_Surface_Find(id);
    return surface ? surface->height : -1;
}

int32_t GR_Surface_GetTexture(int32_t id) {
    SSurface* surface = GR_Surface_Find(id);
    return surface ? surface->texture : -1;
}

SSurface* GR_Surface_FreeTexture(int32_t id) {
    SSurface* surface = GR_Surface_Find(id);
    if (!surface) return nullptr;
    // The reset pops one frame and rewrites the array this loop is walking, so the walk stops
    // right after it. It has to come before the texture is freed, while the surface may still be
    // bound.
    for (int32_t target : g_TargetIds) {
        if (target == id) {
            GR_Surface_ResetTarget();
            break;
        }
    }
    // GR_Texture_Free ignores ids that are not valid, so a surface that already has texture -1
    // passes through here unharmed.
    GR_Texture_Free(surface->texture);
    surface->texture = -1;
    return surface;
}

void GR_Surface_Free(int32_t id, bool force) {
    if (id == g_ApplicationSurface.id && !force) return;
    if (!GR_Surface_Find(id)) return;
    // Draws still queued may use this surface's texture, so they go out before it is freed.
    GR_Batch_Flush();
    GR_Surface_FreeTexture(id);
    g_Surfaces.erase(id);
}

bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height) {
    GR_Batch_Flush();
    SSurface* surface = GR_Surface_FreeTexture(id);
    if (!surface) return false;
    surface->width = surface->height = 0;
    // The mirror reads 1 x 1 until the creation below writes the new size, so it does not show the
    // old size if that creation is refused.
    if (id == g_ApplicationSurface.id) g_ApplicationSurface.width = g_ApplicationSurface.height = 1;
    return GR_Surface_Create(width, height, id) >= 0;
}

bool GR_Surface_SetTarget(int32_t slot, int32_t id) {
    if (slot < 0 || slot >= kTargetSlots || !g_Display.device) return false;
    SSurface* surface = GR_Surface_Find(id);
    STexture* texture = surface ? GR_Texture_Get(surface->texture) : nullptr;
    if (!texture) {
        Error_ReportRuntime(kNoSurface, false);
        return false;
    }
    GR_Batch_Flush();
    // The frame at this index is written before GR_Target_Push is tried, so the depth must be
    // below the array's size by now.
    if (g_StackDepth >= kSurfaceStackFrames) return false;
    // Higher slots push no frame. They are bound on top of the current one and go back to their
    // earlier ids when the slot 0 frame around them is popped.
    if (slot > 0) {
        g_TargetIds[slot] = id;
        return GR_Target_Set(slot, texture);
    }
    const SGRTransformState& t = g_GRTransform;
    // The frame is filled before the viewport, the view and slot 0 change, as it must hold the
    // state to return to. It counts only once the depth is raised, so a failed push leaves nothing
    // to undo.
    SurfaceFrame& frame = g_Stack[g_StackDepth];
    frame.viewport = t.viewport;
    frame.viewX = t.viewX;
    frame.viewY = t.viewY;
    frame.viewWidth = t.viewWidth;
    frame.viewHeight = t.viewHeight;
    frame.viewAngle = t.viewAngle;
    frame.perspective = t.perspective;
    std::copy(g_TargetIds, g_TargetIds + kTargetSlots, frame.targetIds);
    if (!GR_Target_Push()) {
        // The frame is not kept, so that the two stacks stay in step.
        Error_Display(kStackFull, false);
        return false;
    }
    ++g_StackDepth;
    GR_Target_Set(0, texture);
    GR_SetViewport(0, 0, surface->width, surface->height);
    ApplyView(0.0f, 0.0f, float(surface->width), float(surface->height), 0.0f);
    g_TargetIds[0] = id;
    GR_MarkViewChanged();
    return true;
}

bool GR_Surface_ResetTarget() {
    if (!g_Display.device) return false;
    GR_Batch_Flush();
    // The render-target stack decides: if it has nothing to pop, the frames here are left alone
    // too.
    if (!GR_Target_Pop()) return false;
    if (g_StackDepth == 0) {
        g_TargetIds[0] = -1;
        return false;
    }
    // The popped frame is read in place after the depth drops. That holds as long as nothing
    // pushes before the restore is done, because the next push writes over this same frame.
    const SurfaceFrame& frame = g_Stack[--g_StackDepth];
    std::copy(frame.targetIds, frame.targetIds + kTargetSlots, g_TargetIds);
    g_GRTransform.perspective = frame.perspective;
    // During the GUI pass the saved viewport and view are passed over and the pass sets up its own
    // again.
    if (Gfx_Hooks().surface.inGuiPass && Gfx_Hooks().surface.inGuiPass() && Gfx_Hooks().surface.guiBeginDraw) {
        Gfx_Hooks().surface.guiBeginDraw();
    } else {
        GR_SetViewport(frame.viewport.x, frame.viewport.y, frame.viewport.width, frame.viewport.height);
        ApplyView(frame.viewX, frame.viewY, frame.viewWidth, frame.viewHeight, frame.viewAngle);
    }
    GR_MarkViewChanged();
    return true;
}

int32_t GR_Surface_StackDepth() {
    return g_StackDepth;
}

int32_t GR_Surface_TargetId(int32_t slot) {
    return slot >= 0 && slot < kTargetSlots ? g_TargetIds[slot] : -1;
}

// --- drawing ----------------------------------------------------------------------------------------

bool GR_Surface_Draw(int32_t id, float x, float y) {
    int32_t texture = DrawableTexture(id);
    return texture >= 0 && GR_Texture_Draw(texture, x, y);
}

bool GR_Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                        float alpha) {
    int32_t texture = DrawableTexture(id);
    // Angles arrive in degrees and go on in radians, so 90 becomes about 1.5708.
    return texture >= 0 &&
           GR_Texture_DrawExt(texture, 0.0f, 0.0f, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
}

bool GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha) {
    int32_t texture = DrawableTexture(id);
    if (texture < 0) return false;
    const SSurface* surface = GR_Surface_Find(id);
    // A missing surface was reported above, while an empty size is refused quietly. The check also
    // keeps the scale from dividing by zero: a surface 160 wide drawn at width 320 gets scale 2.
    if (width <= 0.0f || height <= 0.0f || surface->width <= 0 || surface->height <= 0) return false;
    return GR_Texture_DrawExt(texture, 0.0f, 0.0f, x, y, width / float(surface->width), height / float(surface->height),
                              0.0f, colour, alpha);
}

bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, uint32_t colour, float alpha) {
    int32_t texture = DrawableTexture(id);
    return texture >= 0 &&
           GR_Texture_DrawPart(texture, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

bool GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha) {
    int32_t texture = DrawableTexture(id);
    return texture >= 0 && GR_Texture_DrawGeneral(texture, left, top, width, height, x, y, xscale, yscale,
                                                  angle * kDegreesToRadians, colour1, colour2, colour3, colour4, alpha);
}

bool GR_Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool tileX, bool tileY,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                          float alpha) {
    int32_t texture = DrawableTexture(id);
    return texture >= 0 && GR_Texture_DrawTiled(texture, 0.0f, 0.0f, x, y, xscale, yscale, tileX, tileY, areaLeft,
                                                areaTop, areaWidth, areaHeight, colour, alpha);
}

// --- pixels -------------------------------------------------------------------------------------------

uint8_t* GR_Surface_GrabPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!g_Display.device || width <= 0 || height <= 0) return nullptr;
    SSurface* surface = GR_Surface_Find(id);
    STexture* texture = surface ? GR_Texture_Get(surface->texture) : nullptr;
    if (!texture) return nullptr;
    GR_Batch_Flush();
    GR_Tex_EnsureCreated(texture);
    const int32_t textureWidth = texture->width, textureHeight = texture->height;
    // The sums are made in 64 bits, because x near the top of the 32-bit range plus the width
    // would overflow. The bounds are the texture's size, not the one in the surface record.
    if (x >= 0 && y >= 0 && int64_t(x) + width <= textureWidth && int64_t(y) + height <= textureHeight)
        return GR_ReadTexture(texture, x, y, width, height);
    if (g_DebugConsole)
        g_DebugConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                               y, width, height);
    // Cleared memory gives the parts outside the texture their transparent black; only the overlap
    // is copied over it. The caller owns the block.
    auto* block = static_cast<uint8_t*>(MEM_ALLOC_CLEAR(size_t(width) * size_t(height) * 4u));
    if (!block) return nullptr;
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + width, textureWidth));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + height, textureHeight));
    if (left >= right || top >= bottom) return block;
    uint8_t* part = GR_ReadTexture(texture, left, top, right - left, bottom - top);
    if (!part) return block;
    // Rows of the overlap are packed tightly in the part but spaced by the full width in the
    // block. With x = -2 and width 4, left is 0 and right is 2, so each row's two pixels land in
    // columns 2 and 3.
    for (int32_t row = 0; row < bottom - top; ++row)
        std::memcpy(block + (size_t(row + top - y) * size_t(width) + size_t(left - x)) * 4u,
                    part + size_t(row) * size_t(right - left) * 4u, size_t(right - left) * 4u);
    MEM_FREE(part);
    return block;
}

// --- lifetime ------------------------------------------------------------------------------------------

void GR_Surface_FreeAll() {
    // GR_Surface_FreeTexture changes records but erases none, so the walk stays valid; the records
    // go together afterwards.
    for (auto& [id, surface] : g_Surfaces) GR_Surface_FreeTexture(id);
    g_Surfaces.clear();
    g_ApplicationSurface.id = kNoApplicationSurface;
    std::fill(g_TargetIds, g_TargetIds + kTargetSlots, -1);
    g_StackDepth = 0;
}

// Frees the textures directly and not through GR_Surface_FreeTexture, so no frame is popped and no
// old viewport or view is applied; the slots and the depth are cleared in one go instead.
void GR_Surface_LoseAll() {
    for (auto& [id, surface] : g_Surfaces) {
        GR_Texture_Free(surface.texture);
        surface.texture = -1;
    }
    std::fill(g_TargetIds, g_TargetIds + kTargetSlots, -1);
    g_StackDepth = 0;
}
