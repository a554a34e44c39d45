/*
 * Checks the growable pointer array in two variants: cARRAY_CLASS deletes the elements it holds,
 * cARRAY_CLASS_NO_DELETE only drops its pointers. The tests keep two sizes apart, Capacity for the
 * slots there are and Length for the used part of them. Ownership is measured by a static
 * destruction count in Element, which the fixture zeroes before each of its tests. Growth and
 * resizing run as case tables over static ints, which the non-deleting variant can hold.
 */
#include "core/Array_Class.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
// Counts destructions; `word` is the object's first 32-bit word (the freed-pattern check).
struct Element {
    explicit Element(int v) : word(0), value(v) {}
    ~Element() { ++s_destroyed; }
    uint32_t word;
    int value;
    static int s_destroyed;
};
int Element::s_destroyed = 0;

class ArrayClass : public testing::Test {
protected:
    void SetUp() override { Element::s_destroyed = 0; }
};
} // namespace

TEST_F(ArrayClass, StartsEmpty) {
    cARRAY_CLASS<Element> array;
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Length(), 0);
    EXPECT_EQ(array.GetItem(0), nullptr);
    EXPECT_EQ(array.GetItem(-1), nullptr);
}

TEST_F(ArrayClass, AddGrowsByTheStepAndReusesEmptySlots) {
    cARRAY_CLASS<Element> array(4);
    Element* items[6];
    for (int i = 0; i < 6; ++i) {
        items[i] = new Element(i);
        EXPECT_EQ(array.Add(items[i]), i);
    }
    EXPECT_EQ(array.Capacity(), 8) << "two steps of 4";
    EXPECT_EQ(array.Length(), 6);
    Element* removed = array.GetItem(2);
    // SetItem leaves the old element alive, so the test deletes it. Clearing the slot first keeps
    // the owning array from deleting it a second time.
    array.SetItem(2, nullptr);
    delete removed;
    Element* refill = new Element(99);
    EXPECT_EQ(array.Add(refill), 2) << "the first empty slot below the used length";
    EXPECT_EQ(array.Length(), 6);
    EXPECT_EQ(array.GetItem(2), refill);
    for (int i = 6; i < 8; ++i) EXPECT_EQ(array.GetItem(i), nullptr) << "new slots are null";
    EXPECT_EQ(array.GetItem(8), nullptr) << "beyond the capacity";
}

struct SetItemCase {
    int index;
    int capacityAfter;
    int lengthAfter;
};

class ArrayClassSetItem : public testing::TestWithParam<SetItemCase> {};

TEST_P(ArrayClassSetItem, StoresAndRaisesTheUsedLength) {
    const SetItemCase c = GetParam();
    cARRAY_CLASS_NO_DELETE<int> array(8);
    // Leaves 4 slots with a step of 8, which separates the two ways to grow: index 4 gives 4 + 8 =
    // 12 slots, while index 30 does not fit in 12 and gives 30 + 1 = 31.
    array.SetLength(4);
    static int value = 7;
    array.SetItem(1, &value); // used length 2
    array.SetItem(c.index, &value);
    EXPECT_EQ(array.Capacity(), c.capacityAfter);
    EXPECT_EQ(array.Length(), c.lengthAfter);
    if (c.index >= 0) {
        EXPECT_EQ(array.GetItem(c.index), &value);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrayClassSetItem,
                         testing::Values(SetItemCase{0, 4, 2},    // below the used length
                                         SetItemCase{3, 4, 4},    // raises the used length
                                         SetItemCase{4, 12, 5},   // grows by the step
                                         SetItemCase{30, 31, 31}, // grows to cover the index
                                         SetItemCase{-1, 4, 2})); // ignored

struct SetLengthCase {
    int first;
    int second;
    int capacity;
    int length;
};

class ArrayClassSetLength : public testing::TestWithParam<SetLengthCase> {};

TEST_P(ArrayClassSetLength, ResizesAndKeepsEntries) {
    const SetLengthCase c = GetParam();
    cARRAY_CLASS_NO_DELETE<int> array;
    static int values[64];
    array.SetLength(c.first);
    for (int i = 0; i < c.first; ++i) array.SetItem(i, &values[i]);
    // The capacity takes the new size either way; the used length stays at 4 when growing to 40
    // and is cut to 10 when shrinking from 40.
    array.SetLength(c.second);
    EXPECT_EQ(array.Capacity(), c.capacity);
    EXPECT_EQ(array.Length(), c.length);
    for (int i = 0; i < c.capacity; ++i) EXPECT_EQ(array.GetItem(i), i < c.first ? &values[i] : nullptr) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrayClassSetLength,
                         testing::Values(SetLengthCase{4, 4, 4, 4},     // same capacity: nothing
                                         SetLengthCase{4, 40, 40, 4},   // grows, new entries null
                                         SetLengthCase{40, 10, 10, 10}, // shrinks the capacity
                                         SetLengthCase{4, 0, 0, 0}));   // frees

TEST_F(ArrayClass, ShrinkThenGrowFindsNullEntries) {
    cARRAY_CLASS_NO_DELETE<int> array;
    static int values[8];
    array.SetLength(8);
    for (int i = 0; i < 8; ++i) array.SetItem(i, &values[i]);
    // Drops pointers 2 to 7; growing back must not reveal them again, since their elements could
    // be gone by then.
    array.SetLength(2);
    array.SetLength(8);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(array.GetItem(i), nullptr) << i;
}

TEST_F(ArrayClass, LengthZeroDeletesOwnedElements) {
    cARRAY_CLASS<Element> array;
    for (int i = 0; i < 5; ++i) array.Add(new Element(i));
    // Leaves slots 5 and 6 null, so the release has to pass over gaps: five adds and this one make
    // 6 destructions.
    array.SetItem(7, new Element(7));
    array.SetLength(0);
    EXPECT_EQ(Element::s_destroyed, 6);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Length(), 0);
    EXPECT_EQ(array.GetItem(0), nullptr);
}

TEST_F(ArrayClass, DestructionDeletesOwnedElements) {
    {
        cARRAY_CLASS<Element> array;
        array.Add(new Element(1));
        array.Add(new Element(2));
    }
    EXPECT_EQ(Element::s_destroyed, 2);
}

TEST_F(ArrayClass, FreedPatternIsSkipped) {
    cARRAY_CLASS<Element> array;
    auto* freed = new Element(1);
    freed->word = 0xFEEEFEEE; // reads as freed memory
    array.Add(freed);
    // Here the pointer itself is the pattern, so it must be recognised before anything reads
    // through it.
    array.Add(reinterpret_cast<Element*>(uintptr_t(0xFEEEFEEE)));
    array.Add(new Element(2));
    array.SetLength(0);
    // Only Element(2) counts. The array has let go of the marked element, so the test deletes it
    // afterwards.
    EXPECT_EQ(Element::s_destroyed, 1);
    freed->word = 0;
    delete freed;
}

TEST_F(ArrayClass, NoDeleteVariantOnlyDropsPointers) {
    // Lives on the stack, so the array must not delete it; its own destructor runs after the count
    // is read.
    Element kept(5);
    {
        cARRAY_CLASS_NO_DELETE<Element> array;
        array.Add(&kept);
        array.SetLength(0);
        EXPECT_EQ(array.Capacity(), 0);
        array.Add(&kept);
    }
    EXPECT_EQ(Element::s_destroyed, 0);
}

TEST_F(ArrayClass, InsertMovesTheTailUp) {
    cARRAY_CLASS_NO_DELETE<int> array(2);
    static int a = 1, b = 2, c = 3;
    array.Add(&a);
    array.Add(&c);
    // Two adds fill the step of 2, so the insert must grow the array as well as move c to slot 2.
    array.Insert(1, &b);
    EXPECT_EQ(array.Length(), 3);
    EXPECT_EQ(array.GetItem(0), &a);
    EXPECT_EQ(array.GetItem(1), &b);
    EXPECT_EQ(array.GetItem(2), &c);
}
