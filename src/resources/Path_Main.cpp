// The path table: parallel slots of paths and names, each owned by the table.
#include "resources/Path_Main.h"

#include "core/Error_Runtime.h"
#include "gamefile/Chunk_Input.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct PathTable {
    std::vector<std::unique_ptr<CPath>> paths;
    std::vector<std::optional<std::string>> names; // empty for a slot without a name
};

PathTable& Table() {
    static PathTable table;
    return table;
}

bool InRange(int32_t id) {
    return id >= 0 && static_cast<size_t>(id) < Table().paths.size();
}

constexpr size_t kRecordHeaderSize = 20;
constexpr size_t kPointSize = 12;

std::string PathMainChunkError(uint32_t index, const std::string& what) {
    return "path " + std::to_string(index) + ": " + what;
}

// Reads one record of the chunk into `path`; on failure says what is wrong with it.
bool ReadRecord(const ByteReader& chunk, uint32_t record_offset, CPath* path, std::optional<std::string>* name,
                std::string* what) {
    uint32_t words[5];
    for (size_t i = 0; i < 5; ++i) {
        if (!chunk.U32(record_offset + 4ull * i, &words[i])) {
            *what = "record runs past the end of the chunk";
            return false;
        }
    }
    const auto [name_offset, kind, closed, precision, count] = words;
    const uint64_t points_offset = record_offset + kRecordHeaderSize;
    const uint8_t* points = nullptr;
    if (!chunk.Block(points_offset, uint64_t(count) * kPointSize, &points)) {
        *what = "point count " + std::to_string(count) + " runs past the end of the chunk";
        return false;
    }
    const char* text = nullptr;
    if (!chunk.Text(name_offset, &text)) {
        *what = "name offset " + std::to_string(name_offset) + " does not hold a text inside the game file";
        return false;
    }
    if (text != nullptr) *name = std::string(text);
    if (!path->LoadFromChunk(kind, closed, precision, std::span<const uint8_t>(points, count * kPointSize), count)) {
        *what = "points do not fit the record";
        return false;
    }
    return true;
}

// Appends an empty slot named "__newpath<id>"; returns its id.
int32_t AppendNamedSlot(std::unique_ptr<CPath> path) {
    PathTable& table = Table();
    const int32_t id = static_cast<int32_t>(table.paths.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newpath%d", id);
    table.paths.push_back(std::move(path));
    table.names.emplace_back(name);
    return id;
}

} // namespace

void Path_Reset() {
    PathTable& table = Table();
    table.paths.clear();
    table.names.clear();
}

void Path_Init() {
    Path_Free();
}

void Path_Free() {
    PathTable& table = Table();
    table.paths.clear();
    table.paths.shrink_to_fit();
    table.names.clear();
    table.names.shrink_to_fit();
}

bool Path_Load(const ChunkInput& input, std::string* error) {
    std::string ignored;
    if (error == nullptr) error = &ignored;
    Path_Free();
    GameImage chunk;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &chunk, error) || !chunk.List(&records, error)) return false;
    const auto count = static_cast<uint32_t>(records.size());

    // Built aside; the table takes the paths only once every record has been read.
    PathTable loaded;
    loaded.paths.resize(count);
    loaded.names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record_offset = records[i];
        if (record_offset == 0) continue;
        auto path = std::make_unique<CPath>();
        std::string what;
        if (!ReadRecord(chunk, record_offset, path.get(), &loaded.names[i], &what)) {
            *error = PathMainChunkError(i, what);
            return false;
        }
        loaded.paths[i] = std::move(path);
    }
    Table() = std::move(loaded);
    return true;
}

int32_t Path_Count() {
    return static_cast<int32_t>(Table().paths.size());
}

bool Path_Exists(int32_t id) {
    return InRange(id) && Table().paths[static_cast<size_t>(id)] != nullptr;
}

CPath* Path_Data(int32_t id) {
    return InRange(id) ? Table().paths[static_cast<size_t>(id)].get() : nullptr;
}

const char* Path_GetName(int32_t id) {
    if (!Path_Exists(id)) return "<undefined>";
    const std::optional<std::string>& name = Table().names[static_cast<size_t>(id)];
    return name.has_value() ? name->c_str() : "";
}

int32_t Path_Find(const char* name) {
    if (name == nullptr) return -1;
    const PathTable& table = Table();
    for (size_t i = 0; i < table.paths.size(); ++i) {
        if (table.paths[i] == nullptr || !table.names[i].has_value()) continue;
        if (*table.names[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Path_Add() {
    return AppendNamedSlot(std::make_unique<CPath>());
}

int32_t Path_Duplicate(int32_t id) {
    const CPath* source = Path_Data(id);
    if (source == nullptr) return -1;
    auto copy = std::make_unique<CPath>();
    copy->Assign(*source);
    return AppendNamedSlot(std::move(copy));
}

bool Path_Assign(int32_t target, int32_t source) {
    if (!Path_Exists(source) || !InRange(target)) return false;
    if (target == source) {
        Error_Runtime("ERROR: Can not assign a path to itself!");
        return false;
    }
    PathTable& table = Table();
    std::unique_ptr<CPath>& slot = table.paths[static_cast<size_t>(target)];
    if (slot == nullptr) slot = std::make_unique<CPath>();
    slot->Assign(*table.paths[static_cast<size_t>(source)]);
    return true;
}

bool Path_Delete(int32_t id) {
    if (!Path_Exists(id)) return false;
    PathTable& table = Table();
    table.paths[static_cast<size_t>(id)].reset();
    table.names[static_cast<size_t>(id)].reset();
    return true;
}
