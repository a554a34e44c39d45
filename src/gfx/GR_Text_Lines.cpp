// Breaking a text into lines. Without a width limit a line runs to the next CR or LF (CR LF and
// LF CR count as one break). With a limit, lines are filled with glyph advances until the limit is
// reached and broken at the last space that fits; a word wider than the limit stays whole on a
// line of its own, and only CR breaks a line early.
#include "gfx/GR_Text.h"

#include "core/Support_Text.h"
#include "core/Support_Utf8.h"
#include "gfx/GR_Transform.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t kCR = 13, kLF = 10, kSpace = 32;
constexpr int32_t kNoLimit = 10000000;

// The text after the '#' rule, as UTF-16 with a terminating 0.
std::u16string Decode(const char* text) {
    std::string copy = text;
    const int32_t characters = Text_ProcessHashNewlines(copy.data(), g_GRTransform.version2);
    std::u16string out;
    out.reserve(size_t(characters) + 1);
    const char* cursor = copy.c_str();
    while (*cursor != 0) {
        const uint16_t unit = UTF8_DecodeNext(&cursor);
        if (unit == 0) break;
        out.push_back(char16_t(unit));
    }
    return out;
}

void SplitAtBreaks(const std::u16string& text, TStringList* list) {
    size_t start = 0;
    const size_t end = text.size();
    while (start < end) {
        size_t at = start;
        while (at < end && text[at] != kCR && text[at] != kLF) ++at;
        list->lines.push_back(text.substr(start, at - start));
        if (at >= end) return;
        // CR LF and LF CR are one break.
        if (at + 1 < end && (text[at + 1] == kCR || text[at + 1] == kLF) && text[at + 1] != text[at]) ++at;
        start = at + 1;
    }
}

void SplitToWidth(const std::u16string& text, int32_t limit, GR_TextFont* font, TStringList* list) {
    const size_t end = text.size(); // text[end] reads as the terminator
    auto at = [&](size_t i) { return i < end ? uint16_t(text[i]) : uint16_t(0); };
    size_t start = 0;
    while (start < end) {
        // Spaces that open the line stay in its text but take no room.
        size_t p = start;
        while (at(p) == kSpace) ++p;
        int32_t sum = 0;
        while (sum < limit && at(p) != 0 && at(p) != kCR) {
            sum += font ? font->GlyphShift(at(p)) : 0;
            ++p;
        }
        if (sum > limit) --p; // the character that passed the limit goes to the next line
        if (at(p) != kCR) {
            if (p == start) return; // not even one character fits
            if (at(p) != kSpace && at(p) != 0) {
                // Inside a word: back to the last space after the line start, else on to the word's
                // end, so that a word wider than the limit stays whole. A CR ends the word too.
                size_t back = p;
                while (back > start + 1 && at(back - 1) != kSpace) --back;
                if (back > start + 1) {
                    p = back - 1;
                } else {
                    while (at(p) != kSpace && at(p) != 0 && at(p) != kCR) ++p;
                }
            }
        }
        size_t breakAt = p;
        if (at(p) != kCR) {
            // Trailing spaces are dropped: the break moves to the first space of the run.
            while (breakAt > start && at(breakAt - 1) == kSpace) --breakAt;
            if (breakAt > start) list->lines.push_back(text.substr(start, breakAt - start));
        } else {
            list->lines.push_back(text.substr(start, p - start));
        }
        if (breakAt >= end) return;
        start = breakAt + 1;
    }
}

} // namespace

void Text_SplitLines(const char* text, int32_t widthLimit, TStringList* list) {
    list->Clear();
    if (!text) return;
    if (widthLimit < 0) widthLimit = kNoLimit;
    const std::u16string decoded = Decode(text);
    if (widthLimit >= kNoLimit)
        SplitAtBreaks(decoded, list);
    else
        SplitToWidth(decoded, widthLimit, Text_LineFont(), list);
}
