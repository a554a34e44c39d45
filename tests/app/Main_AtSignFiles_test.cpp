/*
 * Checks the step that turns at signs in file names into folders, using real files in a temporary
 * folder. Each test writes some files, calls Main_MoveAtSignFiles once or more, then compares the
 * returned number of moved files and what is on disk. One group covers moves into new and existing
 * folders; the rest covers names, file kinds and collisions that must leave everything as it was.
 */
#include "app/Main_AtSignFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

class MainAtSignFiles : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override {
        char pattern[] = "/tmp/runner_atsign_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        ASSERT_FALSE(error) << "could not remove " << folder;
    }

    std::string Path(const std::string& relative) const { return folder + "/" + relative; }
    void Write(const std::string& relative, const std::string& contents, mode_t mode = 0644) const {
        std::ofstream(Path(relative)) << contents;
        // Set after the temporary stream has closed, so a read-only mode can't get in the way of
        // writing the contents. Unlike a mode given at creation, it is not narrowed by the umask.
        chmod(Path(relative).c_str(), mode);
    }
    std::string Read(const std::string& relative) const {
        std::ifstream file(Path(relative));
        std::stringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }
    bool IsFile(const std::string& relative) const {
        struct stat info;
        // lstat looks at the entry itself, so a symbolic link counts neither as a file nor, below,
        // as a folder.
        return lstat(Path(relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    bool IsFolder(const std::string& relative) const {
        struct stat info;
        return lstat(Path(relative).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
};

TEST_F(MainAtSignFiles, MovesIntoTheFoldersTheNameSpellsCreatingThem) {
    Write("sounds@music@title.ogg", "ogg");
    Write("top@file.txt", "top");
    Write("plain.txt", "plain");
    // Two files move, and plain.txt has no at sign, so it is not counted.
    EXPECT_EQ(Main_MoveAtSignFiles(folder.c_str()), 2);
    EXPECT_TRUE(IsFolder("sounds"));
    EXPECT_TRUE(IsFolder("sounds/music"));
    EXPECT_EQ(Read("sounds/music/title.ogg"), "ogg");
    EXPECT_EQ(Read("top/file.txt"), "top");
    EXPECT_FALSE(IsFile("sounds@music@title.ogg"));
    EXPECT_FALSE(IsFile("top@file.txt"));
    EXPECT_EQ(Read("plain.txt"), "plain");
}

TEST_F(MainAtSignFiles, ExistingFoldersAreUsed) {
    ASSERT_EQ(mkdir(Path("data").c_str(), 0755), 0);
    Write("data/old.txt", "old");
    Write("data@new.txt", "new");
    EXPECT_EQ(Main_MoveAtSignFiles(folder.c_str()), 1);
    EXPECT_EQ(Read("data/new.txt"), "new");
    EXPECT_EQ(Read("data/old.txt"), "old");
}

TEST_F(MainAtSignFiles, FilesThatMustNotMoveStay) {
    Write(".hidden@a.txt", "h");
    Write("readonly@a.txt", "r", 0444);
    ASSERT_EQ(mkdir(Path("folder@a").c_str(), 0755), 0);
    // The link's target does not exist, which doesn't matter as the link itself is what must be
    // passed over.
    ASSERT_EQ(symlink("plain", Path("link@a").c_str()), 0);
    // Names whose parts are empty or step out of the folder.
    Write("@lead.txt", "1");
    Write("trail@", "2");
    Write("double@@a.txt", "3");
    Write("up@..@escape.txt", "4");
    Write("dot@.@a.txt", "5");
    EXPECT_EQ(Main_MoveAtSignFiles(folder.c_str()), 0);
    for (const char* name : {".hidden@a.txt", "readonly@a.txt", "@lead.txt", "trail@", "double@@a.txt",
                             "up@..@escape.txt", "dot@.@a.txt"}) {
        EXPECT_TRUE(IsFile(name)) << name;
    }
    EXPECT_TRUE(IsFolder("folder@a"));
    EXPECT_FALSE(IsFolder("readonly"));
    EXPECT_FALSE(IsFolder(".hidden"));
    EXPECT_FALSE(IsFolder("up"));
}

TEST_F(MainAtSignFiles, AnExistingTargetIsNotOverwritten) {
    ASSERT_EQ(mkdir(Path("t").c_str(), 0755), 0);
    Write("t/f.txt", "kept");
    Write("t@f.txt", "incoming");
    // A file that stays because its target is taken is not counted as moved, and both contents
    // survive.
    EXPECT_EQ(Main_MoveAtSignFiles(folder.c_str()), 0);
    EXPECT_EQ(Read("t/f.txt"), "kept");
    EXPECT_EQ(Read("t@f.txt"), "incoming");
}

TEST_F(MainAtSignFiles, AFileInTheWayOfAFolderLeavesTheNameAlone) {
    Write("block", "file");
    Write("block@a.txt", "a");
    EXPECT_EQ(Main_MoveAtSignFiles(folder.c_str()), 0);
    EXPECT_EQ(Read("block@a.txt"), "a");
    EXPECT_EQ(Read("block"), "file");
}

TEST_F(MainAtSignFiles, MissingOrEmptyFolderMovesNothing) {
    EXPECT_EQ(Main_MoveAtSignFiles(Path("absent").c_str()), 0);
    EXPECT_EQ(Main_MoveAtSignFiles(""), 0);
    // A null folder is accepted and treated like an empty one.
    EXPECT_EQ(Main_MoveAtSignFiles(nullptr), 0);
}

} // namespace
