// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_image_jpeg && build/fuzz/fuzz/fuzz_image_jpeg
// -max_total_time=300 Feeds arbitrary bytes to the JPEG decoder.
#include "core/Memory_Manager.h"
#include "resources/Image_Decode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep each run small: an image past a million pixels is refused before decoding.
    Image_SetMaxPixels(1 << 20);
    int width = 0, height = 0;
    uint32_t* pixels = JPEG_Decode(data, size, &width, &height);
    if (pixels != nullptr) {
        volatile uint32_t sum = 0;
        for (int64_t i = 0; i < int64_t(width) * height; ++i) sum = sum + pixels[i];
    }
    MEM_FREE(pixels);
    return 0;
}
