// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_steam_entries && mkdir -p
// build/fuzz/corpus_steam_entries && build/fuzz/fuzz/fuzz_steam_entries build/fuzz/corpus_steam_entries
// fuzz/corpus/steam_entries -max_total_time=600
//
// Feeds arbitrary bytes to the text form of a leaderboard download (the "entries" of a
// leaderboard_download event). The bytes are read as a download block: the entry count as the
// library gave it (any 32-bit value), then per entry its score, rank, detail count (any value),
// as many details as the bytes hold and a name of up to 255 arbitrary bytes. The text must
// parse as JSON with one object per entry (at most 100), each carrying its name back exactly
// and "data" exactly when the entry has details, the Base64 of their bytes.
#include "core/Support_Base64.h"
#include "ds/DS_Json.h"
#include "steam/Steam_LeaderboardText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SteamEntriesFuzz_Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    int32_t Int() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(value);
    }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool Done() const { return at >= size; }
};

std::string SteamEntriesFuzz_Name(CSteamID user, void* context) {
    const auto* names = static_cast<const std::vector<std::string>*>(context);
    return user < names->size() ? (*names)[user] : std::string();
}

void SteamEntriesFuzz_Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SteamEntriesFuzz_Reader read{data, size};
    auto block = std::make_unique<LeaderboardDownload>();
    std::vector<std::string> names(LEADERBOARD_MAX_ENTRIES);
    // Entry i's user is i: the name source answers names[i].
    for (int32_t i = 0; i < LEADERBOARD_MAX_ENTRIES; ++i) block->entries[i].user = static_cast<CSteamID>(i);
    block->count = read.Int();
    for (int32_t i = 0; i < LEADERBOARD_MAX_ENTRIES && !read.Done(); ++i) {
        LeaderboardEntry_t& entry = block->entries[i];
        entry.score = read.Int();
        entry.globalRank = read.Int();
        block->details[i].count = read.Int();
        const int32_t held = std::clamp(block->details[i].count, 0, STEAM_LEADERBOARD_MAX_DETAILS);
        for (int32_t d = 0; d < held; ++d) block->details[i].values[d] = read.Int();
        const uint8_t length = read.Byte();
        for (uint8_t c = 0; c < length && !read.Done(); ++c)
            names[static_cast<size_t>(i)] += static_cast<char>(read.Byte());
    }

    const std::string text = Leaderboard_EntriesText(*block, SteamEntriesFuzz_Name, &names);
    const JsonTree parsed(json_tokener_parse(text.c_str()));
    SteamEntriesFuzz_Check(json_object_is_type(parsed.get(), json_type_object));
    json_object* entries = nullptr;
    SteamEntriesFuzz_Check(json_object_object_get_ex(parsed.get(), "entries", &entries));
    SteamEntriesFuzz_Check(json_object_is_type(entries, json_type_array));
    const int32_t count = std::clamp(block->count, 0, LEADERBOARD_MAX_ENTRIES);
    SteamEntriesFuzz_Check(json_object_array_length(entries) == static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        json_object* item = json_object_array_get_idx(entries, static_cast<size_t>(i));
        json_object* field = nullptr;
        SteamEntriesFuzz_Check(json_object_object_get_ex(item, "name", &field));
        const std::string& name = names[static_cast<size_t>(i)];
        SteamEntriesFuzz_Check(static_cast<size_t>(json_object_get_string_len(field)) == name.size() &&
                               std::memcmp(json_object_get_string(field), name.data(), name.size()) == 0);
        SteamEntriesFuzz_Check(json_object_object_get_ex(item, "score", &field) &&
                               json_object_get_int(field) == block->entries[i].score);
        SteamEntriesFuzz_Check(json_object_object_get_ex(item, "rank", &field) &&
                               json_object_get_int(field) == block->entries[i].globalRank);
        const int32_t details = std::clamp(block->details[i].count, 0, STEAM_LEADERBOARD_MAX_DETAILS);
        const bool hasData = json_object_object_get_ex(item, "data", &field);
        SteamEntriesFuzz_Check(hasData == (details > 0));
        if (!hasData) continue;
        uint8_t bytes[STEAM_LEADERBOARD_MAX_DETAILS * 4 + 1];
        const int decoded = Base64_Decode(json_object_get_string(field), sizeof bytes, bytes, false);
        SteamEntriesFuzz_Check(decoded == details * 4);
        for (int32_t d = 0; d < details; ++d) {
            const uint32_t word = static_cast<uint32_t>(block->details[i].values[d]);
            for (int b = 0; b < 4; ++b)
                SteamEntriesFuzz_Check(bytes[d * 4 + b] == static_cast<uint8_t>(word >> (8 * b)));
        }
    }
    return 0;
}
