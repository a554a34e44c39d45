// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_bitmap_bmp && build/fuzz/fuzz/fuzz_bitmap_bmp
// -max_total_time=300 Feeds arbitrary bytes to the BMP reader of TBitmap, then converts what it read to CBitmap32 (with
// keying and smoothing) and back.
#include "resources/Bitmap_Bitmap32.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Image_Decode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep each run small: an image past a million pixels is refused before reading.
    Image_SetMaxPixels(1 << 20);
    TBitmap bitmap;
    if (!bitmap.LoadFromStream(data, size, 0)) return 0;
    const bool keepAlpha = (data[size - 1] & 1) != 0;
    CBitmap32 pixels(&bitmap, true, true, keepAlpha);
    TBitmap* back = pixels.ToTBitmap();
    delete back;
    TBitmap copy;
    copy.Assign(&bitmap);
    return 0;
}
