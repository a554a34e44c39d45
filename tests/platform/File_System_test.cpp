// File-name texts, folders, searches, attributes, the temporary folder and starting programs.
#include "platform/File_System.h"
#include "platform/File_TempDirectory.h"
#include "platform/File_TestFolders.h"
#include "platform/Platform_Hooks.h"
#include "platform/Shell_Process.h"
#include "support/Scoped_Env.h"

#include <sys/stat.h>

namespace {

TEST(FileNames, TheNamePartsOfAPath) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
        const char* drive;
    };
    // Both separators end a folder name, in the same path too: "mixed/dir\f" gives the folder
    // "mixed/dir" and the name "f". The extension runs from the last dot of the whole text,
    // wherever the separators are, so "C:\dir.old\file" yields ".old\file". A separator at the
    // very start leaves an empty folder part.
    const Case cases[] = {
        {"C:\\a\\b.txt", "C:\\a", "b.txt", ".txt", "C:"},
        {"b.txt", "", "b.txt", ".txt", ""},
        {"\\b.txt", "", "b.txt", ".txt", ""},
        {"/games/x/y.sav", "/games/x", "y.sav", ".sav", ""},
        {"C:\\dir.old\\file", "C:\\dir.old", "file", ".old\\file", "C:"},
        {"mixed/dir\\f", "mixed/dir", "f", "", ""},
        {"file", "", "file", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Filename_Dir(c.path), c.dir);
        EXPECT_EQ(Filename_Name(c.path), c.name);
        EXPECT_EQ(Filename_Ext(c.path), c.ext);
        EXPECT_EQ(Filename_Drive(c.path), c.drive);
    }
    EXPECT_EQ(Filename_Dir(nullptr), "");
    std::string path = "a\\";
    Path_StripTrailingSlash(path);
    EXPECT_EQ(path, "a");
    // A lone slash is the root folder, so stripping it would turn an absolute path into an empty
    // one.
    path = "/";
    Path_StripTrailingSlash(path);
    EXPECT_EQ(path, "/");
    EXPECT_TRUE(Path_IsDotEntry("."));
    EXPECT_TRUE(Path_IsDotEntry(".."));
    EXPECT_FALSE(Path_IsDotEntry("..."));
}

using Folders = FileFolders;

TEST_F(Folders, TreesAreCreatedAndDeletedWhole) {
    // One call makes the missing parents as well, and a slash at the end is accepted.
    EXPECT_TRUE(Directory_CreateTree((root + "/t/a/b/c/").c_str()));
    EXPECT_TRUE(Directory_Exists((root + "/t/a/b/c").c_str()));
    EXPECT_TRUE(Directory_CreateTree((root + "/t/a").c_str())) << "an existing folder";
    EXPECT_FALSE(Directory_CreateTree("relative")) << "no separator: no parent";
    EXPECT_FALSE(Directory_CreateTree(""));
    Put(root + "/t/file", "x");
    // A plain file stands where a parent folder is needed, so the tree cannot be made.
    EXPECT_FALSE(Directory_CreateTree((root + "/t/file/sub").c_str()));

    // Linux would take "q\r" as one folder name. The folder "q" has to exist afterwards, which
    // shows that the backslash separates here as well.
    EXPECT_TRUE(File_CreateParentFolders((root + "/p/q\\r/s.txt").c_str()));
    EXPECT_TRUE(Directory_Exists((root + "/p/q").c_str())) << "cut at the backslash";
    EXPECT_FALSE(File_CreateParentFolders("bare.txt"));

    // Deleting removes files (read-only ones too) and links, never what a link points at.
    Put(root + "/t/a/b/c/deep.txt", "d");
    Put(root + "/t/a/ro.txt", "r");
    ::chmod((root + "/t/a/ro.txt").c_str(), 0444);
    // This folder lies outside the tree that is deleted and is reached from it through the link
    // alone. A delete that followed links would take keep.txt with it.
    Put(root + "/kept/keep.txt", "k");
    std::filesystem::create_directory_symlink(root + "/kept", root + "/t/a/link");
    EXPECT_TRUE(Directory_Delete((root + "/t/").c_str()));
    EXPECT_FALSE(Exists(root + "/t"));
    EXPECT_EQ(Get(root + "/kept/keep.txt"), "k");
    // The folder is already gone, and deleting a missing folder counts as a failure.
    EXPECT_FALSE(Directory_Delete((root + "/t").c_str()));
    EXPECT_FALSE(Directory_Delete(nullptr));
}

TEST_F(Folders, SearchesListEachNameOnceSaveAreaFirstInNameOrder) {
    Put(Save("b.sav"), "");
    Put(Save("a.sav"), "");
    Put(Save(".hidden.sav"), "");
    // This name is in both folders and must come out once. "0.sav" sorts before it but is listed
    // last, because sorting is done within a folder and the save area's names come first.
    Put(Game("a.sav"), "");
    Put(Game("0.sav"), "");
    Put(Game("c.txt"), "");
    // A folder whose name fits the mask, to show that it is listed when folders are asked for and
    // left out otherwise.
    std::filesystem::create_directories(Save("dir.sav"));
    ::chmod(Save("b.sav").c_str(), 0444);
    struct Case {
        int attributes;
        std::vector<std::string> names;
    };
    // Attribute 0 lists files, hidden and read-only ones included. The directory flag adds folders
    // to that list, while the hidden, read-only and system flags narrow it to entries that carry
    // the flag.
    const Case cases[] = {
        {0, {".hidden.sav", "a.sav", "b.sav", "0.sav"}},
        {FILE_ATTR_DIRECTORY, {".hidden.sav", "a.sav", "b.sav", "dir.sav", "0.sav"}},
        {FILE_ATTR_HIDDEN, {".hidden.sav"}},
        {FILE_ATTR_READONLY, {"b.sav"}},
        {FILE_ATTR_SYSTEM, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::vector<std::string> names;
        File_FindFirst(names, Save("*.sav"), Game("*.sav"), c.attributes);
        EXPECT_EQ(names, c.names);
    }
    std::vector<std::string> all;
    File_FindFirst(all, Save("*.*"), Game("*.*"), 0);
    // Three names come from the save area (.hidden.sav, a.sav, b.sav) and two from the game folder
    // (0.sav, c.txt). The second a.sav is a duplicate and dir.sav is a folder, so neither counts.
    EXPECT_EQ(all.size(), 5u) << "*.* matches every name";
    EXPECT_EQ(File_Attributes(Save("b.sav").c_str()), FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE);
    EXPECT_EQ(File_Attributes(Save("dir.sav").c_str()), FILE_ATTR_DIRECTORY);
    EXPECT_EQ(File_Attributes(Save(".hidden.sav").c_str()), FILE_ATTR_HIDDEN | FILE_ATTR_ARCHIVE);
    EXPECT_EQ(File_Attributes(Save("none").c_str()), 0);
    EXPECT_TRUE(File_Exists(Save("a.sav").c_str()));
    EXPECT_FALSE(File_Exists(Save("dir.sav").c_str()));
    EXPECT_TRUE(Directory_Exists(Save("dir.sav").c_str()));
}

TEST_F(Folders, TheTemporaryFolderIsOursAndOnlyItIsDeleted) {
    ScopedEnv temporary("TMPDIR", root.c_str());
    Put(root + "/others.tmp", "not ours");
    TempDirectory_Init();
    const std::string folder = TempDirectory_Get();
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test:
    // the folder must sit directly under TMPDIR with a name that begins with "runner_".
    EXPECT_EQ(folder.rfind(root + "/runner_", 0), 0u) << folder;
    EXPECT_EQ(folder.back(), '/');
    Put(folder + "made/by/game.tmp", "x");
    TempDirectory_Delete();
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(Get(root + "/others.tmp"), "not ours");
    EXPECT_EQ(TempDirectory_Get(), "");

    // Without a folder of its own nothing is deleted.
    ::setenv("TMPDIR", (root + "/missing").c_str(), 1);
    TempDirectory_Init();
    // When no folder can be made, the TMPDIR path itself is handed out with a slash added. It is
    // shared with other programs, so the delete has to tell it from a folder that Init made.
    EXPECT_EQ(TempDirectory_Get(), root + "/missing/");
    TempDirectory_Delete();
}

TEST(FileEnvironment, VariablesAreReadOrMissing) {
    ::setenv("RUNNER_TEST_VARIABLE", "value", 1);
    std::string value;
    EXPECT_TRUE(Platform_GetEnv("RUNNER_TEST_VARIABLE", &value));
    EXPECT_EQ(value, "value");
    ::unsetenv("RUNNER_TEST_VARIABLE");
    EXPECT_FALSE(Platform_GetEnv("RUNNER_TEST_VARIABLE", &value));
    EXPECT_FALSE(Platform_GetEnv(nullptr, &value));
}

TEST(ShellCommandLines, SplitLikeWindowsPrograms) {
    struct Case {
        const char* line;
        std::vector<std::string> parts;
    };
    // Runs of spaces separate once, and leading ones are dropped. Quotes keep spaces inside a part
    // and may open in the middle of a word, so a"b c"d is the single part "ab cd". An empty pair
    // of quotes still makes a part, and a backslash before a quote makes it an ordinary character.
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},       {"  prog   \"two words\" x", {"prog", "two words", "x"}},
        {"prog \"\" end", {"prog", "", "end"}}, {"prog say\\\"hi\\\"", {"prog", "say\"hi\""}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},  {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Shell_SplitCommandLine(c.line), c.parts) << c.line;
}

// These two live outside the test so that the pump lambda can reach them without capturing
// anything.
int s_pumps = 0;
std::string s_goFifo;

TEST_F(Folders, ProgramsStartWithTheirArgumentsInTheirFolder) {
    // Waiting: the exit code comes back and the program ran in the given folder.
    int code = -1;
    // The result says whether the program started, not how it ended: exit code 3 still gives true,
    // and the code arrives through the pointer.
    EXPECT_TRUE(Process_Start({"/bin/sh", "-c", "pwd > where.txt; exit 3"}, Save("").c_str(), true, &code));
    EXPECT_EQ(code, 3);
    // pwd prints the folder without its last slash, so that slash is cut from the expected text.
    EXPECT_EQ(Get(Save("where.txt")), Save("").substr(0, Save("").size() - 1) + "\n");
    // The double quotes are used up by the splitting, which makes two arguments. The single quotes
    // inside are left for sh, which keeps "a b" together.
    EXPECT_TRUE(Shell_RunProgram("/bin/sh", "-c \"echo 'a b' > args.txt\"", Save("").c_str(), true));
    EXPECT_EQ(Get(Save("args.txt")), "a b\n");

    // The window's messages are pumped while waiting: this program ends only once the pump has
    // run, since the pump writes the line it waits for.
    s_goFifo = Save("go.fifo");
    ASSERT_EQ(::mkfifo(s_goFifo.c_str(), 0600), 0);
    s_pumps = 0;
    PlatformHooks hooks{};
    // Opening a FIFO for writing blocks until a reader opens it, so the line is written on the
    // first call alone. A later open could find the reader gone and hang the test.
    hooks.pumpMessages = [] {
        if (s_pumps++ == 0) std::ofstream(s_goFifo) << "go\n";
    };
    const PlatformHooks previous = Platform_Hooks();
    Platform_SetHooks(hooks);
    EXPECT_TRUE(Shell_RunProgram("/bin/sh", "-c \"read line < go.fifo; exit 5\"", Save("").c_str(), true));
    Platform_SetHooks(previous);
    EXPECT_GE(s_pumps, 1);

    // Not waiting: the call returns once the program has started; a FIFO tells when it ran.
    const std::string fifo = Save("ran.fifo");
    // The FIFO must exist before the program starts. Otherwise the redirection would create a
    // plain file, and the read below could come before the text was written; reading a FIFO waits
    // for the writer and for its close.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(Process_Start({"/bin/sh", "-c", "echo ran > ran.fifo"}, Save("").c_str(), false));
    EXPECT_EQ(Get(fifo), "ran\n");

    // A program that does not exist, or a folder that does not, fails the start.
    EXPECT_FALSE(Process_Start({"/no/such/program"}, nullptr, true));
    EXPECT_FALSE(Process_Start({"/no/such/program"}, nullptr, false));
    // The program itself exists, so the missing folder is the one reason left for the failure.
    EXPECT_FALSE(Process_Start({"/bin/true"}, (root + "/no/folder").c_str(), false));
    EXPECT_FALSE(Shell_RunProgram(nullptr, "x", nullptr, false));
    EXPECT_FALSE(Process_Start({}, nullptr, false));
    // An executable file is started itself by the shell's open.
    Put(Save("tool.sh"), "#!/bin/sh\necho \"$1\" > opened.txt\n");
    ::chmod(Save("tool.sh").c_str(), 0755);
    // The open does not have to wait for the script, so a FIFO again makes the read wait for its
    // output. The script's relative file name also shows that it ran in the save area.
    ASSERT_EQ(::mkfifo(Save("opened.txt").c_str(), 0600), 0);
    EXPECT_TRUE(Shell_Open(Save("tool.sh").c_str(), "param", Save("").c_str()));
    EXPECT_EQ(Get(Save("opened.txt")), "param\n");
    EXPECT_FALSE(Shell_Open("", nullptr, nullptr));
}

} // namespace
