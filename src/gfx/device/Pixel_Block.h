// Pixels on their way to the device: decoded images and the staging memory of texture locks.
// Blocks of a megabyte or more (texture pages) are mapped from the system, so that they go back
// to it when freed whatever the C library's thresholds (the program keeps freed heap memory), in
// large pages where the system offers them (a page is filled with few faults); smaller ones come
// from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace gfx {

class PixelBlock {
public:
    static constexpr size_t kMappedFrom = size_t(1) << 20;

    PixelBlock() = default;
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;
    ~PixelBlock() { Free(); }

    // A block of `bytes` in place of the one held; null when there is no memory for it.
    uint8_t* Allocate(size_t bytes) {
        Free();
        if (bytes >= kMappedFrom) {
            void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED) return nullptr;
            madvise(block, bytes, MADV_HUGEPAGE);
            m_mapped = true;
            m_bits = static_cast<uint8_t*>(block);
        } else {
            m_bits = static_cast<uint8_t*>(std::malloc(bytes));
        }
        if (m_bits != nullptr) m_bytes = bytes;
        return m_bits;
    }

    void Free() {
        if (m_mapped)
            munmap(m_bits, m_bytes);
        else
            std::free(m_bits);
        m_bits = nullptr;
        m_bytes = 0;
        m_mapped = false;
    }

    uint8_t* Bits() const { return m_bits; }

private:
    uint8_t* m_bits = nullptr;
    size_t m_bytes = 0;
    bool m_mapped = false;
};

} // namespace gfx
