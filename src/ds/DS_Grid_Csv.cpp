// The CSV loader: a file from the save area or the game folder becomes a new grid of strings.
//
// The grid has one row per line break and as many columns as the first line has fields, so
// a last line without a line break is not loaded, fields beyond the first line's count are
// dropped and cells of missing fields keep the number 0. An empty line (one that starts with
// its line break) reads like a line holding one empty field.
#include "ds/DS_Grid.h"

#include "core/Memory_Manager.h"
#include "core/Support_Text.h"
#include "ds/Stream_FileAccess.h"

#include <cstring>

namespace {
struct RowTarget {
    CDS_Grid* grid;
    int32_t row;
};

void StoreField(void* context, int column, const char* text) {
    auto* target = static_cast<RowTarget*>(context);
    if (column >= target->grid->Width()) return;
    RValue_SetString(target->grid->Cell(column, target->row), text);
}

// The file's bytes as a NUL-terminated memory-manager text, or null when there is no file.
char* ReadFileText(const char* fileName) {
    int size = 0;
    void* bytes = DsFiles_ReadSaveOrBundle(fileName, &size);
    if (bytes == nullptr) return nullptr;
    auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(size > 0 ? size : 0) + 1));
    if (text != nullptr) {
        if (size > 0) std::memcpy(text, bytes, static_cast<size_t>(size));
        text[size > 0 ? size : 0] = 0;
    }
    MEM_FREE(bytes);
    return text;
}
} // namespace

int32_t Support_LoadCSV(const char* fileName) {
    if (fileName == nullptr) return -1;
    char* text = ReadFileText(fileName);
    if (text == nullptr) return -1;
    const int rows = Text_CountLines(text);
    char** lines = Text_CutLines(text, rows);
    if (lines == nullptr) {
        MEM_FREE(text);
        return -1;
    }
    const int columns = CSV_CountColumns(lines[0]);
    const int32_t id = DS_GridCreate(columns, rows);
    CDS_Grid* grid = DS_GridTable().Get(id);
    bool filled = grid != nullptr && grid->Width() == columns && grid->Height() == rows;
    if (filled) {
        for (int32_t y = 0; y < rows; ++y) {
            RowTarget target{grid, y};
            CSV_SplitLine(lines[y] != nullptr ? lines[y] : "", &StoreField, &target);
        }
    }
    MEM_FREE(lines);
    MEM_FREE(text);
    if (!filled) {
        DS_GridTable().Destroy(id);
        return -1;
    }
    return id;
}
