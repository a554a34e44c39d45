// For tests of what a caller does when an allocation fails: while a ScopedLargeBlockCeiling
// lives, the memory manager refuses every large block above its size.
#pragma once

#include "core/Memory_Manager.h"

#include <cstddef>

struct ScopedLargeBlockCeiling {
    explicit ScopedLargeBlockCeiling(size_t bytes) { MemoryManager::SetLargeBlockCeiling(bytes); }
    ~ScopedLargeBlockCeiling() { MemoryManager::SetLargeBlockCeiling(0); }
    ScopedLargeBlockCeiling(const ScopedLargeBlockCeiling&) = delete;
    ScopedLargeBlockCeiling& operator=(const ScopedLargeBlockCeiling&) = delete;
};
