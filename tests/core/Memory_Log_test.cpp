// The "-memlog" allocation log, compared byte for byte with the records a scripted sequence
// must produce.
#include "core/Console_Output.h"
#include "core/Hash_Murmur.h"
#include "core/Memory_Manager.h"
#include "support/Child_Process.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The process id keeps test processes that run at the same time out of each other's files.
std::string TempPath(const char* name) {
    return testing::TempDir() + "memlog_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened also gives an empty vector, so an empty result alone does not prove
// that the file exists.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the expected bytes of a log.
struct Expected {
    // The methods below append to this in call order, so a test must call them in the order in
    // which the records are expected in the file.
    std::vector<uint8_t> bytes;

    // Appends the lowest byte first, whatever the machine's byte order: 0x1234 becomes 34 12 00
    // 00.
    void Word(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    // Every record starts with these 8 bytes: four tag characters without a terminator, then the
    // number of bytes that follow the header.
    void Header(const char* tag, size_t length) {
        bytes.insert(bytes.end(), tag, tag + 4);
        Word(static_cast<uint32_t>(length));
    }
    // Neither the length nor the data includes a terminator. The 11 characters of "string copy"
    // therefore make a record of 8 + 11 = 19 bytes.
    void Text(const char* tag, const char* text) {
        Header(tag, std::strlen(text));
        bytes.insert(bytes.end(), text, text + std::strlen(text));
    }
    // The payload is six words plus two for each frame. Without frames that is 24 bytes, or 32
    // with the header; two frames make it 40. A label of -1 stands for no label and is written as
    // 0xFFFFFFFF, other labels are name numbers.
    void Alloc(const void* block, uint32_t size, int32_t label, std::vector<std::pair<int32_t, int32_t>> frames = {}) {
        Header("ALLC", 24 + 8 * frames.size());
        Word(0);
        Word(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block))); // low 32 bits
        Word(size);
        Word(0);
        Word(static_cast<uint32_t>(label));
        Word(static_cast<uint32_t>(frames.size()));
        for (auto [name, line] : frames) {
            Word(static_cast<uint32_t>(name));
            Word(static_cast<uint32_t>(line));
        }
    }
    // Two words of payload, so a free record always takes 16 bytes with its header.
    void Free(const void* block) {
        Header("FREE", 8);
        Word(0);
        Word(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)));
    }
};

// Gives each test a log file of its own and a thread marked for labels, and undoes both
// afterwards. A test scripts some allocations, builds the same records in an Expected and compares
// them with Written().
class MemoryLog : public testing::Test {
protected:
    void SetUp() override {
        // The running test's name goes into the path, so tests of this fixture do not share a
        // file.
        path_ = TempPath(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(MemoryManager::OpenLog(path_.c_str()));
        MemoryManager::SetThreadSlot(true);
    }
    void TearDown() override {
        // The log is closed before its file is removed. A test may already have closed it, so a
        // second close must do no harm.
        MemoryManager::CloseLog();
        MemoryManager::SetThreadSlot(false);
        MemoryManager::SetCallStackProvider(nullptr);
        MemoryManager::SetFixedLabel(nullptr);
        Console_ResetSettings();
        std::remove(path_.c_str());
    }
    // Records wait in memory until the buffer fills or is flushed, so reading the file without the
    // flush would miss the latest ones.
    std::vector<uint8_t> Written() {
        MemoryManager::FlushLog();
        return ReadFile(path_);
    }

    std::string path_;
    // A test that captures the output takes its capture away when it ends.
    test_support::CoreHooksSaved savedHooks_;
};

} // namespace

TEST_F(MemoryLog, OpenCreatesAnEmptyFileAndBuffersRecords) {
    EXPECT_TRUE(MemoryManager::LogOpen());
    EXPECT_TRUE(ReadFile(path_).empty());
    void* block = MEM_ALLOC(8);
    EXPECT_TRUE(ReadFile(path_).empty()) << "records wait in the write buffer";
    MEM_FREE(block);
    // One allocation without frames takes 32 bytes and one free takes 16.
    EXPECT_EQ(Written().size(), 32u + 16u);
}

TEST_F(MemoryLog, GoldenScriptedSequence) {
    static const char kLabel[] = "string copy";
    void* first = MEM_ALLOC(20);
    EXPECT_EQ(MemoryManager::PushContext(kLabel), 1);
    void* second = MEM_ALLOC(300);
    void* third = MEM_ALLOC_CLEAR(8);
    MemoryManager::PopContext();
    MEM_FREE(first);
    MEM_FREE(second);
    MEM_FREE(nullptr); // writes no record
    MemoryManager::LogEvent("SwitchRoom to %s", "rm_stage_1");
    MEM_FREE(third);
    void* fourth = MEM_ALLOC(40); // no label pushed any more
    MEM_FREE(fourth);

    // The blocks are already freed here; only their addresses are used, as numbers to compare with
    // the log.
    Expected expected;
    expected.Alloc(first, 20, -1);
    // Pushing a label writes nothing. Its NAME record appears just before the first allocation
    // that uses it, and the third block then uses number 0 without naming it again.
    expected.Text("NAME", kLabel);
    expected.Alloc(second, 300, 0);
    expected.Alloc(third, 8, 0);
    expected.Free(first);
    expected.Free(second);
    expected.Text("EVNT", "SwitchRoom to rm_stage_1");
    expected.Free(third);
    expected.Alloc(fourth, 40, -1);
    expected.Free(fourth);
    EXPECT_EQ(Written(), expected.bytes);
}

TEST_F(MemoryLog, NamesAreNumberedByFirstUseAndKeyedByAddress) {
    static const char kA[] = "chunk SPRT";
    static const char kB[] = "WAD file";
    static const char kSameTextElsewhere[] = "chunk SPRT";
    MemoryManager::PushContext(kA);
    void* a = MEM_ALLOC(1);
    MemoryManager::PushContext(kB);
    void* b = MEM_ALLOC(2);
    MemoryManager::PopContext();
    // The pop makes kA the innermost label again. It already has number 0, so this allocation adds
    // no NAME record.
    void* c = MEM_ALLOC(3);
    MemoryManager::PopContext();
    MemoryManager::PushContext(kSameTextElsewhere);
    void* d = MEM_ALLOC(4);
    MemoryManager::PopContext();

    Expected expected;
    expected.Text("NAME", kA);
    expected.Alloc(a, 1, 0);
    expected.Text("NAME", kB);
    expected.Alloc(b, 2, 1);
    expected.Alloc(c, 3, 0);
    expected.Text("NAME", kSameTextElsewhere); // another address is another name
    expected.Alloc(d, 4, 2);
    EXPECT_EQ(Written(), expected.bytes);
    for (void* block : {a, b, c, d}) MEM_FREE(block);
}

TEST_F(MemoryLog, AnAddressThatNowHoldsAnotherTextIsNamedAgain) {
    // The code names of a game live in its file's image; the next game's image may lie where the
    // freed one lay, with other texts at the same addresses. The second text is one that the
    // table places in the slot of the first (the same low ten bits of the hash), so that looking
    // it up meets the first text's entry.
    static char text[32] = "gml_Object_first_Create_0";
    // Keeps the low ten bits of the hash, which gives 1024 possible values.
    const uint32_t slotBits = String_Hash(text) & 0x3FFu;
    std::string other;
    // Tries numbered names until one agrees in those ten bits, which happens for about one
    // candidate in 1024 if the hashes are evenly spread.
    for (int i = 0; other.empty(); ++i) {
        const std::string candidate = "gml_Object_next_Create_" + std::to_string(i);
        if ((String_Hash(candidate.c_str()) & 0x3FFu) == slotBits && candidate != text) other = candidate;
    }
    // The size must be below 32, not equal to it, because the copy below also writes a terminator
    // into the array.
    ASSERT_LT(other.size(), sizeof(text));
    MemoryManager::PushContext(text);
    void* first = MEM_ALLOC(8);
    // The label stays pushed and its address stays the same; only the characters there change. The
    // log must compare the text as well as the address to notice it.
    std::strcpy(text, other.c_str());
    void* second = MEM_ALLOC(8);
    MemoryManager::PopContext();

    Expected expected;
    expected.Text("NAME", "gml_Object_first_Create_0");
    expected.Alloc(first, 8, 0);
    expected.Text("NAME", other.c_str());
    // The new text gets the next number, 1. Number 0 keeps its meaning for the records already
    // written.
    expected.Alloc(second, 8, 1);
    EXPECT_EQ(Written(), expected.bytes);
    MEM_FREE(first);
    MEM_FREE(second);
}

TEST_F(MemoryLog, NameTableGrowsPastItsFirstCapacity) {
    // 40 distinct labels (the table starts with 8 entries); each is named once.
    static char labels[40][24];
    std::vector<void*> blocks;
    Expected expected;
    // The second round writes the same texts to the same addresses, so it must find the numbers 0
    // to 39 from the first round, even after the table has grown, and add no NAME records.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            std::snprintf(labels[i], sizeof(labels[i]), "label %d", i);
            MemoryManager::PushContext(labels[i]);
            blocks.push_back(MEM_ALLOC(16));
            MemoryManager::PopContext();
            if (round == 0) expected.Text("NAME", labels[i]);
            expected.Alloc(blocks.back(), 16, i);
        }
    }
    EXPECT_EQ(Written(), expected.bytes);
    for (void* block : blocks) MEM_FREE(block);
}

TEST_F(MemoryLog, UnmarkedThreadsWriteNoLabel) {
    static const char kLabel[] = "main only";
    MemoryManager::PushContext(kLabel);
    void* block = nullptr;
    // The label is still pushed on the main thread while this thread allocates, yet the record
    // must carry -1. The join also makes the write to block visible before it is read below.
    std::thread([&] { block = MEM_ALLOC(64); }).join();
    MemoryManager::PopContext();
    Expected expected;
    expected.Alloc(block, 64, -1);
    EXPECT_EQ(Written(), expected.bytes);
    MEM_FREE(block);
}

TEST_F(MemoryLog, LabelsBeyondDepth31AreCountedNotStored) {
    static char labels[33][16];
    for (int i = 0; i < 33; ++i) {
        std::snprintf(labels[i], sizeof(labels[i]), "L%d", i);
        // The returned depth goes on counting to 33, though only the first 31 labels, L0 to L30,
        // are stored.
        EXPECT_EQ(MemoryManager::PushContext(labels[i]), i + 1);
    }
    void* deep = MEM_ALLOC(8); // names the innermost stored label, L30
    // Three pops take the depth from 33 to 30. The first two only undo pushes that were not
    // stored; the third drops L30 and leaves L29 innermost.
    MemoryManager::PopContext();
    MemoryManager::PopContext();
    MemoryManager::PopContext(); // depth 30: L29
    void* shallower = MEM_ALLOC(8);
    // Together with the three pops above these balance the 33 pushes, so the thread ends at depth
    // 0.
    for (int i = 0; i < 30; ++i) MemoryManager::PopContext();

    Expected expected;
    expected.Text("NAME", "L30");
    expected.Alloc(deep, 8, 0);
    expected.Text("NAME", "L29");
    expected.Alloc(shallower, 8, 1);
    EXPECT_EQ(Written(), expected.bytes);
    MEM_FREE(deep);
    MEM_FREE(shallower);
}

namespace {
// Fills in two fixed frames and returns how many it wrote, or 0 when the arrays have no room for
// both. The names are static so that the pointers stay valid after the return and keep the same
// address on each call, as the log numbers names by address.
int TwoFrames(const char** names, int* lines, int max) {
    static const char kScript[] = "vtl_Script_fire";
    static const char kEvent[] = "vtl_Object_player_Step_0";
    if (max < 2) return 0;
    names[0] = kScript;
    lines[0] = 12;
    names[1] = kEvent;
    lines[1] = 3;
    return 2;
}
} // namespace

TEST_F(MemoryLog, CallStackFramesAndFixedLabel) {
    static const char kFixed[] = "interpreter";
    static const char kPushed[] = "pushed";
    MemoryManager::SetCallStackProvider(TwoFrames);
    MemoryManager::PushContext(kPushed);
    // While it is set, the fixed label takes the place of the pushed one in the records. Clearing
    // it brings the pushed label back, as the second allocation shows.
    MemoryManager::SetFixedLabel(kFixed);
    void* block = MEM_ALLOC(48);
    MemoryManager::SetFixedLabel(nullptr);
    void* second = MEM_ALLOC(48);
    MemoryManager::PopContext();

    Expected expected;
    // Names are numbered in the order label, then frames: the fixed label gets 0, the script 1 and
    // the event 2. The pushed label is first used by the second allocation and so gets 3, while
    // the frames keep 1 and 2.
    expected.Text("NAME", kFixed);
    expected.Text("NAME", "vtl_Script_fire");
    expected.Text("NAME", "vtl_Object_player_Step_0");
    expected.Alloc(block, 48, 0, {{1, 12}, {2, 3}});
    expected.Text("NAME", kPushed);
    expected.Alloc(second, 48, 3, {{1, 12}, {2, 3}});
    EXPECT_EQ(Written(), expected.bytes);
    MEM_FREE(block);
    MEM_FREE(second);
}

TEST_F(MemoryLog, EventTextIsCutAt511Characters) {
    const std::string text(600, 'e');
    MemoryManager::LogEvent("%s", text.c_str());
    Expected expected;
    // The length in the record's header is that of the cut text, 511, not the 600 characters
    // passed in.
    expected.Text("EVNT", text.substr(0, 511).c_str());
    EXPECT_EQ(Written(), expected.bytes);
}

TEST_F(MemoryLog, OversizedNameIsDroppedWithItsMessage) {
    // Static, because the capture hook is a lambda that captures nothing and so can reach only
    // variables of static lifetime. It is cleared first, as it keeps its text if the test is run
    // again in one process.
    static std::string captured;
    captured.clear();
    Console_SetHeadless(true);
    test_support::ChangeCoreHooks(
        [&](CoreHooks& core) { core.console.capture = [](const char* text) { captured += text; }; });
    // 20000 characters are more than the 16384 bytes that the expected message gives as the limit
    // for one block.
    static const std::string longLabel(20000, 'n');
    MemoryManager::PushContext(longLabel.c_str());
    void* block = MEM_ALLOC(8);
    MemoryManager::PopContext();
    EXPECT_EQ(captured, "block too big (> 16384 bytes)\n");
    Expected expected;
    // The allocation is still logged. With its NAME record dropped, it carries -1 rather than a
    // number that the file never defines.
    expected.Alloc(block, 8, -1);
    EXPECT_EQ(Written(), expected.bytes);
    MEM_FREE(block);
}

TEST_F(MemoryLog, FullWriteBufferIsAppendedToTheFile) {
    // 40,000 FREE-less allocation records of 32 bytes pass the 1 MB buffer once.
    std::vector<void*> blocks;
    for (int i = 0; i < 40000; ++i) blocks.push_back(MEM_ALLOC(8));
    const size_t recordBytes = 32;
    const size_t perBuffer = (1 << 20) / recordBytes - 1; // a record may not reach the end
    // 1048576 / 32 is 32768, less one is 32767 records, or 1048544 bytes. The next record would
    // end exactly at the buffer's end, so the buffer is written out first. The other 7233 records
    // wait in memory until Written() flushes them.
    EXPECT_EQ(ReadFile(path_).size(), perBuffer * recordBytes);
    EXPECT_EQ(Written().size(), 40000 * recordBytes);
    // Closed first, so that the 40000 frees below write no records.
    MemoryManager::CloseLog();
    for (void* block : blocks) MEM_FREE(block);
}

TEST_F(MemoryLog, CloseStopsLogging) {
    void* block = MEM_ALLOC(8);
    MemoryManager::CloseLog();
    EXPECT_FALSE(MemoryManager::LogOpen());
    // Freed after the close, so no FREE record may follow. The file is read directly below, which
    // shows that the close itself wrote out the waiting record.
    MEM_FREE(block);
    Expected expected;
    expected.Alloc(block, 8, -1);
    EXPECT_EQ(ReadFile(path_), expected.bytes);
}

TEST(MemoryManagerDump, WritesLargeBytesInUseOnTheDebugConsole) {
    static std::string captured;
    captured.clear();
    Console_SetHeadless(true);
    test_support::ChangeCoreHooks(
        [&](CoreHooks& core) { core.console.capture = [](const char* text) { captured += text; }; });
    // Taken before the allocation, because other blocks of this process may still be in use and
    // count in the printed total.
    const size_t inUse = MemoryManager::GetTotals().largeBytesInUse;
    // 0x1234 is 4660 bytes, far above the largest pool class of 256, so the block counts among the
    // large ones whether the pools are on or off.
    void* block = MEM_ALLOC(0x1234);
    MemoryManager::DumpMemory();
    char expected[96];
    std::snprintf(expected, sizeof(expected), "Total memory used = %d(0x%08lx) bytes\n", int(inUse + 0x1234),
                  static_cast<unsigned long>(inUse + 0x1234));
    EXPECT_EQ(captured, expected);
    MEM_FREE(block);
    Console_ResetSettings();
}

// Run as a child process with "-memlog <file>" on its command line: the log must be opened
// before main and flushed at exit without any explicit call.
TEST(MemoryLogChild, DISABLED_AllocatesAndExits) {
    // Uses no fixture, so nothing in the test opens the log: the assertion below passes only if
    // the command line did. The DISABLED_ prefix keeps it out of normal runs.
    static const char kLabel[] = "child label";
    ASSERT_TRUE(MemoryManager::LogOpen());
    MemoryManager::SetThreadSlot(true);
    void* first = MEM_ALLOC(16);
    MemoryManager::PushContext(kLabel);
    void* second = MEM_ALLOC(32);
    MemoryManager::PopContext();
    MEM_FREE(first);
    MEM_FREE(second);
}

TEST(MemoryLogStartup, MemlogOnTheCommandLineOpensTheLogBeforeMain) {
    const std::string path = TempPath("startup");
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(length, 0);
    // readlink writes no terminator, so its result is the only measure of the path's length.
    self.resize(static_cast<size_t>(length));
    const test_support::ChildEnd end =
        test_support::RunProgram({self, "--gtest_filter=MemoryLogChild.DISABLED_AllocatesAndExits",
                                  "--gtest_also_run_disabled_tests", "-memlog", path});
    ASSERT_EQ(end.ExitCode(), 0) << end.Describe() << "\n" << end.output;

    const std::vector<uint8_t> bytes = ReadFile(path);
    // Removed before the checks, so that a failing assertion does not leave the file behind.
    std::remove(path.c_str());
    // ALLC(16, -1), NAME, ALLC(32, 0), FREE, FREE.
    ASSERT_EQ(bytes.size(), 32u + 8u + std::strlen("child label") + 32u + 16u + 16u);
    // Copies the bytes instead of casting a pointer, as the second allocation's record starts at
    // the odd offset 51.
    auto word = [&](size_t at) {
        uint32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ALLC") << "the file starts with an ALLC record";
    // Offsets in the first record: tag at 0, length at 4, size at 16 and label at 24. No frames
    // means a length of 24.
    EXPECT_EQ(word(4), 24u);
    EXPECT_EQ(word(16), 16u);
    EXPECT_EQ(word(24), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 36), "NAME");
    EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 51), "child label");
    // The first record takes 32 bytes and the NAME record 8 + 11, so this one starts at 51. Its
    // label is 24 further on, and the two frees follow at 51 + 32 = 83 and 83 + 16 = 99.
    EXPECT_EQ(std::string(bytes.begin() + 51, bytes.begin() + 55), "ALLC");
    EXPECT_EQ(word(51 + 24), 0u) << "the NAME record comes before the record that uses number 0";
    EXPECT_EQ(std::string(bytes.begin() + 83, bytes.begin() + 87), "FREE");
    EXPECT_EQ(std::string(bytes.begin() + 99, bytes.begin() + 103), "FREE");
}

TEST(MemoryLogExit, ExitWithCode1StillFlushesTheLog) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child shares the parent's file name
    const std::string path = TempPath("exit1");
    EXPECT_EXIT(
        {
            MemoryManager::OpenLog(path.c_str());
            // Kept reachable (a volatile store the compiler keeps), so the leak check at exit has
            // nothing to report.
            static void* volatile kept;
            kept = MEM_ALLOC(30);
            (void)kept;
            std::exit(1); // as after a load error: no explicit flush
        },
        testing::ExitedWithCode(1), "");
    const std::vector<uint8_t> bytes = ReadFile(path);
    std::remove(path.c_str());
    // The allocation's record comes first; the exit handlers may log frees of blocks that earlier
    // tests of this process left to them, each a whole record after it.
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ALLC");
    uint32_t size;
    // The requested size stands 16 bytes into the record: 8 bytes of header, a zero word and the
    // address come before it.
    std::memcpy(&size, bytes.data() + 16, 4);
    EXPECT_EQ(size, 30u);
}
