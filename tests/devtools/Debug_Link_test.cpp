// The debugger link against a fake IDE on 127.0.0.1: the login, batches and unknown commands,
// requests that are short, oversized or name handles the runner never gave, watches, and
// breakpoints and steps over code assembled for the test, with the IDE on a thread of its own
// while the game is held.
#include "Debug_TestSupport.h"

#include "core/vm/VM_Exec.h"
#include "devtools/Debug_Overlay.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "ds/DS_Grid.h"
#include "ds/DS_List.h"
#include "support/Hooks_Edit.h"
#include "support/Test_Clock.h"

#include <functional>
#include <iterator>

namespace DebugLinkTest {

using namespace debug_test;

// Plays the IDE against the debugger link: a test connects, sends framed requests and checks the
// words that come back. A reply begins with magic, total size in bytes and command, so its body
// starts at byte 12. Ask sends a request and gives its reply, while Send leaves the reply, if
// there is one, to be read later. In the tests that hold the game it runs on the test's thread and
// stays inside Run, so a second thread waits for the stop, steps and resumes. That thread is
// joined before its stops are compared.
class DebugLink : public LinkTest {};

// ---- requests and replies -------------------------------------------------------------------------

TEST_F(DebugLink, AnEmptyBatchIsAnsweredWithItsHeaderAndAZeroCount) {
    Connect();
    // The size word counts the whole reply: four words of 4 bytes make 16.
    EXPECT_EQ(Ask(DEBUG_BATCH, Request().U32(0)), net_test::Words({DEBUG_MAGIC, 16, DEBUG_BATCH, 0}));
}

TEST_F(DebugLink, CommandFiveIsAnsweredWithNothingAndLoggedOnce) {
    Connect();
    // A stray reply to this would be the next thing read from the socket and would fail the
    // comparison below.
    Send(5, Request().U32(1));
    // The next reply the IDE gets is the batch's: nothing was sent for command 5.
    EXPECT_EQ(Ask(DEBUG_BATCH, Request().U32(0)), net_test::Words({DEBUG_MAGIC, 16, DEBUG_BATCH, 0}));
    const std::string& logged = console->error.text;
    const std::string line = "ProcessDebugPacket called with unknown command 5\n";
    ASSERT_NE(logged.find(line), std::string::npos) << logged;
    // The second search starts one character past the first hit and must find no further copy.
    EXPECT_EQ(logged.find(line, logged.find(line) + 1), std::string::npos) << "one line";
}

TEST_F(DebugLink, ShortAndOversizedRequestsEndTheirCommandWithoutAStrayReply) {
    Connect();
    const std::vector<uint8_t> empty = net_test::Words({DEBUG_MAGIC, 16, DEBUG_BATCH, 0});
    struct Case {
        const char* what;
        uint32_t command;
        Request arguments;
    };
    // All three get the same answer, a batch of zero entries. The first promises 1000000 entries
    // but carries a single word, and the third is -1 when read as signed.
    const Case cases[] = {
        {"a batch promising a million entries", DEBUG_BATCH, Request().U32(1000000).U32(7)},
        {"a batch with its count cut short", DEBUG_BATCH, Request()},
        {"a negative batch count", DEBUG_BATCH, Request().U32(0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ask(c.command, c.arguments), empty);
    }
    // Instances: a count of 2^32 - 1 with one id given answers no entry.
    const std::vector<uint8_t> instances = Ask(DEBUG_INSTANCES, Request().U32(0xFFFFFFFFu).U32(100001));
    EXPECT_EQ(instances, net_test::Words({DEBUG_MAGIC, 16, DEBUG_INSTANCES, 0}));
    // Watches whose code packet claims more code than the request holds: none answered.
    Request cut;
    // One watch with id 9, then the text and a code size of 4000 with just one word behind it.
    cut.U32(1).U32(9).Text("w").U32(4000).U32(0);
    EXPECT_EQ(Ask(DEBUG_WATCHES, cut), net_test::Words({DEBUG_MAGIC, 16, DEBUG_WATCHES, 0}));
    // A batch whose second entry is cut short answers the first only.
    Request batch;
    // The watches entry promises three watches and then the request ends.
    batch.U32(2).U32(DEBUG_PICKED_INSTANCE).U32(DEBUG_WATCHES).U32(3);
    const std::vector<uint8_t> answered = Ask(DEBUG_BATCH, batch);
    // The words read below reach up to byte 24, so a shorter reply stops the test here.
    ASSERT_GE(answered.size(), 24u);
    EXPECT_EQ(WordAt(answered, 12), 2u) << "the watches entry is listed with what it could answer";
    EXPECT_EQ(WordAt(answered, 16), DEBUG_PICKED_INSTANCE);
    EXPECT_EQ(WordAt(answered, 20), 0xFFFFFFFFu) << "no instance picked";
    EXPECT_EQ(WordAt(answered, 4), answered.size());
}

TEST_F(DebugLink, ForgedHandlesReadAsNothing) {
    Connect();
    // Command 8: an address the runner never gave names no object.
    const std::vector<uint8_t> objects =
        Ask(DEBUG_OBJECT_VARIABLES, Request().U32(2).U64(0xDEADBEEF00000000ull).U64(1ull << 63 | 77));
    // Each handle comes back as its 8 bytes and a 4-byte count of 0, so the second starts at 16 +
    // 12 = 28 and its count at 36.
    EXPECT_EQ(objects.size(), 16u + 2 * 12);
    EXPECT_EQ(LongAt(objects, 16), 0xDEADBEEF00000000ull);
    EXPECT_EQ(WordAt(objects, 24), 0u);
    EXPECT_EQ(LongAt(objects, 28), 1ull << 63 | 77);
    EXPECT_EQ(WordAt(objects, 36), 0u);
    // Command 12: an array handle never given has no rows.
    const std::vector<uint8_t> arrays = Ask(DEBUG_ARRAYS, Request().U32(1).U64(1ull << 63 | 5).U32(0));
    // 8 bytes of handle and three words: rows at 24 and entries at 32, both 0 for a handle that
    // names no array.
    ASSERT_EQ(arrays.size(), 16u + 8 + 12);
    EXPECT_EQ(WordAt(arrays, 24), 0u) << "rows";
    EXPECT_EQ(WordAt(arrays, 32), 0u) << "entries";
}

TEST_F(DebugLink, BreakpointsAtAnythingButAnInstructionStartWriteNothing) {
    Connect();
    // A copy, so that the comparison after the loop notices a change in the entry's bytes.
    const std::vector<uint8_t> before = vm_test::Table().entries[static_cast<size_t>(main)].bytes;
    const uint64_t forged[] = {
        0,
        0x12345678ull,                                 // no entry
        Debug_CodeHandle(main, OffsetOf(main, 0) + 4), // inside push.d's operand
        Debug_CodeHandle(main, 2),                     // not a word
        Debug_CodeHandle(main, 0x7FFFFFF0u),           // past the end
        Debug_CodeHandle(999, 0),                      // an entry that does not exist
        1ull << 63 | Debug_CodeHandle(main, 0),        // a value handle
    };
    for (uint64_t address : forged) SetBreakpoint(address, true);
    EXPECT_EQ(Debug_BreakpointCount(), 0);
    EXPECT_EQ(vm_test::Table().entries[static_cast<size_t>(main)].bytes, before);
    // The code runs as before.
    vm_test::Held result(Run(main));
    EXPECT_EQ(result.v.real, 8);
}

// ---- data structures, buffers, tags, the frame rate, the game structure ---------------------------

TEST_F(DebugLink, ListsAndGridsAnswerTheirRangesAndBigOnesOnlyWhenAskedForPart) {
    Connect();
    const int32_t list = DS_ListCreate();
    // Value equals index, so the first and last numbers of a reply tell which part of the list was
    // sent.
    for (int32_t i = 0; i < 120; ++i) DS_ListTable().Get(list)->Add(make_real(i));
    const int32_t wide = DS_GridCreate(30, 20);
    const int32_t square = DS_GridCreate(20, 20);
    // The far corner alone is marked: cell (19, 19) must come out as the last of 400 values.
    DS_GridTable().Get(square)->SetCell(19, 19, make_real(361));
    struct Case {
        const char* what;
        uint32_t kind, id;
        int32_t first;
        uint32_t total, count; // a list's total and entries; a grid's width and columns
    };
    // A whole request that is too large is answered with the real total and no values: 120 entries
    // or 30 * 20 = 600 cells. Asking from an index gets a part, such as 120 - 100 = 20 entries,
    // and a column index equal to the width gets none.
    const Case cases[] = {
        {"a list of 120 from -1: too many to show whole", DEBUG_DS_LIST, uint32_t(list), -1, 120, 0},
        {"a list of 120 from 100: the last 20", DEBUG_DS_LIST, uint32_t(list), 100, 120, 20},
        {"a list of 120 from 0: 50 at most", DEBUG_DS_LIST, uint32_t(list), 0, 120, 50},
        {"a 30 x 20 grid whole: 600 cells are too many", DEBUG_DS_GRID, uint32_t(wide), -1, 30, 0},
        {"a 20 x 20 grid whole: 400 cells", DEBUG_DS_GRID, uint32_t(square), -1, 20, 20},
        {"a column of the 30 x 20 grid", DEBUG_DS_GRID, uint32_t(wide), 29, 30, 1},
        {"a column at the width: none", DEBUG_DS_GRID, uint32_t(wide), 30, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> reply =
            Ask(DEBUG_DATA_STRUCTURES, Request().U32(1).U32(c.kind).U32(c.id).U32(static_cast<uint32_t>(c.first)));
        Cursor read{reply, 12};
        ASSERT_EQ(read.Word(), 1u);
        EXPECT_EQ(read.Word(), c.kind);
        EXPECT_EQ(read.Word(), c.id);
        EXPECT_EQ(read.Word(), c.first < 0 ? 0u : static_cast<uint32_t>(c.first)) << "a negative first reads as 0";
        EXPECT_EQ(read.Word(), c.total);
        // A grid's reply has one word more than a list's here; leaving it unread would shift the
        // reads after it.
        if (c.kind == DEBUG_DS_GRID) {
            EXPECT_EQ(read.Word(), 20u) << "the height";
        }
        ASSERT_EQ(read.Word(), c.count);
        // A grid counts columns of 20 cells: 20 columns are 400 values, one column is 20.
        const uint32_t values = c.kind == DEBUG_DS_GRID ? c.count * 20 : c.count;
        std::vector<double> numbers;
        for (uint32_t i = 0; i < values; ++i) {
            // A value is its kind word followed by 8 bytes of real.
            EXPECT_EQ(read.Word(), static_cast<uint32_t>(VALUE_REAL));
            numbers.push_back(read.Real());
        }
        // Nothing may follow the announced values.
        EXPECT_TRUE(read.AtEnd()) << reply.size();
        if (c.kind == DEBUG_DS_LIST && c.count > 0) {
            EXPECT_EQ(numbers.front(), c.first);
            // From 100 with 20 entries the numbers run up to 100 + 20 - 1 = 119.
            EXPECT_EQ(numbers.back(), c.first + static_cast<int32_t>(c.count) - 1);
        }
        if (c.kind == DEBUG_DS_GRID && c.id == uint32_t(square) && c.count > 0) {
            EXPECT_EQ(numbers.back(), 361) << "column-major: the last cell last";
        }
    }
    DS_GridTable().Destroy(square);
    DS_GridTable().Destroy(wide);
    DS_ListTable().Destroy(list);
}

TEST_F(DebugLink, ABufferPagePastTheEndShowsTheLastPage) {
    Connect();
    const int32_t id = Buffer_Create(2500, 1, 1);
    ASSERT_GE(id, 0);
    IBuffer* buffer = Buffer_Get(id);
    // The cast keeps the low 8 bits: byte 37 holds 259 - 256 = 3.
    for (int32_t i = 0; i < 2500; ++i) buffer->GetData()[i] = static_cast<uint8_t>(i * 7);
    struct Case {
        uint32_t page, offset, count;
    };
    // The page arithmetic is 64-bit: page 2^32 - 1 does not wrap round to a page inside.
    const Case cases[] = {
        {0, 0, 1024}, {2, 2048, 452}, {3, 2048, 452}, {0x400000, 2048, 452}, {0xFFFFFFFFu, 2048, 452}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const std::vector<uint8_t> reply =
            Ask(DEBUG_BUFFERS, Request().U32(1).U32(static_cast<uint32_t>(id)).U32(c.page));
        Cursor read{reply, 12};
        ASSERT_EQ(read.Word(), 1u);
        EXPECT_EQ(read.Word(), static_cast<uint32_t>(id));
        EXPECT_EQ(read.Word(), 2500u) << "size";
        read.Word(); // type
        read.Word(); // alignment
        read.Word(); // position
        // 2500 bytes are two pages of 1024 and one of 452 starting at 2048, and larger page
        // numbers get that last one. Page 0x400000 times 1024 is 2^32, which in 32 bits would
        // become offset 0.
        EXPECT_EQ(read.Word(), c.offset);
        ASSERT_EQ(read.Word(), c.count);
        // Needed before the comparison, whose length is taken from the reply: a longer one would
        // read past the buffer's end.
        ASSERT_EQ(reply.size() - read.at, c.count);
        EXPECT_TRUE(std::equal(reply.begin() + static_cast<std::ptrdiff_t>(read.at), reply.end(),
                               buffer->GetData() + c.offset));
    }
    // A buffer that does not exist: its id and a missing mark.
    const std::vector<uint8_t> missing = Ask(DEBUG_BUFFERS, Request().U32(1).U32(9999).U32(0));
    EXPECT_EQ(missing, net_test::Words({DEBUG_MAGIC, 24, DEBUG_BUFFERS, 1, 9999, 0xFFFFFFFFu}));
    Buffer_Delete(id);
}

// The fields of an update reply of the newer protocol up to its tags.
struct Update {
    uint32_t paused = 0, echo = 0;
    int32_t fps = 0;
    std::vector<std::pair<uint16_t, std::string>> tags;
};
// Fields are read in the order they are sent, and the unused words must be read as well to move
// the cursor to the tags. A tag is a 16-bit kind and a text.
Update ReadUpdate(const std::vector<uint8_t>& reply) {
    Cursor read{reply, 12};
    Update update;
    update.paused = read.Word();
    update.echo = read.Word();
    update.fps = static_cast<int32_t>(read.Word());
    read.Word(); // the game's frame rate
    read.Word(); // heap
    read.Word();
    read.Word();
    const uint16_t count = read.Half();
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t kind = read.Half();
        update.tags.emplace_back(kind, read.Text());
    }
    return update;
}

TEST_F(DebugLink, ATagLongerThan511CharactersIsCutAndTagsAreSentOnce) {
    Connect();
    Debug_AddTag(1, "%s", std::string(600, 'x').c_str());
    Debug_AddTag(4, "sprite %d", 12);
    // The first word of the request is the number the reply echoes.
    const Update first = ReadUpdate(Ask(DEBUG_UPDATE, Request().U32(77).U32(0)));
    EXPECT_EQ(first.echo, 77u);
    ASSERT_EQ(first.tags.size(), 2u);
    EXPECT_EQ(first.tags[0].first, 1);
    EXPECT_EQ(first.tags[0].second, std::string(511, 'x'));
    EXPECT_EQ(first.tags[1], (std::pair<uint16_t, std::string>{4, "sprite 12"}));
    EXPECT_TRUE(ReadUpdate(Ask(DEBUG_UPDATE, Request().U32(78).U32(0))).tags.empty());
}

TEST_F(DebugLink, FramesWhileTheGameIsHeldAreLeftOutOfTheFrameRate) {
    // Time stands still unless frame moves it, which makes the rates exact.
    TestClock clock(1000000);
    DebugOverlay_ResetState();
    // A frame whose scene took `length` microseconds: the rate the link counts each tick.
    auto frame = [&clock](int64_t length) {
        DebugBars_BeginFrame();
        // 20000 microseconds give 1000000 / 20000 = 50 a second, 100000 give 10.
        clock.now += length;
        DebugOverlay_Draw();
    };
    Connect();
    frame(20000);                               // 50 a second
    Ask(DEBUG_UPDATE, Request().U32(1).U32(0)); // starts the count afresh
    for (int i = 0; i < 3; ++i) Debug_Tick();
    Send(DEBUG_PAUSE);
    // Asking for the state also makes sure the pause was taken before the slow frame starts.
    ASSERT_EQ(WordAt(Ask(DEBUG_STATE, Request().U32(0)), 12), 1u) << "held";
    frame(100000); // 10 a second, while held
    // If these ticks counted, a plain average with the three at 50 would fall to (150 + 200) / 23,
    // about 15.
    for (int i = 0; i < 20; ++i) Debug_Tick();
    const Update update = ReadUpdate(Ask(DEBUG_UPDATE, Request().U32(2).U32(0)));
    EXPECT_EQ(update.paused, 1u);
    EXPECT_EQ(update.fps, 50) << "only the frames the game ran count";
    // Nothing counted since: 0, not a division by zero.
    EXPECT_EQ(ReadUpdate(Ask(DEBUG_UPDATE, Request().U32(3).U32(0))).fps, 0);
    // Undoes the pause and the recorded frames so that they do not reach another test.
    Debug_SetPaused(false);
    DebugOverlay_ResetState();
}

TEST_F(DebugLink, TheStructureOfAnEmptyGameHasEverySectionWithZeroCounts) {
    // Scripts, bytecode and cached strings are dropped before the IDE connects, so that the counts
    // checked below can be 0.
    Script_Free();
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.bytecode = {}; });
    VM_ResetStringCache();
    Connect();
    Send(DEBUG_GAME_STRUCTURE);
    Serve();
    const std::vector<uint8_t> reply = ReadReply(handle);
    // Starts at 0, not 12, as the header words are checked here too.
    Cursor read{reply};
    ASSERT_EQ(read.Word(), DEBUG_MAGIC);
    EXPECT_EQ(read.Word(), reply.size());
    EXPECT_EQ(read.Word(), static_cast<uint32_t>(DEBUG_GAME_STRUCTURE));
    EXPECT_EQ(read.Word(), 0x5645525Fu) << "VER_";
    EXPECT_EQ(read.Word(), 4u);
    EXPECT_EQ(read.Word(), 0u) << "the platform code the IDE knows a desktop runner by";
    EXPECT_EQ(read.Word(), 0x434F4445u) << "CODE";
    EXPECT_EQ(read.Word(), 0u) << "code entries";
    EXPECT_EQ(read.Word(), 0x4F424A5Fu) << "OBJ_";
    EXPECT_EQ(read.Word(), 0u) << "objects";
    EXPECT_EQ(read.Word(), 0x53435254u) << "SCRT";
    EXPECT_EQ(read.Word(), 0u) << "scripts";
    EXPECT_EQ(read.Word(), 0x46554E43u) << "FUNC";
    EXPECT_EQ(read.Word(), 0u) << "functions";
    // Built-in, global, instance and local names: whatever the runner has, each whole.
    const uint32_t builtins = read.Word();
    // AtEnd bounds the loop, so a wrong count cannot keep it reading past the reply.
    for (uint32_t i = 0; i < builtins && !read.AtEnd(); ++i) EXPECT_NE(read.Text(), "<bad text>");
    // Two lists of the same form, each entry a number and a name.
    for (int scope = 0; scope < 2; ++scope) {
        const uint32_t names = read.Word();
        for (uint32_t i = 0; i < names && !read.AtEnd(); ++i) {
            read.Word();
            EXPECT_NE(read.Text(), "<bad text>");
        }
    }
    const uint32_t tables = read.Word();
    // A table is a name, a count and that many pairs of number and name.
    for (uint32_t t = 0; t < tables && !read.AtEnd(); ++t) {
        read.Text();
        const uint32_t locals = read.Word();
        for (uint32_t k = 0; k < locals && !read.AtEnd(); ++k) {
            read.Word();
            read.Text();
        }
    }
    EXPECT_EQ(LongAt(reply, read.at), DEBUG_STRING_TABLE_HANDLE);
    // LongAt does not move the cursor, so the 8 bytes are stepped over by hand.
    read.at += 8;
    EXPECT_EQ(read.Word(), 0u) << "strings";
    EXPECT_EQ(read.Word(), 0x43434F44u) << "CCOD";
    EXPECT_EQ(read.Word(), 0u) << "rooms";
    EXPECT_EQ(read.Word(), 0x544D4C4Eu) << "TMLN";
    EXPECT_EQ(read.Word(), 0u) << "timelines";
    EXPECT_TRUE(read.AtEnd()) << read.at << " of " << reply.size();
}

// ---- watches ----------------------------------------------------------------------------------------

TEST_F(DebugLink, AWatchGivesItsValueAndAFailingOneSaysItCannot) {
    Connect();
    const gamefile::Bytecode good = gamefile::Assemble("push.d 42\nconv.d.v\nret.v", symbols);
    // A word of no instruction: the run fails.
    const std::vector<uint8_t> bad = {0, 0, 0, 0xEE};
    Request watches;
    // Each watch is an id and its code packet; the ids 11 and 12 come back in front of the
    // results.
    watches.U32(2).U32(11).Append(CodePacket(good.bytes)).U32(12).Append(CodePacket(bad));
    const std::vector<uint8_t> reply = Ask(DEBUG_WATCHES, watches);
    // 16 for the header and count, then id, kind and an 8-byte real: the first answer ends at 32,
    // where the second begins.
    ASSERT_GE(reply.size(), 16u + 4 + 4 + 8);
    EXPECT_EQ(WordAt(reply, 12), 2u);
    EXPECT_EQ(WordAt(reply, 16), 11u);
    EXPECT_EQ(WordAt(reply, 20), static_cast<uint32_t>(VALUE_REAL));
    double value = 0;
    std::memcpy(&value, reply.data() + 24, 8);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(WordAt(reply, 32), 12u);
    EXPECT_EQ(WordAt(reply, 36), static_cast<uint32_t>(VALUE_STRING));
    // The length at 40 counts the closing zero, so one is taken off; the characters start at 44.
    const std::string text(reinterpret_cast<const char*>(reply.data()) + 44, WordAt(reply, 40) - 1);
    EXPECT_EQ(text, "Unable to evaluate");
    EXPECT_FALSE(g_ErrorState.errorOccurred) << "the failure is the watch's alone";
}

// ---- breakpoints and steps ----------------------------------------------------------------------------

TEST_F(DebugLink, ABreakpointHoldsTheGameAndStepsGoIntoOverAndOut) {
    Connect();
    // Instruction 2 of main is the call of seven, as the first step shows by landing in that
    // script.
    SetBreakpoint(Address(main, 2), true);
    EXPECT_EQ(Debug_BreakpointCount(), 1);
    std::vector<HeldAt> stops;
    // The thread gets its own copy of the descriptor and so does not touch the fixture's member.
    const int ide_handle = handle;
    // Must be started before Run, which does not return while the game is held.
    ide = std::thread([&stops, ide_handle] {
        HeldAt at = WaitHeld(ide_handle, {});
        stops.push_back(at);
        // The modes in turn are 0 into, 2 out and 1 over, matching the last three stops expected
        // below.
        for (uint32_t mode : {0u, 2u, 1u}) {
            net_test::SendBytes(ide_handle, Request().U32(mode).Framed(DEBUG_STEP));
            at = WaitHeld(ide_handle, at);
            stops.push_back(at);
        }
        // Without the resume Run would stay held and the join would not be reached.
        net_test::SendBytes(ide_handle, Request().Framed(DEBUG_RESUME));
    });
    vm_test::Held result(Run(main));
    // After the join the stops can be read without a lock.
    ide.join();
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.v.real, 8) << "the call the breakpoint stood on ran as the bytes give it";
    const std::vector<HeldAt> expected = {
        {Debug_CodeHandle(main, 0), OffsetOf(main, 2)},   // the breakpoint
        {Debug_CodeHandle(seven, 0), OffsetOf(seven, 0)}, // into the script
        {Debug_CodeHandle(main, 0), OffsetOf(main, 3)},   // out of it
        {Debug_CodeHandle(main, 0), OffsetOf(main, 4)},   // over the next line
    };
    EXPECT_EQ(stops, expected);
    EXPECT_FALSE(Run_DebuggerPaused());
    EXPECT_EQ(Debug_BreakpointCount(), 1) << "kept for the next run";
}

TEST_F(DebugLink, StepOverPassesTheCallAndBreakpointsComeAndGo) {
    Connect();
    const uint64_t at = Address(main, 2);
    // Added, removed and added again: one breakpoint, and the run is held at it.
    SetBreakpoint(at, true);
    SetBreakpoint(at, false);
    EXPECT_EQ(Debug_BreakpointCount(), 0);
    {
        vm_test::Held free(Run(main));
        EXPECT_EQ(free.v.real, 8) << "no breakpoint: the run is not held";
    }
    SetBreakpoint(at, true);
    // Setting the same address twice counts once.
    SetBreakpoint(at, true);
    EXPECT_EQ(Debug_BreakpointCount(), 1);
    std::vector<HeldAt> stops;
    const int ide_handle = handle;
    ide = std::thread([&stops, ide_handle] {
        HeldAt held = WaitHeld(ide_handle, {});
        stops.push_back(held);
        // Mode 1 steps over: the next stop is instruction 3 of main, not the start of seven.
        net_test::SendBytes(ide_handle, Request().U32(1).Framed(DEBUG_STEP));
        stops.push_back(WaitHeld(ide_handle, held));
        net_test::SendBytes(ide_handle, Request().Framed(DEBUG_RESUME));
    });
    vm_test::Held result(Run(main));
    ide.join();
    EXPECT_EQ(result.v.real, 8);
    const std::vector<HeldAt> expected = {{Debug_CodeHandle(main, 0), OffsetOf(main, 2)},
                                          {Debug_CodeHandle(main, 0), OffsetOf(main, 3)}};
    EXPECT_EQ(stops, expected);
}

TEST_F(DebugLink, ABreakpointsConditionDecidesWhetherTheGameIsHeld) {
    Connect();
    // A condition is code run at the breakpoint; its 0 lets the game go on, and the 1 assembled
    // below holds it.
    const gamefile::Bytecode never = gamefile::Assemble("push.d 0\nconv.d.v\nret.v", symbols);
    SetBreakpoint(Address(main, 3), true, CodePacket(never.bytes));
    {
        vm_test::Held result(Run(main));
        EXPECT_EQ(result.v.real, 8) << "a false condition: the run goes on";
    }
    // Taken off first, so that the address gets the new condition with a fresh breakpoint.
    SetBreakpoint(Address(main, 3), false);
    const gamefile::Bytecode always = gamefile::Assemble("push.d 1\nconv.d.v\nret.v", symbols);
    SetBreakpoint(Address(main, 3), true, CodePacket(always.bytes));
    HeldAt stop;
    const int ide_handle = handle;
    ide = std::thread([&stop, ide_handle] {
        stop = WaitHeld(ide_handle, {});
        net_test::SendBytes(ide_handle, Request().Framed(DEBUG_RESUME));
    });
    vm_test::Held result(Run(main));
    ide.join();
    EXPECT_EQ(result.v.real, 8);
    EXPECT_EQ(stop, (HeldAt{Debug_CodeHandle(main, 0), OffsetOf(main, 3)}));
}

TEST_F(DebugLink, CodeHoldingTheBreakWordItselfRunsPastItAndABreakpointOnItHoldsOnce) {
    // 1, the breakpoint form of the break instruction in the bytes, then + 2.
    std::vector<uint8_t> bytes = gamefile::Assemble("push.d 1\nconv.d.v", symbols).bytes;
    // One 4-byte word placed after push.d and conv.d.v, which makes it instruction 2; the sum
    // around it is 1 + 2 = 3.
    const uint8_t breakWord[] = {0x00, 0x00, 0xFF, 0xFF};
    bytes.insert(bytes.end(), std::begin(breakWord), std::end(breakWord));
    const std::vector<uint8_t> rest = gamefile::Assemble("push.d 2\nconv.d.v\nadd.v.v\nret.v", symbols).bytes;
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    const int32_t code = AddBytes("holds_break", bytes);
    {
        // The link is there (its hooks in the interpreter) but no IDE: the word is passed over.
        vm_test::Held result(Run(code));
        EXPECT_EQ(Error(), "");
        EXPECT_EQ(result.v.real, 3);
    }
    Connect();
    SetBreakpoint(Address(code, 2), true);
    ASSERT_EQ(Debug_BreakpointCount(), 1);
    HeldAt stop;
    const int ide_handle = handle;
    ide = std::thread([&stop, ide_handle] {
        stop = WaitHeld(ide_handle, {});
        net_test::SendBytes(ide_handle, Request().Framed(DEBUG_RESUME));
    });
    vm_test::Held result(Run(code));
    ide.join();
    EXPECT_EQ(result.v.real, 3);
    EXPECT_EQ(stop, (HeldAt{Debug_CodeHandle(code, 0), OffsetOf(code, 2)}));
    EXPECT_TRUE(Debug_BreakpointsArmed()) << "armed again once the game runs on";
}

// The loop runs a local's push, a second push, the operator and the store into a local as one
// step; a breakpoint on the operator inside such a sequence still holds the game there, and the
// sequence still computes what its instructions give.
TEST_F(DebugLink, ABreakpointInsideASequenceRunAsOneStepHoldsTheGameThere) {
    symbols.variables = {{"a", vm_test::kSlot0}, {"b", vm_test::kSlot0 + 1}};
    // Counted from 0, the load of a is instruction 3, the add 5 and the store into b 6; 7 + 1 = 8
    // is returned.
    const int32_t code = AddCode("fused", "push.d 7\nconv.d.v\npop.v.v local.a\n"
                                          "push.l.v a\npush.e 1\nadd.i.v\npop.v.v local.b\n"
                                          "push.l.v b\nret.v");
    {
        // A buffer of the test's own, prepared just to see which handler stands at instruction 3;
        // if the sequence were no longer joined, the stops below would not prove the case.
        VMBuffer prepared(vm_test::Table().entries[static_cast<size_t>(code)].bytes.data(),
                          static_cast<int32_t>(vm_test::Table().entries[static_cast<size_t>(code)].bytes.size()), 0, 0);
        prepared.BuildDispatch();
        ASSERT_EQ(prepared.m_instructions[3].handler, VMH_FUSED_ARITH_STORE_L) << "the sequence the test is about";
    }
    Connect();
    // Instruction 5 lies inside the joined sequence 3 to 6.
    SetBreakpoint(Address(code, 5), true);
    ASSERT_EQ(Debug_BreakpointCount(), 1);
    std::vector<HeldAt> stops;
    const int ide_handle = handle;
    ide = std::thread([&stops, ide_handle] {
        HeldAt held = WaitHeld(ide_handle, {});
        stops.push_back(held);
        net_test::SendBytes(ide_handle, Request().U32(0).Framed(DEBUG_STEP));
        stops.push_back(WaitHeld(ide_handle, held));
        net_test::SendBytes(ide_handle, Request().Framed(DEBUG_RESUME));
    });
    vm_test::Held result(Run(code));
    ide.join();
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.v.real, 8);
    const std::vector<HeldAt> expected = {{Debug_CodeHandle(code, 0), OffsetOf(code, 5)},
                                          {Debug_CodeHandle(code, 0), OffsetOf(code, 6)}};
    EXPECT_EQ(stops, expected) << "held at the operator, then one step on at the store";
}

TEST_F(DebugLink, TheIdeLeavingReleasesAHeldGame) {
    Connect();
    SetBreakpoint(Address(main, 1), true);
    const int ide_handle = handle;
    // The thread closes the descriptor, so the fixture's member gives it up first.
    handle = -1;
    ide = std::thread([ide_handle] {
        WaitHeld(ide_handle, {});
        // Nobody sends a resume here: closing the connection is what lets Run return.
        close(ide_handle);
    });
    vm_test::Held result(Run(main));
    ide.join();
    EXPECT_EQ(result.v.real, 8);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_EQ(Debug_BreakpointCount(), 0) << "a new IDE starts with none";
}

} // namespace DebugLinkTest
