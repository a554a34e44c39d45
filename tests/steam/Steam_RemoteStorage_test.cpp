// Cloud files and the whole-file workshop publishing on the fake library, through the
// built-ins: writing (never past the text), local files found in the save area first, reading,
// the direct queries, sharing, and a publish that ends whatever its shares answer.
#include "Steam_TestSupport.h"

#include "support/Builtin_ListCaller.h"

#include "steam/Steam_Builtins.h"
#include "steam/Steam_RemoteStorage.h"

#include <fstream>
#include <sys/stat.h>

namespace {

using steam_test::SteamTest;

// Runs a built-in of the Steam list by name and returns its answer as a number; a text answer
// needs TextFromList instead.
double SteamCloudTest_Number(const char* name, std::vector<RValue> args) {
    return NumberFromList(Steam_Builtins(), name, std::move(args));
}

class SteamCloud : public SteamTest {
protected:
    void SetUp() override {
        SteamTest::SetUp();
        // Leaves an empty log and call list behind, which the exact comparisons in the tests rely
        // on.
        StartSettled();
    }
    // Clears the folders here rather than in the tests, because TearDown also runs after an
    // assertion has ended a test early. A test that never set them loses nothing by it.
    void TearDown() override {
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        SteamTest::TearDown();
    }
    // A save area and a game folder inside the test's folder.
    void UseFolders() {
        mkdir((folder + "/save").c_str(), 0755);
        mkdir((folder + "/game").c_str(), 0755);
        LoadSave_SetFolders((folder + "/save").c_str(), (folder + "/game").c_str(), (folder + "/game").c_str());
    }
    // The path is relative to the test's folder. A stream does not create folders, so UseFolders
    // has to run before anything is written under save/ or game/.
    void WriteFile(const std::string& path, const std::string& bytes) const {
        std::ofstream(folder + "/" + path, std::ios::binary) << bytes;
    }
};

TEST_F(SteamCloud, AWriteStoresAtMostTheTextAndForgetsTheOldFileFirst) {
    struct Case {
        double size;
        const char* stored;
    };
    // The text has five bytes. A size of 3 cuts it, 5 fits, 500 is held to the five that exist,
    // and -2 counts as 0 and stores an empty file.
    for (const Case c : {Case{3, "abc"}, Case{5, "abcde"}, Case{500, "abcde"}, Case{-2, ""}}) {
        SCOPED_TRACE(c.size);
        fake->calls.clear();
        // The answer is 1 for all four sizes: a shortened or empty write is still a successful
        // one.
        EXPECT_EQ(SteamCloudTest_Number("steam_file_write",
                                        {make_string("save.txt"), make_string("abcde"), make_real(c.size)}),
                  1);
        EXPECT_EQ(fake->files["save.txt"], c.stored);
        // The order is part of the rule: forget the old file, write, then set the platforms. The
        // byte count is the stored one, so the size 500 shows as "FileWrite save.txt 5".
        EXPECT_EQ(fake->calls,
                  (std::vector<std::string>{"FileForget save.txt",
                                            "FileWrite save.txt " + std::to_string(std::string(c.stored).size()),
                                            "SetSyncPlatforms save.txt ffffffff"}));
    }
    fake->fileWriteSucceeds = false;
    fake->calls.clear();
    EXPECT_EQ(SteamCloudTest_Number("steam_file_write", {make_string("x"), make_string("abc"), make_real(3)}), 0);
    // The platforms are set only after a write that worked.
    EXPECT_TRUE(fake->CallsStartingWith("SetSyncPlatforms").empty());
}

TEST_F(SteamCloud, WritingALocalFilePrefersTheSaveAreaOverTheGameFolder) {
    UseFolders();
    // The two copies differ in content, so the stored bytes tell which file was read.
    WriteFile("save/level.dat", "from the save area");
    WriteFile("game/level.dat", "from the game folder");
    WriteFile("game/only.dat", "game only");
    EXPECT_EQ(SteamCloudTest_Number("steam_file_write_file", {make_string("cloud.dat"), make_string("level.dat")}), 1);
    EXPECT_EQ(fake->files["cloud.dat"], "from the save area");
    EXPECT_EQ(SteamCloudTest_Number("steam_file_write_file", {make_string("cloud2.dat"), make_string("only.dat")}), 1);
    // With no copy in the save area the game folder is used.
    EXPECT_EQ(fake->files["cloud2.dat"], "game only");
    EXPECT_EQ(SteamCloudTest_Number("steam_file_write_file", {make_string("c"), make_string("missing.dat")}), 0);
    EXPECT_NE(console.debug.text.find("Failed to find local file missing.dat\n"), std::string::npos);
    // A name that leads out of both areas is refused like any missing file.
    EXPECT_EQ(SteamCloudTest_Number("steam_file_write_file", {make_string("c"), make_string("../secret")}), 0);
    // Neither refused name may leave a cloud file behind. The lookup uses count, since asking with
    // [] would create the entry.
    EXPECT_EQ(fake->files.count("c"), 0u);
}

TEST_F(SteamCloud, ReadingAnswersTheFileOrTheEmptyTextAfterOneLine) {
    fake->files["notes.txt"] = "hello";
    // A file that exists but is empty. Its answer is the same as for a missing file, so only the
    // log can tell the two apart.
    fake->files["empty.txt"] = "";
    EXPECT_EQ(steam_test::TextFromList(Steam_Builtins(), "steam_file_read", {make_string("notes.txt")}), "hello");
    EXPECT_EQ(steam_test::TextFromList(Steam_Builtins(), "steam_file_read", {make_string("empty.txt")}), "");
    EXPECT_EQ(console.debug.text, "");
    EXPECT_EQ(steam_test::TextFromList(Steam_Builtins(), "steam_file_read", {make_string("missing.txt")}), "");
    // The whole log is this one line, so the two reads before it wrote nothing.
    EXPECT_EQ(console.debug.text, "File read failed: file does not exist\n");
}

TEST_F(SteamCloud, TheDirectQueriesAnswerWhatTheLibrarySays) {
    fake->files["a"] = "12345";
    EXPECT_EQ(SteamCloudTest_Number("steam_file_exists", {make_string("a")}), 1);
    EXPECT_EQ(SteamCloudTest_Number("steam_file_exists", {make_string("b")}), 0);
    EXPECT_EQ(SteamCloudTest_Number("steam_file_persisted", {make_string("a")}), 1);
    // Counts bytes: "12345" has five.
    EXPECT_EQ(SteamCloudTest_Number("steam_file_size", {make_string("a")}), 5);
    EXPECT_EQ(SteamCloudTest_Number("steam_get_quota_total", {}), 1000000);
    EXPECT_EQ(SteamCloudTest_Number("steam_get_quota_free", {}), 400000);
    // Only the account's switch is turned off, and the application's answer must not follow it.
    fake->cloudForAccount = false;
    EXPECT_EQ(SteamCloudTest_Number("steam_is_cloud_enabled_for_app", {}), 1);
    EXPECT_EQ(SteamCloudTest_Number("steam_is_cloud_enabled_for_account", {}), 0);
    EXPECT_EQ(SteamCloudTest_Number("steam_file_delete", {make_string("a")}), 1);
    // The first delete removed the file, so the second finds nothing and answers 0.
    EXPECT_EQ(SteamCloudTest_Number("steam_file_delete", {make_string("a")}), 0);
}

TEST_F(SteamCloud, ASharedFileAnswersOnlyInTheLog) {
    // Only a file that is already in remote storage can be shared; a missing one is refused before
    // anything is uploaded.
    EXPECT_EQ(SteamCloudTest_Number("steam_file_share", {make_string("nothing")}), 0);
    EXPECT_EQ(console.debug.text, "File share failed: \"nothing\" does not exist, must write first\n");
    fake->files["a"] = "x";
    console.debug.text.clear();
    // 1 means that the request went out. Whether the share worked is known only after the next
    // step, and only from the log.
    EXPECT_EQ(SteamCloudTest_Number("steam_file_share", {make_string("a")}), 1);
    // The step returns the events it raised, and a share raises none, whether it works or not.
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(console.debug.text, "Uploading a to cloud...\nFile share success\n");
    fake->shareResult = 2;
    console.debug.text.clear();
    SteamCloudTest_Number("steam_file_share", {make_string("a")});
    Step();
    EXPECT_NE(console.debug.text.find("File share failed with error: 2\n"), std::string::npos);
    // Without a call handle the share is known to have failed at once.
    fake->zeroCallHandles = true;
    console.debug.text.clear();
    // No step is needed here: the failure is logged within the call, and the answer is 0 instead
    // of 1.
    EXPECT_EQ(SteamCloudTest_Number("steam_file_share", {make_string("a")}), 0);
    EXPECT_EQ(console.debug.text, "Uploading a to cloud...\nFile share failed : IO Failure\n");
    // The call handles are still switched off. That only the logon line appears shows that the
    // logon is checked before the upload begins.
    fake->loggedOn = false;
    console.debug.text.clear();
    EXPECT_EQ(SteamCloudTest_Number("steam_file_share", {make_string("a")}), 0);
    EXPECT_EQ(console.debug.text, "File share failed: must be logged on\n");
}

// Publishes with a fixed title and description, which the tests find again in the recorded library
// call. An empty preview name means no separate preview.
double SteamCloudTest_Publish(const char* file, const char* preview) {
    return SteamCloudTest_Number("steam_publish_workshop_file",
                                 {make_string(file), make_string(preview), make_string("Title"), make_string("About")});
}

TEST_F(SteamCloud, APublishSharesTheFileAndPreviewThenPublishesThem) {
    fake->files["level.dat"] = "x";
    fake->files["shot.png"] = "y";
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", "shot.png"), 1);
    // Both shares go out at once, the file first, without waiting for an answer in between.
    EXPECT_EQ(fake->CallsStartingWith("FileShare"),
              (std::vector<std::string>{"FileShare level.dat", "FileShare shot.png"}));
    // One publish at a time: this one is refused while the shares of the first are still open.
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", ""), 0);
    EXPECT_NE(console.debug.text.find("Workshop publish already in progress...\n"), std::string::npos);
    // This step delivers the share answers, and the last of them sends the publish call. The
    // answer to that call needs another step, which is why the publish still counts as in progress
    // below.
    Step();
    EXPECT_EQ(fake->CallsStartingWith("PublishWorkshopFile"),
              std::vector<std::string>{"PublishWorkshopFile level.dat [shot.png] 480 Title About 0 -1 0"});
    EXPECT_TRUE(SteamRemoteStorage_PublishInProgress());
    Step();
    EXPECT_NE(console.debug.text.find("workshop publish success\n"), std::string::npos);
    EXPECT_FALSE(SteamRemoteStorage_PublishInProgress());
    // An empty preview name shares the one file.
    fake->calls.clear();
    // Accepted again, because the finished publish has cleared the progress flag.
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", ""), 1);
    EXPECT_EQ(fake->CallsStartingWith("FileShare"), std::vector<std::string>{"FileShare level.dat"});
}

TEST_F(SteamCloud, AFailedShareEndsThePublishWithoutPublishing) {
    fake->files["level.dat"] = "x";
    fake->shareResult = 2;
    // Answers 1 although the share will fail, since the failure only arrives with the step.
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", ""), 1);
    Step();
    EXPECT_FALSE(SteamRemoteStorage_PublishInProgress());
    // Without a shared file there is nothing to publish, so the second call never goes out.
    EXPECT_TRUE(fake->CallsStartingWith("PublishWorkshopFile").empty());
    EXPECT_NE(console.debug.text.find("File share failed with error: 2\n"), std::string::npos);
    // A new publish may start; this time its share has no call handle, which fails it at once.
    fake->shareResult = STEAM_RESULT_OK;
    fake->zeroCallHandles = true;
    // The same failure, but known at once, so the built-in itself answers 0.
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", ""), 0);
    EXPECT_FALSE(SteamRemoteStorage_PublishInProgress());
    fake->zeroCallHandles = false;
    // Works only if the immediate failure also cleared the flag; otherwise it would be refused as
    // already in progress.
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", ""), 1);
}

TEST_F(SteamCloud, APublishEndsWhenThePublishFailsOrCannotGoOut) {
    fake->files["level.dat"] = "x";
    // The share still succeeds; only the publish call that follows it fails. That takes two steps,
    // one for each answer.
    fake->publishResult = 2;
    SteamCloudTest_Publish("level.dat", "");
    Step();
    Step();
    EXPECT_NE(console.debug.text.find("Error publishing to workshop - error code 2\n"), std::string::npos);
    EXPECT_FALSE(SteamRemoteStorage_PublishInProgress());
    // The share goes out; the publish call that follows it gets no handle.
    console.debug.text.clear();
    SteamCloudTest_Publish("level.dat", "");
    // Set only now, after the share has received its handle. The step delivers that answer, and
    // the publish call sent from it is the one that gets none.
    fake->zeroCallHandles = true;
    Step();
    // Both lines stand directly after each other: the missing handle ends the publish within the
    // same step, with error code 0 because no answer ever came.
    EXPECT_NE(console.debug.text.find("File share success\nError publishing to workshop - error code 0\n"),
              std::string::npos)
        << console.debug.text;
    EXPECT_FALSE(SteamRemoteStorage_PublishInProgress());
}

TEST_F(SteamCloud, APublishRefusesMissingFilesAndALoggedOffUser) {
    // Nothing is stored yet, so the file itself is missing. The next attempt has the file but not
    // its preview.
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", ""), 0);
    fake->files["level.dat"] = "x";
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", "missing.png"), 0);
    fake->loggedOn = false;
    EXPECT_EQ(SteamCloudTest_Publish("level.dat", ""), 0);
    // One line for each refusal, in the order of the three attempts, each naming the file or the
    // logon that was at fault.
    EXPECT_EQ(console.debug.text, "Write file \"level.dat\" to remote storage first\n"
                                  "Write file \"missing.png\" to remote storage first\n"
                                  "Workshop publish error - user must be logged on\n");
    // The second attempt had a file that could be shared, so the preview is checked before the
    // first share goes out.
    EXPECT_TRUE(fake->CallsStartingWith("FileShare").empty());
}

} // namespace
