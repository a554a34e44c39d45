// Copies of the texts the Steam library hands over, each bounded: a library text may lack its
// terminator, so no more than the stated number of bytes is ever read.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// At most `limit` bytes of `text`, up to its terminator; "" for null.
inline std::string Steam_Text(const char* text, size_t limit) {
    if (text == nullptr) return std::string();
    return std::string(text, strnlen(text, limit));
}

// A text field of a library structure: up to its terminator or the array's end.
template <size_t N>
std::string Steam_FieldText(const char (&field)[N]) {
    return Steam_Text(field, N);
}

// The asynchronous event that carries every Steam result (its map's "event_type" says which).
constexpr int STEAM_ASYNC_EVENT = 69;
