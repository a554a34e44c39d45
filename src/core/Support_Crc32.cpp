#include "core/Support_Crc32.h"

#include <cstring>

namespace {
uint32_t g_Crc32Table[256];
bool g_Crc32TableBuilt = false;

void EnsureTable() {
    if (!g_Crc32TableBuilt) CRC32_InitTable();
}
} // namespace

void CRC32_InitTable() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        g_Crc32Table[n] = c;
    }
    g_Crc32TableBuilt = true;
}

uint32_t CRC32_Update(const void* data, size_t length, uint32_t crc) {
    EnsureTable();
    if (data == nullptr) return crc;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ g_Crc32Table[(crc ^ bytes[i]) & 0xFF];
    return crc;
}

uint32_t CRC32_String(const char* text) {
    if (text == nullptr) return 0xFFFFFFFFu;
    return CRC32_Update(text, std::strlen(text), 0xFFFFFFFFu);
}

uint32_t CRC32_Buffer(const void* data, size_t length) {
    return CRC32_Update(data, length, 0xFFFFFFFFu);
}
