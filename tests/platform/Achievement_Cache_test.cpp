// The achievement cache's file and sender, and the script-call queue drained at the start of the
// asynchronous stage.
#include "External_TestFolders.h"

#include "core/Code_Entry.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "core/Value_TestSupport.h"
#include "ds/DS_Queue.h"
#include "platform/Achievement_Cache.h"
#include "platform/Platform_Family.h"
#include "support/Console_Capture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one record in the file's layout: four bytes of kind with the lowest first, the name's
// characters, a zero byte, then four bytes of value, again lowest first. A record is therefore 9
// bytes plus the name's length, so kind 1, name "a" and value 5 make 10 bytes. Nothing stores the
// name's length, so a name must not hold a zero byte itself.
Bytes CacheRecord(uint32_t kind, const std::string& name, uint32_t value) {
    Bytes bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(kind >> shift));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
    return bytes;
}

class AchievementCache : public ExternalFolders {
protected:
    // The cache and the enabled flag are shared by the whole process, so both are put back before
    // and after each test. The base fixture comes up first and goes down last because the cache
    // path is built from its save folder.
    void SetUp() override {
        ExternalFolders::SetUp();
        AchievementCache_Reset();
        Achievements_SetEnabled(false);
    }
    void TearDown() override {
        AchievementCache_Reset();
        Achievements_SetEnabled(false);
        ExternalFolders::TearDown();
    }
    std::string CachePath() const { return SaveFolder() + "/playerachievementcache.dat"; }
    // Opening for output truncates, so an empty vector leaves a file of zero length rather than no
    // file. The stream closes on return, which puts the bytes in the file before the cache is
    // asked to load it.
    void WriteCache(const Bytes& bytes) {
        std::ofstream out(CachePath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A missing file gives an empty result just as an empty file does; tests that must tell the
    // two apart also ask CacheExists.
    Bytes ReadCache() const {
        std::ifstream in(CachePath(), std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool CacheExists() const { return std::filesystem::exists(CachePath()); }
};

TEST_F(AchievementCache, AOneRecordFileIsReadAndWrittenBackWithTheSameBytes) {
    // Spelled out byte by byte so that CacheRecord is itself checked against fixed bytes before
    // the other tests build on it.
    const Bytes file = {0x01, 0x00, 0x00, 0x00, 0x61, 0x00, 0x05, 0x00, 0x00, 0x00};
    EXPECT_EQ(CacheRecord(1, "a", 5), file);
    WriteCache(file);
    PlatformFamily_Start();
    ASSERT_EQ(AchievementCache_Entries().size(), 1u);
    EXPECT_EQ(AchievementCache_Entries().front().kind, 1u);
    EXPECT_EQ(AchievementCache_Entries().front().name, "a");
    EXPECT_EQ(AchievementCache_Entries().front().value, 5u);
    EXPECT_FALSE(Achievements_Enabled());
    // With the file gone, the bytes read at the end can only come from the shutdown writing the
    // entries out again.
    std::filesystem::remove(CachePath());
    PlatformFamily_Shutdown();
    EXPECT_EQ(ReadCache(), file);
}

// With no entries, shutdown must not create a file that was not there, nor remove or fill one that
// was there and empty.
TEST_F(AchievementCache, AnEmptyOrMissingFileStaysSo) {
    PlatformFamily_Start();
    PlatformFamily_Shutdown();
    EXPECT_FALSE(CacheExists());
    WriteCache({});
    PlatformFamily_Start();
    EXPECT_TRUE(AchievementCache_Entries().empty());
    PlatformFamily_Shutdown();
    EXPECT_TRUE(CacheExists());
    EXPECT_TRUE(ReadCache().empty());
}

// The start-up registers the built-ins before the game has named its save area: the cache then
// reads and writes no file anywhere (a name taken against the current folder would be refused,
// or written beside the program), and once the area is there its file is the one used.
TEST_F(AchievementCache, BeforeTheSaveAreaIsSetNoFileIsTouchedAndNoneRefused) {
    const Bytes stored = CacheRecord(1, "kept", 7);
    WriteCache(stored);
    const std::filesystem::path here = std::filesystem::current_path();
    // The current folder is moved to the game folder so that a file written under a bare relative
    // name would land where the check below looks for it. The setting belongs to the process, so
    // it is restored before the later checks.
    std::filesystem::current_path(GameFolder());
    // A null first argument leaves the save area unset, although the folder itself exists and
    // already holds the stored file.
    LoadSave_SetFolders(nullptr, GameFolder().c_str(), GameFolder().c_str());
    {
        ConsoleCapture consoles;
        PlatformFamily_Start();
        EXPECT_TRUE(AchievementCache_Entries().empty()) << "no area, no file to read";
        AchievementCache_Add(1, "new", 9);
        PlatformFamily_Shutdown();
        EXPECT_EQ(consoles.debug.text.find("not allowing save"), std::string::npos) << consoles.debug.text;
    }
    std::filesystem::current_path(here);
    EXPECT_FALSE(std::filesystem::exists(GameFolder() + "/playerachievementcache.dat"));
    EXPECT_EQ(ReadCache(), stored) << "the area's file is left alone";

    // With the area set, the cache reads the area's file and writes back into it.
    LoadSave_SetFolders(SaveFolder().c_str(), GameFolder().c_str(), GameFolder().c_str());
    // The "new" entry added without an area is still in memory, and a load does not read the file
    // while entries are held, so the cache is emptied first.
    AchievementCache_Reset();
    AchievementCache_Load();
    ASSERT_EQ(AchievementCache_Entries().size(), 1u);
    EXPECT_EQ(AchievementCache_Entries().front().name, "kept");
    // No shutdown follows, so the comparison below shows that adding an entry writes the file at
    // once, with the new record after the stored one.
    AchievementCache_Add(1, "new", 9);
    Bytes both = stored;
    const Bytes added = CacheRecord(1, "new", 9);
    both.insert(both.end(), added.begin(), added.end());
    EXPECT_EQ(ReadCache(), both);
}

TEST_F(AchievementCache, ARecordCutShortIsDroppedAndTheFileKeepsTheWholeOnes) {
    Bytes file = CacheRecord(1, "first", 7);
    // The low bytes of this value are zero, so a reader that looked for a terminator outside the
    // name would lose its place here.
    const Bytes second = CacheRecord(2, "second", 0x3F800000);
    file.insert(file.end(), second.begin(), second.end());
    const Bytes whole = file;
    // The third record is 14 bytes long and cut + 1 of them are kept: 1 byte ends inside the kind,
    // 4 end just before the name, 6 end after "th", and 10 end after the terminator with no value
    // at all.
    for (size_t cut : {size_t(0), size_t(3), size_t(5), size_t(9)}) {
        AchievementCache_Reset();
        Bytes damaged = whole;
        const Bytes third = CacheRecord(1, "third", 1);
        damaged.insert(damaged.end(), third.begin(), third.begin() + static_cast<std::ptrdiff_t>(cut + 1));
        WriteCache(damaged);
        AchievementCache_Load();
        EXPECT_EQ(AchievementCache_Entries().size(), 2u) << cut;
        // Only a load has run since the damaged file was written, so the load itself has rewritten
        // it without the partial record.
        EXPECT_EQ(ReadCache(), whole) << cut;
    }
}

// The file offers 3000 records, n0 to n2999. Loading stops after 2049 of them, so the last one
// held is n2048, and a further add is ignored instead of pushing out an older entry. The file ends
// up with the same 2049 records; the other 951 are gone from it.
TEST_F(AchievementCache, ACacheHoldsAtMost2049Entries) {
    Bytes file;
    for (int i = 0; i < 3000; ++i) {
        const Bytes record = CacheRecord(1, "n" + std::to_string(i), static_cast<uint32_t>(i));
        file.insert(file.end(), record.begin(), record.end());
    }
    WriteCache(file);
    AchievementCache_Load();
    ASSERT_EQ(AchievementCache_Entries().size(), 2049u);
    EXPECT_EQ(AchievementCache_Entries().back().name, "n2048");
    AchievementCache_Add(1, "refused", 0);
    EXPECT_EQ(AchievementCache_Entries().size(), 2049u);
    Bytes expected;
    for (int i = 0; i < 2049; ++i) {
        const Bytes record = CacheRecord(1, "n" + std::to_string(i), static_cast<uint32_t>(i));
        expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(ReadCache(), expected);
    // A cache that already holds entries does not read the file again.
    AchievementCache_Load();
    EXPECT_EQ(AchievementCache_Entries().size(), 2049u);
}

// An entry of kind 7 is dropped by the first tick of an enabled sender, as the next test shows, so
// its survival over ten ticks proves that the sender was not run.
TEST_F(AchievementCache, WhileAchievementsAreDisabledTheSenderNeverRuns) {
    WriteCache(CacheRecord(7, "odd", 0));
    PlatformFamily_Start();
    for (int step = 0; step < 10; ++step) PlatformFamily_Tick();
    EXPECT_EQ(AchievementCache_Entries().size(), 1u);
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Idle);
}

TEST_F(AchievementCache, AnUnknownKindIsDroppedAtTheHeadAndTheSenderPauses600Steps) {
    Bytes file = CacheRecord(7, "odd", 0);
    const Bytes kept = CacheRecord(1, "kept", 3);
    file.insert(file.end(), kept.begin(), kept.end());
    WriteCache(file);
    AchievementCache_Load();
    Achievements_SetEnabled(true);
    AchievementCache_Tick();
    ASSERT_EQ(AchievementCache_Entries().size(), 1u);
    EXPECT_EQ(AchievementCache_Entries().front().name, "kept");
    EXPECT_EQ(ReadCache(), kept);
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Pausing);
    EXPECT_EQ(AchievementCache_Countdown(), ACHIEVEMENT_PAUSE_STEPS);
    // These ticks use up the countdown but leave the state at Pausing; it takes one more to return
    // to Idle. That last tick does not send "kept" as well, or the state would be Waiting.
    for (int step = 0; step < ACHIEVEMENT_PAUSE_STEPS; ++step) AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Pausing);
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Idle);
}

// Follows two entries through the sender. An idle tick sends the head and waits; the tick after an
// answer acts on it. A failure turns the order one, two into two, one, in memory and in the file,
// and starts a pause. A success removes the head and goes straight to Idle.
TEST_F(AchievementCache, TheServicesAnswerRemovesASentEntryAndMovesAFailedOneToTheTail) {
    AchievementCache_Add(1, "one", 1);
    AchievementCache_Add(2, "two", 0x40000000);
    Achievements_SetEnabled(true);
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Waiting);
    AchievementCache_Tick(); // nothing answers here: it keeps waiting
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Waiting);
    AchievementCache_Answer(AchievementSender::Failed);
    AchievementCache_Tick();
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Pausing);
    ASSERT_EQ(AchievementCache_Entries().size(), 2u);
    EXPECT_EQ(AchievementCache_Entries().front().name, "two");
    Bytes expected = CacheRecord(2, "two", 0x40000000);
    const Bytes one = CacheRecord(1, "one", 1);
    expected.insert(expected.end(), one.begin(), one.end());
    EXPECT_EQ(ReadCache(), expected);
    // The <= gives one tick more than the pause length, the one that brings the sender back to
    // Idle, so the next tick can send.
    for (int step = 0; step <= ACHIEVEMENT_PAUSE_STEPS; ++step) AchievementCache_Tick();
    AchievementCache_Tick(); // sends "two"
    AchievementCache_Answer(AchievementSender::Sent);
    AchievementCache_Tick();
    ASSERT_EQ(AchievementCache_Entries().size(), 1u);
    EXPECT_EQ(AchievementCache_Entries().front().name, "one");
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Idle);
    // An answer while nothing waits changes nothing.
    AchievementCache_Answer(AchievementSender::Failed);
    EXPECT_EQ(AchievementCache_SenderState(), AchievementSender::Idle);
}

// ---- the script-call queue ------------------------------------------------------------------

std::vector<std::string> g_calls;

// Writes each call as one line of text: strings as they are, numbers through std::to_string, so 5
// becomes "5.000000". A call with either instance set gets a different prefix, so the exact
// comparisons in the tests also prove that queued scripts run with no self and no other.
RValue& RecordCall(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    std::string call = self == nullptr && other == nullptr ? "call" : "call with instances";
    for (int i = 0; i < argc; ++i) {
        const char* text = RValue_GetText(*args[i]);
        call += " " + (text != nullptr ? std::string(text) : std::to_string(args[i]->real));
    }
    g_calls.push_back(call);
    return result;
}

class ScriptCalls : public ::testing::Test {
protected:
    void SetUp() override {
        static const CompiledCodeEntry kCode[] = {{"vtl_Script_record", nullptr, RecordCall}};
        Code_SetCompiledTable(kCode, 1);
        // Script 0 points at the single entry of the compiled table. Script 1 points at code 7,
        // which that table does not have, so calling it fails.
        ScriptRecord scripts[] = {{"record", 0}, {"broken", 7}};
        ASSERT_TRUE(Script_LoadRecords(scripts, 2));
        ASSERT_TRUE(Script_Prepare());
        queue_ = DS_QueueCreate();
        g_calls.clear();
        Error_ResetState();
    }
    void TearDown() override {
        // Detached before the queue is destroyed, so the drain is not left with the id of a queue
        // that no longer exists.
        ScriptCallbackQueue_Attach(-1);
        DS_QueueTable().Destroy(queue_);
        Script_Free();
        Code_SetCompiledTable(nullptr, 0);
    }
    // Adds a batch in the order the drain reads it: script index, argument count, then the
    // arguments. The lock is held over the whole batch, and each value the caller built is
    // released here once it has been queued.
    void Queue(std::vector<RValue> values) {
        std::lock_guard<std::recursive_mutex> lock(ScriptCallbackQueue_Lock());
        for (RValue& value : values) {
            DS_QueueTable().Get(queue_)->Enqueue(value);
            RValue_Free(value);
        }
    }
    int32_t queue_ = -1;
    ErrorCapture errors;
};

// The queue exists but was not attached, so the id is still -1 and both values must remain in it.
TEST_F(ScriptCalls, WithoutAQueueTheDrainDoesNothing) {
    EXPECT_EQ(ScriptCallbackQueue_Id(), -1);
    Queue({make_real(0), make_real(0)});
    ScriptCallbackQueue_Run();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(DS_QueueSize(queue_), 2);
}

TEST_F(ScriptCalls, QueuedCallsRunInOrderForNoInstanceAndBadIndicesAreSkipped) {
    ScriptCallbackQueue_Attach(queue_);
    Queue({make_real(0), make_real(2), make_string("a"), make_real(5), // record("a", 5)
           make_string("not an index"), make_real(-1),                 // both skipped
           make_real(0), make_real(0),                                 // record()
           make_real(0), make_real(5), make_string("only one")});      // no more than the queue holds
    ScriptCallbackQueue_Run();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"call a 5.000000", "call", "call only one"}));
    EXPECT_EQ(DS_QueueSize(queue_), 0);
    EXPECT_TRUE(errors.Messages().empty());
}

// The first call is script 1 with no arguments, which raises the one error. The drain then carries
// on, and script 0 still receives "after".
TEST_F(ScriptCalls, AFailingScriptIsReportedAsARuntimeError) {
    ScriptCallbackQueue_Attach(queue_);
    Queue({make_real(1), make_real(0), make_real(0), make_real(1), make_string("after")});
    ScriptCallbackQueue_Run();
    EXPECT_EQ(errors.Messages().size(), 1u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"call after"}));
}

} // namespace
