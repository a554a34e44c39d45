// Value records of the containers' text form: the exact bytes written, round trips, the
// three read encodings, the unsupported-kind messages and hostile counts.
#include "ds/DS_Core.h"

#include "core/Memory_Manager.h"
#include "ds/Stream_Byte.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the bytes before the stream's position as hex. ToHex returns a block that the caller must
// free, so the text is copied before MEM_FREE. It returns null when nothing has been written,
// which becomes an empty string here.
std::string HexOf(const CStream& stream) {
    char* text = stream.ToHex();
    std::string hex = text != nullptr ? text : "";
    MEM_FREE(text);
    return hex;
}

// A stream filled from hex, read from the start.
struct HexStream {
    explicit HexStream(const char* hex) { stream.FromHex(hex); }
    CStream stream;
};

// Builds an array by setting each cell at its row and column. An empty row makes no call of its
// own, so it exists just when a later row is set: {{a}, {}, {b}} gives three rows, but a trailing
// {} would add none. The caller frees the result, and still frees the element values it passed in.
RValue ArrayOfRows(const std::vector<std::vector<RValue>>& rows) {
    RValue array = make_array();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            RefArray_SetValue(array, rows[r][c], ArrayIndex(static_cast<int32_t>(r), static_cast<int32_t>(c)));
    return array;
}

// Nesting depth of the first element chain of an array value.
int NestingDepth(const RValue& value) {
    int depth = 0;
    const RValue* current = &value;
    // Each array is counted before it is checked for content, so an array without elements has
    // depth 1 and a plain number has depth 0. Only the first element of row 0 is followed; arrays
    // in other cells do not count.
    while (current->kind == VALUE_ARRAY) {
        ++depth;
        const RefArray* block = current->arr;
        if (block == nullptr || block->rowCount == 0 || block->rows[0].length == 0) break;
        current = &block->rows[0].values[0];
    }
    return depth;
}

TEST(DsValueWrite, ListOfNumberAndStringHasTheKnownBytes) {
    CStream stream;
    // The kind and count of the list are written by hand, since DS_WriteValue writes just the
    // value records. 302 is 0x12E, hence the leading bytes 2E010000.
    stream.WriteInt32(302);
    stream.WriteInt32(2);
    RValue number = make_real(1.0);
    RValue text = make_string("ab");
    DS_WriteValue(&stream, number);
    DS_WriteValue(&stream, text);
    EXPECT_EQ(HexOf(stream), "2E0100000200000000000000000000000000F03F01000000020000006162");
    RValue_Free(text);
}

// Each record starts with a four-byte kind word, and the kind decides what follows. A bool is
// stored as a full double, so true becomes 1.0, while undefined and null end after the kind.
// Numbers are little-endian: the int32 -2 is FEFFFFFF.
TEST(DsValueWrite, PayloadBytesPerKind) {
    struct Case {
        RValue value;
        const char* hex;
    };
    const Case cases[] = {
        {make_bool(true), "0D000000000000000000F03F"},
        {make_undefined(), "05000000"},
        {make_int32(-2), "07000000FEFFFFFF"},
        {make_int64(0x0102030405060708LL), "0A0000000807060504030201"},
        {make_null(), "0C000000"}, // no payload of its own
    };
    for (const Case& c : cases) {
        CStream stream;
        DS_WriteValue(&stream, c.value);
        EXPECT_EQ(HexOf(stream), c.hex) << "kind " << c.value.kind;
    }
    CStream stream;
    // An empty string still has its length word: kind 1, then length 0, eight bytes in all. A
    // reader can therefore expect a length after every string kind.
    RValue empty = make_string("");
    DS_WriteValue(&stream, empty);
    EXPECT_EQ(HexOf(stream), "0100000000000000");
    RValue_Free(empty);
}

// The row count comes once, and each row then carries its own length, so rows may differ in size.
// Elements are complete records with their own kind words, which is what lets arrays nest.
TEST(DsValueWrite, ArrayIsRowCountThenRowsOfRecords) {
    RValue array = ArrayOfRows({{make_real(2.0)}, {make_int32(1), make_undefined()}});
    CStream stream;
    DS_WriteValue(&stream, array);
    EXPECT_EQ(HexOf(stream),
              "02000000"
              "02000000" // array, 2 rows
              "01000000"
              "000000000000000000000040" // row 0: 2.0
              "02000000"
              "0700000001000000"
              "05000000"); // row 1: int32 1, undefined
    RValue_Free(array);
}

TEST(DsValueWrite, MarkedNumbersAreBareKindWordsWithAMessage) {
    struct Case {
        uint32_t mark;
        const char* hex;
        const char* message;
    };
    const Case cases[] = {
        {KIND_MARK_DS_LIST, "00000040", "Attempting to WriteValue for unsupported type 1073741824\n"},
        {KIND_MARK_DS_MAP, "00000080", "Attempting to WriteValue for unsupported type -2147483648\n"},
    };
    for (const Case& c : cases) {
        // The capture is created inside the loop so that its text holds the message of this case
        // alone.
        ConsoleCapture capture;
        RValue nested = make_real(3.0);
        // The mark is a high bit added to the kind of a real. The record then consists of the
        // marked kind word alone, and the payload 3.0 is dropped. The message prints the word as a
        // signed number, so 0x80000000 shows as -2147483648.
        nested.kind |= c.mark;
        CStream stream;
        DS_WriteValue(&stream, nested);
        EXPECT_EQ(HexOf(stream), c.hex);
        EXPECT_EQ(capture.debug.text, c.message);
    }
}

TEST(DsValueRoundTrip, CurrentEncodingGivesEqualValuesWithFlagsZero) {
    int anchor = 0;
    std::vector<RValue> values = {make_real(-0.25), make_bool(true),       make_string("h\xC3\xA9llo"),
                                  make_string(""),  make_int32(INT32_MIN), make_int64(INT64_MAX),
                                  make_undefined(), make_ptr(&anchor)};
    CStream stream;
    for (RValue& v : values) {
        // The flag is set before writing so that the later check for flags 0 means something:
        // flags are not part of the record, and a value read back starts without them.
        v.flags = VALUE_FLAG_WRITABLE;
        DS_WriteValue(&stream, v);
    }
    stream.SetPosition(0);
    for (const RValue& expected : values) {
        // The target holds a string before the read, which shows that the read replaces kind,
        // flags and payload of whatever was there.
        RValue read = make_string("old contents");
        DS_ReadValue(read, &stream, DsValueEncoding::Current);
        ASSERT_EQ(read.kind, expected.kind);
        EXPECT_EQ(read.flags, 0u);
        if (expected.kind == VALUE_STRING) {
            EXPECT_STREQ(RValue_GetText(read), RValue_GetText(expected));
        } else if (expected.kind != VALUE_UNDEFINED) {
            // Comparing i64 checks the raw 64-bit payload, which covers reals, bools, integers and
            // the pointer in one test. Strings are compared by text instead because the two values
            // need not share a block.
            EXPECT_EQ(read.i64, expected.i64);
        }
        RValue_Free(read);
    }
    for (RValue& v : values) RValue_Free(v);
}

TEST(DsValueRoundTrip, NestedArraysKeepTheirRows) {
    RValue inner = ArrayOfRows({{make_real(7.0), make_real(8.0)}});
    RValue text = make_string("x");
    // The empty middle row exists because row 2 is set after it. It checks that a row of length 0
    // is written and read without shifting the rows that follow.
    RValue outer = ArrayOfRows({{inner, text}, {}, {make_bool(false)}});
    CStream stream;
    DS_WriteValue(&stream, outer);
    // The position after writing is the length of the record. The read has to end at the same
    // place, otherwise a record following the array would be read from the wrong byte.
    const int written = stream.GetPosition();
    stream.SetPosition(0);
    RValue read = make_undefined();
    DS_ReadValue(read, &stream, DsValueEncoding::Current);
    ASSERT_EQ(RValue_ArrayRowCount(read), 3);
    EXPECT_EQ(RValue_ArrayRowLength(read, 0), 2);
    EXPECT_EQ(RValue_ArrayRowLength(read, 1), 0);
    EXPECT_EQ(RValue_ArrayRowLength(read, 2), 1);
    // This refers to a value inside the array just read, so it is valid until that array is freed
    // and must not be freed on its own.
    const RValue& innerRead = read.arr->rows[0].values[0];
    ASSERT_EQ(RValue_ArrayRowLength(innerRead, 0), 2);
    EXPECT_EQ(innerRead.arr->rows[0].values[1].real, 8.0);
    EXPECT_STREQ(RValue_GetText(read.arr->rows[0].values[1]), "x");
    EXPECT_EQ(read.arr->rows[2].values[0].kind, static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_EQ(stream.GetPosition(), written);
    RValue_Free(read);
    RValue_Free(outer);
    RValue_Free(text);
    RValue_Free(inner);
}

TEST(DsValueRead, LowerCaseHexReadsTheSameRecords) {
    HexStream in("0000000000000000000008400100000002000000616a");
    RValue value = make_undefined();
    DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
    EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(value.real, 3.0);
    DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
    EXPECT_STREQ(RValue_GetText(value), "aj");
    RValue_Free(value);
}

// A marked kind is followed by no payload, matching what the writer emits. The read consumes just
// the four bytes of the kind, so the next record, the real 3.0, begins directly after it.
TEST(DsValueRead, MarkedKindGivesUndefinedAndTheNextRecordStillReads) {
    ConsoleCapture capture;
    HexStream in("00000040"
                 "000000000000000000000840");
    RValue value = make_real(5.0);
    DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
    EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(capture.debug.text, "Attempting to ReadValue for unsupported type 1073741824\n");
    DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
    EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(value.real, 3.0);
}

// The same bytes are read in both encodings. Previous stops after the kind and gives false,
// leaving the position at 4; Current also takes the eight-byte double and ends at 12. Reading with
// the wrong encoding would therefore misplace every record after the first bool.
TEST(DsValueRead, BoolPayloadDependsOnTheEncoding) {
    // Kind 13 followed by the double 1.0.
    const char* hex = "0D000000000000000000F03F";
    {
        HexStream in(hex);
        RValue value = make_undefined();
        DS_ReadValue(value, &in.stream, DsValueEncoding::Previous);
        EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_BOOL));
        EXPECT_EQ(value.real, 0.0);
        EXPECT_EQ(in.stream.GetPosition(), 4);
    }
    {
        HexStream in(hex);
        RValue value = make_undefined();
        DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
        EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_BOOL));
        EXPECT_EQ(value.real, 1.0);
        EXPECT_EQ(in.stream.GetPosition(), 12);
    }
}

// Apart from the real, these kinds consume the kind word alone, even where more bytes follow: the
// int32 case leaves its 01000000 unread and gives 0. Marked and unknown kinds become undefined
// without a message, whereas Current reports a marked kind.
TEST(DsValueRead, PreviousEncodingKindsWithoutPayload) {
    struct Case {
        const char* hex;
        uint32_t kind;
    };
    const Case cases[] = {
        {"000000000000000000000840", VALUE_REAL}, // a double follows
        {"0300000001000000", VALUE_PTR},          // null pointer, nothing consumed after the kind
        {"0700000001000000", VALUE_INT32},
        {"0C000000", VALUE_NULL},
        {"00000040", VALUE_UNDEFINED}, // a marked number would name container 0
        {"00000080", VALUE_UNDEFINED},
        {"06000000", VALUE_UNDEFINED}, // an object needs its pointer
        {"0E000000", VALUE_UNDEFINED},
    };
    for (const Case& c : cases) {
        ConsoleCapture capture;
        HexStream in(c.hex);
        // Starting from 9.0 makes the i64 check below prove that the payload was cleared and not
        // merely left at zero.
        RValue value = make_real(9.0);
        DS_ReadValue(value, &in.stream, DsValueEncoding::Previous);
        EXPECT_EQ(value.kind, c.kind) << c.hex;
        if (c.kind != VALUE_REAL) {
            EXPECT_EQ(value.i64, 0) << c.hex;
            EXPECT_EQ(in.stream.GetPosition(), 4) << c.hex;
        }
        EXPECT_TRUE(capture.debug.text.empty()) << c.hex;
        RValue_Free(value);
    }
}

// The encoding must be passed down to the elements. If the bool were read as Current, it would
// take the next eight zero bytes as its double, and the leftover 00000040 would be read as the
// kind of the second element.
TEST(DsValueRead, PreviousEncodingArrayElementsUseThePreviousEncoding) {
    // Array of one row: bool (no payload in this encoding), then the number 2.
    HexStream in("02000000"
                 "01000000"
                 "02000000"
                 "0D000000"
                 "000000000000000000000040");
    RValue value = make_undefined();
    DS_ReadValue(value, &in.stream, DsValueEncoding::Previous);
    ASSERT_EQ(RValue_ArrayRowLength(value, 0), 2);
    EXPECT_EQ(value.arr->rows[0].values[0].kind, static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_EQ(value.arr->rows[0].values[1].real, 2.0);
    RValue_Free(value);
}

// A legacy record has the same three parts whatever its kind: kind, double, text. A string takes
// the text and ignores the double; the other kinds tested take the double and ignore the text. The
// unused part still has to be consumed, or the next record would start too early.
TEST(DsValueRead, LegacyRecordsCarryKindDoubleAndText) {
    CStream stream;
    stream.WriteInt32(VALUE_STRING);
    stream.WriteDouble(4.0);
    stream.WriteString("text");
    stream.WriteInt32(VALUE_REAL);
    stream.WriteDouble(6.5);
    stream.WriteString("ignored");
    stream.WriteInt32(VALUE_ARRAY); // no arrays in this encoding: the double
    stream.WriteDouble(1.5);
    // A null text is stored as length 0, so the record keeps its third part and the final position
    // still matches.
    stream.WriteString(nullptr);
    const int written = stream.GetPosition();
    stream.SetPosition(0);
    RValue value = make_undefined();
    DS_ReadValue(value, &stream, DsValueEncoding::Legacy);
    EXPECT_STREQ(RValue_GetText(value), "text");
    DS_ReadValue(value, &stream, DsValueEncoding::Legacy);
    EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(value.real, 6.5);
    DS_ReadValue(value, &stream, DsValueEncoding::Legacy);
    EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(value.real, 1.5);
    EXPECT_EQ(stream.GetPosition(), written);
}

// The kind word 0 is complete, but two bytes are too few for the double, so it reads as 0 and the
// position stays at 4. The next read finds too few bytes for a kind word as well, gets 0, and that
// is again the kind of a real.
TEST(DsValueRead, TextEndingEarlyGivesNumberZero) {
    HexStream in("00000000"
                 "0000");
    RValue value = make_string("x");
    DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
    EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(value.real, 0.0);
    DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
    EXPECT_EQ(value.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(value.real, 0.0);
}

// A count from the text must not decide how much memory is taken. FFFFFF7F is 2147483647, 00000080
// is the lowest int32 and FFFFFFFF is -1. The value remains an array in each case, but its rows
// and lengths are limited to what the remaining text could hold.
TEST(DsValueRead, HugeArrayCountsAreCutToTheTextLength) {
    struct Case {
        const char* hex;
        int32_t maxRows;
    };
    // clang-format off
    const Case cases[] = {
        {"02000000" "FFFFFF7F" "FFFFFF7F", 1},         // rows and length far past the end
        {"02000000" "00000080", 0},                    // negative row count
        {"02000000" "01000000" "FFFFFFFF", 1},         // negative row length
    };
    // clang-format on
    for (const Case& c : cases) {
        HexStream in(c.hex);
        RValue value = make_undefined();
        DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
        ASSERT_EQ(value.kind, static_cast<uint32_t>(VALUE_ARRAY)) << c.hex;
        EXPECT_LE(RValue_ArrayRowCount(value), c.maxRows) << c.hex;
        for (int32_t r = 0; r < RValue_ArrayRowCount(value); ++r)
            EXPECT_LE(RValue_ArrayRowLength(value, r), 1) << c.hex;
        RValue_Free(value);
    }
}

TEST(DsValueRead, NestedRunawayArraysShareOneBudget) {
    // Each level: an array of one row claiming a huge length, whose first element opens the
    // next level. Without a shared budget every level could take the whole remaining text as
    // its length; with it, all levels together take at most one slot per 4 bytes of text.
    std::string hex;
    const int levels = 64;
    for (int i = 0; i < levels; ++i)
        hex += "02000000"
               "01000000"
               "FFFFFF7F";
    ConsoleCapture capture; // the rest of the text reads as unsupported kind words
    HexStream in(hex.c_str());
    // Each level adds 12 bytes, so 64 levels make 768 bytes and a budget of 192 slots.
    const int64_t textSlots = in.stream.GetSize() / 4;
    RValue value = make_undefined();
    DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
    int64_t slots = 0;
    const RValue* current = &value;
    // Adds up the rows and the first row's length at each level along the chain of first elements.
    // An array without rows, or with an empty first row, ends the walk before values[0] is
    // touched.
    while (current->kind == VALUE_ARRAY && current->arr->rowCount > 0) {
        slots += current->arr->rowCount + current->arr->rows[0].length;
        if (current->arr->rows[0].length == 0) break;
        current = &current->arr->rows[0].values[0];
    }
    EXPECT_LE(slots, textSlots);
    // At least two levels must have been read, so a reader that met the budget by refusing all
    // nested arrays would fail here.
    EXPECT_GE(NestingDepth(value), 2);
    RValue_Free(value);
}

TEST(DsValueRead, NestingPastTheLimitEndsTheRecord) {
    std::string hex;
    const int levels = DS_VALUE_MAX_DEPTH + 20;
    for (int i = 0; i < levels; ++i)
        hex += "02000000"
               "01000000"
               "01000000";
    hex += "000000000000000000000840"; // the innermost element
    hex += "07000000"
           "05000000"; // a record after the array
    HexStream in(hex.c_str());
    RValue value = make_undefined();
    DS_ReadValue(value, &in.stream, DsValueEncoding::Current);
    // The limit counts levels below the outermost array, while NestingDepth counts the outermost
    // one too, hence the 1 added.
    EXPECT_EQ(NestingDepth(value), DS_VALUE_MAX_DEPTH + 1);
    // After the cut, the leftover counts of the deeper levels could be mistaken for kind words.
    // The reader moves to the end instead, so the int32 record appended after the array is lost as
    // well, and the next read gives the number 0.
    EXPECT_EQ(in.stream.GetPosition(), in.stream.GetSize());
    RValue next = make_undefined();
    DS_ReadValue(next, &in.stream, DsValueEncoding::Current);
    EXPECT_EQ(next.kind, static_cast<uint32_t>(VALUE_REAL)); // as if the text had ended
    // Writing it back cuts the nesting at the same depth.
    CStream out;
    DS_WriteValue(&out, value);
    // Writing leaves the position at the end, so it must go back to 0 before the copy can be read.
    out.SetPosition(0);
    DS_ReadValue(next, &out, DsValueEncoding::Current);
    EXPECT_LE(NestingDepth(next), DS_VALUE_MAX_DEPTH + 1);
    RValue_Free(next);
    RValue_Free(value);
}

} // namespace
