// Reads arbitrary bytes as a grid text (the first byte picks the legacy flag, the rest is the
// record, handed over as hex). Whatever the bytes, reading stays inside its storage and never
// makes more cells than the record could describe; a refused text leaves the grid as it was;
// a grid read back from its own text has the same size, and its text is then stable.
//   cmake --preset fuzz && cmake --build --preset fuzz -j4 --target fuzz_ds_grid_read
//   build/fuzz/fuzz/fuzz_ds_grid_read -max_total_time=60
#include "Fuzz_Quiet.h"

#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "ds/DS_Grid.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
char* TextOf(const CDS_Grid& grid) {
    char* text = nullptr;
    grid.WriteText(&text);
    if (text == nullptr) std::abort(); // the tag alone makes a text
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_QuietConsolesAndErrors();
    if (size < 1) return 0;
    const bool legacy = (data[0] & 1) != 0;
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve((size - 1) * 2);
    for (size_t i = 1; i < size; ++i) {
        hex.push_back(kDigits[data[i] >> 4]);
        hex.push_back(kDigits[data[i] & 15]);
    }

    CDS_Grid grid(2, 2);
    if (grid.ReadText(hex.c_str(), legacy)) {
        const auto cells = static_cast<uint64_t>(grid.Width()) * static_cast<uint64_t>(grid.Height());
        if (cells > (size - 1) / 4) std::abort();
    } else if (grid.Width() != 2 || grid.Height() != 2) {
        std::abort();
    }

    char* first = TextOf(grid);
    CDS_Grid again(0, 0);
    if (!again.ReadText(first, false)) std::abort();
    if (again.Width() != grid.Width() || again.Height() != grid.Height()) std::abort();
    char* second = TextOf(again);
    CDS_Grid third(0, 0);
    if (!third.ReadText(second, false)) std::abort();
    char* stable = TextOf(third);
    if (std::strcmp(second, stable) != 0) std::abort();
    MEM_FREE(first);
    MEM_FREE(second);
    MEM_FREE(stable);
    return 0;
}
