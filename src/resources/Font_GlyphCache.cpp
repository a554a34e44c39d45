/*
 * Keeps the rendered glyphs of one font face in a texture of equal cells and reuses the cells in
 * turn. Init makes and clears the texture, then links the cells into a list; Take moves the tail
 * cell to the head, detaches the glyph that held it, and clears, renders and uploads the cell.
 * Pixels are first written to the texture's copy in memory and reach the texture through a region
 * update. The font's glyph and cell tables are passed to Take and change together with the cell,
 * so that all three agree on who holds what.
 */
#include "resources/Font_GlyphCache.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace {

// 26.6 fixed point to whole pixels, rounded up.
int32_t GlyphPixels(FT_Pos value) {
    // 640 gives 10 and 641 already gives 11.
    return int32_t((value + 63) >> 6);
}

// RenderInto writes nothing but the alpha byte, so the white put down here is what gives a glyph
// its colour channels.
constexpr uint8_t kClearPixel[4] = {255, 255, 255, 0}; // white, transparent

} // namespace

// The face is borrowed and must outlive its use here. On failure the cell list stays empty, which
// makes Take answer -1.
bool GlyphCache::Init(int32_t width, int32_t height, FT_FaceRec_* face) {
    Reset();
    m_face = face;
    m_textureId = GR_Texture_CreateTarget(width, height, false, false, 4);
    m_texture = GR_Texture_Get(m_textureId);
    if (!m_texture || !m_texture->systemPixels) return false;
    // Cells are laid out within the smaller of the asked and the actual size, while the clearing
    // covers the whole texture.
    m_textureWidth = std::min(width, m_texture->width);
    m_textureHeight = std::min(height, m_texture->height);
    for (size_t i = 0; i < size_t(m_texture->width) * size_t(m_texture->height); ++i)
        std::memcpy(m_texture->systemPixels + i * 4u, kClearPixel, 4);
    GR_Tex_UpdateRegion(m_texture, 0, 0, m_texture->width, m_texture->height);

    m_cellWidth = GlyphPixels(face->size->metrics.max_advance);
    m_cellHeight = GlyphPixels(face->size->metrics.height);
    m_cells = Layout(m_textureWidth, m_textureHeight, m_cellWidth, m_cellHeight);
    m_head = m_cells.empty() ? -1 : 0;
    // Without cells this is -1, the value Take tests for.
    m_tail = int32_t(m_cells.size()) - 1;
    return true;
}

// A 1024 x 1024 texture with cells of 20 x 28 gives 1020 / 22 = 46 columns and 1020 / 30 = 34
// rows, so 1564 cells; the second row starts at y 32.
std::vector<GlyphCache::Cell> GlyphCache::Layout(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight) {
    std::vector<Cell> cells;
    constexpr int32_t border = 2;
    if (cellWidth <= 0 || cellHeight <= 0) return cells;
    const int32_t columns = (width - 2 * border) / (cellWidth + 2);
    const int32_t rows = (height - 2 * border) / (cellHeight + 2);
    if (columns <= 0 || rows <= 0) return cells;
    const int32_t count = columns * rows;
    cells.resize(size_t(count));
    int32_t x = border, y = border;
    for (int32_t i = 0; i < count; ++i) {
        Cell& cell = cells[size_t(i)];
        cell.x = x;
        cell.y = y;
        cell.previous = i - 1;
        cell.next = i + 1 < count ? i + 1 : -1;
        x += cellWidth + 2;
        if (x > width - cellWidth) {
            x = border;
            y += cellHeight + 2;
        }
    }
    return cells;
}

// The font's own tables are not touched, so glyphs that held cells keep their old positions there.
void GlyphCache::Reset() {
    m_cells.clear();
    m_head = m_tail = -1;
    m_texture = nullptr;
    m_textureId = -1;
}

// `glyph` must be a valid position in both tables. `frame` is only compared with the cell's stamp;
// marking the cell as used is left to Stamp.
int32_t GlyphCache::Take(std::vector<SGlyph>& glyphs, std::vector<int32_t>& glyphCells, int32_t glyph, int32_t frame) {
    if (m_tail < 0 || !m_texture) return -1;
    const int32_t taken = m_tail;
    Cell& cell = m_cells[size_t(taken)];
    // The tail moves to the head.
    if (taken != m_head) {
        // A lone cell is both tail and head and skips this: its previous is -1, which would become
        // the tail and then be used as an index.
        m_tail = cell.previous;
        m_cells[size_t(m_tail)].next = -1;
        cell.previous = -1;
        cell.next = m_head;
        m_cells[size_t(m_head)].previous = taken;
        m_head = taken;
    }
    if (cell.glyph >= 0) {
        // Quads queued this frame may still sample the old image.
        if (cell.stamp == frame) GR_Batch_Flush();
        // Puts the old glyph back in the state of one that was never rendered.
        glyphs[size_t(cell.glyph)].x = glyphs[size_t(cell.glyph)].y = -1;
        glyphCells[size_t(cell.glyph)] = -1;
    }
    cell.glyph = glyph;
    glyphs[size_t(glyph)].x = int16_t(cell.x);
    glyphs[size_t(glyph)].y = int16_t(cell.y);
    glyphCells[size_t(glyph)] = taken;
    // A smaller glyph would otherwise leave parts of the old image around it.
    ClearCell(cell);
    RenderInto(cell, glyphs[size_t(glyph)].character);
    // Uploaded even when nothing was rendered, so that the old image goes from the texture too.
    GR_Tex_UpdateRegion(m_texture, cell.x, cell.y, m_cellWidth, m_cellHeight);
    return taken;
}

void GlyphCache::ClearCell(const Cell& cell) {
    const size_t stride = size_t(m_texture->width) * 4u;
    for (int32_t row = 0; row < m_cellHeight; ++row) {
        uint8_t* out = m_texture->systemPixels + size_t(cell.y + row) * stride + size_t(cell.x) * 4u;
        for (int32_t column = 0; column < m_cellWidth; ++column) std::memcpy(out + size_t(column) * 4u, kClearPixel, 4);
    }
}

void GlyphCache::RenderInto(const Cell& cell, uint16_t character) {
    FT_Face face = m_face;
    if (!face) return;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, character), FT_LOAD_DEFAULT) != 0) return;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // A glyph without an image (a broken or empty bitmap) leaves its cell clear.
    if (!bitmap.buffer) return;
    // Places glyphs on a common baseline: with an ascender of 20 pixels and a bearing of 12, the
    // image starts 8 rows below the cell's top.
    const int32_t top = cell.y + GlyphPixels(face->size->metrics.ascender - face->glyph->metrics.horiBearingY);
    const size_t stride = size_t(m_texture->width) * 4u;
    const int32_t pitch = bitmap.pitch;
    // A bitmap larger than the cell is cut to the cell, so that it never reaches a neighbour.
    const int32_t firstRow = std::max(0, cell.y - top);
    const int32_t lastRow = std::min<int32_t>(int32_t(bitmap.rows), cell.y + m_cellHeight - top);
    const int32_t columns = std::min<int32_t>(int32_t(bitmap.width), m_cellWidth);
    for (int32_t row = firstRow; row < lastRow; ++row) {
        // Rows flow downwards for a positive pitch, upwards (from the buffer's end) for a negative one.
        const uint8_t* source = pitch >= 0 ? bitmap.buffer + size_t(row) * size_t(pitch)
                                           : bitmap.buffer + size_t(int32_t(bitmap.rows) - 1 - row) * size_t(-pitch);
        uint8_t* out = m_texture->systemPixels + size_t(top + row) * stride + size_t(cell.x) * 4u;
        for (int32_t column = 0; column < columns; ++column) {
            uint8_t alpha = 0;
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO:
                // Eight pixels share a byte, leftmost in the highest bit: column 10 is byte 1,
                // mask 0x20.
                alpha = (source[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
                break;
            case FT_PIXEL_MODE_GRAY:
            case FT_PIXEL_MODE_LCD:
            case FT_PIXEL_MODE_LCD_V:
                alpha = source[column];
                break;
            case FT_PIXEL_MODE_GRAY2:
                alpha = uint8_t(((source[column >> 2] >> (6 - 2 * (column & 3))) & 3) * 63);
                break;
            case FT_PIXEL_MODE_GRAY4:
                alpha = uint8_t(((source[column >> 1] >> (4 - 4 * (column & 1))) & 15) * 7);
                break;
            default:
                continue;
            }
            out[size_t(column) * 4u + 3] = alpha;
        }
    }
}
