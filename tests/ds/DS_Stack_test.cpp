// The stack container: growth, the popped value left in its slot, copies with spare slots and
// the slot that owns an array block.
#include "core/Value_TestSupport.h"
#include "ds/DS_Stack.h"

#include <gtest/gtest.h>

namespace {

TEST(DsStack, SeventeenPushesGrowToThirtyTwoAndPopInReverse) {
    CDS_Stack stack;
    for (int i = 0; i < 17; ++i) stack.Push(make_real(i));
    EXPECT_EQ(stack.Size(), 17);
    EXPECT_EQ(stack.Capacity(), 32);
    for (int i = 16; i >= 0; --i) {
        RValue* top = stack.Pop();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->real, i);
    }
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(stack.Top(), nullptr);
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(DsStack, PoppedValueStaysInItsSlotUntilTheNextPush) {
    CDS_Stack stack;
    ScopedValue text(make_string("kept"));
    stack.Push(text.v);
    EXPECT_EQ(text.v.str->refCount, 2);
    RValue* popped = stack.Pop();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped, stack.Slot(0));
    EXPECT_STREQ(RValue_GetText(*popped), "kept");
    EXPECT_EQ(text.v.str->refCount, 2); // still held by the spare slot

    stack.Push(make_real(5)); // overwrites the spare slot and releases the string
    EXPECT_EQ(text.v.str->refCount, 1);
    EXPECT_EQ(stack.Top()->real, 5);
}

TEST(DsStack, PushKeepsTheWholeKindWord) {
    CDS_Stack stack;
    RValue marked = make_real(3);
    marked.kind |= KIND_MARK_DS_LIST;
    stack.Push(marked);
    EXPECT_EQ(stack.Top()->kind, VALUE_REAL | KIND_MARK_DS_LIST);
}

TEST(DsStack, ClearReleasesEntriesAndSpareSlots) {
    CDS_Stack stack;
    ScopedValue text(make_string("t"));
    stack.Push(text.v);
    stack.Push(text.v);
    stack.Pop(); // the second copy is now a spare slot
    EXPECT_EQ(text.v.str->refCount, 3);
    stack.Clear();
    EXPECT_EQ(text.v.str->refCount, 1);
    EXPECT_EQ(stack.Size(), 0);
    EXPECT_EQ(stack.Capacity(), 0);
    EXPECT_EQ(stack.Slot(0), nullptr);
}

TEST(DsStack, CopyTakesEverySlotAndReleasesTheDestinationsSurplus) {
    ScopedValue text(make_string("surplus"));
    CDS_Stack destination;
    for (int i = 0; i < 20; ++i) destination.Push(text.v); // capacity 32
    EXPECT_EQ(text.v.str->refCount, 21);

    CDS_Stack source;
    source.Push(make_real(1));
    source.Push(make_real(2));
    source.Pop(); // spare slot 1 keeps the 2

    destination.Copy(&source);
    EXPECT_EQ(text.v.str->refCount, 1); // no slot of the old contents is left holding it
    EXPECT_EQ(destination.Size(), 1);
    EXPECT_EQ(destination.Capacity(), 16);
    EXPECT_EQ(destination.Slot(1)->real, 2);
    EXPECT_EQ(destination.Top()->real, 1);

    destination.Copy(nullptr);
    EXPECT_EQ(destination.Capacity(), 0);
}

TEST(DsStack, SlotKeepsOwnershipOfItsArrayWhenTheSlotsMove) {
    CDS_Stack stack;
    RValue array = make_array(); // a block without owner: the slot takes it
    stack.Push(array);
    RValue_Free(array);
    ASSERT_EQ(stack.Slot(0)->arr->owner, stack.Slot(0));
    for (int i = 0; i < 40; ++i) stack.Push(make_real(i)); // the slot array is reallocated
    EXPECT_EQ(stack.Slot(0)->arr->owner, stack.Slot(0));

    CDS_Stack copy;
    copy.Copy(&stack);
    EXPECT_EQ(copy.Slot(0)->arr, stack.Slot(0)->arr);
    EXPECT_EQ(copy.Slot(0)->arr->refCount, 2);
}

TEST(DsStack, TableHandsOutTheLowestFreeId) {
    DS_StackTable().Reset();
    EXPECT_EQ(DS_StackCreate(), 0);
    EXPECT_EQ(DS_StackCreate(), 1);
    DS_StackTable().Destroy(0);
    EXPECT_EQ(DS_StackTable().Get(0), nullptr);
    EXPECT_EQ(DS_StackCreate(), 0);
    ASSERT_NE(DS_StackTable().Get(1), nullptr);
    EXPECT_TRUE(DS_StackTable().Get(1)->Empty());
    DS_StackTable().Reset();
}

} // namespace
