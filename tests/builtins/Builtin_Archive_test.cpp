// load_csv and zip_unzip over the save area and the game folder.
#include "builtins/Builtin_Platform_Fixture.h"

#include "ds/DS_Grid_TestSupport.h"
#include "platform/File_Archive.h"

#include <zip.h>

namespace {

using ArchiveBuiltins = PlatformBuiltins;

struct Entry {
    std::string name;
    std::string bytes; // ignored for folders (names ending in "/")
};

// Writes a zip archive with libzip.
void MakeZip(const std::string& path, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const Entry& entry : entries) {
        if (!entry.name.empty() && entry.name.back() == '/') {
            ASSERT_GE(zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(ArchiveBuiltins, AShippedArchiveIsUnpackedIntoTheSaveArea) {
    MakeZip(Game("pack.zip"), {{"maps/", ""},
                               {"maps/one.txt", "first map"},
                               {"top.bin", std::string("\0\x01\x02", 3)},
                               {"empty.txt", ""},
                               {"../evil.txt", "escape"}});
    EXPECT_EQ(Number("zip_unzip", {Str("pack.zip"), Str("unpacked")}), 5) << "every entry counts";
    EXPECT_EQ(Get(Save("unpacked/maps/one.txt")), "first map");
    EXPECT_EQ(Get(Save("unpacked/top.bin")), std::string("\0\x01\x02", 3));
    EXPECT_FALSE(Exists(Save("unpacked/empty.txt"))) << "entries of size 0 write nothing";
    EXPECT_FALSE(Exists(Save("evil.txt")));
    EXPECT_FALSE(Exists(root + "/save/../evil.txt"));
    EXPECT_NE(DebugText().find("UNZIP: Failed to write compressed file entry :o\n"), std::string::npos);
    EXPECT_FALSE(Exists(Game("unpacked"))) << "the game folder is never written";
}

TEST_F(ArchiveBuiltins, AnArchiveThatDoesNotOpenGivesZero) {
    EXPECT_EQ(Number("zip_unzip", {Str("missing.zip"), Str("out")}), 0);
    EXPECT_NE(DebugText().find("Unable to open " + Save("missing.zip") + " for decompression\n"), std::string::npos);
    Put(Save("junk.zip"), "not a zip archive");
    EXPECT_EQ(Number("zip_unzip", {Str("junk.zip"), Str("out")}), 0);
    std::vector<std::string> written;
    MakeZip(Save("a.zip"), {{"x.txt", "x"}});
    EXPECT_EQ(Command_Unzip(Save("a.zip").c_str(), Save("dest").c_str(), &written), 1);
    EXPECT_EQ(written, std::vector<std::string>{Save("dest") + "/x.txt"});
}

TEST_F(ArchiveBuiltins, CsvFilesLoadIntoANewGrid) {
    Put(Game("table.csv"), "a,\"b,c\"\r\n1,2\r\n");
    const double id = Number("load_csv", {Str("table.csv")});
    ASSERT_GE(id, 0);
    const CDS_Grid* grid = DS_GridTable().Get(static_cast<int32_t>(id));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(DescribeGrid(*grid), "\"a\" \"b,c\" | \"1\" \"2\"");
    DS_GridTable().Destroy(static_cast<int32_t>(id));
    EXPECT_EQ(Number("load_csv", {Str("missing.csv")}), -1);
    EXPECT_TRUE(NoReports());
    EXPECT_EQ(Number("load_csv", {Num(5)}), -1);
    EXPECT_TRUE(ReportedOnly("load_csv - parameter should be a filename"));
}

} // namespace
