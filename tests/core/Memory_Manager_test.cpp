#include "core/Memory_Manager.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemoryManager, ZeroSizeGivesNull) {
    EXPECT_EQ(MEM_ALLOC(0), nullptr);
}

TEST(MemoryManager, ReAllocKeepsContentsAndZeroFillsGrowth) {
    auto* block = static_cast<unsigned char*>(MEM_ALLOC(300));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 300);
    auto* grown = static_cast<unsigned char*>(MEM_REALLOC(block, 600));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(grown[i], 0xAB) << i;
    for (int i = 300; i < 600; ++i) ASSERT_EQ(grown[i], 0) << i;
    EXPECT_EQ(MEM_REALLOC(grown, 10), grown) << "a block never shrinks";
    MEM_FREE(grown);
}
