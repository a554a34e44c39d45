// PrintBuffer: a growing NUL-terminated text on the general heap {text, capacity, length}.
#pragma once

#include <cstddef>

struct PrintBuffer {
    char* text = nullptr;
    size_t capacity = 0;
    size_t length = 0;

    // Appends formatted text. Room for at least max(16, format length) bytes is made first;
    // when the text does not fit, the capacity grows to
    // (capacity + max(32, format length) * 3/2) * 3/2, or to (needed + length) * 3/2 when that
    // is larger, and the formatting is retried.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends a text (null is ignored); when fewer than n + 1 bytes are free the capacity grows
    // to 1.5 x capacity (1.5 x n when empty), or 1.5 x the needed size when that is larger.
    void Append(const char* addition);
    // Frees the text; the buffer is empty again.
    void Free();
};
