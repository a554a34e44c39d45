// Golden-image checks of drawing on the OpenGL device: the back buffer read back as R, G, B, A
// bytes and compared with a PNG file. A pixel matches when each channel is within a tolerance;
// a small share of pixels (edges that rasterisers may round differently) may differ more.
//
// With RUNNER_WRITE_GOLDEN=1 the check writes the golden image from what was drawn instead (look
// at each one before committing it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gfx::test {

// The main window on SDL's offscreen driver with the OpenGL device, the texture table emptied and
// a frame begun whose view port and 2D projection cover width x height, blending normal and the
// target cleared to 0x202020. "" when ready, else why the test is skipped.
std::string OpenDrawingOnGL(int32_t width, int32_t height);
// Ends the frame, frees the textures and shuts the device and the window down (after a skip too).
void CloseDrawingOnGL();

// The back buffer's top-left width x height pixels as opaque R, G, B, A bytes.
std::vector<uint8_t> ReadBackBufferRGBA(int32_t width, int32_t height);

struct GoldenCheck {
    int tolerance = 24;             // channel difference a pixel may have
    double outlierShare = 0.01;     // share of pixels allowed beyond it
    uint32_t background = 0x202020; // 0xRRGGBB the scene was cleared to
    int64_t minimumPainted = 50;    // pixels of the golden image that must differ from the background
};

// Compares the pixels with the golden PNG at `path`: "" when they match, else what differs (the
// drawing is then written as <name>_actual.png into the build folder's test-output/, see
// Test_Output.h). A missing golden image is a failure. With RUNNER_WRITE_GOLDEN=1 and `mayWrite`,
// writes the golden image instead.
std::string CompareWithGolden(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int32_t width,
                              int32_t height, const GoldenCheck& check = {}, bool mayWrite = true);
// The same as a test expectation.
void ExpectGoldenImage(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int32_t width,
                       int32_t height, const GoldenCheck& check = {}, bool mayWrite = true);

// A PNG file's pixels as opaque R, G, B, A bytes; empty when it cannot be read.
std::vector<uint8_t> ReadPngRGBA(const std::filesystem::path& path, int32_t* width, int32_t* height);
// B, G, R, A bytes (as the device reads them back) as opaque R, G, B, A bytes.
std::vector<uint8_t> RGBAFromBGRA(const uint8_t* bgra, int32_t width, int32_t height);

} // namespace gfx::test
