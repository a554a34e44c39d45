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

// Built on first use, so the table is ready even for a call made while other globals are still
// being constructed.
PathTable& Table() {
    static PathTable table(kPathNames);
    return table;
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
        // The sum is formed in 64 bits, so an offset near the 32-bit limit cannot wrap round to a
        // place inside the chunk.
        if (!chunk.U32(record_offset + 4ull * i, &words[i])) {
            *what = "record runs past the end of the chunk";
            return false;
        }
    }
    const auto [name_offset, kind, closed, precision, count] = words;
    const uint64_t points_offset = record_offset + kRecordHeaderSize;
    const uint8_t* points = nullptr;
    // Widened before multiplying: a count of 400,000,000 needs 4,800,000,000 bytes, more than 32
    // bits can hold.
    if (!chunk.Block(points_offset, uint64_t(count) * kPointSize, &points)) {
        *what = "point count " + std::to_string(count) + " runs past the end of the chunk";
        return false;
    }
    const char* text = nullptr;
    if (!chunk.Text(name_offset, &text)) {
        *what = "name offset " + std::to_string(name_offset) + " does not hold a text inside the game file";
        return false;
    }
    // A null text leaves the name unset, and Path_Load then places the path with a null name.
    if (text != nullptr) *name = std::string(text);
    if (!path->LoadFromChunk(kind, closed, precision, std::span<const uint8_t>(points, count * kPointSize), count)) {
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
    // Lets the code below write a message without testing for null.
    if (error == nullptr) error = &ignored;
    // Done before any check can fail, so each failing return leaves the table empty instead of
    // holding the old paths. Pointers got earlier from Path_Data end here.
    Path_Free();
    GameImage chunk;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &chunk, error) || !chunk.List(&records, error)) return false;
    const auto count = static_cast<uint32_t>(records.size());

    // Built aside; the table takes the paths only once every record has been read.
    PathTable loaded(kPathNames);
    // The slots exist from the start, so a path's id is its position in the list: offsets {100, 0,
    // 260} give a count of 3 with ids 0 and 2 live.
    loaded.Resize(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record_offset = records[i];
        if (record_offset == 0) continue;
        auto path = std::make_unique<CPath>();
        std::optional<std::string> name;
        std::string what;
        if (!ReadRecord(chunk, record_offset, path.get(), &name, &what)) {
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
    // CPath has no copy constructor, so Assign carries over the points and settings and computes
    // the rest anew. The source's name is not taken along.
    copy->Assign(*source);
    return AppendNamedSlot(std::move(copy));
}

bool Path_Assign(int32_t target, int32_t source) {
    // Tested before the equality, so naming an empty slot twice fails without a runtime error;
    // only a live path assigned to itself reports one.
    if (!Path_Exists(source) || !Table().InRange(target)) return false;
    if (target == source) {
        Error_Runtime("ERROR: Can not assign a path to itself!");
        return false;
    }
    // Assign needs an object to write into. A live target keeps its own, so this call replaces its
    // contents and not the path itself.
    if (!Path_Exists(target)) Table().Replace(target, std::make_unique<CPath>());
    Path_Data(target)->Assign(*Path_Data(source));
    return true;
}

bool Path_Delete(int32_t id) {
    return Table().Delete(id);
}
