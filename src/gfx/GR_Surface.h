// Surfaces: off-screen images that scripts draw into and then draw like textures. A surface is a
// record in a table keyed by its id (ids come from a counter that only grows and are never
// reused), holding a render-target texture id and its size. Setting a surface as the target of
// slot 0 pushes the current viewport, view and target slots on a stack of at most 36 frames that
// runs in step with the render-target stack; resetting the target pops it.
//
// A device reset loses the surfaces' images: their records stay, with their ids and sizes, but
// without textures, until they are created again with the same id. Drawing a surface that has been
// freed or lost, or drawing into one, is refused with "Trying to use non-existing surface.".
#pragma once

#include <cstdint>
#include <vector>

struct SSurface {
    int32_t id = -1;
    int32_t texture = -1; // texture id; -1 while the surface has no image
    int32_t width = 0, height = 0;
};

// The id of the application surface when there is none.
constexpr int32_t kNoApplicationSurface = int32_t(0xFEEEDEADu);
constexpr int32_t kSurfaceStackFrames = 36;

// The application surface: its id and its size as last created.
struct SApplicationSurface {
    int32_t id = kNoApplicationSurface;
    int32_t width = 0, height = 0;
};
extern SApplicationSurface g_ApplicationSurface;

// What surfaces need of the layers that own cameras and the GUI pass (null: not there).
struct SSurfaceHooks {
    // Version-2 mode: makes the active camera show a rectangle; false when there is no camera.
    bool (*setCameraArea)(float x, float y, float width, float height, float angle) = nullptr;
    // True while the GUI pass draws; then guiBeginDraw re-applies its viewport and projection.
    bool (*inGuiPass)() = nullptr;
    void (*guiBeginDraw)() = nullptr;
};

// id < 0: a new surface with the next free id; id >= 0: the existing record of that id, made
// again (-1 when there is none). Returns the id.
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id);
// The same with a depth surface and a format type (0 32-bit colour, 1 16-bit float, 2 32-bit float).
int32_t GR_Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t type);
SSurface* GR_Surface_Find(int32_t id);
// The ids of every surface record, ascending.
std::vector<int32_t> GR_Surface_Ids();
// True when the id names a surface that has its image (not freed, not lost).
bool GR_Surface_Exists(int32_t id);
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);
// Frees the surface's texture (resetting the target first when it is a current target); null
// when there is no record.
SSurface* GR_Surface_FreeTexture(int32_t id);
// The application surface is kept unless forced.
void GR_Surface_Free(int32_t id, bool force);
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
// Slot 0..3; false when refused.
bool GR_Surface_SetTarget(int32_t slot, int32_t id);
// True when a frame was popped.
bool GR_Surface_ResetTarget();
int32_t GR_Surface_StackDepth();
// The surface id bound to a target slot, -1 when none.
int32_t GR_Surface_TargetId(int32_t slot);

// Drawing; angles in degrees, colours script colours with alpha 0..1. False when refused.
bool GR_Surface_Draw(int32_t id, float x, float y);
bool GR_Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                        float alpha);
bool GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, uint32_t colour, float alpha);
bool GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);
bool GR_Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool tileX, bool tileY,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                          float alpha);

// The pixels of a rectangle of the surface as a new memory-manager block of width x height
// 32-bit pixels (bytes B, G, R, A), or null. Parts outside the surface read as transparent black.
uint8_t* GR_Surface_GrabPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

// Frees every surface's texture and deletes every record (shutdown); no application surface.
void GR_Surface_FreeAll();
// A device reset: every surface loses its texture but keeps its record and id.
void GR_Surface_LoseAll();
