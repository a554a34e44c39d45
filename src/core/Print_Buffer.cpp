/*
 * Grows a heap text through realloc so that formatted and plain pieces can be added at its end.
 * Printf and Append make room first, then write at text + length and advance length, which
 * excludes the terminator. If growth fails, the earlier text stays and the addition is dropped.
 */
#include "core/Print_Buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool Resize(PrintBuffer& buffer, size_t capacity) {
    auto* grown = static_cast<char*>(std::realloc(buffer.text, capacity));
    if (grown == nullptr) return false;
    // A fresh block is terminated at once, so the text is a valid empty string before anything is
    // written.
    if (buffer.text == nullptr) grown[0] = '\0';
    buffer.text = grown;
    buffer.capacity = capacity;
    return true;
}

// For an empty buffer, format length 5 and needed 16: step is 32, growth gives 72, need gives 24,
// so 72 is returned.
size_t GrownCapacity(const PrintBuffer& buffer, size_t formatLength, size_t needed) {
    const size_t step = formatLength > 32 ? formatLength : 32;
    const size_t byGrowth = (buffer.capacity + step * 3 / 2) * 3 / 2;
    const size_t byNeed = (needed + buffer.length) * 3 / 2;
    return byGrowth > byNeed ? byGrowth : byNeed;
}
} // namespace

void PrintBuffer::Printf(const char* format, ...) {
    if (format == nullptr) return;
    const size_t formatLength = std::strlen(format);
    const size_t minimumRoom = formatLength > 16 ? formatLength : 16;
    if (capacity - length < minimumRoom && !Resize(*this, GrownCapacity(*this, formatLength, minimumRoom))) return;
    for (;;) {
        const size_t room = capacity - length;
        va_list args;
        // The argument list is restarted on each pass because vsnprintf uses it up.
        va_start(args, format);
        const int written = std::vsnprintf(text + length, room, format, args);
        va_end(args);
        if (written < 0) {
            text[length] = '\0';
            return;
        }
        // A result equal to room means the terminator did not fit, hence the strict comparison.
        if (static_cast<size_t>(written) < room) {
            length += static_cast<size_t>(written);
            return;
        }
        const size_t needed = static_cast<size_t>(written) + 1;
        if (!Resize(*this, GrownCapacity(*this, formatLength, needed))) {
            // Cuts off the partial output vsnprintf left behind the old end.
            text[length] = '\0';
            return;
        }
    }
}

void PrintBuffer::Append(const char* addition) {
    if (addition == nullptr) return;
    const size_t n = std::strlen(addition);
    if (capacity - length < n + 1) {
        const size_t needed = length + n + 1;
        size_t grown = capacity == 0 ? n * 3 / 2 : capacity * 3 / 2;
        if (needed * 3 / 2 > grown) grown = needed * 3 / 2;
        if (!Resize(*this, grown)) return;
    }
    std::memcpy(text + length, addition, n + 1);
    length += n;
}

void PrintBuffer::Free() {
    std::free(text);
    text = nullptr;
    capacity = length = 0;
}
