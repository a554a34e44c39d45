// The Graphic family's display and window built-ins: display modes and the device's
// presentation settings, the main window, the mouse in screen, window and room coordinates,
// automatic drawing and the antialiasing of vector sprites.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList Display_Builtins();

// Vector-sprite antialiasing as the vector sprite drawing reads it.
bool Display_SwfAntialias();
float Display_SwfAntialiasLevel();
