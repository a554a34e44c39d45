// Copy, release and string blocks of values.
#include "core/Value_RValue.h"

#include "Value_TestSupport.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks how values copy, share and release what they hold: plain payloads, counted string blocks,
// owned pointers and object kinds that go through hooks. A typical test makes a value, copies or
// assigns it, then frees the copies one by one and reads the reference count or a counter between
// the steps. The string block tests at the end also call Destroy directly, without going through a
// value. The counters for deletions, retains and releases are shared at file level, so the test
// using them zeroes them first. The test that swaps the global hooks has to put the saved ones
// back.
TEST(RValue, LayoutIsSixteenBytesWithFullPointer) {
    EXPECT_EQ(sizeof(RValue), 16u);
    RValue v = make_ptr(reinterpret_cast<void*>(uintptr_t{0x123456789ABCDEF0}));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.ptr), uintptr_t{0x123456789ABCDEF0});
}

TEST(RValue, FreeLeavesUndefined) {
    RValue v = make_string("text");
    // Set by hand so that the flags check below can tell a real reset from a field that was zero
    // all along.
    v.flags = 7;
    RValue_Free(v);
    EXPECT_EQ(v.kind, VALUE_UNDEFINED);
    EXPECT_EQ(v.flags, 0u);
    // Reads the whole 8-byte payload, so a block pointer left behind by the release would show up
    // here.
    EXPECT_EQ(v.i64, 0);
}

TEST(RValue, SelfAssignmentChangesAndReleasesNothing) {
    RValue s = make_string("same");
    RefString* block = s.str;
    // Source and target are one object holding the only reference. Releasing the target first
    // would destroy the block before it could be taken again.
    RValue_Assign(s, s);
    EXPECT_EQ(s.str, block);
    EXPECT_EQ(block->refCount, 1);
    EXPECT_STREQ(RValue_GetText(s), "same");
    RValue_Free(s);
}

TEST(RValue, PayloadlessKindsCopyKindAndFlags) {
    const uint32_t kinds[] = {VALUE_UNDEFINED, VALUE_NULL,     VALUE_VEC3, VALUE_VEC4,
                              VALUE_VEC44,     VALUE_ACCESSOR, VALUE_UNSET};
    for (uint32_t kind : kinds) {
        RValue source = make_undefined();
        source.kind = kind;
        source.flags = 5;
        // The target starts with a string block, so the assignment has an old value to release as
        // well as a kind and flags to copy.
        RValue target = make_string("old");
        RValue_Assign(target, source);
        EXPECT_EQ(target.kind, kind);
        EXPECT_EQ(target.flags, 5u);
        RValue_Free(target);
    }
}

TEST(RValue, CopyingAStringSharesTheBlock) {
    RValue a = make_string("shared");
    RValue b = make_undefined();
    RValue_Assign(b, a);
    EXPECT_EQ(a.str, b.str);
    EXPECT_EQ(a.str->refCount, 2);
    // Drops one of the two references, 2 to 1, so the text must stay readable through b.
    RValue_Free(a);
    EXPECT_EQ(b.str->refCount, 1);
    EXPECT_STREQ(RValue_GetText(b), "shared");
    RValue_Free(b);
}

TEST(RValue, AssigningAnElementOfTheTargetsOwnArrayIsSafe) {
    RValue a = make_undefined();
    RValue inner = make_string("inner");
    RValue_ArraySet(a, inner, 0);
    // From here the array element is the text's only holder, so freeing the array before securing
    // the source would destroy the text as well.
    RValue_Free(inner);
    // a = a[0]: releasing a frees the block that holds the source.
    RValue_Assign(a, *RefArray_ElementPtr(a, 0));
    EXPECT_STREQ(RValue_GetText(a), "inner");
    RValue_Free(a);
}

namespace {
int s_deleted = 0;
struct Counted final : IValueOwned {
    ~Counted() override { ++s_deleted; }
};
} // namespace

TEST(RValue, OwnedPointerIsDeletedOnceAndCopiesDoNotOwn) {
    s_deleted = 0;
    RValue owner = make_owned_ptr(new Counted);
    RValue copy = RValue_Copy(owner);
    // The copy has the same pointer without the owning flag. If both carried it, freeing both
    // would delete the object twice.
    EXPECT_EQ(copy.flags & VALUE_FLAG_OWNS_OBJECT, 0u);
    EXPECT_EQ(copy.ptr, owner.ptr);
    RValue_Free(copy);
    EXPECT_EQ(s_deleted, 0);
    RValue_Free(owner);
    EXPECT_EQ(s_deleted, 1);

    // Lives on the stack, so it must never be deleted through a value. Its own destructor raises
    // the counter only when the test ends, after the last check.
    Counted unowned;
    RValue plain = make_ptr(&unowned);
    RValue_Free(plain);
    EXPECT_EQ(s_deleted, 1) << "without flag 8 the object is not deleted";
}

namespace {
int s_retains = 0;
int s_releases = 0;
void CountRetain(uint32_t, void*) {
    ++s_retains;
}
void CountRelease(uint32_t, void*) {
    ++s_releases;
}
} // namespace

TEST(RValue, ObjectKindsGoThroughTheHooks) {
    // A copy of the current hooks, taken before the change so the last line can restore them.
    const RValueObjectHooks saved = Core_Hooks().values;
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.values = {&CountRetain, &CountRelease, nullptr}; });
    s_retains = s_releases = 0;
    int object = 0;
    for (uint32_t kind : {VALUE_OBJECT, VALUE_ACCESSOR, VALUE_ITERATOR}) {
        RValue v = make_object_value(kind, &object);
        RValue copy = RValue_Copy(v);
        EXPECT_EQ(copy.ptr, &object);
        RValue_Free(copy);
        RValue_Free(v);
    }
    // Three kinds, each with a made value and a copy, give 3 x 2 = 6 retains, matched by 6
    // releases from the two frees per kind.
    EXPECT_EQ(s_retains, 6);
    EXPECT_EQ(s_releases, 6);
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches this line and
    // later tests get the saved hooks.
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.values = saved; });
}

TEST(RValueString, InitCopiesTextAndNullStaysNull) {
    RefString* block = RefString::Init("abc");
    EXPECT_EQ(block->length, 3);
    EXPECT_EQ(block->refCount, 1);
    EXPECT_STREQ(block->text, "abc");
    RefString_Release(block);

    // Null text still yields a block, one with length 0, and that block has to be released like
    // any other.
    RefString* none = RefString::Init(nullptr);
    EXPECT_EQ(none->text, nullptr);
    EXPECT_EQ(none->length, 0);
    // This drops the only reference, so the result is null and none must not be used afterwards.
    EXPECT_EQ(RefString_Unref(none), nullptr);
    EXPECT_EQ(RefString_Unref(nullptr), nullptr);
}

TEST(RValueString, SetStringReplacesWhatTheValueHeld) {
    RValue v = make_string("first");
    RefString* old = v.str;
    ++old->refCount; // keep the old block alive to watch its count
    EXPECT_TRUE(RValue_SetString(v, "second"));
    // The count was raised to 2 by hand; replacing the text gives up only the value's own
    // reference.
    EXPECT_EQ(old->refCount, 1);
    EXPECT_STREQ(RValue_GetText(v), "second");
    RefString_Release(old);
    // The new text may come from the value itself.
    EXPECT_TRUE(RValue_SetString(v, RValue_GetText(v)));
    // Holds only if the new text is copied before the old block, which is its source, is released.
    EXPECT_STREQ(RValue_GetText(v), "second");
    RValue_Free(v);
}

TEST(RValueString, FromRefStringSharesTheRecordWithoutTakingItsText) {
    RefString* record = RefString::Init("fixed text");
    RValue v = make_undefined();
    RValue_SetFromRefString(v, record);
    // One reference belongs to the test and one to the value; no second block is made.
    EXPECT_EQ(record->refCount, 2);
    RValue_Free(v);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_STREQ(record->text, "fixed text") << "the record keeps its text";
    RefString_Release(record);
}

TEST(RValueString, GetTextOnlyForStringsWithBlocks) {
    RValue n = make_real(1);
    EXPECT_EQ(RValue_GetText(n), nullptr);
    RValue s = make_string(nullptr);
    EXPECT_EQ(RValue_GetText(s), nullptr);
    RValue_Free(s);
}

TEST(RValueHashKey, KeysByKind) {
    ErrorCapture errors;
    // The fraction is cut toward zero: -7.9 gives -7, where rounding down would give -8.
    EXPECT_EQ(RValue_HashKey(make_real(-7.9)), -7);
    EXPECT_EQ(RValue_HashKey(make_int32(-5)), -5);
    // Only the low 32 bits form the key: 0x1234567800000009 keeps 0x00000009.
    EXPECT_EQ(RValue_HashKey(make_int64(0x1234567800000009LL)), 9);
    EXPECT_EQ(RValue_HashKey(make_undefined()), 0);
    ScopedValue s(make_string("123456789"));
    // CRC-32 of "123456789" without the final inversion.
    EXPECT_EQ(static_cast<uint32_t>(RValue_HashKey(s.v)), ~0xCBF43926u);
    ScopedValue a(make_array());
    ScopedValue b(RValue_Copy(a.v));
    EXPECT_EQ(RValue_HashKey(a.v), RValue_HashKey(b.v));
    // Checked before the unset value is hashed, so the single message found afterwards must come
    // from that call.
    EXPECT_TRUE(errors.Messages().empty());
    RValue_HashKey(make_unset());
    EXPECT_EQ(errors.Only(), "HASH argument is unset");
}

namespace {

// RefString::Destroy frees the text; with REFSTRING_DELETE the block goes too, as the last
// release of a block does.
TEST(RefStringDestroy, TheTextGoesAndTheBlockWhenAsked) {
    RefString* kept = RefString::Init("words");
    ASSERT_NE(kept, nullptr);
    // Without the delete flag the block itself survives, which is why its fields can still be read
    // below.
    kept->Destroy(0);
    EXPECT_EQ(kept->text, nullptr);
    EXPECT_EQ(kept->length, 0);
    kept->Destroy(REFSTRING_DELETE); // a block without text is deleted too (the leak check sees it)

    RValue shared = make_string("shared");
    RValue copy = make_undefined();
    RValue_Assign(copy, shared);
    EXPECT_EQ(shared.str->refCount, 2);
    RValue_Free(shared);
    EXPECT_STREQ(RValue_GetText(copy), "shared"); // one reference left: not destroyed
    RValue_Free(copy);
}

// A form derived from a block's text lives as long as the text: the last release of the block,
// and Destroy without the delete flag, delete it; releases that leave a reference keep it.
struct RefStringDerivedForm : IValueOwned {
    explicit RefStringDerivedForm(int* deleted) : deleted_(deleted) {}
    ~RefStringDerivedForm() override { ++*deleted_; }
    // Points at a counter local to the test, which must outlive the form.
    int* deleted_;
};

TEST(RefStringDestroy, TheDerivedFormGoesWithTheText) {
    int deleted = 0;
    RValue text = make_string("measured");
    EXPECT_EQ(text.str->derived, nullptr) << "a new block has none";
    // The block takes over the form; the test never deletes it itself.
    text.str->derived = new RefStringDerivedForm(&deleted);
    RValue copy = RValue_Copy(text);
    RValue_Free(text);
    EXPECT_EQ(deleted, 0) << "the copy still holds the block";
    EXPECT_NE(copy.str->derived, nullptr);
    RValue_Free(copy);
    EXPECT_EQ(deleted, 1);

    RefString* kept = RefString::Init("kept");
    kept->derived = new RefStringDerivedForm(&deleted);
    kept->Destroy(0);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(kept->derived, nullptr);
    kept->Destroy(REFSTRING_DELETE);
    // The earlier Destroy cleared the derived pointer, so deleting the block does not delete the
    // form a second time.
    EXPECT_EQ(deleted, 2);
}

} // namespace
