/*
 * Checks where console text ends up: standard output, the output file, the debug output file, the
 * capture hook, a message box or a buffer in memory. The typical test sets its destinations,
 * writes through the error, debug or start-up console and then compares what arrived, and often
 * also what did not. Settings and hooks are global state, so the fixtures reset the settings, and
 * the hooks are put back after use. Most file tests switch on headless mode, which keeps their
 * lines off standard output. The last test needs a child process, because it looks at output
 * written during exit.
 */
#include "core/Console_Output.h"

#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A file that can't be opened reads as an empty string, so tests that must tell "not created" from
// "empty" use Exists. Binary mode keeps the line ends exactly as written.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

class ConsoleOutput : public testing::Test {
protected:
    void SetUp() override {
        Console_ResetSettings();
        // The process id and the test name keep test programs running at the same time from
        // sharing files.
        const std::string base = testing::TempDir() + "console_" + std::to_string(getpid()) + "_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name();
        output_ = base + "_output.txt";
        debugOutput_ = base + "_debug.txt";
        // The console appends to its files, so a leftover from an earlier run would end up in
        // front of the expected text.
        std::remove(output_.c_str());
        std::remove(debugOutput_.c_str());
    }
    void TearDown() override {
        Console_ResetSettings();
        std::remove(output_.c_str());
        std::remove(debugOutput_.c_str());
    }
    std::string output_;
    std::string debugOutput_;
    // A test that captures the output takes its capture away when it ends.
    test_support::CoreHooksSaved savedHooks_;
};

} // namespace

TEST_F(ConsoleOutput, StartupBannerIsWrittenNowhereWithoutDebugOutput) {
    Console_SetOutputFile(output_.c_str());
    testing::internal::CaptureStdout();
    // An output file alone is not enough for the start-up console: the line reaches neither
    // standard output nor the file, which isn't even created.
    g_StartupConsole->Output("runner version %d.%d\n", 1, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(Exists(output_));
}

TEST_F(ConsoleOutput, DebugOutputGivesTheStartupConsoleTheOutputFile) {
    Console_SetOutputFile(output_.c_str());
    // Naming a debug output file is what switches the start-up console on. Its lines then go to
    // standard output and to the ordinary output file, not to the debug file itself.
    Console_SetDebugOutputFile(debugOutput_.c_str());
    testing::internal::CaptureStdout();
    g_StartupConsole->Output("runner version %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "runner version 2\n");
    EXPECT_EQ(ReadText(output_), "runner version 2\n");
    EXPECT_FALSE(Exists(debugOutput_)) << "the start-up console's flag is clear";
    // Passing null takes the debug output away and with it the start-up console's voice.
    Console_SetDebugOutputFile(nullptr);
    testing::internal::CaptureStdout();
    g_StartupConsole->Output("silent again\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ConsoleOutput, OutputFileGetsErrorLinesButNotDebugLines) {
    Console_SetOutputFile(output_.c_str());
    Console_SetHeadless(true);
    g_ErrorConsole->Output("error %d\n", 1);
    // Written between two error lines, so a debug line that leaked into the output file would show
    // up in the middle of the expected text.
    g_DebugConsole->Output("debug %d\n", 1);
    g_ErrorConsole->Output("error %d\n", 2);
    EXPECT_EQ(ReadText(output_), "error 1\nerror 2\n");
    EXPECT_FALSE(Exists(debugOutput_));
}

TEST_F(ConsoleOutput, DebugOutputFileGetsDebugLinesOnly) {
    Console_SetOutputFile(output_.c_str());
    Console_SetDebugOutputFile(debugOutput_.c_str());
    Console_SetHeadless(true);
    g_DebugConsole->Output("debug line\n");
    g_ErrorConsole->Output("error line\n");
    EXPECT_EQ(ReadText(debugOutput_), "debug line\n");
    EXPECT_EQ(ReadText(output_), "error line\n");
}

TEST_F(ConsoleOutput, PercentIsWrittenExactlyAsFormatted) {
    Console_SetOutputFile(output_.c_str());
    Console_SetHeadless(true);
    // The inserted argument holds format sequences of its own. They must come out as plain text,
    // which would fail if the finished line were used as a format a second time on its way to the
    // file.
    g_ErrorConsole->Output("100%% done, %s left, %d%%\n", "50%s%d", 7);
    EXPECT_EQ(ReadText(output_), "100% done, 50%s%d left, 7%\n");
}

TEST_F(ConsoleOutput, FilesAreAppendedNotReplaced) {
    { std::ofstream(output_) << "earlier run\n"; }
    // The stream in the block above is closed by now, so the earlier line is on disk before the
    // console opens the file.
    Console_SetOutputFile(output_.c_str());
    Console_SetHeadless(true);
    g_ErrorConsole->Output("this run\n");
    EXPECT_EQ(ReadText(output_), "earlier run\nthis run\n");
}

TEST_F(ConsoleOutput, EchoesOnStandardOutputUnlessHeadless) {
    // No setting has been changed yet, so this checks the default: the echo is on until headless
    // mode is set.
    testing::internal::CaptureStdout();
    g_DebugConsole->Output("shown %s\n", "here");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown here\n");
    Console_SetHeadless(true);
    testing::internal::CaptureStdout();
    g_DebugConsole->Output("hidden\n");
    g_ErrorConsole->Output("hidden\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

struct Version2Case {
    const char* text;
    // What standard output must receive for this text in version 2 mode.
    const char* echoed;
};

class ConsoleVersion2 : public testing::TestWithParam<Version2Case> {
protected:
    void TearDown() override { Console_ResetSettings(); }
};

// In this mode the echo leaves out the last character, whatever it is, writes each "\r\n" or
// "\n\r" pair in the rest as a single "\n", and ends with a "\n" of its own. A line that already
// ends in "\n" therefore looks unchanged.
TEST_P(ConsoleVersion2, EchoDropsTheLastCharacterAndJoinsLineEndPairs) {
    Console_SetVersion2Mode(true);
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("%s", GetParam().text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().echoed);
}

// "no end" shows the loss: the "d" is dropped and "\n" follows. In "x\r\n" the dropped character
// is the "\n", which leaves a lone "\r" that forms no pair, so adding the line end gives "x\r\n"
// again. The empty text has nothing to drop and still yields a line end.
INSTANTIATE_TEST_SUITE_P(Cases, ConsoleVersion2,
                         testing::Values(Version2Case{"plain\n", "plain\n"}, Version2Case{"a\r\nb\n", "a\nb\n"},
                                         Version2Case{"a\n\rb\n", "a\nb\n"}, Version2Case{"no end", "no en\n"},
                                         Version2Case{"", "\n"}, Version2Case{"x\r\n", "x\r\n"}));

// Headless mode wins over the version 2 echo. The file takes the line as formatted.
TEST_F(ConsoleOutput, Version2HeadlessWritesNothingOnStandardOutput) {
    Console_SetVersion2Mode(true);
    Console_SetHeadless(true);
    Console_SetOutputFile(output_.c_str());
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("quiet\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadText(output_), "quiet\n");
}

TEST_F(ConsoleOutput, LongLinesAreCutAt4095Characters) {
    Console_SetOutputFile(output_.c_str());
    Console_SetHeadless(true);
    const std::string text(5000, 'z');
    g_ErrorConsole->Output("%s", text.c_str());
    // The cut takes the end of the line, a line end included if there was one; nothing is added to
    // mark it.
    EXPECT_EQ(ReadText(output_), text.substr(0, 4095));
}

TEST_F(ConsoleOutput, NullFormatWritesNothing) {
    Console_SetOutputFile(output_.c_str());
    testing::internal::CaptureStdout();
    // The output file is set and the echo is on, so the null format is the only reason for nothing
    // to appear. The file isn't created either.
    g_ErrorConsole->Output(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(Exists(output_));
}

// A line whose file cannot be opened is dropped from the file alone, without a report: the other
// destinations still take it, and the file is tried again for the next line.
TEST_F(ConsoleOutput, UnopenableFileIsSkipped) {
    // The output path lies inside this folder, which doesn't exist yet, so opening the file must
    // fail at first.
    const std::filesystem::path folder = output_ + "_folder";
    const std::string path = (folder / "output.txt").string();
    std::filesystem::remove_all(folder);
    Console_SetOutputFile(path.c_str());
    Console_SetHeadless(true);
    // Static, so that the hook's lambda can reach it without capturing anything. It outlives the
    // test and is therefore cleared before use.
    static std::string captured;
    captured.clear();
    test_support::ChangeCoreHooks(
        [&](CoreHooks& core) { core.console.capture = [](const char* text) { captured += text; }; });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    g_ErrorConsole->Output("lost\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(Exists(path));
    // With the folder in place the same path can be opened, and the next line must get through
    // without setting the file again.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    g_ErrorConsole->Output("kept\n");
    // The lost line isn't held back and written later: the file has only "kept", while the capture
    // hook saw both.
    EXPECT_EQ(ReadText(path), "kept\n");
    EXPECT_EQ(captured, "lost\nkept\n");
    std::filesystem::remove_all(folder);
}

TEST_F(ConsoleOutput, CaptureReceivesEveryFormattedLine) {
    static std::string captured;
    captured.clear();
    test_support::ChangeCoreHooks(
        [&](CoreHooks& core) { core.console.capture = [](const char* text) { captured += text; }; });
    Console_SetHeadless(true);
    g_DebugConsole->Output("a=%d\n", 1);
    g_ErrorConsole->Output("b=%d\n", 2);
    // Without debug output the start-up console stops before formatting, so even the capture hook
    // doesn't see this line.
    g_StartupConsole->Output("not formatted\n");
    EXPECT_EQ(captured, "a=1\nb=2\n");
}

TEST_F(ConsoleOutput, TeardownSilencesTheConsoles) {
    Console_SetOutputFile(output_.c_str());
    // Neither headless mode nor a missing file could explain the silence that follows; only the
    // teardown can.
    Console_Teardown();
    testing::internal::CaptureStdout();
    g_ErrorConsole->Output("after exit\n");
    g_DebugConsole->Output("after exit\n");
    g_StartupConsole->Output("after exit\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(Exists(output_));
}

TEST(ConsoleErrStream, CollectsTextAndGrowsPastItsCapacity) {
    TErrStreamConsole console;
    EXPECT_EQ(console.Capacity(), 102400u);
    EXPECT_EQ(console.Length(), 0u);
    EXPECT_STREQ(console.Text(), "");
    console.Output("line %d\n", 1);
    console.Output("%s", "100%\n");
    EXPECT_STREQ(console.Text(), "line 1\n100%\n");

    const std::string chunk(10000, 'c');
    std::string expected = console.Text();
    // Fills the buffer as far as it goes without growing. The text starts at 12 characters, and
    // ten chunks of 10000 bring it to 100012; an eleventh wouldn't fit in 102400.
    while (console.Length() + chunk.size() + 2 < 102400) {
        console.Output("%s", chunk.c_str());
        expected += chunk;
    }
    EXPECT_EQ(console.Capacity(), 102400u);
    const size_t before = console.Length();
    // This chunk forces the growth: the capacity becomes 102400 + 10000 + 1024 = 113424, and the
    // text collected so far must survive the move.
    console.Output("%s", chunk.c_str());
    expected += chunk;
    EXPECT_EQ(console.Capacity(), 102400u + chunk.size() + 1024) << "grows by the text plus 1024";
    EXPECT_EQ(console.Length(), before + chunk.size());
    EXPECT_EQ(std::string(console.Text()), expected);
}

// This console has a longer limit than the 4095 characters of a line sent to the output file.
TEST(ConsoleErrStream, LinesAreCutAt16383Characters) {
    TErrStreamConsole console;
    const std::string text(20000, 'w');
    console.Output("%s", text.c_str());
    EXPECT_EQ(console.Length(), 16383u);
}

TEST(ConsoleInterface, QueryAnswersTrue) {
    EXPECT_TRUE(g_DebugConsole->Query());
    DummyConsole dummy;
    EXPECT_TRUE(dummy.Query());
}

namespace {
std::vector<std::string> s_consoleBoxes;
// A box that shows every text, and one that can show none (no display).
bool ConsoleBox_Shows(const char* caption, const char* text) {
    // A null caption is recorded as "(game)", so the expected lists can tell it from a caption
    // that was passed.
    s_consoleBoxes.push_back(std::string(caption != nullptr ? caption : "(game)") + "|" + text);
    return true;
}
bool ConsoleBox_CannotShow(const char* caption, const char* text) {
    s_consoleBoxes.push_back(std::string(caption != nullptr ? caption : "(game)") + "|" + text);
    // Returning false says that the text was not shown, which makes Console_ShowMessageBox send it
    // to the error console instead.
    return false;
}
} // namespace

// Without a box the text is also left on stderr; a box that cannot show it leaves it there itself.
TEST(ConsoleMessageBox, TheTextGoesToTheErrorConsoleUnlessTheBoxShowedIt) {
    // asked lists the calls the box must receive, logged is what the error console takes, and
    // onStderr is what the process leaves on stderr.
    struct Case {
        ConsoleMessageBox box;
        const char* caption;
        std::vector<std::string> asked;
        const char* logged;
        const char* onStderr;
    };
    // In logged text a caption stands on a line of its own above the message. The rows with
    // ConsoleBox_CannotShow expect an empty stderr because a refusing box has to write there
    // itself, and this stub doesn't.
    const Case cases[] = {
        {nullptr, "Stack overflow...", {}, "Stack overflow...\nscr_deep\n", "Stack overflow...\nscr_deep\n"},
        {nullptr, nullptr, {}, "scr_deep\n", "scr_deep\n"},
        {ConsoleBox_Shows, "Stack overflow...", {"Stack overflow...|scr_deep"}, "", ""},
        {ConsoleBox_Shows, nullptr, {"(game)|scr_deep"}, "", ""},
        {ConsoleBox_CannotShow,
         "Stack overflow...",
         {"Stack overflow...|scr_deep"},
         "Stack overflow...\nscr_deep\n",
         ""},
        {ConsoleBox_CannotShow, nullptr, {"(game)|scr_deep"}, "scr_deep\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption != nullptr ? c.caption : "no caption");
        // Made anew for each row, so the error text of one row can't count towards the next.
        ConsoleCapture console;
        s_consoleBoxes.clear();
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.console.messageBox = c.box; });
        testing::internal::CaptureStderr();
        Console_ShowMessageBox(c.caption, "scr_deep");
        const std::string onStderr = testing::internal::GetCapturedStderr();
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.console.messageBox = nullptr; });
        EXPECT_EQ(s_consoleBoxes, c.asked);
        EXPECT_EQ(console.error.text, c.logged);
        EXPECT_EQ(onStderr, c.onStderr);
    }
}

namespace {
// Built after the consoles' row of the start-up order, so destroyed before they are silenced.
struct WritesAtExit {
    ~WritesAtExit() { g_ErrorConsole->Output("from a destructor at exit, code %d\n", 1); }
};
} // namespace

TEST(ConsoleExit, StaticDestructorsCanStillWriteAtExit) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child shares the parent's file name
    const std::string path = testing::TempDir() + "console_exit_" + std::to_string(getpid()) + ".txt";
    std::remove(path.c_str());
    // The statement runs in a child process, so its console settings don't reach the parent.
    // Statics are destroyed in the reverse order of their construction, and writer is built only
    // when control gets to it, so its destructor runs before those of statics built earlier. It
    // has to be std::exit, as that runs static destructors.
    EXPECT_EXIT(
        {
            Console_SetOutputFile(path.c_str());
            Console_SetHeadless(true);
            static WritesAtExit writer;
            std::exit(1);
        },
        testing::ExitedWithCode(1), "");
    // The parent reads the file the child left behind; it is the only trace of the line written in
    // the destructor.
    EXPECT_EQ(ReadText(path), "from a destructor at exit, code 1\n");
    std::remove(path.c_str());
}
