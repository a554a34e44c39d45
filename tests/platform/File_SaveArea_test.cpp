// Where script file names land: the mapping table for writing and reading, the refusals, the
// whitelists, symbolic links and the whole-file operations.
#include "platform/File_TestFolders.h"

#include "support/Console_Capture.h"
#include "support/Scoped_Env.h"

#include <climits>
#include <vector>

namespace {

using SaveArea = FileFolders;

TEST(SaveAreaFolder, FollowsXdgDataHomeElseTheHomeFolder) {
    {
        ScopedEnv data("XDG_DATA_HOME", "/data/home/");
        EXPECT_EQ(LoadSave_SaveFolderFor("bullets"), "/data/home/bullets/");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(LoadSave_SaveFolderFor("bullets"), "/home/player/.local/share/bullets/");
        for (const char* bad : {"", "a/b", "a\\b", "..", "."}) EXPECT_EQ(LoadSave_SaveFolderFor(bad), "") << bad;
        EXPECT_EQ(LoadSave_SaveFolderFor(nullptr), "");
    }
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(LoadSave_SaveFolderFor("bullets"), "");
}

TEST_F(SaveArea, SetUpCreatesTheMissingSaveFolder) {
    const std::string folder = root + "/deeper/still/game/";
    EXPECT_TRUE(LoadSave_SetUp(folder.c_str(), Game("").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(LoadSave_SavePrefix(), folder);
    // A folder that cannot be made (a file stands in its way) leaves no save area.
    Put(root + "/blocker", "x");
    EXPECT_FALSE(LoadSave_SetUp((root + "/blocker/game").c_str(), nullptr, nullptr));
    EXPECT_EQ(LoadSave_SavePrefix(), "");
    EXPECT_EQ(LoadSave_SavePath("x.txt"), "");
}

// The current folder is the game folder; both separators; names that climb or name other places.
TEST_F(SaveArea, NamesMapIntoTheSaveAreaForWritingAndTheGameFolderForReading) {
    const std::string save = root + "/save";
    const std::string game = root + "/game";
    struct Case {
        std::string name;
        std::string write; // "" refused
        std::string read;
    };
    const Case cases[] = {
        {"save.dat", save + "/save.dat", game + "/save.dat"},
        {"data\\levels.txt", save + "/data/levels.txt", game + "/data/levels.txt"},
        {"data/./x//y.txt", save + "/data/x/y.txt", game + "/data/x/y.txt"},
        {game + "/x.ini", save + "/x.ini", game + "/x.ini"}, // the working directory
        {game + "\\sub\\x.ini", save + "/sub/x.ini", game + "/sub/x.ini"},
        {save + "/inside.bin", save + "/inside.bin", ""}, // already in the save area
        {save + "x/sibling.bin", "", ""},                 // shares only a prefix
        {"/etc/passwd", "", ""},
        {"..", "", ""},
        {"../outside.bin", "", ""},
        {"a/../b.bin", "", ""},
        {"a\\..\\..\\b.bin", "", ""},
        {save + "/../game/x", "", ""},
        {"C:\\Windows\\win.ini", "", ""},
        {"c:relative", "", ""},
        {"", "", ""},
    };
    ConsoleCapture console;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadSave_SavePath(c.name.c_str()), c.write);
        EXPECT_EQ(LoadSave_BundlePath(c.name.c_str()), c.read);
    }
    EXPECT_EQ(LoadSave_SavePath(nullptr), "");
    EXPECT_EQ(LoadSave_BundlePath(nullptr), "");
    // Refusals of writes are logged with the full path; reads say nothing.
    EXPECT_NE(console.debug.text.find("Error! not allowing save with filename '/etc/passwd'\n"), std::string::npos)
        << console.debug.text;
    EXPECT_EQ(console.debug.text.find("Warning!"), std::string::npos);
}

TEST_F(SaveArea, ACurrentFolderElsewhereStillMapsRelativeNamesIntoTheAreas) {
    std::filesystem::create_directories(root + "/other");
    ASSERT_EQ(::chdir((root + "/other").c_str()), 0);
    EXPECT_EQ(LoadSave_SavePath("x.txt"), Save("x.txt"));
    EXPECT_EQ(LoadSave_BundlePath("x.txt"), Game("x.txt"));
    // The game folder through the working directory.
    EXPECT_EQ(LoadSave_SavePath(Game("cfg/x.ini").c_str()), Save("cfg/x.ini"));
}

// A save area below the current folder (a home folder): a path already in it is not nested again.
TEST_F(SaveArea, APathInsideTheSaveAreaIsNotNestedWhenTheAreaLiesUnderTheCurrentFolder) {
    ASSERT_EQ(::chdir(root.c_str()), 0);
    EXPECT_EQ(LoadSave_SavePath(Save("a/b.txt").c_str()), Save("a/b.txt"));
    EXPECT_EQ(LoadSave_SavePath("c.txt"), Save("c.txt"));
}

TEST_F(SaveArea, WithoutASavePrefixEveryWriteIsRefused) {
    LoadSave_SetFolders(nullptr, Game("").c_str(), Game("").c_str());
    ConsoleCapture console;
    EXPECT_EQ(LoadSave_SavePath("x.txt"), "");
    EXPECT_FALSE(LoadSave_WriteSaveFile("x.txt", "x", 1));
    EXPECT_FALSE(Exists(Game("x.txt")));
    EXPECT_EQ(LoadSave_BundlePath("x.txt"), Game("x.txt"));
}

TEST_F(SaveArea, OverlongResultsAreRefused) {
    const std::string longName(LOADSAVE_PATH_MAX, 'n');
    EXPECT_EQ(LoadSave_SavePath(longName.c_str()), "");
    EXPECT_EQ(LoadSave_BundlePath(longName.c_str()), "");
    const std::string fits(200, 'n');
    EXPECT_EQ(LoadSave_SavePath(fits.c_str()), Save(fits));
}

TEST_F(SaveArea, SymbolicLinksThatLeadOutAreRefused) {
    const std::string outside = root + "/outside";
    Put(outside + "/secret.txt", "secret");
    std::filesystem::create_directories(Save(""));
    std::filesystem::create_directory_symlink(outside, Save("escape"));
    std::filesystem::create_directory_symlink(outside, Game("escape"));
    std::filesystem::create_symlink(outside + "/secret.txt", Game("secret.txt"));
    std::filesystem::create_symlink(outside + "/new.txt", Save("dangling.txt"));
    // A link that stays inside is fine.
    Put(Game("real/level.txt"), "level");
    std::filesystem::create_directory_symlink(Game("real"), Game("alias"));

    ConsoleCapture console;
    EXPECT_EQ(LoadSave_SavePath("escape/secret.txt"), "");
    EXPECT_EQ(LoadSave_SavePath("escape/new.txt"), "");
    EXPECT_EQ(LoadSave_SavePath("dangling.txt"), "");
    EXPECT_EQ(LoadSave_BundlePath("escape/secret.txt"), "");
    EXPECT_EQ(LoadSave_BundlePath("secret.txt"), "");
    EXPECT_FALSE(LoadSave_WriteSaveFile("escape/new.txt", "x", 1));
    EXPECT_FALSE(Exists(outside + "/new.txt"));
    int size = 0;
    EXPECT_EQ(LoadSave_ReadBundleFile("secret.txt", &size), nullptr);
    EXPECT_EQ(TakeBlock(LoadSave_ReadBundleFile("alias/level.txt", &size), size), "level");
}

TEST_F(SaveArea, PickedPathsOpenTheWhitelistedPlaces) {
    const std::string picked = root + "/picked/export.bin";
    ConsoleCapture console;
    EXPECT_EQ(LoadSave_SavePath(picked.c_str()), "");
    PickedPaths_Add(PickedPathList::Save, picked.c_str(), false);
    // An exact entry ignores case; reading is not opened by a save pick.
    EXPECT_EQ(LoadSave_SavePath(picked.c_str()), picked);
    const std::string upper = root + "/picked/EXPORT.BIN";
    EXPECT_EQ(LoadSave_SavePath(upper.c_str()), upper);
    EXPECT_EQ(LoadSave_BundlePath(picked.c_str()), "");
    EXPECT_EQ(console.debug.text.find("Warning!"), std::string::npos);

    PickedPaths_Add(PickedPathList::Bundle, picked.c_str(), false);
    EXPECT_EQ(LoadSave_BundlePath(picked.c_str()), picked);

    // A prefix entry is case-sensitive and covers everything below it.
    const std::string folder = root + "/workshop/";
    PickedPaths_Add(PickedPathList::Save, folder.c_str(), true);
    EXPECT_TRUE(PickedPaths_ContainsPrefix(PickedPathList::Save, (folder + "a/b.txt").c_str()));
    EXPECT_FALSE(PickedPaths_ContainsPrefix(PickedPathList::Save, (root + "/WORKSHOP/a").c_str()));
    EXPECT_FALSE(PickedPaths_ContainsPrefix(PickedPathList::Save, picked.c_str()));
    EXPECT_TRUE(LoadSave_WriteSaveFile((folder + "a/b.txt").c_str(), "w", 1));
    EXPECT_EQ(Get(folder + "a/b.txt"), "w");

    // A picked path inside the game folder is still redirected into the save area.
    PickedPaths_Add(PickedPathList::Save, Game("picked.sav").c_str(), false);
    EXPECT_EQ(LoadSave_SavePath(Game("picked.sav").c_str()), Save("picked.sav"));
    EXPECT_NE(console.debug.text.find("Warning! Save location - redirected to: '" + Save("picked.sav") + "'\n"),
              std::string::npos);
    // ".." is refused even under a picked prefix.
    EXPECT_EQ(LoadSave_SavePath((folder + "../escape").c_str()), "");
}

TEST_F(SaveArea, WholeFilesAreWrittenReadExistAndDeleted) {
    const std::string bytes("a\0b\xff", 4);
    ASSERT_TRUE(LoadSave_WriteSaveFile("deep/er/file.bin", bytes.data(), 4));
    EXPECT_TRUE(LoadSave_SaveFileExists("deep/er/file.bin"));
    EXPECT_TRUE(LoadSave_SaveFileExists("deep\\er\\file.bin"));
    EXPECT_FALSE(LoadSave_SaveFileExists("deep/er")) << "a folder is not a file";
    int size = -1;
    EXPECT_EQ(TakeBlock(LoadSave_ReadSaveFile("deep/er/file.bin", &size), size), bytes);

    // An empty file is a one-byte cleared block of size 0.
    ASSERT_TRUE(LoadSave_WriteSaveFile("empty.bin", nullptr, 0));
    void* block = LoadSave_ReadSaveFile("empty.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(*static_cast<char*>(block), 0);
    MEM_FREE(block);

    EXPECT_EQ(LoadSave_ReadSaveFile("missing.bin", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(LoadSave_WriteSaveFile("neg.bin", "x", -1));

    // A replaced file holds exactly the new bytes and nothing is left beside it.
    ASSERT_TRUE(LoadSave_WriteSaveFile("deep/er/file.bin", "new", 3));
    EXPECT_EQ(Get(Save("deep/er/file.bin")), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Save("deep/er")), {}), 1);

    // Only save-area files are deleted.
    Put(Game("shipped.txt"), "game");
    EXPECT_FALSE(LoadSave_DeleteFile("shipped.txt"));
    EXPECT_TRUE(Exists(Game("shipped.txt")));
    EXPECT_TRUE(LoadSave_DeleteFile("deep/er/file.bin"));
    EXPECT_FALSE(Exists(Save("deep/er/file.bin")));
    EXPECT_FALSE(LoadSave_DeleteFile("deep/er/file.bin"));
}

TEST_F(SaveArea, ReadersLookInTheSaveAreaFirst) {
    Put(Game("shared.txt"), "from the game");
    EXPECT_EQ(LoadSave_ResolveExisting("shared.txt"), Game("shared.txt"));
    ASSERT_TRUE(LoadSave_WriteSaveFile("shared.txt", "saved", 5));
    EXPECT_EQ(LoadSave_ResolveExisting("shared.txt"), Save("shared.txt"));
    EXPECT_EQ(LoadSave_ResolveExisting("none.txt"), "");

    // The data structures read and write through the same rules.
    int size = 0;
    EXPECT_EQ(TakeBlock(DsFiles_ReadSaveOrBundle("shared.txt", &size), size), "saved");
    EXPECT_TRUE(DsFiles_BundleFileExists("shared.txt"));
    EXPECT_TRUE(DsFiles_WriteSave("ds.txt", "ds", 2));
    EXPECT_EQ(Get(Save("ds.txt")), "ds");
    // A prefix the buffers accept goes on the save whitelist.
    DsFiles_AcceptSavePrefix((root + "/chosen").c_str());
    EXPECT_TRUE(DsFiles_WriteSave((root + "/chosen/x.bin").c_str(), "c", 1));
    EXPECT_EQ(Get(root + "/chosen/x.bin"), "c");
}

} // namespace
