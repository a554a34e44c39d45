// Binary form of values: exact bytes, round trips of every kind, and reading truncated
// or malformed input.
#include "core/Value_Serialise.h"

#include "core/Value_Convert.h"
#include "core/Value_Text.h"

#include "Value_TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Writes the value to a fresh stream and returns a copy of the bytes, since the stream ends with
// this function. A failed write is reported in the calling test, but whatever was written is still
// returned.
std::vector<uint8_t> Bytes(const RValue& value) {
    ValueByteStream stream;
    EXPECT_TRUE(RValue_Serialise(value, stream));
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
}

// Copies the number in the machine's own byte order, so the expected bytes follow the host.
void PutS32(std::vector<uint8_t>& out, int32_t n) {
    uint8_t b[4];
    std::memcpy(b, &n, 4);
    out.insert(out.end(), b, b + 4);
}
void PutF64(std::vector<uint8_t>& out, double n) {
    uint8_t b[8];
    std::memcpy(b, &n, 8);
    out.insert(out.end(), b, b + 8);
}
// The + 1 takes the terminating zero along: "a" becomes the two bytes 61 00.
void PutText(std::vector<uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// Same kind word and same contents, arrays compared element by element.
::testing::AssertionResult SameValue(const RValue& a, const RValue& b) {
    // Compares the whole kind word, mark bits included. The switch then masks the marks off, so a
    // marked number still has its payload compared.
    if (a.kind != b.kind) return ::testing::AssertionFailure() << "kind " << a.kind << " vs " << b.kind;
    switch (a.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT64:
    case VALUE_PTR:
        // Compares bits and not numbers, so a real must come back exactly: 0.0 and -0.0 would
        // count as different.
        if (a.i64 != b.i64) return ::testing::AssertionFailure() << "payload differs";
        break;
    case VALUE_INT32:
        // Only the 32 bits of the number count; the other half of the payload is not part of an
        // int32.
        if (a.i32 != b.i32) return ::testing::AssertionFailure() << "int32 differs";
        break;
    case VALUE_STRING: {
        const char* ta = RValue_GetText(a);
        const char* tb = RValue_GetText(b);
        // Null text and empty text count as equal here, so a test that cares about the difference
        // has to check it itself.
        if (std::string(ta ? ta : "") != std::string(tb ? tb : ""))
            return ::testing::AssertionFailure() << "text " << (ta ? ta : "") << " vs " << (tb ? tb : "");
        break;
    }
    case VALUE_ARRAY: {
        int32_t rows = RValue_ArrayRowCount(a);
        // Row counts, and below them row lengths, must agree before elements are compared, or the
        // indexing could run past the end of b.
        if (rows != RValue_ArrayRowCount(b)) return ::testing::AssertionFailure() << "row count differs";
        for (int32_t r = 0; r < rows; ++r) {
            int32_t length = RValue_ArrayRowLength(a, r);
            if (length != RValue_ArrayRowLength(b, r)) return ::testing::AssertionFailure() << "row length differs";
            for (int32_t c = 0; c < length; ++c) {
                // Recurses into nested arrays, so neither value may contain itself. Each level
                // appends its position, so a deep failure lists the innermost place first.
                auto inner = SameValue(a.arr->rows[r].values[c], b.arr->rows[r].values[c]);
                if (!inner) return inner << " at [" << r << "," << c << "]";
            }
        }
        break;
    }
    // The remaining kinds match on the kind word alone; a payload they might carry is not
    // compared.
    default:
        break;
    }
    return ::testing::AssertionSuccess();
}

// Overwrites only the kind of an undefined value, which gives kinds such as object or iterator
// without any real object behind them.
RValue KindValue(uint32_t kind) {
    RValue v = make_undefined();
    v.kind = kind;
    return v;
}

// A two-row array holding every kind, with a nested array and a shared string.
RValue EveryKind() {
    RValue a = make_undefined();
    RValue s = make_string("h\xC3\xA9llo");
    RValue inner = make_undefined();
    RValue_ArraySet(inner, make_int32(-3), 0);
    // Writes row 1, column 1 while [1,0] is never assigned, so the round trip also covers a gap in
    // a row.
    RValue_ArraySet(inner, s, ArrayIndex(1, 1));
    RValue marked = make_real(12);
    marked.kind |= KIND_MARK_DS_LIST;
    // The tables hold plain struct copies that add no reference. The array takes its own when an
    // element is set, so only s, inner and empty are freed below.
    const RValue row0[] = {make_real(2.5),
                           make_bool(true),
                           s,
                           make_int32(INT32_MIN),
                           make_int64(INT64_MAX),
                           make_ptr(reinterpret_cast<void*>(uintptr_t{0xFFFFFFFF12345678})),
                           marked};
    const RValue row1[] = {KindValue(VALUE_UNDEFINED), KindValue(VALUE_NULL),
                           KindValue(VALUE_VEC3),      KindValue(VALUE_VEC4),
                           KindValue(VALUE_VEC44),     KindValue(VALUE_ACCESSOR),
                           KindValue(VALUE_ITERATOR),  KindValue(VALUE_OBJECT),
                           KindValue(VALUE_UNSET),     inner};
    // The bounds 7 and 10 must match the number of entries in row0 and row1; change them together.
    for (int32_t c = 0; c < 7; ++c) RValue_ArraySet(a, row0[c], ArrayIndex(0, c));
    for (int32_t c = 0; c < 10; ++c) RValue_ArraySet(a, row1[c], ArrayIndex(1, c));
    RValue empty = make_array();
    // Index 2 adds a third row after the two filled from the tables.
    RValue_ArraySet(a, empty, ArrayIndex(2, 0)); // an empty nested array
    RValue_Free(empty);
    RValue_Free(inner);
    RValue_Free(s);
    // Hands the array over to the caller, who must free it; the tests do so by wrapping it in a
    // ScopedValue.
    return RValue_Take(a);
}

// The reader releases what out held before, so out must be a valid value and not uninitialised
// memory.
bool ReadBack(const std::vector<uint8_t>& bytes, RValue& out) {
    ValueByteStream stream(bytes.data(), bytes.size());
    return RValue_DeSerialise(out, stream);
}
} // namespace

TEST(RValueSerialise, NumberBytes) {
    std::vector<uint8_t> expected;
    // A real is kind word 0 followed by its 8 bytes, 12 bytes in all.
    PutS32(expected, 0);
    PutF64(expected, 2.5);
    EXPECT_EQ(Bytes(make_real(2.5)), expected);
}

TEST(RValueSerialise, ArrayOfOneStringBytes) {
    ScopedValue a, s(make_string("a"));
    RValue_ArraySet(a.v, s.v, 0);
    std::vector<uint8_t> expected;
    // The words in order are array kind 2, one row, row length 1, then the element: string kind 1
    // and its text. That makes 4 x 4 + 2 = 18 bytes.
    PutS32(expected, 2);
    PutS32(expected, 1);
    PutS32(expected, 1);
    PutS32(expected, 1);
    PutText(expected, "a");
    EXPECT_EQ(Bytes(a.v), expected);
}

TEST(RValueSerialise, MarkedNumberKeepsItsNumber) {
    RValue marked = make_real(7);
    marked.kind |= KIND_MARK_DS_MAP;
    std::vector<uint8_t> expected;
    // The mark is written as part of the kind word, and the number follows as for an unmarked
    // real.
    PutS32(expected, static_cast<int32_t>(VALUE_REAL | KIND_MARK_DS_MAP));
    PutF64(expected, 7);
    EXPECT_EQ(Bytes(marked), expected);
    ScopedValue back;
    ASSERT_TRUE(ReadBack(expected, back.v));
    EXPECT_EQ(back->kind, VALUE_REAL | KIND_MARK_DS_MAP);
    EXPECT_EQ(back->real, 7.0);
}

TEST(RValueSerialise, EveryKindRoundTrips) {
    ScopedValue original(EveryKind());
    std::vector<uint8_t> bytes = Bytes(original.v);
    ScopedValue back;
    // ASSERT stops the test here on failure, because the lines below follow the array pointer.
    ASSERT_TRUE(ReadBack(bytes, back.v));
    EXPECT_TRUE(SameValue(original.v, back.v));
    EXPECT_EQ(back->arr->owner, &back.v) << "the read array belongs to the value it was read into";
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(Bytes(back.v), bytes);
}

TEST(RValueSerialise, EachScalarKindRoundTrips) {
    const RValue values[] = {
        make_real(-0.1),  make_bool(false), make_int32(5), make_int64(-5),
        make_undefined(), make_null(),      make_unset(),  make_ptr(reinterpret_cast<void*>(0x1000))};
    for (const RValue& v : values) {
        // Each target starts as a string, so every read also has to replace a block that is
        // already held.
        ScopedValue back(make_string("was a string"));
        ASSERT_TRUE(ReadBack(Bytes(v), back.v)) << RValue_KindName(v);
        EXPECT_TRUE(SameValue(v, back.v)) << RValue_KindName(v);
    }
}

TEST(RValueSerialise, NullTextIsWrittenAsByteFour) {
    ScopedValue s(make_string(nullptr));
    std::vector<uint8_t> expected;
    PutS32(expected, 1);
    PutText(expected, "\x04");
    EXPECT_EQ(Bytes(s.v), expected);
    ScopedValue back;
    ASSERT_TRUE(ReadBack(expected, back.v));
    // The null does not come back as null: the reader returns the one-character text that was
    // written in its place.
    EXPECT_STREQ(RValue_GetText(back.v), "\x04");
}

TEST(RValueSerialise, ArrayHoldingItselfIsWrittenFinitely) {
    ScopedValue a;
    RValue_ArraySet(a.v, make_real(1), 0);
    RValue_ArraySet(a.v, a.v, 1); // a[1] = a
    std::vector<uint8_t> expected;
    PutS32(expected, 2);
    PutS32(expected, 1);
    PutS32(expected, 2);
    PutS32(expected, 0);
    PutF64(expected, 1);
    PutS32(expected, 2);
    PutS32(expected, 0); // the inner occurrence: no rows
    EXPECT_EQ(Bytes(a.v), expected);
    // Overwrites the element that refers to the array itself, breaking the cycle before the
    // ScopedValue frees a.
    RValue_ArraySet(a.v, make_real(0), 1);
}

TEST(RValueSerialise, DeserialiseReleasesTheOldValueAndNeverOwnsAPointer) {
    // Static because a member function of a local class cannot use an ordinary local variable of
    // the enclosing function.
    static int deleted = 0;
    struct Owned final : IValueOwned {
        ~Owned() override { ++deleted; }
    };
    ScopedValue target(make_owned_ptr(new Owned));
    std::vector<uint8_t> bytes;
    // A pointer is stored as its kind word and an 8-byte address. No flags are stored, so
    // ownership cannot come from the input.
    PutS32(bytes, VALUE_PTR);
    uint64_t address = 0x1234;
    bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&address), reinterpret_cast<uint8_t*>(&address) + 8);
    ASSERT_TRUE(ReadBack(bytes, target.v));
    EXPECT_EQ(deleted, 1) << "the old owned object was released";
    EXPECT_EQ(target->flags, 0u) << "a read pointer never owns";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(target->ptr), 0x1234u);
}

TEST(RValueSerialise, EveryTruncationFailsCleanly) {
    ScopedValue original(EveryKind());
    std::vector<uint8_t> bytes = Bytes(original.v);
    // Runs from an empty input to one byte short of the full form, so each prefix cuts the value
    // somewhere.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A copy of exactly the prefix, so reading one byte too far is caught.
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        ValueByteStream stream(prefix.data(), prefix.size());
        // Starts with a string to show that a failed read does not leave the old value in place:
        // the result must be undefined.
        ScopedValue back(make_string("old"));
        EXPECT_FALSE(RValue_DeSerialise(back.v, stream)) << "prefix of " << length;
        EXPECT_EQ(back->kind, VALUE_UNDEFINED);
    }
}

TEST(RValueSerialise, MalformedInputFails) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto build = [](std::initializer_list<int32_t> words) {
        std::vector<uint8_t> out;
        for (int32_t w : words) PutS32(out, w);
        return out;
    };
    // The words follow the stored order of kind, row count, row length and elements. For example
    // {2, 1, -5} is an array with one row of length -5, and {2, 1, 1} ends where its only element
    // should begin.
    std::vector<Case> cases = {
        {"unknown kind", build({15})},
        {"unknown kind with mark", build({static_cast<int32_t>(0x80000010u)})},
        {"negative row count", build({2, -1})},
        {"row count beyond the input", build({2, 0x7FFFFFFF})},
        {"negative row length", build({2, 1, -5})},
        {"row length beyond the input", build({2, 1, 0x40000000})},
        {"element kind missing", build({2, 1, 1})},
        {"string without terminator",
         [] {
             std::vector<uint8_t> out;
             PutS32(out, 1);
             // The input ends right after this character, so the search for the terminating zero
             // must stop at the end of the bytes.
             out.push_back('a');
             return out;
         }()},
    };
    // Arrays nested deeper than the reader accepts.
    std::vector<uint8_t> deep;
    // Counts from 0 through the limit plus 1, which makes limit + 2 nested arrays: 258 for a limit
    // of 256.
    for (int i = 0; i <= VALUE_SERIALISE_MAX_DEPTH + 1; ++i) {
        PutS32(deep, 2);
        PutS32(deep, 1);
        PutS32(deep, 1);
    }
    // Kind 5 has no bytes after it, so the input is otherwise complete and only the nesting can
    // make the read fail.
    PutS32(deep, 5);
    cases.push_back({"nesting too deep", deep});
    for (const Case& c : cases) {
        ScopedValue back;
        EXPECT_FALSE(ReadBack(c.bytes, back.v)) << c.name;
        EXPECT_EQ(back->kind, VALUE_UNDEFINED) << c.name;
    }
}

TEST(RValueSerialise, DeepestAcceptedNestingReadsBack) {
    std::vector<uint8_t> bytes;
    // Exactly as many one-element arrays as the limit, with a payload-free value inside the last.
    for (int i = 0; i < VALUE_SERIALISE_MAX_DEPTH; ++i) {
        PutS32(bytes, 2);
        PutS32(bytes, 1);
        PutS32(bytes, 1);
    }
    PutS32(bytes, 5);
    ScopedValue back;
    EXPECT_TRUE(ReadBack(bytes, back.v));
}

TEST(RValueSerialise, VeryDeepNestingIsWrittenCutAndReadsBack) {
    RValue inner = make_undefined();
    RValue_ArraySet(inner, make_real(5), 0);
    // Wraps the first array 300 times, giving 301 nested arrays, well past the 256 the writer
    // keeps.
    for (int level = 0; level < 300; ++level) {
        RValue outer = make_undefined();
        RValue_ArraySet(outer, inner, 0);
        // The outer array holds its own reference by now, so this one can go before inner is
        // reused for the next level.
        RValue_Free(inner);
        inner = RValue_Take(outer);
    }
    // Takes over inner without adding a reference, so inner must not be freed separately.
    ScopedValue deep(inner);
    // The write must succeed even though the value is too deep; the cut is not reported as a
    // failure.
    std::vector<uint8_t> bytes = Bytes(deep.v);
    // 256 levels of kind, row count and row length, then the cut level: kind and 0 rows.
    EXPECT_EQ(bytes.size(), 256u * 12u + 8u);
    ScopedValue back;
    ASSERT_TRUE(ReadBack(bytes, back.v));
    const RValue* level = &back.v;
    int depth = 0;
    // Follows the single element downwards. The array written at the cut has 0 rows, which ends
    // the walk.
    while (RValue_ArrayRowCount(*level) == 1) {
        level = RefArray_ElementPtr(*level, 0);
        ++depth;
    }
    EXPECT_EQ(depth, VALUE_SERIALISE_MAX_DEPTH);
    // Shows that the walk stopped at the empty array left by the cut and not at the number 5 at
    // the bottom of the original.
    EXPECT_EQ(level->kind, VALUE_ARRAY);
}
