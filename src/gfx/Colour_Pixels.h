// In-place passes over blocks of 32-bit pixels (four bytes each, rows without padding).
// A width or height of 0 or less leaves the block alone.
#pragma once

#include <cstdint>

// Sets the fourth byte (alpha) of every pixel to 255.
void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height);

// Swaps the first and third byte of every pixel: BGRA to RGBA and back.
void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height);
