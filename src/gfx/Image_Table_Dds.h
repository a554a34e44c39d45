// Reader of DDS files in DXT5 compression, such as the compiled-in images: decodes the top
// level into 8-bit RGBA. Every size and offset is checked against the data; anything else
// (another format, a short file, a bad header) is refused with false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes the first surface; rgba receives width x height pixels, bytes red, green, blue, alpha.
bool GR_DDS_DecodeDXT5(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba);
