/*
 * Rewrites and splits UTF-8 byte texts. Text_ProcessHashNewlines rewrites '#' markers in place and
 * counts the result with UTF8_Length. Text_CountLines and Text_CutLines find CR, LF and CR LF
 * breaks, and Text_CutLines also cuts the text into zero-terminated lines in place. CSV_SplitLine
 * walks one line with a small quote state and hands each field to a callback, and CSV_CountColumns
 * runs the same walk with no callback just to count the fields.
 */
#include "core/Support_Text.h"

#include "core/Memory_Manager.h"
#include "core/Support_Utf8.h"

#include <cstring>

namespace {
constexpr char kCR = 13;
constexpr char kLF = 10;

// Bytes of the UTF-8 character at `p` (1 to 3; fewer when the terminator cuts it short).
int CharacterBytes(const char* p) {
    const char* next = p;
    UTF8_DecodeNext(&next);
    // Callers pass only a non-terminator byte, so this is at least 1 and the rewrite loop always
    // advances.
    return static_cast<int>(next - p);
}
} // namespace

int Text_ProcessHashNewlines(char* text, bool version2Mode) {
    if (text == nullptr) return 0;
    if (version2Mode) return UTF8_Length(text);

    // The output is never longer than the input, so one pass rewrites in place.
    const char* read = text;
    char* write = text;
    while (*read != 0) {
        // The escape is tested before the bare '#', so a backslash-'#' pair yields one '#' and
        // never a CR. Since read[0] is not the terminator, read[1] is at worst the terminator.
        if (read[0] == '\\' && read[1] == '#') {
            *write++ = '#';
            read += 2;
        } else if (read[0] == '#') {
            *write++ = kCR;
            ++read;
        } else {
            // Other characters keep their bytes, a sequence cut short by the terminator too.
            const int bytes = CharacterBytes(read);
            // Uses memmove because write lags read inside the same buffer once an escape has
            // shortened the text.
            std::memmove(write, read, static_cast<size_t>(bytes));
            write += bytes;
            read += bytes;
        }
    }
    *write = 0;
    return UTF8_Length(text);
}

int Text_CountLines(const char* text) {
    if (text == nullptr) return 0;
    int lines = 0;
    for (const char* p = text; *p != 0; ++p) {
        // An LF directly after a CR is the second half of one CR LF break and is not counted
        // again. For example, "a\r\nb\nc" counts 2.
        if (*p == kCR || (*p == kLF && (p == text || p[-1] != kCR))) ++lines;
    }
    return lines;
}

char** Text_CutLines(char* text, int count) {
    if (count <= 0 || text == nullptr || *text == 0) return nullptr;
    auto** lines = static_cast<char**>(MEM_ALLOC_CLEAR(sizeof(char*) * static_cast<size_t>(count)));
    if (lines == nullptr) return nullptr;
    int line = 0;
    char* start = text;
    for (char* p = text; *p != 0; ++p) {
        if (*p != kCR && *p != kLF) continue;
        // A break at the start or directly after another break leaves a null entry. Breaks past
        // `count` store nothing, but line keeps counting.
        if (line < count) lines[line] = p != start ? start : nullptr;
        ++line;
        // For CR LF the CR is zeroed and p moves onto the LF, which is zeroed next, so the next
        // line starts after both bytes.
        if (*p == kCR && p[1] == kLF) *p++ = 0;
        *p = 0;
        start = p + 1;
    }
    return lines;
}

int CSV_SplitLine(const char* line, CSV_FieldHandler handler, void* context) {
    if (line == nullptr) return 0;
    // A field is never longer than its line.
    char* field = nullptr;
    if (handler != nullptr) {
        // Without a handler no buffer is allocated, and append then only counts length.
        field = static_cast<char*>(MEM_ALLOC(std::strlen(line) + 1));
        if (field == nullptr) return 0;
    }
    int column = 0;
    size_t length = 0;
    bool fieldStart = true;
    bool quoted = false;
    bool pending = false;
    auto emit = [&] {
        if (handler == nullptr) return;
        field[length] = 0;
        handler(context, column, field);
    };
    auto append = [&](char c) {
        if (field != nullptr) field[length] = c;
        ++length;
    };
    for (const char* p = line;; ++p) {
        const char c = *p;
        if (c == 0) break;
        if (c == '"') {
            if (fieldStart) {
                quoted = true;
            } else if (quoted && (p[1] == ',' || p[1] == 0)) {
                quoted = false;
            } else if (pending) {
                append('"');
                pending = false;
            } else {
                pending = true;
            }
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        // A comma inside a quoted field falls through to append as ordinary text.
        if (c == ',' && !quoted) {
            emit();
            ++column;
            length = 0;
            fieldStart = true;
            continue;
        }
        append(c);
    }
    emit();
    MEM_FREE(field);
    // Each comma outside quotes ended one field, so the answer is the commas plus the final field;
    // an empty line gives 1.
    return column + 1;
}

int CSV_CountColumns(const char* line) {
    if (line == nullptr) return 1;
    return CSV_SplitLine(line, nullptr, nullptr);
}
