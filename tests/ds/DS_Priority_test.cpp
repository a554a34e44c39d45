// The priority container: linear searches in stored order, ties to the entry stored first, the
// last entry filling a hole, the precision of comparisons, growth and copies.
#include "core/Value_TestSupport.h"
#include "ds/DS_Priority.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets a fresh queue. Precision is set to 1e-08 both before and after every test, so a
// test that changes it, such as PrecisionDecidesWhetherClosePrioritiesTie, does not affect the
// comparisons of the tests that follow.
class DsPriorityTest : public ::testing::Test {
protected:
    void SetUp() override { DS_SetPrecision(1e-08); }
    void TearDown() override { DS_SetPrecision(1e-08); }

    // Adds string values with number priorities.
    void AddAll(const std::vector<std::pair<const char*, double>>& entries) {
        // Add takes its own reference: the copy test counts 41 references after twenty adds of one
        // string as both value and priority. So the scoped string can be released once it has been
        // added.
        for (const auto& [value, priority] : entries) {
            ScopedValue text(make_string(value));
            queue.Add(text.v, make_real(priority));
        }
    }
    // Null becomes "<null>" and a value with no text becomes "<not text>", so a missing entry or a
    // number fails the comparison readably instead of being dereferenced.
    static std::string Text(const RValue* value) {
        if (value == nullptr) return "<null>";
        const char* text = RValue_GetText(*value);
        return text != nullptr ? text : "<not text>";
    }
    // The deleted value lands in a scoped value, which releases it once its text has been copied
    // out.
    std::string DeleteMin() {
        ScopedValue out;
        queue.DeleteMin(out.v);
        return Text(&out.v);
    }

    CDS_Priority queue;
};

// With a=5, b=1 and c=1, b and c tie at priority 1. b is stored first (index 1), so it wins.
// Deleting it moves the last entry, c, into index 1 and leaves two entries.
TEST_F(DsPriorityTest, TiesGoToTheEntryStoredFirstAndTheLastEntryFillsTheHole) {
    AddAll({{"a", 5}, {"b", 1}, {"c", 1}});
    EXPECT_EQ(Text(queue.FindMin()), "b");
    EXPECT_EQ(DeleteMin(), "b");
    EXPECT_EQ(Text(queue.FindMin()), "c");
    EXPECT_EQ(Text(queue.ValueSlot(1)), "c"); // c moved into b's place
    EXPECT_EQ(queue.Size(), 2);
}

// With a=1, b=2, c=1 and d=1, deleting a moves d from index 3 to index 0. The remaining tie
// between c (index 2) and d (index 0) then goes to d.
TEST_F(DsPriorityTest, MovedLastEntryWinsTheNextTie) {
    AddAll({{"a", 1}, {"b", 2}, {"c", 1}, {"d", 1}});
    EXPECT_EQ(DeleteMin(), "a");
    EXPECT_EQ(Text(queue.FindMin()), "d");
    // The emptied last slots hold the number 0 and no reference.
    EXPECT_EQ(queue.ValueSlot(3)->kind, VALUE_REAL);
    // The priority slot of the vacated index is reset as well as its value slot.
    EXPECT_EQ(queue.PrioritySlot(3)->kind, VALUE_REAL);
}

// The string priority "x" outranks the number 7, so value 2 is the maximum. Value 1, with priority
// 3, is the minimum.
TEST_F(DsPriorityTest, StringPriorityIsGreaterThanAnyNumber) {
    queue.Add(make_real(1), make_real(3));
    ScopedValue x(make_string("x"));
    queue.Add(make_real(2), x.v);
    queue.Add(make_real(3), make_real(7));
    ASSERT_NE(queue.FindMax(), nullptr);
    EXPECT_EQ(queue.FindMax()->real, 2);
    EXPECT_EQ(queue.FindMin()->real, 1);
}

// An empty queue has no entry to point at, so the finds return null. The deletes instead overwrite
// their output with the number 0.
TEST_F(DsPriorityTest, EmptyQueueDeletesGiveNumberZeroAndFindsGiveNull) {
    EXPECT_EQ(queue.FindMin(), nullptr);
    EXPECT_EQ(queue.FindMax(), nullptr);
    ScopedValue out(make_string("previous result"));
    queue.DeleteMax(out.v); // the old contents are released, not leaked
    EXPECT_EQ(out.v.kind, VALUE_REAL);
    EXPECT_EQ(out.v.real, 0);
    queue.DeleteMin(out.v);
    EXPECT_EQ(out.v.kind, VALUE_REAL);
}

// Both entries hold value 9, and only the first one found in stored order (index 0) gets the new
// priority.
TEST_F(DsPriorityTest, ChangePriorityTouchesOnlyTheFirstEqualValue) {
    queue.Add(make_real(9), make_real(1));
    queue.Add(make_real(9), make_real(2));
    queue.ChangePriority(make_real(9), make_real(50));
    EXPECT_EQ(queue.PrioritySlot(0)->real, 50);
    EXPECT_EQ(queue.PrioritySlot(1)->real, 2);
    EXPECT_EQ(queue.FindPriority(make_real(9))->real, 50);
    EXPECT_EQ(queue.FindPriority(make_real(8)), nullptr);

    queue.DeleteValue(make_real(8)); // absent: nothing changes
    EXPECT_EQ(queue.Size(), 2);
    // A value that matches no entry leaves every priority as it was.
    queue.ChangePriority(make_real(8), make_real(0));
    EXPECT_EQ(queue.PrioritySlot(0)->real, 50);
}

// With a=1, b=2 and c=3, deleting a copies c into index 0. Index 2 still holds c as a spare, so
// c's string has exactly two references: slot 0 and slot 2.
TEST_F(DsPriorityTest, DeleteValueCopiesTheLastEntryAndLeavesItsSpareCopy) {
    AddAll({{"a", 1}, {"b", 2}, {"c", 3}});
    ScopedValue a(make_string("a"));
    queue.DeleteValue(a.v);
    EXPECT_EQ(queue.Size(), 2);
    EXPECT_EQ(Text(queue.ValueSlot(0)), "c");
    EXPECT_EQ(queue.PrioritySlot(0)->real, 3);
    EXPECT_EQ(Text(queue.ValueSlot(2)), "c"); // the spare slot keeps its copy
    EXPECT_EQ(queue.ValueSlot(0)->str, queue.ValueSlot(2)->str);
    EXPECT_EQ(queue.ValueSlot(0)->str->refCount, 2);

    // c is now found first at index 0, and b, the last entry, moves into its place, leaving one
    // entry.
    ScopedValue c(make_string("c"));
    queue.DeleteValue(c.v);
    EXPECT_EQ(Text(queue.FindMin()), "b");
    EXPECT_EQ(queue.Size(), 1);
}

// 1.000000001 - 1 = 1e-09, which is within 1e-08, so the two priorities tie and the first stored
// value, 1, is the maximum. At precision 0 the larger priority wins and the maximum is value 2. At
// precision 0.5, 1.4 is within 0.4 of value 1 but 0.6 from value 2, so it finds the first entry,
// whose priority is 1.
TEST_F(DsPriorityTest, PrecisionDecidesWhetherClosePrioritiesTie) {
    queue.Add(make_real(1), make_real(1));
    queue.Add(make_real(2), make_real(1.000000001));
    EXPECT_EQ(queue.FindMax()->real, 1); // equal within 1e-08: the first wins
    DS_SetPrecision(0);
    EXPECT_EQ(queue.FindMax()->real, 2);
    // Values are matched with the same tolerance.
    DS_SetPrecision(0.5);
    EXPECT_EQ(queue.FindPriority(make_real(1.4))->real, 1);
}

// Sixteen entries exactly fill a capacity of 16. The seventeenth doubles both arrays to 32, and
// its priority of -1 makes it the minimum.
TEST_F(DsPriorityTest, SeventeenthEntryGrowsBothArraysToThirtyTwo) {
    for (int i = 0; i < 16; ++i) queue.Add(make_real(i), make_real(i));
    EXPECT_EQ(queue.ValueCapacity(), 16);
    queue.Add(make_real(16), make_real(-1));
    EXPECT_EQ(queue.ValueCapacity(), 32);
    EXPECT_EQ(queue.PriorityCapacity(), 32);
    EXPECT_EQ(queue.FindMin()->real, 16);
}

// Mark bits ORed into the kind survive the round trip. out starts undefined, so there is nothing
// to release before it is overwritten.
TEST_F(DsPriorityTest, DeleteMaxHandsBackTheValueAndKeepsItsMarks) {
    RValue marked = make_real(4);
    marked.kind |= KIND_MARK_DS_MAP;
    queue.Add(make_real(1), make_real(1));
    queue.Add(marked, make_real(10));
    RValue out = make_undefined();
    queue.DeleteMax(out);
    EXPECT_EQ(out.kind, VALUE_REAL | KIND_MARK_DS_MAP);
    EXPECT_EQ(out.real, 4);
    EXPECT_EQ(queue.Size(), 1);
}

// The 20 adds place 40 references on top of the scoped one, giving 41. Copy releases all 40 and
// sizes the destination's arrays to 16 rather than keeping 32. Copying from null empties the
// destination and leaves no capacity.
TEST_F(DsPriorityTest, CopyTakesBothArraysAndReleasesTheSurplus) {
    ScopedValue text(make_string("old"));
    CDS_Priority destination;
    for (int i = 0; i < 20; ++i) destination.Add(text.v, text.v);
    EXPECT_EQ(text.v.str->refCount, 41);
    AddAll({{"a", 2}, {"b", 1}});
    destination.Copy(&queue);
    EXPECT_EQ(text.v.str->refCount, 1);
    EXPECT_EQ(destination.Size(), 2);
    EXPECT_EQ(destination.ValueCapacity(), 16);
    EXPECT_EQ(Text(destination.FindMin()), "b");
    destination.Copy(nullptr);
    EXPECT_TRUE(destination.Empty());
    EXPECT_EQ(destination.ValueCapacity(), 0);
}

} // namespace
