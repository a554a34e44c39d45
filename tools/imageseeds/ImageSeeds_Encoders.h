// Small image encoders into memory: PNG through libpng, JPEG through libjpeg's compressor, GIF
// through giflib's encoder and BMP by hand. The decoder tests make their fixtures with them, and
// the seed program of this folder makes the fuzz targets' seed corpora.
#pragma once

// jpeglib.h uses size_t and FILE without declaring them: they come first, in a group of their own
// so that sorting the includes cannot put jpeglib.h before them.
#include <cstddef>
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace image_encoders {

using Bytes = std::vector<uint8_t>;

struct PNGImage {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    Bytes rows; // packed rows as stored in the file, top-down
    std::vector<png_color> palette;
    Bytes paletteAlpha; // tRNS entries of a palette image
};

inline void PNGWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void PNGFlush(png_structp) {}

inline Bytes EncodePNG(const PNGImage& image) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PNGWrite, PNGFlush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.bitDepth, image.colourType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) png_set_PLTE(png, info, image.palette.data(), int(image.palette.size()));
    if (!image.paletteAlpha.empty())
        png_set_tRNS(png, info, image.paletteAlpha.data(), int(image.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    const size_t stride = image.rows.size() / size_t(image.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height; ++y)
        rows.push_back(const_cast<png_bytep>(image.rows.data() + size_t(y) * stride));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// components 1 (grey), 3 (RGB) or 4 (CMYK, stored without transform); samples top-down.
inline Bytes EncodeJPEG(int width, int height, int components, const Bytes& samples, bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * size_t(width) * size_t(components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

struct GIFImage {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<GifColorType> globalColours; // a power of two entries, or empty for none
    std::vector<Bytes> extensions;           // graphic control blocks (4 bytes each) before the frame
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<GifColorType> localColours;
    Bytes indices; // width x height, top-down
};

inline int GIFWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

inline Bytes EncodeGIF(const GIFImage& image) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GIFWrite, &error);
    if (gif == nullptr) return {};
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = image.globalColours.empty()
                                 ? nullptr
                                 : GifMakeMapObject(int(image.globalColours.size()), image.globalColours.data());
    ColorMapObject* local = image.localColours.empty()
                                ? nullptr
                                : GifMakeMapObject(int(image.localColours.size()), image.localColours.data());
    bool ok = EGifPutScreenDesc(gif, image.screenWidth, image.screenHeight, 8, 0, global) != GIF_ERROR;
    for (const Bytes& block : image.extensions)
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(block.size()), block.data()) != GIF_ERROR;
    ok = ok &&
         EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlaced, local) != GIF_ERROR;
    std::vector<int> order;
    if (image.interlaced) {
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < image.height; y += steps[pass]) order.push_back(y);
    } else {
        for (int y = 0; y < image.height; ++y) order.push_back(y);
    }
    Bytes line(size_t(image.width));
    for (int y : order) {
        std::memcpy(line.data(), image.indices.data() + size_t(y) * size_t(image.width), line.size());
        ok = ok && EGifPutLine(gif, line.data(), image.width) != GIF_ERROR;
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return ok ? out : Bytes{};
}

// A BMP file: the 14-byte file header, an information header of `infoSize` bytes (the first 40
// filled in), the colour table and the rows exactly as given.
struct BMPImage {
    int width = 0;
    int height = 0; // negative: rows stored top-down
    int bits = 24;
    uint32_t compression = 0;
    uint32_t infoSize = 40;
    uint32_t coloursUsed = 0;
    Bytes table; // colour table entries, blue, green, red, reserved
    Bytes rows;  // as stored in the file (bottom-up unless height < 0, padded to 4 bytes)
    int64_t pixelOffsetAdjust = 0;
};

inline void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutU16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline Bytes EncodeBMP(const BMPImage& bmp) {
    Bytes b = {'B', 'M'};
    const uint32_t offset = uint32_t(14 + bmp.infoSize + bmp.table.size() + bmp.pixelOffsetAdjust);
    PutU32(b, uint32_t(14 + bmp.infoSize + bmp.table.size() + bmp.rows.size()));
    PutU32(b, 0);
    PutU32(b, offset);
    PutU32(b, bmp.infoSize);
    PutU32(b, uint32_t(bmp.width));
    PutU32(b, uint32_t(bmp.height));
    PutU16(b, 1);
    PutU16(b, uint16_t(bmp.bits));
    PutU32(b, bmp.compression);
    PutU32(b, uint32_t(bmp.rows.size()));
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, bmp.coloursUsed);
    PutU32(b, 0);
    b.resize(14 + bmp.infoSize, 0);
    b.insert(b.end(), bmp.table.begin(), bmp.table.end());
    b.insert(b.end(), bmp.rows.begin(), bmp.rows.end());
    return b;
}

} // namespace image_encoders
