// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_achievement_cache && mkdir -p
// build/fuzz/corpus_achievements && build/fuzz/fuzz/fuzz_achievement_cache -max_total_time=120
// build/fuzz/corpus_achievements
//
// Feeds arbitrary bytes to the achievement cache's reader as the cache file of a scratch save
// area: the cache never holds more than 2049 entries, every entry has a whole record in the file,
// and the file the cache writes back reads again into the same entries.
#include "platform/Achievement_Cache.h"
#include "platform/File_SaveArea.h"
#include "support/Scratch_Folder.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& ScratchPath() {
    static const ScratchFolder folder("fuzz_achievements_");
    return folder.Path();
}

std::vector<AchievementCacheEntry> Entries() {
    return {AchievementCache_Entries().begin(), AchievementCache_Entries().end()};
}

bool Same(const std::vector<AchievementCacheEntry>& a, const std::vector<AchievementCacheEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].value != b[i].value) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadSave_SetFolders(ScratchPath().c_str(), nullptr, nullptr);
    const std::string path = ScratchPath() + "/" + AchievementCache_FileName();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    AchievementCache_Reset();
    AchievementCache_Load();
    const std::vector<AchievementCacheEntry> first = Entries();
    if (first.size() > static_cast<size_t>(ACHIEVEMENT_CACHE_LIMIT) + 1) std::abort();
    size_t bytes = 0;
    for (const AchievementCacheEntry& entry : first) bytes += entry.name.size() + 9;
    if (bytes > size) std::abort();

    // What was written back reads again into the same entries.
    AchievementCache_Write();
    AchievementCache_Reset();
    AchievementCache_Load();
    if (!Same(first, Entries())) std::abort();
    AchievementCache_Reset();
    return 0;
}
