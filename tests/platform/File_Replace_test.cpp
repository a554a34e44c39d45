// Replacing a file: the bytes arrive whole, failures leave the old file, and a process killed in
// the middle of writing config.ini leaves either the old or the new file, never a cut one.
#include "platform/File_Replace.h"
#include "platform/File_TestFolders.h"
#include "platform/Platform_Ini.h"
#include "support/Child_Process.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using FileReplace = FileFolders;

TEST_F(FileReplace, NewAndReplacedFilesHoldExactlyTheBytes) {
    const std::string path = Save("a.bin");
    std::filesystem::create_directories(Save(""));
    const std::string first("one\0two", 7);
    ASSERT_TRUE(File_WriteReplacing(path.c_str(), first.data(), first.size()));
    EXPECT_EQ(Get(path), first);
    ASSERT_TRUE(File_WriteReplacing(path.c_str(), "2", 1));
    EXPECT_EQ(Get(path), "2");
    ASSERT_TRUE(File_WriteReplacing(path.c_str(), nullptr, 0));
    EXPECT_EQ(Get(path), "");
    // A replaced file keeps its permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(File_WriteReplacing(path.c_str(), "p", 1));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Save("")), {}), 1) << "no temporary file is left";
}

TEST_F(FileReplace, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    std::filesystem::create_directories(Save("folder"));
    EXPECT_FALSE(File_WriteReplacing(Save("folder").c_str(), "x", 1)) << "a folder is not replaced";
    EXPECT_TRUE(std::filesystem::is_directory(Save("folder")));
    EXPECT_FALSE(File_WriteReplacing(Save("missing/x.bin").c_str(), "x", 1));
    EXPECT_FALSE(File_WriteReplacing(nullptr, "x", 1));
    EXPECT_FALSE(File_WriteReplacing(Save("null.bin").c_str(), nullptr, 1));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Save("")), {}), 1);
}

// A file written piece by piece holds the pieces in order; a source that fails part way leaves
// the old file whole and no temporary file.
TEST_F(FileReplace, PiecesArriveInOrderAndAFailingSourceLeavesTheOldFile) {
    const std::string path = Save("p.bin");
    std::filesystem::create_directories(Save(""));
    ASSERT_TRUE(File_WriteReplacing(path.c_str(), "old", 3));
    const std::vector<std::string> pieces{"first ", std::string("\0second ", 8), "third"};
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        size_t next = 0;
        const bool written = File_WriteReplacingPieces(path.c_str(), [&](std::span<const unsigned char>* piece) {
            if (fails && next == 2) return false;
            *piece = next < pieces.size()
                         ? std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(pieces[next].data()),
                                                          pieces[next].size())
                         : std::span<const unsigned char>();
            ++next;
            return true;
        });
        EXPECT_EQ(written, !fails);
        EXPECT_EQ(Get(path), fails ? std::string("old") : pieces[0] + pieces[1] + pieces[2]);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Save("")), {}), 1);
    }
}

// The child writes config.ini over and over, alternating two versions of a large file, and
// tells the parent through a pipe each time it begins a write after the first; the parent kills
// it at once, so the kill lands during a write.
TEST_F(FileReplace, AKillDuringAConfigWriteLeavesTheOldOrTheNewFileWhole) {
    const std::string older(2 << 20, 'o');
    const std::string newer(3 << 20, 'n');
    const std::string olderText = "[Config]\r\nvalue=\"" + older + "\"\r\n";
    const std::string newerText = "[Config]\r\nvalue=\"" + newer + "\"\r\n";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            test_support::BecomeTestChild(parent);
            ::close(pipeEnds[0]);
            IniFile ini;
            ini.Open("config.ini");
            for (int write = 0;; ++write) {
                if (write > 0) {
                    const char signal = 's';
                    if (::write(pipeEnds[1], &signal, 1) != 1) ::_exit(2);
                }
                ini.WriteString("Config", "value", (write % 2 == 0 ? older : newer).c_str());
                ini.Write();
            }
        }
        ::close(pipeEnds[1]);
        pollfd begun{pipeEnds[0], POLLIN, 0};
        const auto bound = std::chrono::milliseconds(test_support::kChildBound).count();
        char signal = 0;
        const bool told = ::poll(&begun, 1, static_cast<int>(bound)) == 1 && ::read(pipeEnds[0], &signal, 1) == 1;
        ::kill(child, SIGKILL);
        const test_support::ChildEnd end =
            test_support::WaitForChild(child, -1, test_support::kChildBound, "the writer");
        ::close(pipeEnds[0]);
        ASSERT_TRUE(told) << "the writer began no second write within " << test_support::kChildBound.count() << " s";
        EXPECT_TRUE(end.ended && WIFSIGNALED(end.status)) << end.Describe();
        const std::string left = Get(Save("config.ini"));
        EXPECT_TRUE(left == olderText || left == newerText) << "a config.ini of " << left.size() << " bytes";
        // The next start reads it as a whole ini file.
        IniFile ini;
        ini.Open("config.ini");
        const std::string value = ini.ReadString("Config", "value", "");
        EXPECT_TRUE(value == older || value == newer);
    }
}

} // namespace
