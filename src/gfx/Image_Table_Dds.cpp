// A DXT5 block covers 4 x 4 pixels in 16 bytes: two alpha end points and sixteen 3-bit alpha
// indices, then two RGB565 colour end points and sixteen 2-bit colour indices (the colour half
// always in its four-colour mode). Alpha end points a0 > a1 give eight levels between them;
// otherwise six levels between them plus 0 and 255.
#include "gfx/Image_Table_Dds.h"

#include "core/Byte_Reader.h"

#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr uint32_t kMaxDimension = 16384;
constexpr uint32_t kPixelFormatFourCC = 0x4;

// Writes the pixels row by row as red, green, blue, alpha: out[i] is column i % 4, row i / 4.
// `block` must have 16 readable bytes.
void DecodeBlock(const uint8_t* block, uint8_t out[16][4]) {
    const ByteReader bytes(block, 16);
    const int a0 = block[0];
    const int a1 = block[1];
    int alpha[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    if (a0 > a1) {
        // End points 240 and 30 give 210, 180, 150, 120, 90 and 60 in alpha[2] to alpha[7].
        for (int i = 1; i <= 6; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        // Equal end points come here too. End points 0 and 100 give 20, 40, 60 and 80.
        for (int i = 1; i <= 4; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    uint64_t alpha_bits = 0;
    // The 48 index bits are gathered low byte first, so pixel i has the three bits from 3 * i up;
    // pixel 15 uses bits 45 to 47.
    for (int i = 0; i < 6; ++i) alpha_bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);

    int colour[4][3];
    for (int e = 0; e < 2; ++e) {
        uint16_t c = 0;
        bytes.U16(8 + uint64_t(e) * 2, &c);
        const int r = static_cast<int>((c >> 11) & 0x1F);
        const int g = static_cast<int>((c >> 5) & 0x3F);
        const int b = static_cast<int>(c & 0x1F);
        // Repeating the top bits at the bottom stretches each channel to the full 0..255: 31
        // becomes 248 | 7 = 255, where a plain shift would stop at 248.
        colour[e][0] = (r << 3) | (r >> 2);
        colour[e][1] = (g << 2) | (g >> 4);
        colour[e][2] = (b << 3) | (b >> 2);
    }
    for (int ch = 0; ch < 3; ++ch) {
        colour[2][ch] = (2 * colour[0][ch] + colour[1][ch]) / 3;
        colour[3][ch] = (colour[0][ch] + 2 * colour[1][ch]) / 3;
    }
    uint32_t colour_bits = 0;
    bytes.U32(12, &colour_bits);

    for (int i = 0; i < 16; ++i) {
        const int ci = static_cast<int>((colour_bits >> (2 * i)) & 0x3);
        out[i][0] = static_cast<uint8_t>(colour[ci][0]);
        out[i][1] = static_cast<uint8_t>(colour[ci][1]);
        out[i][2] = static_cast<uint8_t>(colour[ci][2]);
        out[i][3] = static_cast<uint8_t>(alpha[(alpha_bits >> (3 * i)) & 0x7]);
    }
}

} // namespace

bool GR_DDS_DecodeDXT5(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height,
                       std::vector<uint8_t>* rgba) {
    *width = 0;
    *height = 0;
    rgba->clear();
    // Must come before the subtraction size - kHeaderBytes further down, which would wrap for a
    // shorter input.
    if (data == nullptr || size < kHeaderBytes) return false;
    const ByteReader header(data, kHeaderBytes);
    uint32_t header_size = 0, pixel_flags = 0, h = 0, w = 0;
    if (!header.U32(4, &header_size) || !header.U32(80, &pixel_flags) || !header.U32(12, &h) || !header.U32(16, &w))
        return false;
    if (std::memcmp(data, "DDS ", 4) != 0 || header_size != 124) return false;
    if ((pixel_flags & kPixelFormatFourCC) == 0 || std::memcmp(data + 84, "DXT5", 4) != 0) return false;
    // The upper limit also bounds the products below: at most 4096 * 4096 * 16 bytes of blocks and
    // 2^30 bytes of pixels.
    if (w == 0 || h == 0 || w > kMaxDimension || h > kMaxDimension) return false;

    // Rounded up, because a partly used block is still stored whole: a width of 5 takes 2 blocks.
    const size_t blocks_x = (w + 3) / 4;
    const size_t blocks_y = (h + 3) / 4;
    if (blocks_x * blocks_y * 16 > size - kHeaderBytes) return false;

    rgba->assign(static_cast<size_t>(w) * h * 4, 0);
    const uint8_t* block = data + kHeaderBytes;
    for (size_t by = 0; by < blocks_y; ++by) {
        for (size_t bx = 0; bx < blocks_x; ++bx, block += 16) {
            uint8_t pixels[16][4];
            DecodeBlock(block, pixels);
            for (size_t i = 0; i < 16; ++i) {
                const size_t x = bx * 4 + i % 4;
                const size_t y = by * 4 + i / 4;
                // Blocks on the right and bottom edges may reach past the image; those pixels are
                // dropped.
                if (x < w && y < h) std::memcpy(rgba->data() + (y * w + x) * 4, pixels[i], 4);
            }
        }
    }
    *width = w;
    *height = h;
    return true;
}
