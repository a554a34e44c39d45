// Small text routines the whole runtime shares: copying and joining texts in
// memory-manager blocks, and the two growing texts (TextBuffer, TextBuilder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A new memory-manager copy of the text; null gives null.
char* String_Duplicate(const char* text);
// A new block holding a followed by b; a copy of the other when one is null; null when
// both are.
char* String_Concat(const char* a, const char* b);
// A printf-style text as a std::string (cut at 511 bytes).
std::string String_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Position of the first zero byte, or n when none lies within n bytes.
size_t String_LengthBounded(const char* bytes, size_t n);
// Frees a memory-manager block.
void VM_Free(void* block);
// Item i of a pointer list, null outside 0..count-1.
void* PtrList_GetAt(void* const* items, int32_t count, int32_t i);

// A growing text on the memory manager that doubles when full (the text form's buffer).
struct TextBuffer {
    char* start = nullptr;
    size_t position = 0; // length written, the terminator sits here
    size_t capacity = 0;
};
// Reserves an initial capacity (at least 1 byte) holding "".
void TextBuffer_Init(TextBuffer& buffer, size_t capacity);
void TextBuffer_Append(TextBuffer& buffer, const char* text);
void TextBuffer_AppendBytes(TextBuffer& buffer, const char* bytes, size_t length);
void TextBuffer_Free(TextBuffer& buffer);

// A growing text on the memory manager that grows to 1.5 times its size.
struct TextBuilder {
    char* text = nullptr;
    size_t capacity = 0;
    size_t length = 0;
};
// Makes room for n more bytes and a terminator.
void TextBuilder_Reserve(TextBuilder& builder, size_t n);
// A null text is ignored.
void TextBuilder_Append(TextBuilder& builder, const char* text);
void TextBuilder_AppendInt(TextBuilder& builder, int64_t n);
void TextBuilder_Free(TextBuilder& builder);
// The text so far ("" when nothing was appended).
inline const char* TextBuilder_Text(const TextBuilder& builder) {
    return builder.text != nullptr ? builder.text : "";
}
