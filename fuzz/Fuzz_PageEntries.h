// Shared by the sprite fuzz targets: page entries anywhere in the input.
#pragma once

#include "gfx/GR_TPage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Lists, in the page-entry table, every even offset of `file` (other than 0) that holds a whole
// 22-byte entry, so that any such offset a record names is an entry; the table is cleared with
// GR_PageEntry_ClearTable before `file` goes.
inline void Fuzz_ListEveryPageEntry(std::vector<uint8_t>& file) {
    std::vector<uint32_t> offsets;
    for (size_t at = 2; at + 22 <= file.size(); at += 2) offsets.push_back(static_cast<uint32_t>(at));
    GR_PageEntry_SetTable(file.data(), file.size(), offsets);
}
