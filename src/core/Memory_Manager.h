// The runner's memory manager: every runtime allocation goes through it with the
// caller's source file and line.
#pragma once

#include <cstddef>

class MemoryManager {
public:
    // Size 0 gives null; otherwise a block of at least `size` bytes, zero-filled when `clear`.
    static void* Alloc(size_t size, const char* file, int line, bool clear);
    // Null is ignored.
    static void Free(void* block);
    // A null block allocates; a block never shrinks; growing copies the old contents and
    // zero-fills the rest.
    static void* ReAlloc(void* block, size_t size, const char* file, int line, bool clear = false);
    // True only for a large block carrying both header marks.
    static bool IsAllocated(const void* block);

    template <typename T>
    static void SetLength(T*& pointer, size_t size, const char* file, int line) {
        pointer = static_cast<T*>(ReAlloc(pointer, size, file, line));
    }
};

#define MEM_ALLOC(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define MEM_ALLOC_CLEAR(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define MEM_REALLOC(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define MEM_FREE(block) MemoryManager::Free(block)
