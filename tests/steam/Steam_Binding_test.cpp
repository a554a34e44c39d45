// The Steam binding: the application id file, loading and binding the library (our interface
// first), starting the API and the modules with their log lines, the fetch of the interfaces,
// the tick, the shutdown and a restart, and the callback glue.
#include "Steam_TestSupport.h"
#include "support/Text_InOrder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using steam_test::SteamTest;

// Reads the whole file as raw bytes. A file that cannot be opened yields the empty text, the same
// as an empty file, so a comparison with "7" or "480" also proves that the file exists.
std::string SteamBindingTest_ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Succeeds for whatever stat can find under the path, a folder as well as a file.
bool SteamBindingTest_Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class SteamWithoutLibrary : public SteamTest {
protected:
    // The null library leaves Steam_Init with nothing it can load, so a start in this fixture gets
    // no further than the loading step.
    SteamWithoutLibrary() : SteamTest(nullptr) {}
};

TEST_F(SteamWithoutLibrary, ApplicationIdZeroOrLessWritesNothingLoadsNothingAndLogsNothing) {
    for (const int32_t id : {0, -5}) {
        Steam_Init(id);
        // Both flags stay false: an unusable id counts as no attempt at all. A failed start also
        // answers false here, but it sets Steam_StartupFailed.
        EXPECT_FALSE(Steam_IsInitialised());
        EXPECT_FALSE(Steam_StartupFailed());
    }
    // Checked once after the loop, so a line written for either 0 or -5 would show.
    EXPECT_EQ(console.debug.text, "");
    EXPECT_FALSE(SteamBindingTest_Exists(folder + "/steam_appid.txt"));
}

TEST_F(SteamWithoutLibrary, AMissingLibraryIsLoggedInOrderAndSteamStaysOffForGood) {
    Steam_Init(7);
    // The id file is written before the library is loaded, so it is there although the start
    // fails. It holds only the decimal digits, without a line end.
    EXPECT_EQ(SteamBindingTest_ReadFile(folder + "/steam_appid.txt"), "7");
    // The reason after "error " comes from the system and differs between machines, so the list
    // names only the fixed text around it.
    EXPECT_TRUE(
        TextInOrder(console.debug.text, {"steamfile:" + folder + "/steam_appid.txt\n", "Steam_Init\n",
                                         "ERROR: Failed to load libsteam_api.so error ", "\n", "libsteam_api.so",
                                         "Failed LoadSteamLib() call: Error loading libsteam_api.so\n",
                                         "SteamInit failed: Error loading libsteam_api.so\n"}));
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_TRUE(Steam_StartupFailed());
    // The failed start-up is not tried again.
    console.debug.text.clear();
    // The line says "already initialised" although Steam is off: it is the answer to any further
    // start once one has been tried, whether that one worked or failed. Only Steam_ResetForTests
    // or a shutdown after a good start opens the way again in these tests.
    Steam_Init(7);
    EXPECT_EQ(console.debug.text, "Steam already initialised\n");
    // Off: the tick and the shutdown do nothing.
    Steam_Tick();
    // A shutdown after a good start logs "Steam_Shutdown"; here even that line must be missing,
    // which the unchanged log below proves.
    Steam_Shutdown();
    EXPECT_EQ(console.debug.text, "Steam already initialised\n");
}

TEST_F(SteamWithoutLibrary, AnIdFileThatCannotBeWrittenIsLoggedAndTheStartUpGoesOn) {
    // ExecutableFolder hands out a reference, so the test can redirect where the id file goes.
    // Nobody creates "missing", so opening the file in it fails.
    steam_test::ExecutableFolder() = folder + "/missing/folder";
    Steam_Init(9);
    // The last piece is the library failure this fixture brings about. Reaching it proves that the
    // failed id file did not end the start.
    EXPECT_TRUE(TextInOrder(console.debug.text, {"Failed to open " + folder + "/missing/folder/steam_appid.txt\n",
                                                 "Steam_Init\n", "SteamInit failed: "}));
}

class SteamLibraryVariant : public SteamTest {
protected:
    explicit SteamLibraryVariant(const char* library) : SteamTest(library) {}
};

class SteamWithoutAnEntryPoint : public SteamLibraryVariant {
protected:
    // This build of the fake library lacks SteamAPI_RunCallbacks, as the expected log line shows;
    // its interface version is in order, so the lookup gets as far as the ordinary entry points.
    SteamWithoutAnEntryPoint() : SteamLibraryVariant(RUNNER_STEAM_FAKE_WITHOUT_ENTRY) {}
};

TEST_F(SteamWithoutAnEntryPoint, EachMissingEntryPointIsOneLineAndTheBindingFails) {
    Steam_Init(480);
    EXPECT_FALSE(Steam_IsInitialised());
    // Exactly one line, because one entry point is missing. The whole log is printed if the count
    // is wrong.
    EXPECT_EQ(TextCount(console.debug.text, "ERROR: Failed to find function "), 1) << console.debug.text;
    EXPECT_TRUE(
        TextInOrder(console.debug.text, {"Steam_Init\n", "ERROR: Failed to find function SteamAPI_RunCallbacks error ",
                                         "Failed LoadSteamLib() call: Failed to find steam api functions\n",
                                         "SteamInit failed: Failed to find steam api functions\n"}));
    // A binding with a gap must never reach the library's start, or a later call could go through
    // a null function pointer.
    EXPECT_EQ(fake->initCalls, 0);
}

class SteamWithoutOurInterface : public SteamLibraryVariant {
protected:
    SteamWithoutOurInterface() : SteamLibraryVariant(RUNNER_STEAM_FAKE_WITHOUT_VERSION) {}
};

// The version entry is looked up before the others. If it is missing, the library does not offer
// the expected interface, and the start ends with the same message as for any other missing
// function.
TEST_F(SteamWithoutOurInterface, ALibraryWithoutTheVersionEntryIsRefusedBeforeAnythingIsCalled) {
    Steam_Init(480);
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_TRUE(
        TextInOrder(console.debug.text, {"ERROR: Failed to find function SteamAPI_RunnerInterfaceVersion error ",
                                         "SteamInit failed: Failed to find steam api functions\n"}));
    // No other entry point was even looked up, and nothing was called.
    EXPECT_EQ(TextCount(console.debug.text, "ERROR: Failed to find function "), 1);
    // Both checks are needed: the call list covers the calls the fake records, the counter its
    // start function.
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(fake->initCalls, 0);
}

TEST_F(SteamTest, ALibraryServingAnotherInterfaceVersionIsRefused) {
    // The library loads and has the version entry, but the text it returns ends in 000 where 001
    // is expected, so the comparison fails.
    fake->interfaceVersion = "RunnerSteamInterface000";
    Steam_Init(480);
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_TRUE(TextInOrder(
        console.debug.text,
        {"ERROR: libsteam_api.so serves interface RunnerSteamInterface000, expected RunnerSteamInterface001\n",
         "SteamInit failed: Failed to find steam api functions\n"}));
    // The version query itself leaves no entry in the list, for the log shows that it was
    // answered. Nothing else may have been called.
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(SteamTest, ASuccessfulStartLogsEveryStepAndStartsTheModules) {
    Steam_Init(480);
    // An assertion that ends the test, because the steps below use the warning hook and the
    // callbacks of a running library.
    ASSERT_TRUE(Steam_IsInitialised());
    EXPECT_EQ(SteamBindingTest_ReadFile(folder + "/steam_appid.txt"), "480");
    EXPECT_TRUE(TextInOrder(
        console.debug.text,
        {"steamfile:", "Steam_Init\n", "Steam - SteamAPI_InitSafe\n",
         "Steam - SteamClient()->SetWarningMessageHook()\n", "Steam - Steam_UserStats_Init()\n",
         "Steam - Steam_RemoteStorage_Init()\n", "Steam - Steam_Screenshots_Init()\n", "Steam - Steam_Friends_Init()\n",
         "Steam - Steam_UGC_Init()\n", "Logged in steam user id 66\n", "Found 0 subscribed items\n",
         "g_bSteamInitialised being set to true", "Steam_Init\n", "LoadSteamLib and _steamInit both ok\n"}));
    // The modules asked for the stats and hooked the screenshots; SteamAPI_Init is never called.
    EXPECT_EQ(fake->CallsStartingWith("RequestCurrentStats").size(), 1u);
    EXPECT_EQ(fake->CallsStartingWith("HookScreenshots 1").size(), 1u);
    // Counts exact matches on purpose. SteamAPI_Init is also the beginning of SteamAPI_InitSafe,
    // so a search by prefix would find the call that is expected on the next line.
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "SteamAPI_Init"), 0);
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "SteamAPI_InitSafe"), 1);
    // Three stats notices, the overlay, the screenshot request and three item notices.
    EXPECT_EQ(fake->callbacks.size(), 8u);
    // The warning hook writes the library's text as it is.
    ASSERT_NE(fake->warningHook, nullptr);
    console.debug.text.clear();
    // Calls the hook the way the library would. The text must arrive without an added line end,
    // since the exact comparison below allows none.
    fake->warningHook(2, "a warning without a line end");
    EXPECT_EQ(console.debug.text, "a warning without a line end");
    // A second start while running only says so.
    console.debug.text.clear();
    Steam_Init(480);
    EXPECT_EQ(console.debug.text, "Steam already initialised\n");
}

// The library binds without trouble here, but its start function answers false. That counts as a
// failed start, so no module is started and no callback registered.
TEST_F(SteamTest, InitSafeFalseMeansNoClientAndSteamStaysOff) {
    fake->initSafe = false;
    Steam_Init(480);
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_TRUE(Steam_StartupFailed());
    const std::string why = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";
    // The reason is logged last, after the short line from the call itself, and carries the text
    // meant for the player.
    EXPECT_TRUE(TextInOrder(console.debug.text, {"Steam - SteamAPI_InitSafe\n", "SteamAPI_InitSafe() failed\n",
                                                 "Steam_Init\n", "SteamInit failed: " + why + "\n"}));
    EXPECT_EQ(console.debug.text.find("Steam - Steam_UserStats_Init()"), std::string::npos);
    EXPECT_TRUE(fake->callbacks.empty());
}

TEST_F(SteamTest, AShortFetchLeavesTheLaterInterfacesNullAndTheStartGoesOn) {
    // The fetch goes through the interfaces in a fixed order and stops at the first null. With the
    // user stats missing, user, friends, utils and matchmaking servers are already filled, while
    // apps, remote storage, UGC and video stay null even though the library would serve them.
    fake->nullInterfaces = {STEAMUSERSTATS_INTERFACE_VERSION};
    Start();
    const SteamInterfaces& api = Steam_Api();
    EXPECT_NE(api.user, nullptr);
    EXPECT_NE(api.friends, nullptr);
    EXPECT_NE(api.utils, nullptr);
    EXPECT_NE(api.matchmakingServers, nullptr);
    EXPECT_EQ(api.userStats, nullptr);
    EXPECT_EQ(api.apps, nullptr);
    EXPECT_EQ(api.remoteStorage, nullptr);
    EXPECT_EQ(api.ugc, nullptr);
    EXPECT_EQ(api.video, nullptr);
    EXPECT_NE(console.debug.text.find("SteamUGC is NULL, stopping init\n"), std::string::npos);
    // No client interface at all: nothing is fetched, the start still completes.
    Steam_ResetForTests();
    // Cleared so that the missing client alone accounts for the null interfaces in the second
    // start.
    fake->nullInterfaces.clear();
    fake->nullClient = true;
    Start();
    EXPECT_EQ(Steam_Api().user, nullptr);
}

TEST_F(SteamTest, TheTickDeliversCallbacksAndTheShutdownUnregistersEverythingInOrder) {
    Start();
    // Shows that the start left notices waiting; without this the empty queue after the step would
    // prove nothing.
    EXPECT_FALSE(fake->queue.empty());
    Step();
    EXPECT_TRUE(fake->queue.empty());
    console.debug.text.clear();
    Steam_Shutdown();
    EXPECT_FALSE(Steam_IsInitialised());
    // An exact comparison: unregistering the callbacks must not write lines of its own.
    EXPECT_EQ(console.debug.text, "Steam_Shutdown\n");
    EXPECT_EQ(fake->shutdownCalls, 1);
    EXPECT_TRUE(fake->callbacks.empty());
    EXPECT_TRUE(fake->callResults.empty());
    // The library's shutdown must be the last recorded call, so the modules have to withdraw their
    // registrations before it, while the library is still up.
    EXPECT_EQ(fake->calls.back(), "SteamAPI_Shutdown");
    // A game switch starts the binding anew.
    Steam_Init(480);
    EXPECT_TRUE(Steam_IsInitialised());
    // One start came from Start and one from the restart, so the shutdown really cleared the state
    // that otherwise answers "already initialised".
    EXPECT_EQ(fake->initCalls, 2);
}

// ---- the callback glue ----------------------------------------------------------------------

struct SteamGlueOwner {
    // Notes the answer as text, with " io" added when the failure flag is set: leaderboard 5 with
    // a failure becomes "5 io".
    void OnFound(LeaderboardFindResult_t* result, bool ioFailure) {
        seen.push_back(std::to_string(result->leaderboard) + (ioFailure ? " io" : ""));
    }
    void OnOverlay(GameOverlayActivated_t* notice) { seen.push_back("overlay " + std::to_string(notice->active)); }
    std::vector<std::string> seen;
};

TEST_F(SteamTest, ACallResultTakesOnlyTheAnswerToTheCallItHoldsNow) {
    Start();
    SteamGlueOwner owner;
    CCallResult<SteamGlueOwner, LeaderboardFindResult_t> result;
    // The number and the size come from the answer type given to the template, so they are known
    // before any call is set.
    EXPECT_EQ(result.callbackNumber, 1104);
    EXPECT_EQ(result.GetCallbackSizeBytes(), static_cast<int>(sizeof(LeaderboardFindResult_t)));
    result.Set(41, &owner, &SteamGlueOwner::OnFound);
    // Setting the object again withdraws 41 and registers 42, because one object holds one call at
    // a time.
    result.Set(42, &owner, &SteamGlueOwner::OnFound);
    EXPECT_EQ(fake->callResults.count(41), 0u);
    ASSERT_EQ(fake->callResults.count(42), 1u);
    LeaderboardFindResult_t answer{5, 1};
    // The answer to the replaced call is stale.
    result.Run(&answer, false, 41);
    EXPECT_TRUE(owner.seen.empty());
    // A failed transfer is still an answer. The owner gets it with the flag set, and the object
    // then holds 0, meaning no call.
    result.Run(&answer, true, 42);
    EXPECT_EQ(owner.seen, std::vector<std::string>{"5 io"});
    EXPECT_EQ(result.Held(), 0u);
    // Once answered, a repeat of the same answer is stale too.
    result.Run(&answer, false, 42);
    EXPECT_EQ(owner.seen.size(), 1u);
    // Destroying an armed result withdraws its registration.
    {
        CCallResult<SteamGlueOwner, LeaderboardFindResult_t> armed;
        armed.Set(43, &owner, &SteamGlueOwner::OnFound);
        EXPECT_EQ(fake->callResults.count(43), 1u);
    }
    EXPECT_EQ(fake->callResults.count(43), 0u);
}

TEST_F(SteamTest, ACallbackIsRegisteredForItsNumberUntilItIsDestroyed) {
    Start();
    SteamGlueOwner owner;
    // The modules have registered callbacks of their own by now, so the test compares against this
    // count rather than against zero.
    const size_t before = fake->callbacks.size();
    {
        CCallback<SteamGlueOwner, GameOverlayActivated_t> callback(&owner, &SteamGlueOwner::OnOverlay);
        EXPECT_EQ(callback.callbackNumber, 331);
        EXPECT_NE(callback.callbackFlags & CCallbackBase::FLAG_REGISTERED, 0);
        EXPECT_EQ(fake->callbacks.size(), before + 1);
        fake->QueueNotice(GameOverlayActivated_t{1});
        Steam_Tick();
        EXPECT_EQ(owner.seen, std::vector<std::string>{"overlay 1"});
        // The three-argument form forwards.
        GameOverlayActivated_t off{0};
        // The base class offers the form with a failure flag and a call number. The cast selects
        // it, and the owner still receives only the notice.
        static_cast<CCallbackBase&>(callback).Run(&off, false, 0);
        EXPECT_EQ(owner.seen.back(), "overlay 0");
    }
    EXPECT_EQ(fake->callbacks.size(), before);
    // Without an owner nothing is registered.
    CCallback<SteamGlueOwner, GameOverlayActivated_t> idle(nullptr, nullptr);
    EXPECT_EQ(fake->callbacks.size(), before);
}

} // namespace
