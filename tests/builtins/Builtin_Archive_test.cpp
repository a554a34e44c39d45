// load_csv and zip_unzip over the save area and the game folder.
#include "builtins/Builtin_Platform_Fixture.h"

#include "ds/DS_Grid_TestSupport.h"
#include "platform/File_Archive.h"
#include "support/Allocation_Count.h"

#include <zip.h>

#include <fstream>
#include <iterator>
#include <tuple>

namespace {

using ArchiveBuiltins = PlatformBuiltins;

// One archive member. A name ending in '/' is added as a folder.
struct Entry {
    std::string name;
    std::string bytes; // ignored for folders (names ending in "/")
};

// Writes a zip archive with libzip.
void MakeZip(const std::string& path, const std::vector<Entry>& entries) {
    int error = 0;
    // ZIP_TRUNCATE replaces any archive already at path.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const Entry& entry : entries) {
        if (!entry.name.empty() && entry.name.back() == '/') {
            ASSERT_GE(zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // With 0 as freep the bytes stay owned by entries, and libzip reads them only at
        // zip_close, so entries must outlive the close.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // Nothing reaches the disk until zip_close succeeds.
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(ArchiveBuiltins, AShippedArchiveIsUnpackedIntoTheSaveArea) {
    MakeZip(Game("pack.zip"), {{"maps/", ""},
                               {"maps/one.txt", "first map"},
                               {"top.bin", std::string("\0\x01\x02", 3)},
                               {"empty.txt", ""},
                               {"../evil.txt", "escape"}});
    // All five entries count, including the folder, the empty file and the entry whose name leaves
    // the target.
    EXPECT_EQ(Number("zip_unzip", {Str("pack.zip"), Str("unpacked")}), 5) << "every entry counts";
    EXPECT_EQ(Get(Save("unpacked/maps/one.txt")), "first map");
    EXPECT_EQ(Get(Save("unpacked/top.bin")), std::string("\0\x01\x02", 3));
    // The file of size 0 is not written. "../evil.txt" lands neither in the save area nor above
    // it, and its failure is logged.
    EXPECT_FALSE(Exists(Save("unpacked/empty.txt"))) << "entries of size 0 write nothing";
    EXPECT_FALSE(Exists(Save("evil.txt")));
    EXPECT_FALSE(Exists(root + "/save/../evil.txt"));
    EXPECT_NE(DebugText().find("UNZIP: Failed to write compressed file entry :o\n"), std::string::npos);
    EXPECT_FALSE(Exists(Game("unpacked"))) << "the game folder is never written";
}

// Sets the size an archive's headers (local and central) give its entry `name`.
void ClaimSize(const std::string& path, const std::string& name, uint32_t size) {
    // Reads the whole archive into memory so that its header fields can be patched in place.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Writes value little-endian into the four bytes starting at at, the byte order of zip header
    // fields.
    const auto put = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    // The name follows a local header after 30 bytes and a central one after 46.
    for (const auto& [signature, sizeAt, nameAt] :
         {std::tuple{std::string("PK\3\4"), 22, 30}, std::tuple{std::string("PK\1\2"), 24, 46}}) {
        for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1))
            if (bytes.compare(at + static_cast<size_t>(nameAt), name.size(), name) == 0)
                put(at + static_cast<size_t>(sizeAt), size);
    }
    // Writes the patched bytes back over the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An entry is read and written a piece at a time: whatever size its headers claim, no block
// of that size is asked for, and an entry larger than a piece is still written whole.
TEST_F(ArchiveBuiltins, EntriesAreUnpackedInPiecesWhateverSizeTheyClaim) {
    if (!ScopedAllocationCount::Available()) GTEST_SKIP() << "allocations are counted in sanitizer builds";
    // 3 MiB plus 17 bytes is not a whole number of pieces. The cycling byte values mean that a
    // misplaced piece changes the content.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
    MakeZip(Game("claims.zip"), {{"liar.bin", "hello"}, {"large.bin", large}, {"small.txt", "small"}});
    // liar.bin holds 5 bytes, but after this its headers claim 0x7FFFFF00.
    ClaimSize(Game("claims.zip"), "liar.bin", 0x7FFFFF00u);
    size_t largest = 0;
    {
        const ScopedAllocationCount blocks;
        EXPECT_EQ(Number("zip_unzip", {Str("claims.zip"), Str("out")}), 3);
        largest = blocks.Largest();
    }
    // No single allocation during unpacking reaches 1 MiB, despite the claimed size and the 3 MiB
    // entry.
    EXPECT_LT(largest, size_t{1024 * 1024});
    EXPECT_EQ(Get(Save("out/liar.bin")), "hello") << "what the entry holds, not what it claims";
    EXPECT_TRUE(Get(Save("out/large.bin")) == large) << "an entry larger than a piece";
    EXPECT_EQ(Get(Save("out/small.txt")), "small");
}

// The missing name is looked up in the save area, as the message shows. A file that is not a zip
// also gives 0. Called directly, Command_Unzip returns the count and lists each written path.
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

// A quoted field keeps its comma, and CRLF ends a row. A missing file gives -1 without a report,
// while a number in place of a filename gives -1 and one report.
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
