// What the frame drawing and the draw_shape back end of vector sprites share: the stencil set-ups
// of clipping shapes and the drawing of one shape item's meshes into the vertex batch.
#pragma once

#include "resources/Sprite_Class.h"

#include <cstddef>
#include <cstdint>

struct STexture;

// The render states a clip changes: stencil reference, enable, function and pass operation,
// colour write mask and z write enable.
struct Vector_StencilStates {
    int32_t reference = 0, enable = 0, function = 0, pass = 0, colour_write = 0, z_write = 0;
    static Vector_StencilStates Current();
    void Restore() const;
};
// Clip shapes are drawn into the stencil only: function always, colour and z writes off, and the
// pass operation incrementing (a clip going on) or decrementing (a clip taken off).
void Vector_StencilBeginClip(bool removing);
// After a clip went on or off: later drawing passes where `depth` clips overlap (function equal,
// pass keep), with the colour and z writes of `found` back.
void Vector_StencilEndClip(int32_t depth, const Vector_StencilStates& found);

// Colour channels blue, green, red, alpha on the 0..255 scale.
struct Vector_Colour {
    int32_t channel[4] = {0, 0, 0, 0};
    // A device colour 0xAARRGGBB.
    static Vector_Colour FromDevice(uint32_t argb);
    // A script colour 0x00BBGGRR with the given alpha byte.
    static Vector_Colour FromScript(uint32_t colour, int32_t alpha);
};

// Everything the meshes of one shape item are drawn with.
struct Vector_ShapeDraw {
    Vector_Matrix transform;  // shape units to room pixels
    Vector_Matrix fill_space; // gradient square to 0..1 (U)
    float fringe = 1.0f;      // shape units of the anti-aliased fringe
    bool antialias = false;
    bool textured = false; // untextured fills drawn with the page texture (a shader is in use)
    Vector_Colour colour, outer;
    const int32_t* multiply = nullptr;
    const int32_t* add = nullptr;
    const int32_t* outer_add = nullptr;
    STexture* page_texture = nullptr; // the sprite's first page entry's texture (textured)
    float page_u = 0.0f, page_v = 0.0f;
};

// Draws the meshes of a shape item (other items draw nothing): fills, then strokes, with fringes
// along their edges when anti-aliased.
void Vector_DrawVectorFrame(const CSprite& sprite, const Vector_Item& item, const Vector_ShapeDraw& draw);

// The fringe width, in shape units, that covers `level` screen pixels under the transform and the
// current world, view and projection matrices and viewport.
float Vector_FringeWidth(const Vector_Matrix& transform, float level);

// Sets up the textured flag of a placement: with a shader in use, the texture of the sprite's
// first page entry and its source corner; the flag is cleared when there is none.
void Vector_UsePageTexture(const CSprite& sprite, bool shader, Vector_ShapeDraw* draw);

// draw_shape's queued clip shapes: how many there are, and dropping those of a sprite whose data
// is being freed (they cannot be drawn again).
size_t Vector_QueuedClips();
void Vector_ForgetClips(const CSprite* sprite);
