// Motion-planning grids: the table, cells and rectangles (cell numbers truncate toward zero, so
// less than a cell outside the grid's left or top edge counts as its first column or row), the
// same through the mp_grid built-ins, instances, the breadth-first route with its diagonal rule,
// the shared queue, the ds_grid copy and drawing.
#include "MotionPlanning_TestWorld.h"

#include "builtins/Builtin_World.h"
#include "ds/DS_Grid.h"
#include "physics/MotionPlanning_Grid.h"
#include "physics/Physics_Hooks.h"
#include "resources/Path_Class.h"
#include "resources/Path_Main.h"
#include "support/Builtin_ListCaller.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Drops each point's speed and keeps its position, so a whole route can be compared with one list
// of pairs. The comparison is exact, which works because the coordinates in these tests are whole
// numbers that a float holds exactly.
std::vector<std::pair<float, float>> Points(const CPath& path) {
    std::vector<std::pair<float, float>> out;
    for (const PathPoint& p : path.Points()) out.emplace_back(p.x, p.y);
    return out;
}

// The grid's cells as rows of '#' (blocked) and '.' (free).
std::string Picture(int32_t grid) {
    // The grid must exist: the pointer is used without a null test, so a destroyed or unknown
    // index may not be passed here.
    CGrid* g = MotionGrid_Get(grid);
    std::string out;
    for (int32_t v = 0; v < g->VerticalCells(); ++v) {
        // Any negative cell counts as blocked. The row is the outer loop, so the text reads like
        // the grid on screen: cell (2, 0) of a 4 x 2 grid is the third character of the first
        // line.
        for (int32_t h = 0; h < g->HorizontalCells(); ++h) out += g->GetCell(h, v) < 0 ? '#' : '.';
        out += '\n';
    }
    return out;
}

class MotionGrid : public MotionWorld {
protected:
    // Frees the grids first and runs the base teardown last, undoing the setup in reverse order.
    // Without MotionGrid_FreeAll the next test would not start at index 0, which the table test
    // counts on.
    void TearDown() override {
        MotionGrid_FreeAll();
        // The hooks are read, changed in one member and written back, so the other hooks stay as
        // they were. Clearing drawRectangle matters because the drawing test installs a lambda
        // there.
        PhysicsHooks physics = Physics_Hooks();
        physics.drawRectangle = nullptr;
        Physics_SetHooks(physics);
        MotionWorld::TearDown();
    }
};

TEST_F(MotionGrid, TableReusesTheFirstEmptySlotAndGrowsByOne) {
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 0);
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 1);
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 2);
    // Freeing slot 0 leaves grids 1 and 2 at their indices. The next grid takes the hole at 0, and
    // the one after finds no hole and extends the table to index 3, hence a length of 4.
    MotionGrid_Destroy(0);
    EXPECT_EQ(MotionGrid_Get(0), nullptr);
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 0);
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 3);
    EXPECT_EQ(MotionGrid_TableLength(), 4);
    // An index below 0 or past the end is ignored, and the table neither shrinks nor grows because
    // of it.
    MotionGrid_Destroy(-1);
    MotionGrid_Destroy(99);
    EXPECT_EQ(MotionGrid_TableLength(), 4);
}

TEST_F(MotionGrid, CellsOutsideTheGridOrABadIndexReadBlocked) {
    int32_t g = MotionGrid_Create(0, 0, 3, 2, 10, 10);
    MotionGrid_AddCell(g, 1, 1);
    MotionGrid_AddCell(g, 3, 0); // outside: ignored
    MotionGrid_ClearCell(g, -1, 0);
    struct Case {
        // The grid is 3 wide and 2 high, so column 3 and row 2 are the first ones past the edge.
        // Index 7 names no grid. All of these answer -1, the same value as a blocked cell, so a
        // caller cannot tell "outside" from "blocked".
        int32_t grid, h, v, expected;
    } cases[] = {{g, 0, 0, 0},  {g, 1, 1, -1},  {g, 2, 1, 0}, {g, 3, 0, -1},
                 {g, 0, 2, -1}, {g, -1, 0, -1}, {7, 0, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(MotionGrid_GetCell(c.grid, c.h, c.v), c.expected) << c.h << "," << c.v;
    MotionGrid_ClearCell(g, 1, 1);
    EXPECT_EQ(MotionGrid_GetCell(g, 1, 1), 0);
    // The rectangle reaches far past the 30 x 20 pixels of the grid and blocks every cell, so
    // ClearAll has all six to free.
    MotionGrid_AddRectangle(g, 0, 0, 100, 100);
    MotionGrid_ClearAll(g);
    EXPECT_EQ(Picture(g), "...\n...\n");
}

TEST_F(MotionGrid, RectanglesCoverTheCellsTheyTouchAndNothingOutside) {
    // A 4 x 3 grid of 10 x 10 cells at (100, 50).
    struct Case {
        const char* name;
        // Corners are room coordinates. For "corners in any order", x 129 and 111 give (129 - 100)
        // / 10 = 2 and (111 - 100) / 10 = 1, and y 79 and 61 give rows 2 and 1, so the cells from
        // (1, 1) to (2, 2) are blocked whichever corner comes first.
        int32_t x1, y1, x2, y2;
        const char* picture;
    } cases[] = {
        {"one cell", 105, 55, 105, 55, "#...\n....\n....\n"},
        {"corners in any order", 129, 79, 111, 61, "....\n.##.\n.##.\n"},
        {"clipped to the grid", 0, 0, 1000, 55, "####\n....\n....\n"},
        {"less than a cell left of the grid", 95, 50, 95, 79, "#...\n#...\n#...\n"},
        {"less than a cell above the grid", 100, 45, 139, 49, "####\n....\n....\n"},
        {"a whole cell left of the grid", 80, 50, 90, 79, "....\n....\n....\n"},
        {"starting outside, ending inside", 95, 45, 100, 50, "#...\n....\n....\n"},
        {"right of the grid", 140, 50, 150, 79, "....\n....\n....\n"},
        {"last pixel of a cell", 119, 69, 119, 69, ".#..\n.#..\n....\n"},
    };
    for (const Case& c : cases) {
        int32_t g = MotionGrid_Create(100, 50, 4, 3, 10, 10);
        // This case starts with cell (1, 0) blocked, to show that a rectangle adds to what is
        // there. Pixel (119, 69) is 19 from both edges and so lies in cell (1, 1), and both cells
        // appear in the picture.
        if (std::string(c.name) == "last pixel of a cell") MotionGrid_AddCell(g, 1, 0);
        MotionGrid_AddRectangle(g, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Picture(g), c.picture) << c.name;
        MotionGrid_Destroy(g);
    }
    int32_t g = MotionGrid_Create(100, 50, 4, 3, 10, 10);
    MotionGrid_AddRectangle(g, 0, 0, 1000, 1000);
    // Clearing follows the same cell rule as adding: x 110 to 125 gives columns 1 to 2 and y 60
    // gives row 1, so only the two inner cells are freed.
    MotionGrid_ClearRectangle(g, 110, 60, 125, 60);
    EXPECT_EQ(Picture(g), "####\n#..#\n####\n");
}

TEST_F(MotionGrid, UnusableSizesMakeAGridThatNeverDividesByZero) {
    // Cell sizes of 0 and -5 are taken as 1.
    int32_t g = MotionGrid_Create(0, 0, 3, 2, 0, -5);
    // With cells of one pixel, room coordinates and cell numbers are the same, so this blocks cell
    // (1, 0) alone.
    MotionGrid_AddRectangle(g, 1, 0, 1, 0);
    EXPECT_EQ(Picture(g), ".#.\n...\n");
    CPath path;
    ASSERT_TRUE(MotionGrid_Path(g, &path, 0, 0, 2, 0, false));
    // The blocked cell forces the way down through row 1 and back up. Half of a one-pixel cell
    // truncates to 0, so the centres fall on the cell numbers themselves.
    EXPECT_EQ(Points(path), (std::vector<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}));
    // A negative width gives a grid without cells. It still has an index, reads as blocked
    // everywhere, ignores rectangles and finds no path.
    int32_t none = MotionGrid_Create(0, 0, -4, 5, 8, 8);
    EXPECT_EQ(MotionGrid_GetCell(none, 0, 0), -1);
    MotionGrid_AddRectangle(none, 0, 0, 100, 100);
    EXPECT_FALSE(MotionGrid_Path(none, &path, 0, 0, 4, 4, true));
    // 2^20 x 2^20 is 2^40 cells, more than a 32-bit count can hold. The grid is still made, but
    // with no columns, and the error text tells why.
    int32_t huge = MotionGrid_Create(0, 0, 1 << 20, 1 << 20, 1, 1);
    EXPECT_EQ(MotionGrid_Get(huge)->HorizontalCells(), 0);
    EXPECT_NE(std::string(Error_LastText()).find("too large"), std::string::npos);
}

TEST_F(MotionGrid, RouteRunsThroughCellCentresFromStartToGoal) {
    int32_t g = MotionGrid_Create(0, 0, 5, 1, 32, 32);
    CPath path;
    ASSERT_TRUE(MotionGrid_Path(g, &path, 10, 10, 150, 10, false));
    using P = std::vector<std::pair<float, float>>;
    // The start is in column 10 / 32 = 0 and the goal in column 150 / 32 = 4. Only the cells
    // between them give centres, 32 x 1 + 16 = 48, then 80 and 112. The two end cells give the
    // exact coordinates asked for instead.
    EXPECT_EQ(Points(path), (P{{10, 10}, {48, 16}, {80, 16}, {112, 16}, {150, 10}}));
    EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_FALSE(path.GetClosed());
    EXPECT_EQ(path.GetPoint(2).speed, 100.0f);

    // Both points lie in cell (0, 0), so no centre comes between them. The two points also show
    // that a new route replaces the five points of the earlier one.
    ASSERT_TRUE(MotionGrid_Path(g, &path, 3, 4, 20, 30, false));
    EXPECT_EQ(Points(path), (P{{3, 4}, {20, 30}}));
}

TEST_F(MotionGrid, FailedSearchesLeaveThePathAndReportFalse) {
    int32_t g = MotionGrid_Create(0, 0, 3, 3, 10, 10);
    MotionGrid_AddRectangle(g, 10, 0, 10, 29); // the middle column is a wall
    MotionGrid_AddCell(g, 2, 2);
    CPath path;
    // One point is put in beforehand, so a failed search that cleared the path or added to it
    // would change the count of 1.
    path.AddPoint(7, 7, 50);
    struct Case {
        const char* name;
        // Here -1 is refused as a start, although a rectangle counts the same coordinate as column
        // 0. A goal at x 30 is the first pixel past three columns of 10.
        int32_t xs, ys, xg, yg;
    } cases[] = {{"wall between", 5, 5, 25, 5},
                 {"goal blocked", 5, 5, 25, 25},
                 {"start blocked", 15, 5, 5, 5},
                 {"start outside", -1, 5, 5, 15},
                 {"goal past the edge", 5, 5, 30, 5}};
    for (const Case& c : cases) {
        EXPECT_FALSE(MotionGrid_Path(g, &path, c.xs, c.ys, c.xg, c.yg, true)) << c.name;
        EXPECT_EQ(path.GetNumber(), 1) << c.name;
    }
    // A null path and an index with no grid also answer false. The places themselves are in free
    // cells that are joined, so nothing else can be the cause.
    EXPECT_FALSE(MotionGrid_Path(g, nullptr, 5, 5, 5, 15, false));
    EXPECT_FALSE(MotionGrid_Path(42, &path, 5, 5, 5, 15, false));
    // The grid still holds just the wall and the one extra cell, so failed searches leave no marks
    // of their own behind.
    EXPECT_EQ(Picture(g), ".#.\n.#.\n.##\n");
}

TEST_F(MotionGrid, DiagonalsNeedBothSideCellsFree) {
    CPath path;
    using P = std::vector<std::pair<float, float>>;
    // Side cells (1, 0) and (0, 1) blocked: the only way to (1, 1) is diagonal, and it is closed.
    int32_t g = MotionGrid_Create(0, 0, 2, 2, 10, 10);
    MotionGrid_AddCell(g, 1, 0);
    MotionGrid_AddCell(g, 0, 1);
    // Diagonals are allowed by the last argument, yet the move from (0, 0) to (1, 1) would pass
    // between two blocked corners, and no other way exists.
    EXPECT_FALSE(MotionGrid_Path(g, &path, 5, 5, 15, 15, true));
    // One side free: the diagonal stays closed, the route goes round.
    MotionGrid_ClearCell(g, 0, 1);
    ASSERT_TRUE(MotionGrid_Path(g, &path, 5, 5, 15, 15, true));
    EXPECT_EQ(Points(path), (P{{5, 5}, {5, 15}, {15, 15}}));
    // Both sides free: one diagonal move.
    MotionGrid_ClearAll(g);
    ASSERT_TRUE(MotionGrid_Path(g, &path, 5, 5, 15, 15, true));
    EXPECT_EQ(Points(path), (P{{5, 5}, {15, 15}}));
    ASSERT_TRUE(MotionGrid_Path(g, &path, 5, 5, 15, 15, false));
    // Going right first would be just as short. The expected route goes down first, so this line
    // also fixes how ties are settled, and a change in the order in which neighbours are visited
    // would fail here.
    EXPECT_EQ(Points(path), (P{{5, 5}, {5, 15}, {15, 15}}));
}

TEST_F(MotionGrid, SearchesLeaveOnlyFreeAndBlockedCellsForTheDsGridCopy) {
    int32_t g = MotionGrid_Create(0, 0, 4, 2, 10, 10);
    MotionGrid_AddCell(g, 2, 0);
    CPath path;
    // The search runs before the copy on purpose: a mark it left in a cell would show up in the
    // ds_grid as a number other than 0 or -1.
    ASSERT_TRUE(MotionGrid_Path(g, &path, 5, 5, 35, 5, true));
    int32_t ds = DS_GridCreate(4, 2);
    MotionGrid_ToDsGrid(g, ds);
    CDS_Grid* copy = DS_GridTable().Get(ds);
    std::string seen;
    for (int32_t v = 0; v < 2; ++v)
        for (int32_t h = 0; h < 4; ++h) seen += std::to_string(static_cast<int>(copy->Cell(h, v).real)) + " ";
    // Read row by row, the third value is the blocked cell (2, 0). The 0s after the search, start
    // and goal included, are free cells.
    EXPECT_EQ(seen, "0 0 -1 0 0 0 0 0 ");

    // One column narrower than the motion grid, so the copy must be refused as a whole. Cell (2,
    // 0) exists in both and is blocked in the source, so its 0 below proves that nothing was
    // copied before the sizes were compared.
    int32_t other = DS_GridCreate(3, 2);
    copy = DS_GridTable().Get(other);
    MotionGrid_ToDsGrid(g, other);
    EXPECT_EQ(std::string(Error_LastText()).find("Error, grid sizes do not match (mp_grid_to_ds_grid) ") !=
                  std::string::npos,
              true);
    EXPECT_EQ(copy->Cell(2, 0).real, 0.0);
    MotionGrid_ToDsGrid(g, 77);
    EXPECT_NE(std::string(Error_LastText()).find("Invalid source or destination grid"), std::string::npos);
    // The ds_grids are in a table of their own, apart from the motion grids that the fixture
    // frees, so the test destroys them itself.
    DS_GridTable().Destroy(ds);
    DS_GridTable().Destroy(other);
}

TEST_F(MotionGrid, TheSharedQueueStartsAt4096AndDoublesForLargeSearches) {
    int32_t g = MotionGrid_Create(0, 0, 200, 200, 1, 1);
    CPath path;
    ASSERT_TRUE(MotionGrid_Path(g, &path, 0, 0, 199, 199, true));
    // The queue is shared by all searches, so an earlier one may have grown it already and only a
    // lower bound can be tested.
    EXPECT_GE(MotionGrid_QueueCapacity(), 4096);
    // A number and the number below it share no bits only when it is a power of two, as in 4096 &
    // 4095 = 0, so growth other than by doubling would fail here.
    EXPECT_EQ(MotionGrid_QueueCapacity() & (MotionGrid_QueueCapacity() - 1), 0);
    // 199 diagonal moves: start, 198 centres, goal.
    EXPECT_EQ(path.GetNumber(), 200);
    // A long corridor (a snake) keeps the queue small but the route long.
    int32_t snake = MotionGrid_Create(0, 0, 41, 41, 1, 1);
    // Each odd column becomes a wall with one gap. Columns 1, 5, 9 are blocked in rows 0 to 39 and
    // open at the bottom; columns 3, 7, 11 are blocked in rows 1 to 40 and open at the top. The
    // gaps alternate, so the route must run the full height of every free column.
    for (int32_t h = 1; h < 41; h += 2)
        MotionGrid_AddRectangle(snake, h, (h / 2) % 2 == 0 ? 0 : 1, h, (h / 2) % 2 == 0 ? 39 : 40);
    ASSERT_TRUE(MotionGrid_Path(snake, &path, 0, 0, 40, 40, false));
    // 21 free columns of 41 cells and the 20 gaps between them, every cell once.
    EXPECT_EQ(path.GetNumber(), 21 * 41 + 20);
    // Each step must have a length of exactly 1 along one axis and end in a free cell. Casting a
    // point to a cell number works only because this grid starts at (0, 0) with cells of one
    // pixel.
    for (size_t i = 1; i < path.Points().size(); ++i) {
        const PathPoint& a = path.Points()[i - 1];
        const PathPoint& b = path.Points()[i];
        EXPECT_EQ(std::abs(a.x - b.x) + std::abs(a.y - b.y), 1.0f) << i;
        EXPECT_EQ(MotionGrid_GetCell(snake, static_cast<int32_t>(b.x), static_cast<int32_t>(b.y)), 0) << i;
    }
}

TEST_F(MotionGrid, InstancesBlockTheirBoxOrOnlyTheirMaskWhenPrecise) {
    int32_t g = MotionGrid_Create(0, 0, 4, 2, 8, 8);
    int32_t precise = Object(half);
    CInstance* i = Make(precise, 0, 0); // mask covers x 0..7 of its 16 x 16 box
    // Cells are 8 x 8, so the mask's x 0 to 7 fills column 0 only, while its 16 rows of pixels
    // fill both rows of the grid.
    MotionGrid_AddInstance(g, i, true);
    EXPECT_EQ(Picture(g), "#...\n#...\n");
    // No clearing is needed before this: the box covers columns 0 and 1, which includes the cells
    // already marked by the precise call.
    MotionGrid_AddInstance(g, i, false);
    EXPECT_EQ(Picture(g), "##..\n##..\n");
    // A missing instance and an unused grid index must both be accepted without effect.
    MotionGrid_AddInstance(g, nullptr, false);
    MotionGrid_AddInstance(9, i, false);
    // The box spans x 20 to 35 and y 4 to 19, which is columns 2 to 4 and rows 0 to 2. Column 4
    // and row 2 do not exist and are cut off.
    CInstance* moved = Make(mover, 20, 4);
    MotionGrid_ClearAll(g);
    MotionGrid_AddInstance(g, moved, false);
    EXPECT_EQ(Picture(g), "..##\n..##\n");
}

TEST_F(MotionGrid, DrawingGivesEveryCellRedWhenBlockedAndGreenWhenFree) {
    // Static, so that the lambda below can reach it without capturing anything. It outlives the
    // test, so it is emptied before use in case the test is repeated.
    static std::vector<std::string> drawn;
    drawn.clear();
    PhysicsHooks physics = Physics_Hooks();
    physics.drawRectangle = [](float x1, float y1, float x2, float y2, uint32_t colour) {
        drawn.push_back(std::to_string(static_cast<int>(x1)) + "," + std::to_string(static_cast<int>(y1)) + "-" +
                        std::to_string(static_cast<int>(x2)) + "," + std::to_string(static_cast<int>(y2)) + ":" +
                        std::to_string(colour));
    };
    Physics_SetHooks(physics);
    int32_t g = MotionGrid_Create(10, 20, 2, 1, 5, 6);
    MotionGrid_AddCell(g, 1, 0);
    MotionGrid_Draw(g);
    // Each rectangle ends where the next one starts: the first cell runs from 10 to 10 + 5 = 15.
    // The colours hold red in the lowest byte, so 255 is red, and 32768 = 128 x 256 is a green of
    // 128.
    EXPECT_EQ(drawn, (std::vector<std::string>{"10,20-15,26:32768", "15,20-20,26:255"}));
}

// ---- room coordinates to cells, through the mp_grid built-ins ------------------------------

class MotionGridBuiltins : public MotionGrid {
protected:
    void TearDown() override {
        Path_Init();
        MotionGrid::TearDown();
    }
    static RValue N(double number) { return make_real(number); }
    // For built-ins whose answer does not matter; the result is still released, as the caller owns
    // it.
    static void Call(const char* name, std::vector<RValue> args) {
        RValue result = CallFromList(MotionPlanning_Builtins(), name, std::move(args));
        RValue_Free(result);
    }
    static double Number(const char* name, std::vector<RValue> args) {
        return NumberFromList(MotionPlanning_Builtins(), name, std::move(args));
    }
    // A grid of 4 x 3 cells of 10 x 10 whose top left corner is (left, top), made by the built-in.
    static int32_t Grid(int32_t left, int32_t top) {
        return static_cast<int32_t>(Number("mp_grid_create", {N(left), N(top), N(4), N(3), N(10), N(10)}));
    }
};

// Grids on both sides of room coordinate 0, so that the distances from the grid's edges are
// negative for room coordinates of either sign.
constexpr std::pair<int32_t, int32_t> kOrigins[] = {{-20, -30}, {0, 0}, {15, 25}};

TEST_F(MotionGridBuiltins, RectanglesTruncateTheirCellNumbersTowardZero) {
    // Corners as distances from the grid's top left corner.
    struct Case {
        const char* name;
        // Added to the grid's corner before the call. For the grid at (-20, -30), a distance of -1
        // means x = -21, and (-21 + 20) / 10 truncates to column 0. Rounding down would give -1
        // and mark nothing.
        int32_t dx1, dy1, dx2, dy2;
        const char* picture;
    } cases[] = {
        {"a point 1 left of the grid", -1, 5, -1, 5, "#...\n....\n....\n"},
        {"a point 9 left of the grid", -9, 5, -9, 5, "#...\n....\n....\n"},
        {"a point 10 left of the grid", -10, 5, -10, 5, "....\n....\n....\n"},
        {"a point 1 above the grid", 15, -1, 15, -1, ".#..\n....\n....\n"},
        {"a point 10 above the grid", 15, -10, 15, -10, "....\n....\n....\n"},
        {"a point left of and above the corner", -5, -5, -5, -5, "#...\n....\n....\n"},
        {"the first pixel of the grid", 0, 0, 0, 0, "#...\n....\n....\n"},
        {"a span from far left to less than a cell left", -35, 12, -4, 12, "....\n#...\n....\n"},
        {"a span from far left to a whole cell left", -35, 12, -10, 12, "....\n....\n....\n"},
        {"a span from far above to less than a cell above", 25, -50, 25, -3, "..#.\n....\n....\n"},
        {"a span from outside into the second cell", -5, -5, 10, 10, "##..\n##..\n....\n"},
        {"corners in the other order", 10, 10, -5, -5, "##..\n##..\n....\n"},
        {"the last pixel of the grid", 39, 29, 39, 29, "....\n....\n...#\n"},
        {"a point just right of the grid", 40, 5, 40, 5, "....\n....\n....\n"},
        {"a point just below the grid", 5, 30, 5, 30, "....\n....\n....\n"},
        {"a span over the right and bottom edges", 35, 25, 80, 90, "....\n....\n...#\n"},
        {"a span round the whole grid", -100, -100, 100, 100, "####\n####\n####\n"},
    };
    // Every case runs at every origin and must give the same picture, which shows that only the
    // distance from the grid's edge counts and not the sign of the room coordinate.
    for (const auto& [left, top] : kOrigins) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " of the grid at " + std::to_string(left) + "," + std::to_string(top));
            const int32_t g = Grid(left, top);
            Call("mp_grid_add_rectangle", {N(g), N(left + c.dx1), N(top + c.dy1), N(left + c.dx2), N(top + c.dy2)});
            EXPECT_EQ(Picture(g), c.picture);
            // Clearing the same rectangle from a blocked grid frees exactly those cells.
            Call("mp_grid_add_rectangle", {N(g), N(-1000), N(-1000), N(1000), N(1000)});
            Call("mp_grid_clear_rectangle", {N(g), N(left + c.dx1), N(top + c.dy1), N(left + c.dx2), N(top + c.dy2)});
            std::string inverse = c.picture;
            // Swaps blocked and free and leaves the line ends alone, so the expected picture after
            // clearing is the exact opposite of the one after adding.
            for (char& ch : inverse) ch = ch == '#' ? '.' : ch == '.' ? '#' : ch;
            EXPECT_EQ(Picture(g), inverse);
            Call("mp_grid_destroy", {N(g)});
        }
    }
}

TEST_F(MotionGridBuiltins, ArgumentsAreTruncatedToWholeNumbersBeforeTheCellNumber) {
    // The grid at (0, 0): -9.9 is read as -9, less than a cell left of the grid, -10.5 as -10.
    auto marked = [](double x1, double y1, double x2, double y2) {
        const int32_t g = Grid(0, 0);
        Call("mp_grid_add_rectangle", {N(g), N(x1), N(y1), N(x2), N(y2)});
        std::string picture = Picture(g);
        Call("mp_grid_destroy", {N(g)});
        return picture;
    };
    // Two truncations follow each other: -9.9 becomes -9, and -9 / 10 becomes column 0. In the
    // third line -10.5 becomes -10, which is column -1 and marks nothing.
    EXPECT_EQ(marked(-9.9, 5, -9.9, 5), "#...\n....\n....\n");
    EXPECT_EQ(marked(15, -9.9, 15, -9.9), ".#..\n....\n....\n");
    EXPECT_EQ(marked(-10.5, 5, -10.5, 5), "....\n....\n....\n");
    EXPECT_EQ(marked(39.9, 29.9, 39.9, 29.9), "....\n....\n...#\n");
    // Cell numbers are read the same way: -0.5 names column 0, -1 none.
    const int32_t g = Grid(0, 0);
    Call("mp_grid_add_cell", {N(g), N(-0.5), N(0.7)});
    Call("mp_grid_add_cell", {N(g), N(-1), N(1)});
    EXPECT_EQ(Picture(g), "#...\n....\n....\n");
    // The two answers of -1 have different causes: -0.5 reads cell (0, 0), which was blocked
    // above, while -1 is outside the grid. Likewise (3.5, 2.5) reads the free last cell (3, 2),
    // and column 4 is past the edge.
    EXPECT_EQ(Number("mp_grid_get_cell", {N(g), N(-0.5), N(0)}), -1);
    EXPECT_EQ(Number("mp_grid_get_cell", {N(g), N(-1), N(0)}), -1);
    EXPECT_EQ(Number("mp_grid_get_cell", {N(g), N(3.5), N(2.5)}), 0);
    EXPECT_EQ(Number("mp_grid_get_cell", {N(g), N(4), N(0)}), -1);
}

TEST_F(MotionGridBuiltins, InstancesLessThanACellOutsideMarkTheEdgeCells) {
    // A 16 x 16 block (origin at its top left corner), placed by the distance of its left and
    // top sides from the grid's corner.
    struct Case {
        const char* name;
        // A block at distance d covers d to d + 15. At -20 it ends at -5, and -5 / 10 truncates to
        // column 0; at -30 it ends at -15, which is column -1, so nothing is marked.
        int32_t dx, dy;
        const char* picture;
    } cases[] = {
        {"ending 5 left of the grid", -20, 2, "#...\n#...\n....\n"},
        {"ending 5 above the grid", 12, -20, ".##.\n....\n....\n"},
        {"ending 5 left of and above the corner", -20, -20, "#...\n....\n....\n"},
        {"ending more than a cell left of the grid", -30, 5, "....\n....\n....\n"},
        {"ending more than a cell above the grid", 5, -30, "....\n....\n....\n"},
        {"over the right edge", 30, 0, "...#\n...#\n....\n"},
        {"wholly right of the grid", 40, 0, "....\n....\n....\n"},
    };
    for (const auto& [left, top] : kOrigins) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " of the grid at " + std::to_string(left) + "," + std::to_string(top));
            const int32_t g = Grid(left, top);
            CInstance* block = Make(mover, static_cast<float>(left + c.dx), static_cast<float>(top + c.dy));
            // The instance's own id is passed rather than its object, because the blocks of
            // earlier cases are still in the room and would be marked as well. The last 0 asks for
            // the box and not the mask.
            Call("mp_grid_add_instances", {N(g), N(block->id), N(0)});
            EXPECT_EQ(Picture(g), c.picture);
            Call("mp_grid_destroy", {N(g)});
        }
    }
}

TEST_F(MotionGridBuiltins, PathsStartAndEndOnlyInsideTheGridWhateverItsPlace) {
    const int32_t path = Path_Add();
    struct Case {
        const char* name;
        // Unlike the corners of rectangles, a start or goal even one pixel left of or above the
        // grid is refused and not moved into the edge cell.
        int32_t dxs, dys, dxg, dyg;
        bool found;
    } cases[] = {
        {"corner to corner", 0, 0, 39, 29, true}, {"start 1 left", -1, 0, 39, 29, false},
        {"start 1 above", 0, -1, 39, 29, false},  {"goal 1 left", 0, 0, -1, 29, false},
        {"goal 1 above", 0, 0, 39, -1, false},    {"goal 1 right", 0, 0, 40, 29, false},
        {"goal 1 below", 0, 0, 39, 30, false},
    };
    for (const auto& [left, top] : kOrigins) {
        const int32_t g = Grid(left, top);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " of the grid at " + std::to_string(left) + "," + std::to_string(top));
            // Emptied before each case, since a failed search leaves the path as it is and the six
            // points of the first case would otherwise still be counted.
            Path_Data(path)->ClearPoints();
            const double found = Number("mp_grid_path", {N(g), N(path), N(left + c.dxs), N(top + c.dys),
                                                         N(left + c.dxg), N(top + c.dyg), N(0)});
            EXPECT_EQ(found, c.found ? 1 : 0);
            // From cell (0, 0) to (3, 2) takes 3 + 2 = 5 moves without diagonals, so four cells
            // lie between, and with the start and the goal that makes 6 points.
            EXPECT_EQ(Path_Data(path)->GetNumber(), c.found ? 6 : 0)
                << "start, the centres of the four cells between, goal";
        }
        // The route runs through the centres of the cells the coordinates name.
        ASSERT_EQ(Number("mp_grid_path", {N(g), N(path), N(left + 1), N(top + 1), N(left + 25), N(top + 1), N(0)}), 1);
        using P = std::vector<std::pair<float, float>>;
        EXPECT_EQ(Points(*Path_Data(path)),
                  (P{{left + 1.0f, top + 1.0f}, {left + 15.0f, top + 5.0f}, {left + 25.0f, top + 1.0f}}));
        Call("mp_grid_destroy", {N(g)});
    }
}

} // namespace
