// Helpers of the grid tests: grids filled from rows of values, and cells described as short
// texts so that whole grids compare in one assertion.
#pragma once

#include "core/Value_RValue.h"
#include "ds/DS_Grid.h"

#include <cstdio>
#include <string>
#include <vector>

// A cell as text: numbers as %g, strings quoted, other kinds by name (bool b1, int32 i7 ...).
inline std::string DescribeValue(const RValue& value) {
    char buffer[64];
    switch (value.kind) {
    case VALUE_REAL:
        std::snprintf(buffer, sizeof buffer, "%g", value.real);
        return buffer;
    case VALUE_STRING: {
        const char* text = RValue_GetText(value);
        return std::string("\"") + (text != nullptr ? text : "") + "\"";
    }
    case VALUE_BOOL:
        return value.real != 0 ? "b1" : "b0";
    case VALUE_INT32:
        return "i" + std::to_string(value.i32);
    case VALUE_INT64:
        return "l" + std::to_string(value.i64);
    case VALUE_UNDEFINED:
        return "undefined";
    default:
        std::snprintf(buffer, sizeof buffer, "kind%08X", value.kind);
        return buffer;
    }
}

// Rows top to bottom, cells separated by blanks, rows by " | ".
inline std::string DescribeGrid(const CDS_Grid& grid) {
    std::string text;
    for (int32_t y = 0; y < grid.Height(); ++y) {
        if (y > 0) text += " | ";
        for (int32_t x = 0; x < grid.Width(); ++x) {
            if (x > 0) text += " ";
            text += DescribeValue(grid.Cell(x, y));
        }
    }
    return text;
}

// Fills a grid of the rows' size; the values are taken over (the grid owns them).
inline void FillGrid(CDS_Grid& grid, const std::vector<std::vector<RValue>>& rows) {
    const auto height = static_cast<int32_t>(rows.size());
    const auto width = height > 0 ? static_cast<int32_t>(rows[0].size()) : 0;
    grid.SetSize(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            RValue value = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            grid.SetCell(x, y, value);
            RValue_Free(value);
        }
    }
}

// A grid of numbers: cell (x, y) = 10 * x + y.
inline void FillNumbered(CDS_Grid& grid, int32_t width, int32_t height) {
    grid.SetSize(width, height);
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) grid.SetCell(x, y, make_real(10 * x + y));
}
