// Colour packing and conversion used by every drawing routine.
//
// Script colour: 0x00BBGGRR (red in the low byte), alpha passed separately as 0..1.
// Device colour: 0xAARRGGBB, the vertex and clear colour of the device.
// HSV triple: bytes hue, saturation, value, each 0..255; a hue of 255 stands for 360 degrees.
// RGB triple: three bytes in the order their producer gives (red, green, blue from HSV).
#pragma once

#include <cstdint>

struct GR_Triple {
    uint8_t byte[3];
};

// red & 0xFF | (green & 0xFF) << 8 | (blue & 0xFF) << 16.
uint32_t GR_MakeColour(int32_t red, int32_t green, int32_t blue);

// Alpha 0..1 to a byte: 255 above 1, 0 below 0 (and for NaN), else alpha x 255 truncated.
uint8_t GR_Alpha_ToByte(float alpha);

// Script colour and alpha byte to a device colour.
uint32_t GR_Colour_ToARGB(uint32_t colour, uint8_t alpha);

// Script colour and alpha 0..1 to a device colour: alpha x 255.0 in double precision,
// truncated toward zero, then clamped to 0..255 (NaN gives 0).
uint32_t GR_Colour_ToARGBf(uint32_t colour, double alpha);

// Device colour with its alpha byte replaced.
uint32_t GR_Colour_SetAlpha(uint32_t colour, uint8_t alpha);

// Per channel c1 x (1 - factor) + c2 x factor in single precision, rounded to nearest (ties
// to even); each channel keeps the low 8 bits of its integer result (a factor beyond 0..1
// wraps); the top byte is 0. The three names are one operation: byte-wise mixing does not
// depend on which channel sits where.
uint32_t GR_Colour_Merge(uint32_t colour1, uint32_t colour2, float factor);
uint32_t GR_MergeColour(uint32_t colour1, uint32_t colour2, float factor);
uint32_t GR_Colour_MergeRGB(uint32_t colour1, uint32_t colour2, float factor);

// Colour with red in bits 16..23, green 8..15, blue 0..7 to an HSV triple.
GR_Triple GR_Colour_ToHSV(uint32_t colour_rgb);

// HSV triple to an RGB triple (red, green, blue).
GR_Triple GR_HSV_ToRGB(const GR_Triple& hsv);

// HSV triple of a script colour.
GR_Triple GR_Colour_GetHSV(uint32_t colour);

// Script colour of an HSV triple.
uint32_t GR_MakeColourHSV(const GR_Triple& hsv);

// Fill a triple with (a, b, c) in that order, or (GR_HSV_Set) in the reverse order.
void GR_RGB_Set(GR_Triple* triple, uint8_t a, uint8_t b, uint8_t c);
void GR_HSV_Set(GR_Triple* triple, uint8_t a, uint8_t b, uint8_t c);

// first << 16 | second << 8 | third.
uint32_t GR_RGB_Pack(const GR_Triple& triple);
