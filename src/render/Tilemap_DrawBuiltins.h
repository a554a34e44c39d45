// draw_tilemap and draw_tile: a tilemap element or one tile drawn where a script asks, at the
// calling instance's depth, with the layer built-ins' argument rules (world/Layer_Builtins_Internal.h).
#pragma once

#include "core/Function_Table.h"

BuiltinImplList TilemapDraw_Builtins();
