// The queue container: head and tail indices, the dequeued value left in its slot, the move of
// the entries to the front, the block a cleared queue reuses, and copies.
#include "core/Value_TestSupport.h"
#include "ds/DS_Queue.h"

#include <gtest/gtest.h>

namespace {

void EnqueueNumbers(CDS_Queue& queue, int count) {
    for (int i = 0; i < count; ++i) queue.Enqueue(make_real(i));
}

TEST(DsQueue, SixteenEntriesFillSixteenSlotsAndCopyDequeuesThemInOrder) {
    CDS_Queue queue;
    EnqueueNumbers(queue, 16);
    EXPECT_EQ(queue.SlotCount(), 16);
    EXPECT_EQ(queue.TailIndex(), 16);
    EXPECT_EQ(queue.Head()->real, 0);
    EXPECT_EQ(queue.Tail()->real, 15);

    CDS_Queue copy;
    copy.Copy(&queue);
    EXPECT_EQ(copy.SlotCount(), 16);
    for (int i = 0; i < 16; ++i) {
        RValue* oldest = copy.Dequeue();
        ASSERT_NE(oldest, nullptr);
        EXPECT_EQ(oldest->real, i);
    }
    EXPECT_EQ(copy.Dequeue(), nullptr);
    EXPECT_EQ(queue.Size(), 16); // the source is untouched
}

// The entries move to the front once the new head is above 16 and above half the tail.
struct MoveCase {
    int entries;
    int dequeues;
    int head;
    int tail;
};

class DsQueueMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(DsQueueMove, HeadAndTailAfterDequeues) {
    const MoveCase c = GetParam();
    CDS_Queue queue;
    EnqueueNumbers(queue, c.entries);
    RValue* last = nullptr;
    for (int i = 0; i < c.dequeues; ++i) last = queue.Dequeue();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->real, c.dequeues - 1); // the slot handed back is intact after a move
    EXPECT_EQ(queue.HeadIndex(), c.head);
    EXPECT_EQ(queue.TailIndex(), c.tail);
    for (int i = c.dequeues; i < c.entries; ++i) EXPECT_EQ(queue.Dequeue()->real, i);
    EXPECT_TRUE(queue.Empty());
}

INSTANTIATE_TEST_SUITE_P(Compaction, DsQueueMove,
                         ::testing::Values(MoveCase{20, 16, 16, 20}, // a head of 16 is not above 16
                                           MoveCase{20, 17, 0, 3},   // 17 > 16 and > 10: moved
                                           MoveCase{40, 17, 17, 40}, // 17 is not above 20
                                           MoveCase{40, 20, 20, 40}, MoveCase{40, 21, 0, 19})); // 21 > 20: moved

TEST(DsQueue, MovedEntriesLeaveCopiesBehindAndTheLiveSlotOwnsItsArray) {
    CDS_Queue queue;
    EnqueueNumbers(queue, 19);
    RValue array = make_array();
    queue.Enqueue(array); // slot 19 owns the block
    RValue_Free(array);
    for (int i = 0; i < 17; ++i) queue.Dequeue(); // moves slots 17..19 to 0..2
    ASSERT_EQ(queue.TailIndex(), 3);
    const RValue* moved = queue.Slot(2);
    ASSERT_EQ(RValue_Kind(*moved), VALUE_ARRAY);
    EXPECT_EQ(moved->arr, queue.Slot(19)->arr); // the old slot keeps a copy
    EXPECT_EQ(moved->arr->refCount, 2);
    EXPECT_EQ(moved->arr->owner, moved);
    EXPECT_EQ(queue.Slot(0)->real, 17);
    EXPECT_EQ(queue.Slot(17)->real, 17);
}

TEST(DsQueue, DequeuedOnlyEntryStaysInItsSlot) {
    CDS_Queue queue;
    ScopedValue text(make_string("only"));
    queue.Enqueue(text.v);
    RValue* oldest = queue.Dequeue();
    ASSERT_NE(oldest, nullptr);
    EXPECT_STREQ(RValue_GetText(*oldest), "only");
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.HeadIndex(), 1);
    EXPECT_EQ(queue.TailIndex(), 1);
    EXPECT_EQ(queue.Head(), nullptr);
    EXPECT_EQ(queue.Tail(), nullptr);
    EXPECT_EQ(text.v.str->refCount, 2);
}

TEST(DsQueue, ClearKeepsTheBlockAndReleasesEverySlot) {
    CDS_Queue queue;
    ScopedValue text(make_string("x"));
    for (int i = 0; i < 32; ++i) queue.Enqueue(text.v);
    const RValue* block = queue.Block();
    queue.Clear();
    EXPECT_EQ(text.v.str->refCount, 1);
    EXPECT_EQ(queue.SlotCount(), 0);
    EXPECT_TRUE(queue.Empty());

    queue.Enqueue(make_real(7));
    EXPECT_EQ(queue.Block(), block);
    EXPECT_EQ(queue.SlotCount(), 16);
    // Slots past the entry read as never used.
    EXPECT_EQ(queue.Slot(1)->kind, VALUE_REAL);
    EXPECT_EQ(queue.Slot(1)->real, 0);
    EnqueueNumbers(queue, 31); // 32 values in all: still the same block
    EXPECT_EQ(queue.Block(), block);
    EXPECT_EQ(queue.SlotCount(), 32);
}

TEST(DsQueue, CopyReleasesTheDestinationsSurplusSlots) {
    ScopedValue text(make_string("old"));
    CDS_Queue destination;
    for (int i = 0; i < 20; ++i) destination.Enqueue(text.v);
    CDS_Queue source;
    EnqueueNumbers(source, 3);
    source.Dequeue();
    destination.Copy(&source);
    EXPECT_EQ(text.v.str->refCount, 1);
    EXPECT_EQ(destination.HeadIndex(), 1);
    EXPECT_EQ(destination.TailIndex(), 3);
    EXPECT_EQ(destination.SlotCount(), 16);
    EXPECT_EQ(destination.Slot(0)->real, 0);
    destination.Copy(nullptr);
    EXPECT_TRUE(destination.Empty());
    EXPECT_EQ(destination.SlotCount(), 0);
}

} // namespace
