/*
 * Counts allocations in file-wide atomics that the sanitizer's hooks fill while the recording flag
 * is up. Constructing an object installs the hooks on first use, zeroes both counters and raises
 * the flag; destroying it lowers the flag. Objects share this state, so a second one alive at the
 * same time would restart the first one's counts and end its recording.
 */
#include "support/Allocation_Count.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define RUNNER_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUNNER_ALLOCATION_HOOKS 1
#endif
#endif

#if defined(RUNNER_ALLOCATION_HOOKS)
// The sanitizer runtime's own entry point (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*allocate)(const volatile void*, size_t),
                                                         void (*release)(const volatile void*));
#endif

namespace {

std::atomic<bool> s_recording{false};
std::atomic<size_t> s_largest{0};
std::atomic<size_t> s_total{0};

#if defined(RUNNER_ALLOCATION_HOOKS)
void OnAllocate(const volatile void*, size_t size) {
    if (!s_recording.load(std::memory_order_relaxed)) return;
    s_total.fetch_add(size, std::memory_order_relaxed);
    size_t seen = s_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has stored one at least as large.
    while (size > seen && !s_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}
void OnFree(const volatile void*) {}

// The hooks cannot be removed again: they are installed once and switched by the flag.
bool InstallHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    return installed;
}
#else
bool InstallHooks() {
    return false;
}
#endif

} // namespace

ScopedAllocationCount::ScopedAllocationCount() {
    InstallHooks();
    s_largest.store(0);
    s_total.store(0);
    s_recording.store(true);
}

ScopedAllocationCount::~ScopedAllocationCount() {
    s_recording.store(false);
}

bool ScopedAllocationCount::Available() {
    return InstallHooks();
}

size_t ScopedAllocationCount::Largest() const {
    return s_largest.load();
}

size_t ScopedAllocationCount::Total() const {
    return s_total.load();
}
