/*
 * Keeps one borrowed pointer to an image table, with its extent and count, and answers look-ups
 * from it. Registration walks every {size, offset} pair once, so a later fetch needs only to
 * compare its index with the count. Nothing is copied: the table must stay in place while it is
 * registered.
 */
#include "gfx/Image_Table.h"

#include "core/Byte_Reader.h"

#include <cstdint>
#include <string>

namespace {

struct Registered {
    const uint8_t* start = nullptr;
    uint64_t extent = 0;
    uint32_t count = 0;
};

Registered g_table;

} // namespace

bool GR_BuiltinImages_Set(const uint8_t* table, size_t table_size) {
    g_table = Registered{};
    const ByteReader bytes(table, table_size);
    // A count, then that many pairs {size, offset}.
    uint32_t count = 0;
    std::string damage;
    if (!bytes.Count(0, 8, &count, &damage)) return false;
    // Starts at the end of the header, so the pairs lie inside the extent too: two images give at
    // least 4 + 16 = 20.
    uint64_t end = 4 + uint64_t(count) * 8;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t size = 0, offset = 0;
        bytes.U32(4 + i * 8, &size);
        bytes.U32(8 + i * 8, &offset);
        if (!bytes.Contains(offset, size)) return false;
        if (uint64_t(offset) + size > end) end = uint64_t(offset) + size;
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
    const ByteReader bytes(g_table.start, g_table.extent);
    uint32_t offset = 0;
    bytes.U32(4 + uint64_t(n) * 8, size);
    bytes.U32(8 + uint64_t(n) * 8, &offset);
    *data = g_table.start + offset;
    return true;
}

bool GR_BuiltinImages_Contains(const void* pointer) {
    if (g_table.start == nullptr) return false;
    const uint64_t address = reinterpret_cast<uintptr_t>(pointer);
    const uint64_t start = reinterpret_cast<uintptr_t>(g_table.start);
    // Subtracting only after address >= start keeps the difference from wrapping.
    return address >= start && address - start < g_table.extent;
}
