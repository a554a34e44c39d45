// The grid container: sizes, cell operations, regions and disks, searches and extremes, the
// grid-region copy, sort, shuffle and the id table.
#include "core/Support_Random.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_Grid.h"
#include "ds/DS_Grid_TestSupport.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include "support/Test_Values.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The cells an area operation touched: every cell starts 0 and the operation sets 1.
std::string Touched(const CDS_Grid& grid) {
    // Cells are listed column by column, so the expected texts are sorted by x and then y. The
    // number is read without looking at the kind, which is enough because these grids hold only
    // numbers.
    std::string cells;
    for (int32_t x = 0; x < grid.Width(); ++x)
        for (int32_t y = 0; y < grid.Height(); ++y)
            if (grid.Cell(x, y).real == 1.0) cells += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return cells;
}

// Precision and checked mode are shared by all grids, not held by one, and some tests change them.
// SetUp therefore sets both, and each test starts with a tolerance of 1e-08 and with warnings on.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        DS_SetPrecision(1e-08);
        DS_GridSetChecked(true);
    }
    void TearDown() override {
        DS_GridTable().Reset();
        DS_GridSetChecked(true);
    }
    ConsoleCapture console_;
    ErrorCapture errors_;
};
} // namespace

// ---- size ------------------------------------------------------------------------------------

TEST_F(GridTest, NewGridHoldsNumberZeroInEveryCell) {
    CDS_Grid grid(3, 2);
    EXPECT_EQ(grid.Width(), 3);
    EXPECT_EQ(grid.Height(), 2);
    EXPECT_EQ(DescribeGrid(grid), "0 0 0 | 0 0 0");
    EXPECT_EQ(grid.Cell(2, 1).kind, VALUE_REAL);
}

TEST_F(GridTest, NegativeSizesAreTakenAsZero) {
    struct Case {
        int32_t width, height, expectWidth, expectHeight;
    };
    // Each side is cut to zero on its own: -1 x 5 becomes 0 x 5, so a grid may have a height and
    // still no cells.
    for (const Case& c : {Case{-2, -3, 0, 0}, Case{-1, 5, 0, 5}, Case{4, -7, 4, 0}, Case{0, 0, 0, 0}}) {
        CDS_Grid grid(c.width, c.height);
        EXPECT_EQ(grid.Width(), c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(grid.Height(), c.expectHeight) << c.width << "x" << c.height;
        EXPECT_FALSE(grid.Contains(0, 0));
        grid.Clear(Num(1)); // nothing to write
        // The preset -5 shows that a maximum over no cells leaves the result untouched instead of
        // writing 0.
        RValue out = Num(-5);
        grid.GetMax(out, -100, -100, 100, 100);
        EXPECT_EQ(out.real, -5);
    }
}

TEST_F(GridTest, SizeBeyondTheMemoryManagerLeavesAnEmptyGrid) {
    // A constructor cannot return a failure. 4.9 billion cells are refused, the grid ends as 0 x
    // 0, and the error console names the size asked for.
    CDS_Grid grid(70000, 70000);
    EXPECT_EQ(grid.Width(), 0);
    EXPECT_EQ(grid.Height(), 0);
    EXPECT_NE(console_.error.text.find("70000 x 70000"), std::string::npos);
}

TEST_F(GridTest, FailedResizeKeepsTheGrid) {
    CDS_Grid grid(0, 0);
    FillGrid(grid, {{Num(1), Str("a")}});
    // Here the failure is returned, and the old cells must still be there, so they cannot be given
    // up before the new size is granted.
    EXPECT_FALSE(grid.Resize(70000, 70000));
    EXPECT_EQ(DescribeGrid(grid), "1 \"a\"");
}

TEST_F(GridTest, ResizeKeepsTheOverlapAndAddsZeros) {
    CDS_Grid grid(0, 0);
    FillGrid(grid, {{Num(1), Num(2), Str("c0")}, {Num(4), Str("b1"), Num(6)}, {Num(7), Num(8), Num(9)}});
    // From 3 x 3 to 2 x 4, column 2 with "c0" falls away and a row of zeros is added.
    EXPECT_TRUE(grid.Resize(2, 4));
    EXPECT_EQ(DescribeGrid(grid), "1 2 | 4 \"b1\" | 7 8 | 0 0");
    // Column 2 comes back with 0 and not with "c0": cells that were cut off are gone for good.
    EXPECT_TRUE(grid.Resize(3, 1));
    EXPECT_EQ(DescribeGrid(grid), "1 2 0");
}

TEST_F(GridTest, CopyTakesSizeAndCellsAndStaysIndependent) {
    CDS_Grid source(0, 0);
    FillGrid(source, {{Num(1), Str("ab")}, {Num(3), Num(4)}, {Num(5), Num(6)}});
    CDS_Grid target(5, 1);
    target.Copy(source);
    EXPECT_EQ(DescribeGrid(target), "1 \"ab\" | 3 4 | 5 6");
    // Changing and then releasing the source shows that the target holds its own cells, including
    // its own hold on the string.
    source.SetCell(1, 0, Num(9));
    source.Release();
    EXPECT_EQ(DescribeGrid(target), "1 \"ab\" | 3 4 | 5 6");
    // Copying a grid onto itself must not release the cells before they are read.
    target.Copy(target);
    EXPECT_EQ(DescribeGrid(target), "1 \"ab\" | 3 4 | 5 6");
}

TEST_F(GridTest, ClearCopiesTheValueIntoEveryCell) {
    CDS_Grid grid(2, 2);
    ScopedValue text(Str("z"));
    grid.Clear(text.v);
    EXPECT_EQ(DescribeGrid(grid), "\"z\" \"z\" | \"z\" \"z\"");
    // One reference belongs to the local value and four to the cells: the string is shared, not
    // duplicated. Releasing the grid gives back exactly those four.
    EXPECT_EQ(text.v.str->refCount, 5);
    grid.Release();
    EXPECT_EQ(text.v.str->refCount, 1);
}

// ---- one cell ----------------------------------------------------------------------------------

TEST_F(GridTest, ApplyCombinesCellAndValueByKind) {
    struct Case {
        const char* name;
        int32_t op;
        RValue cell;
        RValue value;
        const char* expect;
    };
    // Adding joins two strings; with a string on just one side the value replaces the cell.
    // Multiplying leaves the cell alone as soon as either side is a string, and so does an unknown
    // operation code. A bool counts as 1, so true plus 2 gives the number 3.
    const Case cases[] = {
        {"set", DS_GRID_OP_SET, Num(3), Str("s"), "\"s\""},
        {"strings join", DS_GRID_OP_ADD, Str("ab"), Str("cd"), "\"abcd\""},
        {"number onto string sets", DS_GRID_OP_ADD, Str("ab"), Num(5), "5"},
        {"string onto number sets", DS_GRID_OP_ADD, Num(5), Str("ab"), "\"ab\""},
        {"bool plus number", DS_GRID_OP_ADD, make_bool(true), Num(2), "3"},
        {"int32 plus number", DS_GRID_OP_ADD, make_int32(4), Num(0.5), "4.5"},
        {"multiply numbers", DS_GRID_OP_MULTIPLY, Num(3), Num(4), "12"},
        {"multiply string cell", DS_GRID_OP_MULTIPLY, Str("ab"), Num(2), "\"ab\""},
        {"multiply by string", DS_GRID_OP_MULTIPLY, Num(3), Str("2"), "3"},
        {"unknown code", 4, Num(3), Num(4), "3"},
    };
    for (const Case& c : cases) {
        // DS_GridApply changes the cell in place, so it works on local copies, and freeing these
        // releases the values of the case.
        RValue cell = c.cell;
        RValue value = c.value;
        DS_GridApply(c.op, cell, value);
        EXPECT_EQ(DescribeValue(cell), c.expect) << c.name;
        RValue_Free(cell);
        RValue_Free(value);
    }
    EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(GridTest, AddJoinsLongTextsWhole) {
    // The joined text has 2000 characters, so a join through a short fixed buffer would show up as
    // a cut text.
    const std::string left(1000, 'a');
    const std::string right(1000, 'b');
    ScopedValue cell(Str(left.c_str()));
    ScopedValue value(Str(right.c_str()));
    DS_GridApply(DS_GRID_OP_ADD, cell.v, value.v);
    EXPECT_EQ(std::string(RValue_GetText(cell.v)), left + right);
}

TEST_F(GridTest, AddOfACellToItselfReadsItFirst) {
    CDS_Grid grid(0, 0);
    FillGrid(grid, {{Str("ab")}});
    // Source and target are the same cell here. The join has to read both texts before it replaces
    // the cell, or one of them would already be gone.
    grid.ApplyGridRegion(DS_GRID_OP_ADD, grid, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(DescribeGrid(grid), "\"abab\"");
}

TEST_F(GridTest, ApplyCellOutsideLogsTheLineAndChangesNothing) {
    CDS_Grid grid(3, 2);
    // The 7 serves only to name the grid in the message; this grid is not in the id table. Set and
    // add outside the grid both log a line about writing.
    grid.ApplyCell(7, DS_GRID_OP_SET, -1, 0, Num(5));
    grid.ApplyCell(7, DS_GRID_OP_ADD, 3, 1, Num(5));
    grid.ApplyCell(7, DS_GRID_OP_SET, 2, 1, Num(5));
    EXPECT_EQ(console_.error.text, "Grid 7, index out of bounds writing [-1,0] - size is [3,2]\n"
                                   "Grid 7, index out of bounds writing [3,1] - size is [3,2]\n");
    EXPECT_EQ(DescribeGrid(grid), "0 0 0 | 0 0 5");
}

// ---- areas ---------------------------------------------------------------------------------------

TEST_F(GridTest, RegionCornersComeInAnyOrderAndAreClamped) {
    struct Case {
        int32_t x1, y1, x2, y2;
        const char* expect;
    };
    // The first case covers x from -3 to 5 and y from 1 to 5, cut to 0..3 and 1..3. An area wholly
    // outside, such as x from 4 to 9, must stay empty and not be pulled onto column 3. The INT32
    // limits would overflow a width computed as x2 - x1 + 1.
    const Case cases[] = {
        {5, 5, -3, 1, "(0,1)(0,2)(0,3)(1,1)(1,2)(1,3)(2,1)(2,2)(2,3)(3,1)(3,2)(3,3)"},
        {2, 1, 1, 0, "(1,0)(1,1)(2,0)(2,1)"},
        {4, 0, 9, 3, ""},
        {-5, -5, -1, 3, ""},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, ""},
        {INT32_MAX, 3, INT32_MIN, 3, "(0,3)(1,3)(2,3)(3,3)"},
    };
    for (const Case& c : cases) {
        CDS_Grid grid(4, 4);
        grid.ApplyRegion(DS_GRID_OP_SET, c.x1, c.y1, c.x2, c.y2, Num(1));
        EXPECT_EQ(Touched(grid), c.expect) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
}

TEST_F(GridTest, DiskCoversCellsWithinTheRadius) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double xm, ym, r;
        const char* expect;
    };
    // A cell on the rim belongs to the disk: (1,0) is exactly 1 from (0,0), while (1,1) at about
    // 1.41 is out. Radius -1 has to be refused by its sign, since its square is 1. With 1e300 the
    // disk spans y from -2e300 to 0, which leaves row 0.
    const Case cases[] = {
        {1.5, 1.5, 1, "(1,1)(1,2)(2,1)(2,2)"},
        {0, 0, 1, "(0,0)(0,1)(1,0)"},
        {3, 3, 0, "(3,3)"},
        {10, 10, 2, ""},
        {nan, 1, 1, ""},
        {1, 1, nan, ""},
        {1, 1, -1, ""},
        {1e300, -1e300, 1e300, "(0,0)(1,0)(2,0)(3,0)"}, // the distances overflow to infinity, as r * r
        {1, 1, inf, "(0,0)(0,1)(0,2)(0,3)(1,0)(1,1)(1,2)(1,3)(2,0)(2,1)(2,2)(2,3)(3,0)(3,1)(3,2)(3,3)"},
    };
    for (const Case& c : cases) {
        CDS_Grid grid(4, 4);
        grid.ApplyDisk(DS_GRID_OP_SET, c.xm, c.ym, c.r, Num(1));
        EXPECT_EQ(Touched(grid), c.expect) << c.xm << "," << c.ym << "," << c.r;
    }
}

TEST_F(GridTest, SumReadsEveryCellAndMeanOnlyNumberCells) {
    CDS_Grid grid(0, 0);
    FillGrid(grid, {{Num(1), make_bool(true), Str("5")}});
    RValue out = make_undefined();
    // The sum takes the bool as 1 and the string "5" as 5, which gives 7. The mean uses just the
    // one number cell, 1 / 1.
    grid.GetSum(out, 0, 0, 2, 0);
    EXPECT_EQ(DescribeValue(out), "7");
    grid.GetMean(out, 0, 0, 2, 0);
    EXPECT_EQ(DescribeValue(out), "1");
    // The area holds no number cell. The mean is then 0 and not a division by zero, and an area
    // outside the grid gives the same.
    grid.GetMean(out, 1, 0, 2, 0);
    EXPECT_EQ(DescribeValue(out), "0");
    grid.GetMean(out, 5, 5, 6, 6);
    EXPECT_EQ(DescribeValue(out), "0");
}

TEST_F(GridTest, DiskSumAndMeanCountOnlyNumberCells) {
    CDS_Grid grid(0, 0);
    RValue marked = Num(4);
    // The mark changes the kind word, so this cell no longer equals VALUE_REAL and is passed over.
    marked.kind |= KIND_MARK_DS_LIST;
    FillGrid(grid, {{Num(2), Num(6), Str("9")}, {make_bool(true), marked, Num(100)}});
    RValue out = make_undefined();
    // The disk reaches the four cells around (0.5, 0.5): 2, 6, the bool and the marked number.
    // Just 2 and 6 count, so the sum is 8 and the mean 4, whereas GetSum would have added the
    // bool.
    grid.GetDiskSum(out, 0.5, 0.5, 1);
    EXPECT_EQ(DescribeValue(out), "8");
    grid.GetDiskMean(out, 0.5, 0.5, 1);
    EXPECT_EQ(DescribeValue(out), "4");
    grid.GetDiskMean(out, 1, 1, 0.2); // only the marked number: none counts
    EXPECT_EQ(DescribeValue(out), "0");
}

TEST_F(GridTest, SumOfAnUndefinedCellReportsTheGetterError) {
    CDS_Grid grid(0, 0);
    FillGrid(grid, {{Num(2), make_undefined()}});
    RValue out = make_undefined();
    // The undefined cell raises one error through the number getter and adds nothing, so the sum
    // stays 2.
    grid.GetSum(out, 0, 0, 1, 0);
    EXPECT_EQ(DescribeValue(out), "2");
    ASSERT_EQ(errors_.Messages().size(), 1u);
    EXPECT_NE(errors_.Only().find("incorrect type (undefined) expecting a Number (ZOGR)"), std::string::npos);
}

TEST_F(GridTest, MaxAndMinPreferStringsAndWarnInCheckedMode) {
    CDS_Grid grid(0, 0);
    FillGrid(grid, {{Num(3), Str("x"), Num(7)}});
    // Results can be strings here, so the value is held in a ScopedValue, which frees the last
    // one.
    ScopedValue out;
    // With mixed kinds the maximum is the string and the minimum is the smallest number, 3. The
    // disk around (1,0) with radius 1 covers the same three cells and gives the same answers.
    grid.GetMax(out.v, 0, 0, 2, 0);
    EXPECT_EQ(DescribeValue(out.v), "\"x\"");
    grid.GetMin(out.v, 0, 0, 2, 0);
    EXPECT_EQ(DescribeValue(out.v), "3");
    grid.GetDiskMax(out.v, 1, 0, 1);
    EXPECT_EQ(DescribeValue(out.v), "\"x\"");
    grid.GetDiskMin(out.v, 1, 0, 1);
    EXPECT_EQ(DescribeValue(out.v), "3");
    EXPECT_EQ(console_.error.text,
              "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"
              "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n"
              "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"
              "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");

    console_.error.text.clear();
    // Checked mode governs the warning and not the answer.
    DS_GridSetChecked(false);
    grid.GetMax(out.v, 0, 0, 2, 0);
    EXPECT_EQ(DescribeValue(out.v), "\"x\"");
    EXPECT_EQ(console_.error.text, "");
}

TEST_F(GridTest, MaxKeepsTheFirstOfEqualExtremesAndEmptyAreasLeaveOut) {
    CDS_Grid grid(0, 0);
    // The number 5 and the int32 5 compare equal, and their descriptions, "5" and "i5", tell which
    // one was kept. Starting at column 1, the int32 is met first.
    FillGrid(grid, {{Num(5), make_int32(5), Num(2)}});
    ScopedValue out;
    grid.GetMax(out.v, 0, 0, 2, 0);
    EXPECT_EQ(DescribeValue(out.v), "5");
    grid.GetMax(out.v, 1, 0, 2, 0);
    EXPECT_EQ(DescribeValue(out.v), "i5");
    RValue_SetString(out.v, "kept");
    // Columns 3 and 4 lie beyond the grid and the disk at (9,9) reaches no cell, so both calls
    // leave the string in place.
    grid.GetMin(out.v, 3, 0, 4, 0);
    grid.GetDiskMax(out.v, 9, 9, 1);
    EXPECT_EQ(DescribeValue(out.v), "\"kept\"");
    EXPECT_EQ(console_.error.text, "");
}

TEST_F(GridTest, SearchesScanColumnsFirstWithThePrecision) {
    CDS_Grid grid(4, 4);
    grid.SetCell(2, 0, Num(0.3));
    // 0.1 + 0.2 differs from 0.3 by about 5.6e-17, well within 1e-08. Column 0 is searched before
    // column 2, so this cell is found first, although (2,0) lies in a higher row.
    grid.SetCell(0, 3, Num(0.1 + 0.2));
    RValue out = make_undefined();
    grid.ValueX(out, 0, 0, 3, 3, Num(0.3));
    EXPECT_EQ(DescribeValue(out), "0");
    grid.ValueY(out, 0, 0, 3, 3, Num(0.3));
    EXPECT_EQ(DescribeValue(out), "3");
    grid.ValueExists(out, 1, 0, 3, 3, Num(0.3));
    EXPECT_EQ(DescribeValue(out), "1");
    // Rows from 1 on leave out (2,0) and columns from 1 on leave out (0,3). A failed search gives
    // -1 as a position but 0 for existence.
    grid.ValueX(out, 1, 1, 3, 3, Num(0.3));
    EXPECT_EQ(DescribeValue(out), "-1");
    grid.ValueY(out, 1, 1, 3, 3, Num(0.3));
    EXPECT_EQ(DescribeValue(out), "-1");
    grid.ValueExists(out, 1, 1, 3, 3, Num(0.3));
    EXPECT_EQ(DescribeValue(out), "0");

    // At precision 0 an exact match still counts, so the search passes over (0,3) and finds the
    // stored 0.3 at x = 2.
    DS_SetPrecision(0);
    grid.ValueX(out, 0, 0, 3, 3, Num(0.3));
    EXPECT_EQ(DescribeValue(out), "2");
    DS_SetPrecision(0.5);
    // 0.7 lies 0.4 from the cell and matches within 0.5, while the 2 searched for below is 1.7
    // away. Radius 0.5 limits each search to a single cell.
    grid.ValueDiskX(out, 0, 3, 0.5, Num(0.7));
    EXPECT_EQ(DescribeValue(out), "0");
    grid.ValueDiskY(out, 2, 0, 0.5, Num(0.7));
    EXPECT_EQ(DescribeValue(out), "0");
    grid.ValueDiskExists(out, 2, 0, 0.5, Num(2));
    EXPECT_EQ(DescribeValue(out), "0");
}

// ---- grid regions ----------------------------------------------------------------------------------

TEST_F(GridTest, GridRegionOntoItselfReadsBeforeWriting) {
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2, x, y;
        const char* expect;
    };
    // Copying "right by one" cell by cell in place would spread the first 0 over the whole row.
    // With the destination (-2,-1) the first two columns and the first row are cut off, so 21 and
    // 31 land at (0,0) and (1,0). Adding the INT32 limits to the source position would overflow in
    // 32 bits.
    const Case cases[] = {
        {"right by one", 0, 0, 2, 0, 1, 0, "0 0 10 20 | 1 11 21 31"},
        {"left by one", 1, 0, 3, 0, 0, 0, "10 20 30 30 | 1 11 21 31"},
        {"down by one", 0, 0, 3, 0, 0, 1, "0 10 20 30 | 0 10 20 30"},
        {"up by one", 0, 1, 3, 1, 0, 0, "1 11 21 31 | 1 11 21 31"},
        {"diagonal", 0, 0, 2, 0, 1, 1, "0 10 20 30 | 1 0 10 20"},
        {"negative destination cuts the source", 0, 0, 3, 1, -2, -1, "21 31 20 30 | 1 11 21 31"},
        {"far away", 0, 0, 3, 1, INT32_MAX, INT32_MIN, "0 10 20 30 | 1 11 21 31"},
        {"empty source", 5, 5, 6, 6, 0, 0, "0 10 20 30 | 1 11 21 31"},
    };
    for (const Case& c : cases) {
        CDS_Grid grid(0, 0);
        FillNumbered(grid, 4, 2);
        grid.ApplyGridRegion(DS_GRID_OP_SET, grid, c.x1, c.y1, c.x2, c.y2, c.x, c.y);
        EXPECT_EQ(DescribeGrid(grid), c.expect) << c.name;
    }
}

TEST_F(GridTest, GridRegionFromAnotherGridClipsToBoth) {
    CDS_Grid source(0, 0);
    FillNumbered(source, 3, 3);
    CDS_Grid target(2, 2);
    target.Clear(Num(1));
    // The source corners are given in reverse. With the destination at x = 1 only source column 0
    // fits, so 0 and 1 are added to the ones in column 1.
    target.ApplyGridRegion(DS_GRID_OP_ADD, source, 2, 2, 0, 0, 1, 0);
    EXPECT_EQ(DescribeGrid(target), "1 1 | 1 2");
    // Source cell (1,1) is 11 and multiplies the 1 at (0,1).
    target.ApplyGridRegion(DS_GRID_OP_MULTIPLY, source, 1, 1, 1, 1, 0, 1);
    EXPECT_EQ(DescribeGrid(target), "1 1 | 11 2");
}

// ---- sort and shuffle --------------------------------------------------------------------------------

TEST_F(GridTest, SortMovesWholeRows) {
    CDS_Grid grid(0, 0);
    FillGrid(grid, {{Str("c"), Num(3)}, {Str("a"), Num(1)}, {Num(9), Num(0)}, {Str("b"), Num(2)}});
    // Upwards, the number 9 comes before the strings. The sign of the second argument gives the
    // direction, and -1 reverses it in the next sort.
    grid.Sort(0, 1);
    EXPECT_EQ(DescribeGrid(grid), "9 0 | \"a\" 1 | \"b\" 2 | \"c\" 3");
    grid.Sort(1, -1);
    EXPECT_EQ(DescribeGrid(grid), "\"c\" 3 | \"b\" 2 | \"a\" 1 | 9 0");
    // Columns 2 and -1 do not exist, and sorting by them leaves the rows as they are.
    grid.Sort(2, 1);
    grid.Sort(-1, 1);
    EXPECT_EQ(DescribeGrid(grid), "\"c\" 3 | \"b\" 2 | \"a\" 1 | 9 0");
}

TEST_F(GridTest, SortSurvivesUnorderedValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CDS_Grid grid(2, 40);
    for (int32_t y = 0; y < 40; ++y) {
        // Every third key is NaN, and the rest are up to 39e-9 apart with a tolerance of 1e-08.
        // Equality is then not transitive: 0 matches 9e-9, which matches 18e-9, but 0 does not
        // match 18e-9. std::sort has undefined behaviour with a comparison like that, so the
        // grid's sort must not depend on a consistent order.
        grid.SetCell(0, y, Num(y % 3 == 0 ? nan : (y * 7919 % 40) * 1e-9));
        grid.SetCell(1, y, Num(y));
    }
    DS_SetPrecision(1e-8);
    grid.Sort(0, 1);
    // Every row survives once: the second column still holds 0 .. 39.
    std::vector<double> seen;
    // No particular order is expected, because NaN has none; the check is that no row is lost or
    // doubled.
    for (int32_t y = 0; y < 40; ++y) seen.push_back(grid.Cell(1, y).real);
    std::sort(seen.begin(), seen.end());
    for (int32_t y = 0; y < 40; ++y) EXPECT_EQ(seen[static_cast<size_t>(y)], y);
}

TEST_F(GridTest, ShuffleDrawsFourNumbersPerSwapAndKeepsTheCells) {
    CDS_Grid grid(0, 0);
    FillNumbered(grid, 3, 2);
    Random_SetSeed(1234);
    grid.Shuffle();
    // The next number marks how far the shuffle has moved the generator. Skipping 8 * 3 * 2 * 4 =
    // 192 numbers from the same seed must lead to the same one.
    const uint32_t after = Random_Next();
    const std::string shuffled = DescribeGrid(grid);

    // 8 x 3 x 2 swaps of four draws each.
    Random_SetSeed(1234);
    for (int i = 0; i < 8 * 3 * 2 * 4; ++i) Random_Next();
    EXPECT_EQ(Random_Next(), after);

    // The same seed gives the same order, and the cells are the same six values.
    CDS_Grid again(0, 0);
    FillNumbered(again, 3, 2);
    Random_SetSeed(1234);
    again.Shuffle();
    EXPECT_EQ(DescribeGrid(again), shuffled);
    std::vector<double> cells;
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 2; ++y) cells.push_back(grid.Cell(x, y).real);
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<double>{0, 1, 10, 11, 20, 21}));
    // Holds for this seed; another seed could in principle bring back the starting order.
    EXPECT_NE(shuffled, "0 10 20 | 1 11 21");

    // An empty grid draws nothing.
    Random_SetSeed(1234);
    const uint32_t first = Random_Next();
    // A grid with height 4 but no columns has no cells to swap, so the first number after the seed
    // is still to come.
    CDS_Grid empty(0, 4);
    Random_SetSeed(1234);
    empty.Shuffle();
    EXPECT_EQ(Random_Next(), first);
}

// ---- id table -------------------------------------------------------------------------------------------

TEST_F(GridTest, CreateHandsOutTheLowestFreeId) {
    EXPECT_EQ(DS_GridCreate(1, 1), 0);
    EXPECT_EQ(DS_GridCreate(2, 3), 1);
    EXPECT_EQ(DS_GridCreate(1, 1), 2);
    // Frees an id in the middle. The next grid takes 1 although 2 is in use, and its width 4 shows
    // that the slot holds the new grid.
    DS_GridTable().Destroy(1);
    EXPECT_EQ(DS_GridCreate(4, 5), 1);
    EXPECT_EQ(DS_GridTable().Get(1)->Width(), 4);
    int used = 0;
    // The returned array is indexed by id, so slot 2 and the table's entry 2 are the same pointer.
    CDS_Grid* const* slots = DS_GetGrids(&used);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(slots[2], DS_GridTable().Get(2));
}
