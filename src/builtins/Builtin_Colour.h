// The Graphic family's colour and draw-state built-ins: the draw colour and alpha, script
// colours from and to red, green, blue and hue, saturation, value, blend modes, the colour
// write mask and alpha test, clearing the target, reading pixels back and saving the screen.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>

BuiltinImplList Colour_Builtins();

// The fast entry of compiled code for draw_set_blend_mode.
void Direct_draw_set_blend_mode(int32_t mode);
// True when the function id (a call-table entry) runs the runner's own draw_set_blend_mode.
bool Direct_draw_set_blend_mode_Serves(int32_t id);
