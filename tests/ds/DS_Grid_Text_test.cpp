// The grid's text form: the record layout and cell order, the tags and encodings a reader
// takes, and texts whose sizes do not fit.
#include "core/Memory_Manager.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_Grid.h"
#include "ds/DS_Grid_TestSupport.h"
#include "ds/Stream_Byte.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include "support/Test_Values.h"
#include <cctype>
#include <functional>
#include <string>

namespace {

// The grid hands out a block that the caller frees with MEM_FREE. A null text becomes "<null>",
// because a std::string must not be built from a null pointer.
std::string WriteText(const CDS_Grid& grid) {
    char* text = nullptr;
    grid.WriteText(&text);
    std::string kept = text != nullptr ? text : "<null>";
    MEM_FREE(text);
    return kept;
}

// The hex text of a record written by `fill`.
std::string Record(const std::function<void(CStream&)>& fill) {
    // Builds the bytes with the same stream class but without a grid, so tests can form records
    // that a grid would not write, such as wrong tags or sizes.
    CStream stream(0);
    fill(stream);
    char* text = stream.ToHex();
    std::string kept = text != nullptr ? text : "";
    MEM_FREE(text);
    return kept;
}

class GridTextTest : public ::testing::Test {
protected:
    ConsoleCapture console_;
    ErrorCapture errors_;
};
} // namespace

TEST_F(GridTextTest, CellsAreWrittenColumnByColumn) {
    CDS_Grid grid(0, 0);
    // Each value tells its position, 10 * x + y, so the order 0, 1, 2, 10, 11, 12 in the text
    // proves that y runs fastest.
    FillNumbered(grid, 2, 3);
    // Words are stored low byte first: 602 is 0x25A and reads 5A020000. A number cell takes twelve
    // bytes, four for the kind and eight for the double.
    EXPECT_EQ(WriteText(grid),
              "5A020000" // tag 602
              "02000000"
              "03000000" // width 2, height 3
              "00000000"
              "0000000000000000" // (0,0) = 0
              "00000000"
              "000000000000F03F" // (0,1) = 1
              "00000000"
              "0000000000000040" // (0,2) = 2
              "00000000"
              "0000000000002440" // (1,0) = 10
              "00000000"
              "0000000000002640" // (1,1) = 11
              "00000000"
              "0000000000002840"); // (1,2) = 12
    // A grid without cells is written as its header alone: tag, width and height, twelve bytes in
    // 24 digits.
    EXPECT_EQ(WriteText(CDS_Grid(0, 0)), "5A0200000000000000000000");
}

TEST_F(GridTextTest, TextRoundTripKeepsSizeAndValues) {
    CDS_Grid grid(0, 0);
    FillGrid(grid, {{Num(1.5), Str("ab"), make_bool(true)}, {make_int64(-5), make_undefined(), Str("")}});
    const std::string text = WriteText(grid);
    // The target starts at 7 x 7 so that the result can only be right if the size is taken from
    // the text.
    CDS_Grid copy(7, 7);
    ASSERT_TRUE(copy.ReadText(text.c_str(), false));
    EXPECT_EQ(DescribeGrid(copy), "1.5 \"ab\" b1 | l-5 undefined \"\"");

    std::string lower = text;
    // The reader has to accept hex digits in either case. The cast keeps a negative char away from
    // std::tolower, which is not defined for it.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    CDS_Grid fromLower(1, 1);
    ASSERT_TRUE(fromLower.ReadText(lower.c_str(), false));
    EXPECT_EQ(DescribeGrid(fromLower), DescribeGrid(copy));
}

TEST_F(GridTextTest, OtherTagsAreRefusedAndTheGridKept) {
    // Each text is a complete 1 x 1 record apart from its tag, so the tag alone can cause the
    // refusal. 603 and 600 lie just outside the accepted 601 and 602.
    for (int32_t tag : {603, 600, 502, 102, 0}) {
        const std::string text = Record([&](CStream& s) {
            s.WriteInt32(tag);
            s.WriteInt32(1);
            s.WriteInt32(1);
            s.WriteInt32(0);
            s.WriteDouble(9);
        });
        CDS_Grid grid(1, 2);
        grid.SetCell(0, 1, Num(4));
        EXPECT_FALSE(grid.ReadText(text.c_str(), false)) << tag;
        EXPECT_EQ(DescribeGrid(grid), "0 | 4") << tag;
    }
    CDS_Grid grid(1, 1);
    EXPECT_FALSE(grid.ReadText(nullptr, false));
    EXPECT_FALSE(grid.ReadText("", false));
    EXPECT_EQ(grid.Width(), 1);
}

TEST_F(GridTextTest, PreviousTagReadsBareKindWords) {
    // Tag 601: a bool record has no payload; the number after it is the next cell.
    const std::string text = Record([](CStream& s) {
        s.WriteInt32(601);
        s.WriteInt32(1);
        s.WriteInt32(2);
        // If the reader took a payload here, it would swallow the next kind word and misread the
        // number. The bool comes out as false.
        s.WriteInt32(VALUE_BOOL);
        s.WriteInt32(VALUE_REAL);
        s.WriteDouble(2.5);
    });
    CDS_Grid grid(0, 0);
    ASSERT_TRUE(grid.ReadText(text.c_str(), false));
    EXPECT_EQ(DescribeGrid(grid), "b0 | 2.5");
}

TEST_F(GridTextTest, LegacyFlagReadsKindDoubleAndTextRecords) {
    // A legacy record carries both a double and a text whatever its kind. The reader has to
    // consume the unused part as well, or the next kind word would be read from the wrong place.
    const std::string text = Record([](CStream& s) {
        s.WriteInt32(602);
        s.WriteInt32(2);
        s.WriteInt32(1);
        s.WriteInt32(VALUE_STRING);
        s.WriteDouble(0);
        s.WriteString("old");
        s.WriteInt32(VALUE_REAL);
        s.WriteDouble(3);
        s.WriteString("");
    });
    CDS_Grid grid(0, 0);
    ASSERT_TRUE(grid.ReadText(text.c_str(), true));
    EXPECT_EQ(DescribeGrid(grid), "\"old\" 3");
}

TEST_F(GridTextTest, SizesTheTextCannotHoldAreRefusedBeforeTouchingTheGrid) {
    struct Case {
        const char* name;
        int32_t width, height;
        int cellsPresent;
        bool taken;
        const char* expect;
    };
    // Two negative sides have the positive product 6, and six records are present, so testing the
    // product alone would let them through. 65536 * 65536 is 2^32 and becomes 0 in 32 bits. In the
    // last case one record is enough for three cells to be taken, and the two without data become
    // 0.
    const Case cases[] = {
        {"negative width", -1, 2, 2, false, "5 5"},
        {"negative height", 2, -3, 2, false, "5 5"},
        {"both negative", -2, -3, 6, false, "5 5"},
        {"huge", 65536, 65536, 1, false, "5 5"},
        {"more cells than records fit", 1, 4, 0, false, "5 5"},
        {"a short text pads with zeros", 3, 1, 1, true, "7 0 0"},
    };
    for (const Case& c : cases) {
        const std::string text = Record([&](CStream& s) {
            s.WriteInt32(602);
            s.WriteInt32(c.width);
            s.WriteInt32(c.height);
            for (int i = 0; i < c.cellsPresent; ++i) {
                s.WriteInt32(VALUE_REAL);
                s.WriteDouble(7);
            }
        });
        // Two cells of 5 make a refused read recognisable: size and values must both be as before.
        CDS_Grid grid(2, 1);
        grid.Clear(Num(5));
        EXPECT_EQ(grid.ReadText(text.c_str(), false), c.taken) << c.name;
        EXPECT_EQ(DescribeGrid(grid), c.expect) << c.name;
    }
}

TEST_F(GridTextTest, AnEmptyDimensionNeedsNoCells) {
    const std::string text = Record([](CStream& s) {
        s.WriteInt32(602);
        s.WriteInt32(0);
        // With width 0 the product is 0, so the large height needs no data and is kept as it
        // stands.
        s.WriteInt32(2000000000);
    });
    CDS_Grid grid(2, 2);
    ASSERT_TRUE(grid.ReadText(text.c_str(), false));
    EXPECT_EQ(grid.Width(), 0);
    EXPECT_EQ(grid.Height(), 2000000000);
    EXPECT_FALSE(grid.Contains(0, 0));
    EXPECT_EQ(WriteText(grid), "5A0200000000000000943577");

    // The long side first: nothing walks its two billion columns.
    const std::string wide = Record([](CStream& s) {
        s.WriteInt32(602);
        s.WriteInt32(2000000000);
        s.WriteInt32(0);
    });
    // The same grid goes straight from 0 x 2000000000 to the reverse, so resizing must not walk
    // the long side either.
    ASSERT_TRUE(grid.ReadText(wide.c_str(), false));
    EXPECT_EQ(grid.Width(), 2000000000);
    grid.Clear(Num(1));
    EXPECT_EQ(WriteText(grid), "5A0200000094357700000000");
}
