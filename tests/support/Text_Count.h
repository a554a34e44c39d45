// How many times a text holds a piece, counting places that do not overlap.
#pragma once

#include <string>

// 0 for an empty piece.
inline int TextCount(const std::string& text, const std::string& piece) {
    if (piece.empty()) return 0;
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}
