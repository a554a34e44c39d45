// DXT5 encoding of white images with an alpha plane, wrapped in a DDS file.
#pragma once

#include "Imagegen_Image.h"

#include <cstdint>
#include <vector>

// A complete DDS file: the 128-byte header (one surface, no mipmaps) and the DXT5 blocks.
// Width and height must be multiples of 4.
std::vector<uint8_t> EncodeDdsDxt5(const AlphaImage& image);
