// Comparing drawn pixels with a golden PNG image of the source tree. A pixel matches when each
// of its colour channels is within the tolerance; a small share of pixels (rasterisers round
// edges differently) may differ more. Without the golden image, or with RUNNER_UPDATE_GOLDEN set,
// the pixels are written as the golden image and the comparison fails, asking for the image to
// be looked at before it is committed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rows of R, G, B, A bytes, top row first.
struct GoldenPixels {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Device read-backs (B, G, R, A rows) as opaque R, G, B, A.
GoldenPixels Golden_FromBGRA(const uint8_t* bgra, int32_t width, int32_t height);
// A PNG file as pixels; empty when it cannot be read.
GoldenPixels Golden_ReadPng(const std::string& path);
bool Golden_WritePng(const std::string& path, const GoldenPixels& pixels);

// Empty when `actual` matches the golden image at `path`, else what went wrong (the drawing is
// then also written in the working folder, named as the golden image with "_actual" before ".png").
std::string Golden_Compare(const std::string& path, const GoldenPixels& actual, int tolerance = 24,
                           double outlierShare = 0.002);
