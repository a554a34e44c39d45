/*
 * Converts bytes to and from base64 text with the standard alphabet and '=' padding. Encoding
 * packs each whole three-byte group into a 24-bit value and emits four 6-bit indices into
 * kAlphabet, then pads a one- or two-byte tail. Decoding maps each character back to its 6-bit
 * value with SextetOf and packs four of them into a 24-bit group that yields three bytes. It stops
 * at the first character outside the alphabet and flushes any partial group at the end.
 */
#include "core/Support_Base64.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a base64 character, or -1 outside the alphabet ('=' included).
int SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

void Base64_Encode(const void* data, size_t length, char* out) {
    if (out == nullptr) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A null data pointer is treated as an empty input, so only the terminator is written.
    if (bytes == nullptr) length = 0;
    size_t o = 0;
    size_t i = 0;
    // The test is i + 3 <= length rather than i <= length - 3, so a length below 3 cannot wrap the
    // size_t. For example, length 5 runs one group (i = 0) and leaves rest = 2.
    for (; i + 3 <= length; i += 3) {
        const unsigned v = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | bytes[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    const size_t rest = length - i;
    if (rest > 0) {
        // The missing bytes stay zero in v. For one byte 'M' (0x4D), v = 0x4D0000 gives indices 19
        // and 16, so the output is "TQ==".
        unsigned v = unsigned(bytes[i]) << 16;
        if (rest == 2) v |= unsigned(bytes[i + 1]) << 8;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = '\0';
}

int Base64_Decode(const char* text, int size, void* out, bool terminate) {
    if (text == nullptr || out == nullptr || size <= 0) return 0;
    auto* bytes = static_cast<unsigned char*>(out);
    // One byte of `size` is held back so the terminator always fits; with size 1 the limit is 0
    // and nothing is decoded.
    const int limit = size - 1;
    int written = 0;
    unsigned group = 0;
    int inGroup = 0;
    auto put = [&](unsigned value) {
        if (written < limit) bytes[written++] = static_cast<unsigned char>(value);
    };
    // The loop also ends once the buffer is full. Any later put calls, including those for a final
    // partial group, are dropped by the guard inside put.
    for (const char* p = text; written < limit; ++p) {
        const int sextet = SextetOf(static_cast<unsigned char>(*p));
        if (sextet < 0) break;
        group = (group << 6) | unsigned(sextet);
        if (++inGroup == 4) {
            put(group >> 16);
            put(group >> 8);
            put(group);
            group = 0;
            inGroup = 0;
        }
    }
    // A final partial group: two characters hold one byte, three hold two.
    if (inGroup == 2) {
        // Two sextets hold 12 bits, of which the top 8 are the byte. For example, "TQ" gives group
        // 19 << 6 | 16 = 1232, and 1232 >> 4 = 77 = 'M'.
        put(group >> 4);
    } else if (inGroup == 3) {
        // Three sextets hold 18 bits, and the top 16 of them are two bytes, taken as bits 17..10
        // and 9..2. Put keeps only the low 8 bits of each value.
        put(group >> 10);
        put(group >> 2);
    }
    // Written never exceeds size - 1, so this test only depends on `terminate`.
    if (terminate && written < size) bytes[written] = 0;
    return written;
}
