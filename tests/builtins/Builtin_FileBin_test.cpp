// Binary files on numbered slots: opening in each mode, the slot limit, seeking, reading and
// writing bytes, rewriting, and the write-back at close and at shutdown.
#include "builtins/Builtin_Platform_Fixture.h"

namespace {

using FileBin = PlatformBuiltins;

// Follows binary files through their numbered slots, from opening to the write-back. An open gives
// a slot from 1 to 31, or -1 when it fails. Mode 0 reads, 1 writes and 2 does both. Reads, writes
// and seeks work on content held by the slot, and the save area's file changes only at
// file_bin_close or File_CloseAll. Misuse of a slot is an error report, while a file that cannot
// be found only leaves a line in the debug text.
TEST_F(FileBin, ThirtyOneSlotsThenTheMaximumErrorAndAClosedSlotIsTakenAgain) {
    for (int expected = 1; expected <= 31; ++expected) {
        EXPECT_EQ(Number("file_bin_open", {Str(("f" + std::to_string(expected)).c_str()), Num(1)}), expected);
    }
    EXPECT_EQ(Number("file_bin_open", {Str("f32"), Num(1)}), -1);
    // A matched report is also used up, which is why NoReports can hold at the end of this test.
    EXPECT_TRUE(ReportedOnly("Cannot open another file (maximum exceeded)."));
    EXPECT_TRUE(NoResult("file_bin_close", {Num(5)}));
    // Slot 5 is the only free one, so the new file has to land there.
    EXPECT_EQ(Number("file_bin_open", {Str("again"), Num(1)}), 5);
    EXPECT_TRUE(NoReports());
}

TEST_F(FileBin, AMissingFileFailsToReadButIsCreatedByAWrite) {
    EXPECT_EQ(Number("file_bin_open", {Str("new.bin"), Num(0)}), -1);
    EXPECT_NE(DebugText().find("Error opening binary file new.bin\n"), std::string::npos);
    EXPECT_TRUE(NoReports());
    // The failed open above took no slot, so this one gets 1. The folder sub does not exist yet
    // and is made by the write-back.
    const double id = Number("file_bin_open", {Str("sub/new.bin"), Num(1)});
    ASSERT_EQ(id, 1);
    // Only the low eight bits are kept: 300 - 256 = 44 (0x2c), -1 becomes 0xff and 256 becomes 0.
    for (int value : {300, -1, 256, 7}) Call("file_bin_write_byte", {Num(id), Num(value)});
    EXPECT_FALSE(Exists(Save("sub/new.bin"))) << "only the close writes";
    Call("file_bin_close", {Num(id)});
    // The length is given because the text holds a zero byte, which would otherwise end it after
    // two characters.
    EXPECT_EQ(Get(Save("sub/new.bin")), std::string("\x2c\xff\x00\x07", 4));
}

TEST_F(FileBin, SizePositionAndSeekingPastTheEnd) {
    Put(Save("hundred.bin"), std::string(100, 'x'));
    const double id = Number("file_bin_open", {Str("hundred.bin"), Num(2)});
    ASSERT_EQ(id, 1);
    Call("file_bin_seek", {Num(id), Num(10)});
    EXPECT_EQ(Number("file_bin_size", {Num(id)}), 100);
    EXPECT_EQ(Number("file_bin_position", {Num(id)}), 10) << "the size does not move the position";
    // A negative target stops at 0.
    Call("file_bin_seek", {Num(id), Num(-5)});
    EXPECT_EQ(Number("file_bin_position", {Num(id)}), 0);
    // Seeking past the end does not grow the file by itself. The write at 200 does: the size
    // becomes 201, and bytes 100 to 199 are the gap.
    Call("file_bin_seek", {Num(id), Num(200)});
    Call("file_bin_write_byte", {Num(id), Num(65)});
    EXPECT_EQ(Number("file_bin_size", {Num(id)}), 201);
    Call("file_bin_seek", {Num(id), Num(150)});
    EXPECT_EQ(Number("file_bin_read_byte", {Num(id)}), 0) << "the gap reads as zero bytes";
    Call("file_bin_close", {Num(id)});
    const std::string written = Get(Save("hundred.bin"));
    ASSERT_EQ(written.size(), 201u);
    EXPECT_EQ(written.substr(100, 100), std::string(100, '\0'));
    EXPECT_EQ(written[200], 'A');
    EXPECT_TRUE(NoReports());
}

TEST_F(FileBin, ReadingAtTheEndOrFromAWriteOnlySlotReportsAndGivesZero) {
    Put(Save("two.bin"), "\x01\xfe");
    const double id = Number("file_bin_open", {Str("two.bin"), Num(0)});
    double size = Number("file_bin_size", {Num(id)});
    std::vector<double> bytes;
    for (int i = 0; i < size; ++i) bytes.push_back(Number("file_bin_read_byte", {Num(id)}));
    // 0xfe comes back as 254, so bytes are read as unsigned.
    EXPECT_EQ(bytes, (std::vector<double>{1, 254}));
    EXPECT_TRUE(NoReports()) << "a loop up to the size never sees the error";
    EXPECT_EQ(Number("file_bin_read_byte", {Num(id)}), 0);
    EXPECT_TRUE(ReportedOnly("Error reading byte."));
    // The failed read leaves the position at the end instead of moving it to 3.
    EXPECT_EQ(Number("file_bin_position", {Num(id)}), 2);
    // Writing in read mode does nothing; the file is not written back.
    Call("file_bin_write_byte", {Num(id), Num(9)});
    Call("file_bin_close", {Num(id)});
    EXPECT_EQ(Get(Save("two.bin")), "\x01\xfe");

    const double writer = Number("file_bin_open", {Str("w.bin"), Num(1)});
    EXPECT_EQ(Number("file_bin_read_byte", {Num(writer)}), 0);
    EXPECT_TRUE(ReportedOnly("Error reading byte."));
}

TEST_F(FileBin, RewriteEmptiesTheFileAndMakesAWriteSlot) {
    Put(Save("r.bin"), "abc");
    const double id = Number("file_bin_open", {Str("r.bin"), Num(0)});
    // The slot was opened for reading only. The same id then refuses reads and accepts the write
    // below.
    EXPECT_TRUE(NoResult("file_bin_rewrite", {Num(id)}));
    EXPECT_EQ(Number("file_bin_size", {Num(id)}), 0);
    EXPECT_EQ(Number("file_bin_read_byte", {Num(id)}), 0);
    EXPECT_TRUE(ReportedOnly("Error reading byte."));
    Call("file_bin_write_byte", {Num(id), Num('z')});
    Call("file_bin_close", {Num(id)});
    EXPECT_EQ(Get(Save("r.bin")), "z");
}

TEST_F(FileBin, BadIdsReportTheirOwnMessages) {
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"file_bin_rewrite", "Trying to rewrite unopened file."},
        {"file_bin_close", "Trying to close unopened file."},
        {"file_bin_position", "File is not opened."},
        {"file_bin_size", "File is not opened."},
        {"file_bin_seek", "File is not opened."},
        {"file_bin_read_byte", "File is not opened."},
        {"file_bin_write_byte", "File is not opened."},
    };
    for (const Case& c : cases) {
        // Tries both sides of the range 1 to 31 and a slot within it that holds no file.
        for (double id : {0.0, 3.0, 32.0, -1.0}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(id));
            // The second argument is there for the seek and the write. The other built-ins receive
            // it too and raise no further report over it.
            Call(c.name, {Num(id), Num(0)});
            EXPECT_TRUE(ReportedOnly(c.message));
        }
    }
}

TEST_F(FileBin, AGameFolderFileChangedInModeTwoIsWrittenToTheSaveArea) {
    Put(Game("level.bin"), "LV");
    const double id = Number("file_bin_open", {Str("level.bin"), Num(2)});
    ASSERT_EQ(id, 1);
    EXPECT_EQ(Number("file_bin_read_byte", {Num(id)}), 'L');
    // The read moved the position to 1, so X replaces the V. The close writes the whole content,
    // which is why the untouched L appears in the save area too.
    Call("file_bin_write_byte", {Num(id), Num('X')});
    Call("file_bin_close", {Num(id)});
    EXPECT_EQ(Get(Game("level.bin")), "LV");
    EXPECT_EQ(Get(Save("level.bin")), "LX");
    // The next read opens the save-area copy.
    const double again = Number("file_bin_open", {Str("level.bin"), Num(0)});
    Call("file_bin_seek", {Num(again), Num(1)});
    EXPECT_EQ(Number("file_bin_read_byte", {Num(again)}), 'X');
}

TEST_F(FileBin, NamesOutsideTheAreasAreRefused) {
    // One name climbs out by a relative path, one is absolute and lies beside the two areas, and
    // one is absolute and elsewhere. Reading is refused like writing.
    for (const std::string& name :
         {std::string("../escape.bin"), root + "/outside.bin", std::string("/etc/hostname")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Number("file_bin_open", {Str(name.c_str()), Num(1)}), -1);
        EXPECT_EQ(Number("file_bin_open", {Str(name.c_str()), Num(0)}), -1);
    }
    EXPECT_FALSE(Exists(root + "/escape.bin"));
    EXPECT_FALSE(Exists(root + "/outside.bin"));
}

TEST_F(FileBin, FilesLeftOpenAreWrittenAtShutdown) {
    const double writer = Number("file_bin_open", {Str("replay.dat"), Num(1)});
    Call("file_bin_write_byte", {Num(writer), Num(42)});
    Put(Save("read.bin"), "r");
    Number("file_bin_open", {Str("read.bin"), Num(0)});
    File_CloseAll();
    // The byte 42 is the character *. The slot opened for reading is freed as well, with its file
    // left as it was.
    EXPECT_EQ(Get(Save("replay.dat")), "*");
    EXPECT_EQ(Get(Save("read.bin")), "r");
    EXPECT_FALSE(FileBin_IsOpen(1));
    EXPECT_FALSE(FileBin_IsOpen(2));
}

} // namespace
