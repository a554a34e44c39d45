// The downloaded scores of a leaderboard and their text form, the "entries" text of a
// leaderboard_download event: a JSON object whose "entries" array holds one object per entry,
// {"name", "score", "rank"} and, for an entry with details, "data": the details as Base64 of
// their little-endian 32-bit words.
#pragma once

#include "steam/Steam_Api.h"

#include <cstdint>
#include <string>

constexpr int32_t LEADERBOARD_MAX_ENTRIES = 100;
constexpr size_t LEADERBOARD_NAME_SIZE = 128;

struct LeaderboardDetails {
    int32_t count; // 0 .. STEAM_LEADERBOARD_MAX_DETAILS
    int32_t values[STEAM_LEADERBOARD_MAX_DETAILS];
};

// What a download keeps until its event is raised. The counts are clamped where they are read,
// so a block holding any bytes at all still gives a well-formed text.
struct LeaderboardDownload {
    SteamLeaderboard_t leaderboard;
    char name[LEADERBOARD_NAME_SIZE]; // not necessarily terminated
    int32_t count;                    // 0 .. LEADERBOARD_MAX_ENTRIES
    LeaderboardEntry_t entries[LEADERBOARD_MAX_ENTRIES];
    LeaderboardDetails details[LEADERBOARD_MAX_ENTRIES];
};

// The display name of an entry's user.
using LeaderboardNameSource = std::string (*)(CSteamID user, void* context);

// The whole text, every entry complete, whatever the length of the names.
std::string Leaderboard_EntriesText(const LeaderboardDownload& block, LeaderboardNameSource names, void* context);
// A name as a JSON string's contents: a backslash before each double quote and backslash, and
// control characters as \u00XX escapes; other bytes unchanged.
std::string Leaderboard_EscapeText(const std::string& text);
