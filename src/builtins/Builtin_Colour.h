// The Graphic family's colour and draw-state built-ins: the draw colour and alpha, script
// colours from and to red, green, blue and hue, saturation, value, blend modes, the colour
// write mask and alpha test, clearing the target, reading pixels back and saving the screen.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>

BuiltinImplList Colour_Builtins();

// The fast entry of compiled code for draw_set_blend_mode.
void Direct_draw_set_blend_mode(int32_t mode);

// screen_save_part's rectangle cut to a client area of width x height; false when nothing of
// it is left.
bool Colour_ClampScreenRect(int32_t client_width, int32_t client_height, int32_t* x, int32_t* y, int32_t* w,
                            int32_t* h);
// Saves a rectangle of the current target as an opaque RGBA PNG file; false when nothing was
// read or written.
bool Colour_SaveScreen(const char* name, int32_t x, int32_t y, int32_t w, int32_t h);
