// PNG decoding through libpng. Errors raised inside libpng come back here through longjmp to
// the return point set in each driver; the read callback serves bytes only from inside the
// data block and raises a libpng error at its end, so truncated data fail the decode.
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kSignatureSize = 8;
// Largest memory libpng may take for one ancillary chunk (text, profiles and the like).
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 22;

struct PNGRecord {
    bool error = false;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    int width = 0;
    int height = 0;
    png_structp read = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint8_t* pixels = nullptr;  // general heap
    png_bytep* rows = nullptr;  // general heap, one pointer per row into `pixels`
};

PNGRecord* s_record = nullptr;

void PNG_ReadCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* record = static_cast<PNGRecord*>(png_get_io_ptr(png));
    if (length > record->size - record->position) png_error(png, "read past the end of the data");
    std::memcpy(out, record->data + record->position, length);
    record->position += length;
}

[[noreturn]] void PNG_ErrorCallback(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PNG_WarningCallback(png_structp, png_const_charp) {}

void DestroyStructures(PNGRecord* record) {
    if (record->read != nullptr)
        png_destroy_read_struct(&record->read, &record->info, &record->endInfo);
    record->read = nullptr;
    record->info = nullptr;
    record->endInfo = nullptr;
}

void FreeRecord(PNGRecord* record) {
    if (record == nullptr) return;
    DestroyStructures(record);
    std::free(record->pixels);
    std::free(record->rows);
    delete record;
}

void ReportFailure(PNGRecord* record) {
    record->error = true;
    DestroyStructures(record);
    g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
}

// Checks the signature and makes the libpng structures over the data after it. False (with
// nothing made) on a bad signature or a failed creation.
bool OpenPNG(PNGRecord* record) {
    if (record->size < kSignatureSize || png_sig_cmp(record->data, 0, kSignatureSize) != 0) {
        g_DebugConsole->Output("Not a PNG\n");
        return false;
    }
    record->read = png_create_read_struct(PNG_LIBPNG_VER_STRING, record, PNG_ErrorCallback,
                                          PNG_WarningCallback);
    if (record->read == nullptr) return false;
    record->info = png_create_info_struct(record->read);
    record->endInfo = record->info != nullptr ? png_create_info_struct(record->read) : nullptr;
    if (record->info == nullptr || record->endInfo == nullptr) {
        DestroyStructures(record);
        return false;
    }
    record->position = kSignatureSize;
    png_set_read_fn(record->read, record, PNG_ReadCallback);
    png_set_sig_bytes(record->read, int(kSignatureSize));
    png_set_user_limits(record->read, kImageMaxSide, kImageMaxSide);
    png_set_chunk_malloc_max(record->read, kMaxChunkBytes);
    return true;
}

// Reads the header and asks for 8-bit blue, green, red, alpha output whatever the stored
// format: palettes, low bit depths and transparency chunks are expanded, 16-bit channels
// reduced, grey widened to RGB, and an opaque filler added where the image has no alpha.
// Must run under the caller's return point.
bool ReadHeaderAndTransform(PNGRecord* record) {
    png_structp png = record->read;
    png_infop info = record->info;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (!Image_SizeAllowed(width, height)) return false;

    png_set_expand(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                          png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    record->width = int(width);
    record->height = int(height);
    return png_get_rowbytes(png, info) == size_t(width) * 4 && png_get_channels(png, info) == 4 &&
           png_get_bit_depth(png, info) == 8;
}

bool ReadPNGHeader(PNGRecord* record) {
    if (!OpenPNG(record)) {
        ReportFailure(record);
        return false;
    }
    if (setjmp(png_jmpbuf(record->read)) != 0) {
        ReportFailure(record);
        return false;
    }
    if (!ReadHeaderAndTransform(record)) {
        ReportFailure(record);
        return false;
    }
    return true;
}

bool ReadPNG(PNGRecord* record) {
    if (!OpenPNG(record)) {
        ReportFailure(record);
        return false;
    }
    if (setjmp(png_jmpbuf(record->read)) != 0) {
        ReportFailure(record);
        return false;
    }
    if (!ReadHeaderAndTransform(record)) {
        ReportFailure(record);
        return false;
    }
    const size_t rowBytes = size_t(record->width) * 4;
    if (record->pixels == nullptr)
        record->pixels = static_cast<uint8_t*>(std::malloc(rowBytes * size_t(record->height)));
    std::free(record->rows);
    record->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(record->height)));
    if (record->pixels == nullptr || record->rows == nullptr) {
        ReportFailure(record);
        return false;
    }
    for (int i = 0; i < record->height; ++i) record->rows[i] = record->pixels + size_t(i) * rowBytes;
    png_read_image(record->read, record->rows);
    return true;
}

int ScaleFactor(bool applyScale) { return applyScale ? Image_GetTextureGlobalScale() : 1; }

} // namespace

uint32_t* PNG_Decode(const uint8_t* data, size_t size, int* width, int* height, bool applyScale) {
    int factor = ScaleFactor(applyScale);
    if (s_record == nullptr) {
        auto* record = new PNGRecord();
        record->data = data;
        record->size = data != nullptr ? size : 0;
        if (!ReadPNG(record)) {
            FreeRecord(record);
            if (width != nullptr) *width = -1;
            if (height != nullptr) *height = -1;
            return nullptr;
        }
        s_record = record;
        while (factor >= 2 && s_record->width >= 2 && s_record->height >= 2) {
            int halfWidth = s_record->width / 2;
            int halfHeight = s_record->height / 2;
            auto* pixels = reinterpret_cast<uint32_t*>(s_record->pixels);
            Image_HalveBox(halfWidth, halfHeight, pixels, s_record->width, s_record->height, pixels);
            s_record->width = halfWidth;
            s_record->height = halfHeight;
            factor /= 2;
        }
    }
    if (width != nullptr) *width = s_record->width;
    if (height != nullptr) *height = s_record->height;
    return reinterpret_cast<uint32_t*>(s_record->pixels);
}

bool PNG_DecodeTexture(const uint8_t* data, size_t size, int* width, int* height, bool applyScale) {
    int factor = ScaleFactor(applyScale);
    PNGRecord record;
    record.data = data;
    record.size = data != nullptr ? size : 0;
    bool ok = ReadPNGHeader(&record);
    DestroyStructures(&record);
    if (!ok) {
        if (width != nullptr) *width = -1;
        if (height != nullptr) *height = -1;
        return false;
    }
    // The size a scaled decode gives: the same halving steps PNG_Decode takes.
    int w = record.width, h = record.height;
    while (factor >= 2 && w >= 2 && h >= 2) {
        w /= 2;
        h /= 2;
        factor /= 2;
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return true;
}

uint32_t* PNG_DecodeToBlock(const uint8_t* data, size_t size, int* width, int* height) {
    if (width != nullptr) *width = -1;
    if (height != nullptr) *height = -1;
    auto* record = new PNGRecord();
    record->data = data;
    record->size = data != nullptr ? size : 0;
    uint32_t* block = nullptr;
    if (ReadPNG(record)) {
        const size_t bytes = size_t(record->width) * size_t(record->height) * 4;
        block = static_cast<uint32_t*>(MEM_ALLOC(bytes));
        if (block != nullptr) {
            std::memcpy(block, record->pixels, bytes);
            if (width != nullptr) *width = record->width;
            if (height != nullptr) *height = record->height;
        }
    }
    FreeRecord(record);
    return block;
}

void PNG_Release() {
    FreeRecord(s_record);
    s_record = nullptr;
}
