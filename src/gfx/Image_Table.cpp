#include "gfx/Image_Table.h"

#include <cstdint>

namespace {

struct Registered {
    const uint8_t* start = nullptr;
    uint64_t extent = 0;
    uint32_t count = 0;
};

Registered g_table;

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

bool GR_BuiltinImages_Set(const uint8_t* table, size_t table_size) {
    g_table = Registered{};
    if (table == nullptr || table_size < 4) return false;
    const uint64_t count = Read32(table);
    if (4 + count * 8 > table_size) return false;
    uint64_t end = 4 + count * 8;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t size = Read32(table + 4 + i * 8);
        const uint64_t offset = Read32(table + 8 + i * 8);
        if (offset + size > table_size) return false;
        if (offset + size > end) end = offset + size;
    }
    g_table.start = table;
    g_table.extent = end;
    g_table.count = static_cast<uint32_t>(count);
    return true;
}

uint32_t GR_BuiltinImages_Count() {
    return g_table.count;
}

bool GR_BuiltinImages_Get(uint32_t n, const uint8_t** data, uint32_t* size) {
    *data = nullptr;
    *size = 0;
    if (n >= g_table.count) return false;
    *size = Read32(g_table.start + 4 + static_cast<size_t>(n) * 8);
    *data = g_table.start + Read32(g_table.start + 8 + static_cast<size_t>(n) * 8);
    return true;
}

bool GR_BuiltinImages_Contains(const void* pointer) {
    if (g_table.start == nullptr) return false;
    const uint64_t address = reinterpret_cast<uintptr_t>(pointer);
    const uint64_t start = reinterpret_cast<uintptr_t>(g_table.start);
    return address >= start && address - start < g_table.extent;
}
