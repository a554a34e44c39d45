// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_image_png && build/fuzz/fuzz/fuzz_image_png
// -max_total_time=300 Feeds arbitrary bytes to the PNG decoder (scaled decode through the shared record, header read
// and decode into a block).
#include "Fuzz_Quiet.h"

#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include <cstddef>
#include <cstdint>

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_QuietConsoles();
    // Keep each run small: an image past a million pixels is refused before decoding.
    Image_SetMaxPixels(1 << 20);
    Image_SetTextureGlobalScale(size > 0 ? 1 << (data[size - 1] & 3) : 1);
    int width = 0, height = 0;
    uint32_t* pixels = PNG_Decode(data, size, &width, &height, true);
    if (pixels != nullptr) {
        // Touch every pixel so a short buffer shows.
        volatile uint32_t sum = 0;
        for (int64_t i = 0; i < int64_t(width) * height; ++i) sum = sum + pixels[i];
    }
    PNG_Release();
    PNG_DecodeTexture(data, size, &width, &height, true);
    MEM_FREE(PNG_DecodeToBlock(data, size, &width, &height));
    return 0;
}
