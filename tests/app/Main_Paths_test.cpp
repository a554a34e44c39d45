/*
 * Checks how the program derives its folders from a path, the environment and the game's name. The
 * path tests call their functions directly, while the save-area tests share a fixture, set the
 * variables before each call and expect an empty string when no folder can be named.
 */
#include "Main_TestSupport.h"

#include "app/Main_Paths.h"
#include "support/Scoped_Env.h"

#include <cstdlib>
#include <unistd.h>

namespace {

using namespace main_test;

TEST(MainPaths, GameDirectory) {
    struct Case {
        const char* path;
        const char* directory;
    };
    // The last slash of either kind ends the directory and comes out as '/', so a\b\c.win gives
    // a\b/ with its earlier backslash kept.
    const Case cases[] = {
        {"/a/b/c.win", "/a/b/"},  {"/c.win", "/"},           {"c.win", "./"}, {"", "./"},
        {"a\\b\\c.win", "a\\b/"}, {"/x\\y/z.win", "/x\\y/"},
    };
    for (const Case& c : cases) EXPECT_EQ(Main_GetGameDirectory(c.path), c.directory) << c.path;
}

TEST(MainPaths, AbsolutePath) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(Main_AbsolutePath("/a/./b/../c.win"), "/a/c.win");
    EXPECT_EQ(Main_AbsolutePath("x.win"), std::string(cwd) + "/x.win");
    EXPECT_EQ(Main_AbsolutePath(""), "");
}

TEST(MainPaths, ExecutablePathIsThisProgram) {
    const std::string path = Main_GetExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(access(path.c_str(), X_OK), 0);
}

// The tests change HOME and XDG_DATA_HOME; both are put back afterwards.
class MainSaveArea : public MainProgramTest {
protected:
    ScopedEnv home_{"HOME"};
    ScopedEnv dataHome_{"XDG_DATA_HOME"};
};

TEST_F(MainSaveArea, FollowsTheDataHomeOfTheUser) {
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/home/", 1);
    EXPECT_EQ(Main_SaveAreaFor("Game"), "/data/home/Game/");
    // A relative value counts as unset, so the folder comes from HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(Main_SaveAreaFor("Game"), "/home/player/.local/share/Game/");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Main_SaveAreaFor("Game"), "/home/player/.local/share/Game/");
    EXPECT_EQ(Main_SaveAreaFor(""), "");
    EXPECT_EQ(Main_SaveAreaFor(nullptr), "");
    unsetenv("HOME");
    EXPECT_EQ(Main_SaveAreaFor("Game"), "");
}

TEST_F(MainSaveArea, ThePrefixIsComputedOnceAndLogged) {
    setenv("XDG_DATA_HOME", "/data", 1);
    RunnerServices& global = Main_Services();
    // The table is process-wide, so the replaced getter must be put back at the end.
    const RunnerServices saved = global;
    static const char* s_name = "";
    global.Header_GetGameName = [] { return s_name; };
    // An empty prefix is not kept: the next call still computes one, and only that one is fixed
    // and logged.
    EXPECT_EQ(Main_GetSavePrefix(), "");
    s_name = "Shrine";
    EXPECT_EQ(Main_GetSavePrefix(), "/data/Shrine/");
    s_name = "Other";
    EXPECT_EQ(Main_GetSavePrefix(), "/data/Shrine/");
    EXPECT_EQ(startup.text, "SavePrePend = /data/Shrine/\n");
    global = saved;
}

} // namespace
