// Image decoders: PNG (libpng), JPEG (libjpeg) and GIF (giflib) data held in memory become
// 32-bit pixels, words 0xAARRGGBB (in memory blue, green, red, alpha), rows top-down without
// padding. Every decoder reads only inside the block it is given, checks the image size
// against the limits below before allocating, and reports failure by its result (null, or
// false with width and height -1); none ends the process or throws.
#pragma once

#include <cstddef>
#include <cstdint>

// The size limits (kImageMaxSide, Image_SetMaxPixels, Image_SizeAllowed) and the PNG reader
// are the graphics layer's.
#include "gfx/GR_ImageDecode.h"

// The texture global scale (1 by default), which the graphics layer's texture_global_scale
// built-in sets; PNG decodes asked to apply it halve the image accordingly.
void Image_SetTextureGlobalScale(int scale);
int Image_GetTextureGlobalScale();

enum class ImageKind { Unknown, JPEG, GIF, PNG };
// Tells data apart by their magic bytes: FF D8 FF is JPEG, "GIF8" GIF, 89 "PNG" PNG. Data too
// short for a magic are Unknown.
ImageKind Image_DetectKind(const uint8_t* data, size_t size);

// Decodes JPEG, GIF or PNG data (tried in that order, each only when its magic matches) into a
// new memory-manager block that the caller frees; null with -1, -1 on failure. A PNG decode
// here leaves the shared PNG record alone.
uint32_t* Image_Decode(const uint8_t* data, size_t size, int* width, int* height);

// PNG through one shared decoder record. The pixels belong to the record until PNG_Release; a
// PNG_Decode while a record is held returns the held image again without decoding. On failure
// null with width = height = -1. With applyScale the image is halved once per halving of the
// texture global scale while both sides are 2 or more.
uint32_t* PNG_Decode(const uint8_t* data, size_t size, int* width, int* height, bool applyScale);
// Reads only the header and reports the size PNG_Decode would give (false with -1, -1 when the
// header is unreadable). It does not touch a record held by PNG_Decode.
bool PNG_DecodeTexture(const uint8_t* data, size_t size, int* width, int* height, bool applyScale);
// Decodes into a new memory-manager block (the caller frees it) without the shared record, so
// a decode held by someone else stays as it is; null with -1, -1 on failure.
uint32_t* PNG_DecodeToBlock(const uint8_t* data, size_t size, int* width, int* height);
// Frees the shared record and its pixels; nothing when there is none.
void PNG_Release();

// A new memory-manager block of width x height pixels (the caller frees it), or null with
// width = height = -1. Truncated or corrupt data fail the decode.
uint32_t* JPEG_Decode(const uint8_t* data, size_t size, int* width, int* height);
// The first frame of a GIF, drawn at its place on the logical screen (outside the frame the
// pixels are transparent black), as a new memory-manager block; or null with -1, -1.
uint32_t* GIF_Decode(const uint8_t* data, size_t size, int* width, int* height);

// 2 x 2 box downscale from src (srcWidth x srcHeight) to dst (dstWidth x dstHeight): each
// output pixel is the truncated mean of the four source pixels at and right of / below its
// source position, per channel (neighbours past the edge repeat the edge). dst may equal src
// when the image does not grow; an in-place enlargement, or any size below 1, does nothing.
void Image_HalveBox(int dstWidth, int dstHeight, uint32_t* dst, int srcWidth, int srcHeight, const uint32_t* src);
