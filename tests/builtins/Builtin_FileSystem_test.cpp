// File system built-ins: names taken apart, existence, deletion, renaming and copying in the
// save area only, folders, the ordering of file searches, programs, the command line and the
// environment.
#include "builtins/Builtin_Platform_Fixture.h"

#include "platform/Platform_Hooks.h"

#include <sys/stat.h>

namespace {

using FileSystemBuiltins = PlatformBuiltins;

// Checks the built-ins for file names, files, folders, searches, programs and the environment
// against a game folder and a save folder. Lookups see both folders, while whatever creates,
// replaces, renames or deletes acts on the save area alone. Return values differ between the
// calls: file_copy gives 0 for success and -1 for failure, whereas deleting and renaming give 1
// and 0. The hooks changed for the command line are put back within the test that sets them.
TEST_F(FileSystemBuiltins, FileNamesAreTakenApart) {
    struct Case {
        const char* name;
        const char* argument;
        const char* second; // null: one argument
        const char* expected;
    };
    // Both kinds of slash separate folders. The extension starts at the last dot of the whole
    // text, so "data.old\readme" gives ".old\readme". A new extension replaces the old one
    // together with its dot, so "bak" turns save.dat into savebak, and a dot is added only where
    // the name had no extension and the new one is not empty.
    const Case cases[] = {
        {"filename_name", "C:\\games\\x\\y.txt", nullptr, "y.txt"},
        {"filename_dir", "C:\\games\\x\\y.txt", nullptr, "C:\\games\\x"},
        {"filename_path", "C:\\games\\x\\y.txt", nullptr, "C:\\games\\x\\"},
        {"filename_path", "/games/x/y.txt", nullptr, "/games/x/"},
        {"filename_drive", "C:\\games\\x\\y.txt", nullptr, "C:"},
        {"filename_drive", "/games/y.txt", nullptr, ""},
        {"filename_ext", "data.old\\readme", nullptr, ".old\\readme"},
        {"filename_ext", "readme", nullptr, ""},
        {"filename_change_ext", "save.dat", ".bak", "save.bak"},
        {"filename_change_ext", "save.dat", "bak", "savebak"},
        {"filename_change_ext", "readme", "bak", "readme.bak"},
        {"filename_change_ext", "readme", ".bak", "readme.bak"},
        {"filename_change_ext", "readme", "", "readme"},
        {"filename_path", "nowhere.txt", nullptr, ""},
        {"filename_dir", "nowhere.txt", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.argument);
        std::vector<RValue> args = {Str(c.argument)};
        // A null second argument means the call takes one argument, which is different from
        // passing an empty text.
        if (c.second != nullptr) args.push_back(Str(c.second));
        EXPECT_EQ(Text(c.name, std::move(args)), c.expected);
    }
    EXPECT_TRUE(NoReports());
}

TEST_F(FileSystemBuiltins, ABareNameTakesTheFolderOfTheFileItResolvesTo) {
    Put(Save("saved.txt"), "s");
    Put(Game("shipped.txt"), "g");
    // The path form keeps the final slash and the folder form drops it, as with names that carry a
    // folder of their own.
    EXPECT_EQ(Text("filename_path", {Str("saved.txt")}), Save(""));
    EXPECT_EQ(Text("filename_dir", {Str("saved.txt")}), root + "/save");
    EXPECT_EQ(Text("filename_path", {Str("shipped.txt")}), Game(""));
}

TEST_F(FileSystemBuiltins, MissingNamesForPathAndDirAreFatal) {
    for (const char* name : {"filename_path", "filename_dir"}) {
        SCOPED_TRACE(name);
        // Reset for each name, because the fatal latch left by the first would let the second pass
        // without a fatal report of its own.
        Error_ResetState();
        g_ErrorState.headless = true;
        // A number is not converted to text here. It counts as a missing name, and the result is
        // the empty text.
        EXPECT_EQ(Text(name, {Num(3)}), "");
        EXPECT_TRUE(ReportedOnly(std::string("null string passed to ") + name));
        EXPECT_TRUE(g_ErrorState.fatalLatch) << "the report is fatal";
    }
}

TEST_F(FileSystemBuiltins, ExistenceDeletionRenamingAndCopyingStayInTheSaveArea) {
    Put(Game("shipped.txt"), "game");
    Put(Save("mine.txt"), "mine");
    std::filesystem::create_directories(Save("folder"));
    EXPECT_EQ(Number("file_exists", {Str("shipped.txt")}), 1);
    EXPECT_EQ(Number("file_exists", {Str("mine.txt")}), 1);
    EXPECT_EQ(Number("file_exists", {Str("folder")}), 0) << "a folder is no file";
    EXPECT_EQ(Number("file_exists", {Str("none.txt")}), 0);

    // file_exists has just found this file in the game folder, but deleting and renaming look only
    // in the save area and so find nothing.
    EXPECT_EQ(Number("file_delete", {Str("shipped.txt")}), 0);
    EXPECT_EQ(Number("file_rename", {Str("shipped.txt"), Str("moved.txt")}), 0);
    EXPECT_TRUE(Exists(Game("shipped.txt")));

    // The source may come from the game folder, while the target goes to the save area, where the
    // folder copies is made on the way.
    EXPECT_EQ(Number("file_copy", {Str("shipped.txt"), Str("copies/one.txt")}), 0);
    EXPECT_EQ(Get(Save("copies/one.txt")), "game");
    EXPECT_EQ(Number("file_copy", {Str("mine.txt"), Str("copies/one.txt")}), 0) << "the target is replaced";
    EXPECT_EQ(Get(Save("copies/one.txt")), "mine");
    EXPECT_EQ(Number("file_copy", {Str("none.txt"), Str("x.txt")}), -1);
    EXPECT_NE(DebugText().find("Unable to open source file none.txt\n"), std::string::npos);
    EXPECT_EQ(Number("file_copy", {Str("mine.txt"), Str("../escape.txt")}), -1);
    EXPECT_NE(DebugText().find("Unable to open destination file ../escape.txt\n"), std::string::npos);

    EXPECT_EQ(Number("file_rename", {Str("mine.txt"), Str("copies/one.txt")}), 0) << "the target exists";
    EXPECT_EQ(Number("file_rename", {Str("mine.txt"), Str("renamed.txt")}), 1);
    EXPECT_EQ(Get(Save("renamed.txt")), "mine");
    EXPECT_EQ(Number("file_delete", {Str("renamed.txt")}), 1);
    EXPECT_FALSE(Exists(Save("renamed.txt")));
    EXPECT_EQ(Number("file_attributes", {Str("copies/one.txt"), Num(0)}), 0x20);
    EXPECT_EQ(Number("file_attributes", {Str("none.txt"), Num(0)}), 0);
    EXPECT_FALSE(Exists(root + "/escape.txt"));
}

TEST_F(FileSystemBuiltins, FoldersAreMadeAndRemovedInTheSaveArea) {
    std::filesystem::create_directories(Game("levels"));
    EXPECT_EQ(Number("directory_exists", {Str("levels")}), 1) << "the game folder counts for the test";
    EXPECT_EQ(Number("directory_exists", {Str("made")}), 0);
    // Both separators work within one name, and the missing parent folders are made too.
    EXPECT_EQ(Number("directory_create", {Str("made\\deep/er")}), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Save("made/deep/er")));
    Put(Save("made/deep/file.txt"), "f");
    // The folder is not empty: it goes together with its subfolders and the file in them.
    EXPECT_TRUE(NoResult("directory_destroy", {Str("made")}));
    EXPECT_FALSE(Exists(Save("made")));
    Call("directory_destroy", {Str("levels")});
    EXPECT_TRUE(std::filesystem::is_directory(Game("levels"))) << "the game folder is never changed";
    EXPECT_EQ(Number("directory_create", {Str("../outside")}), 0);
    EXPECT_FALSE(Exists(root + "/outside"));
}

TEST_F(FileSystemBuiltins, SearchesGiveSaveAreaNamesFirstEachOnceThenTheEmptyText) {
    // b is made before a, so the expected order does not come from the order of creation. a.sav
    // lies in both areas and must appear once, and the folder slots.sav is left out while the
    // attributes are 0.
    Put(Save("b.sav"), "");
    Put(Save("a.sav"), "");
    Put(Game("a.sav"), "");
    Put(Game("c.sav"), "");
    std::filesystem::create_directories(Save("slots.sav"));
    std::vector<std::string> found;
    for (std::string name = Text("file_find_first", {Str("*.sav"), Num(0)}); !name.empty();
         name = Text("file_find_next")) {
        found.push_back(name);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"a.sav", "b.sav", "c.sav"}));
    EXPECT_EQ(Text("file_find_next"), "");
    EXPECT_EQ(Text("file_find_next"), "");
    // With 16.7 the folder is listed as well. It comes before c.sav, as the names of the save area
    // precede those of the game folder.
    EXPECT_EQ(Text("file_find_first", {Str("*.sav"), Num(16.7)}), "a.sav");
    EXPECT_EQ(Text("file_find_next"), "b.sav");
    EXPECT_EQ(Text("file_find_next"), "slots.sav");
    // c.sav has not been given yet, so the empty text that follows comes from the close and not
    // from a finished search.
    Call("file_find_close");
    EXPECT_EQ(Text("file_find_next"), "");
    EXPECT_EQ(Text("file_find_first", {Str("*.none"), Num(0)}), "");
    // The folder above does hold the save and game folders, but a pattern that leaves the areas
    // finds nothing.
    EXPECT_EQ(Text("file_find_first", {Str("../*"), Num(0)}), "");
}

// The hook hands out a pointer to this list, so the list has to outlive each call made through the
// hook.
std::vector<std::string> s_tokens = {"runner", "-game", "x.win"};

TEST_F(FileSystemBuiltins, ParametersEnvironmentAndPrograms) {
    PlatformHooks hooks{};
    hooks.parameters = [] { return static_cast<const std::vector<std::string>*>(&s_tokens); };
    // The hooks are shared by the whole process, so the earlier set is kept and put back once the
    // command line has been checked.
    const PlatformHooks previous = Platform_Hooks();
    Platform_SetHooks(hooks);
    // The program name counts as well: index 0 is "runner", 1 is "-game", and 3 is the first index
    // past the end.
    EXPECT_EQ(Number("parameter_count"), 3);
    EXPECT_EQ(Text("parameter_string", {Num(1)}), "-game");
    EXPECT_EQ(Text("parameter_string", {Num(3)}), "");
    EXPECT_EQ(Text("parameter_string", {Num(-1)}), "");
    Platform_SetHooks(previous);

    ::setenv("RUNNER_BUILTIN_TEST", "here", 1);
    EXPECT_EQ(Text("environment_get_variable", {Str("RUNNER_BUILTIN_TEST")}), "here");
    ::unsetenv("RUNNER_BUILTIN_TEST");
    EXPECT_EQ(Text("environment_get_variable", {Str("RUNNER_BUILTIN_TEST")}), "");

    // The program runs in the current folder (the game folder here) with its arguments.
    EXPECT_EQ(Number("execute_program", {Str("/bin/sh"), Str("-c \"echo ran > ran.txt\""), Num(1)}), 0);
    EXPECT_EQ(Get(Game("ran.txt")), "ran\n");
    EXPECT_EQ(Number("execute_program", {Str("/no/such/program"), Str(""), Num(1)}), -1);
    EXPECT_NE(DebugText().find("Cannot execute /no/such/program\n"), std::string::npos);
    // A program file opened through the shell is started with the arguments; a FIFO says when.
    Put(Game("tool.sh"), "#!/bin/sh\necho \"$1\" > shell.fifo\n");
    ::chmod(Game("tool.sh").c_str(), 0755);
    // Opening a FIFO for reading blocks until a writer opens it. The read below therefore waits
    // for the script, with no need for execute_shell to wait or for the test to sleep.
    ASSERT_EQ(::mkfifo(Game("shell.fifo").c_str(), 0600), 0);
    EXPECT_EQ(Number("execute_shell", {Str(Game("tool.sh").c_str()), Str("opened")}), 0);
    EXPECT_EQ(Get(Game("shell.fifo")), "opened\n");
}

} // namespace
