/*
 * Keeps ten rows of name and score in memory and converts them to and from the byte block of the
 * save file. HighScore_Load reads the file and passes it to HighScore_Decode; HighScore_Save goes
 * the other way through HighScore_Encode, but only when s_changed is set. HighScore_Add sets that
 * flag, and both load and save clear it. Rows that a load cannot read stay as they are, so
 * HighScore_Init has to run first if they are to show the nobody caption.
 */
#include "platform/HighScore_Table.h"

#include "core/Memory_Manager.h"
#include "platform/File_Replace.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"

#include <algorithm>

namespace {

constexpr uint32_t kLongestName = 256;
constexpr uint8_t kPadding = 0xF0;

// No name and an empty name differ in memory: HighScore_Name gives null for the first and "" for
// the second. In the file both have length 0, so an empty name comes back as none.
struct Row {
    std::optional<std::string> name;
    int32_t score = 0;
};

Row s_rows[HIGHSCORE_ROWS];
bool s_changed = false;

// Lowest byte first, so the tag 0x43534948 comes out as 48 49 53 43, which reads "HISC".
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A cursor that never passes its end.
struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;

    bool U32(uint32_t* value) {
        // Subtracting cannot wrap while at <= size, whereas at + 4 could.
        if (size - at < 4) return false;
        *value = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                 static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
    bool Skip(size_t count) {
        if (size - at < count) return false;
        at += count;
        return true;
    }
};

size_t PaddingOf(size_t length) {
    // Length 5 gives 4 - 1 = 3; length 8 gives 4, which the outer remainder turns into 0.
    return (4 - length % 4) % 4;
}

} // namespace

HighScoreCaptions& HighScore_Captions() {
    static HighScoreCaptions captions;
    return captions;
}

void HighScore_FreeStrings() {
    HighScore_Captions() = HighScoreCaptions{};
}

void HighScore_Init() {
    const std::optional<std::string>& nobody = HighScore_Captions().nobody;
    for (Row& row : s_rows) {
        row.name = nobody.value_or("");
        row.score = 0;
    }
}

void HighScore_Clear() {
    HighScore_Init();
}

std::vector<uint8_t> HighScore_Encode() {
    std::vector<uint8_t> out;
    PutU32(out, HIGHSCORE_TAG);
    // Placeholder for the length, filled in at bytes 4 to 7 once the rows are written. Ten rows
    // named "<nobody>" take 8 + 10 * 16 = 168 bytes.
    PutU32(out, 0);
    for (const Row& row : s_rows) {
        if (!row.name.has_value()) {
            PutU32(out, 0);
            PutU32(out, 0);
            continue;
        }
        const std::string& name = *row.name;
        PutU32(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), PaddingOf(name.size()), kPadding);
        PutU32(out, static_cast<uint32_t>(row.score));
    }
    const uint32_t length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

bool HighScore_Decode(const uint8_t* bytes, size_t size) {
    Reader header{bytes, size};
    uint32_t tag = 0;
    uint32_t length = 0;
    if (bytes == nullptr || !header.U32(&tag) || !header.U32(&length) || tag != HIGHSCORE_TAG || length > size) {
        return false;
    }
    // The rows end where the stored length says the file ends.
    Reader reader{bytes, std::max<size_t>(length, 8), 8};
    for (Row& row : s_rows) {
        uint32_t nameLength = 0;
        if (!reader.U32(&nameLength) || nameLength > kLongestName) break;
        const size_t nameAt = reader.at;
        uint32_t score = 0;
        // The row is assigned only after its name, padding and score were all found, so a cut-off
        // row keeps its old contents whole.
        if (!reader.Skip(nameLength + PaddingOf(nameLength)) || !reader.U32(&score)) break;
        if (nameLength == 0)
            row.name.reset();
        else
            row.name = std::string(reinterpret_cast<const char*>(bytes + nameAt), nameLength);
        row.score = static_cast<int32_t>(score);
    }
    return true;
}

void HighScore_Load() {
    const std::string path = LoadSave_SavePath(HIGHSCORE_FILE);
    int size = 0;
    void* block = path.empty() ? nullptr : LoadSave_ReadFile(path.c_str(), &size);
    if (block != nullptr) {
        HighScore_Decode(static_cast<const uint8_t*>(block), static_cast<size_t>(size));
        MEM_FREE(block);
    }
    s_changed = false;
}

void HighScore_Save() {
    if (!s_changed) return;
    const std::string path = LoadSave_SavePath(HIGHSCORE_FILE);
    if (!path.empty() && File_CreateParentFolders(path.c_str())) {
        const std::vector<uint8_t> bytes = HighScore_Encode();
        File_WriteReplacing(path.c_str(), bytes.data(), bytes.size());
    }
    s_changed = false;
}

void HighScore_Add(const char* name, int32_t score) {
    int place = 0;
    while (place < HIGHSCORE_ROWS && s_rows[place].score >= score) ++place;
    if (place == HIGHSCORE_ROWS) return;
    // Works from the bottom up so that a row is moved on before it is overwritten; the last row
    // drops out. With scores 90, 70, 70, 50, adding 70 gives place 3, and the 50 moves to index 4.
    for (int row = HIGHSCORE_ROWS - 1; row > place; --row) s_rows[row] = std::move(s_rows[row - 1]);
    s_rows[place].name = name != nullptr ? std::optional<std::string>(name) : std::nullopt;
    s_rows[place].score = score;
    s_changed = true;
}

const char* HighScore_Name(int n) {
    if (n < 1 || n > HIGHSCORE_ROWS || !s_rows[n - 1].name.has_value()) return nullptr;
    // The pointer belongs to the row and is good only until that row changes.
    return s_rows[n - 1].name->c_str();
}

int32_t HighScore_Value(int n) {
    return n >= 1 && n <= HIGHSCORE_ROWS ? s_rows[n - 1].score : 0;
}

void HighScore_SetName(int n, const char* text, int32_t score) {
    if (n < 1 || n > HIGHSCORE_ROWS) return;
    s_rows[n - 1].name = text != nullptr ? text : "";
    s_rows[n - 1].score = score;
}

void HighScore_Show(int32_t) {}

bool HighScore_Changed() {
    return s_changed;
}
