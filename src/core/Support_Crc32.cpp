#include "core/Support_Crc32.h"

#include <array>
#include <cstring>

namespace {

// Eight tables, built at compile time: table 0 is the byte-at-a-time table of the polynomial,
// table k advances a byte's contribution by k more bytes, so that eight bytes are folded into
// the register with eight independent look-ups (slicing by eight) instead of a chain of eight.
using Crc32Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Crc32Tables MakeTables() {
    Crc32Tables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        tables[0][n] = c;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (uint32_t n = 0; n < 256; ++n) tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
    return tables;
}

constexpr Crc32Tables kCrc32Tables = MakeTables();

// Four bytes as a little-endian word, whatever the machine's byte order.
inline uint32_t Word(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

// The tables exist from the start; kept for the start-up sequence that asks for them.
void CRC32_InitTable() {}

uint32_t CRC32_Update(const void* data, size_t length, uint32_t crc) {
    if (data == nullptr) return crc;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const Crc32Tables& t = kCrc32Tables;
    for (; length >= 8; length -= 8, bytes += 8) {
        const uint32_t low = Word(bytes) ^ crc;
        const uint32_t high = Word(bytes + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; length > 0; --length, ++bytes) crc = (crc >> 8) ^ t[0][(crc ^ *bytes) & 0xFF];
    return crc;
}

uint32_t CRC32_String(const char* text) {
    if (text == nullptr) return 0xFFFFFFFFu;
    return CRC32_Update(text, std::strlen(text), 0xFFFFFFFFu);
}

uint32_t CRC32_Buffer(const void* data, size_t length) {
    return CRC32_Update(data, length, 0xFFFFFFFFu);
}
