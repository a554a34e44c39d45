// The Graphic family's display and window built-ins: display modes and the device's
// presentation settings, the main window, the mouse in screen, window and room coordinates,
// automatic drawing and the antialiasing of vector sprites.
#pragma once

#include "core/Function_Table.h"
#include "resources/Sprite_Class.h"

BuiltinImplList Display_Builtins();

// Vector-sprite antialiasing as the vector sprite drawing reads it.
bool Display_SwfAntialias();
float Display_SwfAntialiasLevel();
// Everything vector sprites are drawn with: the antialias switch and level, and whether a shader
// is in use.
Vector_DrawOptions Display_VectorDrawOptions();
