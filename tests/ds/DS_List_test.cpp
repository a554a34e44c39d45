// The list container: growth, positions, search, order, nesting and the text form.
#include "ds/DS_List.h"

#include "core/Memory_Manager.h"
#include "core/Support_Random.h"
#include "ds/DS_Map.h"

#include "DS_Builtins_Fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ListTest = DsBuiltinsTest;

// WriteText hands over a block that the caller has to free, so the text is moved into a
// std::string before MEM_FREE.
std::string WriteText(const CDS_List& list) {
    char* text = nullptr;
    list.WriteText(&text);
    std::string kept = text != nullptr ? text : "";
    MEM_FREE(text);
    return kept;
}

// Getting an id and filling its slot are two steps: the index is allocated first, and the new map
// is then put in the table under it.
int32_t NewMap() {
    const int32_t id = DS_AllocMapIndex();
    DS_MapTable().Set(id, new CDS_Map());
    return id;
}

// The list keeps its own hold on the text, which is why the local value can be freed as soon as
// Add returns.
void AddText(CDS_List& list, const char* text) {
    RValue value = make_string(text);
    list.Add(value);
    RValue_Free(value);
}

// The mark is a bit added to the kind, and the number itself stays the id. A plain number has kind
// 0, so the kind of a marked value equals the mark.
RValue Marked(int32_t id, uint32_t mark) {
    RValue value = make_real(id);
    value.kind |= mark;
    return value;
}

TEST_F(ListTest, AppendGrowthSteps) {
    struct Case {
        int fill;
        int capacity;
    };
    // Filling to these counts gives these capacities: 16-slot steps up to 128, then an eighth.
    const Case cases[] = {{1, 16}, {16, 16}, {17, 32}, {128, 128}, {129, 144}, {145, 162}};
    for (const Case& c : cases) {
        CDS_List list;
        for (int i = 0; i < c.fill; ++i) list.Add(make_real(i));
        // Past 128 the step is an eighth of the current capacity: 128 + 16 = 144, and then 144 +
        // 18 = 162.
        EXPECT_EQ(list.Capacity(), c.capacity) << c.fill;
        EXPECT_EQ(list.Size(), c.fill);
    }
    // A text sizes a list exactly: 256 undefined values, then one append.
    std::string text = "2E01000000010000";
    // The count 00010000 is 256 with the low byte first. An undefined value is just its four-byte
    // kind 5 with no payload.
    for (int i = 0; i < 256; ++i) text += "05000000";
    CDS_List read;
    ASSERT_TRUE(read.ReadText(text.c_str(), false));
    EXPECT_EQ(read.Capacity(), 256);
    read.Add(make_real(1));
    // The exact capacity of 256 is full, so one append adds an eighth: 256 + 32 = 288.
    EXPECT_EQ(read.Capacity(), 288);
}

TEST_F(ListTest, InsertPositions) {
    CDS_List list;
    list.Add(make_real(1));
    list.Add(make_real(3));
    // The list goes from 1, 3 to 1, 2, 3, and the insert at position 3 then adds 4 at the end. An
    // insert beyond the size is dropped, whereas Set at such a position extends the list.
    list.Insert(1, make_real(2));
    list.Insert(3, make_real(4)); // at the size: appends
    list.Insert(5, make_real(9)); // past the size: nothing
    list.Insert(-1, make_real(9));
    ASSERT_EQ(list.Size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.GetItem(i)->real, i + 1);
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
}

TEST_F(ListTest, InsertIntoFullListKeepsStrings) {
    CDS_List list;
    for (int i = 0; i < 16; ++i) list.Add(make_real(i));
    RValue text = make_string("middle");
    // Sixteen values fill the first capacity step exactly, so this insert has to grow the storage
    // and also move the values 8 to 15 up by one.
    list.Insert(8, text);
    RValue_Free(text);
    EXPECT_EQ(list.Size(), 17);
    EXPECT_STREQ(RValue_GetText(*list.GetItem(8)), "middle");
    EXPECT_EQ(list.GetItem(16)->real, 15);
}

TEST_F(ListTest, SetExtendsWithNumberZeroAndRefusesBadPositions) {
    CDS_List list;
    RValue old = make_string("kept");
    // The third argument receives what the slot held before. It starts as a text here, so that a
    // number coming back proves it was replaced.
    list.Set(5, make_real(7), &old);
    ASSERT_EQ(list.Size(), 6);
    EXPECT_EQ(old.kind, static_cast<uint32_t>(VALUE_REAL)); // the spare slot's number 0
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetItem(i)->kind, static_cast<uint32_t>(VALUE_REAL));
        EXPECT_EQ(list.GetItem(i)->real, 0.0);
    }
    list.Set(-1, make_real(1), &old);
    // The size limit is itself refused as a position, since the list would have to become one
    // longer than the limit.
    list.Set(DS_LIST_MAX_SIZE, make_real(1), &old); // would ask for gigabytes
    list.Set(INT32_MAX, make_real(1), &old);
    EXPECT_EQ(list.Size(), 6);
    // The 22 slots are the 6 in use plus 16 spare. The refused positions must not have changed the
    // capacity either.
    EXPECT_EQ(list.Capacity(), 22);
}

TEST_F(ListTest, DeleteVacatesToNumberZero) {
    CDS_List list;
    list.Add(make_real(5));
    list.Add(make_real(7));
    // Value 7 moves down to position 0, and its old slot 1 has to be reset to the number 0.
    list.Delete(0);
    list.Delete(1); // outside: nothing
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list.GetItem(0)->real, 7);
    // Setting position 2 brings slot 1 back into use without writing to it. If Delete had left the
    // old contents there, the 7 would show up again.
    list.Set(2, make_real(9), nullptr);
    EXPECT_EQ(list.GetItem(1)->kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(list.GetItem(1)->real, 0.0);
}

TEST_F(ListTest, FindIndexUsesThePrecision) {
    CDS_List list;
    AddText(list, "x");
    list.Add(make_real(0.1 + 0.2));
    // In doubles 0.1 + 0.2 is about 5.6e-17 away from 0.3, which the precision in force accepts as
    // equal. The text in front is passed over when a number is searched for.
    EXPECT_EQ(list.FindIndex(make_real(0.3)), 1);
    // With precision 0 only an exactly equal double matches, so 0.3 is no longer found while the
    // same sum still is.
    DS_SetPrecision(0);
    EXPECT_EQ(list.FindIndex(make_real(0.3)), -1);
    EXPECT_EQ(list.FindIndex(make_real(0.1 + 0.2)), 1);
}

TEST_F(ListTest, SortOrders) {
    CDS_List list;
    RValue a = make_string("a");
    list.Add(a);
    list.Add(make_real(2));
    list.Add(make_real(1));
    // Ascending order puts numbers before texts, so the "a" that was added first ends up last.
    list.Sort(true);
    EXPECT_EQ(list.GetItem(0)->real, 1);
    EXPECT_EQ(list.GetItem(1)->real, 2);
    EXPECT_STREQ(RValue_GetText(*list.GetItem(2)), "a");

    // Descending reverses equal values: the two "b" blocks swap places.
    CDS_List equal;
    RValue b1 = make_string("b");
    RValue b2 = make_string("b");
    equal.Add(b1);
    equal.Add(a);
    equal.Add(b2);
    equal.Sort(false);
    // The stored values share the text blocks of b1 and b2, so comparing the pointers tells the
    // two equal texts apart. Comparing their characters could not.
    EXPECT_EQ(equal.GetItem(0)->str, b2.str);
    EXPECT_EQ(equal.GetItem(1)->str, b1.str);
    EXPECT_STREQ(RValue_GetText(*equal.GetItem(2)), "a");
    RValue_Free(a);
    RValue_Free(b1);
    RValue_Free(b2);
}

TEST_F(ListTest, ShuffleDrawsTwoNumbersPerSwap) {
    CDS_List one;
    one.Add(make_real(42));
    Random_SetSeed(1234);
    one.Shuffle();
    // Shuffling a single value still uses up sixteen random numbers. Restarting from the same seed
    // and skipping sixteen must therefore give this same next number, and scripts that draw after
    // a shuffle depend on that count.
    const uint32_t after = Random_Next();
    Random_SetSeed(1234);
    for (int i = 0; i < 16; ++i) Random_Next();
    EXPECT_EQ(after, Random_Next());
    EXPECT_EQ(one.GetItem(0)->real, 42);

    CDS_List many;
    for (int i = 0; i < 20; ++i) many.Add(make_real(i));
    many.Shuffle();
    double sum = 0;
    for (int i = 0; i < 20; ++i) sum += many.GetItem(i)->real;
    EXPECT_EQ(sum, 190); // the same values, moved
}

TEST_F(ListTest, ClearDestroysMarkedContainersOnly) {
    const int32_t map = NewMap();
    const int32_t nested = DS_ListCreate();
    const int32_t kept = NewMap();
    const int32_t list = DS_ListCreate();
    CDS_List* outer = DS_ListTable().Get(list);
    // Maps and lists are numbered in separate tables, so the same number can name one of each. The
    // mark decides which table the id is looked up in.
    outer->Add(Marked(map, KIND_MARK_DS_MAP));
    outer->Add(Marked(nested, KIND_MARK_DS_LIST));
    outer->Add(make_real(kept));              // unmarked: just a number
    // An id that names nothing must be passed over, and clearing has to carry on to the end.
    outer->Add(Marked(99, KIND_MARK_DS_MAP)); // names nothing
    // Clear empties the list and destroys what its marked values name, but the list itself stays
    // in its table.
    outer->Clear();
    EXPECT_EQ(outer->Size(), 0);
    EXPECT_EQ(DS_MapTable().Get(map), nullptr);
    EXPECT_EQ(DS_ListTable().Get(nested), nullptr);
    EXPECT_NE(DS_MapTable().Get(kept), nullptr);
    EXPECT_EQ(NewMap(), map); // the freed id goes to the next map
}

TEST_F(ListTest, ClearingACopyDestroysWhatTheSourceNames) {
    const int32_t map = NewMap();
    CDS_List source;
    source.Add(Marked(map, KIND_MARK_DS_MAP));
    CDS_List copy;
    // Copy takes over the marked id and does not duplicate the map, so both lists now name the
    // same one. Clearing either destroys it, and the other is left with an id that names nothing.
    copy.Copy(&source);
    EXPECT_EQ(copy.GetItem(0)->kind, KIND_MARK_DS_MAP);
    copy.Clear();
    EXPECT_EQ(DS_MapTable().Get(map), nullptr);
}

TEST_F(ListTest, CopyTakesSpareSlotsAndCopyOntoItselfKeepsValues) {
    CDS_List big;
    for (int i = 0; i < 40; ++i) AddText(big, "big");
    CDS_List small;
    AddText(small, "s");
    // Copy replaces the forty texts instead of adding to them, so the size drops to 1.
    big.Copy(&small);
    EXPECT_EQ(big.Size(), 1);
    EXPECT_STREQ(RValue_GetText(*big.GetItem(0)), "s");
    small.Copy(&big);
    EXPECT_EQ(small.Size(), 1);
    // The source and the destination are the same storage here, so releasing the old values first
    // would lose the text being copied.
    small.Copy(&small);
    EXPECT_STREQ(RValue_GetText(*small.GetItem(0)), "s");
    // A null source counts as an empty list, so the destination is emptied.
    small.Copy(nullptr);
    EXPECT_TRUE(small.Empty());
}

TEST_F(ListTest, ContainersNamingThemselvesAreDestroyedOnce) {
    // A list holding its own id, and a list and a map naming each other.
    const int32_t self = DS_ListCreate();
    DS_ListTable().Get(self)->Add(Marked(self, KIND_MARK_DS_LIST));
    const int32_t list = DS_ListCreate();
    const int32_t map = NewMap();
    DS_ListTable().Get(list)->Add(Marked(map, KIND_MARK_DS_MAP));
    RValue key = make_string("back");
    // This closes the loop: the list names the map, and the map names the list.
    DS_MapTable().Get(map)->Add(key, Marked(list, KIND_MARK_DS_LIST));
    RValue_Free(key);

    // Clearing reaches the list's own id among its values. It must not destroy the list it is
    // working on, which therefore still has to be in the table afterwards.
    DS_ListTable().Get(self)->Clear();
    EXPECT_NE(DS_ListTable().Get(self), nullptr);
    DS_ListTable().Destroy(self);
    // Destroying the list destroys the map, whose marked value leads back to the list already
    // being destroyed. The walk has to end there and not free it a second time.
    DS_ListTable().Destroy(list);
    EXPECT_EQ(DS_MapTable().Get(map), nullptr);
    EXPECT_EQ(DS_ListTable().Get(list), nullptr);
}

TEST_F(ListTest, TextFormBytes) {
    CDS_List list;
    // An empty list is the four-byte tag and a count of zero, sixteen digits in all.
    EXPECT_EQ(WriteText(list), "2E01000000000000");
    list.Add(make_real(1));
    RValue ab = make_string("ab");
    list.Add(ab);
    RValue_Free(ab);
    EXPECT_EQ(WriteText(list), "2E0100000200000000000000000000000000F03F01000000020000006162");
}

TEST_F(ListTest, ReadTextCases) {
    struct Case {
        const char* text;
        bool legacy;
        bool taken;
        int size;
    };
    // The digits may be in either case. A count is limited by the bytes that follow it: a record
    // needs at least the four bytes of its kind, so eight bytes allow two records however large
    // the stated count is.
    const Case cases[] = {
        {"2e0100000200000000000000000000000000f03f01000000020000006162", false, true, 2},
        {"2D010000010000000D000000", false, true, 1}, // previous: bool, no payload
        {"66000000", false, false, 3},                // a stack tag: refused, list kept
        {"2F01000000000000", false, false, 3},
        {"2E010000FFFFFF7F", false, true, 0},                                  // huge count, nothing behind it
        {"2E010000FFFFFF7F0000000000000000", false, true, 2},                  // cut to what 8 bytes can hold
        {"2E01000080000000", false, true, 0},                                  // negative count
        {"2E0100000100000001000000000000000000F03F0100000078", true, true, 1}, // legacy record
    };
    for (const Case& c : cases) {
        CDS_List list;
        // Each list starts with three values, so a size of 3 afterwards means that the text was
        // refused before anything was removed.
        for (int i = 0; i < 3; ++i) list.Add(make_real(i));
        EXPECT_EQ(list.ReadText(c.text, c.legacy), c.taken) << c.text;
        EXPECT_EQ(list.Size(), c.size) << c.text;
    }
    CDS_List list;
    ASSERT_TRUE(list.ReadText("2E0100000200000000000000000000000000F03F01000000020000006162", false));
    EXPECT_EQ(list.GetItem(0)->real, 1.0);
    EXPECT_STREQ(RValue_GetText(*list.GetItem(1)), "ab");
    EXPECT_FALSE(list.ReadText(nullptr, false));
}

TEST_F(ListTest, ReadTextDestroysNestedContainersItHeld) {
    const int32_t map = NewMap();
    CDS_List list;
    list.Add(Marked(map, KIND_MARK_DS_MAP));
    // Reading an accepted text first clears the list, and that destroys the marked map just as
    // Clear does, even when the text holds no values.
    ASSERT_TRUE(list.ReadText("2E01000000000000", false));
    EXPECT_EQ(DS_MapTable().Get(map), nullptr);
}

TEST_F(ListTest, MarkedValuesWriteWithoutIdAndReadAsUndefined) {
    CDS_List list;
    list.Add(Marked(3, KIND_MARK_DS_LIST));
    list.Add(make_real(8));
    const std::string text = WriteText(list);
    // The marked value is written as its kind alone, 00000040, with no id after it. The next
    // record, kind 0 and the bytes of 8.0, follows directly.
    EXPECT_EQ(text, "2E0100000200000000000040"
                    "000000000000000000002040");
    CDS_List back;
    ASSERT_TRUE(back.ReadText(text.c_str(), false));
    // The reader does not know this kind, so it logs the message checked below and gives
    // undefined. It takes only the four kind bytes, which keeps the 8.0 behind it readable.
    EXPECT_EQ(back.GetItem(0)->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(back.GetItem(1)->real, 8.0);
    EXPECT_NE(DebugText().find("Attempting to ReadValue for unsupported type 1073741824\n"), std::string::npos);
}

TEST_F(ListTest, HostOperations) {
    const int32_t list = DS_ListCreate();
    const int32_t map = NewMap();
    // The value 1 << 40 does not fit in 32 bits and is stored with the 64-bit integer kind.
    DS_ListAddInt64(list, 1LL << 40);
    DS_ListAddMap(list, map);
    CDS_List* held = DS_ListTable().Get(list);
    ASSERT_EQ(held->Size(), 2);
    EXPECT_EQ(held->GetItem(0)->kind, static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(held->GetItem(1)->kind, KIND_MARK_DS_MAP);
    EXPECT_TRUE(NoReports());
    DS_ListAddMap(list + 5, map);
    EXPECT_EQ(Missing(), 1);
    DS_ListClear(list);
    EXPECT_EQ(DS_MapTable().Get(map), nullptr);
    // These two calls name a list that does not exist and add one report each, taking the count
    // from 1 to 3.
    DS_ListClear(-1);
    DS_ListAddInt64(-1, 0);
    EXPECT_EQ(Missing(), 3);
}

} // namespace
