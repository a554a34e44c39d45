// Motion-planning grids: a rectangle of equal cells laid over the room, each free (0) or
// blocked (-1), and a breadth-first search from a start point to a goal point that writes the
// route of cells into a path.
//
// Grids live in one process-wide table and are named by their index; a destroyed grid leaves
// an empty slot that the next creation takes. Every index from a script is checked: a bad
// index does nothing (GetCell gives -1, Path false). Grids survive rooms and restarts and are
// freed at shutdown. The search queue is shared by every grid (main thread only, never nested).
//
// Cell numbers of room coordinates are (x - left) / cell width truncated toward zero, so a
// coordinate less than one cell left of (or above) the grid still names its first column (row);
// a span of coordinates keeps its cells from the first, raised to 0, to the last, lowered to the
// grid's end. Cell sizes below 1 are taken as 1 and negative cell counts as 0.
#pragma once

#include <cstdint>

class CInstance;
class CPath;

class CGrid {
public:
    CGrid(int32_t left, int32_t top, int32_t horizontalCells, int32_t verticalCells, int32_t cellWidth,
          int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    void ClearAll();
    void ClearCell(int32_t h, int32_t v);
    void AddCell(int32_t h, int32_t v);
    // The cell's value, or -1 outside the grid.
    int32_t GetCell(int32_t h, int32_t v) const;
    void ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Blocks the cells under the instance's bounding box; with `precise` only those whose
    // rectangle meets the instance's mask.
    void AddInstance(CInstance* instance, bool precise);
    // The route from (xs, ys) to (xg, yg): start point, the centres of the cells between, goal
    // point. False (and the path untouched) when either point lies outside the grid or in a
    // blocked cell, or the goal cannot be reached. Diagonal moves need both side cells free.
    bool FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
    // Every cell as a filled rectangle: red when blocked, green when free.
    void Draw() const;

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }
    int32_t HorizontalCells() const { return m_horizontal; }
    int32_t VerticalCells() const { return m_vertical; }

private:
    int32_t Index(int32_t h, int32_t v) const { return h * m_vertical + v; }
    bool Inside(int32_t h, int32_t v) const { return h >= 0 && h < m_horizontal && v >= 0 && v < m_vertical; }
    // The columns (rows) of a span of room coordinates, cut to the grid; empty when last < first.
    void ColumnRange(int32_t a, int32_t b, int32_t* first, int32_t* last) const;
    void RowRange(int32_t a, int32_t b, int32_t* first, int32_t* last) const;
    void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    bool ContainsPoint(int32_t x, int32_t y) const;
    void BuildRoute(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, int32_t goalCell, int32_t startCell,
                    bool diagonal) const;

    int32_t m_left, m_top, m_cellWidth, m_cellHeight, m_horizontal, m_vertical;
    int32_t* m_cells = nullptr;
    int32_t m_cellCount = 0;
};

// Largest number of cells a grid may have; a larger request makes a grid of no cells.
constexpr int64_t MOTION_GRID_MAX_CELLS = 1 << 24;

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t horizontalCells, int32_t verticalCells, int32_t cellWidth,
                          int32_t cellHeight);
void MotionGrid_Destroy(int32_t index);
void MotionGrid_ClearAll(int32_t index);
void MotionGrid_ClearCell(int32_t index, int32_t h, int32_t v);
void MotionGrid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_AddCell(int32_t index, int32_t h, int32_t v);
int32_t MotionGrid_GetCell(int32_t index, int32_t h, int32_t v);
void MotionGrid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_AddInstance(int32_t index, CInstance* instance, bool precise);
bool MotionGrid_Path(int32_t index, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
void MotionGrid_Draw(int32_t index);
// Copies every cell (0 or -1) into the ds_grid of the same size; a bad index reports "Invalid
// source or destination grid", another size "Error, grid sizes do not match
// (mp_grid_to_ds_grid) " (non-fatal), and nothing is copied.
void MotionGrid_ToDsGrid(int32_t index, int32_t dsGrid);
// Deletes every grid and empties the table (shutdown).
void MotionGrid_FreeAll();
// The grid of an index, or null.
CGrid* MotionGrid_Get(int32_t index);
int32_t MotionGrid_TableLength();
// The search queue's capacity (0 before the first search).
int32_t MotionGrid_QueueCapacity();
