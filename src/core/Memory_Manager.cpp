#include "core/Memory_Manager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Every block carries a 16-byte header {size, 0xDEADC0DE, 0xBAADB00B, 0}.
namespace {
struct BlockHeader {
    uint32_t size;
    uint32_t mark1;
    uint32_t mark2;
    uint32_t unused;
};
constexpr uint32_t kMark1 = 0xDEADC0DE;
constexpr uint32_t kMark2 = 0xBAADB00B;

BlockHeader* HeaderOf(const void* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                          sizeof(BlockHeader));
}
} // namespace

void* MemoryManager::Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0 || size >= 0xFFFFFFF0u) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(size + sizeof(BlockHeader)));
    if (header == nullptr) return nullptr;
    *header = {static_cast<uint32_t>(size), kMark1, kMark2, 0};
    void* block = header + 1;
    if (clear) std::memset(block, 0, size);
    return block;
}

void MemoryManager::Free(void* block) {
    if (block == nullptr) return;
    std::free(HeaderOf(block));
}

void* MemoryManager::ReAlloc(void* block, size_t size, const char* file, int line, bool clear) {
    if (block == nullptr) return Alloc(size, file, line, clear);
    size_t oldSize = HeaderOf(block)->size;
    if (oldSize >= size) return block;
    void* grown = Alloc(size, file, line, true);
    if (grown == nullptr) return nullptr;
    std::memcpy(grown, block, oldSize);
    Free(block);
    return grown;
}

bool MemoryManager::IsAllocated(const void* block) {
    if (block == nullptr) return false;
    const BlockHeader* header = HeaderOf(block);
    return header->mark1 == kMark1 && header->mark2 == kMark2;
}
