/*
 * Reads text one character at a time through ReadCharacter, which gives a 16-bit code point and
 * the bytes it took; counting, comparing and searching are loops over that step.
 * UTF8_DecodeNextFull stands apart with its own lead-byte rules, because it also takes four-byte
 * sequences whole. Both readers test each following byte for the terminator before going on to the
 * next, which keeps them inside the text.
 */
#include "core/Support_Utf8.h"

namespace {
// Bytes of the sequence that starts with `lead` (lead must not be 0).
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // Bit 5 alone decides, even for a stray continuation byte: 0xC3 and 0x80 start two bytes, 0xE2
    // and 0xA0 three.
    return (lead & 0x20) ? 3 : 2;
}

// Reads one character at `text`, storing its length in bytes (0 at the end of the text, or
// the bytes up to the terminator for a sequence the terminator cuts short).
uint16_t ReadCharacter(const char* text, int* length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned b0 = p[0];
    if (b0 == 0) {
        *length = 0;
        return 0;
    }
    const int needed = SequenceLength(static_cast<unsigned char>(b0));
    if (needed == 1) {
        *length = 1;
        return static_cast<uint16_t>(b0);
    }
    for (int i = 1; i < needed; ++i) {
        if (p[i] == 0) {
            *length = i;
            // The shortened length puts a cursor exactly on the terminator, and UTF8_Length
            // recognises the cut by it.
            return 0;
        }
    }
    *length = needed;
    if (needed == 2) return static_cast<uint16_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F));
    // The lead needs no mask, as the cast to 16 bits drops its high four bits: E2 82 AC gives
    // 0x2000 | 0x80 | 0x2C = 0x20AC.
    return static_cast<uint16_t>((b0 << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu));
}

// Lower-casing of the run-time library's "C" locale.
uint16_t LowerCase(uint16_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<uint16_t>(c + 32) : c;
}
} // namespace

uint16_t UTF8_Decode(const char* text) {
    if (text == nullptr) return 0;
    int length;
    return ReadCharacter(text, &length);
}

uint16_t UTF8_DecodeNext(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return 0;
    int length;
    const uint16_t c = ReadCharacter(*cursor, &length);
    *cursor += length;
    return c;
}

uint16_t UTF8_DecodeNext(char** cursor) {
    if (cursor == nullptr) return 0;
    // A char** does not convert to const char**, so a local copy is advanced and the distance it
    // moved is applied to the caller's pointer.
    const char* read = *cursor;
    const uint16_t c = UTF8_DecodeNext(&read);
    *cursor += read - *cursor;
    return c;
}

uint32_t UTF8_DecodeNextFull(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned lead = p[0];
    if (lead == 0) return 0;
    int length;
    uint32_t c;
    if (lead < 0x80) {
        *cursor += 1;
        return lead;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        c = lead & 0x07u;
    } else {
        *cursor += 1;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        if (p[i] == 0) {
            *cursor += i;
            return 0xFFFD;
        }
        // F0 9F 98 80 builds up as 0, 0x1F, 0x7D8, 0x1F600.
        c = (c << 6) | (p[i] & 0x3Fu);
    }
    *cursor += length;
    return c;
}

// The caller provides room for up to three bytes per call and encodes a 0 to end the text. 0x1F600
// keeps only its low 16 bits and is written as 0xF600.
void UTF8_Encode(char** cursor, uint32_t c) {
    if (cursor == nullptr || *cursor == nullptr) return;
    auto* out = reinterpret_cast<unsigned char*>(*cursor);
    if (c < 0x80) {
        *out++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | ((c >> 6) & 0x1F));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xE0 | ((c >> 12) & 0x0F));
        *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    *cursor = reinterpret_cast<char*>(out);
}

int UTF8_EncodedSize(uint32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    return 3;
}

int UTF8_Length(const char* text) {
    if (text == nullptr) return 0;
    int count = 0;
    for (;;) {
        int length;
        // At the terminator the length is 0 while SequenceLength(0) is 1, so the one test below
        // ends the loop there as well.
        ReadCharacter(text, &length);
        // The end, or a sequence the terminator cuts short (not counted).
        if (length < SequenceLength(static_cast<unsigned char>(*text))) return count;
        text += length;
        ++count;
    }
}

int UTF8_CompareNoCase(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    for (;;) {
        const uint16_t ca = UTF8_DecodeNext(&a);
        const uint16_t cb = UTF8_DecodeNext(&b);
        // Case is ignored for equality only; the sign follows the raw code points. "a" against "B"
        // gives 97 - 66 = 31, although a comes before b.
        if (LowerCase(ca) != LowerCase(cb)) return int(ca) - int(cb);
        // Here cb is 0 too, since no other code point lower-cases to 0.
        if (ca == 0) return 0;
    }
}

int UTF8_CompareN(const char* a, const char* b, int count) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    for (int i = 0; i < count; ++i) {
        const uint16_t ca = UTF8_DecodeNext(&a);
        const uint16_t cb = UTF8_DecodeNext(&b);
        if (ca != cb) return int(ca) - int(cb);
        // Both texts ended together before `count`; going on would only compare 0 with 0.
        if (ca == 0) return 0;
    }
    return 0;
}

const char* UTF8_Find(const char* text, const char* part) {
    if (text == nullptr || *text == 0) return nullptr;
    if (part == nullptr || *part == 0) return text;
    // Counted in characters, not bytes, because that is the unit UTF8_CompareN takes.
    const int partLength = UTF8_Length(part);
    for (const char* p = text; *p != 0;) {
        if (UTF8_CompareN(p, part, partLength) == 0) return p;
        // Stepping by whole characters means a match is not looked for in the middle of a
        // sequence. A sequence cut short at the end moves p to the terminator, which ends the
        // loop.
        UTF8_DecodeNext(&p);
    }
    return nullptr;
}
