// The small operations the vector code shares: matrices, the floor modulo, gradient colours and
// lookup pixels, and the decoding of bitmap items through the image decoders.
#include "resources/Sprite_Vector.h"

#include "core/Memory_Manager.h"
#include "gfx/Math_Matrix.h"
#include "resources/Image_Decode.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps just the upper left 2 x 2 of the rotation matrix and sets the translation to zero, so the
// result turns points about (0, 0). The sense of positive degrees is whatever GR_Matrix_RotationZ
// gives.
Vector_Matrix Vector_Matrix::RotationZ(float degrees) {
    GR_Matrix rotation;
    GR_Matrix_RotationZ(&rotation, degrees);
    return {rotation.m[0][0], rotation.m[0][1], rotation.m[1][0], rotation.m[1][1], 0.0f, 0.0f};
}

// Points are row vectors: x' = x * a + y * c + e and y' = x * b + y * d + f. The product therefore
// applies `first` and then `then`, and swapping the arguments gives a different transform.
Vector_Matrix Vector_Matrix::Multiply(const Vector_Matrix& first, const Vector_Matrix& then) {
    Vector_Matrix out;
    out.a = first.a * then.a + first.b * then.c;
    out.b = first.a * then.b + first.b * then.d;
    out.c = first.c * then.a + first.d * then.c;
    out.d = first.c * then.b + first.d * then.d;
    // The first translation passes through the second matrix before the second translation is
    // added. Moving by 5 and then scaling by 2 gives e = 10; scaling first and then moving leaves
    // e = 5.
    out.e = first.e * then.a + first.f * then.c + then.e;
    out.f = first.e * then.b + first.f * then.d + then.f;
    return out;
}

// Converting a float outside the int32_t range is undefined in C++, so such values saturate before
// the cast, and NaN gives 0.
int32_t Vector_Truncate(float value) {
    // Only NaN compares unequal to itself. It must be caught here because it would fail both range
    // tests below and reach the cast.
    if (!(value == value)) return 0;
    // The float constant rounds up to 2147483648, so this catches exactly the values from 2^31
    // upwards.
    if (value >= 2147483647.0f) return 0x7FFFFFFF;
    if (value <= -2147483648.0f) return int32_t(-2147483647 - 1);
    return int32_t(value);
}

// Finds the first stop, from the second on, whose ratio is at or above the wanted one and blends
// it with the stop before. Below the first stop the first colour holds, past the last stop the
// last one, and a fill without stops gives 0.
uint32_t Vector_GradientColour(const Vector_Fill& fill, int32_t ratio) {
    const std::vector<Vector_GradientStop>& stops = fill.stops;
    if (stops.empty()) return 0;
    ratio = std::clamp(ratio, 0, 255);
    if (ratio < stops[0].ratio) return stops[0].colour;
    // Stop 0 is known to be at or below the ratio, so the search begins at 1. With a single stop
    // the loop does not run and the next test returns its colour.
    size_t at = 1;
    while (at < stops.size() && stops[at].ratio < ratio) ++at;
    if (at >= stops.size()) return stops.back().colour;
    const Vector_GradientStop& previous = stops[at - 1];
    const Vector_GradientStop& stop = stops[at];
    // Ratios come from the data: the differences are taken in 64 bits. Both are at least 0 here,
    // since every stop before `at` lies below the ratio.
    const uint64_t span = uint64_t(int64_t(stop.ratio) - previous.ratio);
    // The weight runs from 0 to 256, where 256 gives the later stop's colour exactly. The span is
    // 0 only when the first two stops share the wanted ratio; the first one's colour is then used.
    const uint64_t t = span == 0 ? 0 : uint64_t(int64_t(ratio) - previous.ratio) * 256u / span;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint64_t p = previous.colour >> shift & 0xFFu, q = stop.colour >> shift & 0xFFu;
        // Each half is truncated on its own. From 0 to 255 at ratio 128 of 255, t is 128 * 256 /
        // 255 = 128 and the channel is 0 + 127 = 127.
        const uint64_t channel = p * (256u - t) / 256u + t * q / 256u;
        colour |= uint32_t(std::min<uint64_t>(channel, 255u)) << shift;
    }
    return colour;
}

// Samples the gradient into a lookup image: one row with a pixel for each ratio, or a 64 x 64
// disc. Another gradient kind gives no pixels and a size of 0 x 0.
std::vector<uint32_t> Vector_GradientPixels(const Vector_Fill& fill, int32_t* width, int32_t* height) {
    std::vector<uint32_t> pixels;
    *width = *height = 0;
    if (fill.gradient_kind == VECTOR_GRADIENT_LINEAR) {
        *width = 256;
        *height = 1;
        for (int32_t i = 0; i < 256; ++i) pixels.push_back(Vector_GradientColour(fill, i));
    } else if (fill.gradient_kind == VECTOR_GRADIENT_RADIAL) {
        *width = *height = 64;
        pixels.resize(64 * 64);
        for (int32_t i = 0; i < 64; ++i) {
            for (int32_t j = 0; j < 64; ++j) {
                const float dx = float(j - 31), dy = float(i - 31);
                // The distance from pixel (31, 31) is scaled so that 31 pixels away is ratio 255.
                // The corner (0, 0) is about 43.8 away and gives 360, which Vector_GradientColour
                // clamps to 255.
                const auto ratio = int32_t(std::sqrt(dx * dx + dy * dy) / 31.0f * 255.0f);
                pixels[size_t(i) * 64 + size_t(j)] = Vector_GradientColour(fill, ratio);
            }
        }
    }
    return pixels;
}

namespace {

// The values are matched against the source's format number. Several numbers share a decoder: 5
// and 8 are read as palette images, 6, 7 and 9 as raw ones.
enum BitmapFormat : int32_t {
    kJPEGWithTables = 0,
    kJPEG = 1,
    kJPEGWithAlpha = 2,
    kPNG = 3,
    kGIF = 4,
    kPalette = 5,
    kRaw = 6,
    kRawToo = 7,
    kPaletteToo = 8,
    kRawAsWell = 9,
};

// Takes ownership of a decoder's block: the pixels are copied out and the block is freed here, so
// callers must not touch it afterwards. The size must be the one the decoder reported, since that
// many pixels are read.
std::vector<uint32_t> TakeBlock(uint32_t* block, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    if (block == nullptr) return pixels;
    pixels.assign(block, block + size_t(width) * size_t(height));
    MEM_FREE(block);
    return pixels;
}

std::vector<uint32_t> DecodeJPEG(std::span<const uint8_t> data, int32_t* width, int32_t* height) {
    // The size stays -1 if the decoder does not set it. Vector_DecodeBitmap turns it into 0 x 0
    // when no pixels come back.
    int w = -1, h = -1;
    uint32_t* block = JPEG_Decode(data.data(), data.size(), &w, &h);
    *width = w;
    *height = h;
    return TakeBlock(block, w, h);
}

// The shared tables and the image are one JPEG stream: the tables' end-of-image marker and the
// image's start-of-image marker between them are dropped, when present, so that the decoder
// reads through.
std::vector<uint32_t> DecodeJPEGWithTables(std::span<const uint8_t> tables, std::span<const uint8_t> data,
                                           int32_t* width, int32_t* height) {
    if (tables.empty()) return DecodeJPEG(data, width, height);
    std::vector<uint8_t> joined(tables.begin(), tables.end());
    size_t skip = 0;
    // Both markers must be there before either is dropped. Tables FF D8 .. FF D9 and an image FF
    // D8 .. FF D9 then join into one stream with a single start and a single end.
    if (joined.size() >= 2 && joined[joined.size() - 2] == 0xFF && joined.back() == 0xD9 && data.size() >= 2 &&
        data[0] == 0xFF && data[1] == 0xD8) {
        joined.resize(joined.size() - 2);
        skip = 2;
    }
    joined.insert(joined.end(), data.begin() + ptrdiff_t(skip), data.end());
    return DecodeJPEG(joined, width, height);
}

// Inflates a zlib stream that must give exactly `expected` bytes; empty otherwise. The output
// never grows past what is expected, whatever the stream claims.
std::vector<uint8_t> InflateExactly(std::span<const uint8_t> packed, size_t expected) {
    // The spare byte exposes streams that are too long: one byte too many makes `produced` differ
    // from `expected`, and more than that fills the buffer before the stream can end.
    std::vector<uint8_t> out(expected + 1);
    z_stream stream;
    // zlib reads the allocator and input fields in inflateInit; zeroed ones select its default
    // allocator and no input yet.
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = uInt(std::min<size_t>(packed.size(), 0x7FFFFFFF));
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    // All input and output space is handed over at once, so a single call must reach the end of
    // the stream. A truncated or damaged stream gives another result and is refused below.
    const int result = inflate(&stream, Z_FINISH);
    const size_t produced = out.size() - stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != expected) return {};
    out.resize(expected);
    return out;
}

// One index byte per pixel, with rows padded to a multiple of 4 bytes; the result has no padding.
// The size is checked before any product is formed from it.
std::vector<uint32_t> DecodePalette(const Vector_BitmapSource& source) {
    const int64_t width = source.width, height = source.height;
    if (!Image_SizeAllowed(width, height)) return {};
    const int64_t stride = (width + 3) / 4 * 4;
    // The last row may lack its padding. A 5 x 3 image has a stride of 8 and needs 8 * 2 + 5 = 21
    // bytes.
    if (int64_t(source.data.size()) < stride * (height - 1) + width) return {};
    const size_t entries = source.palette.size() / 4;
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const size_t index = source.data[size_t(y * stride + x)];
            // A single index beyond the palette rejects the whole bitmap. An incomplete entry at
            // the palette's end does not count as one.
            if (index >= entries) return {};
            const uint8_t* entry = source.palette.data() + index * 4;
            // Palette entries are stored red, green, blue, alpha: the bytes 10 20 30 FF become
            // 0xFF102030.
            pixels[size_t(y * width + x)] =
                uint32_t(entry[3]) << 24 | uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | uint32_t(entry[2]);
        }
    }
    return pixels;
}

// Four bytes per pixel in the order red, green, blue, alpha, with no row padding. Too little data
// gives an empty result; extra bytes are ignored.
std::vector<uint32_t> DecodeRaw(const Vector_BitmapSource& source) {
    const int64_t width = source.width, height = source.height;
    if (!Image_SizeAllowed(width, height) || int64_t(source.data.size()) < width * height * 4) return {};
    std::vector<uint32_t> pixels(size_t(width * height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = source.data.data() + i * 4;
        pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
    return pixels;
}

} // namespace

// Decodes by format into 0xAARRGGBB pixels. The JPEG, PNG and GIF branches replace the stored size
// with the decoded one, while palette and raw images keep it. Empty pixels with a size of 0 x 0
// mean failure or an unknown format.
std::vector<uint32_t> Vector_DecodeBitmap(const Vector_BitmapSource& source, std::span<const uint8_t> jpeg_tables,
                                          int32_t* width, int32_t* height) {
    std::vector<uint32_t> pixels;
    *width = source.width;
    *height = source.height;
    switch (source.format) {
    case kJPEGWithTables:
        pixels = DecodeJPEGWithTables(jpeg_tables, source.data, width, height);
        break;
    case kJPEG:
        pixels = DecodeJPEG(source.data, width, height);
        break;
    case kJPEGWithAlpha: {
        pixels = DecodeJPEG(source.data, width, height);
        if (pixels.empty()) break;
        // The alpha plane holds one byte per decoded pixel, so its length follows the JPEG's own
        // size and not the stored width and height. `pixels` is not empty here, so an empty plane
        // can only mean failure.
        const std::vector<uint8_t> alpha = InflateExactly(source.alpha, pixels.size());
        if (alpha.empty()) {
            pixels.clear();
            break;
        }
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (pixels[i] & 0x00FFFFFFu) | uint32_t(alpha[i]) << 24;
        break;
    }
    case kPNG: {
        int w = -1, h = -1;
        uint32_t* block = PNG_DecodeToBlock(source.data.data(), source.data.size(), &w, &h);
        pixels = TakeBlock(block, w, h);
        *width = w;
        *height = h;
        break;
    }
    case kGIF: {
        int w = -1, h = -1;
        uint32_t* block = GIF_Decode(source.data.data(), source.data.size(), &w, &h);
        pixels = TakeBlock(block, w, h);
        *width = w;
        *height = h;
        break;
    }
    case kPalette:
    case kPaletteToo:
        pixels = DecodePalette(source);
        break;
    case kRaw:
    case kRawToo:
    case kRawAsWell:
        pixels = DecodeRaw(source);
        break;
    default:
        break;
    }
    if (pixels.empty()) *width = *height = 0;
    return pixels;
}
