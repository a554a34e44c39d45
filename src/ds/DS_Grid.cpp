/*
 * Builds, edits, queries and reorders two-dimensional grids of script values. A grid owns one flat
 * block of cells, stored row after row, and its width and height must always describe that block,
 * because releasing and indexing both depend on them. Area operations go through ForRegion or
 * ForDisk, which cut the area to the grid and hand each cell to a small visitor that writes, sums,
 * compares or searches. Writes end in DS_GridApply, the one place where the set, add and multiply
 * rules stand. Scripts reach a grid by its id in the grid table, which owns the object.
 */
#include "ds/DS_Grid.h"

#include "core/Console_Output.h"
#include "core/Function_Args.h"
#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Support_Random.h"
#include "core/Value_Convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Gates the detection of strings mixed with other kinds in ExtremeScan; the scan's result is the
// same either way. It is one setting for all grids, on at start.
bool s_checked = true;

// The memory manager refuses blocks of 0xFFFFFFF0 bytes or more; a grid never asks for one.
constexpr uint64_t kMaxCellBytes = 0xFFFFFFF0u;

// A block of width x height cells, all the number 0 (all-zero bytes); null for an empty size.
// False, with a line on the error console, when the block cannot be allocated.
bool NewBlock(int32_t width, int32_t height, RValue** cells) {
    *cells = nullptr;
    // An empty size is a success with a null block, so callers must tell failure by the return
    // value and not by the pointer.
    if (width <= 0 || height <= 0) return true;
    // Widened before multiplying: 70000 x 70000 is 4,900,000,000 cells, already more than 32 bits
    // hold.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(RValue);
    // A size at or over the limit skips the allocation and leaves the pointer null, so it ends in
    // the same failure report as a refused allocation.
    if (bytes < kMaxCellBytes) *cells = static_cast<RValue*>(MEM_ALLOC_CLEAR(static_cast<size_t>(bytes)));
    if (*cells != nullptr) return true;
    g_ErrorConsole->Output("Grid of %d x %d cells does not fit in memory\n", width, height);
    return false;
}

// Width and height must be those the block was made with, since they give the number of values to
// release. Each value is released before the block, as a cell may hold something of its own, such
// as a text.
void FreeCells(RValue* cells, int32_t width, int32_t height) {
    if (cells == nullptr) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) RValue_Free(cells[i]);
    MEM_FREE(cells);
}

bool IsString(const RValue& value) {
    return value.kind == VALUE_STRING;
}

// The getter expects an argument array, so the cell is passed as an array of one, read at index 0.
// Its conversion rules and type errors therefore apply to cells too.
double ReadReal(const RValue& value) {
    return ZOGetReal(&value, 0);
}

// Releases the value and makes it the number.
void SetNumber(RValue& out, double number) {
    // The old value goes first, so that a text held there is not lost. The number arrives by
    // value, which lets callers compute it from `out` itself.
    RValue_Free(out);
    out = make_real(number);
}

// The cells a region covers along one axis: min(a, b) .. max(a, b) cut to 0 .. size - 1.
struct Span {
    int32_t first;
    int32_t last;
    bool Empty() const { return first > last; }
};

// Corners may come in either order. With size 5, corners 7 and -3 give 0 .. 4, while 8 and 9 give
// first 8 and last 4, which counts as empty. A size of 0 gives last -1 and is always empty.
Span RegionSpan(int32_t a, int32_t b, int32_t size) {
    return {std::max(0, std::min(a, b)), std::min(size - 1, std::max(a, b))};
}

// The cells a disk's bounding box covers along one axis: floor(c - r) .. ceil(c + r) cut to
// the grid, computed in doubles so that NaN or huge centres never reach an integer cast.
Span DiskSpan(double centre, double r, int32_t size) {
    double first = std::floor(centre - r);
    double last = std::ceil(centre + r);
    // Written as a negated comparison so that NaN, which fails every comparison, lands here as
    // well.
    if (!(first <= last)) return {0, -1};
    // Cutting comes before the casts, so only values within the grid become integers. Centre 2.5
    // with radius 1 in a size of 10 gives 1 .. 4; InDisk then drops the columns 1 and 4.
    first = std::max(first, 0.0);
    last = std::min(last, static_cast<double>(size) - 1.0);
    if (first > last) return {0, -1};
    return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

// A cell counts by its integer position, and the rim belongs to the disk: centre (2, 2) with
// radius 1 takes that cell and its four direct neighbours, but no diagonal one (1 + 1 > 1).
bool InDisk(int32_t x, int32_t y, double xm, double ym, double r) {
    const double dx = x - xm;
    const double dy = y - ym;
    return dx * dx + dy * dy <= r * r;
}

// Calls visit(x, y) for every cell of the region in scan order until it answers true.
template <typename Visit>
void ForRegion(int32_t width, int32_t height, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) {
    const Span xs = RegionSpan(x1, x2, width);
    const Span ys = RegionSpan(y1, y2, height);
    if (xs.Empty() || ys.Empty()) return;
    // Columns are the outer loop, so the scan runs down one column before the next. This order
    // decides which of several equal cells a search or an extreme scan reports.
    for (int32_t x = xs.first; x <= xs.last; ++x)
        for (int32_t y = ys.first; y <= ys.last; ++y)
            if (visit(x, y)) return;
}

// Like ForRegion, but over the disk's bounding box; cells of the box outside the disk never reach
// the visitor.
template <typename Visit>
void ForDisk(int32_t width, int32_t height, double xm, double ym, double r, Visit visit) {
    const Span xs = DiskSpan(xm, r, width);
    const Span ys = DiskSpan(ym, r, height);
    if (xs.Empty() || ys.Empty()) return;
    for (int32_t x = xs.first; x <= xs.last; ++x)
        for (int32_t y = ys.first; y <= ys.last; ++y)
            if (InDisk(x, y, xm, ym, r) && visit(x, y)) return;
}

const char kMaxWarning[] = "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n";
const char kMinWarning[] = "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n";
const char kDiskMinWarning[] =
    "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n";

// Keeps the best cell of a scan: the first cell, then every later cell that compares beyond
// it (sign +1 for the maximum, -1 for the minimum); the first of equal extremes stays.
class ExtremeScan {
public:
    explicit ExtremeScan(int sign) : sign_(sign) {}
    bool operator()(const RValue& cell) {
        if (best_ == nullptr) {
            best_ = &cell;
            return false;
        }
        // Compares with the best cell so far, before that cell may be replaced below. One mismatch
        // is enough, and the flag stays set for the rest of the scan.
        if (s_checked && IsString(*best_) != IsString(cell)) mixed_ = true;
        if (RValue_Compare(*best_, cell, DS_Precision()) * sign_ < 0) best_ = &cell;
        return false;
    }
    // With no cell visited, `out` keeps what it held, so the caller's earlier value is the answer
    // for an empty area.
    void Finish(RValue& out, const char* warning) const {
        if (mixed_) g_ErrorConsole->Output("%s", warning);
        if (best_ != nullptr) RValue_Assign(out, *best_);
    }

private:
    // Points into the grid's own block, so the grid must not change between the scan and Finish.
    const RValue* best_ = nullptr;
    bool mixed_ = false;
    int sign_;
};

// The first cell equal to `value` in scan order: its position, or found false.
struct SearchHit {
    // The -1 defaults double as the answer of the position queries when nothing matches.
    bool found = false;
    int32_t x = -1;
    int32_t y = -1;
};
} // namespace

// Adding joins two strings and sums two numbers, but a string paired with a non-string is simply
// replaced by `value`. Multiplying leaves the cell alone when either side is a string. An unknown
// operation changes nothing.
void DS_GridApply(int32_t op, RValue& cell, const RValue& value) {
    switch (op) {
    case DS_GRID_OP_SET:
        RValue_Assign(cell, value);
        return;
    case DS_GRID_OP_ADD:
        if (IsString(cell) && IsString(value)) {
            // Joined in full: the texts are read before the cell is replaced (the value may be
            // the cell itself).
            const char* left = RValue_GetText(cell);
            const char* right = RValue_GetText(value);
            const size_t leftLength = left != nullptr ? std::strlen(left) : 0;
            const size_t rightLength = right != nullptr ? std::strlen(right) : 0;
            auto* joined = static_cast<char*>(MEM_ALLOC(leftLength + rightLength + 1));
            // Nothing has been touched yet, so a failed allocation leaves the cell with its old
            // text.
            if (joined == nullptr) return;
            if (leftLength > 0) std::memcpy(joined, left, leftLength);
            if (rightLength > 0) std::memcpy(joined + leftLength, right, rightLength);
            joined[leftLength + rightLength] = 0;
            // The cell takes over the joined block, so it is not freed here.
            RValue_AdoptText(cell, joined);
        } else if (IsString(cell) || IsString(value)) {
            RValue_Assign(cell, value);
        } else {
            // Both operands are read before SetNumber releases the cell, which keeps the sum right
            // when `value` is the cell itself: 3 becomes 6.
            const double addend = ReadReal(value);
            SetNumber(cell, addend + ReadReal(cell));
        }
        return;
    case DS_GRID_OP_MULTIPLY:
        if (IsString(cell) || IsString(value)) return;
        {
            const double factor = ReadReal(value);
            SetNumber(cell, factor * ReadReal(cell));
        }
        return;
    default:
        return;
    }
}

// ---- size ----------------------------------------------------------------------------------

CDS_Grid::CDS_Grid(int32_t width, int32_t height) {
    // SetSize starts by freeing the current block, so the members must already be null and zero
    // here. The result is not looked at: a grid whose cells do not fit starts as 0 x 0.
    SetSize(width, height);
}

CDS_Grid::~CDS_Grid() {
    Release();
}

// Throws the old contents away before asking for the new block, so a failure leaves an empty 0 x 0
// grid, unlike Resize. Negative sides become 0. A size such as 5 x 0 is kept as given, with a null
// block.
bool CDS_Grid::SetSize(int32_t width, int32_t height) {
    FreeCells(m_pCells, m_Width, m_Height);
    m_pCells = nullptr;
    m_Width = 0;
    m_Height = 0;
    width = std::max(width, 0);
    height = std::max(height, 0);
    RValue* cells = nullptr;
    if (!NewBlock(width, height, &cells)) return false;
    m_pCells = cells;
    m_Width = width;
    m_Height = height;
    return true;
}

void CDS_Grid::Release() {
    SetSize(0, 0);
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const RValue& value) {
    RValue_Assign(Cell(x, y), value);
}

// Going from 3 x 2 to 2 x 4 keeps the 2 x 2 overlap, releases column 2 and leaves rows 2 and 3 at
// the number 0.
bool CDS_Grid::Resize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    RValue* cells = nullptr;
    if (!NewBlock(width, height, &cells)) return false; // the grid stays as it was
    const int32_t keepWidth = std::min(m_Width, width);
    const int32_t keepHeight = std::min(m_Height, height);
    // The overlap moves into the new block; the rest of the old cells are released.
    for (int32_t y = 0; y < keepHeight; ++y) {
        for (int32_t x = 0; x < keepWidth; ++x) {
            // Indexed with the new width, not the old one: cell (1, 2) lies at 9 in a block 4
            // wide.
            RValue& target = cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
            // Moves the value instead of copying it. The target is a fresh zero cell, so
            // overwriting its bits loses nothing.
            RValue_CopyBits(target, RValue_Take(Cell(x, y)));
        }
    }
    // Runs over the moved cells as well, which relies on RValue_Take leaving nothing in them to
    // release.
    FreeCells(m_pCells, m_Width, m_Height);
    m_pCells = cells;
    m_Width = width;
    m_Height = height;
    return true;
}

void CDS_Grid::Clear(const RValue& value) {
    if (m_pCells == nullptr) return; // no cells, however long the other side is
    for (int32_t x = 0; x < m_Width; ++x)
        for (int32_t y = 0; y < m_Height; ++y) SetCell(x, y, value);
}

void CDS_Grid::Copy(const CDS_Grid& source) {
    // Needed because SetSize would free the cells that are about to be read.
    if (&source == this) return;
    // A failure here leaves this grid empty, not with its former contents.
    if (!SetSize(source.m_Width, source.m_Height)) return;
    const size_t count = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    for (size_t i = 0; i < count; ++i) RValue_Assign(m_pCells[i], source.m_pCells[i]);
}

// ---- operations on areas ---------------------------------------------------------------------

void CDS_Grid::ApplyCell(int32_t gridId, int32_t op, int32_t x, int32_t y, const RValue& value) {
    // A single cell outside the grid is reported, whereas the area forms cut their area silently.
    // The grid id serves the message alone.
    if (!Contains(x, y)) {
        g_ErrorConsole->Output(DS_GRID_OUT_OF_BOUNDS_WRITE, gridId, x, y, m_Width, m_Height);
        return;
    }
    DS_GridApply(op, Cell(x, y), value);
}

// The visitor answers false each time, so the walk never stops early.
void CDS_Grid::ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) {
    ForRegion(m_Width, m_Height, x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        DS_GridApply(op, Cell(x, y), value);
        return false;
    });
}

void CDS_Grid::ApplyDisk(int32_t op, double xm, double ym, double r, const RValue& value) {
    ForDisk(m_Width, m_Height, xm, ym, r, [&](int32_t x, int32_t y) {
        DS_GridApply(op, Cell(x, y), value);
        return false;
    });
}

void CDS_Grid::ApplyGridRegion(int32_t op, const CDS_Grid& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t x, int32_t y) {
    // The area is cut to the source before it is placed, and the first remaining cell lands on (x,
    // y). Columns -2 .. 3 sent to x 5 become 0 .. 3, with column 0 landing on 5.
    const Span xs = RegionSpan(x1, x2, source.m_Width);
    const Span ys = RegionSpan(y1, y2, source.m_Height);
    if (xs.Empty() || ys.Empty()) return;
    // 64-bit positions: a destination far to the left or right must not overflow.
    int64_t firstX = xs.first;
    int64_t firstY = ys.first;
    int64_t destX = x;
    int64_t destY = y;
    // A negative destination skips the source cells that would fall off the grid: columns 1 .. 5
    // sent to x -2 start at column 3, which lands on 0.
    if (destX < 0) {
        firstX -= destX;
        destX = 0;
    }
    if (destY < 0) {
        firstY -= destY;
        destY = 0;
    }
    if (firstX > xs.last || firstY > ys.last) return;
    // Walk away from the destination's side so that, on one grid, every source cell is read
    // before the copy overwrites it.
    const bool backwardX = firstX < destX;
    const bool backwardY = firstY < destY;
    for (int64_t i = 0; i <= xs.last - firstX; ++i) {
        const int64_t sx = backwardX ? xs.last - i : firstX + i;
        const int64_t dx = destX + sx - firstX;
        // Skips instead of stopping: in a backward walk the columns beyond the right edge come
        // first, and those that fit follow.
        if (dx >= m_Width) continue;
        for (int64_t j = 0; j <= ys.last - firstY; ++j) {
            const int64_t sy = backwardY ? ys.last - j : firstY + j;
            const int64_t dy = destY + sy - firstY;
            if (dy >= m_Height) continue;
            DS_GridApply(op, Cell(static_cast<int32_t>(dx), static_cast<int32_t>(dy)),
                         source.Cell(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
        }
    }
}

// Reads every cell through the getter, whatever its kind, while the mean and the disk forms pass
// over cells that are not VALUE_REAL. An empty area sums to 0.
void CDS_Grid::GetSum(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum = 0.0;
    ForRegion(m_Width, m_Height, x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        sum += ReadReal(Cell(x, y));
        return false;
    });
    SetNumber(out, sum);
}

// Skipped cells do not count in the divisor: 2, a string and 4 give 6 / 2 = 3. Without any real
// cell the answer is 0, which also avoids dividing by zero.
void CDS_Grid::GetMean(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum = 0.0;
    int64_t count = 0;
    ForRegion(m_Width, m_Height, x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        const RValue& cell = Cell(x, y);
        if (cell.kind == VALUE_REAL) {
            sum += cell.real;
            ++count;
        }
        return false;
    });
    SetNumber(out, count > 0 ? sum / static_cast<double>(count) : 0.0);
}

void CDS_Grid::GetDiskSum(RValue& out, double xm, double ym, double r) const {
    double sum = 0.0;
    ForDisk(m_Width, m_Height, xm, ym, r, [&](int32_t x, int32_t y) {
        const RValue& cell = Cell(x, y);
        if (cell.kind == VALUE_REAL) sum += cell.real;
        return false;
    });
    SetNumber(out, sum);
}

void CDS_Grid::GetDiskMean(RValue& out, double xm, double ym, double r) const {
    double sum = 0.0;
    int64_t count = 0;
    ForDisk(m_Width, m_Height, xm, ym, r, [&](int32_t x, int32_t y) {
        const RValue& cell = Cell(x, y);
        if (cell.kind == VALUE_REAL) {
            sum += cell.real;
            ++count;
        }
        return false;
    });
    SetNumber(out, count > 0 ? sum / static_cast<double>(count) : 0.0);
}

void CDS_Grid::GetMax(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    ExtremeScan scan(+1);
    // The walker takes its visitor by value, so the lambda refers to `scan`; otherwise Finish
    // would see a scan that had visited nothing.
    ForRegion(m_Width, m_Height, x1, y1, x2, y2, [&](int32_t x, int32_t y) { return scan(Cell(x, y)); });
    scan.Finish(out, kMaxWarning);
}

void CDS_Grid::GetMin(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    ExtremeScan scan(-1);
    ForRegion(m_Width, m_Height, x1, y1, x2, y2, [&](int32_t x, int32_t y) { return scan(Cell(x, y)); });
    scan.Finish(out, kMinWarning);
}

void CDS_Grid::GetDiskMax(RValue& out, double xm, double ym, double r) const {
    ExtremeScan scan(+1);
    ForDisk(m_Width, m_Height, xm, ym, r, [&](int32_t x, int32_t y) { return scan(Cell(x, y)); });
    scan.Finish(out, kMaxWarning);
}

void CDS_Grid::GetDiskMin(RValue& out, double xm, double ym, double r) const {
    ExtremeScan scan(-1);
    ForDisk(m_Width, m_Height, xm, ym, r, [&](int32_t x, int32_t y) { return scan(Cell(x, y)); });
    scan.Finish(out, kDiskMinWarning);
}

namespace {
// A visitor that stops at the first cell equal to the value.
template <typename Grid>
auto Finder(const Grid& grid, const RValue& value, SearchHit& hit) {
    // Captures by reference so that the hit reaches the caller's variable; the grid, value and hit
    // must outlive the walk.
    return [&grid, &value, &hit](int32_t x, int32_t y) {
        // Equality is within the shared precision, so a change through DS_SetPrecision also
        // changes what searches find.
        if (RValue_Compare(grid.Cell(x, y), value, DS_Precision()) != 0) return false;
        hit = {true, x, y};
        return true;
    };
}
} // namespace

void CDS_Grid::ValueExists(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const {
    SearchHit hit;
    ForRegion(m_Width, m_Height, x1, y1, x2, y2, Finder(*this, value, hit));
    SetNumber(out, hit.found ? 1.0 : 0.0);
}

// Runs the same search as ValueY, so on an unchanged grid the two answers name the same cell. Both
// give -1 when nothing matches.
void CDS_Grid::ValueX(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const {
    SearchHit hit;
    ForRegion(m_Width, m_Height, x1, y1, x2, y2, Finder(*this, value, hit));
    SetNumber(out, hit.x);
}

void CDS_Grid::ValueY(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const {
    SearchHit hit;
    ForRegion(m_Width, m_Height, x1, y1, x2, y2, Finder(*this, value, hit));
    SetNumber(out, hit.y);
}

void CDS_Grid::ValueDiskExists(RValue& out, double xm, double ym, double r, const RValue& value) const {
    SearchHit hit;
    ForDisk(m_Width, m_Height, xm, ym, r, Finder(*this, value, hit));
    SetNumber(out, hit.found ? 1.0 : 0.0);
}

void CDS_Grid::ValueDiskX(RValue& out, double xm, double ym, double r, const RValue& value) const {
    SearchHit hit;
    ForDisk(m_Width, m_Height, xm, ym, r, Finder(*this, value, hit));
    SetNumber(out, hit.x);
}

void CDS_Grid::ValueDiskY(RValue& out, double xm, double ym, double r, const RValue& value) const {
    SearchHit hit;
    ForDisk(m_Width, m_Height, xm, ym, r, Finder(*this, value, hit));
    SetNumber(out, hit.y);
}

// ---- reordering ------------------------------------------------------------------------------

void CDS_Grid::Sort(int32_t column, int32_t direction) {
    // The column test also turns away a grid of width 0.
    if (column < 0 || column >= m_Width || m_Height == 0) return;
    // Sorts row numbers first and moves cells afterwards, so whole rows travel together. A column
    // holding 5, 1, 3 gives the order 1, 2, 0 when ascending.
    std::vector<int32_t> order(static_cast<size_t>(m_Height));
    for (int32_t i = 0; i < m_Height; ++i) order[static_cast<size_t>(i)] = i;
    const double precision = DS_Precision();
    // A merge sort: the tolerance makes the comparison non-transitive (and NaN unordered), which
    // a merge survives where an unguarded quicksort partition could run past its range.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        // A positive direction sorts ascending and a negative one descending. With 0 no row comes
        // before another, so the stable sort keeps the order.
        return RValue_Compare(Cell(column, a), Cell(column, b), precision) * direction < 0;
    });
    const uint64_t bytes = static_cast<uint64_t>(m_Width) * static_cast<uint64_t>(m_Height) * sizeof(RValue);
    // Not cleared, because the loop below fills every cell.
    auto* sorted = static_cast<RValue*>(MEM_ALLOC(static_cast<size_t>(bytes)));
    // No cell has been moved at this point, so the grid stays whole in its old order.
    if (sorted == nullptr) return;
    for (int32_t row = 0; row < m_Height; ++row) {
        const int32_t from = order[static_cast<size_t>(row)];
        for (int32_t x = 0; x < m_Width; ++x) {
            RValue& target = sorted[static_cast<size_t>(x) + static_cast<size_t>(row) * static_cast<size_t>(m_Width)];
            RValue_CopyBits(target, RValue_Take(Cell(x, from)));
        }
    }
    // Only the block is freed: every value has moved to the new one, so there is no cell left to
    // release.
    MEM_FREE(m_pCells);
    m_pCells = sorted;
}

void CDS_Grid::Shuffle() {
    if (m_Width == 0 || m_Height == 0) return;
    // Eight rounds per cell, so a 4 x 3 grid gets 96. The product is 64-bit because large grids
    // would exceed 32 bits.
    const int64_t swaps = 8 * static_cast<int64_t>(m_Width) * m_Height;
    for (int64_t i = 0; i < swaps; ++i) {
        // Both columns are drawn before both rows. Changing this order would change the shuffle
        // that a given random sequence produces.
        const auto x1 = static_cast<int32_t>(Random_Int(m_Width));
        const auto x2 = static_cast<int32_t>(Random_Int(m_Width));
        const auto y1 = static_cast<int32_t>(Random_Int(m_Height));
        const auto y2 = static_cast<int32_t>(Random_Int(m_Height));
        // The same cell drawn twice leaves nothing to swap, but the round and its four random
        // numbers are used up.
        if (x1 == x2 && y1 == y2) continue;
        // The values change places by moving, so texts are neither copied nor released on the way.
        RValue held = RValue_Take(Cell(x1, y1));
        RValue_CopyBits(Cell(x1, y1), RValue_Take(Cell(x2, y2)));
        RValue_CopyBits(Cell(x2, y2), held);
    }
}

// Passes every cell on, so that whatever the grid's values refer to counts as reachable. With
// either side 0 the count is 0 and the null block is not read.
void CDS_Grid::Mark(uint8_t* marks, int32_t length) const {
    const size_t count = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    for (size_t i = 0; i < count; ++i) RValue_MarkReachable(m_pCells[i], marks, length);
}

// ---- checked mode and the id table ---------------------------------------------------------

void DS_GridSetChecked(bool checked) {
    s_checked = checked;
}

bool DS_GridChecked() {
    return s_checked;
}

DsTable<CDS_Grid>& DS_GridTable() {
    return DS_ProcessTable<CDS_Grid>();
}

// Slots of freed ids are null, so callers must test each entry. The array moves when the table
// grows, so the pointer must not be kept across the creation of a grid.
CDS_Grid* const* DS_GetGrids(int* used) {
    DsTable<CDS_Grid>& table = DS_GridTable();
    if (used != nullptr) *used = table.Used();
    return table.Slots();
}

// The table owns the new grid, and its Destroy deletes it. An id comes back even when the cells
// could not be allocated; it then names a 0 x 0 grid.
int32_t DS_GridCreate(int32_t width, int32_t height) {
    return DS_GridTable().Add(new CDS_Grid(width, height));
}
