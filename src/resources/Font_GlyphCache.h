// The glyph cache of a dynamic font: one square texture (with a copy of its pixels in memory)
// cut into equal cells, each holding one rendered glyph. Cells are linked most recently taken
// first; a glyph without a cell takes the one taken longest ago. When that cell has served in the
// current frame, the vertex batch is drawn first, so that glyphs already queued keep their image.
// Looking a cached glyph up only restamps its cell with the frame number; it never moves it.
#pragma once

#include "resources/Font_Class.h"

#include <cstdint>
#include <vector>

struct STexture;

class GlyphCache {
public:
    struct Cell {
        int32_t next = -1;     // towards the tail
        int32_t previous = -1; // towards the head
        int32_t glyph = -1;    // position in the font's glyph table, -1 when free
        int32_t x = 0, y = 0;  // top-left pixel in the texture
        int32_t stamp = -1;    // frame number of the last use
    };

    // Makes the texture (width x height) and lays the cells out for the face's size. A face whose
    // cell is larger than the texture gets no cells.
    bool Init(int32_t width, int32_t height, FT_FaceRec_* face);
    // Frees every cell; the texture belongs to the font.
    void Reset();
    // The cells of a width x height texture, from (2, 2) left to right and top to bottom with two
    // pixels between them, linked in that order: ((width - 4) / (cell width + 2)) x
    // ((height - 4) / (cell height + 2)) of them.
    static std::vector<Cell> Layout(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight);

    // Renders glyph `glyph` of the table into the least recently taken cell; returns the cell, or
    // -1 when there are no cells. The glyph that held the cell loses it (x, y back to -1).
    int32_t Take(std::vector<SGlyph>& glyphs, std::vector<int32_t>& glyphCells, int32_t glyph, int32_t frame);
    void Stamp(int32_t cell, int32_t frame) { m_cells[size_t(cell)].stamp = frame; }

    int32_t TextureId() const { return m_textureId; }
    int32_t CellCount() const { return int32_t(m_cells.size()); }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }
    const Cell& CellAt(int32_t cell) const { return m_cells[size_t(cell)]; }
    int32_t Head() const { return m_head; }
    int32_t Tail() const { return m_tail; }

private:
    void ClearCell(const Cell& cell);
    void RenderInto(const Cell& cell, uint16_t character);

    std::vector<Cell> m_cells;
    int32_t m_head = -1, m_tail = -1;
    STexture* m_texture = nullptr;
    int32_t m_textureId = -1;
    FT_FaceRec_* m_face = nullptr;
    int32_t m_cellWidth = 0, m_cellHeight = 0;
    int32_t m_textureWidth = 0, m_textureHeight = 0;
};
