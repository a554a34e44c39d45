// The largest block asked of the C allocator while a ScopedLargestBlock lives, for tests that a
// reader never reserves what its input merely claims. Counted through the sanitizer's allocation
// hooks, so only in sanitizer builds (the test build): elsewhere Available() is false.
#pragma once

#include <cstddef>

class ScopedLargestBlock {
public:
    ScopedLargestBlock();
    ~ScopedLargestBlock();
    ScopedLargestBlock(const ScopedLargestBlock&) = delete;
    ScopedLargestBlock& operator=(const ScopedLargestBlock&) = delete;

    static bool Available();
    // The size of the largest block allocated (by any thread) since construction.
    size_t Largest() const;
};
