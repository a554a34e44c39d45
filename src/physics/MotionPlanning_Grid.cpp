// Motion-planning grids and their table (see MotionPlanning_Grid.h).
#include "physics/MotionPlanning_Grid.h"

#include "core/Error_Runtime.h"
#include "core/Value_RValue.h"
#include "ds/DS_Grid.h"
#include "physics/Physics_Hooks.h"
#include "resources/Path_Class.h"
#include "world/Collision_Instance.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Zero has to mean free because the constructor zero-fills the array. During a search, positive
// values hold the step number from the start cell; FindPath turns them back to free before it
// returns.
constexpr int32_t CELL_FREE = 0;
constexpr int32_t CELL_BLOCKED = -1;
constexpr float ROUTE_POINT_SPEED = 100.0f;
constexpr uint32_t DRAW_BLOCKED_COLOUR = 255; // red
constexpr uint32_t DRAW_FREE_COLOUR = 32768;  // green
// Must stay a power of two: Grow only doubles it, and Mask() relies on that.
constexpr int32_t QUEUE_FIRST_CAPACITY = 4096;

// A grid's index is its position here. A null entry is a destroyed grid whose place the next
// creation may take.
std::vector<std::unique_ptr<CGrid>> g_grids;

// The ring of cell numbers the search walks, shared by every grid. It holds at most
// capacity - 1 entries and doubles when full; it is never given back.
struct SearchQueue {
    std::vector<int32_t> buffer; // capacity: a power of two, or empty before the first use
    // head is the next entry to pop and tail the next place to write.
    int32_t head = 0, tail = 0, count = 0;

    // Wraps a position by a bitwise and: with 4096 places the mask is 4095, so 4096 becomes 0.
    // Only meaningful once the buffer exists.
    int32_t Mask() const { return static_cast<int32_t>(buffer.size()) - 1; }
    void Clear() { head = tail = count = 0; }
    void Grow() {
        const size_t capacity = buffer.empty() ? QUEUE_FIRST_CAPACITY : buffer.size() * 2;
        std::vector<int32_t> grown(capacity, 0);
        // Unrolls the ring so the oldest entry lands at 0. With 8 places, head 5 and 7 entries,
        // places 5, 6, 7, 0, 1, 2, 3 go to 0..6. Mask() must still be the old buffer's here, so
        // the swap comes afterwards.
        for (int32_t i = 0; i < count; ++i)
            grown[static_cast<size_t>(i)] = buffer[static_cast<size_t>((head + i) & Mask())];
        buffer.swap(grown);
        head = 0;
        tail = count;
    }
    void Push(int32_t value) {
        // The empty test is needed as well: without a buffer Mask() is -1, so the full test
        // compares 1 with head 0 and would not grow. Grow moves tail, so the write must follow it.
        if (buffer.empty() || ((tail + 1) & Mask()) == head) Grow();
        buffer[static_cast<size_t>(tail)] = value;
        ++count;
        tail = (tail + 1) & Mask();
    }
    // Gives -1 when empty, which no cell number can be.
    int32_t Pop() {
        if (count == 0) return -1;
        const int32_t value = buffer[static_cast<size_t>(head)];
        --count;
        head = (head + 1) & Mask();
        return value;
    }
};
SearchQueue g_queue;

// The cell number of a room coordinate along one axis: (coordinate - origin) / size with the
// division truncated toward zero, so a coordinate less than one cell before the grid's edge
// still names cell 0. Worked in 64 bits so that no distance overflows.
int64_t CellNumber(int32_t coordinate, int32_t origin, int32_t size) {
    // With origin 100 and size 32, coordinate 90 gives -10 / 32 = 0, while 68 gives -32 / 32 = -1.
    return (static_cast<int64_t>(coordinate) - origin) / size;
}

// With cells one unit wide the distance between two 32-bit coordinates can exceed 32 bits, so the
// number is saturated instead of wrapped.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The cells of the span a..b (either order) of `cells` cells from `origin`: the first raised to
// 0, the last lowered to the grid's end, and nothing else, so a span that ends a whole cell or
// more before the grid has last < first and covers nothing.
void CellRange(int32_t a, int32_t b, int32_t origin, int32_t size, int32_t cells, int32_t* first, int32_t* last) {
    *first = Clamp32(std::max<int64_t>(CellNumber(std::min(a, b), origin, size), 0));
    *last = Clamp32(std::min<int64_t>(CellNumber(std::max(a, b), origin, size), static_cast<int64_t>(cells) - 1));
}

// The eight neighbours of a cell in the order the search tests them.
enum Neighbour { LEFT, RIGHT, UP, DOWN, DOWN_LEFT, UP_LEFT, DOWN_RIGHT, UP_RIGHT, NEIGHBOUR_COUNT };
// Both step tables are indexed by Neighbour and must keep its order. Rows grow downward, so DOWN
// is +1.
constexpr int32_t kStepH[NEIGHBOUR_COUNT] = {-1, 1, 0, 0, -1, -1, 1, 1};
constexpr int32_t kStepV[NEIGHBOUR_COUNT] = {0, 0, -1, 1, 1, -1, 1, -1};
// A diagonal and the two side cells it passes between.
struct Diagonal {
    Neighbour cell, side1, side2;
};
// The search takes a diagonal step only when the diagonal and both of its side cells are open, so
// it does not squeeze past a blocked corner.
constexpr Diagonal kDiagonals[] = {
    {DOWN_LEFT, DOWN, LEFT}, {UP_LEFT, UP, LEFT}, {DOWN_RIGHT, DOWN, RIGHT}, {UP_RIGHT, UP, RIGHT}};
// The order the route walks back from the goal: the sides, then (with diagonals) these.
constexpr Neighbour kRouteOrder[] = {LEFT, RIGHT, UP, DOWN, DOWN_LEFT, DOWN_RIGHT, UP_LEFT, UP_RIGHT};

} // namespace

// ---- CGrid ---------------------------------------------------------------------------------

CGrid::CGrid(int32_t left, int32_t top, int32_t horizontalCells, int32_t verticalCells, int32_t cellWidth,
             int32_t cellHeight)
    : m_left(left), m_top(top), m_cellWidth(std::max(cellWidth, 1)), m_cellHeight(std::max(cellHeight, 1)),
      m_horizontal(std::max(horizontalCells, 0)), m_vertical(std::max(verticalCells, 0)) {
    // Multiplied in 64 bits so that the limit is tested on the true count, before the 32-bit
    // product below is formed.
    const int64_t count = static_cast<int64_t>(m_horizontal) * m_vertical;
    if (count > MOTION_GRID_MAX_CELLS) {
        char message[160];
        std::snprintf(message, sizeof message, "Motion-planning grid of %d x %d cells is too large",
                      static_cast<int>(m_horizontal), static_cast<int>(m_vertical));
        Error_ReportRuntime(message, false);
        // An oversized grid becomes an empty one rather than failing: it still gets an index, but
        // no point lies inside it and every path search on it returns false.
        m_horizontal = m_vertical = 0;
    }
    m_cellCount = m_horizontal * m_vertical;
    // The trailing parentheses zero the array, which makes each cell free. An empty grid has no
    // array at all.
    m_cells = m_cellCount > 0 ? new int32_t[static_cast<size_t>(m_cellCount)]() : nullptr;
}

CGrid::~CGrid() {
    delete[] m_cells;
}

void CGrid::ClearAll() {
    std::fill(m_cells, m_cells + m_cellCount, CELL_FREE);
}

// A cell outside the grid is ignored here and in AddCell, while GetCell reports it as blocked.
void CGrid::ClearCell(int32_t h, int32_t v) {
    if (Inside(h, v)) m_cells[Index(h, v)] = CELL_FREE;
}

void CGrid::AddCell(int32_t h, int32_t v) {
    if (Inside(h, v)) m_cells[Index(h, v)] = CELL_BLOCKED;
}

int32_t CGrid::GetCell(int32_t h, int32_t v) const {
    return Inside(h, v) ? m_cells[Index(h, v)] : CELL_BLOCKED;
}

void CGrid::ColumnRange(int32_t a, int32_t b, int32_t* first, int32_t* last) const {
    CellRange(a, b, m_left, m_cellWidth, m_horizontal, first, last);
}

void CGrid::RowRange(int32_t a, int32_t b, int32_t* first, int32_t* last) const {
    CellRange(a, b, m_top, m_cellHeight, m_vertical, first, last);
}

// A cell is filled whole even if the rectangle only touches it. The ranges are already cut to the
// grid, so the loops need no further bounds test.
void CGrid::FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    int32_t h0, h1, v0, v1;
    ColumnRange(x1, x2, &h0, &h1);
    RowRange(y1, y2, &v0, &v1);
    for (int32_t h = h0; h <= h1; ++h)
        for (int32_t v = v0; v <= v1; ++v) m_cells[Index(h, v)] = value;
}

void CGrid::ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    FillRectangle(x1, y1, x2, y2, CELL_FREE);
}

void CGrid::AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    FillRectangle(x1, y1, x2, y2, CELL_BLOCKED);
}

// The instance's bounding box picks the candidate cells. Without precise they are all blocked;
// with it, only those whose own rectangle collides with the instance. Cells are never freed here,
// so several instances can be added in turn.
void CGrid::AddInstance(CInstance* instance, bool precise) {
    if (instance == nullptr) return;
    const Sprite_Rect box = Collision_Box(instance);
    int32_t h0, h1, v0, v1;
    ColumnRange(box.left, box.right, &h0, &h1);
    RowRange(box.top, box.bottom, &v0, &v1);
    for (int32_t h = h0; h <= h1; ++h) {
        for (int32_t v = v0; v <= v1; ++v) {
            int32_t& cell = m_cells[Index(h, v)];
            if (!precise) {
                cell = CELL_BLOCKED;
                continue;
            }
            // A blocked cell cannot change any more, so the collision test is skipped.
            if (cell < 0) continue;
            // The cell's rectangle is passed with inclusive ends: a cell 32 wide starting at 64 is
            // tested over 64..95.
            const int64_t x1 = m_left + static_cast<int64_t>(h) * m_cellWidth;
            const int64_t y1 = m_top + static_cast<int64_t>(v) * m_cellHeight;
            if (Collision_Rectangle(instance, static_cast<float>(x1), static_cast<float>(y1),
                                    static_cast<float>(x1 + m_cellWidth - 1), static_cast<float>(y1 + m_cellHeight - 1),
                                    true)) {
                cell = CELL_BLOCKED;
            }
        }
    }
}

// The right and bottom edges are excluded: 10 cells of 32 from 0 accept 0..319. Unlike the
// truncating cell division, this rejects a point just before the left or top edge.
bool CGrid::ContainsPoint(int32_t x, int32_t y) const {
    return x >= m_left && static_cast<int64_t>(x) < m_left + static_cast<int64_t>(m_cellWidth) * m_horizontal &&
           y >= m_top && static_cast<int64_t>(y) < m_top + static_cast<int64_t>(m_cellHeight) * m_vertical;
}

// Floods outward from the start cell in breadth-first order, writing step numbers into the grid
// itself, until the goal cell is popped; BuildRoute then follows the numbers back. The path is
// changed only when a route is found, so after a false result it keeps its old points.
bool CGrid::FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    if (path == nullptr) return false;
    g_queue.Clear();
    if (!ContainsPoint(xs, ys) || !ContainsPoint(xg, yg)) return false;
    // Both points lie inside the grid, so their cell numbers are in range.
    const int32_t start = Index(static_cast<int32_t>(CellNumber(xs, m_left, m_cellWidth)),
                                static_cast<int32_t>(CellNumber(ys, m_top, m_cellHeight)));
    const int32_t goal = Index(static_cast<int32_t>(CellNumber(xg, m_left, m_cellWidth)),
                               static_cast<int32_t>(CellNumber(yg, m_top, m_cellHeight)));
    // Nothing has been numbered yet, so returning here leaves the grid as it was.
    if (m_cells[start] < 0 || m_cells[goal] < 0) return false;

    // Numbering starts at 1 because 0 means free; a start left at 0 would be reached again by its
    // neighbours.
    m_cells[start] = 1;
    g_queue.Push(start);
    bool found = false;
    while (g_queue.count > 0) {
        const int32_t cell = g_queue.Pop();
        // Also true at the first pop when both points share a cell, which gives a route of just
        // the two points.
        if (cell == goal) {
            BuildRoute(path, xs, ys, xg, yg, goal, start, diagonal);
            found = true;
            break;
        }
        // Cells are numbered column by column: with 10 rows, cell 37 is column 3, row 7.
        const int32_t i = cell / m_vertical, j = cell % m_vertical;
        const int32_t n = m_cells[cell] + 1;
        // All eight neighbours are judged before any is numbered. Reaching LEFT first would make
        // it look occupied, and the DOWN_LEFT test would then fail.
        bool open[NEIGHBOUR_COUNT];
        for (int32_t k = 0; k < NEIGHBOUR_COUNT; ++k) {
            const int32_t h = i + kStepH[k], v = j + kStepV[k];
            open[k] = Inside(h, v) && m_cells[Index(h, v)] == CELL_FREE;
        }
        auto reach = [&](int32_t k) {
            const int32_t next = Index(i + kStepH[k], j + kStepV[k]);
            // The cell is numbered when it is queued, not when it is popped, so it cannot enter
            // the queue twice.
            m_cells[next] = n;
            g_queue.Push(next);
        };
        for (int32_t k : {LEFT, RIGHT, UP, DOWN})
            if (open[k]) reach(k);
        if (diagonal) {
            for (const Diagonal& d : kDiagonals)
                if (open[d.cell] && open[d.side1] && open[d.side2]) reach(d.cell);
        }
    }
    // Wipes the step numbers whether or not a route was found; blocked cells are negative and
    // stay. Left in place, the numbers would look like occupied cells to the next search.
    // BuildRoute reads them, so this must come after it.
    for (int32_t c = 0; c < m_cellCount; ++c)
        if (m_cells[c] > 0) m_cells[c] = CELL_FREE;
    return found;
}

// Walks from the goal to the start by stepping to a neighbour numbered one lower, then reverses
// the points. With start 1 and goal 4 the points are the goal, the centres of cells 3 and 2, and
// the start. The two ends are the exact coordinates asked for, not cell centres.
void CGrid::BuildRoute(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, int32_t goalCell, int32_t startCell,
                       bool diagonal) const {
    path->ClearPoints();
    path->SetKind(PATH_KIND_STRAIGHT);
    path->SetClosed(false);
    path->AddPoint(static_cast<float>(xg), static_cast<float>(yg), ROUTE_POINT_SPEED);
    // The first four entries of the route order are the sides, so a limit of 4 leaves the
    // diagonals out.
    const int32_t steps = diagonal ? NEIGHBOUR_COUNT : 4;
    int32_t cell = goalCell;
    while (cell != startCell) {
        const int32_t i = cell / m_vertical, j = cell % m_vertical;
        int32_t next = -1;
        for (int32_t s = 0; s < steps && next < 0; ++s) {
            const int32_t h = i + kStepH[kRouteOrder[s]], v = j + kStepV[kRouteOrder[s]];
            if (Inside(h, v) && m_cells[Index(h, v)] == m_cells[cell] - 1) next = Index(h, v);
        }
        // The search numbered every reached cell by its distance, so a step back always
        // exists; this only guards against a corrupted grid.
        if (next < 0) break;
        cell = next;
        // The start cell's centre is left out because the exact start point is added after the
        // loop.
        if (cell == startCell) break;
        const int64_t ci = cell / m_vertical, cj = cell % m_vertical;
        // Half the cell size is an integer division: column 2 of width 32 from left 0 gives 64 +
        // 16 = 80.
        path->AddPoint(static_cast<float>(m_left + ci * m_cellWidth + m_cellWidth / 2),
                       static_cast<float>(m_top + cj * m_cellHeight + m_cellHeight / 2), ROUTE_POINT_SPEED);
    }
    path->AddPoint(static_cast<float>(xs), static_cast<float>(ys), ROUTE_POINT_SPEED);
    path->Reverse();
}

// Does nothing until a drawing hook is installed. Each cell is drawn as its own rectangle reaching
// to the next cell's edge.
void CGrid::Draw() const {
    const auto drawRectangle = Physics_Hooks().drawRectangle;
    if (drawRectangle == nullptr) return;
    for (int32_t h = 0; h < m_horizontal; ++h) {
        for (int32_t v = 0; v < m_vertical; ++v) {
            const double x1 = m_left + static_cast<double>(h) * m_cellWidth;
            const double y1 = m_top + static_cast<double>(v) * m_cellHeight;
            drawRectangle(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x1 + m_cellWidth),
                          static_cast<float>(y1 + m_cellHeight),
                          GetCell(h, v) < 0 ? DRAW_BLOCKED_COLOUR : DRAW_FREE_COLOUR);
        }
    }
}

// ---- the table -----------------------------------------------------------------------------

CGrid* MotionGrid_Get(int32_t index) {
    // The sign is tested first, since a negative index cast to size_t would become a huge one. A
    // destroyed grid's slot also gives null.
    if (index < 0 || static_cast<size_t>(index) >= g_grids.size()) return nullptr;
    return g_grids[static_cast<size_t>(index)].get();
}

int32_t MotionGrid_TableLength() {
    return static_cast<int32_t>(g_grids.size());
}

// Counts places, not waiting entries; it is 0 until a search first queues a cell.
int32_t MotionGrid_QueueCapacity() {
    return static_cast<int32_t>(g_queue.buffer.size());
}

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t horizontalCells, int32_t verticalCells, int32_t cellWidth,
                          int32_t cellHeight) {
    // Takes the lowest empty slot before lengthening the table, so the index of a destroyed grid
    // can come to name a new one.
    size_t slot = 0;
    while (slot < g_grids.size() && g_grids[slot] != nullptr) ++slot;
    if (slot == g_grids.size()) g_grids.emplace_back();
    g_grids[slot] = std::make_unique<CGrid>(left, top, horizontalCells, verticalCells, cellWidth, cellHeight);
    return static_cast<int32_t>(slot);
}

// Only the slot is emptied; the table keeps its length, so the other grids keep their indices.
void MotionGrid_Destroy(int32_t index) {
    if (MotionGrid_Get(index) != nullptr) g_grids[static_cast<size_t>(index)].reset();
}

void MotionGrid_ClearAll(int32_t index) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->ClearAll();
}

void MotionGrid_ClearCell(int32_t index, int32_t h, int32_t v) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->ClearCell(h, v);
}

void MotionGrid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->ClearRectangle(x1, y1, x2, y2);
}

void MotionGrid_AddCell(int32_t index, int32_t h, int32_t v) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->AddCell(h, v);
}

int32_t MotionGrid_GetCell(int32_t index, int32_t h, int32_t v) {
    CGrid* grid = MotionGrid_Get(index);
    // A missing grid reads as blocked, just like a cell outside an existing one.
    return grid != nullptr ? grid->GetCell(h, v) : CELL_BLOCKED;
}

void MotionGrid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->AddRectangle(x1, y1, x2, y2);
}

void MotionGrid_AddInstance(int32_t index, CInstance* instance, bool precise) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->AddInstance(instance, precise);
}

bool MotionGrid_Path(int32_t index, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    CGrid* grid = MotionGrid_Get(index);
    return grid != nullptr && grid->FindPath(path, xs, ys, xg, yg, diagonal);
}

void MotionGrid_Draw(int32_t index) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->Draw();
}

// Copies the cell values as reals, 0 for free and -1 for blocked. Both grids must exist and have
// equal sizes; otherwise an error is reported and the target is left untouched.
void MotionGrid_ToDsGrid(int32_t index, int32_t dsGrid) {
    CGrid* grid = MotionGrid_Get(index);
    CDS_Grid* target = DS_GridTable().Get(dsGrid);
    if (grid == nullptr || target == nullptr) {
        Error_ReportRuntime("Invalid source or destination grid", false);
        return;
    }
    if (grid->HorizontalCells() != target->Width() || grid->VerticalCells() != target->Height()) {
        Error_ReportRuntime("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    for (int32_t v = 0; v < grid->VerticalCells(); ++v) {
        for (int32_t h = 0; h < grid->HorizontalCells(); ++h) {
            RValue number = make_real(grid->GetCell(h, v));
            target->SetCell(h, v, number);
        }
    }
}

// Destroys the grids and empties the table, so indices start from 0 again. The shared search queue
// keeps its buffer.
void MotionGrid_FreeAll() {
    g_grids.clear();
    g_grids.shrink_to_fit();
}
