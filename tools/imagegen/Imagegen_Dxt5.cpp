// DXT5 block: 8 bytes of alpha (two end points and sixteen 3-bit indices), then 8 bytes of
// colour (two RGB565 end points and sixteen 2-bit indices). Every image here is white, so the
// colour half is constant; the alpha half is chosen per block from the two alpha modes:
//  - a0 > a1: eight levels evenly between the end points;
//  - a0 <= a1: six levels between the end points plus exact 0 and 255,
// whichever reproduces the block with the smaller squared error.
#include "Imagegen_Dxt5.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using Palette = std::array<int, 8>;

Palette EightLevelPalette(int a0, int a1) {
    Palette p{};
    p[0] = a0;
    p[1] = a1;
    for (int i = 1; i <= 6; ++i) p[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    return p;
}

Palette SixLevelPalette(int a0, int a1) {
    Palette p{};
    p[0] = a0;
    p[1] = a1;
    for (int i = 1; i <= 4; ++i) p[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    p[6] = 0;
    p[7] = 255;
    return p;
}

struct AlphaFit {
    int a0, a1;
    std::array<int, 16> index;
    long error;
};

AlphaFit Fit(const std::array<int, 16>& values, int a0, int a1, const Palette& palette) {
    AlphaFit fit{a0, a1, {}, 0};
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        int best_error = 1 << 30;
        for (int k = 0; k < 8; ++k) {
            const int d = palette[k] - values[i];
            if (d * d < best_error) {
                best_error = d * d;
                best = k;
            }
        }
        fit.index[i] = best;
        fit.error += best_error;
    }
    return fit;
}

void EncodeAlphaBlock(const std::array<int, 16>& values, uint8_t* out) {
    const int low = *std::min_element(values.begin(), values.end());
    const int high = *std::max_element(values.begin(), values.end());

    // Eight-level mode needs a0 > a1; a flat block is stored in six-level mode with equal ends.
    AlphaFit best = low == high ? Fit(values, low, high, SixLevelPalette(low, high))
                                : Fit(values, high, low, EightLevelPalette(high, low));

    // Six-level mode spans only the values strictly between 0 and 255 (those two are exact).
    int inner_low = 255, inner_high = 0;
    for (int v : values) {
        if (v > 0 && v < 255) {
            inner_low = std::min(inner_low, v);
            inner_high = std::max(inner_high, v);
        }
    }
    if (inner_low > inner_high) inner_low = inner_high = 0;
    const AlphaFit six = Fit(values, inner_low, inner_high, SixLevelPalette(inner_low, inner_high));
    if (six.error < best.error) best = six;

    out[0] = static_cast<uint8_t>(best.a0);
    out[1] = static_cast<uint8_t>(best.a1);
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(best.index[i]) << (3 * i);
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

void Dxt5Put32(std::vector<uint8_t>* out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*out)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<uint8_t> EncodeDdsDxt5(const AlphaImage& image) {
    const int blocks_x = image.width / 4;
    const int blocks_y = image.height / 4;
    const uint32_t block_bytes = static_cast<uint32_t>(blocks_x * blocks_y * 16);
    std::vector<uint8_t> file(128 + block_bytes, 0);

    // DDS header: magic, then the 124-byte surface description.
    std::memcpy(file.data(), "DDS ", 4);
    Dxt5Put32(&file, 4, 124);                                // header size
    Dxt5Put32(&file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000); // caps, height, width, pixel format, linear size
    Dxt5Put32(&file, 12, static_cast<uint32_t>(image.height));
    Dxt5Put32(&file, 16, static_cast<uint32_t>(image.width));
    Dxt5Put32(&file, 20, block_bytes); // linear size of the top level
    Dxt5Put32(&file, 76, 32);          // pixel format size
    Dxt5Put32(&file, 80, 0x4);         // pixel format holds a four-character code
    std::memcpy(file.data() + 84, "DXT5", 4);
    Dxt5Put32(&file, 108, 0x1000); // a plain texture

    uint8_t* block = file.data() + 128;
    for (int by = 0; by < blocks_y; ++by) {
        for (int bx = 0; bx < blocks_x; ++bx) {
            std::array<int, 16> values{};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    values[y * 4 + x] = image.alpha[static_cast<size_t>(by * 4 + y) * image.width + bx * 4 + x];
            EncodeAlphaBlock(values, block);
            // White in RGB565 at both ends; every colour index 0.
            block[8] = block[9] = block[10] = block[11] = 0xFF;
            block[12] = block[13] = block[14] = block[15] = 0x00;
            block += 16;
        }
    }
    return file;
}
