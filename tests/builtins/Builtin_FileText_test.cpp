// Text files: reading strings, lines and numbers, writing with CR LF, appending to a shipped
// file, files made from a string, the old single file, and files left open at shutdown.
#include "builtins/Builtin_Platform_Fixture.h"

namespace {

using FileText = PlatformBuiltins;

// Reads and writes text files through numbered slots and through the older built-ins that take no
// id. Reading moves one position through the text: strings stop before a line end, readln takes
// the line end too, and numbers skip white space first. Writing collects text, turns line ends
// into CR LF and reaches the save area only at the close or in File_CloseAll. The old file lives
// beside the 31 numbered ones and has its own rules for number format and line ends.
TEST_F(FileText, StringsLinesAndLineEndsAreReadInTurn) {
    Put(Save("lines.txt"), "ab\r\nc");
    const double id = Number("file_text_open_read", {Str("lines.txt")});
    ASSERT_EQ(id, 1);
    // The line end is not consumed, so file_text_eoln is true next and readln returns just "\r\n".
    EXPECT_EQ(Text("file_text_read_string", {Num(id)}), "ab");
    EXPECT_EQ(Number("file_text_eoln", {Num(id)}), 1);
    EXPECT_EQ(Text("file_text_readln", {Num(id)}), "\r\n");
    EXPECT_EQ(Text("file_text_read_string", {Num(id)}), "c");
    // The end is reached right after the last character, although the final line has no line end.
    // Further reads give the empty text without a report.
    EXPECT_EQ(Number("file_text_eof", {Num(id)}), 1);
    EXPECT_EQ(Text("file_text_readln", {Num(id)}), "");
    EXPECT_EQ(Text("file_text_read_string", {Num(id)}), "");
    Call("file_text_close", {Num(id)});

    const double fresh = Number("file_text_open_read", {Str("lines.txt")});
    EXPECT_EQ(Text("file_text_readln", {Num(fresh)}), "ab\r\n");
    EXPECT_TRUE(NoReports());
}

TEST_F(FileText, NumbersAreReadAcrossLineEndsAndAByteOrderMarkIsSkipped) {
    // The literal is split because a hex escape takes as many hex digits as follow it, so the 3
    // would become part of \xBF.
    Put(Save("numbers.txt"), "\xEF\xBB\xBF"
                             "3.5\r\n7 x");
    const double id = Number("file_text_open_read", {Str("numbers.txt")});
    EXPECT_EQ(Number("file_text_read_real", {Num(id)}), 3.5);
    // The position stands before the CR LF, which is skipped as white space on the way to the 7.
    EXPECT_EQ(Number("file_text_read_real", {Num(id)}), 7);
    // The failed read gives 0 and skips the space but leaves the x in place, so the next string is
    // "x" and not " x".
    EXPECT_EQ(Number("file_text_read_real", {Num(id)}), 0) << "nothing parses";
    EXPECT_EQ(Text("file_text_read_string", {Num(id)}), "x");
}

TEST_F(FileText, WritingGivesCarriageReturnLineFeedAndNumbersWithASpace) {
    const double id = Number("file_text_open_write", {Str("out/w.txt")});
    ASSERT_EQ(id, 1);
    // The lone line feed gains a carriage return, while the pair that is already complete is not
    // doubled.
    Call("file_text_write_string", {Num(id), Str("a\nb\r\nc")});
    Call("file_text_writeln", {Num(id)});
    Call("file_text_write_real", {Num(id), Num(2)});
    // Each number is followed by one space, the last one too, and whole numbers have no decimals:
    // 2 and 0.1 give "2 0.1 ".
    Call("file_text_write_real", {Num(id), Num(0.1)});
    EXPECT_FALSE(Exists(Save("out/w.txt")));
    Call("file_text_close", {Num(id)});
    EXPECT_EQ(Get(Save("out/w.txt")), "a\r\nb\r\nc\r\n2 0.1 ");
    EXPECT_TRUE(NoReports());
}

TEST_F(FileText, AppendingToAShippedFileWritesTheWholeTextIntoTheSaveArea) {
    Put(Game("log.txt"), "shipped\r\n");
    // Opening takes in the shipped text, so the close can write old and new text together while
    // the game folder keeps its file.
    const double id = Number("file_text_open_append", {Str("log.txt")});
    Call("file_text_write_string", {Num(id), Str("added")});
    Call("file_text_close", {Num(id)});
    EXPECT_EQ(Get(Save("log.txt")), "shipped\r\nadded");
    EXPECT_EQ(Get(Game("log.txt")), "shipped\r\n");
    // A second append goes on from the save area's file.
    const double again = Number("file_text_open_append", {Str("log.txt")});
    Call("file_text_write_string", {Num(again), Str("!")});
    Call("file_text_close", {Num(again)});
    EXPECT_EQ(Get(Save("log.txt")), "shipped\r\nadded!");
}

TEST_F(FileText, AFileFromAStringIsReadOnly) {
    // The argument is the content itself and not a name. Its line feed is kept as it is, with no
    // carriage return added.
    const double id = Number("file_text_open_from_string", {Str("one\ntwo")});
    ASSERT_EQ(id, 1);
    EXPECT_EQ(Text("file_text_readln", {Num(id)}), "one\n");
    EXPECT_EQ(Text("file_text_read_string", {Num(id)}), "two");
    EXPECT_TRUE(NoResult("file_text_write_string", {Num(id), Str("x")}));
    EXPECT_TRUE(ReportedOnly("File not opened for writing."));
    Call("file_text_close", {Num(id)});
    // A number is not turned into text: the open fails with a debug line and no slot is taken.
    EXPECT_EQ(Number("file_text_open_from_string", {Num(5)}), -1);
    EXPECT_NE(DebugText().find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
}

TEST_F(FileText, WrongSlotsReportAndSetNoResult) {
    Put(Save("r.txt"), "r");
    const double reader = Number("file_text_open_read", {Str("r.txt")});
    const double writer = Number("file_text_open_write", {Str("w.txt")});
    struct Case {
        const char* name;
        double id;
        const char* message;
    };
    // A slot open the wrong way, a slot in range that is not open and a number outside 1 to 31
    // share one message per direction. Closing differs: only numbers outside the range report.
    const Case cases[] = {
        {"file_text_read_string", writer, "File is not opened for reading."},
        {"file_text_readln", 9, "File is not opened for reading."},
        {"file_text_eof", 0, "File is not opened for reading."},
        {"file_text_eoln", writer, "File is not opened for reading."},
        {"file_text_read_real", 32, "File is not opened for reading."},
        {"file_text_write_string", reader, "File not opened for writing."},
        {"file_text_write_real", 9, "File not opened for writing."},
        {"file_text_writeln", reader, "File not opened for writing."},
        {"file_text_close", 0, "Trying to close text file that has not been opened."},
        {"file_text_close", 32, "Trying to close text file that has not been opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(NoResult(c.name, {Num(c.id), Num(1)}));
        EXPECT_TRUE(ReportedOnly(c.message));
    }
    // Closing a free slot is quiet.
    Call("file_text_close", {Num(5)});
    EXPECT_TRUE(NoReports());
    EXPECT_EQ(Number("file_text_open_read", {Str("missing.txt")}), -1);
    EXPECT_NE(DebugText().find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos);
    EXPECT_TRUE(NoReports());
}

TEST_F(FileText, ThirtyOneNumberedFilesAndTheOldFileBesideThem) {
    for (int expected = 1; expected <= 31; ++expected) {
        EXPECT_EQ(Number("file_text_open_write", {Str(("t" + std::to_string(expected)).c_str())}), expected);
    }
    EXPECT_EQ(Number("file_text_open_write", {Str("t32")}), -1);
    EXPECT_TRUE(ReportedOnly("Cannot open another file (maximum exceeded)."));
    // All 31 numbered slots are still taken here, yet the old file opens, so it does not count
    // towards the limit.
    Call("file_open_write", {Str("old.txt")});
    Call("file_write_string", {Str("still")});
    Call("file_close");
    EXPECT_EQ(Get(Save("old.txt")), "still");
}

TEST_F(FileText, TheOldFileWritesCrLfReadsLinesAndFormatsNumbers) {
    Call("file_open_write", {Str("old/one.txt")});
    Call("file_write_string", {Str("first")});
    Call("file_writeln");
    // The old file pads a number to ten characters with four decimals: 3.14159 becomes four spaces
    // and "3.1416". The numbered files write the short form instead.
    Call("file_write_real", {Num(3.14159)});
    Call("file_writeln");
    Call("file_write_string", {Str("last")});
    Call("file_close");
    EXPECT_EQ(Get(Save("old/one.txt")), "first\r\n    3.1416\r\nlast");

    Call("file_open_read", {Str("old/one.txt")});
    EXPECT_EQ(Text("file_read_string"), "first");
    // Skips the line end left by the string read and then the padding. The value is the rounded
    // one from the file, not 3.14159.
    EXPECT_EQ(Number("file_read_real"), 3.1416);
    // The rest of the number's line is only its end, which the old file gives as "\n" although CR
    // LF is stored. The numbered files return "\r\n".
    EXPECT_EQ(Text("file_readln"), "\n");
    EXPECT_EQ(Number("file_eof"), 0);
    EXPECT_EQ(Text("file_read_string"), "last");
    EXPECT_EQ(Number("file_eof"), 1);
    Call("file_close");

    // The file ends without a line end, so the added text joins the last line as "last+".
    Call("file_open_append", {Str("old/one.txt")});
    Call("file_write_string", {Str("+")});
    Call("file_close");
    EXPECT_EQ(Get(Save("old/one.txt")), "first\r\n    3.1416\r\nlast+");
    EXPECT_TRUE(NoReports());
}

TEST_F(FileText, TheOldFileOpensNothingOutsideTheAreas) {
    // A missing file to read leaves no file open, quietly.
    Call("file_open_read", {Str("missing.txt")});
    EXPECT_TRUE(NoReports());
    // The text is ignored, as the call is made only for the report that shows no file is open.
    Text("file_read_string");
    EXPECT_TRUE(ReportedOnly("File not opened for reading."));
    // A name that cannot be written reports at the open; writes then report that no file is open.
    Call("file_open_write", {Str("../escape.txt")});
    EXPECT_TRUE(ReportedOnly("Error opening file for writing."));
    // Index 0 is the old file's entry in the state lookup, and 0 as a state means nothing is open.
    EXPECT_EQ(FileText_State(0), 0);
    Call("file_write_string", {Str("x")});
    EXPECT_TRUE(ReportedOnly("File not opened for writing."));
    Call("file_open_append", {Str((root + "/outside.txt").c_str())});
    EXPECT_TRUE(ReportedOnly("Error opening file for appending."));
    Call("file_close");
    EXPECT_FALSE(Exists(root + "/escape.txt"));
    EXPECT_FALSE(Exists(root + "/outside.txt"));
}

TEST_F(FileText, FilesLeftOpenAreWrittenAtShutdown) {
    const double id = Number("file_text_open_write", {Str("unsaved.txt")});
    Call("file_text_write_string", {Num(id), Str("kept")});
    Call("file_open_write", {Str("old.txt")});
    Call("file_write_string", {Str("old kept")});
    // Neither file was closed by the test, so this call alone has to write both kinds and free the
    // numbered slot.
    File_CloseAll();
    EXPECT_EQ(Get(Save("unsaved.txt")), "kept");
    EXPECT_EQ(Get(Save("old.txt")), "old kept");
    EXPECT_EQ(FileText_State(1), 0);
}

} // namespace
