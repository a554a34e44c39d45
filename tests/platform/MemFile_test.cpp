// Files held in memory: open modes, the byte-order mark, seeking, reading numbers and lines,
// writing text with CR LF, and the write-back at close.
#include "platform/File_TestFolders.h"
#include "platform/MemFile.h"

namespace {

using MemFiles = FileFolders;

// Gives the whole buffer, wherever the position stands. Built from iterators, the text keeps zero
// bytes.
std::string Contents(const MemFile* file) {
    return std::string(file->bytes.begin(), file->bytes.end());
}

TEST_F(MemFiles, ARoundTripThroughTheSaveArea) {
    MemFile* out = MemFile_Open(Save("round.bin").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once: four bytes and the five of " tail" make 9.
    const std::string bytes("\x00\x01\xfe\xff tail", 9);
    EXPECT_EQ(MemFile_Write(bytes.data(), 1, 9, out), 9);
    // The result counts bytes and not items as fwrite does: three items of three bytes give 9.
    EXPECT_EQ(MemFile_Write(bytes.data(), 3, 3, out), 9);
    EXPECT_FALSE(Exists(Save("round.bin"))) << "nothing reaches the disk before the close";
    EXPECT_TRUE(MemFile_Close(out));
    EXPECT_EQ(Get(Save("round.bin")), bytes + bytes);

    MemFile* in = MemFile_Open(Save("round.bin").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char back[32] = {};
    EXPECT_EQ(MemFile_Read(back, 1, 32, in), 18) << "a short read gives what is there";
    EXPECT_EQ(std::string(back, 18), bytes + bytes);
    EXPECT_TRUE(MemFile_Eof(in));
    EXPECT_TRUE(MemFile_Close(in));
}

TEST_F(MemFiles, ModesDecideWhatIsLoadedWhereThePositionStandsAndWhatIsWritten) {
    Put(Save("f.txt"), "abc");
    struct Case {
        const char* mode;
        bool opens;
        int32_t position;
        std::string loaded;
        std::string afterWritingXY; // "" when the file is not written back
    };
    // "w" starts empty, "a" loads the file and stands at its end, and the others load it and stand
    // at 0. Writing "XY" at 0 replaces two bytes and keeps the rest, so "abc" becomes "XYc". The
    // letters may come in any order, and an unknown one such as "q" is ignored.
    const Case cases[] = {
        {"rb", true, 0, "abc", ""},     {"r", true, 0, "abc", ""},       {"wb", true, 0, "", "XY"},
        {"a", true, 3, "abc", "abcXY"}, {"a+", true, 3, "abc", "abcXY"}, {"r+", true, 0, "abc", "XYc"},
        {"rw", true, 0, "abc", "XYc"},  {"bqr", true, 0, "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Put back for every case, because the writing modes change the file on disk.
        Put(Save("f.txt"), "abc");
        MemFile* file = MemFile_Open(Save("f.txt").c_str(), c.mode);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(MemFile_Tell(file), c.position);
        EXPECT_EQ(Contents(file), c.loaded);
        // Done in the reading modes too, where the file on disk must still hold "abc" after the
        // close.
        MemFile_Write("XY", 1, 2, file);
        MemFile_Close(file);
        EXPECT_EQ(Get(Save("f.txt")), c.afterWritingXY.empty() ? "abc" : c.afterWritingXY);
    }
    EXPECT_EQ(MemFile_Open(Save("missing.txt").c_str(), "rb"), nullptr);
    // Opening an existing file with "wb" and closing it empties it; "a" creates a missing file.
    MemFile_Close(MemFile_Open(Save("f.txt").c_str(), "wb"));
    EXPECT_EQ(Get(Save("f.txt")), "");
    MemFile_Close(MemFile_Open(Save("made.txt").c_str(), "a"));
    EXPECT_TRUE(Exists(Save("made.txt")));
}

TEST_F(MemFiles, AppendingToAGameFolderFileWritesTheWholeResultIntoTheSaveArea) {
    Put(Game("log.txt"), "old;");
    MemFile* file = MemFile_Open(Game("log.txt").c_str(), "a");
    ASSERT_NE(file, nullptr);
    MemFile_Write("new", 1, 3, file);
    MemFile_Close(file);
    // The old text is loaded from the game folder but the close writes to the save area, so the
    // whole content has to be stored there, not just the added part.
    EXPECT_EQ(Get(Save("log.txt")), "old;new");
    EXPECT_EQ(Get(Game("log.txt")), "old;");
}

TEST_F(MemFiles, AByteOrderMarkIsSkippedInTextModeOnly) {
    Put(Save("bom.txt"), "\xEF\xBB\xBFhi");
    MemFile* text = MemFile_Open(Save("bom.txt").c_str(), "rt");
    MemFile* binary = MemFile_Open(Save("bom.txt").c_str(), "rb");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    // The mark is stepped over by starting at position 3, so positions still count from the first
    // byte of the file.
    EXPECT_EQ(MemFile_Tell(text), 3);
    EXPECT_EQ(MemFile_Tell(binary), 0);
    // Bytes come back as 0 to 255, which keeps them apart from the -1 that stands for the end.
    EXPECT_EQ(MemFile_GetChar(binary), 0xEF);
    MemFile_Close(text);
    MemFile_Close(binary);
}

TEST(MemFileBytes, SeekingClampsAsThePartsOfTheFileAllow) {
    MemFile* file = MemFile_FromBytes("0123456789", 10);
    struct Case {
        int32_t offset;
        int origin;
        int32_t expected;
    };
    // The cases run in order on one file, so {3, 1, 203} builds on the 200 before it. Origin 2
    // subtracts the offset from the end: 3 gives 10 - 3 = 7, while -3 would give 13 and is held at
    // 10. Results below zero become 0. Counted from the start or the current position, a place
    // past the end is allowed.
    const Case cases[] = {
        {4, 0, 4},  {-5, 0, 0}, {200, 0, 200}, {3, 1, 203}, {-1000, 1, 0},
        {0, 2, 10}, {3, 2, 7},  {-3, 2, 10},   {50, 2, 0},  {7, 9, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemFile_Seek(file, c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
    }
    MemFile_Seek(file, 0, 2);
    EXPECT_TRUE(MemFile_Eof(file));
    EXPECT_TRUE(MemFile_IsAtLineEnd(file));
    // Reading past the end gives -1 and keeps moving on; the end stays the end.
    EXPECT_EQ(MemFile_GetChar(file), -1);
    EXPECT_EQ(MemFile_Tell(file), 11);
    EXPECT_TRUE(MemFile_Eof(file));
    // A write past the end fills the gap with zero bytes.
    MemFile_Seek(file, 12, 0);
    EXPECT_EQ(MemFile_Write("Z", 1, 1, file), 1);
    // Ten digits, zero bytes at 10 and 11, and Z at 12 make 13 bytes; the length is given because
    // of the zeros.
    EXPECT_EQ(Contents(file), std::string("0123456789\0\0Z", 13));
    MemFile_Close(file);
}

TEST(MemFileBytes, LineEndsAndNumbers) {
    const std::string text = "a\r\nb\n  3.5\r\n-7e2x 1e+ .5 +";
    MemFile* file = MemFile_FromBytes(text.data(), text.size());
    EXPECT_FALSE(MemFile_IsAtLineEnd(file));
    MemFile_Seek(file, 1, 0);
    EXPECT_TRUE(MemFile_IsAtLineEnd(file)) << "before the CR of CR LF";
    MemFile_Seek(file, 4, 0);
    EXPECT_TRUE(MemFile_IsAtLineEnd(file)) << "before a lone LF";
    double value = -1;
    // Reading starts at the line feed at offset 4. White space and line ends before the number are
    // skipped and left out of the result, so "3.5" counts 3.
    EXPECT_EQ(MemFile_ReadReal(file, &value), 3);
    EXPECT_EQ(value, 3.5);
    EXPECT_EQ(MemFile_ReadReal(file, &value), 4);
    EXPECT_EQ(value, -700);
    EXPECT_EQ(MemFile_ReadReal(file, &value), 0) << "x is no number";
    EXPECT_EQ(value, 0);
    // The failed read stopped at the x, so it has to be stepped over by hand.
    MemFile_GetChar(file);
    EXPECT_EQ(MemFile_ReadReal(file, &value), 1) << "an exponent without digits is not taken";
    EXPECT_EQ(value, 1);
    // The read before took just the "1", so the "e" and the "+" are still ahead and are skipped
    // here.
    MemFile_GetChar(file);
    MemFile_GetChar(file);
    EXPECT_EQ(MemFile_ReadReal(file, &value), 2);
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(MemFile_ReadReal(file, &value), 0) << "a sign at the very end is no number";
    EXPECT_EQ(MemFile_ReadReal(file, &value), 0);
    MemFile_Close(file);
}

TEST(MemFileBytes, PutStringWritesLineFeedsAsCarriageReturnLineFeed) {
    struct Case {
        const char* text;
        std::string stored;
    };
    // A line feed that already follows a carriage return is left as it is, so no pair is doubled.
    // The result counts the stored bytes: "a\nb" gives 4.
    const Case cases[] = {
        {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"\n", "\r\n"}, {"\n\n", "\r\n\r\n"}, {"", ""},
    };
    for (const Case& c : cases) {
        MemFile* file = MemFile_FromBytes(nullptr, 0);
        EXPECT_EQ(MemFile_PutString(file, c.text), static_cast<int>(c.stored.size())) << c.text;
        EXPECT_EQ(Contents(file), c.stored);
        MemFile_Close(file);
    }
}

TEST_F(MemFiles, AFailedWriteBackIsReported) {
    // The path leads from the game folder, which is the current folder, to a place outside the
    // save area. Opening for writing still succeeds because the disk is not written until the
    // close, so the result of the close must be checked.
    MemFile* file = MemFile_Open("../outside.txt", "w");
    ASSERT_NE(file, nullptr);
    MemFile_Write("x", 1, 1, file);
    EXPECT_FALSE(MemFile_Close(file));
    EXPECT_FALSE(Exists(root + "/outside.txt"));
}

} // namespace
