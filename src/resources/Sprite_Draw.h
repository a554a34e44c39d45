// What sprite drawing needs from outside the sprite: the culling switches and the hooks of the
// code that draws vector and skeleton sprites (resources' hooks, Resources_Hooks().spriteDraw).
//
// Culling tests a circle about the drawing position against the back end's view bounds; it
// decides whether to draw at all and never clips.
#pragma once

#include <cstdint>

class CSprite;

struct Sprite_DrawHooks {
    // Vector sprites (frame, origin x, y, x, y, scales, angle in degrees, colour, alpha).
    void (*draw_vector)(CSprite* sprite, int32_t frame, float x_origin, float y_origin, float x, float y, float xscale,
                        float yscale, float angle, uint32_t colour, float alpha) = nullptr;
    void (*draw_vector_tiled)(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool tile_x,
                              bool tile_y, float area_left, float area_top, float area_width, float area_height,
                              uint32_t colour, float alpha) = nullptr;
    // Skeleton sprites (frame, x, y, scales, angle in degrees, colour, alpha).
    void (*draw_skeleton)(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                          uint32_t colour, float alpha) = nullptr;
};

// While set (a projection the view bounds cannot describe is in force) nothing is culled.
void Sprite_SetNoCulling(bool on);
bool Sprite_GetNoCulling();

// True when a circle of radius `extent` about (x, y) reaches the current view bounds, or the
// active camera makes the bounds meaningless.
bool Sprite_CircleVisible(float x, float y, float extent);

// Runs CreateTextures, then MakePageEntries, for every sprite of the table.
void Sprite_InitTextures();
