// Receive blocks and their shared budget: growth is charged, a block in use is never taken
// back, idle blocks yield what they hold (oldest first) when another must grow, a growth that
// cannot fit or cannot be given memory changes nothing, and every charge comes back.
#include "net/Net_Block.h"
#include "support/Memory_Ceiling.h"

#include <gtest/gtest.h>

#include <cstring>

namespace NetBlockTest {

class NetBlockBudget : public ::testing::Test {
protected:
    void SetUp() override { Net_SetPendingBudget(100); }
    void TearDown() override {
        Net_SetPendingBudget(0);
        EXPECT_EQ(Net_PendingBytes(), 0) << "every block gave its charge back";
    }
};

TEST_F(NetBlockBudget, GrowthIsChargedAndComesBackWhenTheBlockShrinksOrGoes) {
    NetBlock block;
    ASSERT_TRUE(block.Reset(16));
    EXPECT_EQ(Net_PendingBytes(), 0) << "the base size is not charged";
    std::memcpy(block.Data(), "sixteen bytes!!", 16);
    ASSERT_EQ(block.GrowTo(40), NetGrow::Grown);
    EXPECT_EQ(block.Capacity(), 40);
    EXPECT_EQ(Net_PendingBytes(), 24);
    EXPECT_EQ(std::memcmp(block.Data(), "sixteen bytes!!", 16), 0) << "growth keeps the contents";
    EXPECT_EQ(block.GrowTo(30), NetGrow::Grown) << "a smaller size changes nothing";
    EXPECT_EQ(block.Capacity(), 40);
    block.Shrink();
    EXPECT_EQ(block.Capacity(), 16);
    EXPECT_EQ(Net_PendingBytes(), 0);
    {
        NetBlock other;
        ASSERT_TRUE(other.Reset(8));
        ASSERT_EQ(other.GrowTo(58), NetGrow::Grown);
        EXPECT_EQ(Net_PendingBytes(), 50);
    }
    EXPECT_EQ(Net_PendingBytes(), 0) << "a block that goes gives its charge back";
}

TEST_F(NetBlockBudget, IdleBlocksYieldOldestFirstAndBlocksInUseNever) {
    NetBlock older, newer, busy, growing;
    for (NetBlock* block : {&older, &newer, &busy, &growing}) ASSERT_TRUE(block->Reset(10));
    ASSERT_EQ(older.GrowTo(40), NetGrow::Grown); // 30
    ASSERT_EQ(newer.GrowTo(40), NetGrow::Grown); // 30
    ASSERT_EQ(busy.GrowTo(40), NetGrow::Grown);  // 30
    older.SetIdle(true);
    newer.SetIdle(true);
    EXPECT_EQ(Net_PendingBytes(), 90);

    // 30 more do not fit: the older idle block yields, and only it.
    ASSERT_EQ(growing.GrowTo(40), NetGrow::Grown);
    EXPECT_EQ(older.Capacity(), 10);
    EXPECT_EQ(newer.Capacity(), 40);
    EXPECT_EQ(busy.Capacity(), 40);
    EXPECT_EQ(Net_PendingBytes(), 90);

    // 50 more need the newer idle block too, and then still do not fit: the busy one is not
    // touched, the growth is refused, and the block that asked is as it was.
    ASSERT_EQ(growing.GrowTo(90), NetGrow::OverBudget);
    EXPECT_EQ(newer.Capacity(), 10) << "it yielded before the growth was found too big";
    EXPECT_EQ(busy.Capacity(), 40);
    EXPECT_EQ(growing.Capacity(), 40);
    EXPECT_EQ(Net_PendingBytes(), 60);

    // A block used again is no longer idle: it keeps what it holds.
    busy.SetIdle(true);
    busy.SetIdle(false);
    ASSERT_EQ(growing.GrowTo(90), NetGrow::OverBudget);
    EXPECT_EQ(busy.Capacity(), 40);
    // While idle, it yields.
    busy.SetIdle(true);
    ASSERT_EQ(growing.GrowTo(90), NetGrow::Grown);
    EXPECT_EQ(busy.Capacity(), 10);
    EXPECT_EQ(Net_PendingBytes(), 80);
}

TEST_F(NetBlockBudget, AGrowthWithoutMemoryChangesNothing) {
    Net_SetPendingBudget(1 << 20);
    NetBlock block;
    ASSERT_TRUE(block.Reset(1024));
    std::memset(block.Data(), 0x3C, 1024);
    {
        const ScopedLargeBlockCeiling ceiling(4096);
        EXPECT_EQ(block.GrowTo(8192), NetGrow::NoMemory);
    }
    EXPECT_EQ(block.Capacity(), 1024);
    EXPECT_EQ(block.Data()[1023], 0x3C);
    EXPECT_EQ(Net_PendingBytes(), 0);
    EXPECT_EQ(block.GrowTo(8192), NetGrow::Grown);
    EXPECT_EQ(Net_PendingBytes(), 8192 - 1024);
}

} // namespace NetBlockTest
