/*
 * Keeps one image as a bitmap header followed by its 32-bit rows, and gives each GetFrame caller a
 * TBitmap over a fresh copy of that block.
 */
#include "resources/Bitmap_Loader.h"

#include "core/Memory_Manager.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Image_Decode.h"

#include <cstring>
#include <new>

BitmapLoader::~BitmapLoader() {
    MEM_FREE(m_block);
}

TBitmap* BitmapLoader::GetFrame(int n) const {
    if (n < 0 || n >= m_frameCount || m_block == nullptr) return nullptr;
    // Each frame gets its own block, so deleting the loader or one frame leaves the other frames'
    // pixels intact.
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC(size_t(m_blockSize)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, m_block, size_t(m_blockSize));
    TBitmap* bitmap = TBitmap_New();
    if (bitmap == nullptr) {
        // Until Attach takes the copy, it must be freed here.
        MEM_FREE(copy);
        return nullptr;
    }
    bitmap->Attach(copy, m_blockSize);
    return bitmap;
}

BitmapLoader* BitmapLoader_Create(const uint32_t* pixels, int width, int height) {
    if (pixels == nullptr || !Image_SizeAllowed(width, height)) return nullptr;
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(kBitmapHeaderSize + pixelBytes));
    if (block == nullptr) return nullptr;
    // The non-throwing form returns null on failure, which lets the block be freed before leaving.
    auto* loader = new (std::nothrow) BitmapLoader();
    if (loader == nullptr) {
        MEM_FREE(block);
        return nullptr;
    }
    Bitmap_WriteHeader(block, width, height, 32);
    std::memcpy(block + kBitmapHeaderSize, pixels, pixelBytes);
    loader->m_block = block;
    loader->m_blockSize = int(kBitmapHeaderSize + pixelBytes);
    loader->m_frameCount = 1;
    return loader;
}
