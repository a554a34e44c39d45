// Drawing textures and texture-page entries as textured quads in the vertex batch.
//
// Every routine returns false (and draws nothing) for a null entry or a texture id that is not
// valid or has no device texture. Quads are six 24-byte vertices of a triangle list in the order
// top-left, top-right, bottom-right, bottom-right, bottom-left, top-left, at the current 2D
// depth. Angles are radians; a positive angle turns anticlockwise on the screen. Colours are
// script colours 0x00BBGGRR with a separate alpha 0..1.
//
// While corner ids are on, the routines that support them put a corner code into the lowest bit
// of the blue (code bit 0) and red (code bit 1) channels: top-left 0, top-right 1,
// bottom-right 2, bottom-left 3.
#pragma once

#include "gfx/GR_Primitive.h" // the draw alpha of the plain (white) draws
#include "gfx/GR_TPage.h"

#include <cstdint>

struct GR_QuadVertex {
    float x, y, z;
    uint32_t colour; // device colour 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(GR_QuadVertex) == 24, "the batch's textured vertex is 24 bytes");

// Primitive kinds of the batch used here.
constexpr int32_t kPrimTriangleList = 4;
constexpr int32_t kPrimTriangleFan = 6;

void GR_SetCornerIds(bool on);
bool GR_GetCornerIds();

// Six vertices of a quad with corners top-left, top-right, bottom-right, bottom-left; (left, top)
// texture coordinates at the top-left corner, (right, bottom) at the bottom-right.
void GR_Batch_AddQuad(STexture* texture, const float xs[4], const float ys[4], float left, float top, float right,
                      float bottom, const uint32_t colours[4], bool corner_codes);

bool GR_Texture_Draw(int32_t texture, float x, float y);
bool GR_Texture_DrawExt(int32_t texture, float x_origin, float y_origin, float x, float y, float x_scale, float y_scale,
                        float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t texture, float left, float top, float width, float height, float x, float y,
                         float x_scale, float y_scale, float angle, uint32_t colour, float alpha);
// Corner colours top-left, top-right, bottom-right, bottom-left.
bool GR_Texture_DrawGeneral(int32_t texture, float left, float top, float width, float height, float x, float y,
                            float x_scale, float y_scale, float angle, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, float alpha);
bool GR_Texture_DrawTiled(int32_t texture, float x_origin, float y_origin, float x, float y, float x_scale,
                          float y_scale, bool tile_x, bool tile_y, float area_left, float area_top, float area_width,
                          float area_height, uint32_t colour, float alpha);

bool GR_TPE_Draw(TPageEntry* entry, float x, float y);
bool GR_TPE_DrawPos(TPageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    uint32_t colour, float alpha);
bool GR_TPE_DrawExt(TPageEntry* entry, float x_origin, float y_origin, float x, float y, float x_scale, float y_scale,
                    float angle, uint32_t colour, float alpha);
// The part is given in the untrimmed image's coordinates and clipped to the trimmed rectangle;
// a part wholly outside it draws nothing and still succeeds.
bool GR_TPE_DrawPart(TPageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float x_scale, float y_scale, float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawGeneral(TPageEntry* entry, float left, float top, float width, float height, float x, float y,
                        float x_scale, float y_scale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                        uint32_t colour4, float alpha);
// Tiles over the current view area; the origin and area arguments are not used.
bool GR_TPE_DrawTiled(TPageEntry* entry, float x_origin, float y_origin, float x, float y, float x_scale, float y_scale,
                      bool tile_x, bool tile_y, float area_left, float area_top, float area_width, float area_height,
                      uint32_t colour, float alpha);
