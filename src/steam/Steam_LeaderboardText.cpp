/*
 * Turns a downloaded block of scores into JSON text by plain string building.
 * Leaderboard_EntriesText walks the entries, asks the caller's name source for each user, escapes
 * the name and appends the numbers and, where there are any, the encoded details. Counts are
 * clamped at each use, so loops stay inside the arrays.
 */
#include "steam/Steam_LeaderboardText.h"

#include "core/Support_Base64.h"
#include "ds/DS_Json.h"

#include <algorithm>
#include <cstdio>

namespace {

int32_t LeaderboardText_Clamp(int32_t value, int32_t high) {
    return std::clamp(value, 0, high);
}

// The details as little-endian bytes, in Base64.
std::string LeaderboardText_Details(const LeaderboardDetails& details) {
    const int32_t count = LeaderboardText_Clamp(details.count, STEAM_LEADERBOARD_MAX_DETAILS);
    uint8_t bytes[STEAM_LEADERBOARD_MAX_DETAILS * 4];
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t word = static_cast<uint32_t>(details.values[i]);
        // Shifting makes the byte order independent of the host: 258 becomes 2, 1, 0, 0.
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    const size_t length = static_cast<size_t>(count) * 4;
    std::string text(Base64_EncodedSize(length), '\0');
    Base64_Encode(bytes, length, text.data());
    text.resize(text.size() - 1);
    return text;
}

} // namespace

std::string Leaderboard_EscapeText(const std::string& text) {
    std::string escaped;
    JSON_AppendEscaped(escaped, text, JsonEscapes::QuoteAndBackslash);
    return escaped;
}

std::string Leaderboard_EntriesText(const LeaderboardDownload& block, LeaderboardNameSource names, void* context) {
    const int32_t count = LeaderboardText_Clamp(block.count, LEADERBOARD_MAX_ENTRIES);
    std::string text = "{\n\"entries\": [\n";
    for (int32_t i = 0; i < count; ++i) {
        const LeaderboardEntry_t& entry = block.entries[i];
        const std::string name = Leaderboard_EscapeText(names != nullptr ? names(entry.user, context) : std::string());
        char numbers[96];
        // Two values of -2147483648 give 43 characters and a terminator, so the text is not cut.
        std::snprintf(numbers, sizeof numbers, " , \"score\":%d , \"rank\":%d", entry.score, entry.globalRank);
        text += "{ \"name\":\"" + name + "\"" + numbers;
        if (LeaderboardText_Clamp(block.details[i].count, STEAM_LEADERBOARD_MAX_DETAILS) > 0) {
            text += ", \"data\":\"" + LeaderboardText_Details(block.details[i]) + "\"";
        }
        text += " }";
        // JSON allows no comma after the last entry.
        text += i + 1 < count ? ",\n" : "\n";
    }
    text += "]}";
    return text;
}
