// Pools, large blocks and the lock of the memory manager; the allocation log lives in
// Memory_Log.cpp and shares the lock and the thread state through Memory_Internal.h.
//
// Every pool page is entered in a page map keyed by 128 KiB granules of the address space:
// pages are larger than a granule, so at most two pages meet in one granule and finding the
// pool of an address costs three loads and two range tests, whatever the number of pages.
// Entries are only ever added, so the map is read without the lock.
//
// Each thread keeps a small cache of free pooled blocks per class (up to 64), refilled from and
// returned to the pools 32 blocks at a time under the lock. Most small allocations and frees
// therefore take no lock at all: with other threads alive a lock costs several times a whole
// malloc/free. The cache is bypassed while the allocation log is open, so that every block
// is logged in order, and returned to the pools when its thread ends (or on
// MemoryManager::ReleaseThreadCache). A pool's in-use count includes the blocks in caches.
#include "core/Memory_Manager.h"

#include "core/Console_Output.h"
#include "core/Memory_Internal.h"
#include "core/Static_Defaults.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Free pooled blocks are poisoned so that AddressSanitizer reports their use.
#define POOL_POISON(block, bytes) ASAN_POISON_MEMORY_REGION((block), (bytes))
#define POOL_UNPOISON(block, bytes) ASAN_UNPOISON_MEMORY_REGION((block), (bytes))
#else
#define POOL_POISON(block, bytes) ((void)(block), (void)(bytes))
#define POOL_UNPOISON(block, bytes) ((void)(block), (void)(bytes))
#endif

#if defined(RUNNER_MEMORY_POOLS_OFF)
constexpr bool kPoolsByDefault = false;
#else
constexpr bool kPoolsByDefault = true;
#endif

namespace memory_internal {
constinit std::recursive_mutex g_lock; // "MemoryManagerMutex"
constinit thread_local bool t_threadSlot = false;
} // namespace memory_internal

using namespace memory_internal;

namespace {

constinit std::atomic<bool> s_poolsEnabled{kPoolsByDefault};

// Pulls the start-up objects of Static_Defaults.cpp into every program that uses the manager.
[[gnu::used]] void (*const s_staticDefaultsAnchor)() = &StaticDefaults_Anchor;

// ---- size classes and pages ------------------------------------------------------------

constexpr int kClassCount = 6;
constexpr size_t kLargestPooled = 256;
constexpr size_t kClassBytes[kClassCount] = {8, 16, 32, 64, 128, 256};
// Page size = blocks x class + 2 x class + 4: room for the page link, the 4-byte gap and the
// alignment of the first block whatever the page's own alignment.
constexpr size_t kPageBytes[kClassCount] = {131084, 262164, 262180, 524356, 524420, 1048836};
constexpr size_t kBlocksPerPage[kClassCount] = {16383, 16383, 8191, 8191, 4095, 4095};
constexpr unsigned char kPageFill = 0x78;

static_assert([] {
    for (int i = 0; i < kClassCount; ++i)
        if (kPageBytes[i] != kBlocksPerPage[i] * kClassBytes[i] + 2 * kClassBytes[i] + 4) return false;
    return true;
}());

struct Pool {
    void* freeList; // each free block's first word links the next
    void* lastPage; // each page's first word links the previous page
    size_t inUse;
    size_t freeCount;
    size_t pages;
};
constinit Pool s_pools[kClassCount] = {};

inline int ClassIndex(size_t size) {
    // 1..8 -> 0, 9..16 -> 1, ..., 129..256 -> 5
    int width = static_cast<int>(std::bit_width(size - 1));
    return width <= 3 ? 0 : width - 3;
}

// ---- page map --------------------------------------------------------------------------

constexpr int kGranuleShift = 17; // 128 KiB, below the smallest page (131,084 bytes)
constexpr int kLeafBits = 15;
constexpr size_t kLeafEntries = size_t(1) << kLeafBits;
constexpr int kTopBits = 48 - kGranuleShift - kLeafBits; // covers the 48-bit user address space
constexpr size_t kTopEntries = size_t(1) << kTopBits;
// A leaf entry holds two page words: page start | class index (pages are 16-byte aligned).
constinit uintptr_t* s_pageMap[kTopEntries] = {};

static_assert(kPageBytes[0] > (size_t(1) << kGranuleShift), "at most two pages may meet in a granule");

// The class index of the pool page holding `address`, or -1.
inline int FindPoolClass(const void* address) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    const uintptr_t granule = a >> kGranuleShift;
    const uintptr_t top = granule >> kLeafBits;
    if (top >= kTopEntries) return -1;
    const uintptr_t* leaf = __atomic_load_n(&s_pageMap[top], __ATOMIC_ACQUIRE);
    if (leaf == nullptr) return -1;
    const uintptr_t* entry = leaf + 2 * (granule & (kLeafEntries - 1));
    for (int k = 0; k < 2; ++k) {
        const uintptr_t word = __atomic_load_n(&entry[k], __ATOMIC_ACQUIRE);
        if (word == 0) break;
        const int index = static_cast<int>(word & 15);
        if (a - (word & ~uintptr_t(15)) < kPageBytes[index]) return index;
    }
    return -1;
}

bool MapPage(uintptr_t start, int index) {
    const uintptr_t last = start + kPageBytes[index] - 1;
    if ((last >> kGranuleShift) >> kLeafBits >= kTopEntries) return false;
    for (uintptr_t granule = start >> kGranuleShift; granule <= last >> kGranuleShift; ++granule) {
        uintptr_t* leaf = s_pageMap[granule >> kLeafBits];
        if (leaf == nullptr) {
            leaf = static_cast<uintptr_t*>(std::calloc(2 * kLeafEntries, sizeof(uintptr_t)));
            if (leaf == nullptr) return false;
            __atomic_store_n(&s_pageMap[granule >> kLeafBits], leaf, __ATOMIC_RELEASE);
        }
        uintptr_t* entry = leaf + 2 * (granule & (kLeafEntries - 1));
        __atomic_store_n(entry[0] == 0 ? &entry[0] : &entry[1], start | uintptr_t(index), __ATOMIC_RELEASE);
    }
    return true;
}

inline void* LoadLink(void* block);
inline void StoreLink(void* block, void* next);

// Makes a page for the class and pushes all its blocks; false when memory runs out.
bool AddPage(int index) {
    const size_t classBytes = kClassBytes[index];
    auto* page = static_cast<unsigned char*>(::operator new(kPageBytes[index], std::nothrow));
    if (page == nullptr) return false;
    Pool& pool = s_pools[index];
    std::memset(page, kPageFill, kPageBytes[index]);
    if (!MapPage(reinterpret_cast<uintptr_t>(page), index)) {
        ::operator delete(page);
        return false;
    }
    // The page link is pointer-sized here; the first block lies at least class + 4 bytes on.
    std::memcpy(page, &pool.lastPage, sizeof(void*));
    pool.lastPage = page;
    ++pool.pages;

    const uintptr_t first =
        (reinterpret_cast<uintptr_t>(page) + classBytes + 4 + classBytes - 1) & ~uintptr_t(classBytes - 1);
    // Pushed from the last block down, so blocks are handed out in address order.
    for (size_t i = kBlocksPerPage[index]; i-- > 0;) {
        void* block = reinterpret_cast<void*>(first + i * classBytes);
        POOL_POISON(block, classBytes);
        StoreLink(block, pool.freeList);
        pool.freeList = block;
    }
    pool.freeCount += kBlocksPerPage[index];
    return true;
}

// Free-list links: the first word of a free block. Under the sanitizer free blocks are poisoned,
// so the link is unpoisoned just for the access.
inline void* LoadLink(void* block) {
    POOL_UNPOISON(block, sizeof(void*));
    void* next;
    std::memcpy(&next, block, sizeof(void*));
    POOL_POISON(block, sizeof(void*));
    return next;
}

inline void StoreLink(void* block, void* next) {
    POOL_UNPOISON(block, sizeof(void*));
    std::memcpy(block, &next, sizeof(void*));
    POOL_POISON(block, sizeof(void*));
}

// Locked pool operations.
inline void* PoolAlloc(int index) {
    Pool& pool = s_pools[index];
    if (pool.freeList == nullptr && !AddPage(index)) return nullptr;
    void* block = pool.freeList;
    pool.freeList = LoadLink(block);
    POOL_UNPOISON(block, kClassBytes[index]);
    ++pool.inUse;
    --pool.freeCount;
    return block;
}

inline void PoolFree(int index, void* block) {
    Pool& pool = s_pools[index];
    POOL_POISON(block, kClassBytes[index]);
    StoreLink(block, pool.freeList);
    pool.freeList = block;
    --pool.inUse;
    ++pool.freeCount;
}

// ---- thread caches ---------------------------------------------------------------------

constexpr uint32_t kCacheLimit = 64;
constexpr uint32_t kCacheBatch = 32;

enum CacheState : uint8_t {
    kCacheUnregistered, // the exit-time release is not registered yet
    kCacheInUse,
    kCacheReleased, // the thread is ending: blocks go straight to the pools
};

struct ThreadCache {
    void* head[kClassCount];
    uint32_t count[kClassCount];
    CacheState state;
};
constinit thread_local ThreadCache t_cache = {};

void ReleaseCache(ThreadCache& cache, int index, uint32_t keep);

// Returns the thread's cached blocks to the pools when the thread ends.
struct CacheReleaser {
    ~CacheReleaser() {
        ManagerGuard guard;
        for (int i = 0; i < kClassCount; ++i) ReleaseCache(t_cache, i, 0);
        t_cache.state = kCacheReleased;
    }
};
thread_local CacheReleaser t_cacheReleaser;

// Registers the exit-time release on first use; false once that release has run.
bool CacheUsable(ThreadCache& cache) {
    if (cache.state == kCacheUnregistered) {
        cache.state = kCacheInUse;
        [[maybe_unused]] CacheReleaser& releaser = t_cacheReleaser; // registers its destructor
    }
    return cache.state == kCacheInUse;
}

// Moves up to a batch of free blocks from the pool to the cache (making a page when the pool is
// empty); false when not even one block can be had.
bool RefillCache(ThreadCache& cache, int index) {
    ManagerGuard guard;
    Pool& pool = s_pools[index];
    uint32_t moved = 0;
    while (moved < kCacheBatch) {
        if (pool.freeList == nullptr && (moved > 0 || !AddPage(index))) break;
        void* block = pool.freeList;
        pool.freeList = LoadLink(block);
        StoreLink(block, cache.head[index]);
        cache.head[index] = block;
        ++moved;
    }
    pool.inUse += moved;
    pool.freeCount -= moved;
    cache.count[index] += moved;
    return moved > 0;
}

// Moves cached blocks back to the pool until `keep` remain. Called with the lock held.
void ReleaseCache(ThreadCache& cache, int index, uint32_t keep) {
    Pool& pool = s_pools[index];
    while (cache.count[index] > keep) {
        void* block = cache.head[index];
        cache.head[index] = LoadLink(block);
        StoreLink(block, pool.freeList);
        pool.freeList = block;
        --cache.count[index];
        --pool.inUse;
        ++pool.freeCount;
    }
}

inline void* CacheAlloc(int index) {
    ThreadCache& cache = t_cache;
    if (cache.head[index] == nullptr) {
        if (!CacheUsable(cache)) {
            ManagerGuard guard;
            return PoolAlloc(index);
        }
        if (!RefillCache(cache, index)) return nullptr;
    }
    void* block = cache.head[index];
    cache.head[index] = LoadLink(block);
    --cache.count[index];
    POOL_UNPOISON(block, kClassBytes[index]);
    return block;
}

inline void CacheFree(int index, void* block) {
    ThreadCache& cache = t_cache;
    if (cache.state != kCacheInUse && !CacheUsable(cache)) {
        ManagerGuard guard;
        PoolFree(index, block);
        return;
    }
    if (cache.count[index] >= kCacheLimit) {
        ManagerGuard guard;
        ReleaseCache(cache, index, kCacheLimit - kCacheBatch);
    }
    POOL_POISON(block, kClassBytes[index]);
    StoreLink(block, cache.head[index]);
    cache.head[index] = block;
    ++cache.count[index];
}

// ---- large blocks ----------------------------------------------------------------------

struct BlockHeader {
    uint32_t size;
    uint32_t mark1;
    uint32_t mark2;
    uint32_t unused;
};
static_assert(sizeof(BlockHeader) == 16);
constexpr uint32_t kMark1 = 0xDEADC0DE;
constexpr uint32_t kMark2 = 0xBAADB00B;

struct LargeTotals {
    size_t bytesInUse;
    size_t bytesSecond;
    size_t blocks;
    size_t bytesTotal;
};
constinit LargeTotals s_large = {};

BlockHeader* HeaderOf(const void* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(BlockHeader));
}

// Reads the 16 bytes before a block that is not pooled: they belong to a large block's header
// or, for a foreign block, to whatever precedes it, so the sanitizer must not check this read.
__attribute__((no_sanitize_address)) bool HasMarks(const void* block) {
    uint32_t words[4];
    std::memcpy(words, HeaderOf(block), sizeof(words));
    return words[1] == kMark1 && words[2] == kMark2;
}

// Blocks above this size fail as if malloc had failed (0: no ceiling); see SetLargeBlockCeiling.
std::atomic<size_t> s_largeCeiling{0};

void* LargeAlloc(size_t size) {
    const size_t ceiling = s_largeCeiling.load(std::memory_order_relaxed);
    if (ceiling != 0 && size > ceiling) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(size + sizeof(BlockHeader)));
    if (header == nullptr) return nullptr;
    *header = {static_cast<uint32_t>(size), kMark1, kMark2, 0};
    s_large.bytesInUse += size;
    s_large.bytesSecond += size;
    s_large.bytesTotal += size;
    ++s_large.blocks;
    return header + 1;
}

void LargeFree(void* block) {
    BlockHeader* header = HeaderOf(block);
    s_large.bytesInUse -= header->size;
    s_large.bytesSecond -= header->size;
    --s_large.blocks;
    header->mark1 = header->mark2 = 0; // a stale pointer no longer passes IsAllocated
    std::free(header);
}

} // namespace

// ---- public operations -----------------------------------------------------------------

void* MemoryManager::Alloc(size_t size, const char*, int, bool clear) {
    if (size - 1 >= 0xFFFFFFEFu) return nullptr; // 0 and 0xFFFFFFF0 or more
    const bool pooled = size <= kLargestPooled && s_poolsEnabled.load(std::memory_order_relaxed);
    if (pooled && !g_logActive.load(std::memory_order_relaxed)) {
        const int index = ClassIndex(size);
        void* block = CacheAlloc(index);
        if (block != nullptr && clear) std::memset(block, 0, kClassBytes[index]);
        return block;
    }
    ManagerGuard guard;
    void* block;
    size_t clearBytes = size;
    if (pooled) {
        const int index = ClassIndex(size);
        block = PoolAlloc(index);
        clearBytes = kClassBytes[index];
    } else {
        block = LargeAlloc(size);
    }
    if (block == nullptr) return nullptr;
    if (clear) std::memset(block, 0, clearBytes);
    // The record is written under the lock: the log buffer is shared by every thread.
    if (g_logActive && !g_logBusy) Log_Alloc(block, size);
    return block;
}

void MemoryManager::Free(void* block) {
    if (block == nullptr) return;
    const int index = FindPoolClass(block);
    if (index >= 0 && !g_logActive.load(std::memory_order_relaxed)) {
        CacheFree(index, block);
        return;
    }
    ManagerGuard guard;
    if (g_logActive && !g_logBusy) Log_Free(block);
    if (index >= 0) {
        PoolFree(index, block);
    } else if (HasMarks(block)) {
        LargeFree(block);
    } else {
        std::free(block);
    }
}

bool MemoryManager::PoolsEnabled() {
    return s_poolsEnabled.load(std::memory_order_relaxed);
}

void MemoryManager::SetPoolsEnabled(bool on) {
    s_poolsEnabled.store(on, std::memory_order_relaxed);
}

void MemoryManager::ReleaseThreadCache() {
    ManagerGuard guard;
    for (int i = 0; i < kClassCount; ++i) ReleaseCache(t_cache, i, 0);
}

void* MemoryManager::ReAlloc(void* block, size_t size, const char* file, int line, bool clear) {
    if (block == nullptr) return Alloc(size, file, line, clear);
    ManagerGuard guard;
    size_t oldSize;
    const int index = FindPoolClass(block);
    if (index >= 0) {
        oldSize = kClassBytes[index];
    } else if (HasMarks(block)) {
        oldSize = HeaderOf(block)->size;
    } else {
        g_DebugConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
        std::abort();
    }
    if (oldSize >= size) return block;
    void* grown = Alloc(size, file, line, true);
    if (grown == nullptr) return nullptr;
    std::memcpy(grown, block, oldSize);
    Free(block);
    return grown;
}

void MemoryManager::SetLargeBlockCeiling(size_t bytes) {
    s_largeCeiling.store(bytes, std::memory_order_relaxed);
}

bool MemoryManager::IsAllocated(const void* block) {
    if (block == nullptr) return false;
    ManagerGuard guard;
    return FindPoolClass(block) < 0 && HasMarks(block);
}

size_t MemoryManager::PooledClassSize(const void* block) {
    if (block == nullptr) return 0;
    ManagerGuard guard;
    const int index = FindPoolClass(block);
    return index < 0 ? 0 : kClassBytes[index];
}

MemoryManager::Totals MemoryManager::GetTotals() {
    ManagerGuard guard;
    Totals totals = {};
    totals.largeBytesInUse = s_large.bytesInUse;
    totals.largeBytesSecond = s_large.bytesSecond;
    totals.largeBlocks = s_large.blocks;
    totals.largeBytesTotal = s_large.bytesTotal;
    for (int i = 0; i < kClassCount; ++i) {
        totals.pooledInUse[i] = s_pools[i].inUse;
        totals.pooledFree[i] = s_pools[i].freeCount;
        totals.pages[i] = s_pools[i].pages;
    }
    return totals;
}

void MemoryManager::DumpMemory() {
    size_t inUse;
    {
        ManagerGuard guard;
        inUse = s_large.bytesInUse;
    }
    g_DebugConsole->Output("Total memory used = %d(0x%08lx) bytes\n", static_cast<int>(inUse),
                           static_cast<unsigned long>(inUse));
}

void MemoryManager::SetThreadSlot(bool marked) {
    t_threadSlot = marked;
}

bool MemoryManager::ThreadSlot() {
    return t_threadSlot;
}
