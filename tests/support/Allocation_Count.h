// What was asked of the C allocator while a ScopedAllocationCount lives: the largest block and
// the bytes of all blocks, for tests that a reader never reserves what its input merely claims
// and that what it keeps follows what it read. Counted through the sanitizer's allocation hooks,
// so only in sanitizer builds (the test build): elsewhere Available() is false.
#pragma once

#include <cstddef>

class ScopedAllocationCount {
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();
    ScopedAllocationCount(const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;

    static bool Available();
    // The largest block allocated (by any thread) since construction.
    size_t Largest() const;
    // The bytes of every block allocated (by any thread) since construction, freed or not.
    size_t Total() const;
};
