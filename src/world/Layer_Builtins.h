// The layer family's built-ins: layers, their elements and the instances on them
// (Layer_Builtins.cpp, Layer_Builtins_Elements.cpp), tilemaps, tile data words and tile elements
// (Tilemap_Builtins.cpp).
#pragma once

#include "core/Function_Table.h"

BuiltinImplList Layer_Builtins();
BuiltinImplList LayerElement_Builtins();
BuiltinImplList Tilemap_Builtins();
