/*
 * Turns PNG and DDS bytes held in memory into B, G, R, A pixels, or reports only their size. PNG
 * calls meet in DecodePngRaw, which reads just the header, allocates its own block, or fills rows
 * the caller supplies; a libpng error unwinds to it by longjmp. DDS calls take the fixed header
 * through ReadDdsLayout, check that the body is long enough, then expand 4 x 4 blocks or masked
 * 32-bit pixels. The pixel limit in s_MaxPixels is shared state, and the PNG path consults it on
 * each decode through Image_SizeAllowed.
 */
#include "gfx/GR_ImageDecode.h"

#include "core/Byte_Reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

// ---- PNG ----

struct PngReader {
    const uint8_t* data;
    size_t size;
    // Never exceeds size, so the subtraction in PngRead cannot wrap around.
    size_t offset;
};

// libpng pulls its input through this callback. A request for more than is left raises a libpng
// error before anything is copied, so a cut-off file ends in the setjmp branch of DecodePngRaw.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->offset) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

// libpng requires that an error handler does not return. This one drops the message and jumps to
// the setjmp in DecodePngRaw.
void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Stays at 1 or more, because Image_SetMaxPixels swaps smaller values for the default.
int64_t s_MaxPixels = kImageDefaultMaxPixels;

// Where the rows of a decoded image go: a block of `pitch`-byte rows the caller owns, or, with
// no bits, a new block of the general heap allocated here.
struct PngTarget {
    uint8_t* bits = nullptr;
    size_t pitch = 0;
    uint32_t width = 0, height = 0; // the size the image must have when bits are given
};

// Decodes into the target or into `pixels` (allocated here with malloc, freed by the caller). No
// object with a destructor lives in this frame, because a libpng error returns here through longjmp.
bool DecodePngRaw(const uint8_t* data, size_t size, bool headerOnly, uint32_t* width, uint32_t* height,
                  uint8_t** pixels, const PngTarget& target = {}) {
    *pixels = nullptr;
    if (!GR_IsPNG(data, size)) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Volatile: both change after setjmp and are read again after a longjmp.
    png_bytep* volatile rows = nullptr;
    uint8_t* volatile block = nullptr;
    PngReader reader{data, size, 0};
    // The direct call of setjmp yields 0 and decoding goes on; each later png_error comes back
    // here with 1. The pointers are null until their malloc, and free accepts null, so this one
    // exit serves every stage. Rows supplied by the target belong to the caller and are not freed.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        free(rows);
        free(block);
        return false;
    }
    png_set_read_fn(png, &reader, PngRead);
    png_set_user_limits(png, kImageMaxSide, kImageMaxSide);
    // Ancillary chunks (texts, profiles) may not make libpng take more than this.
    png_set_chunk_malloc_max(png, png_alloc_size_t(1) << 22);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // The user limits above bound each side alone; this also applies the limit on the pixel count.
    if (!Image_SizeAllowed(*width, *height)) png_error(png, "size not allowed");
    // Deflate expands at most about 1032 times and a pixel takes at least one bit: a header
    // promising more pixels than the data could hold fails before anything is allocated.
    if (uint64_t(*width) * uint64_t(*height) > uint64_t(size) * 1032u * 8u + 4096u) png_error(png, "too large");
    // Placed after both size checks, so a header-only call refuses the same sizes as a full
    // decode.
    if (headerOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    // The row pointers below trust these numbers: a smaller target would be written past its end,
    // and a pitch under width x 4 would make rows overlap.
    if (target.bits && (*width != target.width || *height != target.height || target.pitch < size_t(*width) * 4u))
        png_error(png, "not the size of the target");
    // Whatever the file holds becomes 8-bit B, G, R, A.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only where the image has none; a transparency chunk has already
    // become real alpha through png_set_expand.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // The transformations must be requested before this call, which works out the row layout that
    // results from them.
    png_read_update_info(png, info);
    // Last guard before writing: the buffers are sized for exactly 4 bytes a pixel.
    if (png_get_rowbytes(png, info) != size_t(*width) * 4u) png_error(png, "unexpected layout");
    uint8_t* bits = target.bits;
    size_t pitch = target.pitch;
    if (!bits) {
        block = static_cast<uint8_t*>(malloc(size_t(*width) * size_t(*height) * 4u));
        bits = block;
        pitch = size_t(*width) * 4u;
    }
    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * *height));
    // Tested after both allocations, so if one failed the error branch releases the other.
    if (!bits || !rows) png_error(png, "out of memory");
    // With a pitch of 16 and a width of 3, row 2 starts at byte 32 and the last 4 bytes of each
    // row are left alone.
    for (uint32_t y = 0; y < *height; ++y) rows[y] = bits + size_t(y) * pitch;
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file damaged or cut off after its pixels fails too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // Only the row table goes. The block passes to the caller, or is null when the target supplied
    // the rows.
    free(rows);
    *pixels = block;
    return true;
}

// ---- DDS ----

constexpr size_t kDdsHeaderSize = 128; // magic and the 124-byte header
// The four letters in file order, first letter in the lowest byte: 0x44 is D and 0x31 is 1.
constexpr uint32_t kFourCCDXT1 = 0x31545844, kFourCCDXT3 = 0x33545844, kFourCCDXT5 = 0x35545844;
constexpr uint32_t kPixelFourCC = 0x4, kPixelRGB = 0x40, kPixelAlpha = 0x1;

struct DdsLayout {
    uint32_t width, height, mips, fourCC, bits, masks[4], pixelFlags;
};

// Offsets count from the start of the file, so they include the 4-byte magic, and height comes
// before width. Only the header is checked; the caller must compare the body's length with the
// layout.
bool ReadDdsLayout(const uint8_t* data, size_t size, DdsLayout* layout) {
    if (size < kDdsHeaderSize || std::memcmp(data, "DDS ", 4) != 0) return false;
    const ByteReader header(data, kDdsHeaderSize);
    uint32_t headerSize = 0, pixelFormatSize = 0;
    bool read = header.U32(4, &headerSize) && header.U32(12, &layout->height) && header.U32(16, &layout->width) &&
                header.U32(28, &layout->mips) && header.U32(76, &pixelFormatSize) &&
                header.U32(80, &layout->pixelFlags) && header.U32(84, &layout->fourCC) && header.U32(88, &layout->bits);
    // Masks lie at 92, 96, 100 and 104 in the order red, green, blue, alpha.
    for (int i = 0; i < 4; ++i) read = read && header.U32(92 + 4 * i, &layout->masks[i]);
    if (!read || headerSize != 124 || pixelFormatSize != 32) return false;
    return layout->width > 0 && layout->height > 0 && layout->width <= uint32_t(kImageMaxSide) &&
           layout->height <= uint32_t(kImageMaxSide);
}

// Scales 5 and 6 bits to the full 0..255 range, truncating: red 31 gives 255 and red 16 gives 16 *
// 255 / 31 = 131. Alpha is left to the caller.
void Colour565(uint16_t colour, uint8_t* bgr) {
    bgr[2] = uint8_t(((colour >> 11) & 31) * 255 / 31);
    bgr[1] = uint8_t(((colour >> 5) & 63) * 255 / 63);
    bgr[0] = uint8_t((colour & 31) * 255 / 31);
}

// The colour half of a block: 4 colours from two end points (3 and transparent black in DXT1's
// second mode), 2-bit indices.
void DecodeColourBlock(const uint8_t* block, bool allowThreeColour, uint8_t* out) {
    const ByteReader bytes(block, 8);
    uint16_t c0 = 0, c1 = 0;
    uint32_t indices = 0;
    bytes.U16(0, &c0);
    bytes.U16(2, &c1);
    bytes.U32(4, &indices);
    uint8_t palette[4][4] = {};
    Colour565(c0, palette[0]);
    Colour565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    // In DXT1 the order of the end points selects the mode; DXT3 and DXT5 pass false, so four
    // colours are made whatever the order. Channel values 255 and 0 give 170 and 85 between them.
    if (c0 > c1 || !allowThreeColour) {
        for (int i = 0; i < 3; ++i) {
            palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i]) / 3);
            palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i]) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
        palette[2][3] = 255;
        // palette[3] stays transparent black
    }
    // Two bits per pixel from the lowest up, row by row: pixel 5, second in the second row, uses
    // bits 10 and 11.
    for (int pixel = 0; pixel < 16; ++pixel) std::memcpy(out + pixel * 4, palette[(indices >> (2 * pixel)) & 3], 4);
}

} // namespace

int64_t Image_SetMaxPixels(int64_t maxPixels) {
    int64_t old = s_MaxPixels;
    s_MaxPixels = maxPixels < 1 ? kImageDefaultMaxPixels : maxPixels;
    return old;
}

int64_t Image_GetMaxPixels() {
    return s_MaxPixels;
}

// The sides are tested before the product. Under the default limit 16384 x 4096 is exactly
// 67108864 pixels and passes, while 16384 x 4097 does not.
bool Image_SizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kImageMaxSide && height <= kImageMaxSide &&
           width * height <= s_MaxPixels;
}

bool GR_PNG_Read(const uint8_t* data, size_t size, bool headerOnly, int32_t* width, int32_t* height, uint8_t** pixels) {
    uint32_t w = 0, h = 0;
    uint8_t* block = nullptr;
    if (!DecodePngRaw(data, size, headerOnly, &w, &h, &block)) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    // Without a place to put the pixels the image is still decoded in full, which makes the call a
    // validity test, and the block is freed here.
    if (pixels)
        *pixels = block;
    else
        free(block);
    return true;
}

// The first 8 bytes hold alpha, the last 8 colour. Colour must be decoded first, because it writes
// 255 into each alpha byte that the last loop then replaces.
void GR_DecodeDXT5Block(const uint8_t* block, uint8_t* out) {
    DecodeColourBlock(block + 8, false, out);
    uint8_t a0 = block[0], a1 = block[1];
    uint8_t alphas[8] = {a0, a1};
    // End points 200 and 60 give six steps from (6 * 200 + 60) / 7 = 180 down to 80. In the other
    // order, 50 and 100 give four steps, 60, 70, 80 and 90, and the last two entries are fixed at
    // 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) alphas[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (int i = 1; i < 5; ++i) alphas[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    uint64_t bits = 0;
    // The 3-bit indices cross byte borders (pixel 5 uses bits 15 to 17), so all 48 bits are joined
    // first, lowest byte first.
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int pixel = 0; pixel < 16; ++pixel) out[pixel * 4 + 3] = alphas[(bits >> (3 * pixel)) & 7];
}

bool GR_IsPNG(const uint8_t* data, size_t size) {
    return data && size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool GR_IsDDS(const uint8_t* data, size_t size) {
    return data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

// Fills the size, mip count and format and leaves bgra as it was. Data with a PNG signature but an
// unusable header fail at once and are not tried as DDS.
bool GR_ReadImageInfo(const uint8_t* data, size_t size, SDecodedImage* info) {
    if (GR_IsPNG(data, size)) {
        uint32_t width = 0, height = 0;
        uint8_t* pixels = nullptr;
        if (!DecodePngRaw(data, size, true, &width, &height, &pixels)) return false;
        info->width = int32_t(width);
        info->height = int32_t(height);
        info->mipLevels = 1;
        info->fileFormat = 3;
        return true;
    }
    DdsLayout layout;
    if (GR_IsDDS(data, size) && ReadDdsLayout(data, size, &layout)) {
        info->width = int32_t(layout.width);
        info->height = int32_t(layout.height);
        // A header count of 0 means that only the base image is there.
        info->mipLevels = layout.mips > 0 ? int32_t(layout.mips) : 1;
        info->fileFormat = 4;
        return true;
    }
    return false;
}

// Goes through the data twice: the header gives the size of the vector, then GR_PNG_ReadInto fills
// it. The vector lives here because a longjmp out of libpng must not skip its destructor. The
// result is moved to the caller only on success.
bool GR_DecodePNG(const uint8_t* data, size_t size, SDecodedImage* out) {
    SDecodedImage info;
    if (!GR_IsPNG(data, size) || !GR_ReadImageInfo(data, size, &info)) return false;
    std::vector<uint8_t> pixels(size_t(info.width) * size_t(info.height) * 4u);
    if (!GR_PNG_ReadInto(data, size, info.width, info.height, pixels.data(), size_t(info.width) * 4u)) return false;
    info.bgra = std::move(pixels);
    *out = std::move(info);
    return true;
}

bool GR_PNG_ReadInto(const uint8_t* data, size_t size, int32_t width, int32_t height, uint8_t* pixels, size_t pitch) {
    // Negative sizes must stop here, before the casts below turn them into huge unsigned ones.
    if (!pixels || width <= 0 || height <= 0) return false;
    uint32_t w = 0, h = 0;
    uint8_t* block = nullptr;
    return DecodePngRaw(data, size, false, &w, &h, &block, {pixels, pitch, uint32_t(width), uint32_t(height)});
}

// Decodes the base image alone, so mipLevels comes out as 1 even if the file holds more. The
// output is written only after everything has succeeded.
bool GR_DecodeDDS(const uint8_t* data, size_t size, SDecodedImage* out) {
    DdsLayout layout;
    if (!GR_IsDDS(data, size) || !ReadDdsLayout(data, size, &layout)) return false;
    const uint8_t* body = data + kDdsHeaderSize;
    size_t available = size - kDdsHeaderSize;
    uint32_t width = layout.width, height = layout.height;
    // The data must hold what the header promises before anything is allocated for it.
    size_t needed;
    if (layout.pixelFlags & kPixelFourCC) {
        size_t blockBytes = layout.fourCC == kFourCCDXT1 ? 8 : 16;
        // Partial blocks count as whole ones: a 5 x 5 DXT1 image takes 2 x 2 blocks of 8 bytes, 32
        // in all.
        needed = ((size_t(width) + 3) / 4) * ((size_t(height) + 3) / 4) * blockBytes;
    } else {
        needed = size_t(width) * size_t(height) * 4u;
    }
    if (needed > available) return false;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4u);
    if (layout.pixelFlags & kPixelFourCC) {
        size_t blockBytes;
        if (layout.fourCC == kFourCCDXT1)
            blockBytes = 8;
        else if (layout.fourCC == kFourCCDXT3 || layout.fourCC == kFourCCDXT5)
            blockBytes = 16;
        else
            return false;
        size_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
        if (blocksWide * blocksHigh * blockBytes > available) return false;
        uint8_t decoded[16 * 4];
        for (size_t by = 0; by < blocksHigh; ++by) {
            for (size_t bx = 0; bx < blocksWide; ++bx) {
                const uint8_t* block = body + (by * blocksWide + bx) * blockBytes;
                if (layout.fourCC == kFourCCDXT5) {
                    GR_DecodeDXT5Block(block, decoded);
                } else if (layout.fourCC == kFourCCDXT3) {
                    DecodeColourBlock(block + 8, false, decoded);
                    // Four bits of alpha per pixel, low half of each byte first; times 17 maps 15
                    // to 255. Pixel 5 reads the high half of byte 2.
                    for (int pixel = 0; pixel < 16; ++pixel)
                        decoded[pixel * 4 + 3] = uint8_t(((block[pixel / 2] >> (4 * (pixel & 1))) & 15) * 17);
                } else {
                    DecodeColourBlock(block, true, decoded);
                }
                for (int py = 0; py < 4; ++py) {
                    size_t y = by * 4 + size_t(py);
                    // Blocks on the right and bottom edges can reach past the image: at width 5
                    // the second block gives only its first column.
                    if (y >= height) break;
                    for (int px = 0; px < 4; ++px) {
                        size_t x = bx * 4 + size_t(px);
                        if (x >= width) break;
                        std::memcpy(&pixels[(y * width + x) * 4u], decoded + (py * 4 + px) * 4, 4);
                    }
                }
            }
        }
    } else if ((layout.pixelFlags & kPixelRGB) && layout.bits == 32) {
        if (size_t(width) * size_t(height) * 4u > available) return false;
        // Channel masks give where red, green, blue and alpha sit in each 32-bit pixel.
        auto extract = [](uint32_t pixel, uint32_t mask) -> uint8_t {
            // A channel without a mask reads as full. The return is also needed because the search
            // below for the lowest set bit would not end on zero.
            if (!mask) return 255;
            int shift = 0;
            while (!((mask >> shift) & 1)) ++shift;
            // Mask 0x00FF0000 gives shift 16 and max 255, so pixel 0x12345678 yields 0x34.
            // Narrower masks are stretched to 0..255.
            uint32_t max = mask >> shift;
            return uint8_t(((pixel & mask) >> shift) * 255u / max);
        };
        bool alpha = (layout.pixelFlags & kPixelAlpha) != 0;
        const ByteReader source(body, available);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            uint32_t pixel = 0;
            source.U32(i * 4, &pixel);
            // The masks are stored red first and the output is blue first, hence the reversed
            // indices.
            pixels[i * 4 + 0] = extract(pixel, layout.masks[2]);
            pixels[i * 4 + 1] = extract(pixel, layout.masks[1]);
            pixels[i * 4 + 2] = extract(pixel, layout.masks[0]);
            pixels[i * 4 + 3] = alpha ? extract(pixel, layout.masks[3]) : 255;
        }
    } else {
        return false;
    }
    out->width = int32_t(width);
    out->height = int32_t(height);
    out->mipLevels = 1;
    out->fileFormat = 4;
    out->bgra = std::move(pixels);
    return true;
}

// The signature alone decides; a failed decode does not fall back to the other format.
bool GR_DecodeImage(const uint8_t* data, size_t size, SDecodedImage* out) {
    if (GR_IsPNG(data, size)) return GR_DecodePNG(data, size, out);
    if (GR_IsDDS(data, size)) return GR_DecodeDDS(data, size, out);
    return false;
}
