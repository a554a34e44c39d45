// The path table: an AssetTable of paths and their names.
#include "resources/Path_Main.h"

#include "core/Asset_Table.h"
#include "core/Error_Runtime.h"
#include "gamefile/Chunk_Input.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

// A name shared by several paths answers the first of them.
using PathTable = AssetTable<CPath>;
constexpr AssetNameOrder kPathNames = AssetNameOrder::First;

PathTable& Table() {
    static PathTable table(kPathNames);
    return table;
}

constexpr size_t kRecordHeaderSize = 20;
constexpr size_t kPointSize = 12;

uint32_t PathReadU32(std::span<const uint8_t> file, size_t offset) {
    const uint8_t* p = file.data() + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

std::string PathMainChunkError(int64_t index, const std::string& what) {
    if (index < 0) return what;
    return "path " + std::to_string(index) + ": " + what;
}

// The zero-terminated text at `offset` when it ends inside the image.
std::optional<std::string> TextAt(std::span<const uint8_t> file, uint32_t offset) {
    if (offset >= file.size()) return std::nullopt;
    const void* end = std::memchr(file.data() + offset, 0, file.size() - offset);
    if (end == nullptr) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(file.data() + offset),
                       static_cast<const uint8_t*>(end) - (file.data() + offset));
}

// Reads one record into `path`; on failure says what is wrong with it.
bool ReadRecord(const ChunkInput& input, uint32_t record_offset, CPath* path, std::optional<std::string>* name,
                std::string* what) {
    const std::span<const uint8_t> file = input.image.Bytes();
    const size_t chunk_end = size_t(input.chunk.offset) + input.chunk.length;
    if (record_offset < input.chunk.offset || record_offset > chunk_end ||
        chunk_end - record_offset < kRecordHeaderSize) {
        *what = "record offset " + std::to_string(record_offset) + " lies outside the chunk";
        return false;
    }
    const uint32_t name_offset = PathReadU32(file, record_offset);
    const uint32_t kind = PathReadU32(file, record_offset + 4);
    const uint32_t closed = PathReadU32(file, record_offset + 8);
    const uint32_t precision = PathReadU32(file, record_offset + 12);
    const uint32_t count = PathReadU32(file, record_offset + 16);
    const size_t points_offset = record_offset + kRecordHeaderSize;
    if (count > (chunk_end - points_offset) / kPointSize) {
        *what = "point count " + std::to_string(count) + " runs past the end of the chunk";
        return false;
    }
    if (name_offset != 0) {
        *name = TextAt(file, name_offset);
        if (!name->has_value()) {
            *what = "name offset " + std::to_string(name_offset) + " does not hold a text inside the game file";
            return false;
        }
    }
    const std::span<const uint8_t> points = file.subspan(points_offset, static_cast<size_t>(count) * kPointSize);
    if (!path->LoadFromChunk(kind, closed, precision, points, count)) {
        *what = "points do not fit the record";
        return false;
    }
    return true;
}

// Appends a slot named "__newpath<id>" holding the path; returns its id.
int32_t AppendNamedSlot(std::unique_ptr<CPath> path) {
    return Table().AppendNumbered(std::move(path), "__newpath%d");
}

} // namespace

void Path_Reset() {
    Table().Clear();
}

void Path_Init() {
    Path_Free();
}

void Path_Free() {
    Table().Clear();
}

bool Path_Load(const ChunkInput& input, std::string* error) {
    std::string ignored;
    if (error == nullptr) error = &ignored;
    Path_Free();
    const std::span<const uint8_t> file = input.image.Bytes();
    const size_t chunk_offset = input.chunk.offset;
    const size_t chunk_size = input.chunk.length;
    if (chunk_offset > file.size() || chunk_size > file.size() - chunk_offset) {
        *error = PathMainChunkError(-1, "runs past the end of the game file");
        return false;
    }
    if (chunk_size < 4) {
        *error = PathMainChunkError(-1, "too short for its path count");
        return false;
    }
    const uint32_t count = PathReadU32(file, chunk_offset);
    if (count > (chunk_size - 4) / 4) {
        *error = PathMainChunkError(-1, "path count " + std::to_string(count) + " runs past the end of the chunk");
        return false;
    }

    // Built aside; the table takes the paths only once every record has been read.
    PathTable loaded(kPathNames);
    loaded.Resize(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record_offset = PathReadU32(file, chunk_offset + 4 + static_cast<size_t>(i) * 4);
        if (record_offset == 0) continue;
        auto path = std::make_unique<CPath>();
        std::optional<std::string> name;
        std::string what;
        if (!ReadRecord(input, record_offset, path.get(), &name, &what)) {
            *error = PathMainChunkError(i, what);
            return false;
        }
        loaded.Place(static_cast<int32_t>(i), std::move(path), name.has_value() ? name->c_str() : nullptr);
    }
    Table() = std::move(loaded);
    return true;
}

int32_t Path_Count() {
    return Table().Count();
}

bool Path_Exists(int32_t id) {
    return Table().Exists(id);
}

CPath* Path_Data(int32_t id) {
    return Table().Data(id);
}

const char* Path_GetName(int32_t id) {
    return Table().Name(id);
}

int32_t Path_Find(const char* name) {
    return Table().Find(name);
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
    if (!Path_Exists(source) || !Table().InRange(target)) return false;
    if (target == source) {
        Error_Runtime("ERROR: Can not assign a path to itself!");
        return false;
    }
    if (!Path_Exists(target)) Table().Replace(target, std::make_unique<CPath>());
    Path_Data(target)->Assign(*Path_Data(source));
    return true;
}

bool Path_Delete(int32_t id) {
    return Table().Delete(id);
}
