// Decoders for the image files textures are made from: PNG (through libpng) and DDS (DXT1,
// DXT3, DXT5 and uncompressed 32-bit, decoded here). Both give rows of B, G, R, A bytes, top row
// first. Every size and offset is checked against the data: bad or short input fails cleanly.
//
// This is the program's one PNG decoder and the home of the image size limits: the resource
// decoders (sprites and backgrounds added at run time) read PNG data through GR_PNG_Read too.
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

// Largest width or height any decoder or bitmap accepts.
constexpr int32_t kImageMaxSide = 16384;
// Default largest pixel count (width x height) of one image.
constexpr int64_t kImageDefaultMaxPixels = int64_t(8192) * 8192;

// Sets the largest pixel count accepted (values below 1 restore the default); returns the old one.
int64_t Image_SetMaxPixels(int64_t maxPixels);
int64_t Image_GetMaxPixels();
// True when 1 <= width, height <= kImageMaxSide and width x height is within the pixel limit.
bool Image_SizeAllowed(int64_t width, int64_t height);

// Reads PNG data: with `headerOnly` just the size (pixels stay null), otherwise the image as
// 8-bit B, G, R, A rows in a new block of the general heap that the caller frees with free().
// Every stored format (grey, palette, RGB, with or without alpha or a transparency chunk, 1 to
// 16 bits) comes out that way; 16-bit channels are reduced to 8. False for data that are not a
// whole, sound PNG or whose size the limits refuse; nothing is logged.
bool GR_PNG_Read(const uint8_t* data, size_t size, bool headerOnly, int32_t* width, int32_t* height, uint8_t** pixels);

bool GR_IsPNG(const uint8_t* data, size_t size);
bool GR_IsDDS(const uint8_t* data, size_t size);
// Reads width and height without decoding; false for data that is not a readable image.
bool GR_ReadImageInfo(const uint8_t* data, size_t size, SDecodedImage* info);
bool GR_DecodePNG(const uint8_t* data, size_t size, SDecodedImage* out);
// Decodes PNG data of exactly `width` x `height` pixels into B, G, R, A rows at `pixels`, each
// `pitch` (at least width x 4) bytes after the one before (a locked device texture, say). False
// for data that are not a whole, sound PNG of that size; the rows may then hold part of it.
bool GR_PNG_ReadInto(const uint8_t* data, size_t size, int32_t width, int32_t height, uint8_t* pixels, size_t pitch);
bool GR_DecodeDDS(const uint8_t* data, size_t size, SDecodedImage* out);
// Either of the two, by the file's signature.
bool GR_DecodeImage(const uint8_t* data, size_t size, SDecodedImage* out);
// One 4 x 4 DXT5 block (16 bytes) into 16 B, G, R, A pixels, row by row.
void GR_DecodeDXT5Block(const uint8_t* block, uint8_t* outPixels);
