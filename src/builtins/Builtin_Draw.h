// The drawing built-ins of the Graphic family: shapes and user primitives, textures and UVs,
// text, sprites and backgrounds, legacy tiles and surfaces; and the sprite, background, font,
// object, room and sound members of the Resource family. Each file of them hands out its
// {name, function} list here; the fast entries compiled code calls are in Builtin_Direct_Draw.h.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>

class CInstance;

BuiltinImplList DrawShapes_Builtins();
BuiltinImplList Texture_Builtins();
// The Shaders family (shader_*, texture stages).
BuiltinImplList Shader_Builtins();
BuiltinImplList Text_Builtins();
BuiltinImplList SpriteDraw_Builtins();
BuiltinImplList Tile_Builtins();
BuiltinImplList Surface_Builtins();
BuiltinImplList ResourceSprite_Builtins();
BuiltinImplList ResourceSpriteMake_Builtins();
BuiltinImplList ResourceBackground_Builtins();
BuiltinImplList ResourceMembers_Builtins();
BuiltinImplList ResourceSound_Builtins();

// The sub-image a negative sub-image argument stands for: the instance's image_index floored
// (through double, back to float, then truncated), 0 without an instance.
int32_t Draw_InstanceFrame(const CInstance* self);

// The region the tiled drawing built-ins pass: the current room's width and height (0 without a
// room).
void Draw_RoomArea(float* width, float* height);

// Writes 32-bit pixels (words 0xAARRGGBB, rows top-down) as a PNG file through the save area;
// false for a null name, no pixels or a file that cannot be written.
bool Draw_SavePixelsPNG(const char* name, const uint32_t* pixels, int32_t width, int32_t height);
