// Decoders for the image files textures are made from: PNG (through libpng) and DDS (DXT1,
// DXT3, DXT5 and uncompressed 32-bit, decoded here). Both give rows of B, G, R, A bytes, top row
// first. Every size and offset is checked against the data: bad or short input fails cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 1;
    int32_t fileFormat = 0; // 3 PNG, 4 DDS
    std::vector<uint8_t> bgra;
};

constexpr int32_t kImageMaxSide = 16384;

bool GR_IsPNG(const uint8_t* data, size_t size);
bool GR_IsDDS(const uint8_t* data, size_t size);
// Reads width and height without decoding; false for data that is not a readable image.
bool GR_ReadImageInfo(const uint8_t* data, size_t size, SDecodedImage* info);
bool GR_DecodePNG(const uint8_t* data, size_t size, SDecodedImage* out);
bool GR_DecodeDDS(const uint8_t* data, size_t size, SDecodedImage* out);
// Either of the two, by the file's signature.
bool GR_DecodeImage(const uint8_t* data, size_t size, SDecodedImage* out);
// One 4 x 4 DXT5 block (16 bytes) into 16 B, G, R, A pixels, row by row.
void GR_DecodeDXT5Block(const uint8_t* block, uint8_t* outPixels);
