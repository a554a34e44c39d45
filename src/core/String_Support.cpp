/*
 * Copies, joins and formats texts, and grows two kinds of text in memory-manager blocks. Both
 * growing texts keep a terminator after the written length and enlarge their block before writing.
 * When a block cannot be had, the append is dropped and the earlier text stays, with no error
 * reported, so a caller that must know compares the length before and after. Freeing resets the
 * struct, which can then be filled again.
 */
#include "core/String_Support.h"

#include "core/Memory_Manager.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

char* String_Duplicate(const char* text) {
    if (text == nullptr) return nullptr;
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* String_Concat(const char* a, const char* b) {
    // When both are null, this hands null to String_Duplicate, which gives null back.
    if (a == nullptr) return String_Duplicate(b);
    if (b == nullptr) return String_Duplicate(a);
    size_t lengthA = std::strlen(a);
    size_t lengthB = std::strlen(b);
    auto* joined = static_cast<char*>(MEM_ALLOC(lengthA + lengthB + 1));
    if (joined == nullptr) return nullptr;
    std::memcpy(joined, a, lengthA);
    // The extra byte is b's terminator: "ab" and "cde" take 6 bytes, with 4 of them copied to
    // offset 2.
    std::memcpy(joined + lengthA, b, lengthB + 1);
    return joined;
}

std::string String_Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

size_t String_LengthBounded(const char* bytes, size_t n) {
    if (bytes == nullptr) return 0;
    // The search stops at n, so the bytes need no terminator.
    const void* zero = std::memchr(bytes, 0, n);
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : n;
}

void VM_Free(void* block) {
    MEM_FREE(block);
}

void* PtrList_GetAt(void* const* items, int32_t count, int32_t i) {
    // A null answer can also be a null item stored within the range.
    if (items == nullptr || i < 0 || i >= count) return nullptr;
    return items[i];
}

// ---- TextBuffer ------------------------------------------------------------------

void TextBuffer_Init(TextBuffer& buffer, size_t capacity) {
    if (capacity == 0) capacity = 1;
    buffer.start = static_cast<char*>(MEM_ALLOC(capacity));
    // After a failed allocation the capacity of 0 makes the next append ask for a block before it
    // writes.
    buffer.capacity = buffer.start != nullptr ? capacity : 0;
    buffer.position = 0;
    if (buffer.start != nullptr) buffer.start[0] = '\0';
}

void TextBuffer_AppendBytes(TextBuffer& buffer, const char* bytes, size_t length) {
    size_t needed = buffer.position + length + 1;
    if (needed > buffer.capacity) {
        // Double, or take exactly what is needed plus one when doubling is not enough.
        size_t grown = buffer.capacity * 2;
        // With capacity 8 and position 6, 4 more bytes need 11 and doubling to 16 is enough; 20
        // more need 27, so 28 is taken.
        if (grown < needed) grown = needed + 1;
        auto* block = static_cast<char*>(MEM_REALLOC(buffer.start, grown));
        if (block == nullptr) return;
        buffer.start = block;
        buffer.capacity = grown;
    }
    // The bytes are not scanned, so zeros among them are kept; `position`, not strlen, then tells
    // the length.
    std::memcpy(buffer.start + buffer.position, bytes, length);
    buffer.position += length;
    buffer.start[buffer.position] = '\0';
}

void TextBuffer_Append(TextBuffer& buffer, const char* text) {
    if (text == nullptr) return;
    TextBuffer_AppendBytes(buffer, text, std::strlen(text));
}

void TextBuffer_Free(TextBuffer& buffer) {
    MEM_FREE(buffer.start);
    buffer = TextBuffer{};
}

// ---- TextBuilder -----------------------------------------------------------------

void TextBuilder_Reserve(TextBuilder& builder, size_t n) {
    if (builder.capacity - builder.length >= n + 1 && builder.text != nullptr) return;
    size_t needed = builder.length + n + 1;
    size_t grown = builder.capacity == 0 ? (n * 3) / 2 : (builder.capacity * 3) / 2;
    // This usually decides the size: with capacity 100, length 95 and n 10, 106 bytes are needed,
    // and 159 beats the 150 from the line above.
    if (grown < (needed * 3) / 2) grown = (needed * 3) / 2;
    // Matters when `needed` is so large that the multiplication by 3 wraps.
    if (grown < needed) grown = needed;
    auto* block = static_cast<char*>(MEM_REALLOC(builder.text, grown));
    if (block == nullptr) return;
    // A first block must read as "" even if nothing is appended after the reservation.
    if (builder.text == nullptr) block[0] = '\0';
    builder.text = block;
    builder.capacity = grown;
}

void TextBuilder_Append(TextBuilder& builder, const char* text) {
    if (text == nullptr) return;
    size_t length = std::strlen(text);
    TextBuilder_Reserve(builder, length);
    // TextBuilder_Reserve reports no failure, so the room is checked again before copying.
    if (builder.text == nullptr || builder.capacity - builder.length < length + 1) return;
    std::memcpy(builder.text + builder.length, text, length + 1);
    builder.length += length;
}

void TextBuilder_AppendInt(TextBuilder& builder, int64_t n) {
    // The longest value, -9223372036854775808, takes 20 characters and a terminator.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%" PRId64, n);
    TextBuilder_Append(builder, digits);
}

void TextBuilder_Free(TextBuilder& builder) {
    MEM_FREE(builder.text);
    builder = TextBuilder{};
}
