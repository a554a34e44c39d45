// GIF decoding through giflib, first frame only. The frame is read line by line, so only
// its own raster is ever held, and drawn at its place on the logical screen with its own
// colour table (the global one when it has none). The read callback serves bytes only from
// inside the data block; a short read makes giflib fail the decode.
#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include <gif_lib.h>

#include <cstring>

namespace {

constexpr int kGraphicControlCode = 0xF9;

struct GIFSource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int GIF_ReadCallback(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<GIFSource*>(gif->UserData);
    if (length <= 0) return 0;
    size_t count = source->size - source->position;
    if (size_t(length) < count) count = size_t(length);
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
    return int(count);
}

// A graphic control extension of 4 bytes whose first byte has bit 0 set names the transparent
// index in its fourth byte; the last such block before the frame counts.
bool ReadExtension(GifFileType* gif, int* transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == kGraphicControlCode && block != nullptr && block[0] == 4 && (block[1] & 1) != 0)
        *transparentIndex = block[4];
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// Reads the frame's lines (in interlaced order when it is interlaced) into the screen pixels.
bool ReadFrame(GifFileType* gif, int transparentIndex, uint32_t* pixels) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) return false;
    if (!Image_SizeAllowed(desc.Width, desc.Height)) return false;

    const int width = gif->SWidth, height = gif->SHeight;
    auto* line = static_cast<GifPixelType*>(MEM_ALLOC(size_t(desc.Width)));
    if (line == nullptr) return false;

    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    bool ok = true;
    for (int pass = 0; pass < passes && ok; ++pass) {
        const int start = desc.Interlace ? kPassStart[pass] : 0;
        const int step = desc.Interlace ? kPassStep[pass] : 1;
        for (int y = start; y < desc.Height; y += step) {
            if (DGifGetLine(gif, line, desc.Width) == GIF_ERROR) {
                ok = false;
                break;
            }
            const int screenY = desc.Top + y;
            if (screenY < 0 || screenY >= height) continue;
            uint32_t* out = pixels + size_t(screenY) * size_t(width);
            for (int x = 0; x < desc.Width; ++x) {
                const int screenX = desc.Left + x;
                if (screenX < 0 || screenX >= width) continue;
                const int index = line[x];
                if (index >= map->ColorCount) {
                    out[screenX] = 0;
                    continue;
                }
                const GifColorType& c = map->Colors[index];
                const uint32_t alpha = index == transparentIndex ? 0u : 0xFF000000u;
                out[screenX] = alpha | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        }
    }
    MEM_FREE(line);
    return ok;
}

bool DecodeFirstFrame(GifFileType* gif, uint32_t* pixels) {
    int transparentIndex = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        switch (type) {
        case EXTENSION_RECORD_TYPE:
            if (!ReadExtension(gif, &transparentIndex)) return false;
            break;
        case IMAGE_DESC_RECORD_TYPE:
            return ReadFrame(gif, transparentIndex, pixels);
        default:
            return false; // the end, or anything else, before a frame
        }
    }
}

} // namespace

uint32_t* GIF_Decode(const uint8_t* data, size_t size, int* width, int* height) {
    if (width != nullptr) *width = -1;
    if (height != nullptr) *height = -1;
    if (data == nullptr || size == 0) return nullptr;

    GIFSource source{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GIF_ReadCallback, &error);
    if (gif == nullptr) return nullptr;

    uint32_t* pixels = nullptr;
    if (Image_SizeAllowed(gif->SWidth, gif->SHeight)) {
        pixels = static_cast<uint32_t*>(MEM_ALLOC_CLEAR(size_t(gif->SWidth) * size_t(gif->SHeight) * 4));
        if (pixels != nullptr && !DecodeFirstFrame(gif, pixels)) {
            MEM_FREE(pixels);
            pixels = nullptr;
        }
    }
    const int screenWidth = gif->SWidth, screenHeight = gif->SHeight;
    DGifCloseFile(gif, &error);
    if (pixels != nullptr) {
        if (width != nullptr) *width = screenWidth;
        if (height != nullptr) *height = screenHeight;
    }
    return pixels;
}
