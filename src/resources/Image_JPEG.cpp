// JPEG decoding through libjpeg. The library's errors come back here through our own error
// manager (longjmp to the decoder's return point) instead of its default exit; warnings are
// dropped. The source hands libjpeg the whole block once: asking for more data, or skipping
// past the end, is an error, so truncated data fail the decode.
#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Progressive data can carry very many tiny scans; each costs a pass over the image.
constexpr int kMaxScans = 1000;

struct JPEGError {
    jpeg_error_mgr manager;
    jmp_buf returnPoint;
};

[[noreturn]] void JPEG_ErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JPEGError*>(cinfo->err);
    longjmp(error->returnPoint, 1);
}

void JPEG_EmitMessage(j_common_ptr, int) {}
void JPEG_OutputMessage(j_common_ptr) {}

void JPEG_ProgressMonitor(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) JPEG_ErrorExit(cinfo);
}

void JPEG_InitSource(j_decompress_ptr) {}
void JPEG_TermSource(j_decompress_ptr) {}

// All data were supplied up front: a request for more means the data are truncated.
boolean JPEG_FillInputBuffer(j_decompress_ptr cinfo) {
    cinfo->err->msg_code = JERR_INPUT_EOF;
    JPEG_ErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
}

void JPEG_SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = cinfo->src;
    if (size_t(count) > source->bytes_in_buffer) JPEG_FillInputBuffer(cinfo);
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

// The memory source, made in the decompressor's permanent pool.
void JPEG_MemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t size) {
    auto* source = static_cast<jpeg_source_mgr*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    source->init_source = JPEG_InitSource;
    source->fill_input_buffer = JPEG_FillInputBuffer;
    source->skip_input_data = JPEG_SkipInputData;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = JPEG_TermSource;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
    cinfo->src = source;
}

// Everything the decode owns lives here, outside the frame that setjmp saves, so nothing
// depends on locals changed between setjmp and longjmp.
struct JPEGDecode {
    jpeg_decompress_struct cinfo;
    JPEGError error;
    jpeg_progress_mgr progress;
    uint32_t* pixels = nullptr;
};

void ConvertRow(const JSAMPLE* row, int components, int width, uint32_t* out) {
    switch (components) {
    case 1:
        for (int x = 0; x < width; ++x) {
            uint32_t g = row[x];
            out[x] = 0xFF000000u | g << 16 | g << 8 | g;
        }
        break;
    case 3:
        for (int x = 0; x < width; ++x, row += 3)
            out[x] = 0xFF000000u | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
        break;
    case 4:
        // Four bytes b0..b3 become alpha b3, red b0, green b1, blue b2.
        for (int x = 0; x < width; ++x, row += 4)
            out[x] = uint32_t(row[3]) << 24 | uint32_t(row[0]) << 16 | uint32_t(row[1]) << 8 | row[2];
        break;
    default:
        break; // other component counts leave the pixels 0
    }
}

bool RunDecode(JPEGDecode* d, const uint8_t* data, size_t size) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    if (setjmp(d->error.returnPoint) != 0) return false;
    jpeg_create_decompress(cinfo);
    cinfo->progress = &d->progress;
    JPEG_MemorySource(cinfo, data, size);

    int result;
    do {
        result = jpeg_read_header(cinfo, FALSE);
    } while (result == JPEG_HEADER_TABLES_ONLY);
    if (result != JPEG_HEADER_OK) return false;
    if (!Image_SizeAllowed(cinfo->image_width, cinfo->image_height)) return false;

    if (!jpeg_start_decompress(cinfo)) return false;
    const int width = int(cinfo->output_width);
    const int height = int(cinfo->output_height);
    const int components = cinfo->output_components;
    if (!Image_SizeAllowed(width, height) || components < 1) return false;

    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 JDIMENSION(width * components), 1);
    d->pixels = static_cast<uint32_t*>(MEM_ALLOC_CLEAR(size_t(width) * size_t(height) * 4));
    if (d->pixels == nullptr) return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION line = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1) return false;
        ConvertRow(row[0], components, width, d->pixels + size_t(line) * size_t(width));
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

uint32_t* JPEG_Decode(const uint8_t* data, size_t size, int* width, int* height) {
    if (width != nullptr) *width = -1;
    if (height != nullptr) *height = -1;
    if (data == nullptr || size == 0) return nullptr;

    auto* d = new JPEGDecode();
    d->cinfo.err = jpeg_std_error(&d->error.manager);
    d->error.manager.error_exit = JPEG_ErrorExit;
    d->error.manager.emit_message = JPEG_EmitMessage;
    d->error.manager.output_message = JPEG_OutputMessage;
    d->progress.progress_monitor = JPEG_ProgressMonitor;

    const bool ok = RunDecode(d, data, size);
    uint32_t* pixels = d->pixels;
    if (ok) {
        if (width != nullptr) *width = int(d->cinfo.output_width);
        if (height != nullptr) *height = int(d->cinfo.output_height);
    } else {
        MEM_FREE(pixels);
        pixels = nullptr;
    }
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    return pixels;
}
