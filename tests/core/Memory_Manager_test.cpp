/*
 * Tests an allocator that serves requests up to 256 bytes from pools of six block sizes and gives
 * larger ones a block of their own with a marked header. Most tests compare two snapshots from
 * GetTotals, so what matters is the change and not the absolute count. Each thread keeps a cache
 * of pooled blocks that still count as in use, so tests that need exact pool counts call
 * ReleaseThreadCache before a snapshot. The pool switch, the large block ceiling and the thread
 * mark outlast a test, so each test that changes one puts it back.
 */
#include "core/Memory_Manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The pools are off by default in the sanitizer build; the tests of the pools turn them on for
// their own length.
struct PoolsOn {
    // Initialized before the constructor's body runs, so it holds the setting from before the
    // pools were turned on.
    bool saved = MemoryManager::PoolsEnabled();
    PoolsOn() { MemoryManager::SetPoolsEnabled(true); }
    ~PoolsOn() { MemoryManager::SetPoolsEnabled(saved); }
};

// Turns a class size into its index in the arrays of Totals by counting doublings from 8: 8 gives
// 0, 64 gives 3 and 256 gives 5.
int ClassIndexOf(size_t classBytes) {
    int index = 0;
    for (size_t bytes = 8; bytes < classBytes; bytes *= 2) ++index;
    return index;
}

} // namespace

TEST(MemoryManager, ZeroSizeGivesNull) {
    EXPECT_EQ(MEM_ALLOC(0), nullptr);
    EXPECT_EQ(MEM_ALLOC_CLEAR(0), nullptr);
}

TEST(MemoryManager, OversizedRequestGivesNull) {
    EXPECT_EQ(MEM_ALLOC(0xFFFFFFF0u), nullptr);
    // Adding even a small header to SIZE_MAX would wrap around to a tiny size, so such a request
    // must be refused and not merely rounded up.
    EXPECT_EQ(MEM_ALLOC(SIZE_MAX), nullptr);
}

// A free of null touches no block and no count, in the pools and among the large blocks.
TEST(MemoryManager, FreeOfNullIsIgnored) {
    PoolsOn pools;
    void* pooled = MEM_ALLOC(16);
    void* large = MEM_ALLOC(4096);
    // Blocks in the thread's cache count as in use. Emptying it before both snapshots leaves the
    // frees of null as the only thing that could make them differ.
    MemoryManager::ReleaseThreadCache();
    const MemoryManager::Totals before = MemoryManager::GetTotals();
    MemoryManager::Free(nullptr);
    MEM_FREE(nullptr);
    MemoryManager::ReleaseThreadCache();
    const MemoryManager::Totals after = MemoryManager::GetTotals();
    EXPECT_EQ(after.largeBlocks, before.largeBlocks);
    EXPECT_EQ(after.largeBytesInUse, before.largeBytesInUse);
    EXPECT_EQ(after.largeBytesTotal, before.largeBytesTotal);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(after.pooledInUse[i], before.pooledInUse[i]) << "class " << i;
        EXPECT_EQ(after.pooledFree[i], before.pooledFree[i]) << "class " << i;
    }
    EXPECT_TRUE(MemoryManager::IsAllocated(large));
    EXPECT_EQ(MemoryManager::PooledClassSize(pooled), 16u);
    MEM_FREE(pooled);
    MEM_FREE(large);
}

// Request size -> class (0 = large block).
struct SizeCase {
    size_t request;
    size_t classBytes;
};

class MemoryManagerSizeClass : public testing::TestWithParam<SizeCase> {};

TEST_P(MemoryManagerSizeClass, RequestTakesSmallestClassThatFits) {
    PoolsOn pools;
    const SizeCase c = GetParam();
    void* block = MEM_ALLOC(c.request);
    ASSERT_NE(block, nullptr);
    // For a large block the expected class is 0, which is also what PooledClassSize returns for a
    // block outside the pools.
    EXPECT_EQ(MemoryManager::PooledClassSize(block), c.classBytes);
    if (c.classBytes != 0) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.classBytes, 0u) << "blocks are aligned to their class";
        EXPECT_FALSE(MemoryManager::IsAllocated(block)) << "pooled blocks carry no header";
    } else {
        EXPECT_TRUE(MemoryManager::IsAllocated(block));
    }
    std::memset(block, 0x5A, c.request); // the whole request is usable
    MEM_FREE(block);
}

// Tests both sides of each class limit: 8 still fits the 8-byte class and 9 moves to 16; 256 is
// the last pooled size and 257 the first that gets a block of its own.
INSTANTIATE_TEST_SUITE_P(Boundaries, MemoryManagerSizeClass,
                         testing::Values(SizeCase{1, 8}, SizeCase{7, 8}, SizeCase{8, 8}, SizeCase{9, 16},
                                         SizeCase{16, 16}, SizeCase{17, 32}, SizeCase{32, 32}, SizeCase{33, 64},
                                         SizeCase{64, 64}, SizeCase{65, 128}, SizeCase{128, 128}, SizeCase{129, 256},
                                         SizeCase{256, 256}, SizeCase{257, 0}, SizeCase{4096, 0},
                                         SizeCase{1 << 20, 0}));

TEST(MemoryManager, ClearZeroesTheWholeClass) {
    PoolsOn pools;
    // Dirty a block, free it, and get it back cleared.
    auto* dirty = static_cast<unsigned char*>(MEM_ALLOC(100));
    // A request of 100 takes a 128-byte block, so writing all 128 bytes stays inside it. The 28
    // bytes past the request must come back cleared as well.
    std::memset(dirty, 0xEE, 128);
    MEM_FREE(dirty);
    auto* block = static_cast<unsigned char*>(MEM_ALLOC_CLEAR(100));
    for (int i = 0; i < 128; ++i) ASSERT_EQ(block[i], 0) << i;
    MEM_FREE(block);

    auto* large = static_cast<unsigned char*>(MEM_ALLOC_CLEAR(5000));
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(large[i], 0) << i;
    MEM_FREE(large);
}

// Page layout per class: blocks per page, and a fresh page is filled with 'x'.
struct PageCase {
    size_t classBytes;
    size_t blocksPerPage;
};

class MemoryManagerPage : public testing::TestWithParam<PageCase> {};

TEST_P(MemoryManagerPage, NewPageHoldsTheTableCountOfBlocks) {
    PoolsOn pools;
    const PageCase c = GetParam();
    const int index = ClassIndexOf(c.classBytes);
    std::vector<void*> blocks;
    // Drain the class until a page is made, then the rest of the page's blocks are free.
    MemoryManager::ReleaseThreadCache();
    // With the cache empty, the free count covers all the free blocks of this class, which bounds
    // the loop below.
    const size_t pagesBefore = MemoryManager::GetTotals().pages[index];
    const size_t freeBefore = MemoryManager::GetTotals().pooledFree[index];
    void* fresh = nullptr;
    // A page is added only when the pool has no free block left, so this happens at the latest on
    // allocation freeBefore + 1. The block returned at that moment comes from the new page.
    while (fresh == nullptr) {
        void* block = MEM_ALLOC(c.classBytes);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
        if (MemoryManager::GetTotals().pages[index] != pagesBefore) fresh = block;
        ASSERT_LE(blocks.size(), freeBefore + 1);
    }
    MemoryManager::ReleaseThreadCache(); // the rest of the refill batch goes back to the pool
    const MemoryManager::Totals totals = MemoryManager::GetTotals();
    EXPECT_EQ(totals.pages[index], pagesBefore + 1);
    // The older free blocks are all held by this test, so the free ones are the new page's without
    // the block in fresh. For the 256-byte class that is 4095 - 1 = 4094.
    EXPECT_EQ(totals.pooledFree[index], c.blocksPerPage - 1);
    // Past the free-list link the fresh block still holds the page fill.
    const auto* bytes = static_cast<const unsigned char*>(fresh);
    // The link overwrote the first pointer's worth of bytes. With 8-byte pointers the 8-byte class
    // has nothing left to compare, and the loop does not run.
    for (size_t i = sizeof(void*); i < c.classBytes; ++i) ASSERT_EQ(bytes[i], 0x78) << i;
    for (void* block : blocks) MEM_FREE(block);
    MemoryManager::ReleaseThreadCache();
    EXPECT_EQ(MemoryManager::GetTotals().pooledFree[index], totals.pooledFree[index] + blocks.size());
}

// Each count is one below a power of two: 16383 blocks of 8 bytes take 131064 bytes, 8 short of
// 128 KB.
INSTANTIATE_TEST_SUITE_P(Table, MemoryManagerPage,
                         testing::Values(PageCase{8, 16383}, PageCase{16, 16383}, PageCase{32, 8191},
                                         PageCase{64, 8191}, PageCase{128, 4095}, PageCase{256, 4095}));

TEST(MemoryManager, LargeBlockTotals) {
    const MemoryManager::Totals before = MemoryManager::GetTotals();
    void* block = MEM_ALLOC(1000);
    MemoryManager::Totals during = MemoryManager::GetTotals();
    // The totals grow by the requested 1000 bytes, so the header is not counted.
    EXPECT_EQ(during.largeBytesInUse, before.largeBytesInUse + 1000);
    EXPECT_EQ(during.largeBytesSecond, before.largeBytesSecond + 1000);
    EXPECT_EQ(during.largeBlocks, before.largeBlocks + 1);
    EXPECT_EQ(during.largeBytesTotal, before.largeBytesTotal + 1000);
    MEM_FREE(block);
    const MemoryManager::Totals after = MemoryManager::GetTotals();
    EXPECT_EQ(after.largeBytesInUse, before.largeBytesInUse);
    EXPECT_EQ(after.largeBlocks, before.largeBlocks);
    EXPECT_EQ(after.largeBytesTotal, before.largeBytesTotal + 1000) << "cumulative";
}

TEST(MemoryManager, ReAllocKeepsContentsAndZeroFillsGrowth) {
    // 300 is above the largest class, so this covers large blocks whether the pools are on or off.
    auto* block = static_cast<unsigned char*>(MEM_ALLOC(300));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 300);
    auto* grown = static_cast<unsigned char*>(MEM_REALLOC(block, 600));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(grown[i], 0xAB) << i;
    for (int i = 300; i < 600; ++i) ASSERT_EQ(grown[i], 0) << i;
    // A smaller request returns the same pointer, so callers cannot count on it to give memory
    // back.
    EXPECT_EQ(MEM_REALLOC(grown, 10), grown) << "a block never shrinks";
    MEM_FREE(grown);
}

TEST(MemoryManager, ALargeBlockCeilingFailsBiggerBlocksAndLeavesAGrownBlockAsItWas) {
    MemoryManager::SetLargeBlockCeiling(4096);
    void* small = MEM_ALLOC(4096);
    EXPECT_NE(small, nullptr) << "a block of the ceiling's size is made";
    EXPECT_EQ(MEM_ALLOC(4097), nullptr);
    EXPECT_EQ(MEM_ALLOC_CLEAR(1 << 20), nullptr);
    ASSERT_NE(small, nullptr);
    std::memset(small, 0x5A, 4096);
    // On failure the caller still owns the old block, so the result must not overwrite the only
    // pointer to it before it is checked.
    EXPECT_EQ(MEM_REALLOC(small, 8192), nullptr) << "growing past the ceiling fails";
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(small)[i], 0x5A) << "the old block is untouched, at " << i;
    // 0 means no ceiling. It must be lifted here, or later tests in this process could not make
    // blocks over 4096 bytes.
    MemoryManager::SetLargeBlockCeiling(0);
    void* grown = MEM_REALLOC(small, 8192);
    EXPECT_NE(grown, nullptr) << "lifting the ceiling lets it grow";
    // If the growth worked, the old pointer is no longer valid and only the new one may be freed;
    // if it failed, the old block is still owned.
    MEM_FREE(grown != nullptr ? grown : small);
}

TEST(MemoryManager, ReAllocWithinTheClassKeepsTheBlock) {
    PoolsOn pools;
    auto* block = static_cast<unsigned char*>(MEM_ALLOC(20)); // a 32-byte block
    // Fills the whole 32-byte block and not just the 20 bytes asked for, because growing copies by
    // class size.
    std::memset(block, 0xC3, 32);
    EXPECT_EQ(MEM_REALLOC(block, 30), block);
    EXPECT_EQ(MEM_REALLOC(block, 32), block);
    EXPECT_EQ(MEM_REALLOC(block, 0), block) << "a request of 0 keeps the block";

    // 40 bytes need the 64-byte class, so the block moves: the old 32 bytes are copied and bytes
    // 32 to 63 are zeroed, beyond the 40 requested.
    auto* grown = static_cast<unsigned char*>(MEM_REALLOC(block, 40));
    ASSERT_NE(grown, block);
    EXPECT_EQ(MemoryManager::PooledClassSize(grown), 64u);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(grown[i], 0xC3) << i;
    for (int i = 32; i < 64; ++i) ASSERT_EQ(grown[i], 0) << i;
    MEM_FREE(grown);
}

TEST(MemoryManager, ReAllocOfNullAllocates) {
    PoolsOn pools;
    EXPECT_EQ(MEM_REALLOC(nullptr, 0), nullptr);
    // 24 bytes take a 32-byte block. With the last argument true, all 32 bytes must be zero.
    auto* block = static_cast<unsigned char*>(MemoryManager::ReAlloc(nullptr, 24, __FILE__, __LINE__, true));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(block[i], 0) << i;
    MEM_FREE(block);
}

TEST(MemoryManager, ReAllocFromPoolToLargeBlock) {
    PoolsOn pools;
    auto* block = static_cast<unsigned char*>(MEM_ALLOC(200));
    // 200 bytes take a 256-byte block, so all 256 values may be written and must survive the move.
    // Zero filling starts at 256, not at 200.
    for (int i = 0; i < 256; ++i) block[i] = static_cast<unsigned char>(i);
    auto* grown = static_cast<unsigned char*>(MEM_REALLOC(block, 1000));
    EXPECT_TRUE(MemoryManager::IsAllocated(grown));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(grown[i], i) << i;
    for (int i = 256; i < 1000; ++i) ASSERT_EQ(grown[i], 0) << i;
    MEM_FREE(grown);
}

TEST(MemoryManagerDeathTest, ReAllocOfForeignBlockAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pointer passed is 32 bytes into the array, so the look for a header in front of it reads
    // zeros that belong to the array.
    alignas(16) unsigned char foreign[64] = {};
    // EXPECT_DEATH matches only standard error, so the child first sends standard output there.
    // The message is a regular expression, hence the escaped question mark.
    EXPECT_DEATH(
        {
            dup2(2, 1); // the debug console writes on standard output
            MemoryManager::ReAlloc(foreign + 32, 100, __FILE__, __LINE__);
        },
        "Why are we reallocing a block that we didn't alloc\\?!");
}

TEST(MemoryManager, SetLengthGrowsThroughThePointer) {
    int* values = nullptr;
    // The pointer is passed by reference and updated in place. Lengths are in bytes, not elements,
    // and a null pointer means a first allocation.
    MemoryManager::SetLength(values, 4 * sizeof(int), __FILE__, __LINE__);
    ASSERT_NE(values, nullptr);
    for (int i = 0; i < 4; ++i) values[i] = i + 1;
    MemoryManager::SetLength(values, 400 * sizeof(int), __FILE__, __LINE__);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], i + 1);
    for (int i = 4; i < 400; ++i) ASSERT_EQ(values[i], 0) << i;
    int* kept = values;
    // 8 bytes are fewer than the 1600 already there, so neither the block nor the pointer changes.
    MemoryManager::SetLength(values, 8, __FILE__, __LINE__);
    EXPECT_EQ(values, kept);
    MEM_FREE(values);
}

TEST(MemoryManager, IsAllocatedCases) {
    EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));

    void* large = MEM_ALLOC(257);
    EXPECT_TRUE(MemoryManager::IsAllocated(large));
    EXPECT_FALSE(MemoryManager::IsAllocated(static_cast<char*>(large) + 64)) << "inside a large block";
    MEM_FREE(large);

    {
        PoolsOn pools;
        void* pooled = MEM_ALLOC(16);
        EXPECT_FALSE(MemoryManager::IsAllocated(pooled));
        MEM_FREE(pooled);
    }

    alignas(16) uint32_t plain[8] = {};
    // The pointer is 16 bytes into the array, so the words in front of it, where a header would
    // be, can be read and hold no marks.
    EXPECT_FALSE(MemoryManager::IsAllocated(plain + 4)) << "memory without the marks";
    // The check is by the marks alone: a copy of a header counts.
    alignas(16) uint32_t forged[8] = {16, 0xDEADC0DE, 0xBAADB00B, 0};
    EXPECT_TRUE(MemoryManager::IsAllocated(forged + 4));

    static const char kImageText[] = "a name inside the game file image";
    // The offset of 16 keeps the look at the preceding header inside the text.
    EXPECT_FALSE(MemoryManager::IsAllocated(kImageText + 16));
}

TEST(MemoryManager, ContextLabelsOnlyOnTheMarkedThread) {
    ASSERT_FALSE(MemoryManager::ThreadSlot()) << "threads start unmarked";
    EXPECT_EQ(MemoryManager::PushContext("unmarked"), 0);
    MemoryManager::PopContext();

    MemoryManager::SetThreadSlot(true);
    EXPECT_EQ(MemoryManager::PushContext("one"), 1);
    EXPECT_EQ(MemoryManager::PushContext("two"), 2);
    // Starts at -1, so the 0 expected below can only have come from the other thread.
    int depthOnOtherThread = -1;
    std::thread([&] { depthOnOtherThread = MemoryManager::PushContext("other"); }).join();
    EXPECT_EQ(depthOnOtherThread, 0);
    MemoryManager::PopContext();
    MemoryManager::PopContext();
    MemoryManager::PopContext(); // below 0 is ignored
    // If the extra pop had taken the depth to -1, this push would return 0 instead of 1.
    EXPECT_EQ(MemoryManager::PushContext("again"), 1);
    MemoryManager::PopContext();
    MemoryManager::SetThreadSlot(false);
}

TEST(MemoryManager, ManyThreadsAllocateAndFreeUnderTheLock) {
    PoolsOn pools;
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr int kLive = 64;
    std::atomic<int> corrupted{0};
    // This thread allocates no pooled blocks until the second snapshot, so whatever its cache
    // holds counts the same in both.
    const MemoryManager::Totals before = MemoryManager::GetTotals();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &corrupted] {
            unsigned char* blocks[kLive];
            size_t sizes[kLive];
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kLive; ++i) {
                    // Sizes run from 1 to 400, so the threads mix all the pool classes with large
                    // blocks.
                    sizes[i] = 1 + size_t((round * 37 + i * 11 + t * 5) % 400); // pooled and large
                    blocks[i] = static_cast<unsigned char*>(MEM_ALLOC(sizes[i]));
                    // The fill value names the thread and the block: thread 2 and block 5 give 37.
                    // The largest is 3 * 16 + 15 = 63, so it fits a byte, and two threads never
                    // use the same value.
                    std::memset(blocks[i], t * 16 + (i & 15), sizes[i]);
                }
                for (int i = 0; i < kLive; ++i) {
                    for (size_t b = 0; b < sizes[i]; ++b) {
                        if (blocks[i][b] != t * 16 + (i & 15)) {
                            // Counts a damaged block once and leaves the check to the main thread
                            // after the join.
                            ++corrupted;
                            break;
                        }
                    }
                    MEM_FREE(blocks[i]);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join(); // their caches go back to the pools
    EXPECT_EQ(corrupted.load(), 0);
    const MemoryManager::Totals after = MemoryManager::GetTotals();
    EXPECT_EQ(after.largeBlocks, before.largeBlocks);
    EXPECT_EQ(after.largeBytesInUse, before.largeBytesInUse);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(after.pooledInUse[i], before.pooledInUse[i]) << i;
}

TEST(MemoryManager, ThreadCacheIsBoundedAndReleased) {
    PoolsOn pools;
    MemoryManager::ReleaseThreadCache();
    // Index 2 is the 32-byte class.
    const size_t inUseBefore = MemoryManager::GetTotals().pooledInUse[2];
    std::vector<void*> blocks;
    for (int i = 0; i < 500; ++i) blocks.push_back(MEM_ALLOC(32));
    MemoryManager::ReleaseThreadCache();
    // The release returns the unused rest of the refill batches, leaving exactly the 500 blocks
    // that the test holds.
    EXPECT_EQ(MemoryManager::GetTotals().pooledInUse[2], inUseBefore + 500);
    for (void* block : blocks) MEM_FREE(block);
    // Frees past the cache limit went back to the pool; at most 64 stay with the thread.
    const size_t held = MemoryManager::GetTotals().pooledInUse[2] - inUseBefore;
    EXPECT_LE(held, 64u);
    MemoryManager::ReleaseThreadCache();
    EXPECT_EQ(MemoryManager::GetTotals().pooledInUse[2], inUseBefore);
}

TEST(MemoryManager, BlocksMayBeFreedOnAnotherThread) {
    PoolsOn pools;
    MemoryManager::ReleaseThreadCache();
    const MemoryManager::Totals before = MemoryManager::GetTotals();
    std::vector<void*> blocks;
    // Sizes 1 to 256 reach all six classes.
    for (int i = 0; i < 300; ++i) blocks.push_back(MEM_ALLOC(1 + i % 256));
    std::thread([&] {
        for (void* block : blocks) MEM_FREE(block);
    }).join(); // the freeing thread's cache goes back to the pools when it ends
    // This thread's own cache may still hold unused blocks from its refills, which would count as
    // in use.
    MemoryManager::ReleaseThreadCache();
    const MemoryManager::Totals after = MemoryManager::GetTotals();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(after.pooledInUse[i], before.pooledInUse[i]) << i;
}

namespace {
// Frees its block when its thread ends, after the thread's cache was released.
struct LateFree {
    void* block = nullptr;
    // Runs while the thread is ending. In a thread that never set a block it frees null, which is
    // ignored.
    ~LateFree() { MEM_FREE(block); }
};
// Built in each thread at its first use there. Thread-local objects are destroyed in the reverse
// order of their construction, which is what the test below relies on.
thread_local LateFree t_lateFree;
} // namespace

TEST(MemoryManager, FreeDuringThreadExitGoesBackToThePool) {
    PoolsOn pools;
    MemoryManager::ReleaseThreadCache();
    const size_t before = MemoryManager::GetTotals().pooledInUse[3];
    std::thread([] {
        LateFree& late = t_lateFree; // built first, so destroyed after the cache's release
        // The first allocation comes after the object above was built, so the thread's cache is
        // set up later and released earlier.
        late.block = MEM_ALLOC(64);
    }).join();
    // Index 3 is the 64-byte class. A block put into the already released cache would leave this
    // count one too high.
    EXPECT_EQ(MemoryManager::GetTotals().pooledInUse[3], before);
}

// With the pools off every block is a header block of its own, whatever its size; blocks made
// under either setting are freed by what they are.
TEST(MemoryManager, WithThePoolsOffSmallBlocksAreBlocksOfTheirOwn) {
    const bool saved = MemoryManager::PoolsEnabled();
    MemoryManager::SetPoolsEnabled(true);
    void* pooled = MEM_ALLOC(24);
    MemoryManager::SetPoolsEnabled(false);
    void* own = MEM_ALLOC(24);
    EXPECT_EQ(MemoryManager::PooledClassSize(own), 0u);
    EXPECT_TRUE(MemoryManager::IsAllocated(own));
    // The pooled block is still recognized with the pools off, as its class is found from the
    // block and not from the setting.
    EXPECT_EQ(MemoryManager::PooledClassSize(pooled), 32u);
    auto* grown = static_cast<unsigned char*>(MEM_REALLOC(own, 40));
    ASSERT_NE(grown, nullptr);
    MEM_FREE(grown);
    // Freed while the pools are off, yet it must go back to its pool.
    MEM_FREE(pooled);
    MemoryManager::SetPoolsEnabled(saved);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(MemoryManager, TheSanitizerBuildStartsWithThePoolsOff) {
    EXPECT_FALSE(MemoryManager::PoolsEnabled());
}

// AddressSanitizer sees the exact end of a small block.
TEST(MemoryManagerDeathTest, AnOverflowOfASmallBlockIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Byte 24 is the first past the request. In a pool it would fall inside the 32-byte block and
    // go unnoticed; with the pools off the block ends there. The volatile pointer keeps the
    // compiler from dropping the write.
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile unsigned char*>(MEM_ALLOC(24));
            block[24] = 1;
        },
        "heap-buffer-overflow");
}
#endif
