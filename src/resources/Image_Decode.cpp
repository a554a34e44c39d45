/*
 * Sorts image data by its leading bytes and passes it to the matching decoder, whose result goes
 * back unchanged. Unrecognized data take the failure path here. A separate box filter shrinks
 * pixel blocks, and the PNG reader runs it on one buffer as both source and target. The scale kept
 * here sets how many times that reader halves an image.
 */
#include "resources/Image_Decode.h"

#include <cstring>

namespace {
int s_textureGlobalScale = 1;

uint32_t* Fail(int* width, int* height) {
    if (width != nullptr) *width = -1;
    if (height != nullptr) *height = -1;
    return nullptr;
}

// Exact truncated mean of four pixels, channel by channel, on whole words: the sum of the
// quarters of each channel plus the quarter of the sum of their two low bits.
inline uint32_t Average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Shifting whole words moves bits across channel borders, and the masks drop them. Channel
    // values 3, 3, 3, 2 give high 0 and low 11 >> 2 = 2, while quarters alone would give 0.
    constexpr uint32_t kHigh = 0x3F3F3F3Fu;
    constexpr uint32_t kLow = 0x03030303u;
    uint32_t high = ((a >> 2) & kHigh) + ((b >> 2) & kHigh) + ((c >> 2) & kHigh) + ((d >> 2) & kHigh);
    uint32_t low = (((a & kLow) + (b & kLow) + (c & kLow) + (d & kLow)) >> 2) & kLow;
    return high + low;
}
} // namespace

void Image_SetTextureGlobalScale(int scale) {
    // Zero and negative scales become 1, which means no halving; 4 means two halvings.
    s_textureGlobalScale = scale < 1 ? 1 : scale;
}
int Image_GetTextureGlobalScale() {
    return s_textureGlobalScale;
}

ImageKind Image_DetectKind(const uint8_t* data, size_t size) {
    if (data == nullptr) return ImageKind::Unknown;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageKind::JPEG;
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0) return ImageKind::GIF;
    if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') return ImageKind::PNG;
    return ImageKind::Unknown;
}

uint32_t* Image_Decode(const uint8_t* data, size_t size, int* width, int* height) {
    switch (Image_DetectKind(data, size)) {
    case ImageKind::JPEG:
        return JPEG_Decode(data, size, width, height);
    case ImageKind::GIF:
        return GIF_Decode(data, size, width, height);
    case ImageKind::PNG:
        return PNG_DecodeToBlock(data, size, width, height);
    case ImageKind::Unknown:
        break;
    }
    return Fail(width, height);
}

void Image_HalveBox(int dstWidth, int dstHeight, uint32_t* dst, int srcWidth, int srcHeight, const uint32_t* src) {
    if (dst == nullptr || src == nullptr) return;
    if (dstWidth < 1 || dstHeight < 1 || srcWidth < 1 || srcHeight < 1) return;
    // In place, an output pixel must never overwrite a source pixel still to be read.
    if (dst == src && (dstWidth > srcWidth || dstHeight > srcHeight)) return;
    // Steps are 16.16 fixed point, rounded down so the last position stays inside the source.
    // Width 5 to 2 steps by 2.5: output 1 averages columns 2 and 3, and column 4 is not read.
    const uint32_t xStep = uint32_t((int64_t(srcWidth) << 16) / dstWidth);
    const uint32_t yStep = uint32_t((int64_t(srcHeight) << 16) / dstHeight);
    uint32_t yFixed = 0;
    for (int j = 0; j < dstHeight; ++j, yFixed += yStep) {
        const int sy = int(yFixed >> 16);
        const int sy1 = sy + 1 < srcHeight ? sy + 1 : srcHeight - 1;
        const uint32_t* row0 = src + int64_t(sy) * srcWidth;
        const uint32_t* row1 = src + int64_t(sy1) * srcWidth;
        uint32_t* out = dst + int64_t(j) * dstWidth;
        uint32_t xFixed = 0;
        for (int i = 0; i < dstWidth; ++i, xFixed += xStep) {
            const int sx = int(xFixed >> 16);
            const int sx1 = sx + 1 < srcWidth ? sx + 1 : srcWidth - 1;
            out[i] = Average4(row0[sx], row0[sx1], row1[sx], row1[sx1]);
        }
    }
}
