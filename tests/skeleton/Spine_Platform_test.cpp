// The whole-file hook of the skeleton runtime: which files it reads, and that a file larger than
// the readers accept is refused from its size before a byte of it is read.
#include "Skeleton_TestSupport.h"
#include "platform/File_SaveArea.h"
#include "skeleton/Spine_Platform.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using skeleton_test::TemporaryFolder;
using skeleton_test::WriteFile;

// A file of `size` bytes that takes no room: a hole, read back as zeros.
bool MakeSparseFile(const std::string& path, uint64_t size) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0) return false;
    const bool made = ::ftruncate(descriptor, off_t(size)) == 0;
    ::close(descriptor);
    return made;
}

struct HostFile {
    char* block = nullptr;
    int32_t length = -1;
    uint64_t bytesRead = 0; // by this read
};

HostFile ReadHostFile(const std::string& path) {
    HostFile file;
    const uint64_t before = spine::SpinePlatform_FileBytesRead();
    file.block = spine::SpinePlatform_ReadFile(path.c_str(), &file.length);
    file.bytesRead = spine::SpinePlatform_FileBytesRead() - before;
    return file;
}

struct SizeCase {
    const char* what;
    uint64_t size;
    bool reads;
};

class SpinePlatformFileSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SpinePlatformFileSizes, AreCheckedBeforeReading) {
    const SizeCase& c = GetParam();
    TemporaryFolder folder;
    const std::string path = folder.path + "/skeleton.json";
    ASSERT_TRUE(MakeSparseFile(path, c.size)) << std::strerror(errno);
    HostFile file = ReadHostFile(path);
    if (c.reads) {
        ASSERT_NE(file.block, nullptr);
        EXPECT_EQ(uint64_t(file.length), c.size);
        EXPECT_EQ(file.bytesRead, c.size);
        EXPECT_EQ(file.block[c.size - 1], '\0');
    } else {
        EXPECT_EQ(file.block, nullptr);
        EXPECT_EQ(file.length, 0);
        // Refused from its size: nothing of it was read.
        EXPECT_EQ(file.bytesRead, 0u);
    }
    spine::Spine_Free(file.block);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpinePlatformFileSizes,
                         ::testing::Values(SizeCase{"OneByte", 1, true}, SizeCase{"Empty", 0, false},
                                           SizeCase{"TheLargestAccepted", spine::kSpineMaxFileBytes, true},
                                           SizeCase{"OneByteTooLarge", spine::kSpineMaxFileBytes + 1, false},
                                           SizeCase{"PastTheThirtyTwoBitSizes", uint64_t(8) << 30, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.what); });

TEST(SpinePlatformFiles, ReadsTheBytesOfAPlainFile) {
    TemporaryFolder folder;
    WriteFile(folder.path + "/hero.json", std::string("{\"bones\":[]}\0tail", 17));
    HostFile file = ReadHostFile(folder.path + "/hero.json");
    ASSERT_NE(file.block, nullptr);
    EXPECT_EQ(std::string(file.block, size_t(file.length)), std::string("{\"bones\":[]}\0tail", 17));
    spine::Spine_Free(file.block);
}

TEST(SpinePlatformFiles, WhatIsNotAPlainFileIsRefusedWithoutWaiting) {
    TemporaryFolder folder;
    const std::string pipe = folder.path + "/pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // No writer ever opens the pipe: a blocking open would never return.
    HostFile fromPipe = ReadHostFile(pipe);
    EXPECT_EQ(fromPipe.block, nullptr);
    HostFile fromFolder = ReadHostFile(folder.path);
    EXPECT_EQ(fromFolder.block, nullptr);
    HostFile missing = ReadHostFile(folder.path + "/missing.json");
    EXPECT_EQ(missing.block, nullptr);
    EXPECT_EQ(missing.length, 0);
}

// With the runner's file areas set, names are read from the save area first, then from the
// game's folder, and nothing else is read.
class SpinePlatformFileAreas : public ::testing::Test {
protected:
    SpinePlatformFileAreas() {
        save = folder.path + "/save";
        game = folder.path + "/game";
        WriteFile(save + "/.keep", "");
        WriteFile(game + "/.keep", "");
        LoadSave_SetFolders(save.c_str(), game.c_str(), game.c_str());
    }
    ~SpinePlatformFileAreas() override { LoadSave_SetFolders(nullptr, nullptr, nullptr); }

    std::string Read(const std::string& path) {
        HostFile file = ReadHostFile(path);
        const std::string text = file.block != nullptr ? std::string(file.block, size_t(file.length)) : "(none)";
        spine::Spine_Free(file.block);
        return text;
    }

    ConsoleCapture console;
    TemporaryFolder folder;
    std::string save, game;
};

TEST_F(SpinePlatformFileAreas, TheSaveAreaFirstThenTheGameFolderAndNothingElse) {
    WriteFile(game + "/hero.json", "game");
    WriteFile(game + "/both.json", "game");
    WriteFile(save + "/both.json", "save");
    WriteFile(folder.path + "/outside.json", "outside");
    EXPECT_EQ(Read(game + "/hero.json"), "game");
    EXPECT_EQ(Read(game + "/both.json"), "save");
    EXPECT_EQ(Read(folder.path + "/outside.json"), "(none)");
    EXPECT_EQ(Read(game + "/../outside.json"), "(none)");
}

} // namespace
