// The ds_grid_ built-ins called through the function table: id checks, the guarded and
// release cell accessors, the resize error, argument handling and the text built-ins.
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_Grid.h"
#include "ds/DS_Grid_Builtins.h"
#include "ds/DS_Grid_TestSupport.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Reports.h"
#include "support/Builtin_Results.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include "support/Test_Values.h"
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The checks compare this text as a whole, so it must match the report of the built-ins to the
// last character. Unlike the resize message further down, it carries no line break at the end.
const char kMissing[] = "Data structure with index does not exist.";

// The function table is filled once for the suite, while the grid table, the accessor mode and the
// captures are renewed for each test. The tests rely on that: ids are handed out from 0 again, so
// they can name grids by literal ids such as 0 and 1.
class GridBuiltinsTest : public ::testing::Test {
protected:
    // Function_Free runs before the rows are added as well as after the suite, so the suite does
    // not depend on what ran earlier in the same process.
    static void SetUpTestSuite() {
        Function_Free();
        ASSERT_TRUE(AddListsToFunctionTable({DsGrid_Builtins()}));
    }
    static void TearDownTestSuite() { Function_Free(); }
    // The captures are built last, after the table and the accessor mode are in their starting
    // state. Holding them in an optional makes this order possible, since a plain member would be
    // built together with the fixture.
    void SetUp() override {
        DS_GridTable().Reset();
        DS_BindGridAccessors(true);
        reports_.emplace();
    }
    // The accessor mode outlives the fixture object, and one test switches it to release mode, so
    // the guarded mode is bound again here. The table is emptied while the captures still exist.
    void TearDown() override {
        DS_BindGridAccessors(true);
        DS_GridTable().Reset();
        reports_.reset();
    }

    // Calls the built-in with its result preset to `preset`, straight from its record (see
    // CallFromTable); the arguments are released. The caller releases the result.
    RValue Call(const char* name, std::vector<RValue> args, RValue preset = make_undefined()) {
        return CallFromTable(name, std::move(args), preset);
    }
    // The result described as text (see DescribeValue).
    std::string CallText(const char* name, std::vector<RValue> args, RValue preset = make_undefined()) {
        // The description is copied into a std::string before the result is freed, because a
        // string result owns the text that DescribeValue reads.
        RValue result = Call(name, std::move(args), preset);
        std::string text = DescribeValue(result);
        RValue_Free(result);
        return text;
    }
    // The pointer is not checked, so the id must belong to a live grid. Tests that expect an empty
    // slot ask DS_GridTable().Get themselves and compare with nullptr.
    CDS_Grid& Grid(int32_t id) { return *DS_GridTable().Get(id); }

    // The error reports so far (each the text after "ERROR!!! :: ") and the other console lines.
    std::vector<std::string> Reports() const { return reports_->Reports(); }
    bool ReportedOnly(const std::string& message) const { return reports_->ReportedOnly(message); }
    const std::string& ConsoleText() const { return reports_->Consoles().error.text; }
    // Needed between calls within one test: the text accumulates, and ReportedOnly would otherwise
    // still see the report of the call before.
    void ClearConsole() { reports_->Consoles().error.text.clear(); }
    const ErrorCapture& Fatal() const { return reports_->Fatal(); }

    std::optional<BuiltinReports> reports_;
};
} // namespace

// The loop walks the same rows that were put into the function table, so a built-in added to that
// list is covered here without a new case.
TEST_F(GridBuiltinsTest, EveryBuiltinCalledWithoutArgumentsLeavesItsPreset) {
    const BuiltinImplList grid = DsGrid_Builtins();
    for (size_t i = 0; i < grid.count; ++i) {
        const char* name = grid.rows[i].name;
        // The width and height built-ins write 0 even without arguments; the others must leave the
        // result alone. DescribeValue puts quotes around strings, hence the escaped quotes in the
        // expected preset.
        const std::string expect =
            std::string(name) == "ds_grid_width" || std::string(name) == "ds_grid_height" ? "0" : "\"kept\"";
        EXPECT_EQ(CallText(name, {}, Str("kept")), expect) << name;
    }
    // The loop also called ds_grid_create, so an empty table shows that it made no grid out of
    // missing arguments.
    EXPECT_EQ(DS_GridTable().Used(), 0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(Fatal().Messages().empty());
}

// ---- life and shape --------------------------------------------------------------------------

TEST_F(GridBuiltinsTest, CreateSizeAndDestroy) {
    EXPECT_EQ(CallText("ds_grid_create", {Num(3), Num(2)}), "0");
    EXPECT_EQ(CallText("ds_grid_create", {Num(1), Num(1)}), "1");
    // The id 0.9 is cut to 0, not rounded to 1: grid 0 answers with width 3, while grid 1 would
    // answer 1.
    EXPECT_EQ(CallText("ds_grid_width", {Num(0.9)}), "3");
    EXPECT_EQ(CallText("ds_grid_height", {Num(0)}), "2");
    Call("ds_grid_destroy", {Num(0)});
    EXPECT_EQ(DS_GridTable().Get(0), nullptr);
    // Slot 0 is free again while grid 1 still lives, so the next grid gets id 0 and not 2.
    EXPECT_EQ(CallText("ds_grid_create", {Num(5), Num(5)}), "0");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(GridBuiltinsTest, UnknownIdsReportAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<double> args;
    };
    DS_GridCreate(2, 2);
    DS_GridTable().Destroy(DS_GridCreate(1, 1)); // id 1: an empty slot
    // The ids cover a negative one, the emptied slot 1 and numbers that were not handed out. The
    // two copies miss once the source, {0, 1}, and once the target, {1, 0}. The resize asks for 0
    // x 0, which is a fatal error on a live grid, so the missing id has to be noticed before the
    // sizes are looked at.
    const Case cases[] = {
        {"ds_grid_width", {-1}},
        {"ds_grid_height", {1}},
        {"ds_grid_destroy", {7}},
        {"ds_grid_clear", {1, 5}},
        {"ds_grid_set", {-1, 0, 0, 5}},
        {"ds_grid_get", {1, 0, 0}},
        {"ds_grid_add", {2, 0, 0, 5}},
        {"ds_grid_resize", {1, 0, 0}},
        {"ds_grid_copy", {0, 1}},
        {"ds_grid_copy", {1, 0}},
        {"ds_grid_add_grid_region", {0, 9, 0, 0, 1, 1, 0, 0}},
        {"ds_grid_get_sum", {3, 0, 0, 1, 1}},
        {"ds_grid_value_disk_x", {3, 0, 0, 1, 5}},
    };
    for (const Case& c : cases) {
        ClearConsole();
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(Num(a));
        // A missing grid has width and height 0; the other built-ins leave the preset as their
        // result.
        const std::string preset =
            c.name == std::string("ds_grid_width") || c.name == std::string("ds_grid_height") ? "0" : "\"kept\"";
        EXPECT_EQ(CallText(c.name, args, Str("kept")), preset) << c.name;
        EXPECT_TRUE(ReportedOnly(kMissing)) << c.name;
    }
    // Grid 0 was the target of a copy and of a region add whose source was missing, and neither
    // may have changed it.
    EXPECT_EQ(DescribeGrid(Grid(0)), "0 0 | 0 0");
    // A missing id is reported without stopping the program, in contrast to the refused resize in
    // the next test.
    EXPECT_FALSE(g_ErrorState.fatalLatch);
}

TEST_F(GridBuiltinsTest, ResizeRefusesEmptySizesWithAFatalError) {
    const int32_t id = DS_GridCreate(2, 2);
    // The marked cell lies inside both sizes, so growing from 2 x 2 to 5 x 5 must carry it over.
    Grid(id).SetCell(1, 1, Num(4));
    Call("ds_grid_resize", {Num(id), Num(5), Num(5)});
    EXPECT_EQ(Grid(id).Width(), 5);
    EXPECT_EQ(DescribeValue(Grid(id).Cell(1, 1)), "4");
    EXPECT_TRUE(Reports().empty());

    // One side of 0 is enough for the refusal. The report ends with a line break, the fatal latch
    // is set, and the grid keeps the width 5 from the resize before.
    Call("ds_grid_resize", {Num(id), Num(0), Num(5)});
    EXPECT_TRUE(ReportedOnly("Error: Can not resize a grid with a dimension of <=0\n"));
    EXPECT_TRUE(g_ErrorState.fatalLatch);
    EXPECT_EQ(Grid(id).Width(), 5);
}

TEST_F(GridBuiltinsTest, CopyClearSortAndShuffleReachTheContainer) {
    const int32_t a = DS_GridCreate(2, 3);
    const int32_t b = DS_GridCreate(1, 1);
    FillGrid(Grid(a), {{Num(3), Str("c")}, {Num(1), Str("a")}, {Num(2), Str("b")}});
    // The third argument chooses the direction and is taken as a bool or a number: true sorts
    // upwards, and the 0 in the next call sorts downwards.
    Call("ds_grid_sort", {Num(a), Num(0), make_bool(true)});
    EXPECT_EQ(DescribeGrid(Grid(a)), "1 \"a\" | 2 \"b\" | 3 \"c\"");
    Call("ds_grid_sort", {Num(a), Num(1), Num(0)});
    EXPECT_EQ(DescribeGrid(Grid(a)), "3 \"c\" | 2 \"b\" | 1 \"a\"");
    // The target comes first and the source second. Grid b is 1 x 1 before the call and takes over
    // the size 2 x 3 along with the cells.
    Call("ds_grid_copy", {Num(b), Num(a)});
    EXPECT_EQ(DescribeGrid(Grid(b)), "3 \"c\" | 2 \"b\" | 1 \"a\"");
    // The new order depends on the random generator, so only the shape is checked here.
    Call("ds_grid_shuffle", {Num(b)});
    EXPECT_EQ(Grid(b).Height(), 3);
    Call("ds_grid_clear", {Num(b), Str("z")});
    EXPECT_EQ(DescribeGrid(Grid(b)), "\"z\" \"z\" | \"z\" \"z\" | \"z\" \"z\"");
    EXPECT_TRUE(Reports().empty());
}

// ---- cells -------------------------------------------------------------------------------------

TEST_F(GridBuiltinsTest, GuardedSetAndGetLogMissesWithoutReporting) {
    const int32_t id = DS_GridCreate(3, 2);
    // With a second grid alive, the 0 in the messages below has to come from the id passed in and
    // not from the grid created last.
    DS_GridCreate(1, 1);
    Call("ds_grid_set", {Num(id), Num(2), Num(1), Str("last")});
    EXPECT_EQ(CallText("ds_grid_get", {Num(id), Num(2), Num(1)}), "\"last\"");
    EXPECT_EQ(ConsoleText(), "");

    // Both misses lie exactly one past the edge: x = 3 in a grid 3 wide, then y = 2 in a grid 2
    // high. The read replaces its preset 4 with undefined, whereas a missing id in guarded mode
    // leaves the preset.
    Call("ds_grid_set", {Num(id), Num(3), Num(0), Num(9)});
    EXPECT_EQ(CallText("ds_grid_get", {Num(id), Num(0), Num(2)}, Num(4)), "undefined");
    EXPECT_EQ(ConsoleText(), "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n"
                             "Grid 0, index out of bounds reading [0,2] - size is [3,2]\n");
    EXPECT_EQ(DescribeGrid(Grid(id)), "0 0 0 | 0 0 \"last\"");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(GridBuiltinsTest, SetPreAndPostReturnTheNewAndTheOldValue) {
    const int32_t id = DS_GridCreate(2, 2);
    Grid(id).SetCell(1, 0, Num(7));
    // The post form returns what the cell held before, 7, and the pre form returns what it holds
    // afterwards, 8.
    EXPECT_EQ(CallText("ds_grid_set_post", {Num(id), Num(1), Num(0), Str("new")}), "7");
    EXPECT_EQ(CallText("ds_grid_set_pre", {Num(id), Num(1), Num(0), Num(8)}), "8");
    EXPECT_EQ(DescribeValue(Grid(id).Cell(1, 0)), "8");
    // The mark is an extra bit in the kind word. It has to survive the way into the cell and back,
    // so the whole kind is compared instead of the number.
    RValue marked = Num(0);
    marked.kind |= KIND_MARK_DS_MAP;
    Call("ds_grid_set", {Num(id), Num(0), Num(0), marked});
    RValue got = Call("ds_grid_get", {Num(id), Num(0), Num(0)});
    EXPECT_EQ(got.kind, VALUE_REAL | KIND_MARK_DS_MAP);
    RValue_Free(got);
    // A write outside the grid produces no value, so the pre form leaves the preset, and the miss
    // is logged as for a plain set.
    EXPECT_EQ(CallText("ds_grid_set_pre", {Num(id), Num(2), Num(0), Num(1)}, Str("kept")), "\"kept\"");
    EXPECT_EQ(ConsoleText(), "Grid 0, index out of bounds writing [2,0] - size is [2,2]\n");
}

TEST_F(GridBuiltinsTest, ReleaseModeSkipsTheMessagesButNeverLeavesTheGrid) {
    const int32_t id = DS_GridCreate(2, 2);
    // From here on ds_grid_set and ds_grid_get drop their messages but keep their bounds and id
    // checks.
    DS_BindGridAccessors(false);
    EXPECT_FALSE(DS_GridChecked());
    Call("ds_grid_set", {Num(id), Num(1), Num(1), Num(5)});
    EXPECT_EQ(CallText("ds_grid_get", {Num(id), Num(1), Num(1)}), "5");
    Call("ds_grid_set", {Num(id), Num(2), Num(0), Num(6)});
    // Id 9 does not exist. In release mode even that stays silent, and the matching read gives
    // undefined instead of leaving its preset 3.
    Call("ds_grid_set", {Num(9), Num(0), Num(0), Num(6)});
    EXPECT_EQ(CallText("ds_grid_get", {Num(id), Num(-1), Num(0)}, Num(3)), "undefined");
    EXPECT_EQ(CallText("ds_grid_get", {Num(9), Num(0), Num(0)}, Num(3)), "undefined");
    EXPECT_EQ(ConsoleText(), "");
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(DescribeGrid(Grid(id)), "0 0 | 0 5");

    // The _pre and _post forms stay guarded.
    Call("ds_grid_set_pre", {Num(id), Num(2), Num(0), Num(6)});
    EXPECT_EQ(ConsoleText(), "Grid 0, index out of bounds writing [2,0] - size is [2,2]\n");

    // Binding again is enough to bring the messages back; neither the grid nor the function table
    // has to be rebuilt.
    DS_BindGridAccessors(true);
    EXPECT_TRUE(DS_GridChecked());
    ClearConsole();
    EXPECT_EQ(CallText("ds_grid_get", {Num(id), Num(-1), Num(0)}), "undefined");
    EXPECT_EQ(ConsoleText(), "Grid 0, index out of bounds reading [-1,0] - size is [2,2]\n");
}

TEST_F(GridBuiltinsTest, AddAndMultiplyNameTheGridInTheirLine) {
    // This grid takes id 0 so that the tested one is 1, and the message can show that the id is
    // passed through.
    DS_GridCreate(1, 1);
    const int32_t id = DS_GridCreate(2, 1);
    Call("ds_grid_add", {Num(id), Num(0), Num(0), Num(4)});
    // The cell goes from 0 to 4 and then to 4 * 2.5 = 10. The next call aims at y = 1 in a grid 1
    // high, and its miss is logged as a write too.
    Call("ds_grid_multiply", {Num(id), Num(0), Num(0), Num(2.5)});
    Call("ds_grid_multiply", {Num(id), Num(0), Num(1), Num(2)});
    EXPECT_EQ(DescribeGrid(Grid(id)), "10 0");
    EXPECT_EQ(ConsoleText(), "Grid 1, index out of bounds writing [0,1] - size is [2,1]\n");
}

// ---- areas -------------------------------------------------------------------------------------

TEST_F(GridBuiltinsTest, RegionDiskAndGridRegionBuiltins) {
    const int32_t id = DS_GridCreate(3, 3);
    // The corners (2,2) and (1,0) are given in reverse, and columns 1 and 2 become 1. The disk
    // then adds 10 to (0,0), (1,0) and (0,1), and the last step multiplies (0,0) by 3, which gives
    // 30.
    Call("ds_grid_set_region", {Num(id), Num(2), Num(2), Num(1), Num(0), Num(1)});
    Call("ds_grid_add_disk", {Num(id), Num(0), Num(0), Num(1), Num(10)});
    Call("ds_grid_multiply_region", {Num(id), Num(0), Num(0), Num(0), Num(0), Num(3)});
    EXPECT_EQ(DescribeGrid(Grid(id)), "30 11 1 | 10 1 1 | 0 1 1");
    EXPECT_EQ(CallText("ds_grid_get_sum", {Num(id), Num(0), Num(0), Num(2), Num(2)}), "56");
    // Column 0 holds 30, 10 and 0, so the mean is 40 / 3; the zero cell counts as well.
    EXPECT_EQ(CallText("ds_grid_get_mean", {Num(id), Num(0), Num(0), Num(0), Num(2)}), "13.3333");
    EXPECT_EQ(CallText("ds_grid_get_max", {Num(id), Num(1), Num(0), Num(2), Num(2)}), "11");
    EXPECT_EQ(CallText("ds_grid_get_min", {Num(id), Num(0), Num(0), Num(2), Num(2)}), "0");
    EXPECT_EQ(CallText("ds_grid_get_disk_sum", {Num(id), Num(0), Num(0), Num(1)}), "51");
    EXPECT_EQ(CallText("ds_grid_get_disk_mean", {Num(id), Num(0), Num(0), Num(1)}), "17");
    EXPECT_EQ(CallText("ds_grid_get_disk_max", {Num(id), Num(2), Num(2), Num(1)}), "1");
    EXPECT_EQ(CallText("ds_grid_get_disk_min", {Num(id), Num(0), Num(0), Num(0.5)}), "30");
    EXPECT_EQ(CallText("ds_grid_value_exists", {Num(id), Num(0), Num(0), Num(2), Num(2), Num(11)}), "1");
    // The search goes down column 0 and then column 1, and finds the first 1 at (1,1). Going row
    // by row would find (2,0) first.
    EXPECT_EQ(CallText("ds_grid_value_x", {Num(id), Num(0), Num(0), Num(2), Num(2), Num(1)}), "1");
    EXPECT_EQ(CallText("ds_grid_value_y", {Num(id), Num(0), Num(0), Num(2), Num(2), Num(1)}), "1");
    EXPECT_EQ(CallText("ds_grid_value_disk_exists", {Num(id), Num(2), Num(2), Num(0.5), Num(30)}), "0");
    // Radius 1.5 around (1,1) reaches the corners too, at a distance of about 1.41, and the value
    // 10 stands at (0,1).
    EXPECT_EQ(CallText("ds_grid_value_disk_x", {Num(id), Num(1), Num(1), Num(1.5), Num(10)}), "0");
    EXPECT_EQ(CallText("ds_grid_value_disk_y", {Num(id), Num(1), Num(1), Num(1.5), Num(10)}), "1");

    const int32_t other = DS_GridCreate(2, 2);
    // The source corners come before the destination. With the destination at x = 1, source column
    // 1 would fall outside, so only 30 and 10 arrive and the target reads "0 30 | 0 10".
    Call("ds_grid_set_grid_region", {Num(other), Num(id), Num(0), Num(0), Num(1), Num(1), Num(1), Num(0)});
    // Adds the source cell 30 to (0,1). The multiply that follows uses the grid as its own source:
    // (0,0) becomes 0 * 30 and stays 0.
    Call("ds_grid_add_grid_region", {Num(other), Num(id), Num(0), Num(0), Num(0), Num(0), Num(0), Num(1)});
    Call("ds_grid_multiply_grid_region", {Num(other), Num(other), Num(1), Num(0), Num(1), Num(0), Num(0), Num(0)});
    EXPECT_EQ(DescribeGrid(Grid(other)), "0 30 | 30 10");
    EXPECT_EQ(ConsoleText(), "");
}

TEST_F(GridBuiltinsTest, WrongArgumentKindsGoThroughTheGetters) {
    const int32_t id = DS_GridCreate(2, 2);
    Call("ds_grid_set", {Num(id), make_undefined(), Num(0), Num(1)});
    ASSERT_EQ(Fatal().Messages().size(), 1u);
    // Arguments are counted from 1 in the message and the id is the first, so the undefined x is
    // argument 2.
    EXPECT_NE(Fatal().Only().find("ds_grid_set argument 2 incorrect type (undefined)"), std::string::npos);
}

// ---- text --------------------------------------------------------------------------------------

TEST_F(GridBuiltinsTest, WriteAndReadCarryTheGrid) {
    const int32_t id = DS_GridCreate(0, 0);
    FillGrid(Grid(id), {{Num(1), Str("ab")}});
    const std::string text = CallText("ds_grid_write", {Num(id)});
    // After the tag stand width 2 and height 1, then each cell as a kind word and its payload: the
    // double 1, and "ab" as length 2 followed by the bytes 61 and 62. The outer quotes come from
    // DescribeValue.
    EXPECT_EQ(text, "\"5A020000020000000100000000000000000000000000F03F01000000020000006162\"");

    const int32_t other = DS_GridCreate(3, 3);
    // Takes off the quotes that DescribeValue added, since the reader expects bare hex digits.
    const std::string hex = text.substr(1, text.size() - 2);
    // A successful read writes no result. The 3 x 3 target takes its new size, 2 x 1, from the
    // text.
    EXPECT_EQ(CallText("ds_grid_read", {Num(other), Str(hex.c_str())}, Str("kept")), "\"kept\"");
    EXPECT_EQ(DescribeGrid(Grid(other)), "1 \"ab\"");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(GridBuiltinsTest, ReadTakesTheLegacyFlagAsAThirdArgument) {
    // tag 602, 1 x 1, one legacy record: kind 1, a double and the text "old".
    const char legacyText[] = "5A0200000100000001000000"
                              "01000000"
                              "0000000000000000"
                              "03000000"
                              "6F6C64";
    const int32_t id = DS_GridCreate(1, 1);
    // With the flag set the reader steps over the double and takes the text behind it, whose
    // length word is 3.
    Call("ds_grid_read", {Num(id), Str(legacyText), Num(1)});
    EXPECT_EQ(DescribeGrid(Grid(id)), "\"old\"");
    // Without the flag the record is a current-encoding string whose length is the first word
    // of the double: 0.
    Call("ds_grid_read", {Num(id), Str(legacyText), Num(0)});
    EXPECT_EQ(DescribeGrid(Grid(id)), "\"\"");
}

TEST_F(GridBuiltinsTest, ReadWithoutATextLeavesTheGrid) {
    const int32_t id = DS_GridCreate(1, 1);
    Grid(id).SetCell(0, 0, Num(6));
    // A value of string kind without a text behind it. The built-in has to notice this before it
    // reads any characters.
    RValue noText = make_undefined();
    noText.kind = VALUE_STRING;
    noText.str = nullptr;
    Call("ds_grid_read", {Num(id), noText});
    // Four hex digits make two bytes, too few for the four-byte tag. The read is refused without a
    // report.
    Call("ds_grid_read", {Num(id), Str("0102")});
    EXPECT_EQ(DescribeGrid(Grid(id)), "6");
    EXPECT_TRUE(Reports().empty());
    // A missing grid is reported, while a text that cannot be read from a live grid's call passes
    // silently.
    Call("ds_grid_read", {Num(5), Str("")});
    EXPECT_TRUE(ReportedOnly(kMissing));
}
