// An alpha plane: the compiled-in images are white, so the alpha channel is the whole image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AlphaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha; // row by row, top row first

    AlphaImage(int w, int h) : width(w), height(h), alpha(static_cast<size_t>(w) * h, 0) {}
    uint8_t& At(int x, int y) { return alpha[static_cast<size_t>(y) * width + x]; }
};
