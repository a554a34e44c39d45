/*
 * Runs the in-place passes over four-byte pixels on a small block whose bytes differ from one
 * another, so a byte that moved, changed or lay past the given size can be recognised.
 */
#include "gfx/Colour_Pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two rows of three pixels, then a guard pixel that no pass may touch.
std::vector<uint8_t> Block() {
    // Pixel i holds 10i+1 to 10i+4; the guard, pixel 6, is 61 to 64 at offsets 24 to 27.
    std::vector<uint8_t> pixels;
    for (uint8_t i = 0; i < 7; ++i) {
        pixels.insert(pixels.end(), {static_cast<uint8_t>(10 * i + 1), static_cast<uint8_t>(10 * i + 2),
                                     static_cast<uint8_t>(10 * i + 3), static_cast<uint8_t>(10 * i + 4)});
    }
    return pixels;
}

} // namespace

TEST(ColourPixels, SwapRedBlueExchangesBytesZeroAndTwo) {
    std::vector<uint8_t> pixels = Block();
    Pixels_SwapRedBlue(pixels.data(), 3, 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pixels[i * 4 + 0], 10 * i + 3) << i;
        EXPECT_EQ(pixels[i * 4 + 1], 10 * i + 2) << i;
        EXPECT_EQ(pixels[i * 4 + 2], 10 * i + 1) << i;
        EXPECT_EQ(pixels[i * 4 + 3], 10 * i + 4) << i;
    }
    // A pass that ran one pixel too far would leave 63 here.
    EXPECT_EQ(pixels[24], 61) << "guard pixel";
    Pixels_SwapRedBlue(pixels.data(), 3, 2);
    EXPECT_EQ(pixels, Block()) << "swapping twice restores the block";
}

TEST(ColourPixels, SetOpaqueWritesOnlyTheAlphaBytes) {
    std::vector<uint8_t> pixels = Block();
    Pixels_SetOpaque(pixels.data(), 3, 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pixels[i * 4 + 0], 10 * i + 1) << i;
        EXPECT_EQ(pixels[i * 4 + 2], 10 * i + 3) << i;
        EXPECT_EQ(pixels[i * 4 + 3], 255) << i;
    }
    EXPECT_EQ(pixels[27], 64) << "guard pixel";
}

TEST(ColourPixels, EmptyOrNegativeSizesTouchNothing) {
    // The pair -2, -2 has a positive product of 4, so testing the pixel count alone would let it
    // through; each side has to be tested.
    for (auto size : {std::pair{0, 2}, std::pair{3, 0}, std::pair{-1, 2}, std::pair{3, -5}, std::pair{-2, -2}}) {
        std::vector<uint8_t> pixels = Block();
        Pixels_SetOpaque(pixels.data(), size.first, size.second);
        Pixels_SwapRedBlue(pixels.data(), size.first, size.second);
        EXPECT_EQ(pixels, Block()) << size.first << "x" << size.second;
    }
}
