// Fast entries of the drawing built-ins: plain functions that compiled draw events call directly,
// without the call table or argument values. Numbers arrive converted (integers as 32-bit
// integers, the rest as 32-bit floats); each behaves as its built-in except where noted.
#pragma once

#include <cstdint>

class CInstance;

// The instance's own sprite at floor(image_index), its position, scales, angle, blend and alpha.
void Direct_draw_self(CInstance* self);
// A negative sub-image stands for the instance's image_index truncated toward zero (the
// built-ins floor it).
void Direct_draw_sprite(CInstance* self, int32_t sprite, int32_t subimg, float x, float y);
void Direct_draw_sprite_ext(CInstance* self, int32_t sprite, int32_t subimg, float x, float y, float xscale,
                            float yscale, float rot, int32_t colour, float alpha);
// draw_sprite_ext with its arguments as the call table passes numbers, each read as the
// built-in reads a number argument: the sprite, the sub-image and the colour as 32-bit integers
// (a negative sub-image stands for the instance's image_index floored), the rest as 32-bit
// floats, a number that is not finite as 0. Draws what the built-in draws.
void Direct_draw_sprite_ext_real(CInstance* self, double sprite, double subimg, double x, double y, double xscale,
                                 double yscale, double rot, double colour, double alpha);
// True when the function id (a call-table entry) runs the runner's own draw_sprite_ext, so that
// the fast entry does what the call would; false when another function took its place.
bool Direct_draw_sprite_ext_Serves(int32_t id);
// Scale 1, white, the current draw alpha.
void Direct_draw_sprite_part(CInstance* self, int32_t sprite, int32_t subimg, float left, float top, float width,
                             float height, float x, float y);

void Direct_draw_set_font(int32_t font);
void Direct_draw_set_halign(int32_t align);
void Direct_draw_set_valign(int32_t align);

// True when the surface became the render target of slot 0.
bool Direct_surface_set_target(int32_t id);
