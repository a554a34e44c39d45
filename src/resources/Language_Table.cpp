// The language table (see Language_Table.h).
#include "resources/Language_Table.h"

#include "gamefile/Chunk_Input.h"

#include <vector>

namespace {

// The texts run parallel to the table's entries: texts[i] is this language's text for entries[i].
struct LanguageRecord {
    const char* name = nullptr;
    const char* region = nullptr;
    std::vector<const char*> texts;
};

struct LanguageTable {
    std::vector<const char*> entries;
    std::vector<LanguageRecord> languages;
    int32_t current = -1;
};

LanguageTable g_table;

// Clears the table before reporting, so a load that stops halfway leaves no partly filled
// languages behind.
bool Fail(std::string* error, const std::string& detail) {
    Language_Reset();
    if (error != nullptr) *error = detail;
    return false;
}

// Returns by value, and T{} is null for the pointer lists read through it, so a bad index and a
// missing text look the same to callers.
template <typename T>
T At(const std::vector<T>& items, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : T{};
}

} // namespace

void Language_Reset() {
    g_table = LanguageTable();
}

bool Language_Load(const ChunkInput& input, std::string* error) {
    Language_Reset();
    GameImage chunk;
    if (!Chunk_Body(input, &chunk, error)) return false;
    const size_t chunk_size = input.chunk.length;
    const uint64_t base = input.chunk.offset;
    int32_t languages = 0, entries = 0;
    if (!chunk.I32(base + 4, &languages) || !chunk.I32(base + 8, &entries)) {
        return Fail(error, "too short for its counts");
    }
    // Succeeds with the table still empty and current at -1.
    if (languages <= 0 || entries <= 0) return true;
    // Header, entry names, then each language's two names and its texts, at 4 bytes an offset: 2
    // languages of 3 entries need 12 + 12 + 2 * (8 + 12) = 64 bytes. This must pass before the
    // counts size any vector.
    const uint64_t needed = 12 + 4ull * entries + static_cast<uint64_t>(languages) * (8 + 4ull * entries);
    if (needed > chunk_size) {
        return Fail(error, std::to_string(languages) + " languages of " + std::to_string(entries) +
                               " entries do not fit in " + std::to_string(chunk_size) + " bytes");
    }
    uint64_t at = base + 12;
    // Reads one offset at the shared cursor and moves on by 4, so the calls below must follow the
    // order of the file exactly.
    auto next = [&](const char** text) {
        uint32_t offset = 0;
        *text = nullptr;
        const bool ok = chunk.U32(at, &offset) && chunk.Text(offset, text);
        at += 4;
        return ok;
    };
    g_table.entries.resize(static_cast<size_t>(entries));
    for (const char*& name : g_table.entries)
        if (!next(&name)) return Fail(error, "an entry name lies outside the image");
    g_table.languages.resize(static_cast<size_t>(languages));
    for (size_t l = 0; l < g_table.languages.size(); ++l) {
        LanguageRecord& language = g_table.languages[l];
        language.texts.resize(static_cast<size_t>(entries));
        // The || keeps name before region, matching their order in the chunk.
        if (!next(&language.name) || !next(&language.region)) {
            return Fail(error, "language " + std::to_string(l) + " has a name outside the image");
        }
        for (const char*& text : language.texts)
            if (!next(&text)) return Fail(error, "language " + std::to_string(l) + " has a text outside the image");
    }
    // Set only after every text has been resolved; a failed load leaves -1.
    g_table.current = 0;
    return true;
}

int32_t Language_Count() {
    return static_cast<int32_t>(g_table.languages.size());
}
int32_t Language_EntryCount() {
    return static_cast<int32_t>(g_table.entries.size());
}
int32_t Language_Current() {
    return g_table.current;
}
const char* Language_EntryName(int32_t entry) {
    return At(g_table.entries, entry);
}

const char* Language_Name(int32_t language) {
    // The range is tested here because At would return a copy of the whole record, texts included.
    return language >= 0 && language < Language_Count() ? g_table.languages[static_cast<size_t>(language)].name
                                                        : nullptr;
}

const char* Language_Region(int32_t language) {
    return language >= 0 && language < Language_Count() ? g_table.languages[static_cast<size_t>(language)].region
                                                        : nullptr;
}

const char* Language_Text(int32_t language, int32_t entry) {
    // The language must be checked before its record is indexed; At then covers a bad entry.
    if (language < 0 || language >= Language_Count()) return nullptr;
    return At(g_table.languages[static_cast<size_t>(language)].texts, entry);
}
