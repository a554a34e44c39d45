// The CSV loader: where the file is read from, how lines and fields become rows and cells.
#include "core/Memory_Manager.h"
#include "ds/DS_Grid.h"
#include "ds/DS_Grid_TestSupport.h"
#include "ds/Ds_Hooks.h"
#include "ds/Stream_FileAccess.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {
// The two maps stand for the save area and the game folder. They live at file scope because the
// functions in kCsvFakeFiles capture nothing.
std::map<std::string, std::string> g_csvSaveFiles;
std::map<std::string, std::string> g_csvBundleFiles;

// The block comes from MEM_ALLOC and passes to the caller. No terminator is added, so a reader has
// to stop at *size.
void* CsvCopyToBlock(const std::string& bytes, int* size) {
    *size = static_cast<int>(bytes.size());
    // An empty file still yields a block, with size 0, so it differs from a file that could not be
    // read.
    void* block = MEM_ALLOC(bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The entries come in pairs, existence and then content, first for the save area and then for the
// game folder. The last one returns false, so nothing can be stored.
const DsFileAccess kCsvFakeFiles = {
    [](const char* name) { return g_csvSaveFiles.count(name) > 0; },
    [](const char* name, int* size) { return CsvCopyToBlock(g_csvSaveFiles[name], size); },
    [](const char* name) { return g_csvBundleFiles.count(name) > 0; },
    [](const char* name, int* size) { return CsvCopyToBlock(g_csvBundleFiles[name], size); },
    [](const char*, const void*, int) { return false; },
};

class GridCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_csvSaveFiles.clear();
        g_csvBundleFiles.clear();
        // The current hooks are copied and only the file access is exchanged, so the other hooks
        // stay as they were.
        DsHooks ds = Ds_Hooks();
        ds.files = &kCsvFakeFiles;
        Ds_SetHooks(ds);
    }
    void TearDown() override {
        DsHooks ds = Ds_Hooks();
        ds.files = nullptr;
        Ds_SetHooks(ds);
        DS_GridTable().Reset();
    }
    // The loaded grid as text, or "<-1>" when the loader refused the file.
    static std::string Load(const char* name) {
        // The loaded grid stays in the table; a test that loads repeatedly has to reset the table
        // itself if it wants the same id again.
        const int32_t id = Support_LoadCSV(name);
        if (id < 0) return "<" + std::to_string(id) + ">";
        const CDS_Grid* grid = DS_GridTable().Get(id);
        if (grid == nullptr) return "<no grid>";
        return std::to_string(grid->Width()) + "x" + std::to_string(grid->Height()) + ": " + DescribeGrid(*grid);
    }
    ConsoleCapture console_;
};
} // namespace

TEST_F(GridCsvTest, LinesAndFieldsBecomeRowsAndCells) {
    struct Case {
        const char* name;
        const char* text;
        const char* expect;
    };
    // Rows are counted by line breaks and columns by the first line: "a,b" fixes two, so "e" and
    // "f" are dropped and the row "g" is filled up with the number 0. An empty field that is
    // present gives an empty string instead.
    const Case cases[] = {
        {"quoted fields", "a,\"b,c\",\"d\"\"e\"\n", "3x1: \"a\" \"b,c\" \"d\"e\""},
        {"last line without break is dropped", "a,b\nc,d", "2x1: \"a\" \"b\""},
        {"first line fixes the columns", "a,b\nc,d,e,f\ng\n", "2x3: \"a\" \"b\" | \"c\" \"d\" | \"g\" 0"},
        {"numbers stay strings", "1,2.5\r\n", "2x1: \"1\" \"2.5\""},
        {"CR, LF and CR LF each end a line", "a\rb\nc\r\nd\n", "1x4: \"a\" | \"b\" | \"c\" | \"d\""},
        {"empty line reads as one empty field", "a,b\n\nc,d\n", "2x3: \"a\" \"b\" | \"\" 0 | \"c\" \"d\""},
        {"text starting with a break", "\na,b\n", "1x2: \"\" | \"a\""},
        {"empty fields", ",,\n", "3x1: \"\" \"\" \"\""},
    };
    for (const Case& c : cases) {
        g_csvSaveFiles["data.csv"] = c.text;
        EXPECT_EQ(Load("data.csv"), c.expect) << c.name;
        DS_GridTable().Reset();
    }
}

TEST_F(GridCsvTest, RefusedFilesGiveMinusOneAndNoGrid) {
    g_csvSaveFiles["empty.csv"] = "";
    // Without a line break there is no complete line, so the file has no rows and is refused.
    g_csvSaveFiles["oneline.csv"] = "a,b,c";
    EXPECT_EQ(Load("missing.csv"), "<-1>");
    EXPECT_EQ(Load("empty.csv"), "<-1>");
    EXPECT_EQ(Load("oneline.csv"), "<-1>");
    // A null name has to be refused before the lookup, since the fake functions turn the name into
    // a std::string.
    EXPECT_EQ(Support_LoadCSV(nullptr), -1);
    EXPECT_EQ(DS_GridTable().Used(), 0);
}

TEST_F(GridCsvTest, SaveAreaComesBeforeTheGameFolder) {
    g_csvBundleFiles["table.csv"] = "bundle\n";
    EXPECT_EQ(Load("table.csv"), "1x1: \"bundle\"");
    // The same name now exists in both places, and the saved copy wins over the one loaded before.
    g_csvSaveFiles["table.csv"] = "saved\n";
    EXPECT_EQ(Load("table.csv"), "1x1: \"saved\"");
}

TEST_F(GridCsvTest, TextStopsAtTheFileLengthAndAtANulByte) {
    // The length 8 is given because the constructor would otherwise stop at the nul byte. The
    // loader stops there too, which leaves "c" without a line break, so that line is dropped.
    g_csvSaveFiles["nul.csv"] = std::string("a,b\nc\0d\n", 8);
    EXPECT_EQ(Load("nul.csv"), "2x1: \"a\" \"b\"");
}

TEST_F(GridCsvTest, GridsTakeTheLowestFreeIds) {
    g_csvSaveFiles["x.csv"] = "x\n";
    EXPECT_EQ(DS_GridCreate(1, 1), 0);
    EXPECT_EQ(Support_LoadCSV("x.csv"), 1);
    DS_GridTable().Destroy(0);
    EXPECT_EQ(Support_LoadCSV("x.csv"), 0);
}

TEST_F(GridCsvTest, AGridTooLargeForMemoryGivesMinusOneAndFreesItsId) {
    // 70000 columns by 70001 lines: far beyond what the memory manager hands out.
    g_csvSaveFiles["wide.csv"] = std::string(69999, ',') + std::string(70001, '\n');
    EXPECT_EQ(Load("wide.csv"), "<-1>");
    EXPECT_EQ(DS_GridTable().Get(0), nullptr);
    // Getting id 0 here shows that the failed load left no slot occupied.
    EXPECT_EQ(DS_GridCreate(1, 1), 0);
}
