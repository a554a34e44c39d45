// Arrays: growth, reads, copy-on-write and the owner rule, index errors.
#include "core/Value_RValue.h"

#include "Value_TestSupport.h"

#include <gtest/gtest.h>

namespace {
// Reads through RefArray_ElementPtr, which gives null for a missing element without recording an
// index error. On a miss the check fails and -1 is returned, so the test carries on instead of
// dereferencing null.
double ReadNumber(const RValue& array, int32_t row, int32_t column) {
    RValue* element = RefArray_ElementPtr(array, ArrayIndex(row, column));
    EXPECT_NE(element, nullptr) << row << "," << column;
    if (element == nullptr) return -1;
    EXPECT_EQ(element->kind, VALUE_REAL);
    return element->real;
}

// Uses the ordinary write path, so growth, copy-on-write and the owner rule apply to every number
// the tests store this way.
void Set(RValue& array, int32_t index, double number) {
    RValue_ArraySet(array, make_real(number), index);
}
} // namespace

TEST(RValueArray, WriteOnFreshVariableGrowsOneRow) {
    ScopedValue a;
    Set(a.v, 5, 1);
    EXPECT_EQ(a->kind, VALUE_ARRAY);
    EXPECT_EQ(RValue_ArrayRowCount(a.v), 1);
    EXPECT_EQ(RValue_ArrayRowLength(a.v, 0), 6);
    // Writing column 5 makes the row six long, and the five skipped columns hold real zeros, not
    // undefined values.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(ReadNumber(a.v, 0, c), 0.0);
    EXPECT_EQ(ReadNumber(a.v, 0, 5), 1.0);
}

TEST(RValueArray, PackedIndexAddressesRows) {
    ScopedValue a;
    Set(a.v, ArrayIndex(1, 2), 1);
    // Row and column share one integer: 1 * 32000 + 2 = 32002. Writing there creates row 0 as
    // well, but leaves it empty.
    EXPECT_EQ(ArrayIndex(1, 2), 32002);
    EXPECT_EQ(RValue_ArrayRowCount(a.v), 2);
    EXPECT_EQ(RValue_ArrayRowLength(a.v, 0), 0);
    EXPECT_EQ(RValue_ArrayRowLength(a.v, 1), 3);
    EXPECT_EQ(ReadNumber(a.v, 1, 2), 1.0);
}

TEST(RValueArray, WriteThroughNonOwnerCopiesAndOwnerWritesInPlace) {
    ScopedValue a, b;
    Set(a.v, 0, 1);
    // ARRAY_INDEX_NONE replaces the whole variable instead of one element. Both variables then
    // hold one block with two references, and the owner is still a, which wrote first.
    RValue_ArraySet(b.v, a.v, ARRAY_INDEX_NONE); // b = a
    EXPECT_EQ(a->arr, b->arr);
    EXPECT_EQ(a->arr->refCount, 2);

    Set(a.v, 0, 2); // the owner writes in place: b sees it
    EXPECT_EQ(a->arr, b->arr);
    EXPECT_EQ(ReadNumber(b.v, 0, 0), 2.0);

    Set(b.v, 0, 3); // b is not the owner and the block is shared: b copies
    EXPECT_NE(a->arr, b->arr);
    EXPECT_EQ(ReadNumber(a.v, 0, 0), 2.0);
    EXPECT_EQ(ReadNumber(b.v, 0, 0), 3.0);
    EXPECT_EQ(a->arr->refCount, 1);
    // The owner is recorded as the address of the variable, not as an id. That is why moving a
    // value to another address needs care, as the move tests further down show.
    EXPECT_EQ(b->arr->owner, &b.v);
}

TEST(RValueArray, LastHolderAfterOwnerLeftWritesInPlaceAndBecomesOwner) {
    ScopedValue a, b, c;
    Set(a.v, 0, 1);
    RValue_Assign(b.v, a.v);
    RefArray* block = a->arr;
    // Freeing the owner drops one reference and clears the owner field, but b's reference keeps
    // the block alive. The result is a block with one holder and no owner.
    RValue_Free(a.v);
    EXPECT_EQ(block->owner, nullptr);
    Set(b.v, 1, 5);
    EXPECT_EQ(b->arr, block) << "the only holder writes in place";
    EXPECT_EQ(block->owner, &b.v) << "the writer owns the block, not a temporary";

    // A later holder shares it; the writer is still the owner and still writes in place.
    RValue_Assign(c.v, b.v);
    Set(b.v, 0, 7);
    EXPECT_EQ(b->arr, c->arr);
    EXPECT_EQ(ReadNumber(c.v, 0, 0), 7.0);
    // The other holder copies.
    Set(c.v, 0, 8);
    EXPECT_NE(b->arr, c->arr);
    EXPECT_EQ(ReadNumber(b.v, 0, 0), 7.0);
}

TEST(RValueArray, CopyOnWriteSharesElementsByReference) {
    ScopedValue a, b;
    ScopedValue text(make_string("x"));
    RValue_ArraySet(a.v, text.v, 0);
    RValue_Assign(b.v, a.v);
    Set(b.v, 1, 0); // copy
    RValue* inA = RefArray_ElementPtr(a.v, 0);
    RValue* inB = RefArray_ElementPtr(b.v, 0);
    ASSERT_NE(inA, nullptr);
    ASSERT_NE(inB, nullptr);
    EXPECT_EQ(inA->str, inB->str);
    // The three references are the text variable itself and one element in each block. Copying the
    // array takes a reference to each string and does not duplicate its characters.
    EXPECT_EQ(text->str->refCount, 3);
}

TEST(RValueArray, StoringAnElementOfTheSameArrayWhileItGrows) {
    ScopedValue a;
    ScopedValue s(make_string("keep"));
    RValue_ArraySet(a.v, s.v, 0);
    // a[9] = a[0]: growing the row moves the element being stored.
    RValue_ArraySet(a.v, *RefArray_ElementPtr(a.v, 0), 9);
    // The element is looked up again because growing the row may have moved it, so a pointer taken
    // before the write can't be used afterwards.
    RValue* moved = RefArray_ElementPtr(a.v, 9);
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(RValue_GetText(*moved), "keep");
}

TEST(RValueArray, ReleasingLastReferenceReleasesStrings) {
    ScopedValue s(make_string("element"));
    RValue a = make_undefined();
    RValue_ArraySet(a, s.v, 0);
    RValue_ArraySet(a, s.v, ArrayIndex(2, 3));
    // One reference belongs to s and two to the elements at (0,0) and (2,3). Freeing the array has
    // to visit both rows to bring the count back to 1.
    EXPECT_EQ(s->str->refCount, 3);
    RValue_Free(a);
    EXPECT_EQ(s->str->refCount, 1);
}

TEST(RValueArray, GetOutOfRangeGivesZeroAndFillsIndexError) {
    ScopedValue a, result(make_string("old"));
    Set(a.v, 1, 4);
    // The index error record is global, so it is cleared before a read that should miss. The
    // fields checked afterwards then come from that read alone.
    ArrayIndexError_Clear();
    EXPECT_FALSE(RValue_ArrayGet(result.v, a.v, 2));
    EXPECT_EQ(result->kind, VALUE_REAL);
    EXPECT_EQ(result->real, 0.0);
    EXPECT_TRUE(ArrayIndexError.flag);
    EXPECT_EQ(ArrayIndexError.row, 0);
    EXPECT_EQ(ArrayIndexError.column, 2);
    EXPECT_EQ(ArrayIndexError.rowCount, 1);
    EXPECT_EQ(ArrayIndexError.rowLength, 2);

    ArrayIndexError_Clear();
    EXPECT_FALSE(RValue_ArrayGet(result.v, a.v, ArrayIndex(3, 0)));
    EXPECT_EQ(ArrayIndexError.row, 3);
    // A row length of -1 means the row itself does not exist. In the miss above, row 0 existed and
    // its real length, 2, was recorded.
    EXPECT_EQ(ArrayIndexError.rowLength, -1);

    EXPECT_TRUE(RValue_ArrayGet(result.v, a.v, 1));
    EXPECT_EQ(result->real, 4.0);
}

TEST(RValueArray, GetWholeArraySharesAndIndexingANonArrayReports) {
    ErrorCapture errors;
    ScopedValue a, result;
    Set(a.v, 0, 1);
    EXPECT_TRUE(RValue_ArrayGet(result.v, a.v, ARRAY_INDEX_NONE));
    EXPECT_EQ(result->arr, a->arr);
    EXPECT_TRUE(errors.Messages().empty());

    ScopedValue number(make_real(3));
    // Indexing a plain number returns true and yields the number itself, along with an error
    // report. A true result therefore does not prove that an array was read.
    EXPECT_TRUE(RValue_ArrayGet(result.v, number.v, 0));
    EXPECT_EQ(errors.Only(), "trying to index a variable which is not an array");
    EXPECT_EQ(result->kind, VALUE_REAL);
    EXPECT_EQ(result->real, 3.0);
}

TEST(RValueArray, ElementForReadingReportsEachMiss) {
    ScopedValue a;
    Set(a.v, ArrayIndex(1, 1), 9);
    struct Case {
        int32_t index;
        const char* message; // null: the element is found
    } cases[] = {
        {ArrayIndex(1, 1), nullptr},
        {ArrayIndex(2, 0), "first index out of bounds request 2 maximum size is 2"},
        {-1, "second index out of bounds request 0,-1 maximum size is 2"},
        {ArrayIndex(0, 0), "second index out of bounds request 0,0 maximum size is 2"},
        {ArrayIndex(1, 2), "second index out of bounds request 1,2 maximum size is 2"},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        RValue* element = RValue_ArrayElement(a.v, c.index);
        if (c.message == nullptr) {
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->real, 9.0);
            EXPECT_TRUE(errors.Messages().empty());
        } else {
            EXPECT_EQ(element, nullptr) << c.index;
            EXPECT_EQ(errors.Only(), c.message);
        }
    }
    ErrorCapture errors;
    ScopedValue number(make_real(1));
    // For a value that is not an array the function reports an error but returns the address of
    // the value itself, so null stands only for an element that was not found in an array.
    EXPECT_EQ(RValue_ArrayElement(number.v, 0), &number.v);
    EXPECT_EQ(errors.Only(), "trying to index variable that is not an array");
}

TEST(RValueArray, ElementPtrIsSilentExceptForUnset) {
    ErrorCapture errors;
    ScopedValue a;
    Set(a.v, 0, 1);
    EXPECT_NE(RefArray_ElementPtr(a.v, 0), nullptr);
    EXPECT_EQ(RefArray_ElementPtr(a.v, 1), nullptr);
    EXPECT_EQ(RefArray_ElementPtr(make_real(1), 0), nullptr);
    EXPECT_TRUE(errors.Messages().empty());
    EXPECT_EQ(RefArray_ElementPtr(make_unset(), 0), nullptr);
    EXPECT_EQ(errors.Only(), "ARRAY argument is unset");
}

TEST(RValueArray, NegativeWriteIsRefusedAndRecorded) {
    ScopedValue a;
    Set(a.v, 0, 1);
    ArrayIndexError_Clear();
    // Set returns nothing, so a refused write shows only in the index error record. Index -5 is
    // taken as row 0, column -5, and the row keeps its length of 1.
    Set(a.v, -5, 2);
    EXPECT_TRUE(ArrayIndexError.flag);
    EXPECT_EQ(ArrayIndexError.column, -5);
    EXPECT_EQ(RValue_ArrayRowLength(a.v, 0), 1);
}

TEST(RValueArray, GetRefMakesGrowsAndCopiesShared) {
    ScopedValue v(make_string("not an array"));
    // The string is replaced by a new array, and row 0 grows to three columns to hold the
    // requested one. The pointer leads into the block's own storage, so writing through it skips
    // the copy-on-write check. That check has to happen inside RValue_ArrayGetRef.
    RValue* element = RValue_ArrayGetRef(v.v, ArrayIndex(0, 2));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(v->kind, VALUE_ARRAY);
    EXPECT_EQ(RValue_ArrayRowLength(v.v, 0), 3);
    element->real = 5;

    ScopedValue other;
    RValue_Assign(other.v, v.v);
    RValue* mine = RValue_ArrayGetRef(other.v, ArrayIndex(0, 2));
    ASSERT_NE(mine, nullptr);
    mine->real = 6;
    EXPECT_EQ(ReadNumber(v.v, 0, 2), 5.0) << "a shared block is copied before an in-place update";
    // A negative index gives null even through this growing form, so callers must test the pointer
    // before use.
    EXPECT_EQ(RValue_ArrayGetRef(v.v, -1), nullptr);
}

TEST(RValueArray, WholeAssignmentReplacesTarget) {
    ScopedValue a, b;
    Set(a.v, 0, 1);
    Set(b.v, 0, 2);
    // Kept only to compare addresses. The assignment below drops b's reference to this block, so
    // the pointer must not be dereferenced after it.
    RefArray* old = b->arr;
    RValue_ArraySet(b.v, a.v, ARRAY_INDEX_NONE);
    EXPECT_EQ(b->arr, a->arr);
    EXPECT_NE(b->arr, old);
    RValue_ArraySet(b.v, make_real(4), ARRAY_INDEX_NONE);
    EXPECT_EQ(b->kind, VALUE_REAL);
    EXPECT_EQ(a->arr->refCount, 1);
}

TEST(RValueArray, MovedValuesHandOverTheBlockSafely) {
    ScopedValue a;
    Set(a.v, 0, 1);
    RefArray* block = a->arr;
    // RValue_Take empties the source and clears the owner field. Without that, the block would go
    // on naming a's address although a no longer holds it.
    ScopedValue moved(RValue_Take(a.v));
    EXPECT_EQ(a->kind, VALUE_UNDEFINED);
    EXPECT_EQ(block->owner, nullptr) << "the old address no longer owns the block";
    Set(moved.v, 1, 2);
    EXPECT_EQ(moved->arr, block) << "the only holder writes in place";
    EXPECT_EQ(block->owner, &moved.v);

    // A copy made for moving does not claim an ownerless block either.
    ScopedValue fresh(make_array());
    // RValue_Copy adds a holder without naming an owner. With two holders and no owner, a write
    // through either one has to copy, so fresh still has no rows afterwards.
    ScopedValue copy(RValue_Copy(fresh.v));
    EXPECT_EQ(fresh->arr->owner, nullptr);
    Set(copy.v, 0, 3); // shared and not the owner: copies
    EXPECT_NE(copy->arr, fresh->arr);
    EXPECT_EQ(RValue_ArrayRowCount(fresh.v), 0);
}

TEST(RValueArray, HashKeyFollowsTheBlockThroughGrowth) {
    ScopedValue a;
    Set(a.v, 0, 1);
    int32_t before = RValue_HashKey(a.v);
    // Growing to 41 rows reallocates storage inside the block, but the key must stay the same or a
    // lookup by this array would fail after a write.
    Set(a.v, ArrayIndex(40, 100), 1);
    EXPECT_EQ(RValue_HashKey(a.v), before);
}

TEST(RValueArray, WholeAssignmentOfAnOwnerlessBlockGivesItToItsSource) {
    ScopedValue source(make_array()), target;
    Set(target.v, 0, 1); // the target is an array already
    ASSERT_EQ(source->arr->owner, nullptr);
    // Unlike RValue_Copy, whole assignment names the source as owner of an ownerless block. The
    // source can then keep writing in place, while the target copies on its first write.
    RValue_ArraySet(target.v, source.v, ARRAY_INDEX_NONE);
    EXPECT_EQ(source->arr->owner, &source.v);
    EXPECT_EQ(target->arr, source->arr);
    Set(source.v, 0, 2); // the owner writes in place
    EXPECT_EQ(target->arr, source->arr);
    Set(target.v, 0, 3); // the other holder copies
    EXPECT_NE(target->arr, source->arr);
    EXPECT_EQ(ReadNumber(source.v, 0, 0), 2.0);
}

TEST(RValueArray, OnlyHolderReclaimsABlockWhoseOwnerAddressIsStale) {
    ScopedValue a;
    Set(a.v, 0, 1);
    // A bitwise move (not through RValue_Take) leaves the owner address behind.
    ScopedValue moved(a.v);
    // Overwritten without RValue_Free on purpose: the bitwise copy took no reference, so the
    // block's single reference now belongs to moved, and freeing a would release the block under
    // it.
    a.v = make_undefined();
    // The block still names a's address as its owner, but its reference count is 1. A sole holder
    // writes in place whatever the owner field says, and takes ownership.
    Set(moved.v, 0, 2);
    EXPECT_EQ(moved->arr->owner, &moved.v);
    // A later holder at the old address is then an ordinary sharer: it copies.
    RValue_Assign(a.v, moved.v);
    Set(a.v, 0, 3);
    EXPECT_NE(a->arr, moved->arr);
    EXPECT_EQ(ReadNumber(moved.v, 0, 0), 2.0);
}
