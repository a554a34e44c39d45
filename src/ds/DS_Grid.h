// CDS_Grid: the two-dimensional value array behind the ds_grid built-ins, and the CSV loader
// that fills a new grid from a file.
//
// Cells live in one contiguous memory-manager block, row by row: cell (x, y) is element
// x + y * width. Each cell owns its own copy of a value (copied as RValue_Assign copies, kind
// word and flags whole); new cells are the number 0, whose 16 bytes are all zero.
//
// Region and disk operations clamp their area to the grid and visit it column by column
// (x ascending outside, y ascending inside); searches report the first match in that order.
// Comparisons use RValue_Compare with the data-structure precision.
//
// Sizes are never negative (a negative width or height is taken as 0), and a grid whose
// block cannot be allocated becomes 0 x 0, so every stored (x, y) inside the size addresses
// a cell of the block.
#pragma once

#include "core/Value_RValue.h"
#include "ds/DS_Core.h"

#include <cstdint>

// Operation codes of the cell, region, disk and grid-region operations.
constexpr int32_t DS_GRID_OP_SET = 1;
constexpr int32_t DS_GRID_OP_ADD = 2;
constexpr int32_t DS_GRID_OP_MULTIPLY = 3;

// The console line of a guarded write (and of ApplyCell) outside the grid: grid id, x, y,
// width, height.
constexpr const char DS_GRID_OUT_OF_BOUNDS_WRITE[] = "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n";
// The same for a guarded read.
constexpr const char DS_GRID_OUT_OF_BOUNDS_READ[] = "Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n";

// Applies operation `op` to one cell with one value:
// set: the cell becomes a copy of the value;
// add: two strings join (cell text, then value text); exactly one string: set; otherwise the
//      cell becomes the number ZOGetReal(value) + ZOGetReal(cell);
// multiply: nothing when either is a string, else the number ZOGetReal(value) * ZOGetReal(cell);
// any other code: nothing. "String" means the kind word is exactly 1.
void DS_GridApply(int32_t op, RValue& cell, const RValue& value);

class CDS_Grid {
public:
    CDS_Grid(int32_t width, int32_t height);
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && x < m_Width && y >= 0 && y < m_Height; }
    // The cell at (x, y); the caller checks the position (Contains).
    RValue& Cell(int32_t x, int32_t y) { return m_pCells[Index(x, y)]; }
    const RValue& Cell(int32_t x, int32_t y) const { return m_pCells[Index(x, y)]; }

    // Releases every cell and gives the grid the new size, all cells the number 0. A negative
    // dimension is taken as 0; with a dimension of 0 there is no block. When the block cannot
    // be allocated the grid becomes 0 x 0 and the answer is false.
    bool SetSize(int32_t width, int32_t height);
    // SetSize(0, 0).
    void Release();
    // Releases cell (x, y) and stores a copy of the value; the caller checks the position.
    void SetCell(int32_t x, int32_t y, const RValue& value);
    // New size; cells inside both sizes keep their values, new cells are the number 0. A
    // negative dimension is taken as 0. When the new block cannot be allocated the grid is
    // left as it was and the answer is false.
    bool Resize(int32_t width, int32_t height);
    // Every cell becomes a copy of the value.
    void Clear(const RValue& value);
    // Takes the source's size and a copy of every cell (copying a grid onto itself does
    // nothing).
    void Copy(const CDS_Grid& source);

    // The operation on cell (x, y); outside the grid the out-of-bounds line (naming `gridId`)
    // goes to the error console and nothing changes.
    void ApplyCell(int32_t gridId, int32_t op, int32_t x, int32_t y, const RValue& value);
    void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value);
    void ApplyDisk(int32_t op, double xm, double ym, double r, const RValue& value);
    // The operation on destination cells from the source's region (x1, y1, x2, y2), placed
    // with the region's corner at (x, y). The source may be this grid: cells are visited in
    // the order that reads every source cell before it is overwritten.
    void ApplyGridRegion(int32_t op, const CDS_Grid& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x,
                         int32_t y);

    // out = sum of ZOGetReal of every cell of the region.
    void GetSum(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // out = mean of the region's number cells (kind word exactly 0), 0 when there is none.
    void GetMean(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // out = sum / mean of the disk's number cells.
    void GetDiskSum(RValue& out, double xm, double ym, double r) const;
    void GetDiskMean(RValue& out, double xm, double ym, double r) const;
    // out = a copy of the largest / smallest cell; out is left alone for an empty area. A
    // mix of strings and other values logs a warning (checked mode only).
    void GetMax(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue& out, double xm, double ym, double r) const;
    void GetDiskMin(RValue& out, double xm, double ym, double r) const;
    // out = 1 / 0 whether a cell equals the value; the x / y of the first equal cell or -1.
    void ValueExists(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueX(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueY(RValue& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& value) const;
    void ValueDiskExists(RValue& out, double xm, double ym, double r, const RValue& value) const;
    void ValueDiskX(RValue& out, double xm, double ym, double r, const RValue& value) const;
    void ValueDiskY(RValue& out, double xm, double ym, double r, const RValue& value) const;

    // Reorders whole rows by the values in one column; direction +1 ascending, -1 descending.
    // A column outside the grid changes nothing.
    void Sort(int32_t column, int32_t direction);
    // 8 x width x height times: draws x1, x2, y1, y2 from the runner's random generator and
    // swaps cells (x1, y1) and (x2, y2) when they differ.
    void Shuffle();
    // Marks what every cell reaches (the garbage pass).
    void Mark(uint8_t* marks, int32_t length) const;

    // The text form (tag 602): a new memory-manager text the caller frees.
    void WriteText(char** out) const;
    // Fills the grid from a text of tag 601 or 602; false (grid unchanged) for another tag or
    // a size the text cannot hold.
    bool ReadText(const char* text, bool legacy);

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width);
    }

    RValue* m_pCells = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// Checked mode (on until the game switches to release mode): the min and max operations then
// warn about a mix of strings and other values.
void DS_GridSetChecked(bool checked);
bool DS_GridChecked();

// The grid id table.
DsTable<CDS_Grid>& DS_GridTable();
// The slot array and used count of the grid table (garbage pass, debugger, motion planning).
CDS_Grid* const* DS_GetGrids(int* used);
// A new grid of that size in the lowest free id; the id.
int32_t DS_GridCreate(int32_t width, int32_t height);

// Reads the CSV file (save area first, then the game folder) into a new grid: one row per
// line ended by a line break, as many columns as the first line has fields, every field a
// string, missing fields the number 0. The grid's id, or -1 when the file is missing, has no
// line break or the grid cannot be made.
int32_t Support_LoadCSV(const char* fileName);
