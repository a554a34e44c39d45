// PNG decoding for the resource loaders. The decoding itself is the graphics layer's
// (GR_PNG_Read over libpng); this file keeps the one shared decoder record that PNG_Decode
// hands its pixels out of, the texture-scale halving, and the console lines of a failure.
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_ImageDecode.h"
#include "resources/Image_Decode.h"

#include <cstdlib>
#include <cstring>

namespace {

struct PNGRecord {
    int width = 0;
    int height = 0;
    uint8_t* pixels = nullptr; // general heap
};

PNGRecord* s_record = nullptr;

// Reads the data (only its header with `pixels` null); on failure logs what the decoder's
// callers expect to see and gives false.
bool ReadPNG(const uint8_t* data, size_t size, int* width, int* height, uint8_t** pixels) {
    if (!GR_IsPNG(data, size)) g_DebugConsole->Output("Not a PNG\n");
    int32_t w = 0, h = 0;
    if (!GR_PNG_Read(data, size, pixels == nullptr, &w, &h, pixels)) {
        g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

int ScaleFactor(bool applyScale) {
    return applyScale ? Image_GetTextureGlobalScale() : 1;
}

void SetFailed(int* width, int* height) {
    if (width != nullptr) *width = -1;
    if (height != nullptr) *height = -1;
}

} // namespace

uint32_t* PNG_Decode(const uint8_t* data, size_t size, int* width, int* height, bool applyScale) {
    int factor = ScaleFactor(applyScale);
    if (s_record == nullptr) {
        auto* record = new PNGRecord();
        if (!ReadPNG(data, data != nullptr ? size : 0, &record->width, &record->height, &record->pixels)) {
            delete record;
            SetFailed(width, height);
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
    int w = 0, h = 0;
    if (!ReadPNG(data, data != nullptr ? size : 0, &w, &h, nullptr)) {
        SetFailed(width, height);
        return false;
    }
    // The size a scaled decode gives: the same halving steps PNG_Decode takes.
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
    SetFailed(width, height);
    int w = 0, h = 0;
    uint8_t* pixels = nullptr;
    if (!ReadPNG(data, data != nullptr ? size : 0, &w, &h, &pixels)) return nullptr;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    auto* block = static_cast<uint32_t*>(MEM_ALLOC(bytes));
    if (block != nullptr) {
        std::memcpy(block, pixels, bytes);
        if (width != nullptr) *width = w;
        if (height != nullptr) *height = h;
    }
    std::free(pixels);
    return block;
}

void PNG_Release() {
    if (s_record == nullptr) return;
    std::free(s_record->pixels);
    delete s_record;
    s_record = nullptr;
}
