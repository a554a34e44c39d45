// The grid's text form: the hex of a record holding the tag 602, the width, the height and
// then every cell as a value record, column by column (x outer, y inner).
//
// Readers take tag 602 (current value encoding) and 601 (previous encoding), or any of them
// in the legacy encoding when the caller asks. A size the text could not hold is refused
// before the grid is touched: every value record is at least 4 bytes (its kind word), so a
// text never makes a grid of more cells than a quarter of its remaining bytes.
#include "ds/DS_Grid.h"

#include "ds/Stream_Byte.h"

namespace {
constexpr int32_t kGridTag = 602;
constexpr int32_t kGridTagPrevious = 601;
constexpr int64_t kSmallestRecord = 4;
} // namespace

void CDS_Grid::WriteText(char** out) const {
    CStream stream(0);
    stream.WriteInt32(kGridTag);
    stream.WriteInt32(m_Width);
    stream.WriteInt32(m_Height);
    // A grid with one side 0 has no cells, however long the other side is.
    if (m_pCells != nullptr)
        for (int32_t x = 0; x < m_Width; ++x)
            for (int32_t y = 0; y < m_Height; ++y) DS_WriteValue(&stream, Cell(x, y));
    *out = stream.ToHex();
}

bool CDS_Grid::ReadText(const char* text, bool legacy) {
    if (text == nullptr) return false;
    CStream stream(0);
    stream.FromHex(text);
    const int32_t tag = stream.ReadInt32();
    if (tag != kGridTag && tag != kGridTagPrevious) return false;
    const DsValueEncoding encoding = legacy                    ? DsValueEncoding::Legacy
                                     : tag == kGridTagPrevious ? DsValueEncoding::Previous
                                                               : DsValueEncoding::Current;
    const int32_t width = stream.ReadInt32();
    const int32_t height = stream.ReadInt32();
    if (width < 0 || height < 0) return false;
    const int64_t cells = static_cast<int64_t>(width) * height;
    const int64_t remaining = static_cast<int64_t>(stream.GetSize()) - stream.GetPosition();
    if (cells > remaining / kSmallestRecord) return false;
    if (!SetSize(width, height)) return false;
    if (m_pCells != nullptr)
        for (int32_t x = 0; x < m_Width; ++x)
            for (int32_t y = 0; y < m_Height; ++y) DS_ReadValue(Cell(x, y), &stream, encoding);
    return true;
}
