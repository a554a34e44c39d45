// The interim save-area layer: where names land, which names are refused, and whole-file
// reads and writes in a temporary folder.
#include "core/Memory_Manager.h"
#include "ds/Stream_FileAccess.h"
#include "platform/Platform_SaveArea.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// Each test gets a fresh folder from mkdtemp. The game folder is given with a trailing slash,
// which the mapped game paths below show is not doubled.
class SaveArea : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/save_area_XXXXXX";
        root_ = ::mkdtemp(pattern);
        SaveArea_SetFolders((root_ + "/save").c_str(), (root_ + "/game/").c_str());
    }
    void TearDown() override {
        SaveArea_SetFolders(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string root_;
};

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // The old value is copied because the string getenv points at may change once setenv runs.
        if (had_) old_ = old;
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // Puts the old value back, or unsets the name if it was unset before.
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};
} // namespace

TEST_F(SaveArea, FolderFollowsXdgDataHome) {
    {
        ScopedEnv data("XDG_DATA_HOME", "/data/home/");
        // An absolute XDG_DATA_HOME gets the name appended, and its trailing slash is not doubled.
        ASSERT_TRUE(SaveArea_Init("bullets"));
        EXPECT_EQ(SaveArea_Folder(), "/data/home/bullets");
    }
    {
        // A relative XDG_DATA_HOME is ignored, so the folder falls back to HOME/.local/share.
        ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
        ScopedEnv home("HOME", "/home/player");
        ASSERT_TRUE(SaveArea_Init("bullets"));
        EXPECT_EQ(SaveArea_Folder(), "/home/player/.local/share/bullets");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        // With neither variable set there is no folder, and Init fails.
        EXPECT_FALSE(SaveArea_Init("bullets"));
    }
    // The name must be a single folder name, so empty names, names with separators and dot names
    // are refused.
    for (const char* bad : {"", "a/b", "a\\b", "..", "."}) EXPECT_FALSE(SaveArea_Init(bad)) << bad;
}

TEST_F(SaveArea, NamesMapIntoTheFolderOrAreRefused) {
    const std::string save = root_ + "/save";
    const struct {
        const char* name;
        bool accepted;
        std::string path;
    } cases[] = {
        {"slot1.sav", true, save + "/slot1.sav"},
        {"profiles\\one\\data.bin", true, save + "/profiles/one/data.bin"},
        {"./a//b/./c", true, save + "/a/b/c"},
        {"", false, ""},
        {"..", false, ""},
        {"../outside.bin", false, ""},
        {"a/../../outside.bin", false, ""},
        {"a\\..\\b", false, ""},
        {"/etc/passwd", false, ""},
        {"C:\\Windows\\win.ini", false, ""},
        {"c:relative", false, ""},
        {".", false, ""},
        {"/", false, ""},
    };
    // Backslashes count as slashes, and "." and empty parts drop out. Any ".." is refused, even
    // where it would stay inside, as "a\\..\\b" shows. Root, drive-letter and empty names are
    // refused as well.
    for (const auto& c : cases) {
        std::string path;
        EXPECT_EQ(SaveArea_MapName(c.name, &path), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(path, c.path) << c.name;
        }
    }
    std::string path;
    EXPECT_FALSE(SaveArea_MapName(nullptr, &path));
    // An absolute path is accepted only inside the folder (not a sibling sharing its prefix).
    EXPECT_TRUE(SaveArea_MapName((save + "/inside.bin").c_str(), &path));
    EXPECT_EQ(path, save + "/inside.bin");
    // save plus "x" shares the folder's prefix but is a sibling, so it is refused.
    EXPECT_FALSE(SaveArea_MapName((save + "x/inside.bin").c_str(), &path));
    // An absolute path that climbs out with .. is refused.
    EXPECT_FALSE(SaveArea_MapName((save + "/../game/x").c_str(), &path));
    // Game names map the same way, into the game folder.
    EXPECT_TRUE(SaveArea_MapGameName("level.dat", &path));
    EXPECT_EQ(path, root_ + "/game/level.dat");
    EXPECT_FALSE(SaveArea_MapGameName("../save/x", &path));
}

TEST_F(SaveArea, WritesCreateFoldersAndReadsGiveWholeFiles) {
    const std::string bytes("a\0b\xff", 4);
    // The write creates deep and er before storing the four bytes, zero and 0xff included.
    ASSERT_TRUE(SaveArea_WriteFile("deep/er/file.bin", bytes.data(), 4));
    EXPECT_TRUE(SaveArea_FileExists("deep/er/file.bin"));
    EXPECT_TRUE(SaveArea_FileExists("deep\\er\\file.bin"));
    EXPECT_FALSE(SaveArea_FileExists("deep/er")) << "a folder is not a file";
    int size = -1;
    void* block = SaveArea_ReadFile("deep/er/file.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(block), static_cast<size_t>(size)), bytes);
    // The block comes from the memory manager, so it is freed with MEM_FREE.
    MEM_FREE(block);

    // A null buffer with size 0 writes an empty file, and reading it gives a non-null block with
    // size 0.
    EXPECT_TRUE(SaveArea_WriteFile("empty.bin", nullptr, 0));
    block = SaveArea_ReadFile("empty.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    MEM_FREE(block);

    EXPECT_EQ(SaveArea_ReadFile("missing.bin", &size), nullptr);
    // A missing file gives null and sets the size to 0.
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(SaveArea_WriteFile("../escape.bin", "x", 1));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/escape.bin"));
    // A negative size is refused.
    EXPECT_FALSE(SaveArea_WriteFile("neg.bin", "x", -1));
}

TEST_F(SaveArea, PickedPathsAreAcceptedForSavingOnly) {
    const std::string picked = root_ + "/picked";
    const std::string target = picked + "/export.bin";
    // A path outside the save area is refused until its prefix is accepted.
    EXPECT_FALSE(SaveArea_WriteFile(target.c_str(), "x", 1));
    SaveArea_AcceptSavePrefix(picked.c_str());
    EXPECT_TRUE(SaveArea_WriteFile(target.c_str(), "x", 1));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(SaveArea_FileExists(target.c_str())) << "reads stay in the save area";
    // Even under an accepted prefix, a path with .. is refused.
    EXPECT_FALSE(SaveArea_WriteFile((picked + "/../escape.bin").c_str(), "x", 1));
}

TEST_F(SaveArea, DataStructureFilesGoThroughTheLayer) {
    // Routes the data-structure file calls through this layer.
    SaveArea_InstallDsFiles();
    {
        std::filesystem::create_directories(root_ + "/game");
        std::ofstream(root_ + "/game/shared.txt") << "from the game";
    }
    ASSERT_TRUE(DsFiles_WriteSave("mine.txt", "from the save", 13));
    int size = 0;
    // Only the game folder holds shared.txt so far, so it is read from there.
    void* block = DsFiles_ReadSaveOrBundle("shared.txt", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(block), static_cast<size_t>(size)), "from the game");
    MEM_FREE(block);
    // A save-area file of the same name comes first.
    ASSERT_TRUE(DsFiles_WriteSave("shared.txt", "saved", 5));
    block = DsFiles_ReadSaveOrBundle("shared.txt", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(block), static_cast<size_t>(size)), "saved");
    MEM_FREE(block);
    // BundleFileExists looks only in the game folder, so the save-only mine.txt is not found.
    EXPECT_TRUE(DsFiles_BundleFileExists("shared.txt"));
    EXPECT_FALSE(DsFiles_BundleFileExists("mine.txt"));
    // Removing the hooks keeps later tests off the folder that is about to be deleted.
    DsFiles_Install(nullptr);
    DsFiles_InstallSavePrefixHook(nullptr);
}
