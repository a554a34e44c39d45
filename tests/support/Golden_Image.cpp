/*
 * Reads the back buffer as opaque R, G, B, A bytes and checks it against a golden PNG, or writes
 * that PNG when writing is both enabled and allowed by the caller. ExpectGoldenImage decodes the
 * golden as B, G, R, A and counts pixels whose largest channel difference exceeds kTolerance. It
 * also counts golden pixels that differ from the background, so a nearly blank golden image fails
 * as well.
 */
#include "support/Golden_Image.h"

#include "core/Memory_Manager.h"
#include "gfx/Colour_Pixels.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace gfx::test {

namespace {
// Channel difference a pixel may have, and the share of pixels allowed beyond it.
constexpr int kTolerance = 24;
// On a 64 x 64 image this allows 0.01 x 4096 = 40.96, so 40 outlier pixels pass and 41 fail.
constexpr double kOutlierShare = 0.01;
} // namespace

bool WritingGoldens() {
    const char* value = std::getenv("RUNNER_WRITE_GOLDEN");
    // Unset, empty and "0" all mean no writing; any other value turns writing on.
    return value && *value && std::string(value) != "0";
}

std::vector<uint8_t> BackBufferRGBA(int32_t width, int32_t height) {
    // Flushing first puts the batched draws into the back buffer before it is read.
    GR_Batch_Flush();
    int32_t readWidth = width, readHeight = height;
    uint8_t* pixels = GR_ReadBackBuffer(width, height, 0, 0, &readWidth, &readHeight);
    EXPECT_NE(pixels, nullptr);
    if (!pixels) return {};
    // The copy is sized from the width and height the read reports back, not from the requested
    // ones.
    std::vector<uint8_t> rgba(pixels, pixels + size_t(readWidth) * size_t(readHeight) * 4u);
    MEM_FREE(pixels);
    Pixels_SwapRedBlue(rgba.data(), readWidth, readHeight);
    Pixels_SetOpaque(rgba.data(), readWidth, readHeight);
    return rgba;
}

void ExpectGoldenImage(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int32_t width,
                       int32_t height, bool mayWrite, uint32_t background) {
    const std::string name = path.stem().string();
    ASSERT_EQ(rgba.size(), size_t(width) * size_t(height) * 4u);
    if (mayWrite && WritingGoldens()) {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(write_png_file(path.c_str(), rgba.data(), width, height));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty()) << "no golden image " << path;
    int32_t goldenWidth = 0, goldenHeight = 0;
    uint8_t* golden = nullptr;
    ASSERT_TRUE(GR_PNG_Read(file.data(), file.size(), false, &goldenWidth, &goldenHeight, &golden));
    ASSERT_EQ(goldenWidth, width);
    ASSERT_EQ(goldenHeight, height);
    // The background is 0xRRGGBB, so the default 0x202020 gives R, G and B of 0x20 each.
    const int backR = int(background >> 16 & 0xFF), backG = int(background >> 8 & 0xFF), backB = int(background & 0xFF);
    // The golden decodes as B, G, R, A.
    int64_t outliers = 0, painted = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const uint8_t* drawn = rgba.data() + i * 4;
        const uint8_t* expected = golden + i * 4;
        // Drawn R at byte 0 pairs with golden byte 2, and drawn B pairs with golden byte 0; alpha
        // is not compared.
        const int difference = std::max({std::abs(drawn[0] - expected[2]), std::abs(drawn[1] - expected[1]),
                                         std::abs(drawn[2] - expected[0])});
        outliers += difference > kTolerance;
        painted += expected[2] != backR || expected[1] != backG || expected[0] != backB;
    }
    std::free(golden);
    // More than 50 non-background golden pixels are required, so a golden image of the bare clear
    // colour cannot pass.
    EXPECT_GT(painted, 50) << name << ": the golden image shows almost nothing";
    EXPECT_LE(double(outliers), kOutlierShare * width * height) << name << ": " << outliers << " pixels differ";
}

} // namespace gfx::test
